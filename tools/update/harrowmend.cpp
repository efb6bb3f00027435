/*
 * Runs one upgrade of a SQLite file and collects every report line into a RunResult instead of
 * showing it. It opens the file read-write under a connection name unique to the run, probes the
 * catalogue to confirm the file really is a database, then lets SchemaSteps::upgrade append one
 * line per step. The final line says whether every step was made. All QSqlDatabase handles live in
 * an inner block, so they are gone before removeDatabase drops the connection.
 */
#include "tools/update/harrowmend.h"

#include "core/db/schemasteps.h"
#include "core/db/sql.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

namespace {

// A damaged or foreign file opens without complaint; reading the catalogue tells.
constexpr SqlStatement kProbe{"the catalogue", "SELECT count(*) FROM sqlite_master"};

} // namespace

namespace Harrowmend {

QString databasePath()
{
    // The path is resolved against the working folder current at the time of the call, so changing
    // that folder changes the result.
    return QDir::current().absoluteFilePath(QStringLiteral("DATA/Torvel.db"));
}

QString connectedText()
{
    return QStringLiteral("Connected to database succeed");
}

QString connectFailedText()
{
    return QStringLiteral("Connected Misstake, Error!");
}

RunResult run(const QString &path)
{
    RunResult result;
    result.lines << QStringLiteral("Database file: %1").arg(path);
    // The counter gives each run its own name, "harrowmend-1", then "harrowmend-2", so a new run
    // never clashes with a name already registered.
    static int serial = 0;
    const QString connection = QStringLiteral("harrowmend-%1").arg(++serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // mode=rw: a missing file is an error rather than a new empty database.
        QUrl url = QUrl::fromLocalFile(path);
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // QSQLITE_OPEN_URI makes the driver honour the mode=rw query. The busy timeout waits up to
        // 3000 ms on a locked file before failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
        QString error;
        if (!db.open()) {
            error = db.lastError().text();
        } else if (auto probed = Sql::scalar(db, kProbe); !probed.ok()) {
            error = probed.error();
        }
        if (!error.isEmpty()) {
            result.lines << connectFailedText() << error;
        } else {
            result.lines << connectedText();
            // complete keeps its default of false on the failure branch above.
            result.complete =
                SchemaSteps::upgrade(db, [&result](const QString &line) { result.lines << line; });
            result.lines << (result.complete
                                 ? QStringLiteral("The database is up to date (version %1).")
                                       .arg(SchemaSteps::currentVersion())
                                 : QStringLiteral("Not every step could be made; the database "
                                                  "keeps its old version. Mend the errors above "
                                                  "and run again."));
        }
        // Prepared statements are dropped before closing. The handles then leave the block before
        // removeDatabase, which needs no handle to be alive.
        Sql::forgetStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

} // namespace Harrowmend
