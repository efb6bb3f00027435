#pragma once

// The few statement forms that differ between the embedded engine (SQLite, "db.ini" Local "1")
// and the server engine (PostgreSQL, any other Local). Nothing else asks which engine it runs on.

#include <QSqlDatabase>
#include <QString>

enum class Engine
{
    Sqlite,
    Postgres
};

class Dialect
{
public:
    explicit Dialect(Engine engine = Engine::Sqlite) : m_engine(engine) {}
    static Dialect fromLocalFlag(const QString &localFlag)
    {
        return Dialect(localFlag == QLatin1String("1") ? Engine::Sqlite : Engine::Postgres);
    }

    // The engine behind an open connection.
    static Dialect of(const QSqlDatabase &db);

    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Engine::Sqlite; }
    QString driverName() const;

    // Today on the machine's clock, as an SQL expression.
    QString currentDate() const;
    // Day of month and month (1-12) of a date column, as integer SQL expressions.
    QString dayOf(const QString &column) const;
    QString monthOf(const QString &column) const;
    // Appended to an INSERT so that exec() yields the new identity value as the only row
    // (PostgreSQL); empty on SQLite, where the driver reports lastInsertId().
    QString returningClause(const QString &idColumn) const;

    // The statement that opens a write transaction; empty where the driver's own begin is right.
    QString beginTransaction() const;
    // A statement that holds, until the transaction ends, a lock named by the bound text :key,
    // so that numbering under one key runs one at a time; empty where the write transaction
    // already holds the whole database (SQLite's IMMEDIATE transaction).
    QString numberingLock() const;

private:
    Engine m_engine;
};
