/*
 * Qt Test cases for the statement layer, run against each test database engine. Statement rewrites
 * SQL text by adding conditions, orderings and its own grouping level, and KeysetPager,
 * findFirstByPrefix, statementSums and statementTotals read through it. GridColumn turns the
 * values read into cell and footer text. Each database case builds a fresh TestDatabase from the
 * engine name in its data table and guards it with REQUIRE_DB. It fills the tables through
 * CatalogueBuilder or Sql::run, then checks a library result against an independent read of the
 * same rows, usually one whole forward rowsFrom or records call. The formatting cases need no
 * database.
 */
#include "core/dateformats.h"
#include "core/db/keysetpager.h"
#include "core/db/sql.h"
#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/grid/prefixfind.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

#include <algorithm>

// QtTest pairs each slot with the slot of the same name ending in _data, whatever their order of
// declaration, and runs the test slot once per row that the data slot adds.
class TstStatement : public QObject
{
    Q_OBJECT

private slots:
    void conditionGoesBeforeTheTail_data();
    void conditionGoesBeforeTheTail();
    // The engine-only cases take their rows from TestDatabase::addEngineRows, which must supply
    // the "engine" column that the test slots fetch.
    void narrowedListKeepsGroupingAndOrder_data() { TestDatabase::addEngineRows(); }
    void narrowedListKeepsGroupingAndOrder();
    void sumsCoverTheWholeResult_data() { TestDatabase::addEngineRows(); }
    void sumsCoverTheWholeResult();
    void pagesFollowTheStatementOrder_data() { TestDatabase::addEngineRows(); }
    void pagesFollowTheStatementOrder();
    void rowsAroundAndFollowingAreTheSeeks_data();
    void rowsAroundAndFollowingAreTheSeeks();
    void rowAtADistanceIsTheRowCountedThere_data();
    void groupingReadAtItsOwnLevelGivesTheWrappedRows_data() { TestDatabase::addEngineRows(); }
    void groupingReadAtItsOwnLevelGivesTheWrappedRows();
    void rowAtADistanceIsTheRowCountedThere();
    void orderRefusesNamesThatAreNotPlain();
    void prefixFindIsLiteralAndExact_data();
    void prefixFindIsLiteralAndExact();
    void prefixFindAgreesWithReadingTheList_data();
    void prefixFindAgreesWithReadingTheList();
    void formats_data();
    void formats();
    void maskedCellsAndFooters();
    void datesShowInTheUserFormat_data();
    void datesShowInTheUserFormat();
};

// Rows check where the condition lands. It is appended when there is no clause, and goes before
// ORDER BY or GROUP BY. An existing WHERE is parenthesized and ANDed. A WHERE inside a subquery or
// a keyword inside a quoted text is skipped, a trailing semicolon is dropped, and a keyword inside
// a longer word such as orderno is not taken as a clause.
void TstStatement::conditionGoesBeforeTheTail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no where") << "SELECT * FROM base_table"
                              << "SELECT * FROM base_table WHERE c = :v";
    QTest::newRow("order by") << "SELECT * FROM base_table ORDER BY barcode"
                              << "SELECT * FROM base_table WHERE c = :v ORDER BY barcode";
    // Without the parentheses, "a = 1 OR b = 2 AND c = :v" would bind the AND first, and rows
    // matching a = 1 would escape the new condition.
    QTest::newRow("own where with OR")
        << "SELECT * FROM base_table WHERE a = 1 OR b = 2 ORDER BY barcode"
        << "SELECT * FROM base_table WHERE (a = 1 OR b = 2) AND (c = :v) ORDER BY barcode";
    QTest::newRow("group by")
        << "select barcode, sum(number) as n from sale_table group by barcode order by n"
        << "select barcode, sum(number) as n from sale_table WHERE c = :v group by barcode order "
           "by n";
    QTest::newRow("where inside a subquery")
        << "SELECT * FROM (SELECT * FROM base_table WHERE id > 1 ORDER BY id) t ORDER BY barcode"
        << "SELECT * FROM (SELECT * FROM base_table WHERE id > 1 ORDER BY id) t WHERE c = :v "
           "ORDER BY barcode";
    QTest::newRow("keyword in a text")
        << "SELECT * FROM base_table WHERE goodsname <> 'ORDER BY' ORDER BY id"
        << "SELECT * FROM base_table WHERE (goodsname <> 'ORDER BY') AND (c = :v) ORDER BY id";
    QTest::newRow("trailing semicolon") << "SELECT * FROM base_table;"
                                        << "SELECT * FROM base_table WHERE c = :v";
    QTest::newRow("word that only contains a keyword")
        << "SELECT orderno FROM t_grouped"
        << "SELECT orderno FROM t_grouped WHERE c = :v";
}

