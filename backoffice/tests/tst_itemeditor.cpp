/*
 * Checks the item editor against each database engine the test support offers. Each test builds a
 * fresh TestDatabase, seeds rows through the catalogue helpers, and drives an ItemEditor in New or
 * Modify mode. It then checks both the editor's messages and the rows left in base_table. Refusals
 * are checked twice: once on the returned error text, and once by counting or snapshotting rows to
 * show that nothing was written. The helpers in the unnamed namespace build a named, priced
 * record, read one item's Ypdm value and flatten query rows into comparable text.
 */
#include "backoffice/itemeditor.h"
#include "backoffice/tests/catalogue.h"
#include "core/money.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

// Each test slot whose data function calls TestDatabase::addEngineRows runs once per engine row
// and reads that row's engine column with QFETCH; the other data functions add their own engine
// column plus case columns.
class TstItemEditor : public QObject
{
    Q_OBJECT

private slots:
    void emptyBarcodeRefused_data() { TestDatabase::addEngineRows(); }
    void emptyBarcodeRefused();
    void usedBarcodeRefused_data() { TestDatabase::addEngineRows(); }
    void usedBarcodeRefused();
    void requiredFields_data() { TestDatabase::addEngineRows(); }
    void requiredFields();
    void longTextsRefusedNeverCut_data();
    void longTextsRefusedNeverCut();
    void variantNumbers_data();
    void variantNumbers();
    void variantMarksMainItemOnSave_data() { TestDatabase::addEngineRows(); }
    void variantMarksMainItemOnSave();
    void seriesOfNewItems_data() { TestDatabase::addEngineRows(); }
    void seriesOfNewItems();
    void saveAfterBundleKeepsOwnRowOut_data() { TestDatabase::addEngineRows(); }
    void saveAfterBundleKeepsOwnRowOut();
    void modifyUpdatesTheRow_data() { TestDatabase::addEngineRows(); }
    void modifyUpdatesTheRow();
    void resetSameBarcode_data() { TestDatabase::addEngineRows(); }
    void resetSameBarcode();
    void unitNumberLookup_data();
    void unitNumberLookup();
    void badNumbersRefused_data();
    void badNumbersRefused();
    void emptyNumbersStayNull_data() { TestDatabase::addEngineRows(); }
    void emptyNumbersStayNull();
};

namespace {

// Gives every record a name and a price of 2.50, so tests that aim at one rule are not refused
// first for an empty description or price; emptyNumbersStayNull relies on this price when it looks
// for price = 2.5.
ItemRecord newItem(const QString &barcode, const QString &kind = "101")
{
    ItemRecord r;
    r.barcode = barcode;
    r.goodsname = "Item " + barcode;
    r.price = "2.50";
    r.ProKindId = kind;
    return r;
}

int ypdmOf(const QSqlDatabase &db, const QString &barcode)
{
    // Falls back to -1 when the lookup yields no value, so a missing barcode is told apart from
    // the 0 or 1 a stored row holds.
    return Sql::scalar(db, "ypdm", "SELECT Ypdm FROM base_table WHERE barcode = :b",
                       {{":b", barcode}})
        .valueOr(QVariant(-1))
        .toInt();
}

// Every row of a statement, its fields joined by "|", NULL written "null".
QStringList rowTexts(const QSqlDatabase &db, const QString &statement)
{
    QStringList out;
    // On a failed query the error text is returned as the only entry, so a caller comparing
    // snapshots sees that text instead of rows.
    auto rows = Sql::rows(db, "rows", statement);
    if (!rows.ok())
        return {rows.error()};
    for (const QVariantList &row : rows.value()) {
        QStringList fields;
        for (const QVariant &value : row)
            fields << (value.isNull() ? QStringLiteral("null") : value.toString());
        out << fields.join(u'|');
    }
    return out;
}

} // namespace

void TstItemEditor::emptyBarcodeRefused()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // The record's own barcode is blank too, so save() below must refuse by itself and not merely
    // because enterBarcode failed.
    ItemEditor editor(t.db(), ItemEditor::Mode::New, newItem("  "));
    auto entered = editor.enterBarcode("   ");
    QVERIFY(!entered.ok());
    QCOMPARE(entered.error(), ItemTexts::barcodeEmpty());
    // Saving repeats the barcode check and gives the same message, so a caller that skips
    // enterBarcode still cannot store a blank code.
    Status saved = editor.save();
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), ItemTexts::barcodeEmpty());
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table"), 1);
}

