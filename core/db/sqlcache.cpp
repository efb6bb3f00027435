#include "core/db/sqlcache.h"

#include "core/db/dialect.h"
#include "core/db/sqlnative.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlResult>

namespace {

using SqlCache::Prepared;

// The statements of one named connection, valid while the same driver holds the same native
// handle: a closed and reopened connection knows none of them (PostgreSQL forgets them with the
// session, SQLite finalises them on close).
struct Statements
{
    const QSqlDriver *driver = nullptr;
    const void *handle = nullptr;
    QHash<QString, std::shared_ptr<Prepared>> prepared;
};

QMutex cacheMutex; // guards the cache and each statement's flags
QHash<QString, Statements> statementsByConnection;

} // namespace

namespace SqlCache {

Result<std::shared_ptr<Prepared>> cachedStatement(const QSqlDatabase &db, const char *name,
                                                  const QString &statement)
{
    if (!db.isOpen())
        return std::shared_ptr<Prepared>();
    const void *handle = SqlNative::nativeHandle(db);
    // Keyed by the text alone: one text is one statement whatever the caller calls it, and the
    // name only words the errors.
    const QString &key = statement;
    std::shared_ptr<Prepared> found;
    bool stale = false;
    {
        QMutexLocker lock(&cacheMutex);
        auto connection = statementsByConnection.find(db.connectionName());
        if (connection != statementsByConnection.end()) {
            if (connection->driver != db.driver() || connection->handle != handle || !handle) {
                stale = true;
            } else if (auto entry = connection->prepared.find(key);
                       entry != connection->prepared.end()) {
                if ((*entry)->busy)
                    return std::shared_ptr<Prepared>();
                (*entry)->busy = true;
                found = *entry;
            }
        }
    }
    if (stale)
        SqlNative::dropStatements(db.connectionName());
    if (found)
        return found;
    if (!handle)
        return std::shared_ptr<Prepared>();
    auto fresh = std::make_shared<Prepared>(Prepared{QSqlQuery(db), true, false});
    fresh->query.setForwardOnly(true);
    if (!fresh->query.prepare(statement))
        return Sql::failure(db, name, fresh->query.lastError());
    SqlNative::freeStatementsAtExit();
    QMutexLocker lock(&cacheMutex);
    Statements &connection = statementsByConnection[db.connectionName()];
    if (connection.prepared.isEmpty()) {
        connection.driver = db.driver();
        connection.handle = handle;
    }
    connection.prepared.insert(key, fresh);
    return fresh;
}

void release(const std::shared_ptr<Prepared> &prepared)
{
    prepared->query.finish();
    QMutexLocker lock(&cacheMutex);
    prepared->busy = false;
}

void discard(const QSqlDatabase &db, const QString &statement)
{
    std::shared_ptr<Prepared> dropped;
    QMutexLocker lock(&cacheMutex);
    auto connection = statementsByConnection.find(db.connectionName());
    if (connection != statementsByConnection.end())
        dropped = connection->prepared.take(statement);
    if (dropped)
        dropped->busy = false;
    lock.unlock();
}

bool finalised(const QSqlDatabase &db, const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result || !Dialect::of(db).isSqlite())
        return false;
    const QVariant handle = result->handle();
    return !handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void *)) ||
           !*static_cast<void *const *>(handle.constData());
}

// Dropped outside the lock: freeing a statement may talk to the server.
void dropConnection(const QString &connectionName)
{
    QHash<QString, std::shared_ptr<Prepared>> dropped;
    QMutexLocker lock(&cacheMutex);
    auto found = statementsByConnection.find(connectionName);
    if (found == statementsByConnection.end())
        return;
    dropped.swap(found->prepared);
    statementsByConnection.erase(found);
    lock.unlock();
}

void dropAll()
{
    QHash<QString, Statements> dropped;
    QMutexLocker lock(&cacheMutex);
    dropped.swap(statementsByConnection);
    lock.unlock();
}

} // namespace SqlCache
