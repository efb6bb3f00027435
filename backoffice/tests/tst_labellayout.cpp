/*
 * Checks how label rows become pages of placed objects, how label settings are read from
 * AppOpt.ini, and how barcode types are looked up and encoded. Layout tests build LabelPages from
 * LabelRow lists, LabelOptions and LabelSettings. They then pick one label's objects out of a page
 * by x position. Settings tests write AppOpt.ini into a temporary program folder and call
 * LabelSettingsFile::load. init removes that file before each test, so a test sees a settings file
 * only when it writes one.
 */
#include "backoffice/labels/labellayout.h"
#include "backoffice/labels/labelsettings.h"
#include "backoffice/labels/labelsymbology.h"
#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"
#include "core/tests/support/files.h"
#include "core/tests/support/verify.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The price is always 12.5 and the name is "Item " plus the barcode. The quantity is parsed as
// money, so it may carry decimals such as "1.5".
LabelRow item(const QString &barcode, const QString &number = QStringLiteral("1"))
{
    LabelRow row;
    row.barcode = barcode;
    row.goodsname = QStringLiteral("Item ") + barcode;
    row.price = Money::parse(QStringLiteral("12.5")).value();
    row.number = Money::parse(number).value();
    return row;
}

// A build error aborts the whole test run, so this helper is only for settings that must build.
// columnsBelowOneBuildNothing calls LabelPages::build itself to see the error.
LabelPages pagesOf(const QList<LabelRow> &rows, const LabelOptions &options,
                   const LabelSettings &settings = LabelSettings::defaults())
{
    auto pages = LabelPages::build(settings, rows, options);
    if (!pages.ok())
        qFatal("%s", qPrintable(pages.error()));
    return pages.value();
}

// A label's text lines start at its column's x and its barcode starts four units to the right, so
// these two x values gather one label's objects in the order the page lists them. With defaults
// the text x values are 10, 150 and 290.
QList<LabelObject> objectsOfColumn(const LabelPage &page, double textX)
{
    QList<LabelObject> objects;
    for (const LabelObject &object : page.objects) {
        if (object.rect.x() == textX || object.rect.x() == textX + 4)
            objects.append(object);
    }
    return objects;
}

} // namespace

class TstLabelLayout : public QObject
{
    Q_OBJECT

private slots:
    // Removing AppOpt.ini here keeps a file written by one test from reaching the next, and lets
    // missingFilePrintsWithDefaults find none.
    void init()
    {
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path());
        QFile::remove(m_dir.filePath(QStringLiteral("AppOpt.ini")));
    }
    // Resets the program folder to empty before the temporary directory goes away with the test
    // object.
    void cleanupTestCase() { setProgramFolder({}); }

    void pagesHoldOneRowOfLabelsEach_data();
    void pagesHoldOneRowOfLabelsEach();
    void labelCountRoundsHalvesToEven_data();
    void labelCountRoundsHalvesToEven();
    void defaultsPlaceThreeLabelsOnAPage();
    void optionalLinesFollowTheBarcode();
    void emptyMemberPriceKeepsItsLine();
    void lineGapIsNotRounded();
    void columnsBelowOneBuildNothing();
    void manyLabelsAreLaidOutOnlyWhenAsked();

    void missingFilePrintsWithDefaults();
    void settingsConvert();
    void badValueKeepsNothingOfTheRead_data();
    void badValueKeepsNothingOfTheRead();
    void emptyRatioAndZoomHaveTheirOwnDefaults();

    void typeNamesCompareExactly_data();
    void typeNamesCompareExactly();
    void unencodableBarcodeNamesItAndTheType();
    void ratioShapesTwoWidthBars();

private:
    // The bytes are written exactly as given, so a test controls line endings and section order.
    Status writeAppOpt(const QByteArray &bytes) const
    {
        return writeFile(m_dir.filePath(QStringLiteral("AppOpt.ini")), bytes);
    }

    QTemporaryDir m_dir;
};

// Each row gives each item's quantity, the copies, the barcodes expected on each page, and the row
// of every label in print order. Five items of one with two copies give ten labels, with each
// row's copies next to each other, three to a page: 3, 3, 3 and 1.
void TstLabelLayout::pagesHoldOneRowOfLabelsEach_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QList<int>>("perPage");
    QTest::addColumn<QList<int>>("rowsInOrder");
    QTest::newRow("five items, two copies")
        << QStringList{"1", "1", "1", "1", "1"} << 2 << QList<int>{3, 3, 3, 1}
        << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    QTest::newRow("six labels, two full pages")
        << QStringList{"3", "3"} << 1 << QList<int>{3, 3} << QList<int>{0, 0, 0, 1, 1, 1};
    // The first item has quantity 0 and gets no label, so the single label on the single page
    // belongs to row 1.
    QTest::newRow("quantity 0 gives none")
        << QStringList{"0", "1"} << 1 << QList<int>{1} << QList<int>{1};
    QTest::newRow("no copies, no page")
        << QStringList{"2", "1"} << 0 << QList<int>{} << QList<int>{};
}

