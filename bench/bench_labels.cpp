// Building and rendering 10,000 labels to PDF (layout, barcodes and painting) against cairo
// writing the same vector PDF, alternating the two: the same pages and label objects, each text
// drawn in the labels' bold font and each barcode as the rectangles libzint gives for it, with its
// digits below. Then the peak memory, and the same for a print of 100,000 labels, whose pages are
// made one at a time, to PDF and in the window's preview of large prints.

#include "backoffice/labels/labellayout.h"
#include "backoffice/labels/labelpainter.h"
#include "backoffice/ui/tlabelpreview.h"
#include "bench/benchcompare.h"
#include "core/ui/ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/resource.h>
#include <zint.h>

#include <algorithm>
#include <cstdio>

namespace {

// getrusage reports the process's high-water resident size, in kilobytes on Linux, and it never
// falls, so each later print covers everything run before it as well as its own step.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QList<LabelRow> catalogue(int count)
{
    QList<LabelRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        LabelRow row;
        // Barcodes are "69" then i zero-padded to ten digits: i = 7 gives "690000000007", twelve
        // digits in all.
        row.barcode = QStringLiteral("69%1").arg(i, 10, 10, QLatin1Char('0'));
        row.goodsname = QStringLiteral("Green tea, loose leaf %1").arg(i);
        row.guige = QStringLiteral("250g");
        // Prices cycle through 50 values: row 51 gets price 13 and member price 12.
        row.price = Money::fromInt(12 + i % 50);
        row.memberPrice = Money::fromInt(11 + i % 50);
        rows.append(row);
    }
    return rows;
}

LabelOptions allLines()
{
    // Price, member price and spec are all on, so each label carries every optional text the
    // layout can place.
    LabelOptions options;
    options.showPrice = true;
    options.showMemberPrice = true;
    options.showSpec = true;
    return options;
}

bool printToPdf(const QList<LabelRow> &rows, const LabelOptions &options, const QString &path)
{
    // The project's whole path: layout with default settings, then the painter prepares and
    // writes; the first failing step makes the call return false.
    const auto pages = LabelPages::build(LabelSettings::defaults(), rows, options);
    if (!pages.ok())
        return false;
    LabelPainter painter(pages.value());
    return painter.prepare().ok() && painter.writePdf(path).ok();
}

