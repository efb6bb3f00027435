/*
 * Prints label pages to PDF and checks the files with outside tools: pdfinfo for page count and
 * size, pdftoppm to render them, and zbarimg to decode the barcodes. Each test builds LabelPages
 * and hands them to a LabelPainter. It calls prepare, which can refuse the pages, and only then
 * writePdf. Tests that render go through REQUIRE_TOOLS. The refusal tests need no tools.
 */
#include "backoffice/labels/labellayout.h"
#include "backoffice/labels/labelpainter.h"
#include "core/tests/support/verify.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Waits up to a minute. On timeout it returns an empty string and leaves exitCode untouched, which
// is why callers start it at -1. Only standard output is returned.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// All three tools must be found on the executable search path.
bool toolsPresent()
{
    for (const char *tool : {"pdfinfo", "pdftoppm", "zbarimg"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

LabelRow item(const QString &barcode, int number = 1)
{
    LabelRow row;
    row.barcode = barcode;
    row.goodsname = QStringLiteral("Tea ") + barcode;
    row.price = Money::fromInt(3);
    row.number = Money::fromInt(number);
    return row;
}

// One wide label a page, with room around the bars for a scanner's quiet zones.
LabelSettings scannable(const QString &type, int ratio)
{
    LabelSettings s = LabelSettings::defaults();
    s.pageWidthMm = 90;
    s.pageHeightMm = 32;
    s.leftOffset = 40;
    s.topOffset = 10;
    s.columns = 1;
    s.columnPitch = 0;
    s.barType = type;
    s.barHeight = 70;
    s.barRatio = ratio;
    s.barZoom = 2;
    return s;
}

} // namespace

// Outside CI a missing tool skips the test. With CI set the test fails, so a CI machine without
// the tools cannot pass by skipping.
#define REQUIRE_TOOLS()                                                                            \
    do {                                                                                           \
        if (!toolsPresent()) {                                                                     \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL("pdfinfo, pdftoppm and zbarimg are needed (scripts/setup installs them)");   \
            QSKIP("pdfinfo, pdftoppm or zbarimg missing");                                         \
        }                                                                                          \
    } while (false)

class TstLabelPrint : public QObject
{
    Q_OBJECT

private slots:
    void pdfHasOnePagePerRowOfLabelsAtTheExactSize();
    void printedBarcodesScan_data();
    void printedBarcodesScan();
    void unencodableBarcodeStopsBeforeAnyPage();
    void defaultLabelsScanInEveryColumn_data();
    void defaultLabelsScanInEveryColumn();
    void barcodeTooWideForItsLabelStops();
    void linesPastThePageAreNamed_data();
    void linesPastThePageAreNamed();
    void arialIsAMetricCompatibleFont();

private:
    // Shared by every test. Each test and data row uses its own file names, so outputs do not
    // overwrite each other.
    QTemporaryDir m_dir;
};

void TstLabelPrint::pdfHasOnePagePerRowOfLabelsAtTheExactSize()
{
    REQUIRE_TOOLS();
    // Quantities 4 and 3 with two copies give 14 labels, three to a page, so five pages.
    const auto pages = LabelPages::build(LabelSettings::defaults(),
                                         {item("6901234567892", 4), item("12345678", 3)},
                                         LabelOptions{2, true, true, true, true});
    QVERIFY_OK(pages);
    LabelPainter painter(pages.value());
    QVERIFY_OK(painter.prepare());
    const QString path = m_dir.filePath(QStringLiteral("labels.pdf"));
    const Status written = painter.writePdf(path);
    QVERIFY_OK(written);
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\n"))), qPrintable(info));
    // 104 mm x 19 mm, to the whole point the PDF writer keeps.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // 104 mm is 104 / 25.4 × 72 ≈ 294.8 points and 19 mm is about 53.9 points; half a point either
    // way is allowed.
    QVERIFY(qAbs(size.captured(1).toDouble() - 104 / 25.4 * 72) < 0.5);
    QVERIFY(qAbs(size.captured(2).toDouble() - 19 / 25.4 * 72) < 0.5);
    // The page is the label's own size, not a standard paper size.
    QVERIFY(!info.contains(QStringLiteral("A4")));
    QVERIFY(!info.contains(QStringLiteral("letter")));
}

// Each row gives the type setting, the data, the wide-to-narrow ratio and the line zbarimg prints.
// Twelve-digit EAN-13 data scans with the check digit 2 appended. Codabar data scans with A as its
// start and stop characters.
void TstLabelPrint::printedBarcodesScan_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QString>("scanned");
    QTest::newRow("EAN-13") << "CodeEAN13"
                            << "6901234567892" << 2 << "EAN-13:6901234567892";
    QTest::newRow("EAN-13 without check digit") << "CodeEAN13"
                                                << "690123456789" << 2 << "EAN-13:6901234567892";
    QTest::newRow("EAN-8") << "CodeEAN8"
                           << "96385074" << 2 << "EAN-8:96385074";
    QTest::newRow("UPC-A") << "CodeUPC_A"
                           << "036000291452" << 2 << "UPC-A:036000291452";
    QTest::newRow("Code 128 C") << "Code128C"
                                << "20161234" << 2 << "CODE-128:20161234";
    QTest::newRow("Code 128 B") << "Code128B"
                                << "Tea-42b" << 2 << "CODE-128:Tea-42b";
    QTest::newRow("GS1-128 name") << "CodeEAN128A"
                                  << "ABC123" << 2 << "CODE-128:ABC123";
    QTest::newRow("Code 39 ratio 2") << "Code39"
                                     << "SKU-42" << 2 << "CODE-39:SKU-42";
    QTest::newRow("Code 39 ratio 3") << "Code39"
                                     << "SKU-42" << 3 << "CODE-39:SKU-42";
    QTest::newRow("Code 39 of the dialog's CODE39") << "CODE39"
                                                    << "A1B2" << 2 << "CODE-39:A1B2";
    QTest::newRow("Interleaved 2 of 5 ratio 2") << "Code_2_5_interleaved"
                                                << "12345678" << 2 << "I2/5:12345678";
    QTest::newRow("Interleaved 2 of 5 ratio 3") << "Code_2_5_interleaved"
                                                << "12345678" << 3 << "I2/5:12345678";
    QTest::newRow("Codabar") << "CodeCodabar"
                             << "40156" << 2 << "Codabar:A40156A";
}

void TstLabelPrint::printedBarcodesScan()
{
    REQUIRE_TOOLS();
    QFETCH(QString, type);
    QFETCH(QString, data);
    QFETCH(int, ratio);
    QFETCH(QString, scanned);
    const auto pages = LabelPages::build(scannable(type, ratio), {item(data)}, LabelOptions());
    QVERIFY_OK(pages);
    LabelPainter painter(pages.value());
    const Status prepared = painter.prepare();
    QVERIFY_OK(prepared);
    // The data tag, with spaces turned to underscores, names this row's PDF and PNG.
    const QString stem =
        m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QVERIFY_OK(painter.writePdf(stem + QStringLiteral(".pdf")));
    int exitCode = -1;
    // With -singlefile, pdftoppm renders the one page at 300 dpi to stem.png, which zbarimg then
    // reads.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), stem + QStringLiteral(".pdf"), stem},
        &exitCode);
    QCOMPARE(exitCode, 0);
    // -q leaves only the decoded lines, and the -S options turn on UPC-A, Codabar and interleaved
    // 2 of 5 decoding.
    const QString decoded = run(QStringLiteral("zbarimg"),
                                {QStringLiteral("-q"), QStringLiteral("-Supca.enable=1"),
                                 QStringLiteral("-Scodabar.enable=1"),
                                 QStringLiteral("-Si25.enable=1"), stem + QStringLiteral(".png")})
                                .trimmed();
    QCOMPARE(decoded, scanned);
}

