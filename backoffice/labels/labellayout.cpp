/*
 * Turns label settings, a print list and copy options into pages that are laid out only when asked
 * for. build checks the columns and the page size, then stores a running total of labels per row
 * in m_ends. labelCount, pageCount and rowOfLabel all read that total, so a page finds its rows by
 * binary search without expanding every copy. page(index) fills one row of up to columns labels,
 * stacking each label's lines from the top down. Millimetres convert to units of 1/96 inch.
 */
#include "backoffice/labels/labellayout.h"

#include <algorithm>

namespace LabelLayout {

LabelEntry entryOf(const LabelRow &row)
{
    LabelEntry entry;
    entry.barcodeText = row.barcode;
    entry.nameText = row.goodsname;
    // The price always shows two decimals; memberPriceText stays empty when the row has no member
    // price.
    entry.priceText = QStringLiteral("PRICE ") + row.price.toString(2);
    if (row.memberPrice)
        entry.memberPriceText = QStringLiteral("VIP ") + row.memberPrice->toString(2);
    entry.specText = QStringLiteral("Spec ") + row.guige;
    return entry;
}

qint64 labelCount(int copies, Money number)
{
    // Example: 3 copies of number 2.5 is 7.5, rounded half-even to 8; 2 copies of 0.25 is 0.5,
    // rounded to 0, so no label; invalid products also give 0.
    const Money count = (Money::fromInt(copies) * number).rounded(0, Money::Rounding::HalfEven);
    if (!count.isValid() || count < Money::fromInt(1))
        return 0;
    return qint64(count.toDouble());
}

QString columnsBelowOneText()
{
    return QStringLiteral(
        "The label settings ask for fewer than 1 column (\"Columns\"); set at least 1 column "
        "under \"Setting\".");
}

QString noPageSizeText()
{
    return QStringLiteral("The label page has no size; set its width and height (\"Width\", "
                          "\"High\") above 0 under \"Setting\".");
}

double pageWidthUnits(const LabelSettings &settings)
{
    // Example: 50 mm is 50 / 25.4 * 96, about 189 units.
    return settings.pageWidthMm / 25.4 * 96;
}

double pageHeightUnits(const LabelSettings &settings)
{
    return settings.pageHeightMm / 25.4 * 96;
}

QPair<double, double> cellOf(const LabelSettings &settings, int column)
{
    const double left = settings.leftOffset + double(column) * settings.columnPitch;
    const double page = pageWidthUnits(settings);
    // The last column, and any past it, reaches the page's right edge; the others end one pitch
    // later, clipped to the page.
    if (column >= settings.columns - 1)
        return {left, page};
    return {left, std::min(left + settings.columnPitch, page)};
}

} // namespace LabelLayout

Result<LabelPages> LabelPages::build(const LabelSettings &settings, QList<LabelRow> rows,
                                     const LabelOptions &options)
{
    if (settings.columns < 1)
        return Result<LabelPages>::failure(LabelLayout::columnsBelowOneText());
    if (settings.pageWidthMm <= 0 || settings.pageHeightMm <= 0)
        return Result<LabelPages>::failure(LabelLayout::noPageSizeText());
    LabelPages pages;
    pages.m_settings = settings;
    pages.m_options = options;
    pages.m_rows = std::move(rows);
    qint64 total = 0;
    // Example: rows with counts 2, 0 and 3 give m_ends 2, 2, 5; a row with no labels repeats the
    // previous total.
    for (const LabelRow &row : pages.m_rows) {
        total += LabelLayout::labelCount(options.copies, row.number);
        pages.m_ends.append(total);
    }
    return pages;
}

qint64 LabelPages::pageCount() const
{
    const qint64 columns = m_settings.columns;
    // Rounds up: 5 labels in 2 columns make 3 pages, the last one half full.
    return (labelCount() + columns - 1) / columns;
}

int LabelPages::rowOfLabel(qint64 index) const
{
    // Finds the first row whose running total exceeds index: with m_ends 2, 2, 5, labels 0 and 1
    // map to row 0 and labels 2 to 4 to row 2, skipping the empty row 1.
    const auto found = std::upper_bound(m_ends.begin(), m_ends.end(), index);
    return int(found - m_ends.begin());
}

LabelPage LabelPages::page(qint64 index) const
{
    LabelPage page;
    if (index < 0 || index >= pageCount())
        return page;
    const LabelSettings &s = m_settings;
    const qint64 first = index * s.columns;
    // The last page may hold fewer labels than there are columns.
    const qint64 last = std::min(first + s.columns, labelCount());
    for (qint64 label = first; label < last; ++label) {
        const int row = rowOfLabel(label);
        const LabelEntry entry = LabelLayout::entryOf(m_rows.at(row));
        const double x = s.leftOffset + double(label - first) * s.columnPitch;
        // Each label starts y at 0 and place moves it down by the object's height plus lineGap, so
        // lines stack in the order they are placed.
        double y = 0;
        const int column = int(label - first);
        const auto place = [&](LabelObject::Kind kind, double left, double width, double height,
                               const QString &text, const char *name) {
            page.objects.append(
                {kind, QRectF(left, s.topOffset + y, width, height), text, row, column, name});
            y += height + s.lineGap;
        };
        const auto line = [&](const QString &text, const char *name) {
            place(LabelObject::Kind::Text, x, s.lineWidth, s.lineHeight, text, name);
        };
        line(entry.nameText, "Description");
        // The barcode is indented 4 units and given width 0; the painter works out its width from
        // its cell.
        place(LabelObject::Kind::Barcode, x + 4, 0, s.barHeight, entry.barcodeText, "Barcode");
        if (m_options.showPrice)
            line(entry.priceText, "PRICE");
        if (m_options.showMemberPrice)
            line(entry.memberPriceText, "VIP PRICE");
        if (m_options.showSpec)
            line(entry.specText, "SPEC");
        if (m_options.showTitle)
            line(s.title, "TITEL");
    }
    return page;
}
