/*
 * Runs the GoodsList query and edit functions against a TestDatabase; the database tests run once
 * per engine row that the TestDatabase data helpers supply. Each test builds its own rows with the
 * catalogue helpers. It then reads results back through GoodsList::rows or count, or through plain
 * SQL with catalogue::count, so a view's rows and its count are checked side by side. The pseudo
 * item with barcode "0x00" is expected in the item lists, so whole-table counts run one above the
 * items a test adds. Caption parsing and the row-after-delete arithmetic are checked from data
 * tables without a database.
 */
#include "backoffice/goodslist.h"
#include "backoffice/tests/catalogue.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

class TstGoodsList : public QObject
{
    Q_OBJECT

private slots:
    // The one-line _data slots take their engine rows from TestDatabase, and the test of the same
    // name reads the row's engine with QFETCH.
    void pseudoItemAddedOnce_data() { TestDatabase::addEngineRows(); }
    void pseudoItemAddedOnce();
    void rootListsEveryItem_data() { TestDatabase::addLocaleEngineRows(); }
    void rootListsEveryItem();
    // Crosses every engine, plus the language-locale engine, with each prefix case, so each row is
    // named after both.
    void barcodePrefixIsExact_data();
    void barcodePrefixIsExact();
    void findSkuWithoutMatchListsAll_data() { TestDatabase::addEngineRows(); }
    void findSkuWithoutMatchListsAll();
    void filters_data() { TestDatabase::addEngineRows(); }
    void filters();
    void bulkCategorySet_data() { TestDatabase::addEngineRows(); }
    void bulkCategorySet();
    void categoryOfCaption_data();
    void categoryOfCaption();
    void deleteTakesExtraBarcodes_data() { TestDatabase::addEngineRows(); }
    void deleteTakesExtraBarcodes();
    void failedDeleteKeepsEverything_data() { TestDatabase::addEngineRows(); }
    void failedDeleteKeepsEverything();
    void rowAfterDelete_data();
    void rowAfterDelete();
    void listCountsAsItShows_data() { TestDatabase::addEngineRows(); }
    void listCountsAsItShows();
};

namespace {

// Collects the barcode of each row a view yields, in the view's order. A failing query is logged
// and yields an empty list, so the caller's comparison fails instead of the test stopping here.
QStringList barcodes(const QSqlDatabase &db, const GoodsView &view)
{
    QStringList out;
    auto rows = GoodsList::rows(db, view);
    if (!rows.ok())
        qWarning("%s", qPrintable(rows.error()));
    for (const GoodsRow &row : rows.valueOr({}))
        out << row.barcode;
    return out;
}

} // namespace

// ensurePseudoItem must create the "0x00" row on an empty table, leave an existing one alone even
// after it was edited, and create it again after it was deleted; each time exactly one such row
// exists.
void TstGoodsList::pseudoItemAddedOnce()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const QString pseudo = "SELECT count(*) FROM base_table WHERE barcode = '0x00'";
    // Emptying the table first makes the first call the one that inserts.
    QVERIFY_OK(Sql::run(db, "clear", "DELETE FROM base_table"));

    QVERIFY_OK(GoodsList::ensurePseudoItem(db));
    QCOMPARE(catalogue::count(db, pseudo), 1);
    auto row = records(db, "SELECT goodsname, unit, beilv, unit2, number, INprice, price, Tprice, "
                           "Cprice, Mprice, pifajia, ProKindId, guige, Ypdm, Tax1, Tax2 FROM "
                           "base_table WHERE barcode = '0x00'");
    QVERIFY_OK(row);
    const QSqlRecord v = row.value().value(0);
    QCOMPARE(v.value("goodsname").toString(), QString("Rounding(Discount)"));
    QCOMPARE(v.value("unit").toString(), QString("One"));
    QCOMPARE(v.value("beilv").toInt(), 1);
    QCOMPARE(v.value("unit2").toString(), QString("One"));
    QCOMPARE(v.value("number").toDouble(), 0.0);
    QCOMPARE(v.value("INprice").toDouble(), 0.0);
    for (const char *price : {"price", "Tprice", "Cprice", "Mprice", "pifajia"})
        QCOMPARE(v.value(price).toDouble(), 1.0);
    QCOMPARE(v.value("ProKindId").toString(), QString("1"));
    QCOMPARE(v.value("guige").toString(), QString("0x00"));
    QCOMPARE(v.value("Ypdm").toInt(), 0);
    QCOMPARE(v.value("Tax1").toInt(), 0);
    QCOMPARE(v.value("Tax2").toInt(), 0);

    // Price 5 differs from the 1.0 that creation writes, so finding it after the second call shows
    // that this call neither reset nor replaced the row.
    QVERIFY_OK(Sql::run(db, "edit", "UPDATE base_table SET price = 5 WHERE barcode = '0x00'"));
    QVERIFY_OK(GoodsList::ensurePseudoItem(db));
    QCOMPARE(catalogue::count(db, pseudo), 1);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM base_table WHERE price = 5"), 1);

    // With the row gone, the third call has to insert it again.
    QVERIFY_OK(Sql::run(db, "drop", "DELETE FROM base_table WHERE barcode = '0x00'"));
    QVERIFY_OK(GoodsList::ensurePseudoItem(db));
    QCOMPARE(catalogue::count(db, pseudo), 1);
}

