/*
 * Derives every SQL text a list needs from one base statement and runs it. ordered() and
 * orderedBy() replace the statement's own closing ORDER BY with a ListOrder. text() then wraps the
 * statement so that the order names only result columns. withCondition() narrows the WHERE before
 * the tail. count(), page() and statementTotals() wrap the text as a subquery. Each derived
 * Statement keeps the name, values and planning of the one it came from.
 */
#include "core/db/statement.h"

#include "core/db/sqltext.h"

#include <algorithm>

// The sort columns come first, then each key column that no sort column already names (compared
// without case), ascending and not nullable. For example, sort {name DESC} with key {id, Name}
// gives name DESC, then id ascending; Name is skipped.
QList<OrderColumn> ListOrder::columns() const
{
    QList<OrderColumn> all = sort;
    for (const QString &k : key) {
        const bool listed = std::any_of(all.cbegin(), all.cend(), [&](const OrderColumn &c) {
            return c.column.compare(k, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            all.append(OrderColumn{k, false, false});
    }
    return all;
}

QString Statement::text() const
{
    if (!m_order.isUnique())
        return m_text;
    // The order names result columns, which a bare ORDER BY after a join may find ambiguous
    // (SQLite takes "Inpid" for either table's column): ordered from outside, as the grid reads
    // its pages, the names are the result's alone, so every reader of a list sees one statement.
    return QStringLiteral("SELECT shop_l.* FROM (%1) shop_l ORDER BY %2")
        .arg(m_text, orderClause(QStringLiteral("shop_l"), true, 0));
}

// Columns before `from` are skipped. When `forward` is false, every column's direction is flipped,
// and its NULLS placement flips with it. For example, a descending nullable column read backwards
// gives "x NULLS FIRST".
QString Statement::orderClause(const QString &qualifier, bool forward, qsizetype from) const
{
    const QList<OrderColumn> columns = m_order.columns();
    QStringList parts;
    for (qsizetype i = from; i < columns.size(); ++i) {
        const OrderColumn &c = columns.at(i);
        const QString name = qualifier.isEmpty() ? c.column : qualifier + u'.' + c.column;
        parts << name + SqlText::direction(c.descending != !forward, c.nullable);
    }
    return parts.join(QStringLiteral(", "));
}

Statement Statement::ordered(QList<OrderColumn> sort, QStringList key) const
{
    return ordered(ListOrder{std::move(sort), std::move(key)});
}

// The text's own closing ORDER BY is cut off so that the new order is the only one; a closing
// order followed by LIMIT, OFFSET or FETCH stays.
Statement Statement::ordered(ListOrder order) const
{
    Statement statement(m_name, SqlText::withoutOwnOrder(m_text), m_values);
    statement.m_order = std::move(order);
    statement.m_planning = m_planning;
    return statement;
}

// Order columns are written into the text unquoted, so each must be a plain name.
Status Statement::checkOrder() const
{
    if (!m_order.isUnique())
        return Status::failure(
            QStringLiteral("The list \"%1\" has no unique order: its statement names no key.")
                .arg(QString::fromUtf8(m_name)));
    for (const OrderColumn &c : m_order.columns()) {
        if (!SqlText::isPlainName(c.column))
            return Status::failure(QStringLiteral("The column \"%1\" cannot order the list \"%2\".")
                                       .arg(c.column, QString::fromUtf8(m_name)));
    }
    return {};
}

// An empty or blank condition returns this statement unchanged. For example, "SELECT * FROM t
// WHERE a = 1 OR b = 2 ORDER BY x" with "c = :c" becomes "SELECT * FROM t WHERE (a = 1 OR b = 2)
// AND (c = :c) ORDER BY x". The condition's values follow the statement's own values, so a value
// without a name takes a position after them.
Statement Statement::withCondition(const QString &condition, const SqlValues &values) const
{
    if (condition.trimmed().isEmpty())
        return *this;
    const QString text = SqlText::withoutTrailingSemicolon(m_text);
    const qsizetype tail = SqlText::tailPosition(text);
    const qsizetype where = SqlText::wherePosition(text, tail);
    QString narrowed;
    if (where >= 0) {
        // The statement's own condition is bracketed so that an OR in it cannot take ours in.
        const qsizetype own = where + 5;
        narrowed = text.left(own) + QStringLiteral(" (") + text.mid(own, tail - own).trimmed() +
                   QStringLiteral(") AND (") + condition + u')';
    } else {
        narrowed = text.left(tail).trimmed() + QStringLiteral(" WHERE ") + condition;
    }
    if (tail < text.size())
        narrowed += u' ' + text.mid(tail);
    SqlValues all = m_values;
    all.append(values);
    Statement statement(m_name, narrowed, all);
    statement.m_order = m_order;
    statement.m_planning = m_planning;
    return statement;
}

Result<Statement> Statement::orderedBy(const QString &column, bool descending) const
{
    if (!SqlText::isPlainName(column))
        return fail(QStringLiteral("The column \"%1\" cannot order a list.").arg(column));
    if (!m_order.isUnique())
        return fail(QStringLiteral("The list \"%1\" has no key to order its ties by.")
                        .arg(QString::fromUtf8(m_name)));
    // The chosen column goes first and is nullable, so its NULLs get a stated place; the old key
    // still breaks ties.
    ListOrder order{{OrderColumn{column, descending, true}}, m_order.key};
    Statement sorted = ordered(order);
    sorted.m_name = m_name + ".sorted";
    return sorted;
}

Result<QSqlQuery> Statement::exec(const QSqlDatabase &db) const
{
    return Sql::exec(db, m_name.constData(), text(), m_values);
}

// Built from m_text, not text(), so the count skips the outer ordering wrapper and any closing
// order.
Result<qlonglong> Statement::count(const QSqlDatabase &db) const
{
    const QByteArray name = m_name + ".count";
    const QString text =
        QStringLiteral("SELECT COUNT(*) FROM (%1) shop_count").arg(SqlText::withoutOrder(m_text));
    auto counted = Sql::scalar(db, name.constData(), text, m_values, m_planning);
    if (!counted.ok())
        return fail(counted);
    return counted.value().toLongLong();
}

// Built from text(), so pages follow the list's order. Limit and offset are bound as named values
// after the statement's own; limit 50 with offset 100 reads rows 101 to 150.
Result<QList<QVariantList>> Statement::page(const QSqlDatabase &db, qlonglong offset,
                                            int limit) const
{
    const QByteArray name = m_name + ".page";
    const QString own = SqlText::withoutTrailingSemicolon(text());
    // A statement with its own LIMIT is paged from outside, so both limits hold.
    const bool limited = SqlText::hasTopLevelWord(own, QLatin1StringView("LIMIT"));
    const QString text = limited ? QStringLiteral("SELECT * FROM (%1) shop_page LIMIT :shop_limit "
                                                  "OFFSET :shop_offset")
                                       .arg(own)
                                 : own + QStringLiteral(" LIMIT :shop_limit OFFSET :shop_offset");
    SqlValues values = m_values;
    values.append({QStringLiteral(":shop_limit"), limit});
    values.append({QStringLiteral(":shop_offset"), offset});
    return Sql::rows(db, name.constData(), text, values, m_planning);
}

// One query gives COUNT(*) and then one SUM for each column, in the given order; each column must
// be a plain name because it is spliced into the text.
Result<StatementTotals> statementTotals(const QSqlDatabase &db, const Statement &statement,
                                        const QStringList &columns)
{
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString &column : columns) {
        if (!SqlText::isPlainName(column))
            return fail(QStringLiteral("The column \"%1\" cannot be summed.").arg(column));
        parts << QStringLiteral("SUM(shop_sums.%1)").arg(column);
    }
    // From the body: text() would write out the list's order only for it to be cut off again,
    // scanning the whole statement twice on every opening.
    const QString rows = statement.ownLevel().isEmpty() ? statement.body() : statement.ownLevel();
    const QString text = QStringLiteral("SELECT %1 FROM (%2) shop_sums")
                             .arg(parts.join(QStringLiteral(", ")), SqlText::withoutOrder(rows));
    const QByteArray name = statement.name() + ".totals";
    auto row = Sql::rows(db, name.constData(), text, statement.values(), statement.planning());
    if (!row.ok())
        return fail(row);
    // With no row returned, every value is an invalid QVariant, so `rows` reads 0.
    const QVariantList values = row.value().isEmpty() ? QVariantList() : row.value().first();
    StatementTotals totals;
    totals.rows = values.value(0).toLongLong();
    for (qsizetype i = 0; i < columns.size(); ++i)
        totals.sums << Money::fromVariant(values.value(i + 1));
    return totals;
}

// With no columns there is nothing to sum, so no query runs.
Result<QList<Money>> statementSums(const QSqlDatabase &db, const Statement &statement,
                                   const QStringList &columns)
{
    if (columns.isEmpty())
        return QList<Money>();
    auto totals = statementTotals(db, statement, columns);
    if (!totals.ok())
        return fail(totals);
    return totals.value().sums;
}