void TstLabelPrint::unencodableBarcodeStopsBeforeAnyPage()
{
    const auto pages =
        LabelPages::build(scannable(QStringLiteral("CodeEAN8"), 2),
                          {item("12345670"), item("TEA-9"), item("1234567")}, LabelOptions());
    // Building the pages succeeds even with "TEA-9" among the rows. prepare then fails, quoting
    // that code and naming EAN-8.
    QVERIFY_OK(pages);
    LabelPainter painter(pages.value());
    const Status prepared = painter.prepare();
    QVERIFY(!prepared.ok());
    QVERIFY2(prepared.error().contains(QStringLiteral("\"TEA-9\"")), qPrintable(prepared.error()));
    QVERIFY2(prepared.error().contains(QStringLiteral("EAN-8")), qPrintable(prepared.error()));
    // After a failed prepare, writePdf fails and no file is created.
    const QString path = m_dir.filePath(QStringLiteral("refused.pdf"));
    QVERIFY(!painter.writePdf(path).ok());
    QVERIFY(!QFile::exists(path));
}

void TstLabelPrint::defaultLabelsScanInEveryColumn_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("Code128C, the default") << "Code128C"
                                           << "CODE-128";
    QTest::newRow("EAN-13") << "CodeEAN13"
                            << "EAN-13";
}