// Categories match as code prefixes: 101 covers 101002 and also 1010. The root "1" and an empty id
// cover everything, including 201 and 999001, whose codes don't start with 1.
void TstGoodsList::rootListsEveryItem()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    // arg(i, 2, 10, '0') pads to two digits, giving A00 to A19.
    for (int i = 0; i < 20; ++i)
        catalogue::item(db, QString("A%1").arg(i, 2, 10, QChar('0')), "101");
    for (int i = 0; i < 5; ++i)
        catalogue::item(db, QString("B%1").arg(i), "101002");
    catalogue::item(db, "C1", "102");
    catalogue::item(db, "D1", "201");
    catalogue::item(db, "E1", "999001");
    catalogue::item(db, "F1", "1010");

    const int all = GoodsList::count(db, GoodsList::all()).valueOr(-1);
    QCOMPARE(all, 30); // the pseudo item and the 29 above
    // The root and no category must both equal the whole-table count.
    QCOMPARE(GoodsList::count(db, GoodsList::ofCategory("1")).valueOr(-1), all);
    QCOMPARE(barcodes(db, GoodsList::ofCategory("1")).size(), all);
    QVERIFY(barcodes(db, GoodsList::ofCategory("1")).contains("D1"));
    QCOMPARE(GoodsList::count(db, GoodsList::ofCategory({})).valueOr(-1), all);

    // A node lists its subtree: 101 holds the 20 "A" items, the 5 of 101002 and the stray 1010.
    QCOMPARE(GoodsList::count(db, GoodsList::ofCategory("101")).valueOr(-1), 26);
    // Only the five B items sit under 101002, and they come back in barcode order.
    QCOMPARE(barcodes(db, GoodsList::ofCategory("101002")),
             QStringList({"B0", "B1", "B2", "B3", "B4"}));
    // A one-digit id matches by prefix as well: 2 finds 201 and 9 finds 999001.
    QCOMPARE(barcodes(db, GoodsList::ofCategory("2")), QStringList{"D1"});
    QCOMPARE(barcodes(db, GoodsList::ofCategory("9")), QStringList{"E1"});
    // No item's kind starts with 103, so the view is empty, not everything.
    QVERIFY(barcodes(db, GoodsList::ofCategory("103")).isEmpty());
}

// Expected lists are in code-point order: % before -, then digits, upper case, _ and lower case.
// The language-locale engine must keep that order too.
void TstGoodsList::barcodePrefixIsExact_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");
    QStringList engines = TestDatabase::engines();
    engines << TestDatabase::languageLocaleEngine();
    // % and _ in a prefix match only themselves, and letters match only their own case, so 69a
    // finds 69a and never 69A. A prefix that no code starts with yields nothing.
    const QList<QPair<QString, QStringList>> cases{
        {"69", {"69%1", "69-1", "690", "6901", "69A", "69_1", "69a"}},
        {"69%", {"69%1"}},
        {"69_", {"69_1"}},
        {"69a", {"69a"}},
        {"69A", {"69A"}},
        {"7", {}}};
    for (const QString &engine : engines)
        for (const auto &[prefix, expected] : cases)
            QTest::addRow("%s '%s'", qPrintable(engine), qPrintable(prefix))
                << engine << prefix << expected;
}

