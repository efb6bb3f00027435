/*
 * Shows a label print one page at a time. The constructor builds a bar of page, zoom, print and
 * PDF buttons above a scrolled image view, then paints the first page. Every page change, whether
 * from a button or typed into the spin box, reaches showPage through the spin box's valueChanged,
 * and showPage renders only that page into a fresh image at the current zoom. Print and PDF hand
 * the whole job to the painter, which the dialog holds by reference, so the painter must outlive
 * the dialog.
 */
#include "backoffice/ui/tlabelpreview.h"

#include "backoffice/labels/labelpainter.h"
#include "core/ui/busyguard.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

TLabelPreview::TLabelPreview(Ui &ui, const LabelPainter &painter, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_painter(painter)
{
    setObjectName(QStringLiteral("LabelPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    buildUi();
    // Called by hand because the connection in buildUi is made after setRange, so the spin box's
    // start value of 1 never signals; it must also follow buildUi, which creates m_pageView.
    showPage(0);
}

void TLabelPreview::buildUi()
{
    const qint64 pages = m_painter.pages().pageCount();
    const auto button = [this](const QString &caption, auto action) {
        auto *b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    m_pageBox = new QSpinBox(this);
    // The spin box holds an int, so the range is capped at INT_MAX; a print with no pages still
    // gets the range 1..1, and showPage clamps that to index 0.
    m_pageBox->setRange(1, int(std::clamp<qint64>(pages, 1, INT_MAX)));
    // The box counts from 1 and showPage from 0. The arrow buttons only move the box, so this
    // connection does all page changes; setting the box to the value it already has emits nothing
    // and repaints nothing.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });
    m_countLabel = new QLabel(QStringLiteral("/ %1").arg(pages), this);
    m_pdfButton = button(QStringLiteral("PDF..."), [this] { savePdf(); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(button(QStringLiteral("|<"), [this] { m_pageBox->setValue(1); }));
    bar->addWidget(button(QStringLiteral("<"), [this] { m_pageBox->stepDown(); }));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_countLabel);
    bar->addWidget(button(QStringLiteral(">"), [this] { m_pageBox->stepUp(); }));
    bar->addWidget(
        button(QStringLiteral(">|"), [this] { m_pageBox->setValue(m_pageBox->maximum()); }));
    bar->addWidget(button(QStringLiteral("+"), [this] { setZoom(m_zoom + 1); }));
    bar->addWidget(button(QStringLiteral("-"), [this] { setZoom(m_zoom - 1); }));
    bar->addStretch();
    bar->addWidget(button(QStringLiteral("Print..."), [this] { print(); }));
    bar->addWidget(m_pdfButton);
    bar->addWidget(button(QStringLiteral("Close"), [this] { accept(); }));

    m_pageView = new QLabel(this);
    m_pageView->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_pageView);
    scroll->setWidgetResizable(true);
    auto *main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(scroll);
    resize(800, 400);
}

void TLabelPreview::showPage(qint64 index)
{
    // With no pages the upper bound is max(-1, 0) = 0, so m_current stays 0.
    m_current =
        std::clamp<qint64>(index, 0, std::max<qint64>(m_painter.pages().pageCount() - 1, 0));
    const LabelSettings &s = m_painter.pages().settings();
    // A page typed metres wide is still shown, at a resolution the screen's memory takes.
    constexpr double largestSide = 6000;
    const double longest = std::max(s.pageWidthMm, s.pageHeightMm) / 25.4;
    // Example: a 100 x 50 mm page at zoom 3 has its longest side at 3.94 in, and 6000 / 3.94 is
    // about 1524, so the dpi stays 288 and the image is about 1133 x 566 pixels. A 2000 mm page
    // (78.7 in) is capped at about 76 dpi, giving a longest side of about 6000 pixels. The 0.01
    // floor keeps a zero-sized page from dividing by zero.
    const double dpi = std::min(96.0 * m_zoom, largestSide / std::max(longest, 0.01));
    // The floor of 1 pixel keeps the image non-empty for a zero or tiny page size.
    const QSize size(std::max(1, int(s.pageWidthMm / 25.4 * dpi)),
                     std::max(1, int(s.pageHeightMm / 25.4 * dpi)));
    QImage image(size, QImage::Format_RGB32);
    // Dots per metre equal dpi / 0.0254, so the image reports the same resolution that its pixel
    // size was computed from.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    // The white fill comes first, so a print with no pages shows a blank page rather than
    // uninitialised pixels.
    if (m_painter.pages().pageCount() > 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        m_painter.paintPage(painter, m_current);
    }
    m_pageView->setPixmap(QPixmap::fromImage(image));
}

void TLabelPreview::setZoom(int zoom)
{
    // Zoom steps of 96 dpi, from 96 to 768 before the size cap in showPage; the current page is
    // repainted at the new zoom.
    m_zoom = std::clamp(zoom, 1, 8);
    showPage(m_current);
}

void TLabelPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // With a full page, coordinates start at the paper edge, and the painter's layout makes the
    // dialog open with the label page size.
    printer.setPageLayout(m_painter.pageLayout());
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing.
    if (m_ui.runModal(dialog) != QDialog::Accepted)
        return;
    BusyGuard busy;
    if (const Status printed = m_painter.paint(printer); !printed.ok())
        m_ui.message(printed.error(), {}, Ui::Icon::Warning);
}

void TLabelPreview::savePdf()
{
    QString path = m_ui.saveFileName(QStringLiteral("Save as PDF"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The check ignores case, so "labels.PDF" is kept as it is, while "labels" becomes
    // "labels.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    BusyGuard busy;
    if (const Status written = m_painter.writePdf(path); !written.ok())
        m_ui.message(written.error(), {}, Ui::Icon::Warning);
}
