/*
 * Opens, prepares, reopens and closes the program's single named database connection, choosing the
 * SQLite file or the server by the Local flag. ConnectDatabase drops any old connection, checks
 * the flag, registers a new connection under connectionName(), opens it, and runs
 * prepareConnection (journal mode, probe, work tables) and then the schema version check; a
 * failure after the open closes and removes the connection again. Only a fully checked connection
 * gets reopen registered with Sql as its reopener, and close clears that registration. The
 * constructor only copies the locale's date formats.
 */
#include "core/tdm.h"

#include "core/db/schema.h"
#include "core/db/schemasteps.h"
#include "core/db/sql.h"

#include <QFileInfo>
#include <QSqlError>

namespace {

// Reads worker_table, so a file or database without that table fails the connect.
constexpr SqlStatement kProbe{"the connection check", "SELECT count(*) FROM worker_table"};
constexpr SqlStatement kWal{"the journal mode", "PRAGMA journal_mode=WAL"};

// SQLite writes the file and keeps its journal files beside it.
Status checkWritable(const QString &file)
{
    // The file is checked before its folder. For example, a writable "/data/shop.db" in a
    // read-only "/data" gets the folder message for "/data".
    const QFileInfo info(file);
    if (!info.isWritable())
        return fail(TDM::unwritableFileText(info.absoluteFilePath()));
    if (!QFileInfo(info.absolutePath()).isWritable())
        return fail(TDM::unwritableFolderText(info.absolutePath()));
    return {};
}

} // namespace

TDM::TDM()
{
    const DateFormats formats = DateFormats::fromLocale();
    ShortDateFmt = formats.ShortDateFmt;
    MonthFirstFmt = formats.MonthFirstFmt;
    YearFirstFmt = formats.YearFirstFmt;
}

TDM::~TDM()
{
    close();
}

// Every lookup, removal and reopener registration in this file uses this same name, so at most one
// such connection exists.
QString TDM::connectionName()
{
    return QStringLiteral("MainConn");
}

QString TDM::accessErrorText()
{
    return QStringLiteral("Connect to Access database error!");
}

QString TDM::serverErrorText()
{
    return QStringLiteral(
               "Connect to SQL SERVER database error! please to Setting. run this file ") +
           QStringLiteral("\"Fernwick\"");
}

QString TDM::unwritableFileText(const QString &file)
{
    return QStringLiteral("The database file %1 cannot be written, so no sale could be saved. Give "
                          "the user who runs the program write permission on it.")
        .arg(file);
}

QString TDM::unwritableFolderText(const QString &folder)
{
    return QStringLiteral("The folder %1 of the database file cannot be written, and the database "
                          "keeps its journal there. Give the user who runs the program write "
                          "permission on it.")
        .arg(folder);
}

// lastIndexOf splits at the last colon: "db1:6543" gives ("db1", 6543) and "db1" gives ("db1",
// 5432). "db1:abc" fails toInt and stays whole with 5432, and ":6543" (colon at 0) is not split.
std::pair<QString, int> TDM::serverAddress(const QString &serverName)
{
    QString host = serverName;
    int port = 5432;
    if (const qsizetype colon = host.lastIndexOf(u':'); colon > 0) {
        bool ok = false;
        const int given = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = given;
            host = host.left(colon);
        }
    }
    return {host, port};
}

QSqlDatabase TDM::MainConn() const
{
    // The false argument hands back the registered connection without opening it.
    return QSqlDatabase::database(connectionName(), false);
}

bool TDM::isOpen() const
{
    return MainConn().isOpen();
}

void TDM::close()
{
    // The reopener is dropped even when no connection is registered.
    Sql::setReopener(connectionName(), {});
    if (!QSqlDatabase::contains(connectionName()))
        return;
    {
        // The handle lives in its own block so that no copy is alive when removeDatabase runs; Qt
        // warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        Sql::forgetStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
}

Status TDM::ConnectDatabase(const QString &dataSource, const QString &databaseName,
                            const QString &local, const QString &password, const QString &userName)
{
    // The old connection goes first, because addDatabase below reuses its name.
    close();
    // Any value other than "1" or "0", empty included, is refused before a connection is added.
    if (local != QLatin1String("1") && local != QLatin1String("0"))
        return fail(serverErrorText());

    const Dialect dialect = Dialect::fromLocalFlag(local);
    const QString failureText = dialect.isSqlite() ? accessErrorText() : serverErrorText();
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), connectionName());
    if (dialect.isSqlite()) {
        // The driver would create a missing file; a missing database is an error here.
        if (!QFileInfo(dataSource).isFile())
            return fail(failureText);
        // Found now rather than at the first checkout that cannot be saved.
        if (auto writable = checkWritable(dataSource); !writable.ok())
            return writable;
        db.setDatabaseName(dataSource);
        // A statement on a locked file waits up to 5000 ms before failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        const auto [host, port] = serverAddress(dataSource);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(databaseName);
        db.setUserName(userName);
        db.setPassword(password);
        // The server connect gives up after 5 seconds.
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    // The && means prepareConnection runs only on an open connection.
    const bool usable = db.open() && prepareConnection(db).ok();
    if (!usable) {
        // Releases this handle first, so that close's removeDatabase finds no copy in use.
        db = QSqlDatabase();
        close();
        return fail(failureText);
    }
    // Names the database in the version error. For example, databaseName "shop" with dataSource
    // "db1:6543" gives "shop on db1:6543".
    const QString where =
        dialect.isSqlite() ? dataSource : QStringLiteral("%1 on %2").arg(databaseName, dataSource);
    if (auto version = SchemaSteps::checkVersion(db, where); !version.ok()) {
        db = QSqlDatabase();
        close();
        return version;
    }
    // LocalFlag changes only once every check has passed; a failed connect keeps the previous
    // value.
    LocalFlag = local;
    Sql::setReopener(connectionName(), [this] { return reopen(); });
    return {};
}

Status TDM::prepareConnection(const QSqlDatabase &db)
{
    // A failed WAL switch is only logged and the connect goes on.
    if (Dialect::of(db).isSqlite()) {
        // Readers never wait for a writer in WAL mode, so a report cannot hold up the till. The
        // mode stays with the file; a read-only file keeps its old one and still works.
        if (auto mode = Sql::scalar(db, kWal); !mode)
            qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(mode.error()));
    }
    // A file that is not a database of ours opens without complaint; the first read tells.
    if (auto probed = Sql::scalar(db, kProbe); !probed)
        return fail(probed);
    return Schema::createWorkTables(db);
}

void TDM::closeConnection()
{
    // Unlike close, this leaves the connection registered and the reopener in place, so a later
    // statement can open it again.
    QSqlDatabase db = MainConn();
    Sql::forgetStatements(db);
    db.close();
}

// The parameters set in ConnectDatabase stay on the connection, so open needs nothing new. The
// full preparation then runs as for a fresh connect, and a failed open reports the driver's own
// error text.
Status TDM::reopen()
{
    // The same connection object is reopened, so every logic object holding it carries on.
    QSqlDatabase db = MainConn();
    Sql::forgetStatements(db);
    db.close();
    if (!db.open())
        return fail(
            QStringLiteral("The database could not be reopened: %1").arg(db.lastError().text()));
    return prepareConnection(db);
}
