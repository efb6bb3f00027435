#pragma once

// The six reports that list single sale lines of a period, each from its own angle (income with
// profit, cashier, returns, salesperson, payment type, member). Each keeps one base statement and
// narrows it by at most one box condition, the value always bound; the payment-type report also
// takes the terminal as a parameter of its base, so its two filters combine. The six are one table
// of declarations (SaleLineReports::declarations()): a new report of the family is one more row.
// No widgets here.

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/grid/listdeclaration.h"
#include "reports/reportperiod.h"

#include <QString>
#include <QVariant>

enum class SaleLineReport
{
    Income,
    Cashier,
    Returns,
    Salesperson,
    PaymentType,
    MemberSales,
};

// The one box condition a report is narrowed by; None lists the whole period.
struct SaleLineFilter
{
    enum class Box
    {
        None,
        Cashier,     // worker_table.UserName (cashier and returns reports)
        Terminal,    // sale_table.ComputerNo (cashier and returns reports)
        Salesperson, // sale_table.jinshouren
        CashType,    // sale_table.CashType, 1 "Cash" to 4 "Other"
        MemberName,  // CtMember.CtName
        MemberNo,    // CtMember.CtMemberNO
    };
    Box box = Box::None;
    QVariant value{};
};

// How a report words its period in the date label.
enum class SaleLineDateLabel
{
    Joined, // "Date: " first " <--> " today; after a filter "Date:" first " <--> " last
    Spaced, // "Date: " first " <--> " today or last
    To,     // "Data: " first " To " today and the time; after a filter "Date: " first " To " last
};

// One report of the family: its list (the base before any box condition and before the period)
// and what its window shows around the list.
struct SaleLineReportDeclaration
{
    SaleLineReport report;
    ListDeclaration list;
    SaleLineDateLabel dateLabel;
    const char *formName; // the window's object name
    // The label of the choice box and the box's own first item, which sets no condition (none in
    // the cashier box, which opens empty); what a choice narrows by (None: no choice box).
    const char *choiceLabel;
    const char *allItem;
    SaleLineFilter::Box choiceBox;
    // Whether the window has the POS ID box and its "ALL" button.
    bool posBox;
};

namespace SaleLineReports {

// The table of the six, in the enum's order.
const QList<SaleLineReportDeclaration> &declarations();
const SaleLineReportDeclaration &declaration(SaleLineReport report);

QString caption(SaleLineReport report);
int right(SaleLineReport report);
GridColumns columns(SaleLineReport report);

// The report's statement before any box condition and before the period. `terminal` is used by
// the payment-type report only: empty or "ALL" lets every terminal through.
Statement base(SaleLineReport report, const QString &terminal = {});
// The base narrowed by the filter's condition (nothing for Box::None).
Statement filtered(const Statement &base, const SaleLineFilter &filter);
// What the window lists: the filtered base within the period.
Statement statement(SaleLineReport report, const ReportPeriod &period,
                    const SaleLineFilter &filter = {}, const QString &terminal = {});

// The payment types of the payment-type box after its "ALL", in CashType order from 1.
QStringList cashTypeNames();

// The date label after the opening (the last day is today, `now` the current time) and after a
// date filter, in the date format given.
QString openingLabel(SaleLineReport report, const QDate &first, const QDateTime &now,
                     const QString &dateFormat, const QString &timeFormat);
QString filterLabel(SaleLineReport report, const QDate &first, const QDate &last,
                    const QString &dateFormat);

} // namespace SaleLineReports

// The user names of the cashier, operator and salesperson boxes, by user number as text; and the
// member names of the member box, by member number.
Result<QStringList> ReportUserNames(const QSqlDatabase &db);
Result<QStringList> ReportMemberNames(const QSqlDatabase &db);
// The POS IDs a report's terminal box offers: "01" to "20".
QStringList ReportTerminals();
