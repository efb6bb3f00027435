/*
 * Paints LabelPages onto a paged device or a PDF file. prepare must succeed before paint. It
 * encodes each row's barcode into a bar pattern and refuses the job if any barcode cannot be drawn
 * in every column's cell at the minimum module width. paintPage scales layout units of 1/96 inch
 * to the device, then draws each text object and each barcode, the barcode's module width coming
 * from fitBars and its cell. linesPastThePage is a separate check of the first label for lines
 * that fall below the page.
 */
#include "backoffice/labels/labelpainter.h"

#include <QFontMetricsF>
#include <QStringList>

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace {

constexpr double kLayoutDpi = 96;
// The barcode's own text is small, under the bars.
constexpr double kBarcodeTextPoints = 8;
// A scan needs light space on either side of the bars: 10 modules (Code 128, Code 39 and the
// rest), 11 for the EAN and UPC family (whose left side asks for 11 and right for 7).
constexpr double kQuietModules = 10;
constexpr double kQuietModulesEanUpc = 11;

// CodeEAN names other than CodeEAN128, and CodeUPC names, take 11 modules; every other name takes
// 10.
double quietModules(const LabelSymbology &symbology)
{
    const QString name = symbology.nameText();
    const bool eanUpc = (name.startsWith(QLatin1String("CodeEAN")) &&
                         !name.startsWith(QLatin1String("CodeEAN128"))) ||
                        name.startsWith(QLatin1String("CodeUPC"));
    return eanUpc ? kQuietModulesEanUpc : kQuietModules;
}

double unitsOfMm(double mm)
{
    return mm / 25.4 * kLayoutDpi;
}

double mmOfUnits(double units)
{
    return units / kLayoutDpi * 25.4;
}

// The widest narrow bar up to `zoom` with which `modules` and their quiet zones lie within
// [cellLeft, cellRight], the bars starting at `barLeft` or further right.
LabelPainter::BarFit fitBars(double modules, double quiet, QPair<double, double> cell,
                             double barLeft, double zoom)
{
    // The module is the smallest of three limits: zoom, the cell width shared by the bars and both
    // quiet zones, and the room right of barLeft for the bars plus one quiet zone. Example: cell 0
    // to 200, 90 modules, quiet 10, barLeft 4, zoom 3 gives min(3, 200/110, 196/100), about 1.82.
    const double module = std::min({zoom, (cell.second - cell.first) / (modules + 2 * quiet),
                                    (cell.second - barLeft) / (modules + quiet)});
    // The bars start at barLeft, moved right if needed so that a full quiet zone at this module
    // fits to their left.
    return {module, std::max(barLeft, cell.first + quiet * module), modules * module};
}

} // namespace

LabelPainter::LabelPainter(const LabelPages &pages)
    : m_pages(pages), m_symbology(LabelSymbologies::of(pages.settings().barType))
{}

