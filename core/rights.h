#pragma once

// Whether the logged-in user may use a command: user "1" may do everything; anyone else needs the
// Access row of that user and rights code with the flag of the mode. Read on every call, so a
// change in the rights editor counts at once.
//
// Also the list of rights codes, the creation of a user's Access rows, and the logic of the rights
// editor, which keeps the shown rows like a dataset: one row is current, a change of "Values" is
// written when the current row is left or saved, and dropped otherwise.

#include "core/grid/gridcolumn.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// What a refused command says.
inline QString permissionDeniedText()
{
    return QStringLiteral("Permission denied!");
}

// The rights codes by what they guard; AllRightCodes() gives each its AccessName. Every check
// names its code here, so a code is written once.
namespace Right {
inline constexpr int ImportItems = 101;
inline constexpr int PointOfSale = 102;
inline constexpr int DailySummary = 103;
inline constexpr int MonthlySummary = 104;
inline constexpr int SalesSummary = 105;
inline constexpr int SalesReturn = 106;
inline constexpr int Users = 107;
inline constexpr int StockAdjustments = 108;
inline constexpr int StockLevels = 109;
inline constexpr int Backup = 201;
inline constexpr int PurchaseOrder = 202;
inline constexpr int Items = 203;
inline constexpr int AddClients = 204;
inline constexpr int MemberRules = 205;
inline constexpr int PointSorting = 206;
inline constexpr int Promotion = 207;
inline constexpr int StockInitial = 401;
inline constexpr int ConsultPurchase = 402;
inline constexpr int CategorySummary = 404;
inline constexpr int DailyDetail = 405;
inline constexpr int MonthlyDetail = 406;
inline constexpr int SalesDetail = 407;
inline constexpr int CategoryIncome = 408;
inline constexpr int CategoryAndWholesale = 413;
inline constexpr int WholesaleReturn = 414;
inline constexpr int ReturnPurchase = 415;
inline constexpr int ReceivedStock = 416;
inline constexpr int DeliveryStock = 417;
inline constexpr int PurchaseReturnReport = 418;
inline constexpr int WholesaleReport = 419;
inline constexpr int WholesaleReturnReport = 420;
inline constexpr int ReceivedSummary = 421;
inline constexpr int DeliverySummary = 422;
inline constexpr int SaleLineDelete = 10203;
inline constexpr int SaleLinePrice = 10204;
inline constexpr int DailySummaryExport = 10302;
inline constexpr int MonthlySummaryExport = 10402;
inline constexpr int SummaryExport = 10502;
inline constexpr int ReturnReport = 10503;
inline constexpr int CashierSales = 10504;
inline constexpr int StaffSales = 10505;
inline constexpr int IncomeSummary = 10506;
inline constexpr int UserNew = 10701;
inline constexpr int UserModify = 10702;
inline constexpr int UserDelete = 10703;
inline constexpr int UserPermission = 10705;
inline constexpr int Options = 10706;
inline constexpr int ClearData = 10707;
inline constexpr int StocktakeNew = 10801;
inline constexpr int StocktakeModify = 10802;
inline constexpr int StocktakeDelete = 10803;
inline constexpr int ListExport = 10902;
inline constexpr int StockCostColumn = 10903;
inline constexpr int StockTotalColumn = 10904;
inline constexpr int DocumentNew = 20201;
inline constexpr int DocumentOpen = 20202;
inline constexpr int DocumentDelete = 20203;
inline constexpr int DocumentOpenTypes1To4 = 20206;
inline constexpr int Document1Cost = 20207;
inline constexpr int Document1Total = 20208;
inline constexpr int GoodsNew = 20301;
inline constexpr int GoodsModify = 20302;
inline constexpr int GoodsCostColumn = 20303;
inline constexpr int MemberNew = 20401;
inline constexpr int MemberModify = 20402;
inline constexpr int MemberDelete = 20403;
inline constexpr int Gifts = 20404;
inline constexpr int MemberDetail = 20405;
inline constexpr int BirthdayPrompt = 20406;
inline constexpr int MemberPriceAdd = 20701;
inline constexpr int MemberPriceEdit = 20702;
inline constexpr int MemberPriceDelete = 20703;
inline constexpr int Document4Cost = 40103;
inline constexpr int Document4Total = 40104;
inline constexpr int ReplenishmentCost = 40201;
inline constexpr int ReplenishmentTotal = 40202;
inline constexpr int DocumentOpenType6 = 41306;
inline constexpr int DocumentOpenType7 = 41406;
inline constexpr int DocumentOpenType5 = 41506;
inline constexpr int Document5Cost = 41507;
inline constexpr int Document5Total = 41508;
inline constexpr int DocumentOpenType8 = 41606;
inline constexpr int Document8Cost = 41607;
inline constexpr int Document8Total = 41608;
inline constexpr int DocumentOpenType9 = 41706;
inline constexpr int Document9Cost = 41707;
inline constexpr int Document9Total = 41708;
inline constexpr int PackageUnit = 90101;
inline constexpr int Suppliers = 90102;
inline constexpr int CashierReport = 90103;
inline constexpr int DamagedGoods = 90106;
inline constexpr int PurchaseDetail = 90107;
inline constexpr int DeliveryDetail = 90108;
inline constexpr int RejectedDetail = 90109;
inline constexpr int CashierReportQuery = 90110;
inline constexpr int SupplierPurchase = 90111;
inline constexpr int ChangePassword = 90113;
inline constexpr int ChangeUser = 90114;
inline constexpr int SupplierSale = 90115;
inline constexpr int Document3Cost = 9010606;
inline constexpr int Document3Total = 9010607;
} // namespace Right