void TstGoodsList::barcodePrefixIsExact()
{
    QFETCH(QString, engine);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    for (const char *code : {"690", "69%1", "69_1", "6901", "69A", "69a", "69-1", "6X1"})
        catalogue::item(t.db(), code);
    // Rows are compared as ordered lists, so both membership and sorting are checked.
    QCOMPARE(barcodes(t.db(), GoodsList::withBarcodePrefix(prefix)), expected);
    // Counting the same view must agree with the number of rows it lists.
    QCOMPARE(GoodsList::count(t.db(), GoodsList::withBarcodePrefix(prefix)).valueOr(-1),
             expected.size());
}

// With a match, findSku narrows the list: "12" keeps 123 and 1234 and drops 200. With no match it
// yields a view of everything, so "9" counts the three items plus the pseudo item, 4.
void TstGoodsList::findSkuWithoutMatchListsAll()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    for (const char *code : {"123", "1234", "200"})
        catalogue::item(t.db(), code);
    auto found = GoodsList::findSku(t.db(), "12");
    QVERIFY_OK(found);
    QCOMPARE(barcodes(t.db(), found.value()), QStringList({"123", "1234"}));
    auto none = GoodsList::findSku(t.db(), "9");
    QVERIFY_OK(none);
    QCOMPARE(GoodsList::count(t.db(), none.value()).valueOr(-1), 4);
}

// A price of 0 counts as missing just as NULL does: free shows up under both RetailPriceNull and
// RetailBelowCost, while fine, whose price is NULL, is absent from the below-cost list. The pseudo
// item alone has cost 0, so CostPriceNull lists just it. Results come in barcode order.
void TstGoodsList::filters()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    catalogue::item(db, "cheap", "1", "0.5"); // cost 1 above price
    catalogue::item(db, "free", "1", "0");
    catalogue::item(db, "fine", "1", "3");
    QVERIFY_OK(Sql::run(db, "null", "UPDATE base_table SET price = NULL WHERE barcode = 'fine'"));
    QCOMPARE(barcodes(db, GoodsList::filtered(GoodsList::Filter::RetailPriceNull)),
             QStringList({"fine", "free"}));
    QCOMPARE(barcodes(db, GoodsList::filtered(GoodsList::Filter::RetailBelowCost)),
             QStringList({"cheap", "free"}));
    QCOMPARE(barcodes(db, GoodsList::filtered(GoodsList::Filter::CostPriceNull)),
             QStringList{"0x00"});
}

// setCategory with no ids must change nothing. Given ids in any order, it moves exactly those rows
// and leaves D, which was not named, in 101.
void TstGoodsList::bulkCategorySet()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const qlonglong a = catalogue::item(db, "A", "101");
    const qlonglong b = catalogue::item(db, "B", "101");
    const qlonglong c = catalogue::item(db, "C", "101");
    catalogue::item(db, "D", "101");
    const QString in102 = "SELECT count(*) FROM base_table WHERE ProKindId = '102'";

    QVERIFY_OK(GoodsList::setCategory(db, {}, "102"));
    QCOMPARE(catalogue::count(db, in102), 0);
    QVERIFY_OK(GoodsList::setCategory(db, {c, a, b}, "102"));
    QCOMPARE(catalogue::count(db, in102), 3);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM base_table WHERE barcode = 'D' AND "
                                  "ProKindId = '101'"),
             1);
}

// Ampersands are dropped before the id is read. The id is the first bracketed group, and later
// brackets stay part of the name. A caption without brackets yields an empty id. setOkText builds
// its message from the cleaned caption.
void TstGoodsList::categoryOfCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("setOk");
    QTest::newRow("plain") << "(101)Drinks"
                           << "101"
                           << "Set Ok (101)Drinks";
    QTest::newRow("hot key") << "(10&1)Drin&ks"
                             << "101"
                             << "Set Ok (101)Drinks";
    QTest::newRow("brackets in the name") << "(101002)Tea (green)"
                                          << "101002"
                                          << "Set Ok (101002)Tea (green)";
    QTest::newRow("none") << "Drinks"
                          << ""
                          << "Set Ok Drinks";
}