void TstStatement::conditionGoesBeforeTheTail()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The base binds one value, :a. The narrowed statement must keep it and append :v after it,
    // which gives a size of 2 with :v at index 1.
    const Statement base("list", text, {{":a", 1}});
    const Statement narrowed = base.withCondition("c = :v", {{":v", 2}});
    QCOMPARE(narrowed.text(), expected);
    QCOMPARE(narrowed.values().size(), 2);
    QCOMPARE(narrowed.values().at(1).first, QString(":v"));
    // A condition of only spaces leaves the text exactly as it was.
    QCOMPARE(base.withCondition("  ").text(), text);
}

void TstStatement::narrowedListKeepsGroupingAndOrder()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY_OK(build.item({"A1", "apple"}));
    QVERIFY_OK(build.item({"B1", "pear"}));
    const QDate day(2026, 3, 1);
    QVERIFY_OK(build.saleLine("A1", 1, 2, day));
    QVERIFY_OK(build.saleLine("A1", 2, 2, day));
    QVERIFY_OK(build.saleLine("B1", 5, 1, day));
    QVERIFY_OK(build.saleLine("B1", 1, 1, day.addDays(1)));
    // The base has both an OR in its WHERE and a GROUP BY, so the condition has to be
    // parenthesized against the OR and placed before the GROUP BY.
    const Statement base("sold", "SELECT barcode, SUM(number) AS n FROM sale_table WHERE "
                                 "barcode = 'A1' OR barcode = 'B1' GROUP BY barcode ORDER BY n");
    // Only the first day's lines remain: A1 sums 1 + 2 = 3, and B1 gives 5 because its later line
    // of 1 is dropped. ORDER BY n then puts A1 before B1.
    const Statement narrowed = base.withCondition("saledate = :day", {{":day", sqlDate(day)}});
    auto rows = records(t.db(), narrowed.text(), narrowed.values());
    QVERIFY_OK(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).value("barcode").toString(), QString("A1"));
    QCOMPARE(Money::fromVariant(rows->at(0).value("n")), Money::fromInt(3));
    QCOMPARE(rows->at(1).value("barcode").toString(), QString("B1"));
    QCOMPARE(Money::fromVariant(rows->at(1).value("n")), Money::fromInt(5));
    // count counts the grouped result rows (2), not the four sale lines under them.
    QCOMPARE(narrowed.count(t.db()).value(), 2);
}

void TstStatement::sumsCoverTheWholeResult()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY_OK(build.items(3000, "77"));
    const Statement list("goods",
                         "SELECT barcode, INprice, price FROM base_table WHERE barcode "
                         ">= :from ORDER BY barcode",
                         {{":from", "77"}});
    // statementSums gives one sum per named column, in the order the names are given.
    auto sums = statementSums(t.db(), list, {"INprice", "price"});
    QVERIFY_OK(sums);
    // 1/100 + ... + 3000/100 = 3000 * 3001 / 200
    QCOMPARE(sums.value().at(0), *Money::parse("45015"));
    // The price sum is twice the cost sum, so each price here is twice its cost.
    QCOMPARE(sums.value().at(1), *Money::parse("90030"));
    QCOMPARE(list.count(t.db()).value(), 3000);

    // A condition that matches no row gives a default Money as its sum rather than a failure.
    const Statement none = list.withCondition("barcode = :none", {{":none", "nothing"}});
    auto empty = statementSums(t.db(), none, {"price"});
    QVERIFY_OK(empty);
    QCOMPARE(empty.value().at(0), Money());
    // A column name that is not a plain name makes the call fail instead of being spliced into the
    // SQL.
    QVERIFY(!statementSums(t.db(), list, {"price; DROP TABLE base_table"}).ok());
}

