#include "backoffice/labels/labelpainter.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr double kLayoutDpi = 96;
// The barcode's own text is small, under the bars.
constexpr double kBarcodeTextPoints = 8;

} // namespace

LabelPainter::LabelPainter(const LabelPages &pages)
    : m_pages(pages), m_symbology(LabelSymbologies::of(pages.settings().barType))
{}

Status LabelPainter::prepare()
{
    m_patterns.clear();
    m_prepared = false;
    const int ratio = m_pages.settings().barRatio;
    const QList<LabelRow> &rows = m_pages.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (LabelLayout::labelCount(m_pages.options().copies, rows[i].number) == 0) {
            m_patterns.append(BarPattern());
            continue;
        }
        auto pattern = encodeBars(m_symbology, rows[i].barcode, ratio);
        if (!pattern.ok()) {
            m_patterns.clear();
            return Status::failure(pattern.error());
        }
        m_patterns.append(std::move(pattern.value()));
    }
    m_prepared = true;
    return {};
}

QPageLayout LabelPainter::pageLayout() const
{
    const LabelSettings &s = m_pages.settings();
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
    const double module = std::max(1, m_pages.settings().barZoom);
    const double width = pattern.width * module;
    const QRectF box = object.rect;
    // The bars keep at least half the height when the text would crowd them out.
    const double barsHeight = std::max(box.height() - textHeight, box.height() / 2);
    QList<QRectF> bars;
    bars.reserve(pattern.bars.size());
    for (const QRectF &bar : pattern.bars) {
        bars.append(QRectF(box.x() + bar.x() * module, box.y() + bar.y() * barsHeight,
                           bar.width() * module, bar.height() * barsHeight));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(bars.constData(), int(bars.size()));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(textFont);
    painter.drawText(
        QRectF(box.x(), box.y() + barsHeight, std::max(width, 1.0), box.height() - barsHeight),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, object.text);
}

void LabelPainter::paintPage(QPainter &painter, qint64 index) const
{
    const double dpi = painter.device()->logicalDpiX();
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
        if (index > 0 && !device.newPage()) {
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
    writer.setResolution(int(kLayoutDpi));
    writer.setCreator(QStringLiteral("Shopdesk"));
    return paint(writer);
}
