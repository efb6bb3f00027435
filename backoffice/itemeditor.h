#pragma once

// The item editor without its window: one base_table row being added (New) or changed (Modify),
// the checks of the barcode, the same-barcode mode with its numbered variants, the unit number
// lookup, and the save, which writes the row through explicit statements.
//
// Prices and quantities are held as typed. A number field takes a plain decimal number written
// with "." (the same in every locale) or nothing: an empty field is stored as NULL, so an item
// whose limits or cost were never set keeps them unset through every later edit.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

#include <span>

struct ItemRecord
{
    qlonglong id = 0; // 0 until stored
    QString barcode;
    QString goodsname;
    QString guige;
    QString unit;
    QString INprice;
    QString price;
    QString pifajia;
    QString shangxian;
    QString xiaxian;
    QString number;
    QString ProKindId;
    bool Tax1 = false;
    bool Tax2 = false;
};

namespace ItemTexts {
inline QString barcodeEmpty()
{
    return QStringLiteral("Barcode can not be empty!");
}
inline QString barcodeUsed()
{
    return QStringLiteral("The Barcode be Used!");
}
inline QString descriptionEmpty()
{
    return QStringLiteral("Description dont be empty");
}
inline QString priceEmpty()
{
    return QStringLiteral("Retail Price dont be empty");
}
inline QString saved()
{
    return QStringLiteral("Save Succeed!");
}
inline QString sameBarcodeReset()
{
    return QStringLiteral("The produce to more barcode be blank out");
}
// The conversion message of a number field whose text is no number.
inline QString notANumber(const QString &caption, const QString &text)
{
    return QStringLiteral("'%1' is not a valid number for the field \"%2\". Type digits with "
                          "\".\" as the decimal point, or leave the field empty.")
        .arg(text, caption);
}
} // namespace ItemTexts

// A number field of the record with the caption its messages name.
struct ItemNumberField
{
    const char *caption;
    QString ItemRecord::*text;
};

class ItemEditor
{
public:
    // Cost, selling price, wholesale, the two limits and the initial stock, in the Enter order.
    static std::span<const ItemNumberField> numberFields();
    // The conversion message for a number field's text; empty when the text converts (an empty
    // text converts to NULL).
    static QString numberRefusal(const QString &caption, const QString &text);
    // The characters the column of a text field holds ("barcode", "goodsname", "guige", "unit").
    static int textSize(const char *column);
    // The refusal of a text longer than its field's column, named by the field's caption; empty
    // when it fits. A text is refused, never cut.
    static QString textRefusal(const ItemRecord &record);
    // The same for a unit name that arrives from the package units ("Size").
    static QString unitRefusal(const QString &name);

    enum class Mode
    {
        New,
        Modify
    };

    // A new item of category `kind` as it starts, the first of a series and every next one:
    // untaxed, with cost, wholesale price and initial stock 0.
    static ItemRecord newRecord(const QString &kind);

    ItemEditor(const QSqlDatabase &db, Mode mode, ItemRecord record);

    Mode mode() const { return m_mode; }
    ItemRecord &record() { return m_record; }
    const ItemRecord &record() const { return m_record; }

    bool sameBarcodeMode() const { return m_sameBarcode; }
    void setSameBarcodeMode(bool on);

    // Enter in the barcode field. Refuses an empty or a used barcode; in the same-barcode mode a
    // stored barcode gives the next variant (code + "_" + n) in the record, and `proposed` is
    // then true (the window disables the field).
    struct BarcodeAnswer
    {
        bool proposed = false;
    };
    Result<BarcodeAnswer> enterBarcode(const QString &text);

    // Saves the record: checks, then one transaction that stores it and, for a variant, marks its
    // main item as standing for several items (Ypdm 1). In New mode the record then becomes the
    // next item of the same category. The same-barcode mode goes off.
    Status save();
    // Stores the record as Save would, without going on to the next item: what "Bundle" needs
    // before the extra barcodes can point at the item's id.
    Status store();

    // Ctrl+Alt+K: the item with the barcode stands for one item again (nothing when none has it).
    Status resetSameBarcode(const QString &barcode);

    // The next variant of a stored barcode: code + "_" + one more than the largest number among
    // the stored barcodes that are exactly code + "_" + digits.
    static Result<QString> nextVariant(const QSqlDatabase &db, const QString &code);
    // Whether an item other than `exceptId` has the barcode.
    static Result<bool> barcodeInUse(const QSqlDatabase &db, const QString &barcode,
                                     qlonglong exceptId = 0);
    // Enter in the unit field: the name of the package unit whose number is the text; the text
    // itself when it is no number, names no unit, or the lookup fails.
    static QString unitNameOf(const QSqlDatabase &db, const QString &text);

private:
    Status check() const;
    // One attempt of store(), in its transaction under the catalogue's lock.
    Status storeOnce();

    QSqlDatabase m_db;
    Mode m_mode;
    ItemRecord m_record;
    bool m_sameBarcode = false;
    QString m_variantOf; // the main barcode of the proposed variant, marked on save
};
