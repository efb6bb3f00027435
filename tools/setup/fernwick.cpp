/*
 * Holds the setup tool's steps on db.ini and on the PostgreSQL server. prepareServer checks the
 * typed name and connects to the maintenance database postgres. It looks the name up in
 * pg_database; when the name is absent, createDatabase creates the database, applies the schema
 * over a second connection and drops the database again if that fails. prepareServer then releases
 * the maintenance connection and proves the target by opening it, querying worker_table and
 * checking the schema version. ServerConnection closes and removes each named Qt connection when
 * it leaves scope.
 */
#include "tools/setup/fernwick.h"

#include "core/cipher.h"
#include "core/db/schemasteps.h"
#include "core/db/sql.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/secretsettings.h"
#include "core/tdm.h"

#include <QFile>
#include <QSqlError>

#include <optional>

namespace {

// The one section that readSettings and writeSettings both use, so what is written is what is read
// back.
constexpr auto kSection = "db";
// The name is bound, not spliced. The count is 0 or 1 because datname is unique in pg_database,
// and prepareServer treats only 1 as present.
constexpr SqlStatement kExists{"the database lookup",
                               "SELECT count(*) FROM pg_database WHERE datname = :name"};
// Used only as a probe: the count is never looked at, only whether the query runs on the target
// database.
constexpr SqlStatement kKeyTable{"the connection check", "SELECT count(*) FROM worker_table"};
// CREATE and DROP DATABASE take no bound name: the name goes in as %1, quoted as an identifier.
constexpr SqlStatement kCreateDatabase{"the new database",
                                       "CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'"};
// FORCE ends other sessions on the new database, so the drop is not refused because of them.
constexpr SqlStatement kDropDatabase{"the failed database",
                                     "DROP DATABASE IF EXISTS %1 WITH (FORCE)"};
// PostgreSQL's limit on identifiers, in bytes.
constexpr int kMaxNameBytes = 63;

// Each object owns one named Qt SQL connection. The name is "fernwick-N" from a shared counter, so
// the maintenance and target connections can exist side by side. A failed open is kept as text in
// m_error instead of ending construction.
class ServerConnection
{
public:
    // The counter rises on every construction: the first connection is "fernwick-1", the next
    // "fernwick-2", and so on.
    ServerConnection(const FernwickSettings &settings, const QString &database)
        : m_name(QStringLiteral("fernwick-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        const auto [host, port] = TDM::serverAddress(settings.ServerName);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(settings.UserName);
        db.setPassword(settings.Password);
        // A libpq option, in seconds: it bounds how long an unreachable server can hold up the
        // tool.
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~ServerConnection() { close(); }
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Reports only how construction went; it does not turn false after close().
    bool open() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Can be called more than once: the cleared name makes a second call, such as the destructor's
    // after an explicit close, return at once.
    void close()
    {
        if (m_name.isEmpty())
            return;
        {
            // The handle lives in its own block so that no QSqlDatabase copy is left when
            // removeDatabase runs; Qt warns of a connection still in use otherwise.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            Sql::forgetStatements(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

private:
    // Never reset, and shared by every ServerConnection in the process, so names do not repeat
    // within a run.
    static inline int s_serial = 0;
    QString m_name;
    QString m_error;
};

// With an empty detail the text stands alone. "Connect to Master database failed!" with detail
// "timeout" becomes two lines.
QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + u'\n' + detail;
}

} // namespace

namespace Fernwick {

// The messages come from functions so that the tests compare against the very texts the tool
// produces.
QString masterFailedText()
{
    return QStringLiteral("Connect to Master database failed!");
}

QString createdText()
{
    return QStringLiteral("Created Database is ok!");
}

QString databaseFailedText(const QString &database)
{
    return QStringLiteral("Connect to ") + database + QStringLiteral(" database failed!");
}

QString existsText(const QString &database)
{
    return QStringLiteral("The database %1 is already on the server; it is used as it is.")
        .arg(database);
}

QString settingOkText()
{
    return QStringLiteral("Setting Ok!");
}

FernwickSettings readSettings(const QString &cipherKeyText)
{
    const IniFile ini = IniFile::inProgramFolder(QStringLiteral("db.ini"));
    const QString section = QString::fromLatin1(kSection);
    const QString fallback = QStringLiteral("1");
    FernwickSettings settings;
    settings.Local = ini.readString(section, QStringLiteral("Local"), fallback);
    settings.ServerName = ini.readString(section, QStringLiteral("ServerName"), fallback);
    settings.DatabaseName = ini.readString(section, QStringLiteral("DatabaseName"), fallback);
    settings.UserName = ini.readString(section, QStringLiteral("UserName"), fallback);
    // A damaged value is typed again rather than stopping the tool that mends it.
    const QString stored = ini.readString(section, QStringLiteral("Password"), fallback);
    // valueOr turns a failed decipher into an empty password: "XYZ-not-hex" reads as "".
    settings.Password = DecryptString(stored, cipherKeyText).valueOr(QString());
    return settings;
}

Result<QString> cipherKeyText()
{
    auto secrets = SecretSettings::read();
    if (!secrets.ok())
        return fail(secrets);
    // Creation happens only when reading succeeded and found no secrets. A read error is returned
    // and never leads to a new key.
    if (secrets.value().has_value())
        return secrets.value()->CipherKeyText;
    auto made = SecretSettings::create();
    if (!made.ok())
        return fail(made);
    return made.value().CipherKeyText;
}

// The checks run in order: empty or blank, then edge blanks, then byte length, then control
// characters. The first that fails gives the text, and an empty result means the name is usable.
QString nameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Type the name of the database.");
    // db.ini would not keep them: the name read back would be another database's.
    if (name != name.trimmed())
        return QStringLiteral("The database name \"%1\" begins or ends with a blank, which "
                              "db.ini cannot keep.")
            .arg(name);
    // Counted in UTF-8 bytes, not characters: 64 'a' make 64 bytes and are refused, and so are 32
    // 'é', at two bytes each.
    if (name.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("The database name %1 is too long: the server takes at most %2 "
                              "bytes.")
            .arg(name)
            .arg(kMaxNameBytes);
    for (const QChar c : name) {
        // Covers line breaks and tabs: "shop\nx" is refused here.
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The database name may not hold control characters.");
    }
    return {};
}

// Inner quotes are doubled: sd"q becomes "sd""q", so blanks, quotes and semicolons stay inside one
// identifier.
QString quotedIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// The default applier of prepareServer; tests pass their own to make the script fail.
Status applyServerSchema(const QSqlDatabase &db)
{
    return Schema::apply(db, Engine::Postgres);
}

// Creates the settings' database and its tables; the error when that fails, and then no
// database is left behind.
std::optional<QString> createDatabase(ServerConnection &master, const FernwickSettings &settings,
                                      const std::function<void(bool)> &creating,
                                      const SchemaApplier &applySchema)
{
    const QString &name = settings.DatabaseName;
    // Every path after this call reaches creating(false), so callers always see true then false.
    if (creating)
        creating(true);
    const QString quoted = quotedIdentifier(name);
    // The quoted name is inserted with arg because the statement cannot bind it. template0 lets
    // the database take UTF8 whatever encoding template1 has.
    if (auto made =
            Sql::run(master.db(), kCreateDatabase.name, kCreateDatabase.statement().arg(quoted));
        !made.ok()) {
        if (creating)
            creating(false);
        // CREATE failed, so nothing exists to drop.
        return made.error();
    }
    std::optional<QString> scriptError;
    {
        // Scoped so the connection to the new database is closed and removed before any DROP runs
        // on it.
        ServerConnection fresh(settings, name);
        if (!fresh.open())
            scriptError = fresh.error();
        else if (auto applied = applySchema(fresh.db()); !applied.ok())
            scriptError = applied.error();
    }
    // Called before the drop, so the window's notice ends as soon as the schema step is over.
    if (creating)
        creating(false);
    if (scriptError) {
        // A database without its tables would only be found as existing by the next run.
        if (auto dropped =
                Sql::run(master.db(), kDropDatabase.name, kDropDatabase.statement().arg(quoted));
            !dropped.ok())
            *scriptError += u'\n' + dropped.error();
    }
    // nullopt only when the database was created and its schema applied.
    return scriptError;
}

ServerOutcome prepareServer(const FernwickSettings &settings,
                            const std::function<void(bool)> &creating,
                            const SchemaApplier &applySchema)
{
    ServerOutcome outcome;
    const QString &name = settings.DatabaseName;
    // The refusal returns before any connection is made, so a bad name needs no server.
    if (QString refusal = nameRefusal(name); !refusal.isEmpty()) {
        outcome.error = refusal;
        return outcome;
    }
    // The maintenance database is what a connection can use while the target may not exist yet.
    ServerConnection master(settings, QStringLiteral("postgres"));
    if (!master.open()) {
        outcome.error = withDetail(masterFailedText(), master.error());
        return outcome;
    }
    auto found = Sql::scalar(master.db(), kExists, {{":name", name}});
    if (!found.ok()) {
        outcome.error = found.error();
        return outcome;
    }
    // An existing database is not created or checked here; the probe below still has to pass on
    // it.
    if (found.value().toInt() == 1) {
        outcome.notices << existsText(name);
    } else {
        // On failure outcome.created stays false and no notice is added.
        if (std::optional<QString> error = createDatabase(master, settings, creating, applySchema);
            error) {
            outcome.error = *error;
            return outcome;
        }
        outcome.created = true;
        outcome.notices << createdText();
    }
    // The maintenance connection is released here instead of living until the function returns.
    master.close();

    // detail starts as the open error, which is empty when the connection opened.
    ServerConnection target(settings, name);
    QString detail = target.error();
    if (target.open()) {
        // The probe runs first, then the version check; the first failure becomes the detail. A
        // created database whose later checks fail returns created true together with an error.
        if (auto probed = Sql::scalar(target.db(), kKeyTable); !probed.ok())
            detail = probed.error();
        else if (auto version = SchemaSteps::checkVersion(target.db(), name); !version.ok())
            detail = version.error();
    }
    // For example: "Connect to pos database failed!" followed by the failing query's text on the
    // next line.
    if (!detail.isEmpty())
        outcome.error = withDetail(databaseFailedText(name), detail);
    return outcome;
}

Status writeSettings(const FernwickSettings &settings, const QString &cipherKeyText)
{
    const QString path = programFile(QStringLiteral("db.ini"));
    // The file holds the server password, so it is private before the first byte of it is
    // written; the rename of the save keeps the mode of the file it replaces.
    if (!QFile::exists(path)) {
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Cannot write the settings file %1: %2")
                            .arg(path, created.errorString()));
    }
    // Applied to a file that already existed as well, before any key is written.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("Cannot make the settings file %1 private.").arg(path));
    IniFile ini(path);
    const QString section = QString::fromLatin1(kSection);
    // Only Local is written; the other keys stay as they are in the file.
    if (!settings.server())
        return Status::from(ini.writeString(section, QStringLiteral("Local"), QStringLiteral("1")));
    // Enciphered before any key is set, so a failure here returns before the file's keys are
    // touched.
    auto password = EncryptString(settings.Password, cipherKeyText);
    if (!password.ok())
        return fail(password);
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("Local"), QStringLiteral("0")},
        {QStringLiteral("ServerName"), settings.ServerName},
        {QStringLiteral("DatabaseName"), settings.DatabaseName},
        {QStringLiteral("UserName"), settings.UserName},
        {QStringLiteral("Password"), password.value()},
    };
    for (const auto &[key, value] : values) {
        if (auto set = ini.setString(section, key, value); !set.ok())
            return set;
    }
    // The staged keys reach the file only here.
    if (auto saved = ini.save(); !saved.ok())
        return saved;
    // Applied again after the save, so the file ends readable and writable by its owner only.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("Cannot make the settings file %1 private.").arg(path));
    return {};
}

} // namespace Fernwick
