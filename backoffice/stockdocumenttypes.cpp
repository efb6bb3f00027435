#include "backoffice/stockdocumenttypes.h"

namespace {

QList<StockDocumentType> buildTypes()
{
    using P = LinePriceSource;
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
        if (price != P::None) {
            t.newRight = 20201;
            t.modifyRight = modifyRight;
            t.deleteRight = 20203;
        }
        t.costRight = costRight;
        t.totalRight = totalRight;
        t.reportCaption = QString::fromLatin1(report);
        t.reportRight = reportRight;
        return t;
    };
    return {
        row(1, "PO", "Purchase List", "Date", "OrderNo.", "Order detail", "   Purchase   ",
            "Purchase Order", +1, P::Cost, 202, 20206, 20207, 20208, "Purchase detail", 90107),
        row(2, "FH", "", "", "", "", "", "Export to Sub C-Store", -1, P::None, 0, 0, 0, 0,
            "Delivery detail", 90108),
        row(3, "SS", "Damaged goods  List", "Date", "No.", "Scrap items detail", "   Scrap    ",
            "Unuseful commodity", -1, P::Cost, 90106, 20206, 9010606, 9010607, "Rejected detail",
            90109),
        row(4, "SI", "Stock initial", "Date", "No.", "Stock initial detail", "   Stock initial   ",
            "Init Inventory", +1, P::Cost, 401, 20206, 40103, 40104, "", 0),
        row(5, "PR", "Return purchase List", "Date", "No.", "Return purchase detail",
            "   Purchase Return  ", "Withdraw of Order", -1, P::Cost, 415, 41506, 41507, 41508,
            "Purchase return", 418),
        row(6, "WS", "Wholesale List", "Sale date", "SaleNo.", "Wholesale detail",
            "   Wholesale   ", "Wholesales", -1, P::Wholesale, 413, 41306, 0, 0,
            "Sales detail Report", 419),
        row(7, "WR", "Sales return", "Date", "ReturnNo.", "Sales return detail",
            "   Wholesale return   ", "Withdraw Wholesales", +1, P::Wholesale, 414, 41406, 0, 0,
            "Sales return detail", 420),
        row(8, "RS", "Received Stock List", "Date", "No.", "Item received detail",
            "   Received Stock  ", "Additional Inventory", +1, P::Cost, 416, 41606, 41607, 41608,
            "Item received summary", 421),
        row(9, "DS", "Delivery Stock List", "Date", "No.", "Stock delivery detail",
            "   Dlivery  Stock  ", "Additional Shipment", -1, P::Cost, 417, 41706, 41707, 41708,
            "Stock delivery summary", 422),
    };
}

} // namespace

QString StockDocumentType::priceTitle() const
{
    return priceSource == LinePriceSource::Wholesale ? QStringLiteral("Price")
                                                     : QStringLiteral("Cost");
}

const QList<StockDocumentType> &stockDocumentTypes()
{
    static const QList<StockDocumentType> types = buildTypes();
    return types;
}

const StockDocumentType *stockDocumentType(int jinhuo)
{
    if (jinhuo < 1 || jinhuo > 9)
        return nullptr;
    return &stockDocumentTypes().at(jinhuo - 1);
}
