#include "core/rights.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QSet>

#include <utility>

namespace {

constexpr auto kRight = R"(SELECT control, New, Edit, Del FROM Access
    WHERE WorkeName = :user AND AccessCode = :code)";

constexpr auto kCodesOfUser = R"(SELECT AccessCode FROM Access WHERE WorkeName = :user)";

constexpr auto kNewRow = R"(INSERT INTO Access (WorkeName, AccessName, AccessCode, control, New,
    Edit, Del) VALUES (:user, :name, :code, 0, 0, 0, 0))";

constexpr auto kUsers = R"(SELECT workername, UserName FROM worker_table
    WHERE workername <> '1' ORDER BY workername)";

constexpr auto kRowsOfUser = R"(SELECT AcID, WorkeName, AccessName, AccessCode, control, New, Edit,
    Del FROM Access WHERE WorkeName = :user ORDER BY AccessCode)";

// The sale screen's codes are the ones written with "102" in front.
constexpr auto kCashierRowsOfUser = R"(SELECT AcID, WorkeName, AccessName, AccessCode, control,
    New, Edit, Del FROM Access
    WHERE WorkeName = :user AND CAST(AccessCode AS TEXT) LIKE :prefix
    ORDER BY AccessCode)";

constexpr auto kSaveControl = R"(UPDATE Access SET control = :control WHERE AcID = :id)";

// The procedure's parameter and the widest user number anyone can type.
constexpr int kUserNameLength = 50;

bool flag(const QVariant &value)
{
    return value.toInt() != 0;
}

} // namespace

Result<bool> CheckRight(const QSqlDatabase &db, const QString &loginUser, int code,
                        const QString &mode)
{
    if (loginUser == QLatin1String("1"))
        return true;
    if (loginUser.isEmpty())
        return false;
    const int column = mode == QLatin1String("C")   ? 0
                       : mode == QLatin1String("N") ? 1
                       : mode == QLatin1String("E") ? 2
                       : mode == QLatin1String("D") ? 3
                                                    : -1;
    if (column < 0)
        return false;
    auto query = Sql::exec(db, "the rights check", QString::fromUtf8(kRight),
                           {{":user", loginUser}, {":code", code}});
    if (!query)
        return fail(query.error());
    if (!query.value().next())
        return false;
    return flag(query.value().value(column));
}

const QList<RightCode> &AllRightCodes()
{
    static const QList<RightCode> codes = {
        {101, "Import Item from Excel"},
        {102, "Point of Sale"},
        {103, "Daily Sales summary"},
        {104, "Monthly Sales summary"},
        {105, "Sales summary Report and sales charts"},
        {106, "POS Sales return"},
        {107, "User"},
        {108, "Stock Qty Adjustments"},
        {109, "Inventory(Stock Levels)"},
        {201, "Backup"},
        {202, "Purchase Order"},
        {203, "Add/Modify items"},
        {204, "Add Clients"},
        {205, "Rules"},
        {206, "Point sorting"},
        {207, "Sales Promotion"},
        {401, "Stock initial"},
        {402, "Consult by Purchase Order"},
        {404, "Category summary"},
        {405, "Daily Sales Detail"},
        {406, "Monthly Sales Detail"},
        {407, "Sales Detail"},
        {408, "Category Sales income"},
        {413, "Add Category and Wholesale"},
        {414, "Wholesale Return"},
        {415, "Return purchase"},
        {416, "Received of Stock"},
        {417, "Delivery of Stock"},
        {418, "Purchase return report"},
        {419, "Sales detail Report"},
        {420, "Sales detail return"},
        {421, "Summary Item received"},
        {422, "Summary Stock delivery"},
        {10203, "Sale screen: delete a line"},
        {10204, "Sale screen: discounts and line price"},
        {10302, "Daily Sales summary: export to Excel"},
        {10402, "Monthly Sales summary: export to Excel"},
        {10502, "Sales and category summaries: export to Excel"},
        {10503, "POS Sales Return report"},
        {10504, "Summary Cashier Sales"},
        {10505, "Summary Staff Sales and Summary of Payable"},
        {10506, "Summary POS Sales income"},
        {10701, "User list: new user"},
        {10702, "User list: modify user"},
        {10703, "User list: delete user"},
        {10705, "User list: permission"},
        {10706, "Options and Set Tax"},
        {10707, "Clear Data"},
        {10801, "Stocktaking: new sheet"},
        {10802, "Stocktaking: modify sheet"},
        {10803, "Stocktaking: delete sheet"},
        {10902, "Stock window and lists: export to Excel"},
        {10903, "Stock window: Cost Price column"},
        {10904, "Stock window: Total column"},
        {20201, "Stock documents: new document"},
        {20202, "Stock documents: open a document"},
        {20203, "Stock documents: delete a document"},
        {20206, "Stock documents: open types 1 to 4"},
        {20207, "Document type 1: Cost column"},
        {20208, "Document type 1: Total column"},
        {20301, "Goods list: new item and editing in the grid"},
        {20302, "Goods list: modify item"},
        {20303, "Goods and member-price lists: Cost Price column"},
        {20401, "Member list: new member and editing in the grid"},
        {20402, "Member list: modify member"},
        {20403, "Member list: delete member"},
        {20404, "Gifts"},
        {20405, "Detail"},
        {20406, "Birthday prompt"},
        {20701, "Member prices: add a row"},
        {20702, "Member prices: edit a row"},
        {20703, "Member prices: delete and delete timed out"},
        {40103, "Document type 4: Cost column"},
        {40104, "Document type 4: Total column"},
        {40201, "Replenishment list: Cost Price column"},
        {40202, "Replenishment list: Total column"},
        {41306, "Stock documents: open type 6"},
        {41406, "Stock documents: open type 7"},
        {41506, "Stock documents: open type 5"},
        {41507, "Document type 5: Cost column"},
        {41508, "Document type 5: Total column"},
        {41606, "Stock documents: open type 8"},
        {41607, "Document type 8: Cost column"},
        {41608, "Document type 8: Total column"},
        {41706, "Stock documents: open type 9"},
        {41707, "Document type 9: Cost column"},
        {41708, "Document type 9: Total column"},
        {90101, "Package unit"},
        {90102, "Add/Modify Suppliers"},
        {90103, "Cashier Report and handover"},
        {90106, "Damaged goods"},
        {90107, "Purchase detail"},
        {90108, "Delivery detail"},
        {90109, "Rejected detail"},
        {90110, "Cashier Report Query"},
        {90111, "Supplier Purchase total"},
        {90113, "Change Password"},
        {90114, "Change User"},
        {90115, "Supplier Sale Total"},
        {9010606, "Document type 3: Cost column"},
        {9010607, "Document type 3: Total column"},
    };
    return codes;
}

