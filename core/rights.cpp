/*
 * Reads and edits the Access table of per-user rights. CheckRight answers whether one user holds
 * one code in one mode. NewAccess adds every code of AllRightCodes that a user lacks, with all
 * flags off. AccessRights holds one user's rows for a grid and keeps at most one pending change of
 * the control flag. post() writes that change when another row or user is chosen, and
 * setAllControl writes every shown row in one transaction.
 */
#include "core/rights.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/grid/listdeclaration.h"

#include <QSet>

#include <utility>

namespace {

// The four flag columns come in the order CheckRight's mode index picks them: C 0, N 1, E 2, D 3.
constexpr SqlStatement kRight{"the rights check", R"(SELECT control, New, Edit, Del FROM Access
    WHERE WorkeName = :user AND AccessCode = :code)"};

constexpr SqlStatement kCodesOfUser{"the rights of the user",
                                    R"(SELECT AccessCode FROM Access WHERE WorkeName = :user)"};

// A new row grants nothing until one of its flags is set.
constexpr SqlStatement kNewRow{
    "a new right", R"(INSERT INTO Access (WorkeName, AccessName, AccessCode, control, New,
    Edit, Del) VALUES (:user, :name, :code, 0, 0, 0, 0))"};

// User "1" is left out; CheckRight gives it every right without reading any rows.
constexpr SqlStatement kUsers{"the user list", R"(SELECT workername, UserName FROM worker_table
    WHERE workername <> '1' ORDER BY workername)"};

// Rows come in code order, not in the order of AllRightCodes.
constexpr SqlStatement kRowsOfUser{
    "the rights of the user", R"(SELECT AcID, WorkeName, AccessName, AccessCode, control, New, Edit,
    Del FROM Access WHERE WorkeName = :user ORDER BY AccessCode)"};

// The sale screen's codes are the ones written with "102" in front.
constexpr SqlStatement kCashierRowsOfUser{
    "the rights of the cashier", R"(SELECT AcID, WorkeName, AccessName, AccessCode, control,
    New, Edit, Del FROM Access
    WHERE WorkeName = :user AND CAST(AccessCode AS TEXT) LIKE :prefix
    ORDER BY AccessCode)"};

// One row per call, found by its id. Single edits and setAllControl both use it.
constexpr SqlStatement kSaveControl{"the right",
                                    R"(UPDATE Access SET control = :control WHERE AcID = :id)"};

// The procedure's parameter and the widest user number anyone can type.
constexpr int kUserNameLength = 50;

// Any non-zero number counts as set; a null value converts to 0 and so to false.
bool flag(const QVariant &value)
{
    return value.toInt() != 0;
}

} // namespace

// The Result fails only when the query fails. A user, mode or code that is not found answers
// false, not an error.
Result<bool> CheckRight(const QSqlDatabase &db, const QString &loginUser, int code,
                        const QString &mode)
{
    // User "1" is granted every code in every mode, even an unknown mode letter.
    if (loginUser == QLatin1String("1"))
        return true;
    if (loginUser.isEmpty())
        return false;
    // The letter must match exactly: "c" or an empty mode gives -1 and so false, without a query.
    const int column = mode == QLatin1String("C")   ? 0
                       : mode == QLatin1String("N") ? 1
                       : mode == QLatin1String("E") ? 2
                       : mode == QLatin1String("D") ? 3
                                                    : -1;
    if (column < 0)
        return false;
    auto query = Sql::exec(db, kRight, {{":user", loginUser}, {":code", code}});
    if (!query)
        return fail(query);
    // No row for this user and code means the right is not held.
    if (!query.value().next())
        return false;
    return flag(query.value().value(column));
}