void TstStatement::pagesFollowTheStatementOrder()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY_OK(build.items(50, "5"));
    // The ordering replaces the text's own ORDER BY id. Barcode is sorted descending (true) and id
    // is the tie-breaking key, so the 50 rows run from 50000050 down. Offset 10 is therefore
    // 50000040.
    const Statement list = Statement("goods", "SELECT barcode, id FROM base_table WHERE barcode "
                                              "LIKE '5%' ORDER BY id")
                               .ordered({{"barcode", true}}, {"id"});
    // page takes an offset and then a row count; here that means rows 10 to 14 of the ordered
    // list.
    auto page = list.page(t.db(), 10, 5);
    QVERIFY_OK(page);
    QCOMPARE(page.value().size(), 5);
    QCOMPARE(page.value().first().first().toString(), QString("50000040"));
    // Pages read by seeks from the row before them give the same rows.
    auto first = KeysetPager(list).rowsFrom(t.db(), {}, true, 10);
    QVERIFY_OK(first);
    // Seeking forward from the values of row 9 gives rows 10 to 14, which are the offset page read
    // above.
    auto next = KeysetPager(list).rowsFrom(t.db(), first.value().last().values(), true, 5);
    QVERIFY_OK(next);
    QCOMPARE(valuesOf(next.value()), page.value());
    // A backward seek of 10 from row 10 returns rows 0 to 9 in list order, not reversed, so it
    // matches the first seek.
    auto back = KeysetPager(list).rowsFrom(t.db(), next.value().first().values(), false, 10);
    QVERIFY_OK(back);
    QCOMPARE(valuesOf(back.value()), valuesOf(first.value()));
    // orderedBy returns a result, because a name may be refused. With descending false, the first
    // row is the lowest barcode.
    auto sorted = list.orderedBy("barcode", false);
    QVERIFY_OK(sorted);
    QCOMPARE(sorted.value().page(t.db(), 0, 1).value().first().first().toString(),
             QString("50000001"));
    // A statement with a limit of its own keeps it.
    const Statement limited("first", "SELECT barcode FROM base_table WHERE barcode LIKE '5%' "
                                     "ORDER BY barcode LIMIT 3");
    QCOMPARE(limited.page(t.db(), 0, 10).value().size(), 3);
    QCOMPARE(limited.count(t.db()).value(), 3);
}

// Each engine gets two rows, one for each sort direction of the ordered column.
void TstStatement::rowsAroundAndFollowingAreTheSeeks_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("descending");
    for (const QString &engine : TestDatabase::engines()) {
        QTest::newRow(qPrintable(engine + " ascending")) << engine << false;
        QTest::newRow(qPrintable(engine + " descending")) << engine << true;
    }
}

// Around every row of a list sorted on a column with NULLs and ties, the rows read in one go are
// those read by a seek each way, and the rows following it with the count of those before are
// the seek ahead and the length of the seek back: across the NULLs' edge, at both ends, and with
// the statement's own value standing in it twice.
void TstStatement::rowsAroundAndFollowingAreTheSeeks()
{
    QFETCH(QString, engine);
    QFETCH(bool, descending);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY_OK(build.items(30, "8"));
    // Every id divisible by 4 gets a NULL spec, and the rest get id % 3 as text. That leaves three
    // tied values plus NULLs to sort across.
    QVERIFY_OK(Sql::run(t.db(), "spec ties",
                        "UPDATE base_table SET guige = CASE WHEN id % 4 = 0 THEN NULL ELSE "
                        "CAST(id % 3 AS VARCHAR(20)) END WHERE barcode >= :from",
                        {{":from", "8"}}));
    const Statement list = Statement("specs",
                                     "SELECT id, barcode, guige FROM base_table WHERE "
                                     "barcode >= :from",
                                     {{":from", "8"}})
                               .ordered({{"guige", descending, true}}, {"id"});
    auto all = KeysetPager(list).rowsFrom(t.db(), {}, true, 100);
    QVERIFY_OK(all);
    QCOMPARE(all.value().size(), 30);
    for (const QVariantList &row : valuesOf(all.value())) {
        // A boundary holds the order values in sort order: spec (column 2) first, then id (column
        // 0).
        const QVariantList boundary{row.at(2), row.at(0)};
        // rowsAround takes the number of rows wanted before the boundary (3) and after it (5).
        auto around = KeysetPager(list).rowsAround(t.db(), boundary, 3, 5);
        QVERIFY_OK(around);
        auto before = KeysetPager(list).rowsFrom(t.db(), boundary, false, 3);
        QVERIFY_OK(before);
        auto after = KeysetPager(list).rowsFrom(t.db(), boundary, true, 5);
        QVERIFY_OK(after);
        QCOMPARE(valuesOf(around.value().before), valuesOf(before.value()));
        QCOMPARE(valuesOf(around.value().after), valuesOf(after.value()));
        auto following = KeysetPager(list).rowsFollowing(t.db(), boundary, 3, 5);
        QVERIFY_OK(following);
        QCOMPARE(valuesOf(following.value().rows), valuesOf(after.value()));
        // The count of rows before is the length of the backward seek, except that it is 0 when
        // nothing follows the boundary.
        QCOMPARE(following.value().before, after.value().isEmpty() ? 0 : before.value().size());
    }
    // Unlike rowsFrom, where an empty boundary means the start of the list, rowsAround and
    // rowsFollowing fail on one.
    QVERIFY(!KeysetPager(list).rowsAround(t.db(), {}, 3, 5).ok());
    QVERIFY(!KeysetPager(list).rowsFollowing(t.db(), {}, 3, 5).ok());
}

