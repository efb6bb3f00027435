#include "reports/salelinereports.h"

#include "core/rights.h"
#include "core/users.h"
#include "reports/reportcolumns.h"
#include "reports/saleamounts.h"

#include <QDateTime>

namespace {

// The lines with their gross amount and its difference to the amount, the discount.
constexpr auto kAmountsOfLines = R"(SELECT a.*, b.INprice, %1 AS Amt, (%1) - a.allprice AS zhekou
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode)";
// The payment type by its name; any other value, the none of a return included, shows empty.
constexpr auto kPaymentTypes = R"(SELECT a.*, b.INprice, %1 AS Amt, (%1) - a.allprice AS zhekou,
    CASE a.CashType WHEN 1 THEN 'Cash' WHEN 2 THEN 'Visa'
    WHEN 3 THEN 'Coupon' WHEN 4 THEN 'Other' END AS CashTypeName
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode)";

QString withGross(const char *text)
{
    return QString::fromLatin1(text).arg(grossAmountSql(QStringLiteral("a"), QStringLiteral("b")));
}
constexpr auto kTerminalCondition = "a.ComputerNo = :CpterNo";

// Profit against the item's cost now, not the cost stored with the line; no cost, no profit.
constexpr auto kIncome = R"(SELECT a.*, b.INprice, a.allprice - a.number * b.INprice AS Gain
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode)";

constexpr auto kCashier = R"(SELECT a.*, b.INprice, w.UserName AS userName
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN worker_table w ON a.PresonSale = w.workername)";

// The stored price of a return is negative; the report shows it as the price the goods had.
constexpr auto kReturns = R"(SELECT a.*, b.INprice, w.UserName AS userName,
    -(a.saleprice) AS ReturnPrice
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN worker_table w ON a.PresonSale = w.workername
    WHERE a.Memo = 'SaleReturn')";

constexpr auto kMemberSales = R"(SELECT a.*, m.CtName
    FROM sale_table a JOIN CtMember m ON a.MemberId = m.Auid)";

constexpr auto Sum = GridColumn::Footer::Sum;
constexpr auto Text = GridColumn::Footer::Text;

} // namespace

