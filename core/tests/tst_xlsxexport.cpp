/*
 * Checks the export of a query's rows to an xlsx workbook: exportXlsx runs a Statement on a test
 * database of each engine, writes the columns a GridColumns list names, and reports progress
 * through a callback that can stop it. Each written file is read back with XlsxReader to check the
 * row count, header texts, masked cells, number formats and the export-only column. Further tests
 * cover withXlsxSuffix, that a cancelled export or a failing query leaves no file and leaves an
 * earlier file untouched, and that the reader refuses a file that is no zip and a file that is
 * missing.
 */
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/xlsx/xlsxexport.h"
#include "core/xlsx/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Five columns in this order, so column 2 is cost, the one the masking tests look at; cost and
// price carry the "#.00" format, and kind is ExportOnly yet is still written as column 4.
GridColumns goodsColumns(bool costMasked)
{
    GridColumn barcode{"barcode", "Barcode"};
    GridColumn name{"goodsname", "Description"};
    GridColumn cost{"INprice", "Cost Price", "#.00"};
    cost.masked = costMasked;
    GridColumn price{"price", "Selling price", "#.00"};
    GridColumn kind{"ProKindId", "ProKindId"};
    kind.visibility = GridColumn::Visibility::ExportOnly;
    return {barcode, name, cost, price, kind};
}

Statement goodsList()
{
    // Sorted by barcode, so sheet row 1 holds the lowest barcode; rows whose barcode equals the
    // bound :pseudo value are left out.
    return Statement("goods list",
                     "SELECT barcode, goodsname, INprice, price, ProKindId FROM "
                     "base_table WHERE barcode <> :pseudo ORDER BY barcode",
                     {{":pseudo", "0x00"}});
}

QStringList folderEntries(const QString &folder)
{
    // Files only, without "." and "..", so any file an export leaves beside its target shows up.
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

class TstXlsxExport : public QObject
{
    Q_OBJECT

private slots:
    void suffix_data();
    void suffix();
    void everyRowReadBack_data() { TestDatabase::addEngineRows(); }
    void everyRowReadBack();
    void showsWhatTheGridShows_data() { TestDatabase::addEngineRows(); }
    void showsWhatTheGridShows();
    void cancelLeavesNoFile_data() { TestDatabase::addEngineRows(); }
    void cancelLeavesNoFile();
    void failedReadLeavesNoFile();
    void readerRefusesWhatIsNoWorkbook();
};

void TstXlsxExport::suffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // The suffix is added unless the name already ends in ".xlsx" in any letter case; ".xls" does
    // not count, a dot in a folder name does not count, and an empty name from a cancelled dialog
    // stays empty.
    QTest::newRow("bare name") << "/tmp/goods"
                               << "/tmp/goods.xlsx";
    QTest::newRow("has it") << "/tmp/goods.xlsx"
                            << "/tmp/goods.xlsx";
    QTest::newRow("has it in capitals") << "/tmp/goods.XLSX"
                                        << "/tmp/goods.XLSX";
    QTest::newRow("old suffix") << "/tmp/goods.xls"
                                << "/tmp/goods.xls.xlsx";
    QTest::newRow("dot in the folder") << "/tmp/a.xlsx/goods"
                                       << "/tmp/a.xlsx/goods.xlsx";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TstXlsxExport::suffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(withXlsxSuffix(chosen), expected);
    QCOMPARE(xlsxFilter(), QString("Microsoft Excel (*.xlsx)"));
}

void TstXlsxExport::everyRowReadBack()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // Builds 100000 items with barcode prefix "69"; read back below, the first is 690000001 and
    // the last 690100000.
    QVERIFY_OK(CatalogueBuilder(t.db()).items(100000, "69"));
    QTemporaryDir dir;
    const QString file = dir.filePath("goods.xlsx");
    qlonglong lastTotal = 0;
    int calls = 0;
    XlsxExportOptions options;
    // Keeps the last total and counts calls; returning true lets the export go on.
    options.progress = [&](qlonglong, qlonglong total) {
        lastTotal = total;
        ++calls;
        return true;
    };
    auto written = exportXlsx(t.db(), goodsList(), goodsColumns(true), file, options);
    QVERIFY_OK(written);
    QCOMPARE(written.value(), 100000);
    QCOMPARE(lastTotal, 100000);
    // More than one call shows progress is reported along the way, not only once.
    QVERIFY(calls > 1);
    // Only the finished file is in the folder, so nothing temporary was left.
    QCOMPARE(folderEntries(dir.path()), QStringList{"goods.xlsx"});

    auto sheet = XlsxReader::readSheet(file);
    QVERIFY_OK(sheet);
    const XlsxSheet &s = sheet.value();
    // One header row plus 100000 data rows.
    QCOMPARE(s.rows.size(), 100001);
    QCOMPARE(s.rowTexts(0),
             QStringList({"Barcode", "Description", "Cost Price", "Selling price", "ProKindId"}));
    QCOMPARE(s.cell(1, 0), QString("690000001"));
    QCOMPARE(s.cell(100000, 0), QString("690100000"));
    QCOMPARE(s.cell(100000, 1), QString("Item 100000"));
    int masked = 0;
    // Cost is masked, so each data row's cost cell must read "***".
    for (int r = 1; r < s.rows.size(); ++r)
        masked += s.cell(r, 2) == QLatin1String("***");
    QCOMPARE(masked, 100000);
    QCOMPARE(s.cell(100000, 3).toDouble(), 2000.0);
}

