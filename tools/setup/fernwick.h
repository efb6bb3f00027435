#pragma once

// The logic of Fernwick, the setup tool: reads and writes the connection settings of "db.ini" in
// the program folder, and makes sure the server database exists and opens: it connects to the
// server's maintenance database, creates the named database from the server schema script when it
// is missing (removing it again when the script fails), then connects to it. Shows nothing; the
// window shows the notices and errors it returns.

#include "core/db/schema.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct FernwickSettings
{
    QString Local;
    QString ServerName;
    QString DatabaseName;
    QString UserName;
    QString Password; // plain

    bool server() const { return Local != QLatin1String("1"); }
};

namespace Fernwick {

// Section "db" of "db.ini", every key "1" when missing; the password deciphered under the key
// text, empty when it is not an enciphered text.
FernwickSettings readSettings(const QString &cipherKeyText);

// The installation's key text, made when "secret.ini" is missing.
Result<QString> cipherKeyText();

// Why the typed database name cannot be used, or an empty text. Any other name is created quoted
// as an identifier, so it means exactly what was typed.
QString nameRefusal(const QString &name);
QString quotedIdentifier(const QString &name);

using SchemaApplier = std::function<Status(const QSqlDatabase &)>;
Status applyServerSchema(const QSqlDatabase &db);

struct ServerOutcome
{
    QStringList notices; // shown one after the other, in order
    QString error;       // shown last; empty on success
    bool created = false;
    bool ok() const { return error.isEmpty(); }
};

// The server steps. `creating` is called with true before a database is created and with false
// after, for the window's notice.
ServerOutcome prepareServer(const FernwickSettings &settings,
                            const std::function<void(bool)> &creating = {},
                            const SchemaApplier &applySchema = applyServerSchema);

// Writes "db.ini" (readable by its owner only): with Local "1" only that key, otherwise the four
// server keys with the password enciphered.
Status writeSettings(const FernwickSettings &settings, const QString &cipherKeyText);

QString masterFailedText();
QString createdText();
QString databaseFailedText(const QString &database);
QString existsText(const QString &database);
QString settingOkText();

} // namespace Fernwick