void TstStatement::rowAtADistanceIsTheRowCountedThere_data()
{
    rowsAroundAndFollowingAreTheSeeks_data();
}

// The order values of the row at any distance from any row, either way, are those of the row that
// many places along a whole read of the list: across the NULLs' edge of a sorted column, from the
// list's ends, and none past them.
void TstStatement::rowAtADistanceIsTheRowCountedThere()
{
    QFETCH(QString, engine);
    QFETCH(bool, descending);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY_OK(build.items(30, "8"));
    QVERIFY_OK(Sql::run(t.db(), "spec ties",
                        "UPDATE base_table SET guige = CASE WHEN id % 4 = 0 THEN NULL ELSE "
                        "CAST(id % 3 AS VARCHAR(20)) END WHERE barcode >= :from",
                        {{":from", "8"}}));
    // The plain list sorts on barcode, which has no NULLs. The sorted one replaces that order with
    // the spec column, which has NULLs and ties.
    const Statement plain =
        Statement("specs", "SELECT id, barcode, guige FROM base_table WHERE barcode >= :from",
                  {{":from", "8"}})
            .ordered({{"barcode", descending, false}}, {"id"});
    const Statement sorted = plain.ordered({{"guige", descending, true}}, {"id"});
    for (const Statement &list : {plain, sorted}) {
        // The order values of a row depend on the first sort column: spec and id, or barcode and
        // id.
        const bool bySpec = list.order().sort.first().column == QLatin1String("guige");
        const auto keysOf = [bySpec](const QVariantList &row) {
            return bySpec ? QVariantList{row.at(2), row.at(0)} : QVariantList{row.at(1), row.at(0)};
        };
        auto all = KeysetPager(list).rowsFrom(t.db(), {}, true, 100);
        QVERIFY_OK(all);
        const QList<QVariantList> rows = valuesOf(all.value());
        QCOMPARE(rows.size(), 30);
        const KeysetPager pager(list);
        // Distance 30 reaches the last row and 31 goes one past it, where no values should come
        // back.
        for (const qlonglong distance : {1, 5, 29, 30, 31}) {
            // With no boundary, distance d forward gives row d - 1, and backward from the end
            // gives row 30 - d. For example, d = 30 backward gives row 0.
            auto fromStart = pager.orderValuesAt(t.db(), {}, true, distance);
            QVERIFY_OK(fromStart);
            QCOMPARE(fromStart.value().has_value(), distance <= 30);
            if (distance <= 30)
                QCOMPARE(*fromStart.value(), keysOf(rows.at(distance - 1)));
            auto fromEnd = pager.orderValuesAt(t.db(), {}, false, distance);
            QVERIFY_OK(fromEnd);
            QCOMPARE(fromEnd.value().has_value(), distance <= 30);
            if (distance <= 30)
                QCOMPARE(*fromEnd.value(), keysOf(rows.at(30 - distance)));
        }
        for (int at = 0; at < 30; ++at) {
            for (const qlonglong distance : {1, 3, 11}) {
                // From row at, the values are those of row at ± distance. For example, at = 25 and
                // distance 5 would be row 30, which does not exist, so none are returned.
                auto ahead = pager.orderValuesAt(t.db(), keysOf(rows.at(at)), true, distance);
                QVERIFY_OK(ahead);
                QCOMPARE(ahead.value().has_value(), at + distance < 30);
                if (at + distance < 30)
                    QCOMPARE(*ahead.value(), keysOf(rows.at(at + distance)));
                auto back = pager.orderValuesAt(t.db(), keysOf(rows.at(at)), false, distance);
                QVERIFY_OK(back);
                QCOMPARE(back.value().has_value(), at - distance >= 0);
                if (at - distance >= 0)
                    QCOMPARE(*back.value(), keysOf(rows.at(at - distance)));
            }
        }
    }
}