// The delivered settings: 104 mm x 19 mm, three labels a row. Each label's own cell of the page,
// cut out alone, scans as its barcode, the third column's at the page's edge included.
void TstLabelPrint::defaultLabelsScanInEveryColumn()
{
    REQUIRE_TOOLS();
    QFETCH(QString, type);
    QFETCH(QString, symbol);
    LabelSettings settings = LabelSettings::defaults();
    settings.barType = type;
    const QStringList codes = {"6901234567892", "4006381333931", "9780201379624"};
    QList<LabelRow> rows;
    for (const QString &code : codes)
        rows << item(code);
    // One copy each of three rows fills the three columns of a single page.
    const auto pages =
        LabelPages::build(settings, rows, LabelOptions{1, true, false, false, false});
    QVERIFY_OK(pages);
    QCOMPARE(pages.value().pageCount(), qint64(1));
    LabelPainter painter(pages.value());
    const Status prepared = painter.prepare();
    QVERIFY_OK(prepared);
    QVERIFY(painter.linesPastThePage().isEmpty());
    // The bars and their quiet zones lie on the page and inside their label.
    const LabelPage page = pages.value().page(0);
    int barcodes = 0;
    for (const LabelObject &object : page.objects) {
        if (object.kind != LabelObject::Kind::Barcode)
            continue;
        ++barcodes;
        // fitOf gives the narrow bar's width, the bars' left edge and their width in page units,
        // 96 to the inch, as the minimumModuleMm conversion shows. cellOf gives the column's left
        // and right x. A quiet zone of ten modules on each side must stay inside the cell, and the
        // cell must stay on the page.
        const LabelPainter::BarFit fit = painter.fitOf(object);
        const auto cell = LabelLayout::cellOf(settings, object.column);
        QVERIFY(fit.module >= LabelPainter::minimumModuleMm / 25.4 * 96 - 1e-9);
        QVERIFY(fit.module <= 1);
        QVERIFY(fit.left >= object.rect.x());
        QVERIFY(fit.left - 10 * fit.module >= cell.first - 1e-9);
        QVERIFY(fit.left + fit.width + 10 * fit.module <= cell.second + 1e-9);
        QVERIFY(cell.second <= LabelLayout::pageWidthUnits(settings) + 1e-9);
    }
    QCOMPARE(barcodes, 3);
    const QString stem = m_dir.filePath(QStringLiteral("default-") + type);
    QVERIFY_OK(painter.writePdf(stem + QStringLiteral(".pdf")));
    int exitCode = -1;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), stem + QStringLiteral(".pdf"), stem},
        &exitCode);
    QCOMPARE(exitCode, 0);
    QImage image(stem + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    // Pixels per page unit in the 600 dpi render, about 600 / 96 = 6.25, taken from the rendered
    // width.
    const double scale = image.width() / LabelLayout::pageWidthUnits(settings);
    for (int column = 0; column < 3; ++column) {
        const auto cell = LabelLayout::cellOf(settings, column);
        // Each cut spans one label's cell at full height, so zbarimg sees only that column's
        // barcode.
        const QRect cut(qRound(cell.first * scale), 0, qRound((cell.second - cell.first) * scale),
                        image.height());
        const QString file = stem + QStringLiteral("-%1.png").arg(column);
        QVERIFY(image.copy(cut).save(file));
        const QString decoded =
            run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file}).trimmed();
        QCOMPARE(decoded, symbol + u':' + codes.at(column));
    }
}

