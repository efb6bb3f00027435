/*
 * Builds the table of the nine stock document kinds once, on first use, and hands it out by
 * reference. A kind number from 1 to 9 picks its entry by position, so the list must stay in kind
 * order with no gaps. Each entry's texts come from Latin-1 literals and its rights from
 * core/rights.h.
 */
#include "backoffice/stockdocumenttypes.h"
#include "core/rights.h"

namespace {

QList<StockDocumentType> buildTypes()
{
    using P = LinePriceSource;
    // Turns one positional row into a kind. All sixteen arguments are plain values, so a swapped
    // pair of ints or strings still compiles; the argument order must match every call below.
    const auto row = [](int jinhuo, const char *prefix, const char *list, const char *dateTitle,
                        const char *numberTitle, const char *editor, const char *label,
                        const char *ledger, int sign, P price, int listRight, int modifyRight,
                        int costRight, int totalRight, const char *report, int reportRight) {
        StockDocumentType t;
        t.jinhuo = jinhuo;
        t.prefix = QString::fromLatin1(prefix);
        t.listCaption = QString::fromLatin1(list);
        t.dateTitle = QString::fromLatin1(dateTitle);
        t.numberTitle = QString::fromLatin1(numberTitle);
        t.editorCaption = QString::fromLatin1(editor);
        t.printLabel = QString::fromLatin1(label);
        t.ledgerText = QString::fromLatin1(ledger);
        t.sign = sign;
        t.priceSource = price;
        t.listRight = listRight;
        // Only a kind with an editor gets the rights to create, modify and delete. Kind 2, whose
        // price source is None, keeps all three at 0.
        if (price != P::None) {
            t.newRight = Right::DocumentNew;
            t.modifyRight = modifyRight;
            t.deleteRight = Right::DocumentDelete;
        }
        t.costRight = costRight;
        t.totalRight = totalRight;
        t.reportCaption = QString::fromLatin1(report);
        t.reportRight = reportRight;
        return t;
    };
    // Kind order matters, because stockDocumentType returns entry jinhuo - 1. A 0 right or an
    // empty caption marks what a kind lacks: kind 2 has no list and kind 4 no line report. Kinds 6
    // and 7 pass 0 for cost and total, so those columns are shown to every user.
    return {
        row(1, "PO", "Purchase List", "Date", "OrderNo.", "Order detail", "   Purchase   ",
            "Purchase Order", +1, P::Cost, Right::PurchaseOrder, Right::DocumentOpenTypes1To4,
            Right::Document1Cost, Right::Document1Total, "Purchase detail", Right::PurchaseDetail),
        row(2, "FH", "", "", "", "", "", "Export to Sub C-Store", -1, P::None, 0, 0, 0, 0,
            "Delivery detail", Right::DeliveryDetail),
        row(3, "SS", "Damaged goods  List", "Date", "No.", "Scrap items detail", "   Scrap    ",
            "Unuseful commodity", -1, P::Cost, Right::DamagedGoods, Right::DocumentOpenTypes1To4,
            Right::Document3Cost, Right::Document3Total, "Rejected detail", Right::RejectedDetail),
        row(4, "SI", "Stock initial", "Date", "No.", "Stock initial detail", "   Stock initial   ",
            "Init Inventory", +1, P::Cost, Right::StockInitial, Right::DocumentOpenTypes1To4,
            Right::Document4Cost, Right::Document4Total, "", 0),
        row(5, "PR", "Return purchase List", "Date", "No.", "Return purchase detail",
            "   Purchase Return  ", "Withdraw of Order", -1, P::Cost, Right::ReturnPurchase,
            Right::DocumentOpenType5, Right::Document5Cost, Right::Document5Total,
            "Purchase return", Right::PurchaseReturnReport),
        row(6, "WS", "Wholesale List", "Sale date", "SaleNo.", "Wholesale detail",
            "   Wholesale   ", "Wholesales", -1, P::Wholesale, Right::CategoryAndWholesale,
            Right::DocumentOpenType6, 0, 0, "Sales detail Report", Right::WholesaleReport),
        row(7, "WR", "Sales return", "Date", "ReturnNo.", "Sales return detail",
            "   Wholesale return   ", "Withdraw Wholesales", +1, P::Wholesale,
            Right::WholesaleReturn, Right::DocumentOpenType7, 0, 0, "Sales return detail",
            Right::WholesaleReturnReport),
        row(8, "RS", "Received Stock List", "Date", "No.", "Item received detail",
            "   Received Stock  ", "Additional Inventory", +1, P::Cost, Right::ReceivedStock,
            Right::DocumentOpenType8, Right::Document8Cost, Right::Document8Total,
            "Item received summary", Right::ReceivedSummary),
        row(9, "DS", "Delivery Stock List", "Date", "No.", "Stock delivery detail",
            "   Dlivery  Stock  ", "Additional Shipment", -1, P::Cost, Right::DeliveryStock,
            Right::DocumentOpenType9, Right::Document9Cost, Right::Document9Total,
            "Stock delivery summary", Right::DeliverySummary),
    };
}

} // namespace

QString StockDocumentType::priceTitle() const
{
    // Any source other than Wholesale, None included, titles the column "Cost".
    return priceSource == LinePriceSource::Wholesale ? QStringLiteral("Price")
                                                     : QStringLiteral("Cost");
}

const QList<StockDocumentType> &stockDocumentTypes()
{
    // A function-local static is built once, at the first call, and C++ makes that initialisation
    // thread-safe; every later call returns the same list.
    static const QList<StockDocumentType> types = buildTypes();
    return types;
}

const StockDocumentType *stockDocumentType(int jinhuo)
{
    // Guards the index below. For example, jinhuo 5 gives at(4), the "PR" kind, while 0 or 10
    // gives nullptr instead of reading out of range.
    if (jinhuo < 1 || jinhuo > 9)
        return nullptr;
    return &stockDocumentTypes().at(jinhuo - 1);
}