// A grouping read at its own level gives, page by page either way, around every group and in its
// totals, what the same grouping read from outside gives: groups with a NULL name among the rest,
// names shared across barcodes, and a condition that drops the form for the wrapped one.
void TstStatement::groupingReadAtItsOwnLevelGivesTheWrappedRows()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    // Nine items whose barcodes start with 4.
    QVERIFY_OK(build.items(9, "4"));
    const QDate day(2026, 3, 1);
    // Line i goes to barcode "4" followed by 1 + i % 9 padded to seven digits, with number 1 + i
    // and a day offset of i % 4. That spreads 60 lines over all nine barcodes and four days.
    for (int i = 0; i < 60; ++i)
        QVERIFY_OK(build.saleLine(QStringLiteral("4%1").arg(1 + i % 9, 7, 10, QChar(u'0')), 1 + i,
                                  2, day.addDays(i % 4)));
    // Names are NULL where ID % 5 is 0 and ID % 3 as text otherwise. This gives groups with a NULL
    // name, and names shared by several barcodes.
    QVERIFY_OK(Sql::run(t.db(), "names",
                        "UPDATE sale_table SET goodsname = CASE WHEN ID % 5 = 0 THEN NULL ELSE "
                        "CAST(ID % 3 AS VARCHAR(20)) END WHERE barcode >= :from",
                        {{":from", "4"}}));
    const QString grouping = QStringLiteral(
        "SELECT sale_table.barcode, sale_table.goodsname, sum(sale_table.number) AS n FROM "
        "sale_table JOIN base_table ON base_table.barcode = sale_table.barcode WHERE "
        "sale_table.saledate >= :first GROUP BY sale_table.barcode, sale_table.goodsname");
    // Setting :first to the second day leaves out every line on offset 0.
    const SqlValues values{{":first", sqlDate(day.addDays(1))}};
    // The wrapped form reads the grouping as a subquery, ordered by barcode and then name (with
    // the flag for the column holding NULLs). Both columns serve as keys.
    const Statement wrapped =
        Statement("groups", QStringLiteral("SELECT * FROM (%1) shop_g").arg(grouping), values)
            .ordered({{"barcode"}, {"goodsname", false, true}}, {"barcode", "goodsname"});
    // readAtOwnLevel takes the grouping text and its qualified grouping columns, and keeps the
    // text as ownLevel.
    const Statement own =
        wrapped.readAtOwnLevel(grouping, {"sale_table.barcode", "sale_table.goodsname"});
    QCOMPARE(own.ownLevel(), grouping);

    auto all = KeysetPager(wrapped).rowsFrom(t.db(), {}, true, 100);
    QVERIFY_OK(all);
    const QList<QVariantList> rows = valuesOf(all.value());
    // More than 15 groups means 4-row pages cross several boundaries. QVERIFY2 prints the count if
    // the check fails.
    QVERIFY2(rows.size() > 15, qPrintable(QString::number(rows.size())));
    QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
                        [](const QVariantList &row) { return row.at(1).isNull(); }));
    for (const bool forward : {true, false}) {
        QList<QVariantList> read;
        QVariantList boundary;
        // Pages of 4 are read until one comes back empty. Forward pages are appended and backward
        // pages prepended, so both passes must rebuild the whole read in order. Each next boundary
        // is the edge row's two keys.
        for (;;) {
            auto page = KeysetPager(own).rowsFrom(t.db(), boundary, forward, 4);
            QVERIFY_OK(page);
            if (page.value().isEmpty())
                break;
            const QList<QVariantList> got = valuesOf(page.value());
            read = forward ? read + got : got + read;
            const QVariantList &edge = forward ? got.last() : got.first();
            boundary = {edge.at(0), edge.at(1)};
        }
        QCOMPARE(read, rows);
    }
    for (const QVariantList &row : rows) {
        const QVariantList boundary{row.at(0), row.at(1)};
        auto around = KeysetPager(own).rowsAround(t.db(), boundary, 3, 5);
        QVERIFY_OK(around);
        auto aroundWrapped = KeysetPager(wrapped).rowsAround(t.db(), boundary, 3, 5);
        QVERIFY_OK(aroundWrapped);
        QCOMPARE(valuesOf(around.value().before), valuesOf(aroundWrapped.value().before));
        QCOMPARE(valuesOf(around.value().after), valuesOf(aroundWrapped.value().after));
        auto following = KeysetPager(own).rowsFollowing(t.db(), boundary, 3, 5);
        QVERIFY_OK(following);
        auto followingWrapped = KeysetPager(wrapped).rowsFollowing(t.db(), boundary, 3, 5);
        QVERIFY_OK(followingWrapped);
        QCOMPARE(valuesOf(following.value().rows), valuesOf(followingWrapped.value().rows));
        QCOMPARE(following.value().before, followingWrapped.value().before);
    }
    auto totals = statementTotals(t.db(), own, {"n"});
    QVERIFY_OK(totals);
    auto totalsWrapped = statementTotals(t.db(), wrapped, {"n"});
    QVERIFY_OK(totalsWrapped);
    // The totals' row count is the number of groups, and the sums must match those of the wrapped
    // form.
    QCOMPARE(totals.value().rows, qlonglong(rows.size()));
    QCOMPARE(totals.value().sums, totalsWrapped.value().sums);

    // A condition on the result's names drops the form: the grouping would not take it.
    const Statement narrowed = own.withCondition("n > :least", {{":least", 40}});
    // With ownLevel empty, reading goes through the wrapped form. The result must be exactly the
    // groups with n above 40, in list order.
    QVERIFY(narrowed.ownLevel().isEmpty());
    auto few = KeysetPager(narrowed).rowsFrom(t.db(), {}, true, 100);
    QVERIFY_OK(few);
    QList<QVariantList> large;
    for (const QVariantList &row : rows) {
        if (row.at(2).toDouble() > 40)
            large << row;
    }
    QCOMPARE(valuesOf(few.value()), large);
}

