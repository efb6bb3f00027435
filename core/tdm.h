#pragma once

// The data module: the one database connection of the program, the "db.ini" Local value that
// picks the SQL dialect, the date formats of the run and the installation's secret settings.
// Lives for the whole run; a log-out reconnects it. When the server drops the connection, the
// next statement outside a transaction reopens it with the same parameters (see core/db/sql.h).

#include "core/dateformats.h"
#include "core/db/dialect.h"
#include "core/result.h"
#include "core/secretsettings.h"

#include <QSqlDatabase>
#include <QString>

#include <utility>

class TDM
{
public:
    TDM();
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    QSqlDatabase MainConn() const;
    Dialect dialect() const { return Dialect::fromLocalFlag(LocalFlag); }
    bool isOpen() const;

    // Closes the connection and opens it on the embedded file (Local "1") or the server (Local
    // "0"). On failure the error is the message to show the user.
    Status ConnectDatabase(const QString &dataSource, const QString &databaseName,
                           const QString &local, const QString &password, const QString &userName);
    void close();

    QString LocalFlag;
    QString ShortDateFmt;
    QString MonthFirstFmt;
    QString YearFirstFmt;
    SecretSettings secrets;

    static QString connectionName();
    // The host and port of a "db.ini" ServerName: "host" or "host:port", 5432 by default.
    static std::pair<QString, int> serverAddress(const QString &serverName);

    static QString accessErrorText();
    static QString serverErrorText();
    static QString unwritableFileText(const QString &file);
    static QString unwritableFolderText(const QString &folder);

private:
    // What every fresh connection needs before use: the journal mode, a probe, the work tables.
    static Status prepareConnection(const QSqlDatabase &db);
    Status reopen();
};