// A barcode no label column can hold at the narrowest bars stops the print, naming it.
void TstLabelPrint::barcodeTooWideForItsLabelStops()
{
    LabelSettings settings = LabelSettings::defaults();
    settings.barType = QStringLiteral("Code39");
    // "A1" lands in column 0 and the long code in column 1.
    const auto pages =
        LabelPages::build(settings, {item("A1"), item("ABCDEFGHIJKLM")}, LabelOptions());
    QVERIFY_OK(pages);
    LabelPainter painter(pages.value());
    const Status prepared = painter.prepare();
    QVERIFY(!prepared.ok());
    QVERIFY2(prepared.error().contains(QStringLiteral("\"ABCDEFGHIJKLM\"")),
             qPrintable(prepared.error()));
    // 37.0 mm matches 140 units, the default column pitch, at 96 units to the inch: 140 / 96 ×
    // 25.4 ≈ 37.04.
    QVERIFY2(prepared.error().contains(QStringLiteral("column 1 leaves 37.0 mm")),
             qPrintable(prepared.error()));
    // After the failure the painter reports it is not prepared, and writePdf refuses.
    QVERIFY(!painter.prepared());
    const QString path = m_dir.filePath(QStringLiteral("too-wide.pdf"));
    QVERIFY(!painter.writePdf(path).ok());
    QVERIFY(!QFile::exists(path));
    // A wider page and pitch hold it.
    settings.pageWidthMm = 200;
    settings.columnPitch = 240;
    const auto wide = LabelPages::build(settings, {item("ABCDEFGHIJKLM")}, LabelOptions());
    LabelPainter widePainter(wide.value());
    QVERIFY2(widePainter.prepare().ok(), qPrintable(widePainter.prepare().error()));
}

void TstLabelPrint::linesPastThePageAreNamed_data()
{
    // Page height in units is heightMm / 25.4 × 96, about 71.8 at 19 mm. Names come back in the
    // order of the label's lines.
    QTest::addColumn<int>("heightMm");
    QTest::addColumn<QStringList>("past");
    // Name 0-16, barcode 16-56, then 16 units a line: PRICE, VIP PRICE, SPEC, TITEL.
    QTest::newRow("19 mm") << 19 << QStringList({"VIP PRICE", "SPEC", "TITEL"});
    QTest::newRow("24 mm") << 24 << QStringList({"SPEC", "TITEL"});
    QTest::newRow("32 mm") << 32 << QStringList();
    QTest::newRow("12 mm") << 12 << QStringList({"Barcode", "PRICE", "VIP PRICE", "SPEC", "TITEL"});
}

void TstLabelPrint::linesPastThePageAreNamed()
{
    QFETCH(int, heightMm);
    QFETCH(QStringList, past);
    LabelSettings settings = LabelSettings::defaults();
    settings.pageHeightMm = heightMm;
    const auto pages =
        LabelPages::build(settings, {item("12345678")}, LabelOptions{1, true, true, true, true});
    QVERIFY_OK(pages);
    LabelPainter painter(pages.value());
    QVERIFY_OK(painter.prepare());
    QCOMPARE(painter.linesPastThePage(), past);
    // The message gives the page height in mm and quotes the last line that falls past it.
    if (!past.isEmpty()) {
        const QString text = LabelPainter::linesPastThePageText(heightMm, past);
        QVERIFY(text.contains(QStringLiteral("%1 mm").arg(heightMm)));
        QVERIFY(text.contains(QStringLiteral("\"%1\"").arg(past.last())));
    }
}

void TstLabelPrint::arialIsAMetricCompatibleFont()
{
    // The default label font is "Arial"; fontconfig stands a free font of the same widths in.
    const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    // QFontInfo reports the family actually matched for "Arial". Outside CI another family skips
    // the test; with CI set the comparison below fails instead.
    if (!qEnvironmentVariableIsSet("CI") && family != QStringLiteral("Liberation Sans"))
        QSKIP("fonts-liberation2 is not installed (scripts/setup installs it)");
    QCOMPARE(family, QStringLiteral("Liberation Sans"));
}

QTEST_MAIN(TstLabelPrint)
#include "tst_labelprint.moc"
