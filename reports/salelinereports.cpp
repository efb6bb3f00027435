/*
 * Declares the sale-line reports (income, cashier, returns, salesperson, payment type, member
 * sales) as one table built once. Each entry pairs a query over sale_table joined with its item,
 * plus the worker or member where it needs one, with its grid columns, right, date-label form and
 * filter box. statement() builds a report's query in three steps: base() adds the terminal for the
 * payment-type report, filtered() compares the chosen box's value with one column, and withPeriod
 * bounds a.saledate. The label functions write the period captions. The last three functions list
 * user names, member names and terminal numbers.
 */
#include "reports/salelinereports.h"

#include "core/rights.h"
#include "core/users.h"
#include "reports/saleamounts.h"

#include <QDateTime>

namespace {

// The lines with their gross amount (%1) and its difference to the amount, the discount.
constexpr SqlStatement kAmountsOfLines{
    "salesperson report", R"(SELECT a.*, b.INprice, %1 AS Amt, (%1) - a.allprice AS zhekou
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode)"};
// The payment type by its name; any other value, the none of a return included, shows empty.
constexpr SqlStatement kPaymentTypes{
    "payment type report", R"(SELECT a.*, b.INprice, %1 AS Amt, (%1) - a.allprice AS zhekou,
    CASE a.CashType WHEN 1 THEN 'Cash' WHEN 2 THEN 'Visa'
    WHEN 3 THEN 'Coupon' WHEN 4 THEN 'Other' END AS CashTypeName
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode)"};

// QString::arg fills every %1 with the gross amount over aliases a and b, so Amt and zhekou (gross
// minus allprice) share one expression. For example, 12 base units sold at 5.00 a pack of 6 with
// allprice 9.00 give Amt 12 * 5 / 6 = 10.00 and zhekou 1.00.
QString withGross(const SqlStatement &statement)
{
    return statement.statement().arg(grossAmountSql(QStringLiteral("a"), QStringLiteral("b")));
}
// Bound by base() only, and only for the payment-type report.
constexpr auto kTerminalCondition = "a.ComputerNo = :CpterNo";

// Profit against the item's cost now, not the cost stored with the line; no cost, no profit.
constexpr SqlStatement kIncome{"income report",
                               R"(SELECT a.*, b.INprice, a.allprice - a.number * b.INprice AS Gain
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode)"};

// The inner join leaves out lines whose PresonSale matches no workername. No memo test is made, so
// returns are listed beside sales.
constexpr SqlStatement kCashier{"cashier report", R"(SELECT a.*, b.INprice, w.UserName AS userName
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN worker_table w ON a.PresonSale = w.workername)"};

// The stored price of a return is negative; the report shows it as the price the goods had.
constexpr SqlStatement kReturns{"returns report", R"(SELECT a.*, b.INprice, w.UserName AS userName,
    -(a.saleprice) AS ReturnPrice
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN worker_table w ON a.PresonSale = w.workername
    WHERE a.Memo = 'SaleReturn')"};

// Inner join: a line whose MemberId matches no member Auid is not listed.
constexpr SqlStatement kMemberSales{"member sales report", R"(SELECT a.*, m.CtName
    FROM sale_table a JOIN CtMember m ON a.MemberId = m.Auid)"};
// Names come in member-number order, not by name.
constexpr SqlStatement kMemberNames{"member names",
                                    "SELECT CtName FROM CtMember ORDER BY CtMemberNO"};

using Box = SaleLineFilter::Box;

// Every report lists its lines in the order they were written; the line's id tells them apart.
ListDeclaration lineList(const char *name, const char *caption, int right, const QString &text,
                         GridColumns columns)
{
    return {QString::fromLatin1(name), QString::fromLatin1(caption), right,
            Statement(name, text).ordered({}, {QStringLiteral("id")}), std::move(columns)};
}

QList<SaleLineReportDeclaration> makeDeclarations()
{
    using R = SaleLineReport;
    using L = SaleLineDateLabel;
    // declaration() picks an entry by the enumerator's value, so the entry at position n serves
    // the SaleLineReport of value n. Moving an entry would hand a report another report's query,
    // columns and right.
    return {
        {R::Income,
         lineList(kIncome.name, "POS income summary", Right::IncomeSummary, kIncome.statement(),
                  {
                      Column("saledate", "Sale Date").width(80).footer("??"),
                      Column("barcode", "Barcode").width(150),
                      Column("goodsname", "Description").width(150),
                      Column("number", "Quantity").width(50),
                      Column("INprice", "Cost Price").width(70).format("#.00"),
                      Column("saleprice", "Retail Price").width(80).format("#.00"),
                      Column("allprice", "Total").width(60).format("#.00").sum(),
                      Column("Gain", "Profit").width(60).format("#.00").sum(),
                      Column("SaleSeries", "SaleNo.").width(120),
                      Column("Memo", "Comments").width(100),
                  }),
         L::Joined, "Form_SaleGain", "", "", Box::None, false},
        {R::Cashier,
         lineList(kCashier.name, "Cashier summary", Right::CashierSales, kCashier.statement(),
                  {
                      Column("saledate", "Sale Date").width(80).footer(""),
                      Column("barcode", "Barcode").width(150),
                      Column("goodsname", "Description").width(150),
                      Column("number", "Quantity").width(60).sum(),
                      Column("saleprice", "Retail Price").width(80).format("#.00"),
                      Column("allprice", "SubTotal").width(60).format("#.00").sum(),
                      Column("userName", "Cashier").width(100),
                      Column("SaleSeries", "SaleNo.").width(120),
                      Column("Memo", "Comments").width(100),
                  }),
         L::Joined, "Form_SaleGain1", "Cashier", "", Box::Cashier, true},
        {R::Returns,
         lineList(kReturns.name, "POS return", Right::ReturnReport, kReturns.statement(),
                  {
                      Column("saledate", "Date").width(80).footer("??"),
                      Column("barcode", "Barcode").width(150),
                      Column("goodsname", "Description").width(150),
                      Column("number", "Quantity").width(50),
                      Column("ReturnPrice", "Retail Price").width(80).format("#.00"),
                      Column("allprice", "SubTotal").width(60).format("#.00").sum(),
                      Column("userName", "Operator").width(100),
                      Column("jinshouren", "Salesperson").width(80),
                      Column("SaleSeries", "SaleNo.").width(120),
                      Column("Memo", "Comments").width(100),
                  }),
         L::Spaced, "Form_Qty", "operator", "ALL", Box::Cashier, true},
        {R::Salesperson,
         lineList(kAmountsOfLines.name, "Salesman summary", Right::StaffSales,
                  withGross(kAmountsOfLines),
                  {
                      Column("saledate", "Sale Date").width(80).footer(""),
                      Column("barcode", "Barcode").width(150),
                      Column("goodsname", "Description").width(150),
                      Column("number", "Quantity").width(70).sum(),
                      Column("saleprice", "Retail Price").width(90).format("#.00"),
                      Column("Amt", "Total").width(60).format("#.00").sum(),
                      Column("zhekou", "Discount Money").width(80).format("#.00").sum(),
                      Column("allprice", "DisCout Total").width(80).format("#.00").sum(),
                      Column("jinshouren", "SalePreson").width(100),
                      Column("SaleSeries", "SaleNo.").width(112),
                      Column("Memo", "Comments").width(100),
                  }),
         L::Joined, "frm_Rpjinshou", "Saleperson", "ALL", Box::Salesperson, false},
        // Only a chosen terminal narrows the lines (see base()).
        {R::PaymentType,
         lineList(kPaymentTypes.name, "Payable  summary", Right::StaffSales,
                  withGross(kPaymentTypes),
                  {
                      Column("saledate", "SaleDate").width(80).footer(""),
                      Column("barcode", "Barcode").width(150),
                      Column("goodsname", "Description").width(150),
                      Column("number", "Quantity").width(65).sum(),
                      Column("saleprice", "Retail Price").width(90).format("#.00"),
                      Column("Amt", "Total").width(60).format("#.00").sum(),
                      Column("zhekou", "Discount Money").width(80).format("#.00").sum(),
                      Column("allprice", "DisCount Total").width(80).format("#.00").sum(),
                      Column("CashTypeName", "Payment Type").width(100),
                      Column("SaleSeries", "SaleNo.").width(112),
                      Column("Memo", "Comments").width(100),
                  }),
         L::Joined, "frmRpCashType", "Payment Type", "ALL", Box::CashType, true},
        {R::MemberSales,
         lineList(kMemberSales.name, "Sale Member totail", Right::MemberDetail,
                  kMemberSales.statement(),
                  {
                      Column("saledate", "SaleDate").width(80).footer("??"),
                      Column("barcode", "Barcode").width(150),
                      Column("goodsname", "Description").width(150),
                      Column("number", "Qty").width(50),
                      Column("saleprice", "RetailPrice").width(80).format("$#.00"),
                      Column("allprice", "Totail").width(60).format("$#.00").sum(),
                      Column("CtName", "Member").width(100),
                      Column("Memo", "Remark").width(100),
                  }),
         L::To, "Frm_MemberDetail", "MemberName", "All", Box::MemberName, false},
    };
}

} // namespace

