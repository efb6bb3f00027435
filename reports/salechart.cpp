/*
 * Turns sale lines into chart points. Three grouped queries over sale_table (sales per item,
 * returns per item, and quantity per day and name) become list declarations. These are narrowed to
 * a period and, for the daily chart, to one barcode, then read a page of 40 rows at a time. Rows
 * whose value falls outside the drawn range are left out of the points but still take their place
 * on the page. axisCategories makes the labels unique so each point keeps its own category.
 */
#include "reports/salechart.h"

#include "core/db/sql.h"

#include <QSet>

namespace {

// A line without a memo is a sale, as the stock computation counts it; only "SaleReturn" lines
// are returns.
constexpr SqlStatement kSalesItems{"sales chart",
                                   "SELECT goodsname, sum(number) AS salenumber, barcode "
                                   "FROM sale_table WHERE coalesce(Memo, '') <> 'SaleReturn' "
                                   "GROUP BY barcode, goodsname"};
// Only lines whose memo is exactly 'SaleReturn' count here; a NULL memo fails the equality, the
// mirror image of the coalesce in kSalesItems.
constexpr SqlStatement kReturnItems{"returns chart",
                                    "SELECT goodsname, sum(number) AS salenumber, barcode "
                                    "FROM sale_table WHERE Memo = 'SaleReturn' "
                                    "GROUP BY barcode, goodsname"};
// No barcode is grouped or filtered here: dailyStatement adds the barcode condition, and until
// then each day sums every item of one name.
constexpr SqlStatement kDaily{"item chart",
                              "SELECT saledate, goodsname, sum(number) AS salenumber "
                              "FROM sale_table WHERE coalesce(Memo, '') <> 'SaleReturn' "
                              "GROUP BY saledate, goodsname"};

} // namespace

namespace SaleChart {

int pageCount(qlonglong rows)
{
    // Rounds up in integer arithmetic: 0 rows give 1 page, 40 rows give (40 + 39) / 40 = 1, and 41
    // rows give 80 / 40 = 2.
    return rows <= 0 ? 1 : int((rows + pageSize - 1) / pageSize);
}

bool plotted(double value)
{
    // Both bounds are open, so -999 and 99999 themselves are not drawn.
    return value > -999 && value < 99999;
}

QString pagesText(int pages)
{
    return QStringLiteral("Count:") + QString::number(pages) + QStringLiteral("Pages");
}

QStringList axisCategories(const QList<ChartPoint> &points)
{
    QStringList categories;
    categories.reserve(points.size());
    QSet<QString> used;
    for (const ChartPoint &point : points) {
        // An empty label becomes one zero-width space, and a repeated label gets one more for each
        // clash: labels "Tea", "Tea", "" give "Tea", "Tea" plus one zero-width space, and a lone
        // zero-width space.
        QString category = point.label.isEmpty() ? QString(QChar(0x200B)) : point.label;
        while (used.contains(category))
            category += QChar(0x200B);
        used.insert(category);
        categories << category;
    }
    return categories;
}

namespace {

// An item is told apart by its barcode and name, as it is grouped.
ListDeclaration itemsOf(bool refund)
{
    const Statement items =
        Statement(refund ? kReturnItems : kSalesItems)
            .ordered({{QStringLiteral("barcode")}, {QStringLiteral("goodsname"), false, true}},
                     {QStringLiteral("barcode"), QStringLiteral("goodsname")});
    return {QString::fromUtf8(items.name()),
            refund ? QStringLiteral("Chart of Sales Refund Report")
                   : QStringLiteral("Chart of Sales Report"),
            0,
            items,
            {
                Column("goodsname", "X- Produce name"),
                Column("salenumber", ""),
            }};
}

} // namespace

const ListDeclaration &itemsList(bool refund)
{
    // Each declaration is built once, on the first call of either kind, and both live for the rest
    // of the program.
    static const ListDeclaration sales = itemsOf(false);
    static const ListDeclaration returns = itemsOf(true);
    return refund ? returns : sales;
}

// A day is told apart by its date and the item's name on that day.
const ListDeclaration &dailyList()
{
    static const ListDeclaration list{
        QStringLiteral("item chart"),
        QStringLiteral("Chart of Sales By Produce"),
        0,
        Statement(kDaily).ordered(
            {{QStringLiteral("saledate")}, {QStringLiteral("goodsname"), false, true}},
            {QStringLiteral("saledate"), QStringLiteral("goodsname")}),
        {
            Column("saledate", "X- DateTime"),
            Column("salenumber", ""),
        }};
    return list;
}

Statement itemsStatement(bool refund, const ReportPeriod &period)
{
    return withPeriod(itemsList(refund).statement, QStringLiteral("saledate"), period);
}

Statement dailyStatement(const QString &barcode, const ReportPeriod &period)
{
    return withPeriod(dailyList().statement.withCondition(QStringLiteral("barcode = :bar"),
                                                          {{QStringLiteral(":bar"), barcode}}),
                      QStringLiteral("saledate"), period);
}

Result<QList<ChartPoint>> itemsPage(const QSqlDatabase &db, const Statement &statement, bool refund,
                                    int page)
{
    // Pages count from 1, and any page below 1 reads the first: page 3 starts at offset (3 - 1) *
    // 40 = 80.
    auto rows = statement.page(db, qlonglong(qMax(page, 1) - 1) * pageSize, pageSize);
    if (!rows.ok())
        return fail(rows);
    QList<ChartPoint> points;
    for (const QVariantList &row : rows.value()) {
        const double quantity = row.value(1).toDouble();
        // Return quantities are negated before the range test, so the bounds apply to the value as
        // drawn.
        const double value = refund ? -quantity : quantity;
        if (plotted(value))
            points.append({row.value(0).toString(), value});
    }
    return points;
}

Result<QList<ChartPoint>> dailyPage(const QSqlDatabase &db, const Statement &statement, int page,
                                    bool allRows)
{
    // With allRows the whole statement runs unpaged through Sql::rows, and `page` is ignored.
    Result<QList<QVariantList>> rows =
        allRows ? Sql::rows(db, statement.name().constData(), statement.text(), statement.values())
                : statement.page(db, qlonglong(qMax(page, 1) - 1) * pageSize, pageSize);
    if (!rows.ok())
        return fail(rows);
    QList<ChartPoint> points;
    // An empty result gives no points at all, not even the leading zero point.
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
