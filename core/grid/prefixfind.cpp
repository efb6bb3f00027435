#include "core/grid/prefixfind.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"

#include <QRegularExpression>

namespace {

// Rows are numbered in the statement's own order; the range is compared in code point order on
// both engines (SQLite's texts compare bytewise unless a column says otherwise, so the check
// below catches a column declared case-free).
QString findText(const QSqlDatabase &db, const Statement &statement, const QString &column,
                 bool bounded)
{
    const QString collate =
        Dialect::of(db).isSqlite() ? QString() : QStringLiteral(" COLLATE \"C\"");
    QString own = statement.text().trimmed();
    while (own.endsWith(u';'))
        own = own.chopped(1).trimmed();
    QString text = QStringLiteral("SELECT shop_find.shop_rn, shop_find.%2 FROM (SELECT "
                                  "shop_numbered.*, ROW_NUMBER() OVER () AS shop_rn FROM (%1) "
                                  "shop_numbered) shop_find WHERE shop_find.shop_rn > :shop_after "
                                  "AND shop_find.%2%3 >= :shop_prefix")
                       .arg(own, column, collate);
    if (bounded)
        text += QStringLiteral(" AND shop_find.%1%2 < :shop_successor").arg(column, collate);
    text += QStringLiteral(" ORDER BY shop_find.shop_rn LIMIT 1");
    return text;
}

QString ownText(const Statement &statement)
{
    QString own = statement.text().trimmed();
    while (own.endsWith(u';'))
        own = own.chopped(1).trimmed();
    return own;
}

// Whether the statement is ordered by the column alone, ascending, in code point order: then the
// rows before the first match are exactly those below the prefix, and a count and a range on the
// column's index give the position without numbering the whole list. On PostgreSQL only a column
// of the "C" collation orders that way.
Result<bool> orderedByColumn(const QSqlDatabase &db, const Statement &statement,
                             const QString &column)
{
    const QString own = ownText(statement);
    const QString tail = own.mid(Statement::tailPosition(own)).trimmed();
    const QRegularExpression orderBy(
        QStringLiteral("^ORDER\\s+BY\\s+(?:[A-Za-z_][A-Za-z0-9_]*\\.)?%1(?:\\s+ASC)?$").arg(column),
        QRegularExpression::CaseInsensitiveOption);
    if (!orderBy.match(tail).hasMatch())
        return false;
    if (Dialect::of(db).isSqlite())
        return true;
    const QByteArray name = statement.name() + ".findcollation";
    auto collation =
        Sql::scalar(db, name.constData(),
                    QStringLiteral("SELECT pg_collation_for(shop_c.%1) FROM (%2) shop_c LIMIT 1")
                        .arg(column, own),
                    statement.values());
    if (!collation.ok())
        return fail(collation.error());
    return collation.value().toString() == QLatin1String("\"C\"");
}

// The position by count and range; nullopt inside when the found value fails the exact check.
Result<std::optional<std::optional<qlonglong>>> findInOrder(const QSqlDatabase &db,
                                                            const Statement &statement,
                                                            const QString &column,
                                                            const QString &prefix)
{
    const bool sqlite = Dialect::of(db).isSqlite();
    const QString collate = sqlite ? QString() : QStringLiteral(" COLLATE \"C\"");
    const QString own = ownText(statement);
    const QString successor = Sql::prefixSuccessor(prefix);
    QString first = QStringLiteral("SELECT shop_f.%2 FROM (%1) shop_f WHERE shop_f.%2%3 >= "
                                   ":shop_prefix")
                        .arg(own, column, collate);
    SqlValues values = statement.values();
    values.append({QStringLiteral(":shop_prefix"), prefix});
    if (!successor.isNull()) {
        first += QStringLiteral(" AND shop_f.%1%2 < :shop_successor").arg(column, collate);
        values.append({QStringLiteral(":shop_successor"), successor});
    }
    first += QStringLiteral(" ORDER BY shop_f.%1 LIMIT 1").arg(column);
    const QByteArray firstName =
        statement.name() + (successor.isNull() ? ".findorderedall" : ".findordered");
    auto found = Sql::rows(db, firstName.constData(), first, values);
    if (!found.ok())
        return fail(found.error());
    using Found = std::optional<std::optional<qlonglong>>;
    if (found.value().isEmpty())
        return Found(std::optional<qlonglong>());
    if (!found.value().first().value(0).toString().startsWith(prefix, Qt::CaseSensitive))
        return Found();
    // SQLite puts nulls first in an ascending order, PostgreSQL last.
    const QString before =
        QStringLiteral("SELECT COUNT(*) FROM (%1) shop_f WHERE shop_f.%2%3 < :shop_prefix%4")
            .arg(own, column, collate,
                 sqlite ? QStringLiteral(" OR shop_f.%1 IS NULL").arg(column) : QString());
    SqlValues countValues = statement.values();
    countValues.append({QStringLiteral(":shop_prefix"), prefix});
    const QByteArray countName = statement.name() + ".findbefore";
    auto counted = Sql::scalar(db, countName.constData(), before, countValues);
    if (!counted.ok())
        return fail(counted.error());
    return Found(std::optional<qlonglong>(counted.value().toLongLong()));
}

} // namespace

Result<std::optional<qlonglong>> findFirstByPrefix(const QSqlDatabase &db,
                                                   const Statement &statement,
                                                   const QString &column, const QString &prefix)
{
    if (!Statement::isPlainName(column))
        return fail(QStringLiteral("The column \"%1\" cannot be searched.").arg(column));
    auto ordered = orderedByColumn(db, statement, column);
    if (!ordered.ok())
        return fail(ordered.error());
    if (ordered.value()) {
        auto quick = findInOrder(db, statement, column, prefix);
        if (!quick.ok())
            return fail(quick.error());
        if (quick.value())
            return *quick.value();
    }
    const QString successor = Sql::prefixSuccessor(prefix);
    const bool bounded = !successor.isNull();
    const QString text = findText(db, statement, column, bounded);
    const QByteArray name = statement.name() + (bounded ? ".find" : ".findall");
    qlonglong after = 0;
    for (;;) {
        SqlValues values = statement.values();
        values.append({QStringLiteral(":shop_after"), after});
        values.append({QStringLiteral(":shop_prefix"), prefix});
        if (bounded)
            values.append({QStringLiteral(":shop_successor"), successor});
        auto found = Sql::rows(db, name.constData(), text, values);
        if (!found.ok())
            return fail(found.error());
        if (found.value().isEmpty())
            return std::optional<qlonglong>();
        const QVariantList &row = found.value().first();
        const qlonglong number = row.value(0).toLongLong();
        if (row.value(1).toString().startsWith(prefix, Qt::CaseSensitive))
            return std::optional<qlonglong>(number - 1);
        after = number;
    }
}
