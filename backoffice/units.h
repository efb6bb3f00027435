#pragma once

// Package units (UnitInfo) and an item's extra barcodes (BaseDetail), without their windows.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/grid/recordeditor.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct UnitRow
{
    int UnitNO = 0;
    QString UnitName;
};

namespace Units {

inline QString notNumberText()
{
    return QStringLiteral("NO must is Number");
}
inline QString repeatedText()
{
    return QStringLiteral("NO Dont to repeat!");
}
inline QString nameEmptyText()
{
    return QStringLiteral("Unit can not empty!");
}
inline QString savedText()
{
    return QStringLiteral("Save succeed!");
}
inline QString deleteQuestion()
{
    return QStringLiteral("Are you sure you want to delete?");
}

// The longest unit name: what an item's unit column holds, as a unit name becomes an item's unit.
int nameSize();

Result<QList<UnitRow>> all(const QSqlDatabase &db);
// The list of units as the unit window shows it, by number.
Statement listStatement();
ListDeclaration list();
// One more than the largest unit number; 1 when there is none.
Result<int> nextNumber(const QSqlDatabase &db);
// Stores a new unit (originalNo empty) or changes the unit that had number originalNo, after the
// editor's checks: the number is a whole number not used by another unit, the name not blank
// and not longer than nameSize().
Status save(const QSqlDatabase &db, const QString &numberText, const QString &name,
            std::optional<int> originalNo = std::nullopt);
Status remove(const QSqlDatabase &db, int unitNo);

} // namespace Units

// An extra barcode of an item: another packing of it with its own barcode, unit and price.
struct ExtraBarcode
{
    QString Barcode;
    QString Danwei;
    QString huanSuan;
    QString xiaojia;
};

namespace ExtraBarcodes {

Result<QList<ExtraBarcode>> of(const QSqlDatabase &db, qlonglong itemId);
// Replaces the item's extra barcodes by `rows` in one transaction; barcodes are trimmed and rows
// without a barcode are left out.
Status store(const QSqlDatabase &db, qlonglong itemId, const QList<ExtraBarcode> &rows);
// The columns of the item's extra-barcode grid, and its rows as the grid holds them (the list is
// edited in memory and stored whole, so the grid holds the rows rather than reading them).
GridColumns columns();
QList<QVariantList> listRows(const QList<ExtraBarcode> &rows);

} // namespace ExtraBarcodes

// The extra barcodes of one item edited a row at a time, as its window's grid does: each post
// stores the item's whole list in one transaction (the rows have no key of their own). A row's
// fields are "Barcode", "Danwei", "huanSuan", "xiaojia" and, for a stored row, its place "row".
// A new row left without any text is dropped without a word; a row with text but no barcode is
// refused.
class ExtraBarcodeEditor : public RecordEditor
{
public:
    ExtraBarcodeEditor(const QSqlDatabase &db, qlonglong itemId, QList<ExtraBarcode> rows);

    const QList<ExtraBarcode> &rows() const { return m_rows; }
    static QVariantMap valuesOf(const ExtraBarcode &row, int place);
    // Removes the stored row at `place` and stores the rest.
    Status removeRow(int place);
    static QString noBarcodeText()
    {
        return QStringLiteral("An extra barcode row needs its barcode.");
    }

protected:
    Status beforePost() override;
    Result<qlonglong> write() override;

private:
    ExtraBarcode rowOf() const;

    qlonglong m_itemId;
    QList<ExtraBarcode> m_rows;
};
