#include "core/db/sql.h"
#include "core/maintenance/goodsimport.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/ui/importitems.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

using Row = QVariantList;

// Writes the rows from row 1 on: texts as strings, numbers as number cells, invalid as no cell.
bool writeWorkbook(const QString &file, const QList<Row> &rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &value = rows.at(r).at(c);
            if (!value.isValid())
                continue;
            if (value.typeId() == QMetaType::QString)
                worksheet_write_string(sheet, r, c, value.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, r, c, value.toDouble(), nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

Row titleRow()
{
    Row row;
    for (const QString &title : GoodsImport::titles())
        row << title;
    return row;
}

// barcode, description, depart, size, cost, price, special, promotion, member, wholesale,
// stock, category, unit rate, second unit, max warning, min warning
Row item(const QVariant &barcode, const QString &name, const QVariant &cost = 1.5)
{
    return {barcode, name, "Food", "pcs", cost, 12.5, 11, 10, 9, 8, 40, "101", 6, "box", 99, 3};
}

int countOf(const QSqlDatabase &db, const QString &barcode)
{
    return Sql::scalar(db, "count", "SELECT count(*) FROM base_table WHERE barcode = :b",
                       {{":b", barcode}})
        ->toInt();
}

int itemCount(const QSqlDatabase &db)
{
    return Sql::scalar(db, "all", "SELECT count(*) FROM base_table")->toInt();
}

bool addItem(const QSqlDatabase &db, const QString &barcode)
{
    return Sql::run(db, "add", "INSERT INTO base_table (barcode, goodsname) VALUES (:b, 'old')",
                    {{":b", barcode}})
        .ok();
}

} // namespace

class TstGoodsImport : public QObject
{
    Q_OBJECT

private slots:
    // Known barcodes (once or twice) are left alone, a barcode twice in the workbook goes in
    // once, rows without a barcode are skipped, and the count, added and skipped are told apart.
    void addsNewItemsOnly_data() { TestDatabase::addEngineRows(); }
    void addsNewItemsOnly()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(addItem(t.db(), "111"));
        QVERIFY(addItem(t.db(), "222"));
        QVERIFY(addItem(t.db(), "222"));
        const int before = itemCount(t.db());
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(
            file, {titleRow(), item("111", "Known once"), item("222", "Known twice"),
                   item("333", "New"), item("333", "New again"), Row{}, item("", "No barcode"),
                   item(6901234567890.0, "Numeric"), item("444", "Empty cost", QVariant())}));

        const auto imported = GoodsImport::importFile(t.db(), file);
        QVERIFY2(imported.ok(), qPrintable(imported.error()));
        QCOMPARE(imported->rows, 8);
        QCOMPARE(imported->added, 3);
        QCOMPARE(imported->skipped, 5);
        QCOMPARE(itemCount(t.db()), before + 3);
        QCOMPARE(countOf(t.db(), "222"), 2);
        QCOMPARE(countOf(t.db(), "333"), 1);
        // A number cell in the barcode column is its digits, not a rounded float.
        QCOMPARE(countOf(t.db(), "6901234567890"), 1);

        const auto stored = Sql::rows(
            t.db(), "stored",
            "SELECT goodsname, guige, unit, INprice, price, Tprice, Cprice, Mprice, pifajia, "
            "number, ProKindId, beilv, unit2, shangxian, xiaxian FROM base_table WHERE barcode = "
            "'333'");
        QVERIFY(stored.ok());
        const QVariantList row = stored->front();
        QCOMPARE(row.at(0).toString(), QString("New"));
        QCOMPARE(row.at(1).toString(), QString("Food"));
        QCOMPARE(row.at(2).toString(), QString("pcs"));
        QCOMPARE(row.at(3).toDouble(), 1.5);
        QCOMPARE(row.at(4).toDouble(), 12.5);
        QCOMPARE(row.at(8).toDouble(), 8.0);
        QCOMPARE(row.at(9).toDouble(), 40.0);
        QCOMPARE(row.at(10).toString(), QString("101"));
        QCOMPARE(row.at(11).toInt(), 6);
        QCOMPARE(row.at(12).toString(), QString("box"));
        QVERIFY(row.at(13).isNull());
        QVERIFY(row.at(14).isNull());
        QVERIFY(Sql::scalar(t.db(), "empty cost",
                            "SELECT INprice FROM base_table WHERE barcode = '444'")
                    ->isNull());

        // The same workbook again adds nothing.
        const auto again = GoodsImport::importFile(t.db(), file);
        QVERIFY(again.ok());
        QCOMPARE(again->rows, 8);
        QCOMPARE(again->added, 0);
        QCOMPARE(itemCount(t.db()), before + 3);
    }

    void titlesMustMatch_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<bool>("accepted");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/trailing blank"))
                << engine << 0 << QVariant("Barcode/SKU ") << true;
            QTest::newRow(qPrintable(engine + "/lower case"))
                << engine << 0 << QVariant("barcode/sku") << false;
            QTest::newRow(qPrintable(engine + "/last title missing"))
                << engine << 15 << QVariant() << false;
            QTest::newRow(qPrintable(engine + "/number title"))
                << engine << 5 << QVariant(1.0) << false;
        }
    }
    void titlesMustMatch()
    {
        QFETCH(QString, engine);
        QFETCH(int, column);
        QFETCH(QVariant, title);
        QFETCH(bool, accepted);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Row titles = titleRow();
        titles[column] = title;
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(file, {titles, item("555", "Tea")}));
        const auto imported = GoodsImport::importFile(t.db(), file);
        QCOMPARE(imported.ok(), accepted);
        if (!accepted)
            QCOMPARE(imported.error(), QString("Error: Data format is Wrong!"));
        QCOMPARE(countOf(t.db(), "555"), accepted ? 1 : 0);
    }

    // A cell its column cannot take stops the import at that row, and the rows before it are
    // not kept either: the workbook goes in whole or not at all.
    void badCellImportsNothing_data() { TestDatabase::addEngineRows(); }
    void badCellImportsNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const int before = itemCount(t.db());
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(file, {titleRow(), item("601", "First"), item("602", "Second"),
                                     item("603", "Bad cost", "abc"), item("604", "After")}));
        const auto imported = GoodsImport::importFile(t.db(), file);
        QVERIFY(!imported.ok());
        QCOMPARE(imported.error(), QString("Other Wrong!  At Count: 3."));
        QCOMPARE(itemCount(t.db()), before);
    }

    // The command: the outcome is shown and the workbook is marked "Import-"; a workbook of the
    // old format is refused.
    void commandMarksTheFile_data() { TestDatabase::addEngineRows(); }
    void commandMarksTheFile()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(file, {titleRow(), item("701", "Tea")}));
        ScriptedUi ui;
        ui.fileNames << file;
        ImportItemsFromWorkbook(ui, t.db());
        QCOMPARE(ui.messages(), QStringList{GoodsImportTexts::succeeded({1, 1, 0})});
        QVERIFY(ui.messages().front().startsWith("Import Succeed! Count: 1."));
        QVERIFY(!QFile::exists(file));
        QVERIFY(QFile::exists(QDir(t.folder()).filePath("Import-goods.xlsx")));

        // A file of the marked name already there: imported, but the mark cannot be set.
        QVERIFY(writeWorkbook(file, {titleRow(), item("702", "Cake")}));
        ui.fileNames << file;
        ImportItemsFromWorkbook(ui, t.db());
        QCOMPARE(ui.lastMessage(), QString("File be used!,but it is Succeed!"));
        QCOMPARE(countOf(t.db(), "702"), 1);

        const QString old = QDir(t.folder()).filePath("goods.xls");
        QVERIFY(QFile::copy(file, old));
        ui.fileNames << old;
        ImportItemsFromWorkbook(ui, t.db());
        // An .xls name is read as the old binary format: a zip under that name is no workbook.
        QCOMPARE(ui.lastMessage(),
                 GoodsImportTexts::otherWrong(0) + '\n' +
                     QStringLiteral("The file %1 is not an Excel workbook.").arg(old));
    }
};

QTEST_MAIN(TstGoodsImport)
#include "tst_goodsimport.moc"