namespace SaleLineReports {

const QList<SaleLineReportDeclaration> &declarations()
{
    // Built once, on the first call.
    static const QList<SaleLineReportDeclaration> table = makeDeclarations();
    return table;
}

const SaleLineReportDeclaration &declaration(SaleLineReport report)
{
    // Indexes the table by the enumerator's value; only values 0 to 5 have an entry among the six.
    return declarations().at(qsizetype(report));
}

QString caption(SaleLineReport report)
{
    return declaration(report).list.caption;
}

int right(SaleLineReport report)
{
    return declaration(report).list.right;
}

GridColumns columns(SaleLineReport report)
{
    return declaration(report).list.columns;
}

Statement base(SaleLineReport report, const QString &terminal)
{
    const Statement &all = declaration(report).list.statement;
    // Only the payment-type report takes the terminal; "ALL", or none, lets every one through.
    if (report != SaleLineReport::PaymentType || terminal.isEmpty() ||
        terminal == QLatin1String("ALL"))
        return all;
    // A chosen terminal adds a.ComputerNo = :CpterNo, bound to the terminal text as given, such as
    // "07".
    return all.withCondition(QString::fromLatin1(kTerminalCondition),
                             {{QStringLiteral(":CpterNo"), terminal}});
}

Statement filtered(const Statement &statement, const SaleLineFilter &filter)
{
    // One binding, :box, serves every case; the switch only picks which column it is compared
    // with.
    const SqlValues value{{QStringLiteral(":box"), filter.value}};
    switch (filter.box) {
    case SaleLineFilter::Box::None:
        // With no box the filter's value is ignored.
        return statement;
    case SaleLineFilter::Box::Cashier:
        // Each condition names an alias of its report's query. w exists only in the cashier and
        // returns queries, and m only in the member sales query, so a box can be used only with a
        // report whose query has that alias.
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
    // Reached only by a value outside the enumerators, which passes the statement through
    // unchanged.
    return statement;
}

Statement statement(SaleLineReport report, const ReportPeriod &period, const SaleLineFilter &filter,
                    const QString &terminal)
{
    // The steps run inside out: the terminal first, then the box, then the period on a.saledate,
    // which is qualified because every query here joins several tables.
    return withPeriod(filtered(base(report, terminal), filter), QStringLiteral("a.saledate"),
                      period);
}

QStringList cashTypeNames()
{
    // Listed in the order of the CashType codes 1 to 4 as kPaymentTypes names them.
    return {QStringLiteral("Cash"), QStringLiteral("Visa"), QStringLiteral("Coupon"),
            QStringLiteral("Other")};
}

QString openingLabel(SaleLineReport report, const QDate &first, const QDateTime &now,
                     const QString &dateFormat, const QString &timeFormat)
{
    // The To form ends at today followed by the time in timeFormat. Every other form ends at
    // today's date alone, joined to the first day by " <--> ".
    if (declaration(report).dateLabel == SaleLineDateLabel::To) {
        return QStringLiteral("Data: ") + first.toString(dateFormat) + QStringLiteral(" To ") +
               now.date().toString(dateFormat) + QLatin1Char(' ') + now.time().toString(timeFormat);
    }
    // Both forms take the date and the time from the same `now`, so they describe one moment.
    return QStringLiteral("Date: ") + first.toString(dateFormat) + QStringLiteral(" <--> ") +
           now.date().toString(dateFormat);
}

QString filterLabel(SaleLineReport report, const QDate &first, const QDate &last,
                    const QString &dateFormat)
{
    // Spaced and To put a blank after "Date:". Joined falls through to the end, where "Date:" runs
    // straight into the first day.
    switch (declaration(report).dateLabel) {
    case SaleLineDateLabel::Spaced:
        return QStringLiteral("Date: ") + first.toString(dateFormat) + QStringLiteral(" <--> ") +
               last.toString(dateFormat);
    case SaleLineDateLabel::To:
        return QStringLiteral("Date: ") + first.toString(dateFormat) + QStringLiteral(" To ") +
               last.toString(dateFormat);
    case SaleLineDateLabel::Joined:
        break;
    }
    return QStringLiteral("Date:") + first.toString(dateFormat) + QStringLiteral(" <--> ") +
           last.toString(dateFormat);
}

} // namespace SaleLineReports

Result<QStringList> ReportUserNames(const QSqlDatabase &db)
{
    // Names in the order Users lists its workers; a failing list is passed on as the failure.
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
    // Column 0 is CtName; a query that finds no rows gives an empty list.
    auto rows = Sql::rows(db, kMemberNames);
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
    // Terminals 1 to 20 as two-digit, zero-padded text: 7 becomes "07", and 20 stays "20".
    for (int i = 1; i <= 20; ++i)
        ids << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return ids;
}
