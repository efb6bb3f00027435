#include "core/grid/prefixfind.h"

#include "core/db/dialect.h"
#include "core/db/keysetpager.h"
#include "core/db/sql.h"
#include "core/db/sqltext.h"

Result<std::optional<QVariantList>> findFirstByPrefix(const QSqlDatabase &db,
                                                      const Statement &statement,
                                                      const QString &column, const QString &prefix)
{
    if (!SqlText::isPlainName(column))
        return fail(QStringLiteral("The column \"%1\" cannot be searched.").arg(column));
    if (Status checked = statement.checkOrder(); !checked.ok())
        return fail(checked);
    // The row's order values and the searched value ride along at its end: the one to go on
    // after a row that fails the check below, the other for the check.
    const QList<OrderColumn> order = statement.order().columns();
    QString extra;
    for (qsizetype i = 0; i < order.size(); ++i)
        extra += QStringLiteral(", shop_p.%1 AS shop_o%2").arg(order.at(i).column).arg(i);
    const Statement searched =
        Statement(statement.name(),
                  QStringLiteral("SELECT shop_p.*%1, shop_p.%2 AS shop_found FROM (%3) shop_p")
                      .arg(extra, column, statement.body()),
                  statement.values())
            .ordered(statement.order());
    // Code point order on both engines: SQLite compares bytes, PostgreSQL is told "C" (which its
    // index of a code column, or the "C" index of a name column, serves).
    const QString collate =
        Dialect::of(db).isSqlite() ? QString() : QStringLiteral(" COLLATE \"C\"");
    const QString successor = Sql::prefixSuccessor(prefix);
    QString condition = QStringLiteral("shop_l.%1%2 >= :shop_prefix").arg(column, collate);
    SqlValues values{{QStringLiteral(":shop_prefix"), prefix}};
    if (!successor.isNull()) {
        condition += QStringLiteral(" AND shop_l.%1%2 < :shop_successor").arg(column, collate);
        values.append({QStringLiteral(":shop_successor"), successor});
    }
    QVariantList after;
    for (;;) {
        auto found = KeysetPager(searched).firstWhere(db, condition, values, column, after);
        if (!found.ok())
            return fail(found);
        if (!found.value())
            return std::optional<QVariantList>();
        QVariantList row = *found.value();
        const QString value = row.takeLast().toString();
        after = row.mid(row.size() - order.size());
        row.resize(row.size() - order.size());
        // A column that compares without case (SQLite NOCASE) lets others into the range.
        if (value.startsWith(prefix, Qt::CaseSensitive))
            return std::optional<QVariantList>(row);
    }
}