namespace SaleLineReports {

QString caption(SaleLineReport report)
{
    switch (report) {
    case SaleLineReport::Income:
        return QStringLiteral("POS income summary");
    case SaleLineReport::Cashier:
        return QStringLiteral("Cashier summary");
    case SaleLineReport::Returns:
        return QStringLiteral("POS return");
    case SaleLineReport::Salesperson:
        return QStringLiteral("Salesman summary");
    case SaleLineReport::PaymentType:
        return QStringLiteral("Payable  summary");
    case SaleLineReport::MemberSales:
        return QStringLiteral("Sale Member totail");
    }
    return {};
}

int right(SaleLineReport report)
{
    switch (report) {
    case SaleLineReport::Income:
        return Right::IncomeSummary;
    case SaleLineReport::Cashier:
        return Right::CashierSales;
    case SaleLineReport::Returns:
        return Right::ReturnReport;
    case SaleLineReport::Salesperson:
    case SaleLineReport::PaymentType:
        return Right::StaffSales;
    case SaleLineReport::MemberSales:
        return Right::MemberDetail;
    }
    return 0;
}

GridColumns columns(SaleLineReport report)
{
    switch (report) {
    case SaleLineReport::Income:
        return {reportColumn("saledate", "Sale Date", 80, "", Text, "??"),
                reportColumn("barcode", "Barcode", 150),
                reportColumn("goodsname", "Description", 150),
                reportColumn("number", "Quantity", 50),
                reportColumn("INprice", "Cost Price", 70, "#.00"),
                reportColumn("saleprice", "Retail Price", 80, "#.00"),
                reportColumn("allprice", "Total", 60, "#.00", Sum),
                reportColumn("Gain", "Profit", 60, "#.00", Sum),
                reportColumn("SaleSeries", "SaleNo.", 120),
                reportColumn("Memo", "Comments", 100)};
    case SaleLineReport::Cashier:
        return {reportColumn("saledate", "Sale Date", 80, "", Text),
                reportColumn("barcode", "Barcode", 150),
                reportColumn("goodsname", "Description", 150),
                reportColumn("number", "Quantity", 60, "", Sum),
                reportColumn("saleprice", "Retail Price", 80, "#.00"),
                reportColumn("allprice", "SubTotal", 60, "#.00", Sum),
                reportColumn("userName", "Cashier", 100),
                reportColumn("SaleSeries", "SaleNo.", 120),
                reportColumn("Memo", "Comments", 100)};
    case SaleLineReport::Returns:
        return {reportColumn("saledate", "Date", 80, "", Text, "??"),
                reportColumn("barcode", "Barcode", 150),
                reportColumn("goodsname", "Description", 150),
                reportColumn("number", "Quantity", 50),
                reportColumn("ReturnPrice", "Retail Price", 80, "#.00"),
                reportColumn("allprice", "SubTotal", 60, "#.00", Sum),
                reportColumn("userName", "Operator", 100),
                reportColumn("jinshouren", "Salesperson", 80),
                reportColumn("SaleSeries", "SaleNo.", 120),
                reportColumn("Memo", "Comments", 100)};
    case SaleLineReport::Salesperson:
        return {reportColumn("saledate", "Sale Date", 80, "", Text),
                reportColumn("barcode", "Barcode", 150),
                reportColumn("goodsname", "Description", 150),
                reportColumn("number", "Quantity", 70, "", Sum),
                reportColumn("saleprice", "Retail Price", 90, "#.00"),
                reportColumn("Amt", "Total", 60, "#.00", Sum),
                reportColumn("zhekou", "Discount Money", 80, "#.00", Sum),
                reportColumn("allprice", "DisCout Total", 80, "#.00", Sum),
                reportColumn("jinshouren", "SalePreson", 100),
                reportColumn("SaleSeries", "SaleNo.", 112),
                reportColumn("Memo", "Comments", 100)};
    case SaleLineReport::PaymentType:
        return {reportColumn("saledate", "SaleDate", 80, "", Text),
                reportColumn("barcode", "Barcode", 150),
                reportColumn("goodsname", "Description", 150),
                reportColumn("number", "Quantity", 65, "", Sum),
                reportColumn("saleprice", "Retail Price", 90, "#.00"),
                reportColumn("Amt", "Total", 60, "#.00", Sum),
                reportColumn("zhekou", "Discount Money", 80, "#.00", Sum),
                reportColumn("allprice", "DisCount Total", 80, "#.00", Sum),
                reportColumn("CashTypeName", "Payment Type", 100),
                reportColumn("SaleSeries", "SaleNo.", 112),
                reportColumn("Memo", "Comments", 100)};
    case SaleLineReport::MemberSales:
        return {reportColumn("saledate", "SaleDate", 80, "", Text, "??"),
                reportColumn("barcode", "Barcode", 150),
                reportColumn("goodsname", "Description", 150),
                reportColumn("number", "Qty", 50),
                reportColumn("saleprice", "RetailPrice", 80, "$#.00"),
                reportColumn("allprice", "Totail", 60, "$#.00", Sum),
                reportColumn("CtName", "Member", 100),
                reportColumn("Memo", "Remark", 100)};
    }
    return {};
}

Statement unordered(SaleLineReport report, const QString &terminal)
{
    switch (report) {
    case SaleLineReport::Income:
        return {"income report", QString::fromLatin1(kIncome)};
    case SaleLineReport::Cashier:
        return {"cashier report", QString::fromLatin1(kCashier)};
    case SaleLineReport::Returns:
        return {"returns report", QString::fromLatin1(kReturns)};
    case SaleLineReport::Salesperson:
        return {"salesperson report", withGross(kAmountsOfLines)};
    case SaleLineReport::PaymentType: {
        // Only a chosen terminal narrows the lines ("ALL", or none, lets every one through).
        const Statement all("payment type report", withGross(kPaymentTypes));
        if (terminal.isEmpty() || terminal == QLatin1String("ALL"))
            return all;
        return all.withCondition(QString::fromLatin1(kTerminalCondition),
                                 {{QStringLiteral(":CpterNo"), terminal}});
    }
    case SaleLineReport::MemberSales:
        return {"member sales report", QString::fromLatin1(kMemberSales)};
    }
    return {};
}

// Every report lists its lines in the order they were written; the line's id tells them apart.
Statement base(SaleLineReport report, const QString &terminal)
{
    return unordered(report, terminal).ordered({}, {QStringLiteral("id")});
}

Statement filtered(const Statement &statement, const SaleLineFilter &filter)
{
    const SqlValues value{{QStringLiteral(":box"), filter.value}};
    switch (filter.box) {
    case SaleLineFilter::Box::None:
        return statement;
    case SaleLineFilter::Box::Cashier:
        return statement.withCondition(QStringLiteral("w.UserName = :box"), value);
    case SaleLineFilter::Box::Terminal:
        return statement.withCondition(QStringLiteral("a.ComputerNo = :box"), value);
    case SaleLineFilter::Box::Salesperson:
        return statement.withCondition(QStringLiteral("a.jinshouren = :box"), value);
    case SaleLineFilter::Box::CashType:
        return statement.withCondition(QStringLiteral("a.CashType = :box"), value);
    case SaleLineFilter::Box::MemberName:
        return statement.withCondition(QStringLiteral("m.CtName = :box"), value);
    case SaleLineFilter::Box::MemberNo:
        return statement.withCondition(QStringLiteral("m.CtMemberNO = :box"), value);
    }
    return statement;
}

Statement statement(SaleLineReport report, const ReportPeriod &period, const SaleLineFilter &filter,
                    const QString &terminal)
{
    return withPeriod(filtered(base(report, terminal), filter), QStringLiteral("a.saledate"),
                      period);
}

QStringList cashTypeNames()
{
    return {QStringLiteral("Cash"), QStringLiteral("Visa"), QStringLiteral("Coupon"),
            QStringLiteral("Other")};
}

QString openingLabel(SaleLineReport report, const QDate &first, const QDateTime &now,
                     const QString &dateFormat, const QString &timeFormat)
{
    if (report == SaleLineReport::MemberSales) {
        return QStringLiteral("Data: ") + first.toString(dateFormat) + QStringLiteral(" To ") +
               now.date().toString(dateFormat) + QLatin1Char(' ') + now.time().toString(timeFormat);
    }
    return QStringLiteral("Date: ") + first.toString(dateFormat) + QStringLiteral(" <--> ") +
           now.date().toString(dateFormat);
}

QString filterLabel(SaleLineReport report, const QDate &first, const QDate &last,
                    const QString &dateFormat)
{
    switch (report) {
    case SaleLineReport::Returns:
        return QStringLiteral("Date: ") + first.toString(dateFormat) + QStringLiteral(" <--> ") +
               last.toString(dateFormat);
    case SaleLineReport::MemberSales:
        return QStringLiteral("Date: ") + first.toString(dateFormat) + QStringLiteral(" To ") +
               last.toString(dateFormat);
    default:
        return QStringLiteral("Date:") + first.toString(dateFormat) + QStringLiteral(" <--> ") +
               last.toString(dateFormat);
    }
}

} // namespace SaleLineReports

Result<QStringList> ReportUserNames(const QSqlDatabase &db)
{
    auto users = Users(db, {}).list();
    if (!users.ok())
        return fail(users);
    QStringList names;
    for (const WorkerRow &user : users.value())
        names << user.userName;
    return names;
}

Result<QStringList> ReportMemberNames(const QSqlDatabase &db)
{
    auto rows = Sql::rows(db, "member names",
                          QStringLiteral("SELECT CtName FROM CtMember ORDER BY CtMemberNO"));
    if (!rows.ok())
        return fail(rows);
    QStringList names;
    for (const QVariantList &row : rows.value())
        names << row.value(0).toString();
    return names;
}

QStringList ReportTerminals()
{
    QStringList ids;
    for (int i = 1; i <= 20; ++i)
        ids << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return ids;
}
