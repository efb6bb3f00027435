#include "reports/salesummary.h"

Statement saleSummaryStatement(SummaryKind kind, const ReportPeriod &period,
                               const QString &terminal)
{
    const bool daily = kind == SummaryKind::Daily;
    // Ordered, so that the pages of a long summary are read from one order.
    // The monthly summary's tax field is named saleTax, the daily one's total salecount: the
    // names only differ in case, and the columns match them without case.
    Statement summary(
        daily ? "daily summary" : "sale summary",
        QStringLiteral("SELECT sale_table.barcode, sale_table.goodsname, %1"
                       "sum(sale_table.number) AS salenumber, sum(sale_table.allprice) AS %2, "
                       "sum(sale_table.Taxs) AS %3 FROM sale_table "
                       "JOIN base_table ON base_table.barcode = sale_table.barcode "
                       "GROUP BY sale_table.barcode, sale_table.goodsname%4")
            .arg(daily ? QStringLiteral("sale_table.saledate, ") : QString(),
                 daily ? QStringLiteral("salecount") : QStringLiteral("SaleCount"),
                 kind == SummaryKind::Monthly ? QStringLiteral("saleTax")
                                              : QStringLiteral("SaleTax"),
                 daily ? QStringLiteral(", sale_table.saledate") : QString()));
    // A group is told apart by what it groups by.
    QList<OrderColumn> order{{QStringLiteral("barcode")},
                             {QStringLiteral("goodsname"), false, true}};
    QStringList key{QStringLiteral("barcode"), QStringLiteral("goodsname")};
    if (daily) {
        order.append({QStringLiteral("saledate"), false, true});
        key << QStringLiteral("saledate");
    }
    if (!terminal.isEmpty())
        summary = summary.withCondition(QStringLiteral("sale_table.ComputerNo = :terminal"),
                                        {{QStringLiteral(":terminal"), terminal}});
    summary = withPeriod(summary, QStringLiteral("sale_table.saledate"), period);
    // Ordered from outside: both tables have a barcode, so a bare name in the grouping's own
    // ORDER BY would be ambiguous.
    return Statement(summary.name(),
                     QStringLiteral("SELECT * FROM (%1) shop_summary").arg(summary.body()),
                     summary.values())
        .ordered(order, key);
}
