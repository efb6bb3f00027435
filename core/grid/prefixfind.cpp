#include "core/grid/prefixfind.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"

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

} // namespace

Result<std::optional<qlonglong>> findFirstByPrefix(const QSqlDatabase &db,
                                                   const Statement &statement,
                                                   const QString &column, const QString &prefix)
{
    if (!Statement::isPlainName(column))
        return fail(QStringLiteral("The column \"%1\" cannot be searched.").arg(column));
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
