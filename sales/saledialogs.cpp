/*
 * Database queries and input checks behind the sale screen's small dialogs, plus its static help
 * table. The two look-ups run named statements through Sql::exec and hand any query failure back
 * unchanged. The SaleInput checks parse with Money::parse, so a box passes only where the amount
 * it guards can be read. PosHelp turns a constant table into grid rows.
 */
#include "sales/saledialogs.h"

#include "core/db/sql.h"
#include "core/grid/listdeclaration.h"

#include <iterator>

namespace {

// The card number is bound as a parameter and compared with "=", not LIKE.
constexpr SqlStatement kFindMemberCard{"the member card look-up",
                                       R"(SELECT CtMemberNO, Auid FROM CtMember
    WHERE CtMemberNO = :cardNo)"};
constexpr SqlStatement kSalespersonNames{"the salesperson list",
                                         R"(SELECT UserName FROM worker_table ORDER BY id)"};

} // namespace

Result<std::optional<MemberCard>> FindMemberCard(const QSqlDatabase &db, const QString &cardNo)
{
    auto query = Sql::exec(db, kFindMemberCard, {{":cardNo", cardNo}});
    if (!query)
        return fail(query);
    // No row is a successful result holding no card, kept apart from a query failure. Only the
    // first row is read, so when several rows share the number, the first one the database returns
    // is used.
    if (!query.value().next())
        return std::optional<MemberCard>();
    MemberCard card;
    card.CtMemberNO = query.value().value(0).toString();
    // Read with toInt, so an Auid the database cannot give as a whole number becomes 0.
    card.Auid = query.value().value(1).toInt();
    return std::optional<MemberCard>(card);
}

Result<QStringList> SalespersonNames(const QSqlDatabase &db)
{
    auto query = Sql::exec(db, kSalespersonNames);
    if (!query)
        return fail(query);
    QStringList names;
    while (query.value().next())
        names << query.value().value(0).toString();
    return names;
}

namespace SaleInput {

Check checkNumber(const QString &text, bool zeroRefused)
{
    // The zero test comes only after a successful parse, so a text that is not a number reports
    // NotANumber even where zero is refused.
    const auto value = Money::parse(text.trimmed());
    if (!value)
        return Check::NotANumber;
    // Negative values pass this check: "-2" gives Ok whether or not zero is refused.
    if (zeroRefused && value->isZero())
        return Check::Zero;
    return Check::Ok;
}

Check checkPercent(const QString &text)
{
    const auto value = Money::parse(text.trimmed());
    if (!value)
        return Check::NotANumber;
    // Both ends are allowed, so "0" and "100" are Ok, while "100.01" and "-1" are NotAPercent.
    if (value->isNegative() || *value > Money::fromInt(100))
        return Check::NotAPercent;
    return Check::Ok;
}

std::optional<int> lineNumber(const QString &text)
{
    bool ok = false;
    // toInt takes a whole number only. "3" gives 3, "2.5" fails to convert, and "0" or "-1"
    // convert but are refused by the lower bound.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

} // namespace SaleInput

namespace PosHelp {

namespace {

// The three fields are in the order of the columns that columns() declares.
struct HelpRow
{
    const char *command;
    const char *description;
    const char *comments;
};

// Kept as plain character data; they become QStrings only when rows() builds the grid rows.
constexpr HelpRow HelpRows[] = {
    {"+", "Total", "Checkout,Press \"+\" in sub-keyboard"},
    {"F1", "Help", "Press F1 to get help"},
    {"F8", "Delete", "Input error No, then you can delete it"},
    {"F12", "Exit", "Press F12 to exit retail dialog"},
    {"/01", "Input discount", "Input \"/01\" in barcode input box, then press Enter"},
    {"/02", "Batch discount", "The discount will affect all commodities in this bill."},
    {"/66", "Const discount", "The discount will keep until exist system"},
    {"/03", "VIP #", "Input VIP #"},
    {"/04", "Cancel VIP #", "Cancel the VIP # you have inputed just now"},
    {"/05", "Saleperson", "Input Saleperson"},
    {"/06", "Cancel Saleperson", "Cancel the Saleperson you have inputed just now"},
    {"/07", "Clear Screen", "Clear the records you have done"},
    {"/21", "Online Model", "Set online model,you can get real-time data from server"},
    {"/22", "Offline Model", "Set Offline model"},
    {"/33 or Home Key", "Open Cash Drawer", "Open Cash Drawer"},
    {"/44", "Lock", "If you will leave for a moment, please Lock the system"},
    {"/55", "Set Win Bill", "It is for a special bill printer"},
    {"Ctrl+Alt+M", "Normal/Full-Screen switch", "The default is Full Screen Mode"},
    {"F3", "Price Change", "Change retail price or change privileges"},
    {"Enter", "Barcode/quantity switch",
     "If you haven't input in barcode and quantity,you can swith input focus between barcode "
     "and quantity by pressing Enter"},
    {"/56", "Cashier Report", "Cashier Report and Submit"},
    {"/99", "Sale return", "Return"},
};

} // namespace

GridColumns columns()
{
    // The column keys match HelpRow's field names. The comments column takes most of the width
    // because its texts are the longest.
    return {Column("command", "Commond").width(98), Column("description", "Description").width(131),
            Column("comments", "Comments").width(460)};
}

QList<QVariantList> rows()
{
    QList<QVariantList> out;
    // The row count is known from the array, so the list is allocated once.
    out.reserve(qsizetype(std::size(HelpRows)));
    for (const HelpRow &help : HelpRows)
        out.append({QString::fromUtf8(help.command), QString::fromUtf8(help.description),
                    QString::fromUtf8(help.comments)});
    return out;
}

} // namespace PosHelp