void TstStatement::orderRefusesNamesThatAreNotPlain()
{
    // There are no sort columns, and id is the only key.
    const Statement list = Statement("goods", "SELECT * FROM base_table").ordered({}, {"id"});
    // Names with other SQL in them, and empty names, are refused.
    QVERIFY(!list.orderedBy("barcode; DELETE FROM base_table", false).ok());
    QVERIFY(!list.orderedBy("", false).ok());
    QVERIFY_OK(list.orderedBy("goodsname", true));
    // A statement given no keys refuses any orderedBy.
    QVERIFY(!Statement("goods", "SELECT * FROM base_table").orderedBy("goodsname", true).ok());
    // checkOrder rejects a key that is not a plain name.
    QVERIFY(
        !Statement("goods", "SELECT * FROM base_table").ordered({}, {"id; --"}).checkOrder().ok());
}

void TstStatement::prefixFindIsLiteralAndExact_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("expected"); // -1: none
    // Each engine is checked: the two named ones and the one with a language locale.
    const QStringList engines = {"sqlite", "postgres", TestDatabase::languageLocaleEngine()};
    for (const QString &engine : engines) {
        auto row = [&](const char *name, const QString &prefix, int expected) {
            QTest::newRow(qPrintable(engine + ": " + name)) << engine << prefix << expected;
        };
        // The expected value is an index into codes below. "AB" skips "A%1" and "A_1" and finds
        // "ABC" (2), but not "AXB".
        row("plain", "AB", 2);
        // "%" and "_" match only themselves, so "A_" finds "A_1" (1) and a lone "%" finds nothing.
        row("percent is a character", "A%", 0);
        row("underscore is a character", "A_", 1);
        row("percent matches nothing else", "%", -1);
        // Matching is case-sensitive: "ab" finds only "ab" (5), not "Ab" or "ABC".
        row("case counts", "ab", 5);
        row("no row", "ZZ", -1);
        // An empty prefix matches every row, so the first row in the order is found.
        row("empty prefix finds the first row", "", 0);
        row("a dash sorts by code point", "69-", 6);
        row("longer than every barcode", "ABCDEFGHIJ", -1);
    }
}

void TstStatement::prefixFindIsLiteralAndExact()
{
    QFETCH(QString, engine);
    QFETCH(QString, prefix);
    QFETCH(int, expected);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    // Positions 0..7 in the list's order (by id).
    const QStringList codes{"A%1", "A_1", "ABC", "AXB", "Ab", "ab", "69-1", "690"};
    for (const QString &code : codes)
        QVERIFY_OK(build.item({code, QString("item ") + code}));
    // With no sort columns, the list runs in id order, which is the order the codes were inserted.
    const Statement list =
        Statement("goods", "SELECT id, barcode FROM base_table WHERE barcode <> '0x00'")
            .ordered({}, {"id"});
    // findFirstByPrefix gives the first row, in list order, whose column begins with the prefix,
    // or no value. Column 1 of that row is the barcode.
    auto found = findFirstByPrefix(t.db(), list, "barcode", prefix);
    QVERIFY_OK(found);
    if (expected < 0)
        QVERIFY(!found.value().has_value());
    else
        QCOMPARE(found.value().value_or(QVariantList()).value(1).toString(), codes.at(expected));
}