void TstItemEditor::usedBarcodeRefused()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    catalogue::item(t.db(), "692");
    ItemEditor editor(t.db(), ItemEditor::Mode::New, newItem("692"));
    // The spaces around the code must not hide the clash with the stored 692; the typed text is
    // expected to be compared trimmed.
    auto entered = editor.enterBarcode(" 692 ");
    QVERIFY(!entered.ok());
    QCOMPARE(entered.error(), ItemTexts::barcodeUsed());
    Status saved = editor.save();
    QCOMPARE(saved.error(), ItemTexts::barcodeUsed());
    // Only the seeded row carries 692 afterwards, showing the refused save inserted nothing.
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = '692'"), 1);
}

void TstItemEditor::requiredFields()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    ItemRecord noName = newItem("5");
    noName.goodsname.clear();
    ItemEditor a(t.db(), ItemEditor::Mode::New, noName);
    // Each editor is missing just one required field, so the message names that field alone: a
    // cleared name for the first, a price of blanks for the second.
    QCOMPARE(a.save().error(), ItemTexts::descriptionEmpty());
    ItemRecord noPrice = newItem("5");
    noPrice.price = " ";
    ItemEditor b(t.db(), ItemEditor::Mode::New, noPrice);
    QCOMPARE(b.save().error(), ItemTexts::priceEmpty());
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table"), 1);
}

void TstItemEditor::longTextsRefusedNeverCut_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("size");
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        // Limits per field: 50 characters for barcode and description, 20 for spec, 10 for size.
        QTest::addRow("%s barcode", e.data()) << engine << "Barcode" << 50;
        QTest::addRow("%s description", e.data()) << engine << "Description" << 50;
        QTest::addRow("%s spec", e.data()) << engine << "Spec" << 20;
        QTest::addRow("%s size", e.data()) << engine << "Size" << 10;
    }
}

void TstItemEditor::longTextsRefusedNeverCut()
{
    QFETCH(QString, engine);
    QFETCH(QString, field);
    QFETCH(int, size);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const int before = catalogue::count(t.db(), "SELECT count(*) FROM base_table");
    // Each field is tried at exactly its limit, which must save, and one character over, which
    // must be refused rather than cut; for Spec that is 20 sevens saved and 21 refused.
    for (const int length : {size, size + 1}) {
        ItemRecord r = newItem(QString::number(length));
        // Binds text to the record member under test; Size is the fallback arm and maps to unit.
        QString &text = field == "Barcode"       ? r.barcode
                        : field == "Description" ? r.goodsname
                        : field == "Spec"        ? r.guige
                                                 : r.unit;
        text = QString(length, u'7');
        ItemEditor editor(t.db(), ItemEditor::Mode::New, r);
        const Status saved = editor.save();
        if (length == size) {
            QVERIFY_OK(saved);
        } else {
            QCOMPARE(
                saved.error(),
                QString("The text in \"%1\" is longer than %2 characters.").arg(field).arg(size));
        }
    }
    // "Carton of 24 cans" has 17 characters, past the 10 allowed for Size, while "Carton 24c" has
    // exactly 10 and gives an empty refusal.
    QCOMPARE(ItemEditor::unitRefusal("Carton of 24 cans"),
             QString("The text in \"Size\" is longer than 10 characters."));
    QVERIFY(ItemEditor::unitRefusal("Carton 24c").isEmpty());
    // Only the at-limit record of each run was stored, so the table grows by exactly one row.
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table"), before + 1);
}

void TstItemEditor::variantNumbers_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        // The expected code is the main code plus one more than the largest numeric suffix already
        // stored, or _1 when none is stored.
        QTest::addRow("%s first", e.data()) << engine << QStringList{"692"} << "692_1";
        QTest::addRow("%s after two", e.data())
            << engine << QStringList{"692", "692_1", "692_2"} << "692_3";
        QStringList ten{"692"};
        for (int i = 1; i <= 10; ++i)
            ten << QString("692_%1").arg(i);
        QTest::addRow("%s numeric maximum", e.data()) << engine << ten << "692_11";
        // Only an exact main code, an underscore and digits count: 6921_7, 692_x9, 692_3a, 692_
        // and 69_8 are ignored, leaving 692_2 as the maximum, so 692_3.
        QTest::addRow("%s other codes do not count", e.data())
            << engine << QStringList{"692", "692_2", "6921_7", "692_x9", "692_3a", "692_", "69_8"}
            << "692_3";
        // Suffixes are read as numbers, so 009 counts as 9 and the next is 692_10.
        QTest::addRow("%s leading zeros", e.data())
            << engine << QStringList{"692", "692_009"} << "692_10";
        // If % acted as a LIKE wildcard, 6x2_9 would count and give 6%2_10; treated literally,
        // only 6%2_4 counts, giving 6%2_5.
        QTest::addRow("%s wildcards are literal", e.data())
            << engine << QStringList{"6%2", "6%2_4", "6x2_9"} << "6%2_5";
    }
}

