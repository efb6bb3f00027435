#include "reports/supplierreports.h"

#include "core/rights.h"
#include "reports/reportcolumns.h"

namespace {

constexpr SqlStatement kPurchases{
    "supplier purchases", R"(SELECT pd1.Pan_date AS pan_date, pd1.Pan_sn AS pan_sn, pd1.Memo,
    ps1.barcode, ps1.goodsname, ps1.unit, ps1.INprice AS Inprice, ps1.InNumber,
    ps1.INprice * ps1.InNumber AS xiaoji, ps1.SalveID AS SalveID
    FROM InProduct pd1 JOIN InProduct_Salve ps1 ON pd1.Inpid = ps1.InPid
    WHERE pd1.Jinhuo = 1)"};

constexpr SqlStatement kSales{"supplier sales",
                              R"(SELECT st.saledate AS Saledate, st.Memo, st.barcode, st.goodsname,
    ps1.unit, ps1.INprice AS Inprice, st.number AS saleNumber, st.saleprice,
    st.allprice AS salexiaoji, st.saleprice - ps1.INprice AS maoli,
    (st.saleprice - ps1.INprice) * st.number AS maoliheji, st.id AS id, ps1.SalveID AS SalveID
    FROM InProduct pd1 JOIN InProduct_Salve ps1 ON pd1.Inpid = ps1.InPid
    JOIN sale_table st ON ps1.barcode = st.barcode
    WHERE pd1.Jinhuo = 1 AND st.Memo <> 'SaleReturn')"};

constexpr SqlStatement kSuppliers{"report suppliers",
                                  R"(SELECT auid, allName FROM suppliers ORDER BY allName)"};

constexpr auto Sum = GridColumn::Footer::Sum;
constexpr auto Text = GridColumn::Footer::Text;

} // namespace

namespace SupplierReports {

QString caption(SupplierReport report)
{
    return report == SupplierReport::Purchases ? QStringLiteral("Supplier summary")
                                               : QStringLiteral("Sales Group By Company");
}

int right(SupplierReport report)
{
    return report == SupplierReport::Purchases ? Right::SupplierPurchase : Right::SupplierSale;
}

GridColumns columns(SupplierReport report)
{
    if (report == SupplierReport::Purchases) {
        return {reportColumn("pan_date", "Date", 80),
                reportColumn("pan_sn", "No.", 100),
                reportColumn("barcode", "Barcode", 150),
                reportColumn("goodsname", "Description", 150),
                reportColumn("unit", "Unit", 60, "", Text, "Total"),
                reportColumn("Inprice", "Cost Price", 80, "#.00"),
                reportColumn("InNumber", "Quantity", 80, "#.00", Sum),
                reportColumn("xiaoji", "Total", 80, "#.00", Sum),
                reportColumn("Memo", "Comments", 150)};
    }
    return {reportColumn("Saledate", "Sale Date", 80),
            reportColumn("barcode", "Barcode", 150),
            reportColumn("goodsname", "Description", 150),
            reportColumn("unit", "Unit", 60, "", Text, "Total"),
            reportColumn("Inprice", "Cost Price", 80, "#.00"),
            reportColumn("saleNumber", "Quantity", 70, "", Sum),
            reportColumn("saleprice", "Retail Price", 80, "#.00"),
            reportColumn("salexiaoji", "SubTotal", 80, "#.00", Sum),
            reportColumn("maoli", "Profit", 80, "#.00"),
            reportColumn("maoliheji", "Profit Total", 80, "#.00", Sum),
            reportColumn("Memo", "Remark", 100)};
}

Statement statement(SupplierReport report, const ReportPeriod &period,
                    std::optional<qlonglong> supplier)
{
    // A sale line meets every purchase line of its item, so the pair tells the rows apart.
    Statement base =
        report == SupplierReport::Purchases
            ? Statement(kPurchases).ordered({}, {QStringLiteral("SalveID")})
            : Statement(kSales).ordered({}, {QStringLiteral("id"), QStringLiteral("SalveID")});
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
    QString title = caption(report) + QStringLiteral("  ,") + periodText;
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
