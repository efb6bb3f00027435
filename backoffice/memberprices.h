#pragma once

// Dated prices (CtmemberPrice): member (1), abatement (2) and special (3) prices valid from their
// first to their last day, as the sale screen reads them; their import and the purge of expired
// rows.

#include "backoffice/members.h"
#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/grid/recordeditor.h"
#include "core/money.h"
#include "core/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct MemberPrice
{
    qlonglong Auid = 0; // 0: not stored yet
    QString Barcode;
    Money Tprice;
    int TypePrice = 1;
    QDate BeginDate;
    QDate EndDate;
    QString Ctmemo;
};

namespace MemberPrices {

inline QString usedBeforeText()
{
    return QStringLiteral("It be used");
}
inline QString badHeaderText()
{
    return QStringLiteral("Error: Do not meet format");
}
inline QString renameFailedText()
{
    return QStringLiteral("It be used,but is ok");
}
inline QString deleteQuestion()
{
    return QStringLiteral("Are you sure want to delete?");
}
QString importedText(const ImportCount &count);

// "MPrice", "APrice", "SPrice" for modes 1 to 3.
QString priceTitle(int mode);

// The rows of one mode, in the order they were entered (Auid), with the item's description,
// unit, cost and retail price beside them (empty when the barcode is not in the catalogue).
Statement listStatement(int mode);
// The list over a mode's rows; the cost is masked for a user who may not see costs.
ListDeclaration list(int mode = 1);
Result<QList<MemberPrice>> ofMode(const QSqlDatabase &db, int mode);

// Other rows of the same barcode and mode whose days meet those of `price`.
Result<QList<MemberPrice>> overlapping(const QSqlDatabase &db, const MemberPrice &price, int mode);
// The warning to confirm before such a row is saved.
QString overlapQuestion(const MemberPrice &price, const QList<MemberPrice> &others);

// Why the row cannot be stored (the barcode trimmed and required, the price a number, both days
// given and the first not after the last); ok when it can.
Status check(const MemberPrice &price);

// Stores a new row (Auid 0) or changes one, with TypePrice = mode; the barcode is trimmed and
// required, both days required and the first not after the last. Gives the row's Auid.
Result<qlonglong> save(const QSqlDatabase &db, MemberPrice price, int mode);
Status remove(const QSqlDatabase &db, qlonglong auid);
// Deletes every row of any mode whose last day lies before `today`; gives how many.
Result<int> purgeExpired(const QSqlDatabase &db, const QDate &today);

// Imports the first sheet of `fileName` as rows of `mode` (Right::MemberPriceAdd): A barcode, F
// price, G first day, H last day, I comments; blank barcodes skipped. Every row is checked before
// any is written; the rows are written in one transaction.
Result<ImportCount> importWorkbook(const QSqlDatabase &db, const QString &loginUser,
                                   const QString &fileName, int mode,
                                   const WorkbookImport::ImportProgress &progress = {});

} // namespace MemberPrices

// One dated price row edited in the grid: fields "Auid", "Barcode", "Tprice" (a number or its
// text), "BeginDate", "EndDate" (days, or their stored texts) and "Ctmemo". A post checks the row
// first, then asks `confirmOverlap` when other rows of its barcode and mode meet its days (a No
// keeps the row in editing), then stores it with TypePrice = the mode. A new row left blank is
// dropped without a word.
class MemberPriceEditor : public RecordEditor
{
public:
    using OverlapConfirm =
        std::function<bool(const MemberPrice &price, const QList<MemberPrice> &others)>;

    MemberPriceEditor(const QSqlDatabase &db, int mode);
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    void setOverlapConfirm(OverlapConfirm confirm) { m_confirm = std::move(confirm); }

    // The record as a price (a price that is no number gives an invalid amount).
    MemberPrice price() const;
    static QVariantMap valuesOf(const MemberPrice &price);

protected:
    Status beforePost() override;
    Result<qlonglong> write() override;

private:
    int m_mode;
    OverlapConfirm m_confirm;
};
