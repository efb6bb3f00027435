#pragma once

// The label window's print list: copies of catalogue items, each with its count of label
// copies, kept in memory only. The catalogue reads it needs are here too.

#include "backoffice/labels/labellayout.h"
#include "core/grid/gridcolumn.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QVariant>

#include <functional>
#include <optional>

class LabelPrintList
{
public:
    // An entry from a catalogue row's fields (read through `field`, names without case): the
    // prices rounded to two decimals, an empty member price kept empty, one copy.
    static LabelRow entryOf(const std::function<QVariant(const QString &)> &field);
    // The item with exactly this barcode; nullopt when there is none.
    static Result<std::optional<LabelRow>> entryOfBarcode(const QSqlDatabase &db,
                                                          const QString &barcode);
    static QString noSuchBarcodeText() { return QStringLiteral("No this barcode"); }
    // A "Qty" text that setNumber refuses.
    static QString numberRefusedText(const QString &text)
    {
        return QStringLiteral("'%1' is not a valid number of labels for \"Qty\". Type digits "
                              "with \".\" as the decimal point.")
            .arg(text);
    }

    // The list's columns as its grid shows them; only "Qty" (field "number") is typed into. The
    // widths are the window's, fitted to a typical code, name and price.
    static const GridColumns &columns();
    // A row's value in the column of `field`: prices to the cent, the count as it is, nothing
    // for a missing member price or an unknown field.
    static QVariant valueOf(const LabelRow &row, const QString &field);

    const QList<LabelRow> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void add(const LabelRow &row) { m_rows.append(row); }
    void remove(int index);
    // A new count of copies typed into "Qty"; false when the text is not a number.
    bool setNumber(int index, const QString &text);
    // The footer of "Qty".
    Money numberSum() const;

private:
    QList<LabelRow> m_rows;
};