Status LabelPainter::prepare()
{
    m_patterns.clear();
    // m_prepared is set only at the end, so after a failed prepare paint refuses.
    m_prepared = false;
    const int ratio = m_pages.settings().barRatio;
    const QList<LabelRow> &rows = m_pages.rows();
    for (int i = 0; i < rows.size(); ++i) {
        // An empty pattern keeps m_patterns indexed like rows, so LabelObject::row can index it
        // directly.
        if (LabelLayout::labelCount(m_pages.options().copies, rows[i].number) == 0) {
            m_patterns.append(BarPattern());
            continue;
        }
        auto pattern = encodeBars(m_symbology, rows[i].barcode, ratio);
        if (!pattern.ok()) {
            m_patterns.clear();
            return fail(pattern);
        }
        m_patterns.append(std::move(pattern.value()));
    }
    // Every column's label must hold every barcode at the narrowest bars: the narrowest label
    // decides, whichever column a barcode lands in.
    const LabelSettings &s = m_pages.settings();
    const double quiet = quietModules(m_symbology);
    // barZoom and columns are held to at least 1, so a zero or negative setting still gives a
    // usable bound.
    const double zoom = std::max(1, s.barZoom);
    for (int i = 0; i < m_patterns.size(); ++i) {
        if (m_patterns[i].bars.isEmpty())
            continue;
        for (int column = 0; column < std::max(1, s.columns); ++column) {
            const auto cell = LabelLayout::cellOf(s, column);
            // This is the same 4-unit indent that page() gives the barcode object, so the check
            // matches what fitOf computes while painting.
            const double barLeft = cell.first + 4;
            const BarFit fit = fitBars(m_patterns[i].width, quiet, cell, barLeft, zoom);
            // The 1e-9 tolerance keeps floating-point rounding from refusing a fit that is exactly
            // at the minimum.
            if (fit.module >= unitsOfMm(minimumModuleMm) - 1e-9)
                continue;
            // The width needed is the bars plus both quiet zones at the minimum module, converted
            // back to mm for the message.
            const double needed =
                mmOfUnits((m_patterns[i].width + 2 * quiet) * unitsOfMm(minimumModuleMm));
            m_patterns.clear();
            return Status::failure(
                QStringLiteral("The barcode \"%1\" needs %2 mm across with its quiet zones at "
                               "the narrowest bars scanners read (%3 mm); the label in column %4 "
                               "leaves %5 mm. Widen \"Col Width\" or the page (\"Width\") "
                               "under \"Setting\", use fewer \"Columns\", or choose a barcode "
                               "type that takes less room.")
                    .arg(rows[i].barcode)
                    .arg(needed, 0, 'f', 1)
                    .arg(minimumModuleMm, 0, 'f', 2)
                    .arg(column + 1)
                    .arg(mmOfUnits(cell.second - cell.first), 0, 'f', 1));
        }
    }
    m_prepared = true;
    return {};
}

LabelPainter::BarFit LabelPainter::fitOf(const LabelObject &object) const
{
    // A row outside the patterns, such as -1 or any row before prepare, gives the default BarFit.
    if (object.row < 0 || object.row >= m_patterns.size())
        return {};
    const LabelSettings &s = m_pages.settings();
    return fitBars(m_patterns[object.row].width, quietModules(m_symbology),
                   LabelLayout::cellOf(s, object.column), object.rect.x(), std::max(1, s.barZoom));
}

QStringList LabelPainter::linesPastThePage() const
{
    const LabelSettings &s = m_pages.settings();
    // Half a unit of slack keeps a line that ends exactly at the page edge from being reported.
    const double bottom = LabelLayout::pageHeightUnits(s) + 0.5;
    // A text line needs its font's height below its top, whatever its box says.
    QFont textFont(s.fontName);
    // Points convert to pixels at 96 per inch, so 12 pt is 16 layout units; both the size and the
    // result are held to at least 1.
    textFont.setPixelSize(std::max(1, qRound(std::max(1, s.fontSize) * kLayoutDpi / 72)));
    textFont.setBold(true);
    const double textHeight = QFontMetricsF(textFont).height();
    QStringList past;
    // Only the first label is measured: every label places the same lines, and its objects come
    // first in the page, so the loop stops at column 1.
    const LabelPage first = m_pages.page(0);
    for (const LabelObject &object : first.objects) {
        if (object.column != 0)
            break;
        const double needed = object.kind == LabelObject::Kind::Barcode
                                  ? object.rect.height()
                                  : std::min(object.rect.height(), textHeight);
        if (object.rect.top() + needed > bottom)
            past << QString::fromLatin1(object.line);
    }
    return past;
}

QString LabelPainter::linesPastThePageText(int pageHeightMm, const QStringList &lines)
{
    QStringList quoted;
    for (const QString &line : lines)
        quoted << QStringLiteral("\"%1\"").arg(line);
    return QStringLiteral("The labels are %1 mm high; %2 run past the bottom of the label and "
                          "would be cut off. Print them so?")
        .arg(pageHeightMm)
        .arg(quoted.join(QStringLiteral(", ")));
}

