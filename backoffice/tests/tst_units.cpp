/*
 * Tests of unit records and of an item's extra barcodes, each run on a fresh TestDatabase for
 * every engine row that TestDatabase::addEngineRows() or saveChecks_data() adds. Units are seeded
 * through the catalogue helpers and then numbered, saved, renamed and removed through Units. Extra
 * barcodes are stored as a whole list per item, both directly and through ExtraBarcodeEditor,
 * whose insert or edit, then setValue, then post or cancel cycle mirrors a grid's. The last test
 * checks the grid columns ExtraBarcodes declares and the rows it lists.
 */
#include "backoffice/tests/catalogue.h"
#include "backoffice/units.h"
#include "core/tests/support/columns.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

class TstUnits : public QObject
{
    Q_OBJECT

private slots:
    void nextNumber_data() { TestDatabase::addEngineRows(); }
    void nextNumber();
    void saveChecks_data();
    void saveChecks();
    void changeKeepsOwnNumber_data() { TestDatabase::addEngineRows(); }
    void changeKeepsOwnNumber();
    void extraBarcodesBelongToTheItem_data() { TestDatabase::addEngineRows(); }
    void extraBarcodesBelongToTheItem();
    void extraBarcodesDeclareTheirGrid();
};

void TstUnits::nextNumber()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // An empty table numbers from 1. valueOr(-1) turns a failed query into -1, so a failure cannot
    // pass as 1.
    QCOMPARE(Units::nextNumber(t.db()).valueOr(-1), 1);
    for (int no : {1, 2, 5})
        QVERIFY(catalogue::unit(t.db(), no, QString("U%1").arg(no)));
    // With units 1, 2 and 5 the next number is 6, one past the highest, not the gap at 3.
    QCOMPARE(Units::nextNumber(t.db()).valueOr(-1), 6);
}

void TstUnits::saveChecks_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    for (const QString &engine : TestDatabase::engines()) {
        // The Latin-1 bytes are held in e so that e.data() stays valid while addRow formats each
        // row name.
        const QByteArray e = engine.toLatin1();
        QTest::addRow("%s new", e.data()) << engine << "3"
                                          << "Box"
                                          << "";
        // Number 2 is the unit that saveChecks() seeds as "Case", so saving it again as new must
        // be refused.
        QTest::addRow("%s repeated", e.data()) << engine << "2"
                                               << "Box" << Units::repeatedText();
        QTest::addRow("%s letter", e.data()) << engine << "A"
                                             << "Box" << Units::notNumberText();
        QTest::addRow("%s blank name", e.data()) << engine << "3"
                                                 << "   " << Units::nameEmptyText();
        // A unit name becomes an item's unit, which holds ten characters: never cut there.
        QTest::addRow("%s name of ten", e.data()) << engine << "3"
                                                  << "Carton 24c"
                                                  << "";
        // The expected text is written out in full because it names the "Unit" field and its limit
        // of ten.
        QTest::addRow("%s name too long", e.data())
            << engine << "3"
            << "Carton of 24 cans"
            << "The text in \"Unit\" is longer than 10 characters.";
    }
}

void TstUnits::saveChecks()
{
    QFETCH(QString, engine);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, error);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // Every row starts from this one unit, so a refused save leaves exactly one row in UnitInfo.
    QVERIFY(catalogue::unit(t.db(), 2, "Case"));
    Status saved = Units::save(t.db(), number, name);
    QCOMPARE(saved.error(), error);
    // Two rows mean the new unit was stored beside the seed; one means nothing was written.
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM UnitInfo"), error.isEmpty() ? 2 : 1);
}

void TstUnits::changeKeepsOwnNumber()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY(catalogue::unit(t.db(), 2, "Case"));
    QVERIFY(catalogue::unit(t.db(), 3, "Box"));
    // The fourth argument names the unit being changed, so keeping its own number 2 is not a
    // repeat.
    QVERIFY_OK(Units::save(t.db(), "2", "Crate", 2));
    // Moving unit 2 onto number 3, which "Box" holds, is refused as a repeat.
    QCOMPARE(Units::save(t.db(), "3", "Crate", 2).error(), Units::repeatedText());
    auto all = Units::all(t.db());
    QCOMPARE(all.value().size(), 2);
    // "Crate" comes first: unit 2 was renamed in place, not added as a third unit.
    QCOMPARE(all.value().at(0).UnitName, QString("Crate"));
    QVERIFY_OK(Units::remove(t.db(), 3));
    QCOMPARE(Units::all(t.db()).value().size(), 1);
}