void TstGoodsList::categoryOfCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, id);
    QFETCH(QString, setOk);
    QCOMPARE(GoodsList::kindIdOfCaption(caption), id);
    QCOMPARE(GoodsList::setOkText(caption), setOk);
}

// Deleting items removes their extra barcodes in BaseDetail but none of the rows in sale_table or
// InProduct_Salve that name their barcodes. K's extra barcode stays, so exactly one BaseDetail row
// is left.
void TstGoodsList::deleteTakesExtraBarcodes()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const qlonglong a = catalogue::item(db, "A");
    const qlonglong b = catalogue::item(db, "B");
    const qlonglong keep = catalogue::item(db, "K");
    QVERIFY(catalogue::extraBarcode(db, a, "A-box"));
    QVERIFY(catalogue::extraBarcode(db, a, "A-case"));
    QVERIFY(catalogue::extraBarcode(db, keep, "K-box"));
    QVERIFY_OK(Sql::run(db, "sale", "INSERT INTO sale_table (barcode, number) VALUES ('A', 1)"));
    QVERIFY_OK(Sql::run(db, "line", "INSERT INTO InProduct_Salve (barcode) VALUES ('B')"));

    QVERIFY_OK(GoodsList::deleteGoods(db, {a, b}));
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM base_table WHERE barcode IN ('A', 'B')"),
             0);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM BaseDetail"), 1);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM BaseDetail WHERE Mid = :m", {{":m", keep}}),
             1);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM sale_table"), 1);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM InProduct_Salve"), 1);
}

// catalogue::refuse makes the engine reject DELETE on base_table. deleteGoods must then report
// failure, and A's extra barcode must still exist along with A, so the two deletions land together
// or not at all.
void TstGoodsList::failedDeleteKeepsEverything()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const qlonglong a = catalogue::item(db, "A");
    QVERIFY(catalogue::extraBarcode(db, a, "A-box"));
    QVERIFY(catalogue::refuse(db, engine, "base_table", "DELETE"));
    QVERIFY(!GoodsList::deleteGoods(db, {a}).ok());
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM BaseDetail WHERE Mid = :m", {{":m", a}}),
             1);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM base_table WHERE id = :m", {{":m", a}}), 1);
}

// Each row gives the one-based last selected row, how many rows were deleted and the one-based row
// expected next. The expected row is the last selected minus the deleted, never below 1: 20 − 5 =
// 15, while 1 − 1 = 0 becomes 1.
void TstGoodsList::rowAfterDelete_data()
{
    QTest::addColumn<int>("lastSelected");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("row");
    QTest::newRow("five up to row 20") << 20 << 5 << 15;
    QTest::newRow("two up to row 3") << 3 << 2 << 1;
    QTest::newRow("one at row 3") << 3 << 1 << 2;
    QTest::newRow("first row") << 1 << 1 << 1;
}

void TstGoodsList::rowAfterDelete()
{
    QFETCH(int, lastSelected);
    QFETCH(int, deleted);
    QFETCH(int, row);
    QCOMPARE(GoodsList::rowAfterDelete(lastSelected, deleted), row);
}

// Three items in 101 give a plain count of 3. Appending LIMIT 2 gives 2, and LIMIT 5 OFFSET 2
// leaves 3 − 2 = 1, so count honours a limit and an offset added to the text.
void TstGoodsList::listCountsAsItShows()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    for (const char *code : {"A", "B", "C"})
        catalogue::item(t.db(), code, "101");
    // The list's count leaves the order out; a limit that rests on the order stays.
    const Statement ordered = GoodsList::ofCategory("101").statement();
    QCOMPARE(ordered.count(t.db()).valueOr(-1), 3);
    // The copies keep the statement's bound values, so only the appended clause differs.
    const Statement limited(ordered.name() + "_limited", ordered.text() + " LIMIT 2",
                            ordered.values());
    QCOMPARE(limited.count(t.db()).valueOr(-1), 2);
    const Statement offset(ordered.name() + "_offset", ordered.text() + " LIMIT 5 OFFSET 2",
                           ordered.values());
    QCOMPARE(offset.count(t.db()).valueOr(-1), 1);
}

// QTEST_GUILESS_MAIN runs the slots without a widget application, since none of these tests builds
// a window.
QTEST_GUILESS_MAIN(TstGoodsList)
#include "tst_goodslist.moc"