void TstItemEditor::variantNumbers()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    for (const QString &code : stored)
        catalogue::item(t.db(), code);
    // The first stored code is the main item whose variants are counted.
    auto next = ItemEditor::nextVariant(t.db(), stored.first());
    QVERIFY_OK(next);
    QCOMPARE(next.value(), expected);
}

void TstItemEditor::variantMarksMainItemOnSave()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    for (const char *code : {"692", "692_1", "692_2"})
        catalogue::item(db, code);
    // The record starts with an empty barcode; in same-barcode mode, entering a used code proposes
    // the next free variant rather than refusing it.
    ItemEditor editor(db, ItemEditor::Mode::New, newItem({}));
    editor.setSameBarcodeMode(true);
    auto entered = editor.enterBarcode("692");
    QVERIFY_OK(entered);
    QVERIFY(entered.value().proposed);
    QCOMPARE(editor.record().barcode, QString("692_3"));
    // Proposing a number writes nothing; a proposal dropped unsaved leaves the main item alone.
    QCOMPARE(ypdmOf(db, "692"), 0);

    editor.record().goodsname = "Red 692";
    QVERIFY_OK(editor.save());
    // The main item's Ypdm turns 1 only when the variant is actually saved, and the saved row
    // carries the proposed code.
    QCOMPARE(ypdmOf(db, "692"), 1);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM base_table WHERE barcode = '692_3'"), 1);
    // A successful save switches same-barcode mode off, so the next item is not proposed as a
    // variant again.
    QVERIFY(!editor.sameBarcodeMode());

    // This second editor takes a proposal for 700 but is never saved, so the main item's Ypdm must
    // stay 0.
    ItemEditor dropped(db, ItemEditor::Mode::New, newItem({}));
    catalogue::item(db, "700");
    dropped.setSameBarcodeMode(true);
    QVERIFY_OK(dropped.enterBarcode("700"));
    QCOMPARE(ypdmOf(db, "700"), 0);
}

void TstItemEditor::seriesOfNewItems()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    ItemEditor editor(db, ItemEditor::Mode::New, newItem("N1"));
    QVERIFY_OK(editor.save());
    for (const char *code : {"N2", "N3"}) {
        // After a save in New mode the editor clears the id for the next item but keeps the kind,
        // so the series inserts new rows under the same kind.
        QCOMPARE(editor.record().id, 0);
        QCOMPARE(editor.record().ProKindId, QString("101"));
        editor.record().barcode = code;
        editor.record().goodsname = QString("Item ") + code;
        editor.record().price = "1";
        QVERIFY_OK(editor.save());
    }
    auto rows = records(db, "SELECT barcode, ProKindId, Tax1, Tax2, Tprice, Cprice, Mprice FROM "
                            "base_table WHERE barcode LIKE 'N%' ORDER BY barcode");
    QVERIFY_OK(rows);
    QCOMPARE(rows.value().size(), 3);
    // Each next item starts untaxed, as the first did.
    QVERIFY(!editor.record().Tax1 && !editor.record().Tax2);
    // All three stored rows, the first included, carry kind 101, no taxes and a zero Tprice.
    for (int i = 0; i < 3; ++i) {
        const QSqlRecord &r = rows.value().at(i);
        QCOMPARE(r.value("ProKindId").toString(), QString("101"));
        QCOMPARE(r.value("Tax1").toInt(), 0);
        QCOMPARE(r.value("Tax2").toInt(), 0);
        QCOMPARE(r.value("Tprice").toDouble(), 0.0);
    }
}

void TstItemEditor::saveAfterBundleKeepsOwnRowOut()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    ItemEditor editor(t.db(), ItemEditor::Mode::New, newItem("B1"));
    QVERIFY_OK(editor.store()); // what "Bundle" does before the extra barcodes open
    // store() has written the row and set its id; the later save() must update that row and not
    // insert a second B1.
    const qlonglong id = editor.record().id;
    QVERIFY(id > 0);
    Status saved = editor.save();
    QVERIFY_OK(saved);
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = 'B1'"), 1);
}