// Each label has one barcode object. Counting them per page and collecting their rows checks both
// the split into pages and the label order across pages.
void TstLabelLayout::pagesHoldOneRowOfLabelsEach()
{
    QFETCH(QStringList, numbers);
    QFETCH(int, copies);
    QFETCH(QList<int>, perPage);
    QFETCH(QList<int>, rowsInOrder);
    QList<LabelRow> rows;
    for (int i = 0; i < numbers.size(); ++i)
        rows.append(item(QString::number(1000 + i), numbers[i]));
    LabelOptions options;
    options.copies = copies;
    const LabelPages pages = pagesOf(rows, options);
    QCOMPARE(pages.labelCount(), qint64(rowsInOrder.size()));
    QCOMPARE(pages.pageCount(), qint64(perPage.size()));
    QList<int> seenRows;
    for (qint64 p = 0; p < pages.pageCount(); ++p) {
        const LabelPage page = pages.page(p);
        int barcodes = 0;
        for (const LabelObject &object : page.objects) {
            if (object.kind == LabelObject::Kind::Barcode) {
                ++barcodes;
                seenRows.append(object.row);
                QCOMPARE(object.text, rows[object.row].barcode);
            }
        }
        QCOMPARE(barcodes, perPage[int(p)]);
    }
    QCOMPARE(seenRows, rowsInOrder);
    // Asking for the page one past the last gives an empty page rather than an error.
    QVERIFY(pages.page(pages.pageCount()).objects.isEmpty());
}

// The count is copies times quantity, rounded half to even once on the product. Three copies of
// 1.5 make 4.5, which gives 4, not 3 × 2. A negative product gives none.
void TstLabelLayout::labelCountRoundsHalvesToEven_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("number");
    QTest::addColumn<qint64>("count");
    QTest::newRow("1.5 gives 2") << 1 << "1.5" << qint64(2);
    QTest::newRow("2.5 gives 2") << 1 << "2.5" << qint64(2);
    QTest::newRow("3.5 gives 4") << 1 << "3.5" << qint64(4);
    QTest::newRow("0.5 gives none") << 1 << "0.5" << qint64(0);
    QTest::newRow("3 copies of 1.5") << 3 << "1.5" << qint64(4);
    QTest::newRow("negative gives none") << 2 << "-3" << qint64(0);
    QTest::newRow("0 copies") << 0 << "7" << qint64(0);
}

void TstLabelLayout::labelCountRoundsHalvesToEven()
{
    QFETCH(int, copies);
    QFETCH(QString, number);
    QFETCH(qint64, count);
    QCOMPARE(LabelLayout::labelCount(copies, Money::parse(number).value()), count);
}

void TstLabelLayout::defaultsPlaceThreeLabelsOnAPage()
{
    const LabelSettings s = LabelSettings::defaults();
    QCOMPARE(s.pageWidthMm, 104);
    QCOMPARE(s.pageHeightMm, 19);
    QCOMPARE(s.columns, 3);
    LabelOptions options;
    options.showPrice = true;
    const LabelPages pages = pagesOf({item("111", "3")}, options);
    QCOMPARE(pages.pageCount(), qint64(1));
    const LabelPage page = pages.page(0);
    // With defaults and showPrice, each label has three objects: the name from 0 to 16, the
    // barcode from 16 to 56 starting four units in, and the price from 56. Quantity 3 fills the
    // three columns, which are 140 apart.
    for (double x : {10.0, 150.0, 290.0}) {
        const QList<LabelObject> column = objectsOfColumn(page, x);
        QCOMPARE(column.size(), 3);
        QCOMPARE(column[0].kind, LabelObject::Kind::Text);
        QCOMPARE(column[0].rect, QRectF(x, 0, 100, 16));
        QCOMPARE(column[0].text, QStringLiteral("Item 111"));
        QCOMPARE(column[1].kind, LabelObject::Kind::Barcode);
        QCOMPARE(column[1].rect.x(), x + 4);
        QCOMPARE(column[1].rect.top(), 16.0);
        QCOMPARE(column[1].rect.bottom(), 56.0);
        QCOMPARE(column[2].rect, QRectF(x, 56, 100, 16));
        QCOMPARE(column[2].text, QStringLiteral("PRICE 12.50"));
    }
}

