#pragma once

// What the stock window, the stock ledger, the stock alert and the replenishment list read, as
// statements and column descriptions, without their windows. The stock window reads the work
// tables after a rebuild (backoffice/stock.h); the alert and the replenishment list read the
// views `Stockwarning`, `StockInfo` and `StockSup`, which compute the stock live by the same
// terms. The pseudo item "0x00" counts in the computation but is no row of these lists.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/result.h"
#include "core/rights.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace StockLevels {

constexpr int exportRight = Right::ListExport;
constexpr int costRight = Right::StockCostColumn;
constexpr int totalRight = Right::StockTotalColumn;

// The stock window's rows over `tmp2`, in barcode order; a category narrows them to the items
// whose category id begins with its id (the root or none: every item).
Statement rows(const QString &kindId = {});
// The stock window's list over all its rows; cost and total are masked ("***" on the screen, in
// the print and the export, footer included) for a user who lacks their rights.
ListDeclaration list();
// The template "F10-Print inventory" fills, beside the program.
QString printTemplate();

// Every movement of one barcode: its base quantity, its sale lines and the lines of its counted
// documents and stocktake sheets, with date, type text and signed quantity. The quantities add
// up to the barcode's stock.
Statement ledger(const QString &barcode);
ListDeclaration ledgerList(const QString &barcode = {});

} // namespace StockLevels

namespace StockAlert {

// The items outside a limit they have; a limit of NULL or 0 is not set and bounds nothing.
Statement rows();
ListDeclaration list();

enum class Side
{
    Above, // above the upper limit ("Max limit")
    Below, // below the lower limit ("Min limit")
};
// The side of a row, from the row source's `WarnSide`.
Side sideOf(const QVariant &warnSide);

} // namespace StockAlert

namespace Replenishment {

constexpr int costRight = Right::ReplenishmentCost;
constexpr int totalRight = Right::ReplenishmentTotal;

QString allSuppliers();
// Every item, the lowest stock first.
Statement all();
// The items a supplier's purchase orders brought in.
Statement ofSupplier(const QString &name);
// The items of a category and its subtree, the lowest stock first.
Statement ofCategory(const QString &kindId);
// "ALL" and every supplier's name, in table order.
Result<QStringList> supplierChoices(const QSqlDatabase &db);
// Over every item; cost and total masked for a user who lacks their rights.
ListDeclaration list();
// The columns "F10-Print 1" leaves out.
QStringList shortPrintHides();

} // namespace Replenishment