void TstStatement::prefixFindAgreesWithReadingTheList_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("column");
    const QStringList engines = {"sqlite", "postgres", TestDatabase::languageLocaleEngine()};
    for (const QString &engine : engines) {
        QTest::newRow(qPrintable(engine + ": by barcode")) << engine << "barcode"
                                                           << "barcode";
        QTest::newRow(qPrintable(engine + ": by name")) << engine << "goodsname"
                                                        << "goodsname";
        // Some rows look up a column other than the one the list is sorted on, so the found row
        // has to follow the list's order rather than the order of the searched column.
        QTest::newRow(qPrintable(engine + ": name by barcode")) << engine << "barcode DESC"
                                                                << "goodsname";
        QTest::newRow(qPrintable(engine + ": barcode by name")) << engine << "goodsname DESC"
                                                                << "barcode";
    }
}

// Whatever the order and the engine's collation, the position is the one a reader of the whole
// list would find, the first row whose text begins with the prefix.
void TstStatement::prefixFindAgreesWithReadingTheList()
{
    QFETCH(QString, engine);
    QFETCH(QString, order);
    QFETCH(QString, column);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    const QStringList codes = {"69-1", "690", "6_9", "6%9", "a1", "A1", "B", "b", "ab", "Ab", "69"};
    for (const QString &code : codes)
        QVERIFY_OK(build.item({code, code.toLower() == code ? "x" + code : "X" + code}));
    // An item with neither barcode nor name: null texts are stored as NULL.
    QVERIFY_OK(build.item({}));
    QCOMPARE(Sql::scalar(t.db(), "null row",
                         "SELECT count(*) FROM base_table WHERE barcode IS NULL AND goodsname IS "
                         "NULL")
                 ->toInt(),
             1);
    // "barcode DESC" splits into the column and a second word, whose presence sets descending.
    const QStringList words = order.split(' ');
    const Statement list =
        Statement("goods",
                  "SELECT b.id, b.barcode, b.goodsname FROM base_table b WHERE b.id > :from",
                  {{":from", 1}})
            .ordered({{words.first(), words.size() > 1, true}}, {"id"});
    auto all = records(t.db(), list.text(), list.values());
    QVERIFY_OK(all);
    const QStringList prefixes = {"6", "69", "69-", "6_", "6%", "a", "A",
                                  "b", "B",  "x",   "X",  "Xa", "z", ""};
    for (const QString &prefix : prefixes) {
        // The expected id comes from a plain scan of the whole read: the first non-NULL value that
        // starts with the prefix, or -1 if there is none.
        qlonglong expected = -1;
        for (qsizetype r = 0; r < all.value().size(); ++r) {
            const QVariant value = all->at(r).value(column);
            if (!value.isNull() && value.toString().startsWith(prefix)) {
                expected = all->at(r).value("id").toLongLong();
                break;
            }
        }
        auto found = findFirstByPrefix(t.db(), list, column, prefix);
        QVERIFY_OK(found);
        // An absent result maps to -1, so both sides compare as ids.
        QCOMPARE(found.value() ? found.value()->at(0).toLongLong() : -1, expected);
    }
}

void TstStatement::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // "0.00" fixes two decimals, rounding half away from zero, so 2.345 gives 2.35.
    QTest::newRow("0.00") << "0.00"
                          << "2.5"
                          << "2.50";
    QTest::newRow("0.00 half away from zero") << "0.00"
                                              << "2.345"
                                              << "2.35";
    QTest::newRow("0.00 below one") << "0.00"
                                    << "0.5"
                                    << "0.50";
    // "#" drops the leading zero of values below one, including zero and negative values.
    QTest::newRow("#.00 below one") << "#.00"
                                    << "0.5"
                                    << ".50";
    QTest::newRow("#.00 negative below one") << "#.00"
                                             << "-0.5"
                                             << "-.50";
    QTest::newRow("#.00 zero") << "#.00"
                               << "0"
                               << ".00";
    QTest::newRow("#.00 above one") << "#.00"
                                    << "12.005"
                                    << "12.01";
    QTest::newRow("$0.00") << "$0.00"
                           << "3"
                           << "$3.00";
    // The currency sign goes after the minus sign.
    QTest::newRow("$0.00 negative") << "$0.00"
                                    << "-3"
                                    << "-$3.00";
    QTest::newRow("$#.00") << "$#.00"
                           << "0.25"
                           << "$.25";
    // A value that rounds to zero shows no minus sign.
    QTest::newRow("tiny negative rounds to zero") << "0.00"
                                                  << "-0.001"
                                                  << "0.00";
    // An empty format shows the value as stored, without trailing zeros.
    QTest::newRow("as it is") << ""
                              << "2.500"
                              << "2.5";
}