const QList<RightCode> &AllRightCodes()
{
    // Built once, on the first call. NewAccess inserts missing codes in this order and writes each
    // name here as AccessName.
    static const QList<RightCode> codes = {
        {Right::ImportItems, "Import Item from Excel"},
        {Right::PointOfSale, "Point of Sale"},
        {Right::DailySummary, "Daily Sales summary"},
        {Right::MonthlySummary, "Monthly Sales summary"},
        {Right::SalesSummary, "Sales summary Report and sales charts"},
        {Right::SalesReturn, "POS Sales return"},
        {Right::Users, "User"},
        {Right::StockAdjustments, "Stock Qty Adjustments"},
        {Right::StockLevels, "Inventory(Stock Levels)"},
        {Right::Backup, "Backup"},
        {Right::PurchaseOrder, "Purchase Order"},
        {Right::Items, "Add/Modify items"},
        {Right::AddClients, "Add Clients"},
        {Right::MemberRules, "Rules"},
        {Right::PointSorting, "Point sorting"},
        {Right::Promotion, "Sales Promotion"},
        {Right::StockInitial, "Stock initial"},
        {Right::ConsultPurchase, "Consult by Purchase Order"},
        {Right::CategorySummary, "Category summary"},
        {Right::DailyDetail, "Daily Sales Detail"},
        {Right::MonthlyDetail, "Monthly Sales Detail"},
        {Right::SalesDetail, "Sales Detail"},
        {Right::CategoryIncome, "Category Sales income"},
        {Right::CategoryAndWholesale, "Add Category and Wholesale"},
        {Right::WholesaleReturn, "Wholesale Return"},
        {Right::ReturnPurchase, "Return purchase"},
        {Right::ReceivedStock, "Received of Stock"},
        {Right::DeliveryStock, "Delivery of Stock"},
        {Right::PurchaseReturnReport, "Purchase return report"},
        {Right::WholesaleReport, "Sales detail Report"},
        {Right::WholesaleReturnReport, "Sales detail return"},
        {Right::ReceivedSummary, "Summary Item received"},
        {Right::DeliverySummary, "Summary Stock delivery"},
        {Right::SaleLineDelete, "Sale screen: delete a line"},
        {Right::SaleLinePrice, "Sale screen: discounts and line price"},
        {Right::DailySummaryExport, "Daily Sales summary: export to Excel"},
        {Right::MonthlySummaryExport, "Monthly Sales summary: export to Excel"},
        {Right::SummaryExport, "Sales and category summaries: export to Excel"},
        {Right::ReturnReport, "POS Sales Return report"},
        {Right::CashierSales, "Summary Cashier Sales"},
        {Right::StaffSales, "Summary Staff Sales and Summary of Payable"},
        {Right::IncomeSummary, "Summary POS Sales income"},
        {Right::UserNew, "User list: new user"},
        {Right::UserModify, "User list: modify user"},
        {Right::UserDelete, "User list: delete user"},
        {Right::UserPermission, "User list: permission"},
        {Right::Options, "Options and Set Tax"},
        {Right::ClearData, "Clear Data"},
        {Right::StocktakeNew, "Stocktaking: new sheet"},
        {Right::StocktakeModify, "Stocktaking: modify sheet"},
        {Right::StocktakeDelete, "Stocktaking: delete sheet"},
        {Right::ListExport, "Stock window and lists: export to Excel"},
        {Right::StockCostColumn, "Stock window: Cost Price column"},
        {Right::StockTotalColumn, "Stock window: Total column"},
        {Right::DocumentNew, "Stock documents: new document"},
        {Right::DocumentOpen, "Stock documents: open a document"},
        {Right::DocumentDelete, "Stock documents: delete a document"},
        {Right::DocumentOpenTypes1To4, "Stock documents: open types 1 to 4"},
        {Right::Document1Cost, "Document type 1: Cost column"},
        {Right::Document1Total, "Document type 1: Total column"},
        {Right::GoodsNew, "Goods list: new item and editing in the grid"},
        {Right::GoodsModify, "Goods list: modify item"},
        {Right::GoodsCostColumn, "Goods and member-price lists: Cost Price column"},
        {Right::MemberNew, "Member list: new member and editing in the grid"},
        {Right::MemberModify, "Member list: modify member"},
        {Right::MemberDelete, "Member list: delete member"},
        {Right::Gifts, "Gifts"},
        {Right::MemberDetail, "Detail"},
        {Right::BirthdayPrompt, "Birthday prompt"},
        {Right::MemberPriceAdd, "Member prices: add a row"},
        {Right::MemberPriceEdit, "Member prices: edit a row"},
        {Right::MemberPriceDelete, "Member prices: delete and delete timed out"},
        {Right::Document4Cost, "Document type 4: Cost column"},
        {Right::Document4Total, "Document type 4: Total column"},
        {Right::ReplenishmentCost, "Replenishment list: Cost Price column"},
        {Right::ReplenishmentTotal, "Replenishment list: Total column"},
        {Right::DocumentOpenType6, "Stock documents: open type 6"},
        {Right::DocumentOpenType7, "Stock documents: open type 7"},
        {Right::DocumentOpenType5, "Stock documents: open type 5"},
        {Right::Document5Cost, "Document type 5: Cost column"},
        {Right::Document5Total, "Document type 5: Total column"},
        {Right::DocumentOpenType8, "Stock documents: open type 8"},
        {Right::Document8Cost, "Document type 8: Cost column"},
        {Right::Document8Total, "Document type 8: Total column"},
        {Right::DocumentOpenType9, "Stock documents: open type 9"},
        {Right::Document9Cost, "Document type 9: Cost column"},
        {Right::Document9Total, "Document type 9: Total column"},
        {Right::PackageUnit, "Package unit"},
        {Right::Suppliers, "Add/Modify Suppliers"},
        {Right::CashierReport, "Cashier Report and handover"},
        {Right::DamagedGoods, "Damaged goods"},
        {Right::PurchaseDetail, "Purchase detail"},
        {Right::DeliveryDetail, "Delivery detail"},
        {Right::RejectedDetail, "Rejected detail"},
        {Right::CashierReportQuery, "Cashier Report Query"},
        {Right::SupplierPurchase, "Supplier Purchase total"},
        {Right::ChangePassword, "Change Password"},
        {Right::ChangeUser, "Change User"},
        {Right::SupplierSale, "Supplier Sale Total"},
        {Right::Document3Cost, "Document type 3: Cost column"},
        {Right::Document3Total, "Document type 3: Total column"},
    };
    return codes;
}

