/*
 * Copies an open connection's settings and replays them to open a second connection under a given
 * name on the calling thread. That connection runs one piece of work and is then closed and
 * removed.
 */
#include "core/db/connectionsettings.h"

#include "core/db/sql.h"

#include <QSqlError>

ConnectionSettings ConnectionSettings::of(const QSqlDatabase &db)
{
    return {db.driverName(), db.databaseName(), db.hostName(),      db.port(),
            db.userName(),   db.password(),     db.connectOptions()};
}

Status ConnectionSettings::with(const QString &name,
                                const std::function<Status(const QSqlDatabase &)> &work) const
{
    Status result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setDatabaseName(databaseName);
        db.setHostName(hostName);
        db.setPort(port);
        db.setUserName(userName);
        db.setPassword(password);
        db.setConnectOptions(connectOptions);
        if (!db.open())
            result = fail(db.lastError().text());
        else
            result = work(db);
        Sql::forgetStatements(db);
        db.close();
    }
    // The inner block has already destroyed the last QSqlDatabase handle, so removeDatabase() does
    // not find the connection still in use.
    QSqlDatabase::removeDatabase(name);
    return result;
}
