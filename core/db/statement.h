#pragma once

// A statement as a value: its name (for the prepared-statement cache and error texts), its text
// and its bound values. Lists keep one as their base and narrow it with one added condition,
// which goes into the statement's own WHERE (or a new one) before any GROUP BY, HAVING, ORDER BY
// or LIMIT, so the narrowed list keeps its grouping and order. The condition is SQL the caller
// writes with named parameters; user text only ever arrives as a bound value.
//
// The derived forms (count, sums, a page, an order, a prefix find) wrap the statement whole, so
// they see exactly the rows the list shows; a grouping may instead take its pages' order, limit
// and seeks at its own level (readAtOwnLevel()).
//
// A list's statement carries its order as a value: its sort columns, then a key that tells its
// rows apart. Only such a unique order gives every row one place, so that pages read one after
// the other show each row once (KeysetPager, core/db/keysetpager.h, reads them); the list layer
// refuses a statement without one. NULLs sort as the smallest value on both engines (first
// ascending, last descending), as SQLite orders them.

#include "core/db/sql.h"
#include "core/money.h"
#include "core/result.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// One column of a list's order: a plain result column name.
struct OrderColumn
{
    QString column;
    bool descending = false;
    bool nullable = false; // may hold NULL: PostgreSQL is told where NULLs go
};

struct ListOrder
{
    QList<OrderColumn> sort;
    QStringList key; // result columns that are never NULL and together tell rows apart

    bool isUnique() const { return !key.isEmpty(); }
    // The sort columns, then the key columns not already among them (ascending).
    QList<OrderColumn> columns() const;
};

class Statement
{
public:
    Statement() = default;
    Statement(QByteArray name, QString text, SqlValues values = {})
        : m_name(std::move(name)), m_text(std::move(text)), m_values(std::move(values))
    {}
    // A statement in the given order, its text carrying no order of its own.
    Statement(QByteArray name, QString text, SqlValues values, ListOrder order)
        : m_name(std::move(name)), m_text(std::move(text)), m_values(std::move(values)),
          m_order(std::move(order))
    {}
    explicit Statement(const SqlStatement &statement, SqlValues values = {})
        : m_name(statement.name), m_text(statement.statement()), m_values(std::move(values))
    {}

    const QByteArray &name() const { return m_name; }
    // The whole text, its order included.
    QString text() const;
    // The text without the order: what counts, sums and pages wrap.
    const QString &body() const { return m_text; }
    const ListOrder &order() const { return m_order; }
    const SqlValues &values() const { return m_values; }
    // How the server plans it and every form derived from it (see Sql::Planning).
    Sql::Planning planning() const { return m_planning; }
    // The same statement planned for the values of each run.
    Statement plannedEachRun() const
    {
        Statement statement = *this;
        statement.m_planning = Sql::Planning::EachRun;
        return statement;
    }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

    // The same statement, which its pages, seeks and totals read from `text` instead of from the
    // body: a grouping that gives the body's rows, its values the same, on which the order's
    // columns (ListOrder::columns(), in that order) are `expressions` at its own level, each one
    // it groups by. Ordered and limited at its own level, the engine sorts the groups once (or
    // walks an index) and stops after the page, where an order from outside sorts every group
    // the grouping built a second time; a seek on what it groups by keeps or drops whole groups,
    // so it goes into its WHERE. A condition or another order dropped onto the statement
    // afterwards drops this form, the body alone giving those rows.
    Statement readAtOwnLevel(QString text, QStringList expressions) const
    {
        Statement statement = *this;
        statement.m_ownLevel = std::move(text);
        statement.m_ownLevelColumns = std::move(expressions);
        return statement;
    }
    // The grouping given to readAtOwnLevel(), or empty.
    const QString &ownLevel() const { return m_ownLevel; }
    const QStringList &ownLevelColumns() const { return m_ownLevelColumns; }

    // This statement narrowed by `condition` (ANDed to an existing WHERE), with its values
    // added after the statement's own. An empty condition gives the statement unchanged.
    Statement withCondition(const QString &condition, const SqlValues &values = {}) const;
    // The same rows in the given unique order (plain result column names); an ORDER BY of the
    // text's own is dropped, the order given replaces it.
    Statement ordered(QList<OrderColumn> sort, QStringList key) const;
    Statement ordered(ListOrder order) const;
    // The same rows ordered by one column of the result (a plain name, never user text), then by
    // the statement's key, so ties keep one order. Fails on a name that is not plain, or on a
    // statement without a key.
    Result<Statement> orderedBy(const QString &column, bool descending) const;
    // Whether the order is unique and names only plain columns; the failure says why not.
    Status checkOrder() const;

    // The statement's rows, positioned before the first.
    Result<QSqlQuery> exec(const QSqlDatabase &db) const;
    // How many rows the statement gives, counted by the database.
    Result<qlonglong> count(const QSqlDatabase &db) const;
    // Rows [offset, offset + limit) in the statement's order, read at once.
    Result<QList<QVariantList>> page(const QSqlDatabase &db, qlonglong offset, int limit) const;

    // The ORDER BY list of the statement's order from the `from`th column on, each name after
    // `qualifier` (with a dot) unless it is empty, read forward or backward.
    QString orderClause(const QString &qualifier, bool forward, qsizetype from) const;

private:
    QByteArray m_name;
    QString m_text;
    SqlValues m_values;
    ListOrder m_order;
    Sql::Planning m_planning = Sql::Planning::Kept;
    QString m_ownLevel;
    QStringList m_ownLevelColumns;
};

// The sums of the named result columns over every row of the statement, by SQL (a null sum, from
// no rows, is zero). A sum out of Money's range is invalid; callers check isValid().
Result<QList<Money>> statementSums(const QSqlDatabase &db, const Statement &statement,
                                   const QStringList &columns);

// The number of rows and the sums of the named columns in one pass over the statement.
struct StatementTotals
{
    qlonglong rows = 0;
    QList<Money> sums;
};
Result<StatementTotals> statementTotals(const QSqlDatabase &db, const Statement &statement,
                                        const QStringList &columns);