// "C" open or use, "N" new, "E" edit, "D" delete; compared exactly, so "c" is refused.
Result<bool> CheckRight(const QSqlDatabase &db, const QString &loginUser, int code,
                        const QString &mode);

// A rights code and the AccessName the editor shows for it (at most 60 characters).
struct RightCode
{
    int code;
    const char *name;
};

// Every code that a command of the program checks, in ascending order.
const QList<RightCode> &AllRightCodes();

// Gives user number userName one Access row for each code of AllRightCodes() that it lacks, all
// flags off, in one transaction; rows the user already has are left as they are.
Status NewAccess(const QSqlDatabase &db, const QString &userName);

// One Access row as the editor holds it.
struct AccessRow
{
    qlonglong AcID = 0;
    QString WorkeName;
    QString AccessName;
    int AccessCode = 0;
    bool control = false;
    bool New = false;
    bool Edit = false;
    bool Del = false;
};

// An entry of the editor's user list: shown by UserName, keyed by workername.
struct WorkerChoice
{
    QString workername;
    QString UserName;
};

class AccessRights
{
public:
    explicit AccessRights(const QSqlDatabase &db);

    // Every user but the administrator, in text order of the user number.
    Result<QList<WorkerChoice>> users() const;

    // The rows of userNo, ordered by code; a cashier sees only the sale-screen codes (those whose
    // text begins with "102"). A user without rows gets them from NewAccess first. When a
    // statement fails the rows shown before stay (empty after a failed NewAccess).
    Status load(const QString &userNo, bool isCashier);
    // The choice of a user in the drop-down list: all rows of userNo, never creating any. A
    // pending change of the current row is written first.
    Status showUser(const QString &userNo);

    const QList<AccessRow> &rows() const { return m_rows; }
    const QString &userNo() const { return m_userNo; }
    // The editor's grid: "NO" (the row's place from 1), "UserName", "Permission name" and the
    // "Values" check box; and a shown row as the grid holds it.
    static GridColumns columns();
    QVariantList listRow(int row) const;
    QList<QVariantList> listRows() const;
    // -1 when no row is shown.
    int currentRow() const { return m_current; }
    bool isEditing() const { return m_editing; }

    // Moves to another row, writing the pending change of the row left. When that write fails the
    // change is dropped, the row shows its stored value again, and the move still happens.
    Status setCurrentRow(int row);
    // Ticks or unticks "Values" of a row in memory (making it current first); written later by a
    // move or post(), dropped by cancel().
    Status setControl(int row, bool on);
    // "F5-Save": writes the pending change of the current row, if any.
    Status post();
    // Drops the pending change of the current row.
    void cancel();
    // "All Select" / "All Cancel": sets "Values" of every shown row in one transaction, then makes
    // the first row current. On failure nothing changes.
    Status setAllControl(bool on);

private:
    Result<QList<AccessRow>> query(const QString &userNo, bool cashierOnly) const;
    void show(const QString &userNo, QList<AccessRow> rows);

    QSqlDatabase m_db;
    QString m_userNo;
    QList<AccessRow> m_rows;
    int m_current = -1;
    bool m_editing = false;
    bool m_storedControl = false;
};
