#pragma once

// What the runner's front (sql.cpp) shares with the paths beside it: each engine's own interface
// (sqlsqlite.cpp on the SQLite driver's handle, sqlpostgres.cpp through libpq) and the cache of
// QtSql's prepared statements (sqlcache.cpp). Only core/db uses it.

#include "core/db/sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct pg_result;

// A PostgreSQL result kept whole, its rows made values one at a time when they are read.
class SqlRowSource
{
public:
    SqlRowSource(pg_result *result, std::vector<int> types);
    SqlRowSource(const SqlRowSource &) = delete;
    SqlRowSource &operator=(const SqlRowSource &) = delete;
    ~SqlRowSource();

    // The first `columns` values of row `row`, or one value of it, as the runner reads them.
    QVariantList row(int row, int columns) const;
    QVariant value(int row, int column) const;

private:
    pg_result *m_result;
    std::vector<int> m_types;
};

namespace SqlNative {

// What a statement gave back, read whole before its engine statement is made ready again.
enum class Want
{
    Effect,
    FirstValue,
    Rows,
    HeldRows, // every row, made values when read where the engine's result can be kept
    NewId
};

struct Outcome
{
    QList<QVariantList> rows;
    SqlRows held; // Want::HeldRows on a path that keeps the result; else `rows` hold them
    int changes = 0;
    qlonglong newId = 0;
};

// The driver's native handle of an open connection (sqlite3 *, PGconn *); null when none.
const void *nativeHandle(const QSqlDatabase &db);
// What QtSql binds as NULL: besides an empty variant, a null text or bytes and an invalid date.
bool boundAsNull(const QVariant &value);
// Every statement kept for the connection, on every path: its session is gone or new.
void dropStatements(const QString &connectionName);
// Makes sure every kept statement is freed at the program's end while the connections are still
// open and the drivers loaded, not among the static destructors.
void freeStatementsAtExit();

// Runs the statement through the engine's own interface; nothing when this statement or these
// values stay on QtSql's path.
std::optional<Result<Outcome>> runSqlite(const QSqlDatabase &db, const char *name,
                                         const QString &statement, const SqlValues &values,
                                         Want want);
std::optional<Result<Outcome>> runPostgres(const QSqlDatabase &db, const char *name,
                                           const QString &statement, const SqlValues &values,
                                           Want want, Sql::Planning planning);

// Frees the SQLite statements of a handle the connection no longer holds (closed or opened afresh
// behind the runner's back), and the handle with them.
void sweepSqlite(const QSqlDatabase &db);
void dropSqliteStatements(const QString &connectionName);
void dropPostgresStatements(const QString &connectionName);
// At the program's end: every engine statement, and the handles no connection holds any more.
void dropAllSqliteStatements();
void dropAllPostgresStatements();

} // namespace SqlNative