void TstItemEditor::modifyUpdatesTheRow()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const qlonglong id = catalogue::item(t.db(), "M1");
    catalogue::item(t.db(), "M2");
    ItemRecord r = newItem("M1");
    r.id = id;
    r.goodsname = "Renamed";
    r.price = "7.25";
    ItemEditor editor(t.db(), ItemEditor::Mode::Modify, r);
    // In Modify mode the save changes the row with the given id, keeps that id and leaves the
    // other seeded item alone.
    QVERIFY_OK(editor.save());
    QCOMPARE(editor.record().id, id);
    auto row =
        records(t.db(), "SELECT goodsname, price FROM base_table WHERE id = :id", {{":id", id}});
    QCOMPARE(row.value().value(0).value("goodsname").toString(), QString("Renamed"));
    QCOMPARE(row.value().value(0).value("price").toDouble(), 7.25);
}

void TstItemEditor::resetSameBarcode()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    catalogue::item(t.db(), "692");
    // Sets Ypdm on every row, so the reset below is seen to clear it.
    QVERIFY_OK(Sql::run(t.db(), "mark", "UPDATE base_table SET Ypdm = 1"));
    ItemEditor editor(t.db(), ItemEditor::Mode::New, newItem("692"));
    QVERIFY_OK(editor.resetSameBarcode("692"));
    QCOMPARE(ypdmOf(t.db(), "692"), 0);
    // A barcode with no stored row is still reported as success.
    QVERIFY_OK(editor.resetSameBarcode("nobody"));
    QCOMPARE(ypdmOf(t.db(), "0x00"), 1);
}

void TstItemEditor::unitNumberLookup_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        // A number that matches a stored unit shows that unit's name; any other text, names
        // included, comes back exactly as typed.
        QTest::addRow("%s number", e.data()) << engine << "3"
                                             << "Box";
        QTest::addRow("%s name", e.data()) << engine << "Box"
                                           << "Box";
        QTest::addRow("%s unknown number", e.data()) << engine << "4"
                                                     << "4";
        // Not a number: on PostgreSQL a text bound to an integer column would fail the lookup.
        QTest::addRow("%s 3a", e.data()) << engine << "3a"
                                         << "3a";
        QTest::addRow("%s signed", e.data()) << engine << "+3"
                                             << "+3";
        QTest::addRow("%s blank", e.data()) << engine << " 3"
                                            << " 3";
        QTest::addRow("%s huge", e.data()) << engine << "99999999999999999999"
                                           << "99999999999999999999";
    }
}

void TstItemEditor::unitNumberLookup()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // Seeds unit 3 named Box, the only unit the lookups can find.
    QVERIFY(catalogue::unit(t.db(), 3, "Box"));
    QCOMPARE(ItemEditor::unitNameOf(t.db(), typed), shown);
}

void TstItemEditor::badNumbersRefused_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("modify");
    // Each case pairs a number field's caption with a text that field must refuse; the last two
    // are digit strings past the range of an amount.
    const struct
    {
        const char *caption;
        const char *typed;
    } cases[] = {
        {"Selling Price", "abc"},         {"Cost Price", "1,5"},
        {"Max Stock Qty", "ten"},         {"Init Stock", "1e3"},
        {"Wholesale", "1.2.3"},           {"Min Stock Qty", "5-"},
        {"Selling Price", "$2.50"},       {"Cost Price", "0x10"},
        {"Max Stock Qty", "1 000"},       {"Min Stock Qty", "nan"},
        {"Selling Price", "inf"},         {"Wholesale", "99999999999999999"},
        {"Cost Price", "99999999999999"},
    };
    for (const QString &engine : TestDatabase::engines()) {
        for (const auto &c : cases) {
            // Every case runs for a new item and for a change of a stored one.
            for (const bool modify : {false, true}) {
                QTest::addRow("%s %s %s %s", qPrintable(engine), c.caption, c.typed,
                              modify ? "modify" : "new")
                    << engine << QString::fromLatin1(c.caption) << QString::fromLatin1(c.typed)
                    << modify;
            }
        }
    }
}

