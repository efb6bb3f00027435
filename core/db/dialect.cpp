/*
 * Maps a connection's driver, or a local flag, to one of two engines. Each method returns the SQL
 * text that engine needs: date expressions, identity retrieval after an INSERT, the start of a
 * write transaction and a per-key numbering lock.
 */
#include "core/db/dialect.h"

Dialect Dialect::of(const QSqlDatabase &db)
{
    // Any driver other than QSQLITE is treated as PostgreSQL.
    return Dialect(db.driverName() == QLatin1String("QSQLITE") ? Engine::Sqlite : Engine::Postgres);
}

QString Dialect::driverName() const
{
    return isSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString Dialect::currentDate() const
{
    // SQLite's CURRENT_DATE is in UTC; the shop's day is local.
    return isSqlite() ? QStringLiteral("date('now','localtime')") : QStringLiteral("CURRENT_DATE");
}

QString Dialect::dayOf(const QString &column) const
{
    return isSqlite() ? QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(column)
                      : QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(column);
}

QString Dialect::monthOf(const QString &column) const
{
    return isSqlite() ? QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(column)
                      : QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(column);
}

QString Dialect::returningClause(const QString &idColumn) const
{
    // The leading space lets the caller append the result directly to an INSERT's text.
    return isSqlite() ? QString() : QStringLiteral(" RETURNING ") + idColumn;
}

QString Dialect::beginTransaction() const
{
    // IMMEDIATE takes SQLite's write lock when the transaction begins rather than at its first
    // write. The empty string leaves PostgreSQL to the driver's own begin.
    return isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QString();
}

QString Dialect::numberingLock() const
{
    // The first key keeps these locks apart from any other advisory lock on the server.
    return isSqlite() ? QString()
                      : QStringLiteral("SELECT pg_advisory_xact_lock(1397704014, hashtext(:key))");
}