void TstLabelLayout::optionalLinesFollowTheBarcode()
{
    LabelSettings settings = LabelSettings::defaults();
    settings.topOffset = 5;
    settings.title = QStringLiteral("Corner Shop");
    LabelRow row = item("222", "2");
    row.guige = QStringLiteral("500g");
    row.memberPrice = Money::parse(QStringLiteral("9.995")).value();
    LabelOptions options;
    options.showMemberPrice = true;
    options.showSpec = true;
    options.showTitle = true;
    // Quantity 2 fills only the first two columns, and topOffset 5 moves every line down by 5.
    const LabelPage page = pagesOf({row}, options, settings).page(0);
    const QList<LabelObject> second = objectsOfColumn(page, 150);
    QCOMPARE(second.size(), 5);
    // No price line: the member price sits right under the barcode, in its own column.
    QCOMPARE(second[2].rect, QRectF(150, 5 + 56, 100, 16));
    // A member price of 9.995 is shown rounded to two places.
    QCOMPARE(second[2].text, QStringLiteral("VIP 10.00"));
    // Each further line lies 16 below the one before it: 61, 77 and 93 once the offset is added.
    QCOMPARE(second[3].rect, QRectF(150, 5 + 72, 100, 16));
    QCOMPARE(second[3].text, QStringLiteral("Spec 500g"));
    QCOMPARE(second[4].rect, QRectF(150, 5 + 88, 100, 16));
    QCOMPARE(second[4].text, QStringLiteral("Corner Shop"));
    QVERIFY(objectsOfColumn(page, 290).isEmpty());
}

// With no member price set, the line keeps its place at 56 with empty text, so the spec line stays
// at 72. An empty spec still prints its "Spec " prefix.
void TstLabelLayout::emptyMemberPriceKeepsItsLine()
{
    LabelRow row = item("333");
    LabelOptions options;
    options.showMemberPrice = true;
    options.showSpec = true;
    const QList<LabelObject> column = objectsOfColumn(pagesOf({row}, options).page(0), 10);
    QCOMPARE(column.size(), 4);
    QCOMPARE(column[2].text, QString());
    QCOMPARE(column[2].rect, QRectF(10, 56, 100, 16));
    QCOMPARE(column[3].text, QStringLiteral("Spec "));
    QCOMPARE(column[3].rect.top(), 72.0);
}

// lineGap is added between the name and the barcode, and again after the barcode, without
// rounding. The barcode starts at 16 + 2.5 = 18.5 and the price at 16 + 2.5 + 40 + 2.5 = 61.
void TstLabelLayout::lineGapIsNotRounded()
{
    LabelSettings settings = LabelSettings::defaults();
    settings.lineGap = 2.5;
    LabelOptions options;
    options.showPrice = true;
    const QList<LabelObject> column =
        objectsOfColumn(pagesOf({item("444")}, options, settings).page(0), 10);
    QCOMPARE(column[1].rect.top(), 18.5);
    QCOMPARE(column[2].rect.top(), 16 + 2.5 + 40 + 2.5);
}

// Zero columns make build fail with its own message, not the message for an unreadable settings
// file.
void TstLabelLayout::columnsBelowOneBuildNothing()
{
    LabelSettings settings = LabelSettings::defaults();
    settings.columns = 0;
    const auto pages = LabelPages::build(settings, {item("555")}, LabelOptions());
    QVERIFY(!pages.ok());
    QCOMPARE(pages.error(), LabelLayout::columnsBelowOneText());
    QVERIFY(pages.error() != LabelSettingsFile::readErrorText());
}

// Quantities 100, 0 and 1 with 1000 copies give 100000 + 0 + 1000 = 101000 labels, so 33667 pages
// of three. Row 0 fills labels 0 to 99999. Page 33333 starts at label 99999, which is row 0. Page
// 33334 starts at label 100002, which is row 2. Without showPrice each label has two objects.
void TstLabelLayout::manyLabelsAreLaidOutOnlyWhenAsked()
{
    LabelOptions options;
    options.copies = 1000;
    const LabelPages pages = pagesOf({item("1", "100"), item("2", "0"), item("3", "1")}, options);
    QCOMPARE(pages.labelCount(), qint64(101000));
    QCOMPARE(pages.pageCount(), qint64(33667));
    const LabelPage last = pages.page(pages.pageCount() - 1);
    QCOMPARE(last.objects.size(), 4); // 101000 = 3 x 33666 + 2: two labels of two objects
    QCOMPARE(last.objects.back().row, 2);
    QCOMPARE(pages.page(33333).objects.front().row, 0);
    QCOMPARE(pages.page(33334).objects.front().row, 2);
}

