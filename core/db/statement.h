#pragma once

// A statement as a value: its name (for the prepared-statement cache and error texts), its text
// and its bound values. Lists keep one as their base and narrow it with one added condition,
// which goes into the statement's own WHERE (or a new one) before any GROUP BY, HAVING, ORDER BY
// or LIMIT, so the narrowed list keeps its grouping and order. The condition is SQL the caller
// writes with named parameters; user text only ever arrives as a bound value.
//
// The derived forms (count, sums, a page, an order, a prefix find) wrap the statement whole, so
// they see exactly the rows the list shows.

#include "core/db/sql.h"
#include "core/money.h"
#include "core/result.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

class Statement
{
public:
    Statement() = default;
    Statement(QByteArray name, QString text, SqlValues values = {})
        : m_name(std::move(name)), m_text(std::move(text)), m_values(std::move(values))
    {}

    const QByteArray &name() const { return m_name; }
    const QString &text() const { return m_text; }
    const SqlValues &values() const { return m_values; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

    // This statement narrowed by `condition` (ANDed to an existing WHERE), with its values
    // added after the statement's own. An empty condition gives the statement unchanged.
    Statement withCondition(const QString &condition, const SqlValues &values = {}) const;
    // The same rows ordered by a column of the result (a plain name, never user text): the
    // statement is wrapped, so its own ORDER BY is overridden. Fails on a name that is not plain.
    Result<Statement> orderedBy(const QString &column, bool descending) const;

    // The statement's rows, positioned before the first.
    Result<QSqlQuery> exec(const QSqlDatabase &db) const;
    // How many rows the statement gives, counted by the database.
    Result<qlonglong> count(const QSqlDatabase &db) const;
    // Rows [offset, offset + limit) in the statement's order, read at once.
    Result<QList<QVariantList>> page(const QSqlDatabase &db, qlonglong offset, int limit) const;

    // Where the text's top-level WHERE clause ends and the tail (GROUP BY / HAVING / ORDER BY /
    // LIMIT) begins: the condition goes here. Parentheses and quoted texts are skipped.
    static qsizetype tailPosition(const QString &text);
    static bool hasTopLevelWhere(const QString &text);
    static bool isPlainName(const QString &name);

private:
    QByteArray m_name;
    QString m_text;
    SqlValues m_values;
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
