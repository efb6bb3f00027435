// Building and rendering 10,000 labels to PDF (layout, barcodes and painting) against libzint
// alone encoding the same 10,000 barcodes, alternating the two; then the peak memory, and the
// same for a print of 100,000 labels, whose pages are made one at a time, to PDF and in the
// window's preview of large prints.

#include "backoffice/labels/labellayout.h"
#include "backoffice/labels/labelpainter.h"
#include "backoffice/ui/tlabelpreview.h"
#include "bench/benchcompare.h"
#include "core/ui/ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <zint.h>

#include <cstdio>

namespace {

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
        row.barcode = QStringLiteral("69%1").arg(i, 10, 10, QLatin1Char('0'));
        row.goodsname = QStringLiteral("Green tea, loose leaf %1").arg(i);
        row.guige = QStringLiteral("250g");
        row.price = Money::fromInt(12 + i % 50);
        row.memberPrice = Money::fromInt(11 + i % 50);
        rows.append(row);
    }
    return rows;
}

LabelOptions allLines()
{
    LabelOptions options;
    options.showPrice = true;
    options.showMemberPrice = true;
    options.showSpec = true;
    return options;
}

bool printToPdf(const QList<LabelRow> &rows, const LabelOptions &options, const QString &path)
{
    const auto pages = LabelPages::build(LabelSettings::defaults(), rows, options);
    if (!pages.ok())
        return false;
    LabelPainter painter(pages.value());
    return painter.prepare().ok() && painter.writePdf(path).ok();
}

bool zintAlone(const QList<LabelRow> &rows)
{
    for (const LabelRow &row : rows) {
        zint_symbol *symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_CODE128;
        symbol->input_mode = UNICODE_MODE;
        symbol->show_hrt = 0;
        const QByteArray bytes = row.barcode.toUtf8();
        const int error = ZBarcode_Encode_and_Buffer_Vector(
            symbol, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()),
            0);
        ZBarcode_Delete(symbol);
        if (error >= ZINT_ERROR)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));

    const QList<LabelRow> rows = catalogue(10000);
    const LabelOptions options = allLines();
    bench::compare(
        "labels_pdf_10000", "none", 5, [&] { return printToPdf(rows, options, pdf); },
        [&] { return zintAlone(rows); });
    std::printf("peak_memory_kb labels_pdf_10000 %ld\n", peakKilobytes());

    // One item, 100,000 copies: the layout holds one row, the pages stream to the file.
    LabelOptions many = options;
    many.copies = 100000;
    QElapsedTimer timer;
    timer.start();
    const bool printed = printToPdf(catalogue(1), many, pdf);
    std::printf("# labels_pdf_100000 %s in %.1f s\n", printed ? "printed" : "failed",
                timer.nsecsElapsed() / 1e9);
    std::printf("peak_memory_kb labels_pdf_100000 %ld\n", peakKilobytes());

    {
        const auto pages = LabelPages::build(LabelSettings::defaults(), catalogue(1), many);
        LabelPainter painter(pages.value());
        (void)painter.prepare();
        WidgetUi ui;
        timer.start();
        TLabelPreview preview(ui, painter);
        preview.show();
        app.processEvents();
        std::printf("# preview_100000 shown in %.1f s\n", timer.nsecsElapsed() / 1e9);
        std::printf("peak_memory_kb preview_100000 %ld\n", peakKilobytes());
    }
    std::fflush(stdout);
    return 0;
}