// With no AppOpt.ini, load succeeds and returns the default values.
void TstLabelLayout::missingFilePrintsWithDefaults()
{
    const auto settings = LabelSettingsFile::load();
    QVERIFY_OK(settings);
    QCOMPARE(settings.value().pageWidthMm, 104);
    QCOMPARE(settings.value().pageHeightMm, 19);
    QCOMPARE(settings.value().columns, 3);
    QCOMPARE(settings.value().columnPitch, 140);
    QCOMPARE(settings.value().barHeight, 40);
    QCOMPARE(settings.value().barType, QStringLiteral("Code128C"));
    QCOMPARE(settings.value().fontName, QStringLiteral("Arial"));
    QCOMPARE(settings.value().lineHeight, 16);
}

// PageW, PageH, PageL, PageT, LanJu and BarcodeH are multiplied by ten and rounded half to even.
// PageH=3.35 gives 33.5 and so 34, and PageL=0.45 gives 4.5 and so 4. BarcodeRatio and BarcodeZoon
// are rounded without scaling: 2.5 gives 2 and 1.5 gives 2. rowju keeps its fraction.
void TstLabelLayout::settingsConvert()
{
    QVERIFY_OK(writeAppOpt("[PrintBarCode]\r\nPageW=1.25\r\nPageH=3.35\r\nPageL=0.45\r\nPageT=2\r\n"
                           "Lanshu=2\r\nLanJu=5.5\r\nBcType=CodeEAN13\r\nBarcodeH=2.5\r\n"
                           "BarcodeRatio=2.5\r\nBarcodeZoon=1.5\r\n"
                           "[PrintBiaoqian]\r\ntaitou=Shop\r\nrowju=1.25\r\nziti=DejaVu Sans\r\n"
                           "zihao=9\r\nRowX=120\r\nRowY=14\r\n"));
    const auto read = LabelSettingsFile::load();
    QVERIFY_OK(read);
    const LabelSettings &s = read.value();
    QCOMPARE(s.pageWidthMm, 12); // 12.5 goes to the even 12
    QCOMPARE(s.pageHeightMm, 34);
    QCOMPARE(s.leftOffset, 4);
    QCOMPARE(s.topOffset, 20);
    QCOMPARE(s.columns, 2);
    QCOMPARE(s.columnPitch, 55);
    QCOMPARE(s.barType, QStringLiteral("CodeEAN13"));
    QCOMPARE(s.barHeight, 25);
    QCOMPARE(s.barRatio, 2);
    QCOMPARE(s.barZoom, 2);
    QCOMPARE(s.title, QStringLiteral("Shop"));
    QCOMPARE(s.lineGap, 1.25);
    QCOMPARE(s.fontName, QStringLiteral("DejaVu Sans"));
    QCOMPARE(s.fontSize, 9);
    QCOMPARE(s.lineWidth, 120);
    QCOMPARE(s.lineHeight, 14);
}

// Any single bad value makes the whole load fail with the read error, so no partly read settings
// come back. This holds for a bad value in the second section too. A decimal column count and a
// decimal comma count as bad values.
void TstLabelLayout::badValueKeepsNothingOfTheRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("page width a word") << QByteArray("[PrintBarCode]\r\nPageW=wide\r\n");
    // An empty page width fails, while the empty ratio and zoom in
    // emptyRatioAndZoomHaveTheirOwnDefaults load.
    QTest::newRow("page width empty") << QByteArray("[PrintBarCode]\r\nPageW=\r\n");
    QTest::newRow("columns a decimal") << QByteArray("[PrintBarCode]\r\nPageW=5\r\nLanshu=2.5\r\n");
    QTest::newRow("font size at the end")
        << QByteArray("[PrintBarCode]\r\nPageW=5\r\n[PrintBiaoqian]\r\nzihao=big\r\n");
    QTest::newRow("decimal comma") << QByteArray("[PrintBarCode]\r\nBarcodeH=4,5\r\n");
    QTest::newRow("far too large") << QByteArray("[PrintBarCode]\r\nLanJu=99999999999\r\n");
}

