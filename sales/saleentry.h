#pragma once

// What happens to one confirmed text of the entry box once the command words have ruled it
// out: scale label, item lookup (with the choice among items sharing a code and the extra
// barcodes), unit price, scale quantity, and the new line on the bill. The window shows what
// the result asks for, in this order: the unit price on the pole display, then
// "Member Price error", then the message, then the price dialog.

#include "core/goods/goodslookup.h"
#include "sales/bill.h"
#include "sales/posoptions.h"
#include "sales/scalebarcode.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct EntryResult
{
    bool lineAdded = false;
    int row = -1; // the new line's row, now CurrentLine
    // A message to show, empty for none, with its title (empty = the window's usual title).
    QString message;
    QString messageTitle;
    bool memberPriceError = false; // show "Member Price error", title "Error"
    QString displayPrice;          // "0.00": the unit price for the pole display
    bool openPriceDialog = false;  // ShowPricBox 1: the price edit runs for the new line
    // What the entry box holds afterwards: empty, except when the entry stopped with an error
    // (a value that is not a number, a scale layout that cannot be read, a refused line); then
    // the text as typed, a scale label whole, for Enter to try again.
    QString entryText;
};

class SaleEntry
{
public:
    SaleEntry(const QSqlDatabase &db, Bill &bill, const PosOptions &options);

    // Asked for an item whose Ypdm is 1 with the scanned (trimmed) code; returns the chosen
    // barcode, or empty to keep the item found. Unset: the item found stays.
    std::function<QString(const QString &scanCode)> chooseBarcode;
    // Today's date for the dated prices; the machine's date unless a test sets it.
    std::function<QDate()> today;

    // The scale layout and the price dialog setting of the entries that follow.
    void setOptions(const PosOptions &options) { m_options = options; }

    // Runs the entry for the text as typed. An empty text does nothing.
    EntryResult run(const QString &text);

private:
    struct Found
    {
        std::optional<GoodsItem> item;
        QString priceCode; // the code whose dated prices apply
    };
    Result<Found> findItem(const QString &boxText, const QString &scanCode);
    Result<QString> unitPrice(const GoodsItem &item, const QString &priceCode);
    // Takes the weight, amount or unit price of a scale label into the line.
    Status applyScaleLabel(const ScaleLabel &label, NewLine &line) const;

    QSqlDatabase m_db;
    Bill &m_bill;
    PosOptions m_options;
    GoodsLookup m_lookup;
};