void TstXlsxExport::showsWhatTheGridShows()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    CatalogueItem item{"A1", "apple"};
    item.INprice = 0.5;
    item.price = 12.25;
    item.kind = "101";
    QVERIFY_OK(build.item(item));
    QTemporaryDir dir;
    const QString file = dir.filePath("one.xlsx");
    // No options, so the defaults are used.
    auto written = exportXlsx(t.db(), goodsList(), goodsColumns(false), file);
    QVERIFY_OK(written);
    QCOMPARE(written.value(), 1);
    auto sheet = XlsxReader::readSheet(file);
    QVERIFY_OK(sheet);
    // Numbers stay numbers, shown in the column's format by the spreadsheet.
    QCOMPARE(sheet.value().cell(1, 2).toDouble(), 0.5);
    // The column's format is written with the number, not applied to its text.
    QCOMPARE(sheet.value().format(1, 2), QString("#.00"));
    QCOMPARE(sheet.value().cell(1, 3).toDouble(), 12.25);
    // The export-only column is carried.
    QCOMPARE(sheet.value().cell(1, 4), QString("101"));
    // The export writes one sheet, named Sheet1.
    QCOMPARE(XlsxReader::sheetNames(file).value(), QStringList{"Sheet1"});
}

void TstXlsxExport::cancelLeavesNoFile()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(2000, "69"));
    QTemporaryDir dir;
    const QString file = dir.filePath("goods.xlsx");
    XlsxExportOptions options;
    // Progress every 100 rows; the callback turns false once 1000 rows are written, about halfway
    // through the 2000, so the export has to stop and report cancellation.
    options.progressEvery = 100;
    options.progress = [](qlonglong written, qlonglong) {
        return written < 1000;
    };
    auto written = exportXlsx(t.db(), goodsList(), goodsColumns(false), file, options);
    QVERIFY(!written.ok());
    QCOMPARE(written.error(), exportCancelledText());
    // Not even a part of the file is left.
    QVERIFY(folderEntries(dir.path()).isEmpty());

    // A file that was there before stays as it was.
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("before");
    old.close();
    // Cancelled again with a file already at the target: the earlier file keeps its name and its
    // "before" bytes, so an unfinished export leaves the target alone.
    QVERIFY(!exportXlsx(t.db(), goodsList(), goodsColumns(false), file, options).ok());
    QCOMPARE(folderEntries(dir.path()), QStringList{"goods.xlsx"});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("before"));
}

void TstXlsxExport::failedReadLeavesNoFile()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QTemporaryDir dir;
    // The statement's name must appear in the error, so the message says which query failed.
    const Statement broken("broken", "SELECT nothing FROM no_such_table");
    auto written = exportXlsx(t.db(), broken, goodsColumns(false), dir.filePath("x.xlsx"));
    QVERIFY(!written.ok());
    QVERIFY(written.error().contains("broken"));
    QVERIFY(folderEntries(dir.path()).isEmpty());
    // A target in a folder that does not exist fails the export.
    QVERIFY(
        !exportXlsx(t.db(), goodsList(), goodsColumns(false), dir.filePath("no/such/x.xlsx")).ok());
}

void TstXlsxExport::readerRefusesWhatIsNoWorkbook()
{
    QTemporaryDir dir;
    QFile text(dir.filePath("plain.xlsx"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    text.close();
    // Text that is no zip is refused, and so is a file that does not exist.
    QVERIFY(!XlsxReader::readSheet(text.fileName()).ok());
    QVERIFY(!XlsxReader::readSheet(dir.filePath("missing.xlsx")).ok());
}

QTEST_GUILESS_MAIN(TstXlsxExport)
#include "tst_xlsxexport.moc"