void TstUnits::extraBarcodesBelongToTheItem()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // Two items, so the checks can show that storing one item's list never touches the other's
    // barcode.
    const qlonglong item = catalogue::item(t.db(), "692");
    const qlonglong other = catalogue::item(t.db(), "693");
    QVERIFY(catalogue::extraBarcode(t.db(), other, "693-box"));
    // The padded " 692-box " is stored trimmed, and the row with no barcode is dropped, leaving
    // two rows.
    QVERIFY_OK(ExtraBarcodes::store(t.db(), item,
                                    {{" 692-box ", "Box", "10", "24.5"},
                                     {"", "Case", "", ""},
                                     {"692-case", "Case", "40", ""}}));
    auto rows = ExtraBarcodes::of(t.db(), item);
    QVERIFY_OK(rows);
    QCOMPARE(rows.value().size(), 2);
    QCOMPARE(rows.value().at(0).Barcode, QString("692-box"));
    QCOMPARE(rows.value().at(0).huanSuan, QString("10"));
    QCOMPARE(rows.value().at(0).xiaojia, QString("24.5"));
    // An empty price reads back as a null QString, not as "0".
    QCOMPARE(rows.value().at(1).xiaojia, QString());
    // BaseDetail rows are counted by Mid, so the other item's "693-box" is not among them.
    QCOMPARE(
        catalogue::count(t.db(), "SELECT count(*) FROM BaseDetail WHERE Mid = :m", {{":m", item}}),
        2);
    // A factor or price that is not a number is refused, and nothing of the list changes.
    for (const ExtraBarcode &bad :
         {ExtraBarcode{"692-x", "Box", "abc", "1"}, ExtraBarcode{"692-x", "Box", "2", "1,5"}}) {
        auto refused = ExtraBarcodes::store(t.db(), item, {bad});
        QVERIFY(!refused.ok());
        // The message quotes the bad value, so "1,5" shows a comma is not taken as a decimal
        // point.
        QVERIFY(refused.error().contains(bad.huanSuan == "abc" ? "\"abc\"" : "\"1,5\""));
        QCOMPARE(ExtraBarcodes::of(t.db(), item).value().size(), 2);
    }
    // The grid's editor stores the whole list at each post.
    ExtraBarcodeEditor editor(t.db(), item, ExtraBarcodes::of(t.db(), item).value());
    QVERIFY_OK(editor.insert({{"Barcode", "692-pack"}, {"xiaojia", "3.5"}}));
    auto place = editor.post();
    QVERIFY_OK(place);
    // post() gives the place of the posted row: the new "692-pack" follows the two stored rows, at
    // index 2.
    QCOMPARE(place.value(), 2);
    QVERIFY_OK(editor.edit(ExtraBarcodeEditor::valuesOf(editor.rows().at(0), 0)));
    editor.setValue("xiaojia", "25");
    QVERIFY_OK(editor.post());
    QCOMPARE(ExtraBarcodes::of(t.db(), item).value().size(), 3);
    QCOMPARE(ExtraBarcodes::of(t.db(), item).value().at(0).xiaojia, QString("25"));
    // A row with a unit but no barcode fails to post, and the editor stays in editing until
    // cancel().
    QVERIFY_OK(editor.insert({{"Danwei", "Box"}}));
    auto noBarcode = editor.post();
    QCOMPARE(noBarcode.error(), ExtraBarcodeEditor::noBarcodeText());
    QVERIFY(editor.isEditing());
    editor.cancel();
    // A new row left blank goes as cancelled, not as a failure to show.
    QVERIFY_OK(editor.insert());
    // A wholly blank new row posts as Cancelled with a message, and the editor leaves editing.
    auto blank = editor.post();
    QCOMPARE(blank.kind(), ErrorKind::Cancelled);
    QVERIFY(!blank.error().isEmpty());
    QVERIFY(!editor.isEditing());
    // Row 2 is the "692-pack" row added above, so removing it brings the item back to two rows.
    QVERIFY_OK(editor.removeRow(2));
    QCOMPARE(ExtraBarcodes::of(t.db(), item).value().size(), 2);

    // An empty list clears only this item's rows; the other item keeps its one.
    QVERIFY_OK(ExtraBarcodes::store(t.db(), item, {}));
    QCOMPARE(ExtraBarcodes::of(t.db(), item).value().size(), 0);
    QCOMPARE(ExtraBarcodes::of(t.db(), other).value().size(), 1);
}

void TstUnits::extraBarcodesDeclareTheirGrid()
{
    // Only the Barcode column has a width of 130, and only the two number columns carry "right".
    QCOMPARE(describedColumns(ExtraBarcodes::columns()),
             (QStringList{"Barcode|Barcode||130|", "Danwei|Unit||0|",
                          "huanSuan|ChangeRate||0||right", "xiaojia|Retail Price||0||right"}));
    const QList<QVariantList> rows =
        ExtraBarcodes::listRows({ExtraBarcode{"692-x", "Box", "6", "1.5"}});
    // listRows gives one QVariantList per barcode, in the same order as columns().
    QCOMPARE(rows, (QList<QVariantList>{{"692-x", "Box", "6", "1.5"}}));
}

QTEST_GUILESS_MAIN(TstUnits)
#include "tst_units.moc"