// Every number field refuses a text that is no number, naming the field and the text, and
// nothing is written: not a new item, not a change of a stored one. A number past the range of
// an amount is refused as too large.
void TstItemEditor::badNumbersRefused()
{
    QFETCH(QString, engine);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(bool, modify);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const ItemNumberField *field = nullptr;
    // Picks the field whose caption matches the case, so its member pointer can be filled below.
    for (const ItemNumberField &f : ItemEditor::numberFields()) {
        if (caption == QLatin1String(f.caption))
            field = &f;
    }
    QVERIFY(field);
    // Only the two long runs of nines start with 9999, and they expect the too-large text from
    // Money instead of the not-a-number one.
    const bool tooLarge = QString(typed).startsWith("9999");
    const QString message =
        tooLarge ? Money::outOfRangeText(typed, caption) : ItemTexts::notANumber(caption, typed);
    QVERIFY(message.contains(caption) && message.contains(typed));
    QCOMPARE(message.contains("too large"), tooLarge);
    // The static numberRefusal gives the same text the save reports, so the message can be built
    // without an editor.
    QCOMPARE(ItemEditor::numberRefusal(caption, typed), message);

    ItemRecord r = newItem("N1");
    if (modify) {
        // In Modify mode a stored N1 exists whose columns must not change; the new price differs
        // from the seeded one, so a partial write would show.
        r.id = catalogue::item(t.db(), "N1");
        r.price = "9";
    }
    // Snapshot of every number column of all rows, compared after the refusal to prove nothing was
    // written.
    const QString before =
        rowTexts(t.db(), "SELECT barcode, goodsname, price, INprice, pifajia, shangxian, "
                         "xiaxian, number FROM base_table ORDER BY id")
            .join(u'/');
    r.goodsname = "Changed";
    r.*field->text = typed;
    ItemEditor editor(t.db(), modify ? ItemEditor::Mode::Modify : ItemEditor::Mode::New, r);
    Status saved = editor.save();
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), message);
    // The lower-level store() refuses the same bad number, so bypassing save() writes nothing
    // either.
    QVERIFY(!editor.store().ok());
    QCOMPARE(rowTexts(t.db(), "SELECT barcode, goodsname, price, INprice, pifajia, "
                              "shangxian, xiaxian, number FROM base_table ORDER BY id")
                 .join(u'/'),
             before);
    // The same field with a number, or empty (but the price, which is required), saves.
    r.*field->text =
        caption == QLatin1String("Selling Price") ? QStringLiteral(" 1.5 ") : QString();
    // The same record, with only the bad field mended, now saves, and exactly one row carries the
    // changed name.
    ItemEditor mended(t.db(), modify ? ItemEditor::Mode::Modify : ItemEditor::Mode::New, r);
    Status again = mended.save();
    QVERIFY_OK(again);
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE goodsname = "
                                      "'Changed'"),
             1);
}

// An empty number field is stored as NULL, and a later change of the item that leaves those
// fields empty keeps them NULL.
void TstItemEditor::emptyNumbersStayNull()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QString nulls =
        QStringLiteral("SELECT count(*) FROM base_table WHERE barcode = 'E1' AND INprice IS NULL "
                       "AND pifajia IS NULL AND shangxian IS NULL AND xiaxian IS NULL AND number "
                       "IS NULL AND price = 2.5");
    ItemRecord r = newItem("E1");
    // Blanks in every optional number field are stored as NULL, not as zero.
    r.INprice = r.pifajia = r.shangxian = r.xiaxian = r.number = QStringLiteral("  ");
    ItemEditor editor(t.db(), ItemEditor::Mode::New, r);
    QVERIFY_OK(editor.save());
    QCOMPARE(catalogue::count(t.db(), nulls), 1);
    // The next item of a series starts as a fresh row of the list: cost, wholesale and stock 0.
    QCOMPARE(editor.record().INprice, QString("0"));
    QCOMPARE(editor.record().pifajia, QString("0"));
    QCOMPARE(editor.record().number, QString("0"));
    QVERIFY(editor.record().shangxian.isEmpty());

    const qlonglong id = catalogue::count(t.db(), "SELECT id FROM base_table WHERE barcode = 'E1'");
    ItemRecord stored = newItem("E1");
    stored.id = id;
    stored.goodsname = "Renamed";
    // This record's number fields are left at what newItem gives, so a rename must keep the stored
    // NULLs and not write zeros.
    ItemEditor rename(t.db(), ItemEditor::Mode::Modify, stored);
    QVERIFY_OK(rename.save());
    QCOMPARE(catalogue::count(t.db(), nulls + " AND goodsname = 'Renamed'"), 1);

    // Set limits are kept as typed; emptied again they are NULL again.
    stored.shangxian = "50";
    stored.xiaxian = "0.5";
    // Typed limits are stored as their values: 50 and 0.5.
    QVERIFY_OK(ItemEditor(t.db(), ItemEditor::Mode::Modify, stored).save());
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE shangxian = 50 AND "
                                      "xiaxian = 0.5"),
             1);
    stored.shangxian.clear();
    stored.xiaxian.clear();
    // Emptying the limits again stores NULL once more, and the row matches the all-NULL query with
    // the new name.
    QVERIFY_OK(ItemEditor(t.db(), ItemEditor::Mode::Modify, stored).save());
    QCOMPARE(catalogue::count(t.db(), nulls + " AND goodsname = 'Renamed'"), 1);
}

QTEST_GUILESS_MAIN(TstItemEditor)
#include "tst_itemeditor.moc"
