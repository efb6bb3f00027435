#pragma once

// The runner's cache of QtSql's prepared statements, one set per named connection, for the
// statements that do not take an engine's own interface.

#include "core/result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace SqlCache {

// A statement prepared once on one physical connection. `busy` keeps a statement that runs
// inside another's reading (or on a second thread) from being re-executed under it.
struct Prepared
{
    QSqlQuery query;
    bool busy = false;
    bool reused = false;
};

// The statement prepared on this very connection, prepared now when it is not; null when it
// cannot be reused (already running, or the connection is not open).
Result<std::shared_ptr<Prepared>> cachedStatement(const QSqlDatabase &db, const char *name,
                                                  const QString &statement);
// Makes a statement that ran ready for the next call.
void release(const std::shared_ptr<Prepared> &prepared);
// A statement that failed is prepared afresh next time: SQLite finalises it on some errors.
void discard(const QSqlDatabase &db, const QString &statement);
// SQLite finalises a connection's statements when it closes; the query cannot tell otherwise.
bool finalised(const QSqlDatabase &db, const QSqlQuery &query);
void dropConnection(const QString &connectionName);
void dropAll();

} // namespace SqlCache