QPageLayout LabelPainter::pageLayout() const
{
    const LabelSettings &s = m_pages.settings();
    // ExactMatch keeps the custom size rather than snapping to a nearby standard paper size.
    const QPageSize size(QSizeF(s.pageWidthMm, s.pageHeightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QFont LabelPainter::font(double dpi, bool forBarcode) const
{
    const LabelSettings &s = m_pages.settings();
    QFont font(s.fontName);
    // Points are taken at the device's resolution; the painter already scales layout units to
    // it, so the size is given back in layout terms.
    const double points = forBarcode ? kBarcodeTextPoints : std::max(1, s.fontSize);
    // Example: 10 pt on a 600 dpi printer becomes 1.6 pt, which the painter's 600/96 scale turns
    // back into 10 pt on paper.
    font.setPointSizeF(points * kLayoutDpi / dpi);
    font.setBold(true);
    return font;
}

void LabelPainter::paintBarcode(QPainter &painter, const LabelObject &object, const QFont &textFont,
                                double textHeight) const
{
    if (object.row < 0 || object.row >= m_patterns.size())
        return;
    const BarPattern &pattern = m_patterns[object.row];
    const BarFit fit = fitOf(object);
    const double module = fit.module;
    const double width = pattern.width * module;
    const QRectF box(fit.left, object.rect.y(), width, object.rect.height());
    // The bars keep at least half the height when the text would crowd them out.
    const double barsHeight = std::max(box.height() - textHeight, box.height() / 2);
    QList<QRectF> bars;
    bars.reserve(pattern.bars.size());
    for (const QRectF &bar : pattern.bars) {
        // Pattern bars are given in modules across and in fractions of the bar height down, and
        // are scaled here by module and barsHeight.
        bars.append(QRectF(box.x() + bar.x() * module, box.y() + bar.y() * barsHeight,
                           bar.width() * module, bar.height() * barsHeight));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(bars.constData(), int(bars.size()));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(textFont);
    // The text box is at least 1 unit wide, and TextDontClip lets the text spill past the bars.
    painter.drawText(
        QRectF(box.x(), box.y() + barsHeight, std::max(width, 1.0), box.height() - barsHeight),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, object.text);
}

void LabelPainter::paintPage(QPainter &painter, qint64 index) const
{
    const double dpi = painter.device()->logicalDpiX();
    // save and restore keep the scale from compounding from one page to the next.
    painter.save();
    painter.scale(dpi / kLayoutDpi, dpi / kLayoutDpi);
    const QFont textFont = font(dpi, false);
    const QFont barcodeFont = font(dpi, true);
    // Measured on the device, the font's size is already in layout units.
    const double barcodeTextHeight = QFontMetricsF(barcodeFont, painter.device()).height();
    const LabelPage page = m_pages.page(index);
    for (const LabelObject &object : page.objects) {
        if (object.kind == LabelObject::Kind::Barcode) {
            paintBarcode(painter, object, barcodeFont, barcodeTextHeight);
            continue;
        }
        painter.setPen(Qt::black);
        painter.setFont(textFont);
        painter.drawText(object.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         object.text);
    }
    painter.restore();
}

Status LabelPainter::paint(QPagedPaintDevice &device) const
{
    if (!m_prepared)
        return Status::failure(QStringLiteral("The labels were not prepared for printing."));
    if (!device.setPageLayout(pageLayout()))
        return Status::failure(QStringLiteral("The printer does not take a page of %1 x %2 mm.")
                                   .arg(m_pages.settings().pageWidthMm)
                                   .arg(m_pages.settings().pageHeightMm));
    QPainter painter;
    if (!painter.begin(&device))
        return Status::failure(QStringLiteral("The labels could not be printed."));
    for (qint64 index = 0; index < m_pages.pageCount(); ++index) {
        // A new page is needed before every page except the first, because the device already
        // starts on one.
        if (index > 0 && !device.newPage()) {
            // The painter is ended before returning, so the device is not left open.
            painter.end();
            return Status::failure(QStringLiteral("The labels could not be printed."));
        }
        paintPage(painter, index);
    }
    if (!painter.end())
        return Status::failure(QStringLiteral("The labels could not be printed."));
    return {};
}

Status LabelPainter::writePdf(const QString &path) const
{
    QPdfWriter writer(path);
    // At 96 dpi the writer's resolution equals the layout units, so paintPage's scale is 1.
    writer.setResolution(int(kLayoutDpi));
    writer.setCreator(QStringLiteral("Shopdesk"));
    return paint(writer);
}
