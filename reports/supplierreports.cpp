#include "reports/supplierreports.h"

#include "core/rights.h"
#include "reports/saleamounts.h"

namespace {

constexpr SqlStatement kPurchases{
    "supplier purchases", R"(SELECT pd1.Pan_date AS pan_date, pd1.Pan_sn AS pan_sn, pd1.Memo,
    ps1.barcode, ps1.goodsname, ps1.unit, ps1.INprice AS Inprice, ps1.InNumber,
    ps1.INprice * ps1.InNumber AS xiaoji, ps1.SalveID AS SalveID
    FROM InProduct pd1 JOIN InProduct_Salve ps1 ON pd1.Inpid = ps1.InPid
    WHERE pd1.Jinhuo = 1)"};

// A line sold through a packing unit (two cases, stored as 12 bottles at the case's price) is
// shown in packs, as the other line reports count it: its quantity in cases, its unit the case's,
// and the purchase price, bought by the bottle, taken to the price of a case, so that the profit
// is the case's price less what a case cost. The item is joined only to find the pack: a line
// whose item left the catalogue keeps its row.
constexpr SqlStatement kSales{"supplier sales",
                              R"(SELECT st.saledate AS Saledate, st.Memo, st.barcode, st.goodsname,
    %1 AS unit, ps1.INprice * %2 AS Inprice, %3 AS saleNumber, st.saleprice,
    st.allprice AS salexiaoji, st.saleprice - ps1.INprice * %2 AS maoli,
    (st.saleprice - ps1.INprice * %2) * %3 AS maoliheji, st.id AS id, ps1.SalveID AS SalveID
    FROM InProduct pd1 JOIN InProduct_Salve ps1 ON pd1.Inpid = ps1.InPid
    JOIN sale_table st ON ps1.barcode = st.barcode
    LEFT JOIN base_table b ON b.barcode = st.barcode
    WHERE pd1.Jinhuo = 1 AND st.Memo <> 'SaleReturn')"};

QString salesText()
{
    const QString line = QStringLiteral("st");
    const QString item = QStringLiteral("b");
    return kSales.statement().arg(packUnitSql(line, item, QStringLiteral("ps1.unit")),
                                  packSizeSql(line, item), soldQuantitySql(line, item));
}

constexpr SqlStatement kSuppliers{"report suppliers",
                                  R"(SELECT auid, allName FROM suppliers ORDER BY allName)"};

} // namespace

namespace SupplierReports {

// A sale line meets every purchase line of its item, so the pair tells the rows apart.
const ListDeclaration &list(SupplierReport report)
{
    static const ListDeclaration purchases{
        QStringLiteral("supplier purchases"),
        QStringLiteral("Supplier summary"),
        Right::SupplierPurchase,
        Statement(kPurchases).ordered({}, {QStringLiteral("SalveID")}),
        {
            Column("pan_date", "Date").width(80),
            Column("pan_sn", "No.").width(100),
            Column("barcode", "Barcode").width(150),
            Column("goodsname", "Description").width(150),
            Column("unit", "Unit").width(60).footer("Total"),
            Column("Inprice", "Cost Price").width(80).format("#.00"),
            Column("InNumber", "Quantity").width(80).format("#.00").sum(),
            Column("xiaoji", "Total").width(80).format("#.00").sum(),
            Column("Memo", "Comments").width(150),
        }};
    static const ListDeclaration sales{
        QStringLiteral("supplier sales"),
        QStringLiteral("Sales Group By Company"),
        Right::SupplierSale,
        Statement(kSales.name, salesText())
            .ordered({}, {QStringLiteral("id"), QStringLiteral("SalveID")}),
        {
            Column("Saledate", "Sale Date").width(80),
            Column("barcode", "Barcode").width(150),
            Column("goodsname", "Description").width(150),
            Column("unit", "Unit").width(60).footer("Total"),
            Column("Inprice", "Cost Price").width(80).format("#.00"),
            Column("saleNumber", "Quantity").width(70).sum(),
            Column("saleprice", "Retail Price").width(80).format("#.00"),
            Column("salexiaoji", "SubTotal").width(80).format("#.00").sum(),
            Column("maoli", "Profit").width(80).format("#.00"),
            Column("maoliheji", "Profit Total").width(80).format("#.00").sum(),
            Column("Memo", "Remark").width(100),
        }};
    return report == SupplierReport::Purchases ? purchases : sales;
}

Statement statement(SupplierReport report, const ReportPeriod &period,
                    std::optional<qlonglong> supplier)
{
    Statement base = list(report).statement;
    if (supplier)
        base = base.withCondition(QStringLiteral("pd1.SuppId = :supplier"),
                                  {{QStringLiteral(":supplier"), *supplier}});
    return withPeriod(base,
                      report == SupplierReport::Purchases ? QStringLiteral("pd1.Pan_date")
                                                          : QStringLiteral("st.saledate"),
                      period);
}

QString periodText(const QDate &first, const QDate &last, const QString &dateFormat)
{
    return QStringLiteral("Date:") + first.toString(dateFormat) + QStringLiteral("<-->") +
           last.toString(dateFormat);
}

QString printTitle(SupplierReport report, const QString &periodText, const QString &supplierName)
{
    QString title = list(report).caption + QStringLiteral("  ,") + periodText;
    if (!supplierName.isEmpty())
        title += QStringLiteral(" ,Company: ") + supplierName;
    return title;
}

} // namespace SupplierReports

Result<QList<SupplierChoice>> ReportSuppliers(const QSqlDatabase &db)
{
    auto rows = Sql::rows(db, kSuppliers);
    if (!rows.ok())
        return fail(rows);
    QList<SupplierChoice> suppliers;
    for (const QVariantList &row : rows.value())
        suppliers << SupplierChoice{row.value(0).toLongLong(), row.value(1).toString()};
    return suppliers;
}