void TstStatement::formats()
{
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(formatAmount(*Money::parse(value), format), expected);
    // A GridColumn with the same format must give the same text from a double.
    GridColumn column{"INprice", "Cost Price", format};
    QCOMPARE(column.text(value.toDouble()), expected);
}

void TstStatement::datesShowInTheUserFormat_data()
{
    QTest::addColumn<QVariant>("value");
    // Dates are compared against the user's format, so the expectations hold a placeholder instead
    // of fixed date text.
    QTest::addColumn<QString>("expected"); // with "%1" for the date in the user's format

    QTest::newRow("date") << QVariant(QDate(2026, 12, 16)) << "%1";
    QTest::newRow("date and time")
        << QVariant(QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7))) << "%1 09:05:07";
    // The embedded engine returns the stored text.
    QTest::newRow("stored date") << QVariant(QString("2026-12-16")) << "%1";
    QTest::newRow("stored date and time")
        << QVariant(QString("2026-12-16 09:05:07")) << "%1 09:05:07";
    // A fraction of a second is dropped from the shown time.
    QTest::newRow("stored date, time and fraction")
        << QVariant(QString("2026-12-16 09:05:07.250")) << "%1 09:05:07";
    // Text that is not a valid date, or that has more parts than one, is shown unchanged.
    QTest::newRow("not a date") << QVariant(QString("2026-13-16")) << "2026-13-16";
    QTest::newRow("a code") << QVariant(QString("2026-12-16-1")) << "2026-12-16-1";
    QTest::newRow("a code with dashes") << QVariant(QString("ABCD-EF-GH")) << "ABCD-EF-GH";
    QTest::newRow("a short text") << QVariant(QString("2026-1")) << "2026-1";
    QTest::newRow("an empty text") << QVariant(QString("")) << "";
}

void TstStatement::datesShowInTheUserFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    GridColumn column{"saledate", "Sale Date"};
    // The placeholder is filled with the reference day in DateFormats::userFormat, so the test
    // holds under any user setting.
    const QString day = QDate(2026, 12, 16).toString(DateFormats::userFormat());
    QCOMPARE(column.text(value), expected.contains("%1") ? expected.arg(day) : expected);
}

void TstStatement::maskedCellsAndFooters()
{
    GridColumn cost{"INprice", "Cost Price", "#.00"};
    cost.footer = GridColumn::Footer::Sum;
    // A Sum footer uses the column's format, so 0.5 under "#.00" shows as ".50".
    QCOMPARE(cost.footerTextFor(*Money::parse("0.5")), QString(".50"));
    // Once masked, cells (even a null one) and the footer all show "***".
    cost.masked = true;
    QCOMPARE(cost.text(2.5), QString("***"));
    QCOMPARE(cost.text(QVariant()), QString("***"));
    QCOMPARE(cost.footerTextFor(*Money::parse("0.5")), QString("***"));
    GridColumn name{"goodsname", "Description"};
    name.footer = GridColumn::Footer::Text;
    name.footerText = "Total";
    // A Text footer shows its fixed text and needs no sum.
    QCOMPARE(name.footerTextFor(std::nullopt), QString("Total"));
    // Text that is not a number is shown unchanged, in an unformatted column and in a "0.00" one
    // alike.
    QCOMPARE(name.text("not a number"), QString("not a number"));
    // A sum of a column shown as stored loses the noise of adding binary fractions, not the
    // decimals of a weight.
    GridColumn taxes{"Taxs", "Taxs"};
    taxes.footer = GridColumn::Footer::Sum;
    // The sum 399999.999979 is shown as 400000, while real decimals such as 12.125 and -3.5 are
    // kept.
    QCOMPARE(taxes.footerTextFor(Money::fromDouble(399999.999979)), QString("400000"));
    QCOMPARE(taxes.footerTextFor(*Money::parse("12.125")), QString("12.125"));
    QCOMPARE(taxes.footerTextFor(*Money::parse("-3.5")), QString("-3.5"));
    GridColumn price{"price", "Selling price", "0.00"};
    QCOMPARE(price.text("abc"), QString("abc"));
    QCOMPARE(countText(25), QString("Count: 25"));
    // cost is copied here with its mask and Sum footer, so summedFields finds only INprice.
    // columnByField matches "PRICE" to "price", ignoring case.
    const GridColumns columns{cost, name, price};
    QCOMPARE(columnByTitle(columns, "Description"), 1);
    QCOMPARE(columnByField(columns, "PRICE"), 2);
    QCOMPARE(summedFields(columns), QStringList{"INprice"});
}

// QTEST_GUILESS_MAIN runs the cases without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstStatement)
#include "tst_statement.moc"