void TstLabelLayout::badValueKeepsNothingOfTheRead()
{
    QFETCH(QByteArray, file);
    QVERIFY_OK(writeAppOpt(file));
    const auto read = LabelSettingsFile::load();
    QVERIFY(!read.ok());
    QCOMPARE(read.error(), LabelSettingsFile::readErrorText());
}

// An empty BarcodeRatio loads as 2 and an empty BarcodeZoon as 1, while an empty PageW is a read
// error.
void TstLabelLayout::emptyRatioAndZoomHaveTheirOwnDefaults()
{
    QVERIFY_OK(writeAppOpt("[PrintBarCode]\r\nBarcodeRatio=\r\nBarcodeZoon=\r\n"));
    const auto read = LabelSettingsFile::load();
    QVERIFY_OK(read);
    QCOMPARE(read.value().barRatio, 2);
    QCOMPARE(read.value().barZoom, 1);
}

// Names match case-sensitively. A name not in the table, such as "code128c" or an empty one, gives
// the Code 39 symbology.
void TstLabelLayout::typeNamesCompareExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("EAN-13") << "CodeEAN13"
                            << "EAN-13";
    QTest::newRow("Code 128 C") << "Code128C"
                                << "Code 128, code set C";
    QTest::newRow("dialog's CODE39") << "CODE39"
                                     << "Code 39";
    QTest::newRow("lower case") << "code128c"
                                << "Code 39";
    QTest::newRow("empty") << ""
                           << "Code 39";
    QTest::newRow("interleaved") << "Code_2_5_interleaved"
                                 << "Interleaved 2 of 5";
}

void TstLabelLayout::typeNamesCompareExactly()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QCOMPARE(LabelSymbologies::of(name).descriptionText(), description);
    QCOMPARE(LabelSymbologies::all().size(), 23);
}

// Encoding fails for data outside the symbology's characters, and for an EAN-13 whose last digit
// is not the check digit. The error quotes the data and names the type. 6901234567892 has the
// right check digit. Code39 rejects lower case, which Code39Extended encodes.
void TstLabelLayout::unencodableBarcodeNamesItAndTheType()
{
    const auto bars =
        encodeBars(LabelSymbologies::of(QStringLiteral("CodeEAN13")), QStringLiteral("12AB"), 2);
    QVERIFY(!bars.ok());
    QVERIFY2(bars.error().contains(QStringLiteral("12AB")), qPrintable(bars.error()));
    QVERIFY2(bars.error().contains(QStringLiteral("EAN-13")), qPrintable(bars.error()));
    const auto wrongCheck = encodeBars(LabelSymbologies::of(QStringLiteral("CodeEAN13")),
                                       QStringLiteral("6901234567891"), 2);
    QVERIFY(!wrongCheck.ok());
    QVERIFY_OK(encodeBars(LabelSymbologies::of(QStringLiteral("CodeEAN13")),
                          QStringLiteral("6901234567892"), 2));
    QVERIFY(
        !encodeBars(LabelSymbologies::of(QStringLiteral("Code39")), QStringLiteral("abc"), 2).ok());
    QVERIFY_OK(encodeBars(LabelSymbologies::of(QStringLiteral("Code39Extended")),
                          QStringLiteral("abc"), 2));
}

// The ratio sets a wide element's width in narrow units. "A1" with its two guard characters at
// ratio 2 is 4 × (3 × 2 + 6) + 3 = 51 units, and at ratio 3 it is 63. Ratio 1 draws as 2 and ratio
// 7 as 3.
void TstLabelLayout::ratioShapesTwoWidthBars()
{
    const LabelSymbology &code39 = LabelSymbologies::of(QStringLiteral("Code39"));
    const auto two = encodeBars(code39, QStringLiteral("A1"), 2);
    const auto three = encodeBars(code39, QStringLiteral("A1"), 3);
    QVERIFY_OK(two);
    QVERIFY_OK(three);
    // Four characters with the guards, each of three wide and six narrow elements and a gap.
    QCOMPARE(two.value().width, 4 * (3 * 2 + 6) + 3.0);
    QCOMPARE(three.value().width, 4 * (3 * 3 + 6) + 3.0);
    QCOMPARE(encodeBars(code39, QStringLiteral("A1"), 1).value().width, two.value().width);
    QCOMPARE(encodeBars(code39, QStringLiteral("A1"), 7).value().width, three.value().width);
}

QTEST_GUILESS_MAIN(TstLabelLayout)
#include "tst_labellayout.moc"
