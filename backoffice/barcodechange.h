#pragma once

// Gives an item a new barcode and carries it into every table that stores lines by barcode:
// member prices, document lines, stocktake lines, sales, the sale screen's work lines and held
// bills, and the item's own row, all in one transaction. The change is logged to
// "ModifyBarcode.txt" only once it is committed.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

namespace BarcodeChange {

enum class Outcome
{
    Changed,
    Nothing // no new barcode given: the dialog ends without a change and without a message
};

inline QString sameText()
{
    return QStringLiteral("Brother no same!");
}
inline QString usedText()
{
    return QStringLiteral("The barcode be Used!");
}
inline QString logFileName()
{
    return QStringLiteral("ModifyBarcode.txt");
}
QString logLine(const QString &oldBarcode, const QString &newBarcode);

// The new barcode is trimmed. A failure leaves every table as it was; its text is what the
// dialog shows.
Result<Outcome> change(const QSqlDatabase &db, qlonglong itemId, const QString &oldBarcode,
                       const QString &newBarcode);

} // namespace BarcodeChange