// The bare side: the pages laid out as the project lays them out, each drawn by cairo's own calls.
bool cairoPdf(const QList<LabelRow> &rows, const LabelOptions &options, const QString &path)
{
    const auto built = LabelPages::build(LabelSettings::defaults(), rows, options);
    if (!built.ok())
        return false;
    const LabelPages &pages = built.value();
    const LabelSettings &s = pages.settings();
    // Layout units are pixels at 96 dpi; PDF units are points.
    constexpr double kToPoints = 72.0 / 96.0;
    // Millimetres to points at 72 points per 25.4 mm: a 210 mm page is about 595.3 points wide.
    const double pageWidth = s.pageWidthMm * 72.0 / 25.4;
    const double pageHeight = s.pageHeightMm * 72.0 / 25.4;
    cairo_surface_t *surface =
        cairo_pdf_surface_create(QFile::encodeName(path).constData(), pageWidth, pageHeight);
    cairo_t *cr = cairo_create(surface);
    const QByteArray family = s.fontName.toUtf8();
    cairo_select_font_face(cr, family.constData(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // The point size becomes layout pixels because drawing runs under the 72/96 scale; 9 pt
    // becomes 12 px, which the scale turns back into 9 points. A size below 1 is raised to 1.
    const double textSize = std::max(1, s.fontSize) * 96.0 / 72.0;
    constexpr double kBarcodeTextSize = 8 * 96.0 / 72.0;
    // One barcode module is barZoom layout pixels wide, never less than 1.
    const double module = std::max(1, s.barZoom);
    bool ok = true;
    for (qint64 index = 0; index < pages.pageCount() && ok; ++index) {
        // Saving and restoring around the scale keeps it from compounding from page to page.
        cairo_save(cr);
        cairo_scale(cr, kToPoints, kToPoints);
        const LabelPage page = pages.page(index);
        for (const LabelObject &object : page.objects) {
            const QByteArray text = object.text.toUtf8();
            if (object.kind == LabelObject::Kind::Text) {
                cairo_set_font_size(cr, textSize);
                // cairo_move_to sets the text baseline, so adding the text size puts the top of
                // the glyphs near the top of the rectangle.
                cairo_move_to(cr, object.rect.x(), object.rect.y() + textSize);
                cairo_show_text(cr, text.constData());
                continue;
            }
            const QByteArray data = pages.rows().value(object.row).barcode.toUtf8();
            zint_symbol *symbol = ZBarcode_Create();
            symbol->symbology = BARCODE_CODE128;
            symbol->input_mode = UNICODE_MODE;
            // Zint draws no digits; cairo writes them itself below the bars.
            symbol->show_hrt = 0;
            const int error = ZBarcode_Encode_and_Buffer_Vector(
                symbol, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()),
                0);
            // Results below ZINT_ERROR are warnings and are still drawn. On an error the symbol is
            // freed before the break, and ok = false also ends the page loop.
            if (error >= ZINT_ERROR || !symbol->vector) {
                ZBarcode_Delete(symbol);
                ok = false;
                break;
            }
            // Space of 1.2 digit heights is left under the bars, but the bars keep at least half
            // the rectangle: a 60 px rectangle gets 60 − 12.8 = 47.2 px of bars.
            const double barsHeight =
                std::max(object.rect.height() - kBarcodeTextSize * 1.2, object.rect.height() / 2);
            // Zint's vertical coordinates are divided by the symbol height to fit barsHeight; the
            // floor of 1 keeps the division away from zero.
            const double symbolHeight = std::max(1.0, double(symbol->vector->height));
            for (const zint_vector_rect *bar = symbol->vector->rectangles; bar; bar = bar->next)
                cairo_rectangle(cr, object.rect.x() + bar->x * module,
                                object.rect.y() + bar->y / symbolHeight * barsHeight,
                                bar->width * module, bar->height / symbolHeight * barsHeight);
            // A single fill paints every bar rectangle of the symbol at once.
            cairo_fill(cr);
            cairo_set_font_size(cr, kBarcodeTextSize);
            cairo_move_to(cr, object.rect.x(), object.rect.y() + barsHeight + kBarcodeTextSize);
            cairo_show_text(cr, text.constData());
            ZBarcode_Delete(symbol);
        }
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the PDF before the status is read, so errors from drawing or writing
    // show up in that status.
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication and the preview widget run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));

    const QList<LabelRow> rows = catalogue(10000);
    const LabelOptions options = allLines();
    // Five rounds, the project's print and cairo's print alternating.
    bench::compare(
        "labels_pdf", "none", 5, [&] { return printToPdf(rows, options, pdf); },
        [&] { return cairoPdf(rows, options, barePdf); });
    std::printf("peak_memory_kb labels_pdf_10000 %ld\n", peakKilobytes());

    // One item, 100,000 copies: the layout holds one row, the pages stream to the file.
    LabelOptions many = options;
    many.copies = 100000;
    QElapsedTimer timer;
    timer.start();
    const bool printed = printToPdf(catalogue(1), many, pdf);
    std::printf("# labels_pdf_100000 %s in %.1f s\n", printed ? "printed" : "failed",
                static_cast<double>(timer.nsecsElapsed()) / 1e9);
    std::printf("peak_memory_kb labels_pdf_100000 %ld\n", peakKilobytes());

    {
        // The preview is built from the same single-row, 100,000-copy layout; the scope destroys
        // the preview and the painter before output is flushed.
        const auto pages = LabelPages::build(LabelSettings::defaults(), catalogue(1), many);
        LabelPainter painter(pages.value());
        (void)painter.prepare();
        WidgetUi ui;
        timer.start();
        TLabelPreview preview(ui, painter);
        preview.show();
        // Events queued by show() are handled before the elapsed time is read.
        app.processEvents();
        std::printf("# preview_100000 shown in %.1f s\n",
                    static_cast<double>(timer.nsecsElapsed()) / 1e9);
        std::printf("peak_memory_kb preview_100000 %ld\n", peakKilobytes());
    }
    std::fflush(stdout);
    return 0;
}
