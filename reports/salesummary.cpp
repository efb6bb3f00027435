#include "reports/salesummary.h"

#include "core/rights.h"

namespace {

// The monthly summary's tax field is named saleTax (%1 here), the daily one's total salecount:
// the names only differ in case, and the columns match them without case.
constexpr SqlStatement kSummary{"sale summary",
                                "SELECT sale_table.barcode, sale_table.goodsname, "
                                "sum(sale_table.number) AS salenumber, sum(sale_table.allprice) "
                                "AS SaleCount, sum(sale_table.Taxs) AS %1 FROM sale_table "
                                "JOIN base_table ON base_table.barcode = sale_table.barcode "
                                "GROUP BY sale_table.barcode, sale_table.goodsname"};
constexpr SqlStatement kDailySummary{
    "daily summary", "SELECT sale_table.barcode, sale_table.goodsname, sale_table.saledate, "
                     "sum(sale_table.number) AS salenumber, sum(sale_table.allprice) AS salecount, "
                     "sum(sale_table.Taxs) AS SaleTax FROM sale_table "
                     "JOIN base_table ON base_table.barcode = sale_table.barcode "
                     "GROUP BY sale_table.barcode, sale_table.goodsname, sale_table.saledate"};

Statement grouping(SummaryKind kind)
{
    if (kind == SummaryKind::Daily)
        return Statement(kDailySummary);
    return {kSummary.name,
            kSummary.statement().arg(kind == SummaryKind::Monthly ? QStringLiteral("saleTax")
                                                                  : QStringLiteral("SaleTax"))};
}

// Ordered from outside: both tables have a barcode, so a bare name in the grouping's own ORDER BY
// would be ambiguous. A group is told apart by what it groups by, so that the pages of a long
// summary are read from one order.
Statement ordered(const Statement &grouping, SummaryKind kind)
{
    QList<OrderColumn> order{{QStringLiteral("barcode")},
                             {QStringLiteral("goodsname"), false, true}};
    QStringList key{QStringLiteral("barcode"), QStringLiteral("goodsname")};
    QStringList grouped{QStringLiteral("sale_table.barcode"),
                        QStringLiteral("sale_table.goodsname")};
    if (kind == SummaryKind::Daily) {
        order.append({QStringLiteral("saledate"), false, true});
        key << QStringLiteral("saledate");
        grouped << QStringLiteral("sale_table.saledate");
    }
    const Statement wrapped(grouping.name(),
                            QStringLiteral("SELECT * FROM (%1) shop_summary").arg(grouping.body()),
                            grouping.values());
    // Its totals, and on SQLite its pages, are read from the grouping itself, ordered and limited
    // on what it groups by: from outside, SQLite's first page waits for every group to be built
    // and sorted.
    const Statement summary =
        wrapped.ordered(order, key).readAtOwnLevel(grouping.body(), std::move(grouped));
    return grouping.planning() == Sql::Planning::EachRun ? summary.plannedEachRun() : summary;
}

ListDeclaration summaryList(SummaryKind kind, const char *caption, int right)
{
    const bool period = kind == SummaryKind::Period;
    const QString tax =
        kind == SummaryKind::Monthly ? QStringLiteral("saleTax") : QStringLiteral("SaleTax");
    const Statement all = ordered(grouping(kind), kind);
    return {QString::fromUtf8(all.name()),
            QString::fromLatin1(caption),
            right,
            all,
            {
                Column("barcode", "Barcode").width(160),
                Column("goodsname", "Description").width(period ? 160 : 250),
                Column("salenumber", "Quantity").width(80).alignRight(),
                Column("SaleCount", "SubTotal").width(period ? 92 : 64).format("#.00").sum(),
                Column(tax, tax).width(period ? 80 : 70).alignRight().sum(),
            }};
}

} // namespace

const ListDeclaration &saleSummaryList(SummaryKind kind)
{
    static const ListDeclaration daily =
        summaryList(SummaryKind::Daily, "POS daily summary", Right::DailySummary);
    static const ListDeclaration monthly =
        summaryList(SummaryKind::Monthly, "POS monthly summary", Right::MonthlySummary);
    static const ListDeclaration period =
        summaryList(SummaryKind::Period, "POS sales summary", Right::SalesSummary);
    switch (kind) {
    case SummaryKind::Daily:
        return daily;
    case SummaryKind::Monthly:
        return monthly;
    case SummaryKind::Period:
        break;
    }
    return period;
}

Statement saleSummaryStatement(SummaryKind kind, const ReportPeriod &period,
                               const QString &terminal)
{
    Statement summary = grouping(kind);
    if (!terminal.isEmpty())
        summary = summary.withCondition(QStringLiteral("sale_table.ComputerNo = :terminal"),
                                        {{QStringLiteral(":terminal"), terminal}});
    summary = withPeriod(summary, QStringLiteral("sale_table.saledate"), period);
    return ordered(summary, kind);
}
