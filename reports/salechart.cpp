#include "reports/salechart.h"

#include "core/db/sql.h"

namespace SaleChart {

int pageCount(qlonglong rows)
{
    return rows <= 0 ? 1 : int((rows + pageSize - 1) / pageSize);
}

bool plotted(double value)
{
    return value > -999 && value < 99999;
}

QString pagesText(int pages)
{
    return QStringLiteral("Count:") + QString::number(pages) + QStringLiteral("Pages");
}

// A line without a memo is a sale, as the stock computation counts it; only "SaleReturn" lines
// are returns.
Statement itemsStatement(bool refund, const ReportPeriod &period)
{
    Statement items(refund ? "returns chart" : "sales chart",
                    QStringLiteral("SELECT goodsname, sum(number) AS salenumber FROM sale_table "
                                   "WHERE %1 GROUP BY barcode, goodsname")
                        .arg(refund ? QStringLiteral("Memo = 'SaleReturn'")
                                    : QStringLiteral("coalesce(Memo, '') <> 'SaleReturn'")));
    return withPeriod(items, QStringLiteral("saledate"), period);
}

Statement dailyStatement(const QString &barcode, const ReportPeriod &period)
{
    Statement daily("item chart",
                    QStringLiteral("SELECT saledate, goodsname, sum(number) AS salenumber "
                                   "FROM sale_table WHERE coalesce(Memo, '') <> 'SaleReturn' "
                                   "AND barcode = :bar GROUP BY saledate, goodsname "
                                   "ORDER BY saledate"),
                    {{QStringLiteral(":bar"), barcode}});
    return withPeriod(daily, QStringLiteral("saledate"), period);
}

Result<QList<ChartPoint>> itemsPage(const QSqlDatabase &db, const Statement &statement, bool refund,
                                    int page)
{
    auto rows = statement.page(db, qlonglong(qMax(page, 1) - 1) * pageSize, pageSize);
    if (!rows.ok())
        return fail(rows);
    QList<ChartPoint> points;
    for (const QVariantList &row : rows.value()) {
        const double quantity = row.value(1).toDouble();
        const double value = refund ? -quantity : quantity;
        if (plotted(value))
            points.append({row.value(0).toString(), value});
    }
    return points;
}

Result<QList<ChartPoint>> dailyPage(const QSqlDatabase &db, const Statement &statement, int page,
                                    bool allRows)
{
    Result<QList<QVariantList>> rows =
        allRows ? Sql::rows(db, statement.name().constData(), statement.text(), statement.values())
                : statement.page(db, qlonglong(qMax(page, 1) - 1) * pageSize, pageSize);
    if (!rows.ok())
        return fail(rows);
    QList<ChartPoint> points;
    if (rows.value().isEmpty())
        return points;
    points.append({QString(), 0});
    for (const QVariantList &row : rows.value()) {
        const double value = row.value(2).toDouble();
        if (plotted(value))
            points.append({readDate(row.value(0)).toString(QStringLiteral("MM/dd")), value});
    }
    return points;
}

} // namespace SaleChart