Status NewAccess(const QSqlDatabase &db, const QString &userName)
{
    if (userName.isEmpty())
        return fail(QStringLiteral("Rights can only be created for a user number."));
    // The length counts UTF-16 code units: a 51-character number is refused before any transaction
    // begins.
    if (userName.size() > kUserNameLength)
        return fail(QStringLiteral("The user number %1 is longer than %2 characters.")
                        .arg(userName)
                        .arg(kUserNameLength));
    // The commit below runs only after every insert has succeeded; any failure returns before it.
    Transaction tx(db);
    if (auto begun = tx.begun(); !begun)
        return begun;
    // Codes the user already has are collected first, so a second run adds only the missing ones,
    // and a user who has every code just commits.
    auto existing = Sql::exec(db, kCodesOfUser, {{":user", userName}});
    if (!existing)
        return fail(existing);
    QSet<int> have;
    while (existing.value().next())
        have.insert(existing.value().value(0).toInt());
    for (const RightCode &right : AllRightCodes()) {
        if (have.contains(right.code))
            continue;
        auto added = Sql::run(
            db, kNewRow,
            {{":user", userName}, {":name", QString::fromUtf8(right.name)}, {":code", right.code}});
        if (!added.ok())
            return fail(added);
    }
    return tx.commit();
}

AccessRights::AccessRights(const QSqlDatabase &db) : m_db(db)
{}

Result<QList<WorkerChoice>> AccessRights::users() const
{
    // Row 0 is the user number and row 1 is the name shown beside it.
    auto query = Sql::exec(m_db, kUsers);
    if (!query)
        return fail(query);
    QList<WorkerChoice> users;
    while (query.value().next())
        users.append({query.value().value(0).toString(), query.value().value(1).toString()});
    return users;
}

GridColumns AccessRights::columns()
{
    // Row number, user, permission name and the control flag shown as a check box.
    return {Column("No", "NO"), Column("WorkeName", "UserName").width(80),
            Column("AccessName", "Permission name").width(360),
            Column("control", "Values").checkBox()};
}

QVariantList AccessRights::listRow(int row) const
{
    // A row out of range gives an empty list.
    if (row < 0 || row >= m_rows.size())
        return {};
    const AccessRow &shown = m_rows.at(row);
    // Row numbers start at 1: the row at index 0 shows 1. The values follow the order of
    // columns().
    return {row + 1, shown.WorkeName, shown.AccessName, shown.control};
}

QList<QVariantList> AccessRights::listRows() const
{
    QList<QVariantList> out;
    out.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        out << listRow(row);
    return out;
}

Result<QList<AccessRow>> AccessRights::query(const QString &userNo, bool cashierOnly) const
{
    // With cashierOnly, only codes whose text starts with "102" are read, such as 10201 but not
    // 11020. Nothing shown is changed here.
    auto query = cashierOnly ? Sql::exec(m_db, kCashierRowsOfUser,
                                         {{":user", userNo}, {":prefix", QStringLiteral("102%")}})
                             : Sql::exec(m_db, kRowsOfUser, {{":user", userNo}});
    if (!query)
        return fail(query);
    QList<AccessRow> rows;
    QSqlQuery &q = query.value();
    while (q.next()) {
        AccessRow row;
        row.AcID = q.value(0).toLongLong();
        row.WorkeName = q.value(1).toString();
        row.AccessName = q.value(2).toString();
        row.AccessCode = q.value(3).toInt();
        row.control = flag(q.value(4));
        row.New = flag(q.value(5));
        row.Edit = flag(q.value(6));
        row.Del = flag(q.value(7));
        rows.append(row);
    }
    return rows;
}