Status NewAccess(const QSqlDatabase &db, const QString &userName)
{
    if (userName.isEmpty())
        return fail(QStringLiteral("Rights can only be created for a user number."));
    if (userName.size() > kUserNameLength)
        return fail(QStringLiteral("The user number %1 is longer than %2 characters.")
                        .arg(userName)
                        .arg(kUserNameLength));
    Transaction tx(db);
    if (auto begun = tx.begun(); !begun)
        return begun;
    auto existing = Sql::exec(db, "the rights of the user", QString::fromUtf8(kCodesOfUser),
                              {{":user", userName}});
    if (!existing)
        return fail(existing.error());
    QSet<int> have;
    while (existing.value().next())
        have.insert(existing.value().value(0).toInt());
    for (const RightCode &right : AllRightCodes()) {
        if (have.contains(right.code))
            continue;
        auto added = Sql::run(
            db, "a new right", QString::fromUtf8(kNewRow),
            {{":user", userName}, {":name", QString::fromUtf8(right.name)}, {":code", right.code}});
        if (!added.ok())
            return fail(added.error());
    }
    return tx.commit();
}

AccessRights::AccessRights(const QSqlDatabase &db) : m_db(db)
{}

Result<QList<WorkerChoice>> AccessRights::users() const
{
    auto query = Sql::exec(m_db, "the user list", QString::fromUtf8(kUsers));
    if (!query)
        return fail(query.error());
    QList<WorkerChoice> users;
    while (query.value().next())
        users.append({query.value().value(0).toString(), query.value().value(1).toString()});
    return users;
}

Result<QList<AccessRow>> AccessRights::query(const QString &userNo, bool cashierOnly) const
{
    auto query = cashierOnly ? Sql::exec(m_db, "the rights of the cashier",
                                         QString::fromUtf8(kCashierRowsOfUser),
                                         {{":user", userNo}, {":prefix", QStringLiteral("102%")}})
                             : Sql::exec(m_db, "the rights of the user",
                                         QString::fromUtf8(kRowsOfUser), {{":user", userNo}});
    if (!query)
        return fail(query.error());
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
    m_userNo = userNo;
    m_rows = std::move(rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_editing = false;
}

Status AccessRights::load(const QString &userNo, bool isCashier)
{
    auto rows = query(userNo, isCashier);
    if (!rows)
        return fail(rows.error());
    if (!rows.value().isEmpty()) {
        show(userNo, std::move(rows.value()));
        return {};
    }
    show(userNo, {});
    if (auto made = NewAccess(m_db, userNo); !made)
        return made;
    rows = query(userNo, isCashier);
    if (!rows)
        return fail(rows.error());
    show(userNo, std::move(rows.value()));
    return {};
}

Status AccessRights::showUser(const QString &userNo)
{
    Status posted = post();
    auto rows = query(userNo, false);
    if (!rows)
        return fail(rows.error());
    show(userNo, std::move(rows.value()));
    return posted;
}

Status AccessRights::setCurrentRow(int row)
{
    if (row < 0 || row >= m_rows.size() || row == m_current)
        return {};
    Status posted = post();
    m_current = row;
    return posted;
}

Status AccessRights::setControl(int row, bool on)
{
    if (row < 0 || row >= m_rows.size())
        return {};
    Status moved = setCurrentRow(row);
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
    AccessRow &row = m_rows[m_current];
    m_editing = false;
    if (row.control == m_storedControl)
        return {};
    auto saved = Sql::run(m_db, "the right", QString::fromUtf8(kSaveControl),
                          {{":control", row.control ? 1 : 0}, {":id", row.AcID}});
    if (!saved.ok()) {
        row.control = m_storedControl;
        return fail(saved.error());
    }
    return {};
}

void AccessRights::cancel()
{
    if (!m_editing)
        return;
    m_rows[m_current].control = m_storedControl;
    m_editing = false;
}

Status AccessRights::setAllControl(bool on)
{
    {
        Transaction tx(m_db);
        if (auto begun = tx.begun(); !begun)
            return begun;
        for (const AccessRow &row : std::as_const(m_rows)) {
            auto saved = Sql::run(m_db, "the rights", QString::fromUtf8(kSaveControl),
                                  {{":control", on ? 1 : 0}, {":id", row.AcID}});
            if (!saved.ok())
                return fail(saved.error());
        }
        if (auto committed = tx.commit(); !committed)
            return committed;
    }
    for (AccessRow &row : m_rows)
        row.control = on;
    m_editing = false;
    m_current = m_rows.isEmpty() ? -1 : 0;
    return {};
}
