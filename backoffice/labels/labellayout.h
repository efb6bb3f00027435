#pragma once

// The label pages as a pure function of the settings, the print list and the copies dialog's
// choices. Pages are made when asked for, one at a time, so a print of any size costs memory
// for the print list only. Positions and sizes are in layout units of 1/96 inch.

#include "backoffice/labels/labelsettings.h"
#include "core/money.h"
#include "core/result.h"

#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

#include <optional>

// One row of the print list: a copy of an item; `number` is the count of label copies.
struct LabelRow
{
    QString barcode;
    QString goodsname;
    QString guige;
    Money price;
    std::optional<Money> memberPrice; // none when the item has no member price
    Money number = Money::fromInt(1);
};

// The copies dialog's choices.
struct LabelOptions
{
    int copies = 1;
    bool showPrice = false;
    bool showMemberPrice = false;
    bool showSpec = false;
    bool showTitle = false;
};

// The texts one label of a row shows.
struct LabelEntry
{
    QString barcodeText;
    QString nameText;
    QString priceText;
    QString memberPriceText;
    QString specText;
};

struct LabelObject
{
    enum class Kind
    {
        Text,
        Barcode
    };
    Kind kind = Kind::Text;
    // A barcode's width is 0: it sizes itself from its bars.
    QRectF rect;
    QString text;
    int row = -1;               // the print list row the label comes from
    int column = 0;             // the label's column on its page, from 0
    const char *line = nullptr; // which line a text object is ("PRICE", "TITEL", ...)
};

struct LabelPage
{
    QList<LabelObject> objects;
};

namespace LabelLayout {

LabelEntry entryOf(const LabelRow &row);
// copies x number made whole, halves to the even neighbour; none below 1.
qint64 labelCount(int copies, Money number);
// The message when the settings ask for no column.
QString columnsBelowOneText();
QString noPageSizeText();
// The page size in layout units.
double pageWidthUnits(const LabelSettings &settings);
double pageHeightUnits(const LabelSettings &settings);
// Where the label of `column` may put its barcode with the quiet zones around it: from its left
// edge to the next label's, the last label to the page's right edge.
QPair<double, double> cellOf(const LabelSettings &settings, int column);

} // namespace LabelLayout

class LabelPages
{
public:
    LabelPages() = default; // no labels
    // Fails with its own message when the settings have no column or no page size; nothing is
    // laid out then.
    static Result<LabelPages> build(const LabelSettings &settings, QList<LabelRow> rows,
                                    const LabelOptions &options);

    const LabelSettings &settings() const { return m_settings; }
    const LabelOptions &options() const { return m_options; }
    const QList<LabelRow> &rows() const { return m_rows; }
    qint64 labelCount() const { return m_ends.isEmpty() ? 0 : m_ends.back(); }
    qint64 pageCount() const;
    // The page at `index`, from 0; an empty page outside the range.
    LabelPage page(qint64 index) const;
    // The print list row of the label at `index`.
    int rowOfLabel(qint64 index) const;

private:
    LabelSettings m_settings;
    LabelOptions m_options;
    QList<LabelRow> m_rows;
    QList<qint64> m_ends; // labels up to and including each row
};