void AccessRights::show(const QString &userNo, QList<AccessRow> rows)
{
    // Replaces the shown state. A pending edit is dropped without being written; showUser posts
    // before it calls this, load does not. The current row becomes the first, or -1 when there are
    // none.
    m_userNo = userNo;
    m_rows = std::move(rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_editing = false;
}

Status AccessRights::load(const QString &userNo, bool isCashier)
{
    // The cashier flag limits both this query and the one after NewAccess to the sale screen's
    // codes.
    auto rows = query(userNo, isCashier);
    if (!rows)
        return fail(rows);
    // Rows found are shown as they are, and no rows are created.
    if (!rows.value().isEmpty()) {
        show(userNo, std::move(rows.value()));
        return {};
    }
    // The grid is emptied first, so a failure in NewAccess leaves no rows of an earlier user on
    // screen.
    show(userNo, {});
    // NewAccess adds only missing codes. A user who has other codes but none in the cashier range
    // therefore gets only the missing ones, and no row is doubled.
    if (auto made = NewAccess(m_db, userNo); !made)
        return made;
    rows = query(userNo, isCashier);
    if (!rows)
        return fail(rows);
    show(userNo, std::move(rows.value()));
    return {};
}

Status AccessRights::showUser(const QString &userNo)
{
    // A failed post does not stop the switch: the new user's rows are shown and the post's failure
    // is returned. When the query fails instead, the old rows stay and the query's failure is
    // returned.
    Status posted = post();
    auto rows = query(userNo, false);
    if (!rows)
        return fail(rows);
    show(userNo, std::move(rows.value()));
    return posted;
}

Status AccessRights::setCurrentRow(int row)
{
    // Choosing the current row again does not post, so a pending change on that row stays pending.
    if (row < 0 || row >= m_rows.size() || row == m_current)
        return {};
    // Leaving a row writes its pending change. The current row moves even when that write fails,
    // and the failure is passed on.
    Status posted = post();
    m_current = row;
    return posted;
}

Status AccessRights::setControl(int row, bool on)
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // Moving to this row first posts any change pending on the previous row.
    Status moved = setCurrentRow(row);
    // The original value is kept only at the first change. Setting false to true and back to false
    // leaves it equal, and post() then writes nothing.
    if (!m_editing) {
        m_storedControl = m_rows[row].control;
        m_editing = true;
    }
    m_rows[row].control = on;
    return moved;
}

Status AccessRights::post()
{
    if (!m_editing)
        return {};
    // The pending change always belongs to m_current, because setControl moves to its row before
    // editing it.
    AccessRow &row = m_rows[m_current];
    // The edit ends before the write, so a failed write is not tried again by the next post().
    m_editing = false;
    if (row.control == m_storedControl)
        return {};
    auto saved =
        Sql::run(m_db, kSaveControl, {{":control", row.control ? 1 : 0}, {":id", row.AcID}});
    if (!saved.ok()) {
        // The shown flag goes back to the stored value, which is what the database still holds.
        row.control = m_storedControl;
        return fail(saved);
    }
    return {};
}

void AccessRights::cancel()
{
    if (!m_editing)
        return;
    // Only the one pending row is restored; rows already posted keep their written values.
    m_rows[m_current].control = m_storedControl;
    m_editing = false;
}

Status AccessRights::setAllControl(bool on)
{
    {
        // The rows in memory change only after the commit succeeds, so on any failure the grid
        // keeps its old values.
        Transaction tx(m_db);
        if (auto begun = tx.begun(); !begun)
            return begun;
        // Every shown row is written, including rows that already hold the value.
        for (const AccessRow &row : std::as_const(m_rows)) {
            auto saved =
                Sql::run(m_db, kSaveControl, {{":control", on ? 1 : 0}, {":id", row.AcID}});
            if (!saved.ok())
                return fail(saved);
        }
        if (auto committed = tx.commit(); !committed)
            return committed;
    }
    for (AccessRow &row : m_rows)
        row.control = on;
    // A pending change ends without its own post, since every row now holds the value just
    // written. The current row goes back to the first, or -1 when there are none.
    m_editing = false;
    m_current = m_rows.isEmpty() ? -1 : 0;
    return {};
}
