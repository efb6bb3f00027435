/*
 * Exercises the list layer against real SQLite and PostgreSQL databases. QueryModel reads a
 * Statement, ordered on a unique key, page by page and holds only a bounded number of pages;
 * footers are summed by SQL, and a find can place rows by estimate until scrolling makes positions
 * exact. ShopGrid shows the model with footer, count, column widths, selection and find.
 * TListWindow ties F-key commands to captions, rights and the need for rows, and the export,
 * print, busy guard, report window, record editor and held-row model are checked alongside.
 * CatalogueBuilder items numbered i have barcode "69" plus i zero-padded to seven digits, name
 * "Item i", cost i/100 and price 2*i/100, and most expected values derive from that.
 */
#include "core/grid/recordeditor.h"
#include "core/office/gridprint.h"
#include "core/office/tlistwindow.h"
#include "core/office/treportwindow.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/gridprobe.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/busyguard.h"
#include "core/ui/heldlistmodel.h"
#include "core/ui/keynavigation.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tfrm_showstate.h"
#include "core/xlsx/xlsxreader.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// The goods grid's columns are barcode, description, cost, price and kind, at indexes 0 to 4;
// tests address cost as column 2. Cost and price sums come from SQL, barcode shows a fixed "Total"
// footer, and the export-only kind is hidden in the grid.
GridColumns goodsColumns()
{
    GridColumn barcode{"barcode", "Barcode", {}, 120};
    barcode.footer = GridColumn::Footer::Text;
    barcode.footerText = "Total";
    GridColumn name{"goodsname", "Description", {}, 160};
    GridColumn cost{"INprice", "Cost Price", "#.00"};
    cost.footer = GridColumn::Footer::Sum;
    cost.alignment = Qt::AlignRight | Qt::AlignVCenter;
    GridColumn price{"price", "Selling price", "#.00"};
    price.footer = GridColumn::Footer::Sum;
    GridColumn kind{"ProKindId", "ProKindId"};
    kind.visibility = GridColumn::Visibility::ExportOnly;
    return {barcode, name, cost, price, kind};
}

// barcode >= :from keeps every barcode at or above the prefix; "zz" sorts after every digit
// barcode, so goodsList("zz") is empty. Barcode is the sort column, and id is the unique key that
// breaks ties.
Statement goodsList(const QString &prefix = "69")
{
    return Statement("goods list",
                     "SELECT id, barcode, goodsname, INprice, price, ProKindId FROM "
                     "base_table WHERE barcode >= :from",
                     {{":from", prefix}})
        .ordered({{"barcode", false, true}}, {"id"});
}

// Every row's id as a view meets them scrolling down one row at a time (and so page by page).
QList<qlonglong> scrolledIds(QueryModel &model, int step = 1)
{
    // Each rawValue call makes the model read the page that holds the row, so the loop reads pages
    // as a view scrolling down would.
    QList<qlonglong> ids;
    for (int row = 0; row < model.rowCount(); row += step)
        ids << model.rawValue(row, "id").toLongLong();
    return ids;
}

// Each command gives key, caption, right number, whether it needs rows, and action. A right of 0
// asks for no right, and key 0 leaves RST reachable only through its button.
class GoodsWindow : public TListWindow
{
public:
    GoodsWindow(Ui &ui, const QSqlDatabase &db, const QString &user)
        : TListWindow(ui, db, user, goodsColumns())
    {
        setCommands({
            {Qt::Key_F2, "F2-New", 0, false,
             [this] {
                 ++added;
             }},
            {Qt::Key_F3, "F3-Modify", 20301, true,
             [this] {
                 ++modified;
             }},
            {Qt::Key_F8, "F8-Export", 10902, true,
             [this] {
                 exportGrid();
             }},
            {0, "RST", 0, false,
             [this] {
                 ++reset;
             }},
        });
    }
    // Counters of how often each action ran; the tests compare them after keys and clicks.
    int added = 0;
    int modified = 0;
    int reset = 0;
};

// The goods editor over its own INSERT and UPDATE; refuses an empty barcode before writing and
// files a log row with the record in the same transaction.
class ItemEditor : public RecordEditor
{
public:
    // The third entry names the key the insert returns, and the update finds its row by :old_id,
    // bound from the key field "id".
    explicit ItemEditor(const QSqlDatabase &db)
        : RecordEditor(db, {"item insert",
                            "INSERT INTO base_table (barcode, goodsname, price) VALUES (:barcode, "
                            ":goodsname, :price)",
                            "id",
                            "item update",
                            "UPDATE base_table SET barcode = :barcode, goodsname = :goodsname, "
                            "price = :price WHERE id = :old_id",
                            {"id"}})
    {}
    bool refuseEdit = false;
    bool failAfterWrite = false;
    int edits = 0;

protected:
    Status beforeEdit() override
    {
        ++edits;
        if (refuseEdit)
            return Status::failure("Permission denied!");
        return {};
    }
    Status beforePost() override
    {
        // The barcode is trimmed before the check, so "  " is refused and " P1 " is stored as
        // "P1".
        setValue("barcode", value("barcode").toString().trimmed());
        if (value("barcode").toString().isEmpty())
            return Status::failure("Barcode can not be empty!");
        return {};
    }
    // The test sets failAfterWrite to show that a failure here undoes the row already written.
    Status afterWrite(qlonglong) override
    {
        if (failAfterWrite)
            return Status::failure("refused on purpose");
        return {};
    }
};

// The 30 second wait keeps a stuck pdftotext from hanging the test; an empty result then fails the
// text checks.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", file, "-"});
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

class TstListLayer : public QObject
{
    Q_OBJECT

private slots:
    void modelNeverLoadsTheWholeList_data() { TestDatabase::addEngineRows(); }
    void modelNeverLoadsTheWholeList();
    void modelPassesTheModelTester();
    void failedSortIsReported();
    void sortAndFindWorkOnTheWholeResult_data() { TestDatabase::addEngineRows(); }
    void sortAndFindWorkOnTheWholeResult();
    void scrollingTiesShowsEveryRowOnce_data();
    void scrollingTiesShowsEveryRowOnce();
    void listWithoutKeyIsRefused();
    void nullsComeFirstOnBothEngines_data() { TestDatabase::addEngineRows(); }
    void nullsComeFirstOnBothEngines();
    void findPlacesTheGridByKey_data() { TestDatabase::addEngineRows(); }
    void findPlacesTheGridByKey();
    void findShowsTheRowAtTheTop_data();
    void findShowsTheRowAtTheTop();
    void rowOfKeyFindsTheRowThroughSql_data() { TestDatabase::addEngineRows(); }
    void rowOfKeyFindsTheRowThroughSql();
    void gridShowsFooterAndCount();
    void maskedColumnShowsStars();
    void commandsAreGuarded();
    void captionKeysAreChecked_data();
    void captionKeysAreChecked();
    void commandsAreReachedByTab();
    void pagesTurnFromTheirGrid();
    void exportAsksForAnXlsxName();
    void printShowsTitleAndMaskedCells();
    void printKeepsRunsOfBlanks();
    void busyGuardShowsOnceAndHidesOnEveryPath();
    void reportWindowTitleAndPeriod();
    void recordEditorInsertsAndUpdates_data() { TestDatabase::addEngineRows(); }
    void recordEditorInsertsAndUpdates();
    void heldRowsShowAsTheirColumnsSay();
    void rowFieldsFoundByDeclaredName_data();
    void rowFieldsFoundByDeclaredName();
    void aPageThatCannotBeReadIsReported_data();
    void aPageThatCannotBeReadIsReported();
};

// With 200000 items, any full load would show up in heldRows and in the time taken.
void TstListLayer::modelNeverLoadsTheWholeList()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(200000, "69"));
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(goodsList()));
    // The count is known before any row is held, so it comes from its own query and not from
    // reading rows.
    QCOMPARE(model.rowCount(), 200000);
    QCOMPARE(model.heldRows(), 0);
    GridProbe probe(model);
    // Sum of i/100 for i = 1..200000, from SQL over the whole statement.
    QCOMPARE(probe.footer("Cost Price"), QString("200001000.00"));
    QCOMPARE(probe.sum("Selling price"), *Money::parse("400002000"));
    QCOMPARE(probe.cell(0, "Barcode"), QString("690000001"));
    QCOMPARE(probe.cell(199999, "Description"), QString("Item 200000"));
    // Row 100000 is item 100001, whose cost is 100001/100 = 1000.01.
    QCOMPARE(probe.cell(100000, "Cost Price"), QString("1000.01"));
    // Three reads far apart (rows 0, 100000 and 199999) hold one page each, no more.
    QVERIFY(model.heldRows() <= 3 * QueryModel::pageSize);

    // Scrolling through the whole list keeps at most the bounded set of pages.
    for (int row = 0; row < 200000; row += 5000)
        QVERIFY(!model.data(model.index(row, 1)).toString().isEmpty());
    // Forty reads 5000 rows apart would hold forty pages; the cap shows older pages are dropped.
    QVERIFY(model.heldRows() <= QueryModel::maxPages * QueryModel::pageSize);
    QVERIFY(model.lastError().isEmpty());
}

// The tester checks every signal and index the model emits while the statement is set, sorted,
// refreshed and replaced by an empty one.
void TstListLayer::modelPassesTheModelTester()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(600, "69"));
    QueryModel model(t.db(), goodsColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY_OK(model.setStatement(goodsList()));
    model.sort(2, Qt::DescendingOrder);
    QVERIFY_OK(model.refresh());
    QVERIFY_OK(model.setStatement(goodsList("zz")));
    QCOMPARE(model.rowCount(), 0);
}

// A sort comes from a click on a header, which has no caller to tell: the window hears of a
// failed read in the new order as of a failed page read.
void TstListLayer::failedSortIsReported()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(10, "69"));
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(goodsList()));
    QSignalSpy failed(&model, &QueryModel::pageFailed);
    // Renaming the table makes the read in the new order fail; exactly one pageFailed comes out,
    // and lastError keeps the same text.
    QVERIFY_OK(Sql::run(t.db(), "gone", "ALTER TABLE base_table RENAME TO base_gone"));
    model.sort(2, Qt::DescendingOrder);
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QCOMPARE(model.lastError(), failed.first().first().toString());
}

void TstListLayer::sortAndFindWorkOnTheWholeResult()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // Sorted by price descending, item 5000 comes first, and the price footer is 2 * (1 + ... +
    // 5000)/100 = 250050.00.
    QVERIFY_OK(CatalogueBuilder(t.db()).items(5000, "69"));
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(goodsList()));
    GridProbe probe(model);
    model.sort(columnByTitle(model.columns(), "Selling price"), Qt::DescendingOrder);
    QCOMPARE(probe.cell(0, "Barcode"), QString("690005000"));
    QCOMPARE(probe.footer("Selling price"), QString("250050.00"));
    auto found = model.findFirst("barcode", "6900049");
    QVERIFY_OK(found);
    // 6900049xx: 4999 is the highest (row 1 after 5000), then 4998 ...
    QCOMPARE(found.value().value_or(-1), 1);
    ShopGrid grid;
    grid.setModel(&model);
    // Item 1 has the lowest price, so it is the last row, 4999.
    QVERIFY(grid.findFirst("barcode", "690000001"));
    QCOMPARE(grid.currentRow(), 4999);
    // A % in the text finds nothing, and a find that fails leaves the current row where it was.
    QVERIFY(!grid.findFirst("barcode", "690000001%"));
    QCOMPARE(grid.currentRow(), 4999);
    // The sort, the find and the placing read only pages around their rows.
    QVERIFY(model.heldRows() <= 3 * QueryModel::pageSize);
}

void TstListLayer::scrollingTiesShowsEveryRowOnce_data()
{
    // Every engine runs ascending, descending and ascending read upward; descending read upward is
    // not among the rows.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("backward");
    for (const char *engine : {"sqlite", "postgres"}) {
        QTest::newRow(qPrintable(QString("%1 ascending").arg(engine))) << engine << false << false;
        QTest::newRow(qPrintable(QString("%1 descending").arg(engine))) << engine << true << false;
        QTest::newRow(qPrintable(QString("%1 scrolled up").arg(engine))) << engine << false << true;
    }
}

// 5,000 sale lines on 7 days: the report's sort column is all ties. Read page after page in
// either direction, every line shows exactly once and in the report's order.
void TstListLayer::scrollingTiesShowsEveryRowOnce()
{
    QFETCH(QString, engine);
    QFETCH(bool, descending);
    QFETCH(bool, backward);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(10, "69"));
    // id % 7 spreads the lines over seven days, so each day holds about 714 tied lines.
    const QString days = "CASE id % 7 WHEN 0 THEN '2026-03-01' WHEN 1 THEN '2026-03-02' WHEN 2 "
                         "THEN '2026-03-03' WHEN 3 THEN '2026-03-04' WHEN 4 THEN '2026-03-05' "
                         "WHEN 5 THEN '2026-03-06' ELSE '2026-03-07' END";
    // SQLite builds the 5000 numbers with a recursive CTE, PostgreSQL with generate_series.
    QVERIFY_OK(
        Sql::run(t.db(), "lines",
                 engine == "sqlite"
                     ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                       "< 5000) INSERT INTO sale_table (barcode, goodsname, number, saleprice, "
                       "allprice, Memo) SELECT '690000001', 'Item 1', 1, 2, 2, 'Retail Sale' "
                       "FROM n"
                     : "INSERT INTO sale_table (barcode, goodsname, number, saleprice, "
                       "allprice, Memo) SELECT '690000001', 'Item 1', 1, 2, 2, 'Retail Sale' "
                       "FROM generate_series(1, 5000)"));
    // SQLite keeps the day as text; PostgreSQL casts it to date.
    QVERIFY_OK(Sql::run(t.db(), "days",
                        QString("UPDATE sale_table SET saledate = %1").arg(days) +
                            (engine == "sqlite" ? QString() : QString("::date"))));
    const Statement report =
        Statement("lines report",
                  "SELECT a.id, a.saledate, a.barcode, a.allprice FROM sale_table a")
            .ordered({{"saledate", descending}}, {"id"});
    GridColumns columns{{"saledate", "SaleDate"}, {"allprice", "Total", "#.00"}};
    columns[1].footer = GridColumn::Footer::Sum;
    QueryModel model(t.db(), columns);
    QVERIFY_OK(model.setStatement(report));
    QCOMPARE(model.rowCount(), 5000);
    QList<qlonglong> ids;
    if (backward) {
        // From the last row up: the window grows towards the start by seeks from its first row.
        for (int row = 4999; row >= 0; --row)
            ids.prepend(model.rawValue(row, "id").toLongLong());
    } else {
        ids = scrolledIds(model);
    }
    QVERIFY2(model.lastError().isEmpty(), qPrintable(model.lastError()));
    QVERIFY(model.heldRows() <= QueryModel::maxPages * QueryModel::pageSize);
    // One plain SQL read of the whole statement gives the order every page read must reproduce.
    auto all = Sql::rows(t.db(), "every line", report.text());
    QVERIFY_OK(all);
    QList<qlonglong> expected;
    for (const QVariantList &row : all.value())
        expected << row.value(0).toLongLong();
    // The set size shows no line came twice or went missing; the list comparison then checks the
    // order.
    QCOMPARE(QSet<qlonglong>(ids.cbegin(), ids.cend()).size(), 5000);
    QCOMPARE(ids, expected);
    // Each day's lines in the order of their ids, the days in the chosen order.
    for (qsizetype i = 1; i < ids.size(); ++i) {
        const QString before =
            readDate(model.rawValue(int(i - 1), "saledate")).toString(Qt::ISODate);
        const QString after = readDate(model.rawValue(int(i), "saledate")).toString(Qt::ISODate);
        QVERIFY(descending ? before >= after : before <= after);
        if (before == after)
            QVERIFY(ids.at(i - 1) < ids.at(i));
    }
    // Sorting by a column of ties keeps the key as the tiebreak.
    model.sort(0, descending ? Qt::AscendingOrder : Qt::DescendingOrder);
    const QList<qlonglong> sorted = scrolledIds(model);
    QCOMPARE(QSet<qlonglong>(sorted.cbegin(), sorted.cend()).size(), 5000);
}

void TstListLayer::listWithoutKeyIsRefused()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    // The model gets no rows here: each statement is refused before any read.
    QueryModel model(t.db(), goodsColumns());
    const Status refused = model.setStatement(
        Statement("loose list", "SELECT id, barcode FROM base_table ORDER BY barcode"));
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error().contains("no unique order"), qPrintable(refused.error()));
    QCOMPARE(model.rowCount(), 0);
    // price is not in the select, so sorting on it is refused too.
    const Status unknown = model.setStatement(
        Statement("list", "SELECT id, barcode FROM base_table").ordered({{"price"}}, {"id"}));
    QVERIFY(!unknown.ok());
    // orderedBy also fails when the statement does not select the field.
    QVERIFY(!Statement("list", "SELECT 1").orderedBy("barcode", false).ok());
}

// A column that holds NULLs orders them first ascending and last descending on both engines,
// also when pages are read one after another across them.
void TstListLayer::nullsComeFirstOnBothEngines()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(600, "69"));
    // id % 3 = 0 empties the cost of items 3, 6, up to 600: 200 of the 600.
    QVERIFY_OK(
        Sql::run(t.db(), "no cost", "UPDATE base_table SET INprice = NULL WHERE id % 3 = 0"));
    const Statement byCost =
        Statement("by cost", "SELECT id, barcode, goodsname, INprice, price, ProKindId FROM "
                             "base_table WHERE barcode <> '0x00'")
            .ordered({{"INprice", false, true}}, {"id"});
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(byCost));
    QCOMPARE(model.rowCount(), 600);
    const QList<qlonglong> ids = scrolledIds(model);
    // The 200 items without cost first, by id, then the rest by cost.
    for (int i = 0; i < 200; ++i) {
        QVERIFY(model.rawValue(i, "INprice").isNull());
        // Row i holds item 3 * (i + 1): row 0 is item 3 and row 199 is item 600.
        QCOMPARE(ids.at(i), qlonglong(3 * (i + 1)));
    }
    QVERIFY(!model.rawValue(200, "INprice").isNull());
    QCOMPARE(QSet<qlonglong>(ids.cbegin(), ids.cend()).size(), 600);
    // The statement's own SQL puts id 3 first too, so NULLs come first in the ORDER BY it writes,
    // not only in the model's paging.
    auto whole = Sql::rows(t.db(), "whole", byCost.text());
    QVERIFY_OK(whole);
    QCOMPARE(whole.value().first().value(0).toLongLong(), 3);
    // Descending puts the costed rows first and all 200 NULLs at the end, row 599 among them.
    model.sort(columnByTitle(model.columns(), "Cost Price"), Qt::DescendingOrder);
    QVERIFY(!model.rawValue(0, "INprice").isNull());
    QVERIFY(model.rawValue(599, "INprice").isNull());
    const QList<qlonglong> down = scrolledIds(model);
    QCOMPARE(QSet<qlonglong>(down.cbegin(), down.cend()).size(), 600);
}

// A find far from both ends of a long list reads only the rows around the match; the grid shows
// the found row, and scrolling up to the start puts every row at its exact position.
void TstListLayer::findPlacesTheGridByKey()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // With 20000 items, item 1234 lies far from both ends, in a page that is not yet read.
    QVERIFY_OK(CatalogueBuilder(t.db()).items(20000, "69"));
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(goodsList()));
    QCOMPARE(model.rawValue(0, "barcode").toString(), QString("690000001"));
    auto found = model.findFirst("goodsname", "Item 1234");
    QVERIFY_OK(found);
    QVERIFY(found.value().has_value());
    // Later names such as "Item 12340" have higher barcodes, so item 1234 is the first match in
    // barcode order.
    const int row = int(*found.value());
    // "Item 1234" itself, the first of "Item 1234..." in barcode order.
    QCOMPARE(model.rawValue(row, "goodsname").toString(), QString("Item 1234"));
    QCOMPARE(model.rawValue(row + 1, "goodsname").toString(), QString("Item 1235"));
    QCOMPARE(model.rawValue(row - 1, "goodsname").toString(), QString("Item 1233"));
    // The find reads a page around its match, plus at most one other page, and leaves the rows
    // before it unread.
    QVERIFY(model.heldRows() <= 2 * QueryModel::pageSize);
    // Up to the start: the rows move to their exact places, the found one to row 1233.
    for (int r = row; r >= 0; --r)
        (void)model.rawValue(r, "id");
    QCoreApplication::processEvents();
    QVERIFY(model.positionsExact());
    QCOMPARE(model.rawValue(1233, "goodsname").toString(), QString("Item 1234"));
    QCOMPARE(model.rawValue(0, "barcode").toString(), QString("690000001"));
    ShopGrid grid;
    grid.setModel(&model);
    // The prefix matches barcodes 690019990 to 690019999, and the first of them in ascending order
    // is 690019990.
    QVERIFY(grid.findFirst("barcode", "69001999"));
    QCOMPARE(model.rawValue(grid.currentRow(), "barcode").toString(), QString("690019990"));
    QVERIFY(!grid.findFirst("goodsname", "Item 1234%"));
    // No barcode starts with 7.
    QVERIFY(!grid.findFirst("barcode", "7"));
    // A match near the end is at its exact row at once.
    QVERIFY(grid.findFirst("barcode", "690020000"));
    // Item 20000 has the highest barcode, so it is placed on the last row at once.
    QCOMPARE(grid.currentRow(), 19999);
    QVERIFY(model.lastError().isEmpty());
}

void TstListLayer::findShowsTheRowAtTheTop_data()
{
    // For each engine, prefixes at both ends and in the middle, with the row each one's first
    // match has and whether the find places it exactly.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("exact");
    for (const QString &engine : TestDatabase::engines()) {
        const auto add = [&](const char *name, const char *prefix, int row, bool exact) {
            QTest::newRow(qPrintable(engine + u' ' + QLatin1String(name)))
                << engine << QString::fromLatin1(prefix) << row << exact;
        };
        // The row of item i is i - 1, so item 6 is row 5 and item 19990 is row 19989.
        add("the first row", "690000001", 0, true);
        add("near the start", "690000006", 5, true);
        // The prefix takes items 10000 to 10009; the first of them is row 9999, but this far from
        // both ends the find places it by estimate, so only its prefix is checked until scrolling
        // mends the rows.
        add("in the middle", "69001000", 9999, false);
        add("near the end", "690019990", 19989, true);
        add("the last row", "690020000", 19999, true);
    }
}

// A find places the grid on the row at the top of the view, with the rows after it read and
// those before it only counted: near an end its row is exact at once, in the middle an estimate
// that scrolling back to the start mends.
void TstListLayer::findShowsTheRowAtTheTop()
{
    QFETCH(QString, engine);
    QFETCH(QString, prefix);
    QFETCH(int, row);
    QFETCH(bool, exact);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(20000, "69"));
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(goodsList()));
    ShopGrid grid;
    grid.setModel(&model);
    grid.resize(800, 600);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Far from the first screen, so the find reads its rows.
    grid.view()->scrollToBottom();
    QVERIFY(grid.findFirst("barcode", prefix));
    const int placed = grid.currentRow();
    QCOMPARE(model.positionsExact(), exact);
    if (exact)
        QCOMPARE(placed, row);
    QCOMPARE(model.rawValue(placed, "barcode").toString().left(prefix.size()), prefix);
    // The find reads one page at most.
    QVERIFY(model.heldRows() <= QueryModel::pageSize);
    // Shown at the top, or as high as the end of the list lets it be, whichever way the view
    // moves to it; a row already in sight stays where it is.
    QTableView *view = grid.view();
    const auto topRow = [&] {
        return view->rowAt(0);
    };
    // screen counts the rows in sight. With 25 rows in sight, the last row 19999 is at the top
    // only if 19975 is at the top.
    const int screen = view->rowAt(view->viewport()->height() - 1) - topRow() + 1;
    QCOMPARE(topRow(), std::min(placed, model.rowCount() - screen));
    view->scrollToTop();
    QVERIFY(grid.findFirst("barcode", prefix));
    QCOMPARE(grid.currentRow(), placed);
    // From the top, a row that is already on the first screen leaves the view at row 0.
    QCOMPARE(topRow(), placed < screen ? 0 : std::min(placed, model.rowCount() - screen));
    for (int r = placed; r >= 0; --r)
        (void)model.rawValue(r, "id");
    QCoreApplication::processEvents();
    QVERIFY(model.positionsExact());
    QCOMPARE(model.rawValue(row, "barcode").toString().left(prefix.size()), prefix);
    QCOMPARE(model.rawValue(0, "barcode").toString(), QString("690000001"));
    QVERIFY(model.lastError().isEmpty());
}

void TstListLayer::rowOfKeyFindsTheRowThroughSql()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(300, "69"));
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(goodsList()));
    // Sorted by price descending, item 10 has the tenth lowest price of 300, so its row is 300 -
    // 10 = 290.
    model.sort(columnByTitle(model.columns(), "Selling price"), Qt::DescendingOrder);
    auto id = Sql::scalar(t.db(), "id", "SELECT id FROM base_table WHERE barcode = '690000010'");
    QVERIFY_OK(id);
    auto row = model.rowOfKey(id.value());
    QVERIFY_OK(row);
    QCOMPARE(row.value().value_or(-1), 290);
    // The row is counted in SQL, so its position is exact at once, without any scrolling.
    QVERIFY(model.positionsExact());
    QCOMPARE(model.rawValue(290, "barcode").toString(), QString("690000010"));
    // An unknown key is no error: the result is ok and holds no row.
    auto missing = model.rowOfKey(QVariant(qlonglong(999999)));
    QVERIFY_OK(missing);
    QVERIFY(!missing.value());
    ShopGrid grid;
    grid.setModel(&model);
    QVERIFY(grid.placeOnKey(id.value()));
    QCOMPARE(grid.currentRow(), 290);
}

void TstListLayer::gridShowsFooterAndCount()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    // 25 items: the count is 25, and the cost sum is (1 + ... + 25)/100 = 3.25.
    QVERIFY_OK(CatalogueBuilder(t.db()).items(25, "69"));
    QueryModel model(t.db(), goodsColumns());
    ShopGrid grid;
    grid.setModel(&model);
    QVERIFY_OK(model.setStatement(goodsList()));
    grid.resize(800, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    GridProbe probe(model, &grid);
    QCOMPARE(grid.countLabel()->text(), QString("Count: 25"));
    QCOMPARE(probe.footer("Barcode"), QString("Total"));
    QCOMPARE(probe.footer("Cost Price"), QString("3.25"));
    QCOMPARE(probe.footer("Description"), QString());
    // The export-only kind column is in the model but hidden in the view.
    QVERIFY(grid.view()->isColumnHidden(columnByTitle(model.columns(), "ProKindId")));
    // The description's 120 pixels, scaled to this font, and room for a 13-digit barcode.
    QVERIFY(grid.view()->columnWidth(0) >= grid.scaledWidth(120));
    QVERIFY(grid.view()->columnWidth(0) >=
            ShopGrid::textWidth(grid.view(), QStringLiteral("6901234567890")));
    // The width is the one fittedWidth gives, which satisfies both lower bounds above.
    QCOMPARE(grid.view()->columnWidth(0), grid.fittedWidth(0));
    // A column the user widened keeps its width when the list is read again.
    grid.view()->setColumnWidth(1, 333);
    QVERIFY_OK(model.refresh());
    QCOMPARE(grid.view()->columnWidth(1), 333);

    grid.setExtendedSelection(true);
    grid.setCurrentRow(3);
    // In extended selection, the current row counts as selected, and selecting row 7 adds to it.
    QCOMPARE(grid.selectedRows(), QList<int>{3});
    grid.view()->selectionModel()->select(model.index(7, 1),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(grid.selectedRows(), (QList<int>{3, 7}));
    grid.view()->selectionModel()->clearSelection();
    // With both the selection and the current index cleared, no row is left selected.
    grid.view()->selectionModel()->clearCurrentIndex();
    QVERIFY(grid.selectedRows().isEmpty());

    QVERIFY_OK(model.setStatement(goodsList("zz")));
    QCOMPARE(grid.countLabel()->text(), QString("Count: 0"));
    // The sum of an empty list is 0, which "#.00" prints as ".00".
    QCOMPARE(probe.footer("Cost Price"), QString(".00"));
}

void TstListLayer::maskedColumnShowsStars()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(3, "69"));
    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(goodsList()));
    model.setColumnMasked("INprice", true);
    GridProbe probe(model);
    // Masking after the statement is set applies at once to cells and footer.
    QCOMPARE(probe.cell(0, "Cost Price"), QString("***"));
    QCOMPARE(probe.footer("Cost Price"), QString("***"));
    // The raw value role gives nothing for a masked cell either, so the value cannot be read past
    // the stars.
    QCOMPARE(model.data(model.index(0, 2), QueryModel::RawValueRole), QVariant());
    // Item 1's price 0.02 prints as ".02" in the "#.00" format.
    QCOMPARE(probe.cell(0, "Selling price"), QString(".02"));
}

void TstListLayer::commandsAreGuarded()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    // User "2" starts with no rights.
    QVERIFY_OK(build.user("2"));
    ScriptedUi ui;
    GoodsWindow window(ui, t.db(), "2");
    QVERIFY(window.open(goodsList()));
    // Empty list: a command that needs rows says so and does nothing.
    QVERIFY(!window.runKey(Qt::Key_F3));
    QCOMPARE(ui.lastMessage(), TListWindow::noDataText());
    QCOMPARE(ui.lastMessage(), QString("No Data,don't try it!"));
    QCOMPARE(window.modified, 0);
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(window.added, 1);
    // RST has no key, so its button is the only way to run it.
    QVERIFY(window.commandButton("RST"));
    window.commandButton("RST")->click();
    QCOMPARE(window.reset, 1);

    QVERIFY_OK(build.items(2, "69"));
    QVERIFY(window.open(goodsList()));
    QCOMPARE(window.grid()->currentRow(), 0);
    ui.shown.clear();
    QTest::keyClick(&window, Qt::Key_F3);
    // Now the list has rows, so the check that stops F3 is the missing right 20301.
    QCOMPARE(ui.lastMessage(), permissionDeniedText());
    QCOMPARE(window.modified, 0);
    // The right is granted after the window opened, and the next run sees it.
    QVERIFY_OK(build.grant("2", 20301));
    QVERIFY(window.runCaption("F3-Modify"));
    QCOMPARE(window.modified, 1);
    // No command has F12, so runKey returns false.
    QVERIFY(!window.runKey(Qt::Key_F12));
}

void TstListLayer::captionKeysAreChecked_data()
{
    // Each row pairs a key with a caption, and fault tells whether keyFaults objects to the pair.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("fault");
    QTest::newRow("its key") << int(Qt::Key_F5) << "F5-Filter Date" << false;
    // With Shift added, the key still matches the F10 named in the caption.
    QTest::newRow("Shift with it")
        << (Qt::SHIFT | Qt::Key_F10).toCombined() << "F10-Print 2" << false;
    // buttonOnly marks a command kept without a key, and its caption's F3 is then not held against
    // it.
    QTest::newRow("kept for nothing") << FKeyCommand::buttonOnly << "F3-Del TimeOut" << false;
    QTest::newRow("no key named") << 0 << "RST" << false;
    // A caption such as "12-Exit" names no F-key, so F12 is accepted.
    QTest::newRow("a key of its own") << int(Qt::Key_F12) << "12-Exit" << false;
    // A caption that names F6 must come with F6.
    QTest::newRow("no key") << 0 << "F6-Filter barcode" << true;
    QTest::newRow("another key") << int(Qt::Key_F9) << "F10-Print 1" << true;
    // F1 must not pass as the start of F10: the whole number in the caption has to match.
    QTest::newRow("F1 is not F10") << int(Qt::Key_F1) << "F10-Print 1" << true;
}

void TstListLayer::captionKeysAreChecked()
{
    QFETCH(int, key);
    QFETCH(QString, caption);
    QFETCH(bool, fault);
    // One command alone: the list of faults is empty exactly when no fault is expected.
    QCOMPARE(TListWindow::keyFaults({{key, caption, 0, false, {}}}).isEmpty(), !fault);
    // Two commands on one key: the second is told.
    const QStringList twice = TListWindow::keyFaults(
        {{Qt::Key_F10, "F10-Print 1", 0, false, {}}, {Qt::Key_F10, "F10-Print 2", 0, false, {}}});
    QCOMPARE(twice.size(), 1);
    QVERIFY(twice.first().contains("F10-Print 2"));
}

// The command buttons are reached by Tab from the grid and pressed by Enter or Space; a click
// leaves the focus in the grid, and Enter in the grid presses no button.
void TstListLayer::commandsAreReachedByTab()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(3, "69"));
    ScriptedUi ui;
    // User "1" runs the commands without any right check getting in the way.
    GoodsWindow window(ui, t.db(), "1");
    QVERIFY(window.open(goodsList()));
    window.show();
    // The window must be active before the grid gets the focus that the key presses start from.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *view = window.grid()->view();
    QCOMPARE(QApplication::focusWidget(), view);
    // Enter in the grid runs no command: all three counters stay 0.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(window.added + window.modified + window.reset, 0);

    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.commandButton("F2-New"));
    // From F2-New, three Tabs go past F3-Modify and F8-Export to RST, in the order setCommands
    // gave.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.commandButton("RST"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.reset, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(window.reset, 2);
    // Shift+Tab goes back from RST to F8-Export, and two Tabs then pass RST and return to the
    // grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window.commandButton("F8-Export"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);

    QTest::mouseClick(window.commandButton("F2-New"), Qt::LeftButton);
    QCOMPARE(window.added, 1);
    QCOMPARE(QApplication::focusWidget(), view);
    // Shift+Tab leaves the grid too, for the last button.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window.commandButton("RST"));
}

// Ctrl+PgDn, Ctrl+PgUp, Ctrl+Tab and Ctrl+Shift+Tab turn the pages from the grid that has the
// focus, and the grid of the page turned to takes the next keys.
void TstListLayer::pagesTurnFromTheirGrid()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(3, "69"));
    QDialog window;
    // Each page holds its own model and grid over the same goods, so the focus can be checked page
    // by page.
    auto *pages = new QTabWidget(&window);
    QList<ShopGrid *> grids;
    for (const char *caption : {"Today", "Week", "Month"}) {
        // The models are children of the dialog, so they live as long as the grids that show them.
        auto *model = new QueryModel(t.db(), goodsColumns(), &window);
        QVERIFY_OK(model->setStatement(goodsList()));
        auto *grid = new ShopGrid(pages);
        grid->setModel(model);
        grid->setCurrentRow(0);
        pages->addTab(grid, caption);
        grids << grid;
    }
    addPageKeys(*pages);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grids.at(0)->view()->setFocus();
    // Each step is a key and the page it must reach: Ctrl+PgDn from the last page wraps to the
    // first, Ctrl+PgUp from the first wraps to the last, and Ctrl+Shift+Tab arrives as Backtab.
    const QList<QPair<QKeyCombination, int>> steps{
        {QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), 1},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Tab), 2},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), 0},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp), 2},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab), 1}};
    for (const auto &[key, page] : steps) {
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QCOMPARE(pages->currentIndex(), page);
        QCOMPARE(QApplication::focusWidget(), grids.at(page)->view());
        // Each grid keeps its current row 0 across the page turns.
        QCOMPARE(grids.at(page)->currentRow(), 0);
    }
}

void TstListLayer::exportAsksForAnXlsxName()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(30, "69"));
    QTemporaryDir dir;
    ScriptedUi ui;
    GoodsWindow window(ui, t.db(), "1");
    QVERIFY(window.open(goodsList()));
    window.model()->setColumnMasked("INprice", true);
    // The name is given without an extension, and the file is written as goods.xlsx.
    ui.fileNames << dir.filePath("goods");
    QTest::keyClick(&window, Qt::Key_F8);
    QCOMPARE(ui.shown.last().kind, QString("save"));
    QCOMPARE(ui.shown.last().text, QString("Microsoft Excel (*.xlsx)"));
    auto sheet = XlsxReader::readSheet(dir.filePath("goods.xlsx"));
    QVERIFY_OK(sheet);
    // 30 items and a header row make 31 rows.
    QCOMPARE(sheet.value().rows.size(), 31);
    // The masked cost is written as stars in the file as well.
    QCOMPARE(sheet.value().cell(5, 2), QString("***"));
    // A cancelled dialog writes nothing.
    QTest::keyClick(&window, Qt::Key_F8);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"goods.xlsx"});
}

void TstListLayer::printShowsTitleAndMaskedCells()
{
    // The PDF can only be read back through pdftotext, so without it the test is skipped.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(120, "69"));
    GridColumns columns = goodsColumns();
    // columns[2] is the cost column.
    columns[2].masked = true;
    GridPrintLayout layout;
    layout.title = "Item list";
    const GridPrint print(t.db(), goodsList(), columns, layout);
    QTemporaryDir dir;
    const QString file = dir.filePath("list.pdf");
    QVERIFY_OK(print.printToPdf(file));
    const QString text = pdfText(file);
    QVERIFY2(text.contains("Item list"), qPrintable(text.left(400)));
    QVERIFY(text.contains("Cost Price"));
    QVERIFY(text.contains("***"));
    // The last item is 120, whose price is 2 * 120/100 = 2.40.
    QVERIFY(text.contains("690000120"));
    QVERIFY(text.contains("2.40"));
    // Costs (hundredths, odd ones among them) stay hidden; prices are even hundredths.
    QVERIFY(!text.contains(".01"));
    // The export-only column is left out of the print.
    QVERIFY(!text.contains("ProKindId"));

    ScriptedUi ui;
    // The handler is asked for each modal dialog; the preview, whose title is the layout's, gets
    // 1.
    ui.modalHandlers << [](QDialog &dialog) {
        return dialog.windowTitle() == QLatin1String("Item list") ? 1 : 0;
    };
    QVERIFY_OK(print.preview(ui, nullptr));
    QCOMPARE(ui.shown.last().kind, QString("modal"));
}

// The blanks of a value or a title are its own: the printed page keeps every one of them, as the
// screen does.
void TstListLayer::printKeepsRunsOfBlanks()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(2, "69"));
    // The name holds a run of four blanks, which the print must keep.
    QVERIFY_OK(Sql::run(t.db(), "name", "UPDATE base_table SET goodsname = 'Water 500ml    btl'"));
    GridPrintLayout layout;
    layout.title = "Sales  , all";
    layout.subtitle = "From  1  to  2";
    auto html = GridPrint(t.db(), goodsList(), goodsColumns(), layout).html();
    QVERIFY_OK(html);
    QTextDocument page;
    page.setHtml(html.value());
    // Non-breaking spaces are turned into plain blanks so that the kept runs compare as the plain
    // strings below.
    const QString text = page.toPlainText().replace(QChar(0xA0), u' ');
    for (const char *kept : {"Water 500ml    btl", "Sales  , all", "From  1  to  2"})
        QVERIFY2(text.contains(kept), qPrintable(kept + (" in: " + text)));
}

void TstListLayer::busyGuardShowsOnceAndHidesOnEveryPath()
{
    // Frm_ShowState is null while no guard is alive.
    QVERIFY(!Frm_ShowState);
    {
        BusyGuard outer;
        QVERIFY(Frm_ShowState);
        {
            BusyGuard inner;
            // A nested guard leaves the one form shown, and its end does not hide it.
            QVERIFY(BusyGuard::active());
        }
        QVERIFY(Frm_ShowState);
        // A guard that ends on return leaves the outer one's form in place.
        auto early = [] {
            BusyGuard again;
            return 1;
        };
        QCOMPARE(early(), 1);
        QVERIFY(Frm_ShowState);
    }
    // Only the end of the outermost guard hides the form.
    QVERIFY(!Frm_ShowState);
    QVERIFY(!BusyGuard::active());
}

void TstListLayer::reportWindowTitleAndPeriod()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    ScriptedUi ui;
    TReportWindow window(ui, t.db(), "1", goodsColumns());
    window.setWindowTitle("Sales summary");
    window.setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The label joins the two dates in the given format with " <--> " between them.
    QCOMPARE(TReportWindow::dateLabelText(QDate(2026, 3, 1), QDate(2026, 3, 31), "M/d/yyyy"),
             QString("Date:3/1/2026 <--> 3/31/2026"));
    QVERIFY(window.dateLabel()->text().startsWith("Date:"));
    QVERIFY(window.dateLabel()->text().contains(" <--> "));
    QCOMPARE(window.printTitle(), "Sales summary  ," + window.dateLabel()->text());
    // monthOf gives the first and last day of the month, the 29th in a leap February.
    QCOMPARE(TReportWindow::monthOf(QDate(2024, 2, 10)),
             qMakePair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    window.setTerminals({"01", "02"});
    // After setTerminals, terminal() is still empty, so no terminal is chosen.
    QCOMPARE(window.terminal(), QString());
}

void TstListLayer::recordEditorInsertsAndUpdates()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    ItemEditor editor(t.db());
    // insert() only starts a record, and the check runs at post().
    QVERIFY_OK(editor.insert({{"barcode", "  "}, {"goodsname", "pear"}}));
    auto refused = editor.post();
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), QString("Barcode can not be empty!"));
    // A refused post leaves the editor inserting, so the values can be fixed and posted again.
    QCOMPARE(editor.state(), RecordEditor::State::Inserting);
    editor.setValue("barcode", " P1 ");
    editor.setValue("price", 2.5);
    // After the trimmed barcode is set, the post writes the row and returns its new id.
    auto id = editor.post();
    QVERIFY_OK(id);
    QVERIFY(id.value() > 0);
    QCOMPARE(editor.state(), RecordEditor::State::Browse);
    QCOMPARE(Sql::scalar(t.db(), "read", "SELECT barcode FROM base_table WHERE id = :id",
                         {{":id", id.value()}})
                 .value()
                 .toString(),
             QString("P1"));

    QueryModel model(t.db(), goodsColumns());
    QVERIFY_OK(model.setStatement(Statement("one",
                                            "SELECT id, barcode, goodsname, INprice, price, "
                                            "ProKindId FROM base_table WHERE id = :id",
                                            {{":id", id.value()}})
                                      .ordered({}, {"id"})));
    QVERIFY_OK(editor.edit(model.rowValues(0)));
    // edit() calls beforeEdit once.
    QCOMPARE(editor.edits, 1);
    editor.setValue("goodsname", "green pear");
    editor.cancel();
    // cancel() puts back the values the edit started from.
    QCOMPARE(editor.value("goodsname").toString(), QString("pear"));
    QVERIFY_OK(editor.edit(model.rowValues(0)));
    editor.setValue("barcode", "P2");
    editor.failAfterWrite = true;
    QVERIFY(!editor.post().ok());
    // The update to "P2" was written, then undone because afterWrite failed; the stored barcode is
    // still "P1".
    QCOMPARE(Sql::scalar(t.db(), "read", "SELECT barcode FROM base_table WHERE id = :id",
                         {{":id", id.value()}})
                 .value()
                 .toString(),
             QString("P1"));
    editor.failAfterWrite = false;
    auto updated = editor.post();
    QVERIFY_OK(updated);
    // An update post returns the number of rows it changed, here 1.
    QCOMPARE(updated.value(), 1);
    QVERIFY_OK(model.refresh());
    QCOMPARE(GridProbe(model).cell(0, "Barcode"), QString("P2"));

    editor.refuseEdit = true;
    QVERIFY(!editor.edit(model.rowValues(0)).ok());
    // A refused edit leaves the editor browsing, and a post with nothing in edit fails.
    QCOMPARE(editor.state(), RecordEditor::State::Browse);
    QVERIFY(!editor.post().ok());
}

// Rows a window holds show through the same columns as rows read from the database: formats,
// masks, fixed and summed footers, check boxes the window alone decides on.
void TstListLayer::rowFieldsFoundByDeclaredName_data()
{
    QTest::addColumn<QString>("engine");
    // For each engine, four ways of selecting: schema names, all lower case, SELECT *, and an
    // added alias.
    QTest::addColumn<QString>("select");
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        QTest::addRow("%s named", e.data())
            << engine << "SELECT id, barcode, INprice, ProKindId, Tax1, Tax2 FROM base_table";
        QTest::addRow("%s lower case", e.data())
            << engine << "SELECT id, barcode, inprice, prokindid, tax1, tax2 FROM base_table";
        QTest::addRow("%s star", e.data()) << engine << "SELECT * FROM base_table";
        QTest::addRow("%s aliased", e.data())
            << engine
            << "SELECT id, barcode, INprice, ProKindId, Tax1, Tax2, Tax1 + Tax2 AS TaxCount "
               "FROM base_table";
    }
}

// A row's fields, grid columns or not, are found by the names the schema (or the statement's
// own alias) gives them, and in lower case, on both engines.
void TstListLayer::rowFieldsFoundByDeclaredName()
{
    QFETCH(QString, engine);
    QFETCH(QString, select);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueItem item;
    item.barcode = "T1";
    item.goodsname = "Taxed";
    item.INprice = 1.25;
    item.kind = "101";
    QVERIFY_OK(CatalogueBuilder(t.db()).item(item));
    QVERIFY_OK(Sql::run(t.db(), "taxed", "UPDATE base_table SET Tax1 = 1 WHERE barcode = 'T1'"));
    // The model shows only barcode, yet rowValues carries every selected field.
    QueryModel model(t.db(), {GridColumn{"barcode", "Barcode"}});
    QVERIFY_OK(model.setStatement(Statement("declared names", select + " WHERE barcode = 'T1'")
                                      .ordered({{"barcode", false, true}}, {"id"})));
    QCOMPARE(model.rowCount(), 1);
    const QVariantMap row = model.rowValues(0);
    for (const char *name : {"Tax1", "tax1"})
        QCOMPARE(row.value(name).toInt(), 1);
    // A record editor over the row binds the value set under one spelling whichever spelling its
    // statement writes.
    RecordEditor editor(t.db(), {"unused insert",
                                 "SELECT 1",
                                 {},
                                 "tax update",
                                 "UPDATE base_table SET Tax1 = :Tax1, Tax2 = :tax2 WHERE id = "
                                 ":old_id",
                                 {"id"}});
    QVERIFY_OK(editor.edit(row));
    // setValue matches names ignoring case: "tax1" and "TAX2" reach :Tax1 and :tax2.
    editor.setValue("tax1", 0);
    editor.setValue("TAX2", 1);
    QCOMPARE(editor.value("Tax1").toInt(), 0);
    QVERIFY_OK(editor.post());
    // Tax1 * 10 + Tax2 = 0 * 10 + 1 = 1 shows that both new values were written.
    QCOMPARE(Sql::scalar(t.db(), "taxes",
                         "SELECT Tax1 * 10 + Tax2 FROM base_table WHERE "
                         "barcode = 'T1'")
                 .valueOr(QVariant(-1))
                 .toInt(),
             1);
    // row was read before the post, so it still holds the old Tax2 of 0.
    for (const char *name : {"Tax2", "tax2"}) {
        QVERIFY2(row.contains(name), name);
        QCOMPARE(row.value(name).toInt(), 0);
    }
    for (const char *name : {"ProKindId", "prokindid"})
        QCOMPARE(row.value(name).toString(), QString("101"));
    for (const char *name : {"INprice", "inprice"})
        QCOMPARE(row.value(name).toDouble(), 1.25);
    QCOMPARE(row.value("barcode").toString(), QString("T1"));
    QVERIFY(row.value("id").toLongLong() > 0);
    // Only the aliased select has TaxCount, which is 1 + 0 = 1.
    if (select.contains("TaxCount")) {
        QCOMPARE(row.value("TaxCount").toInt(), 1);
        QCOMPARE(row.value("taxcount").toInt(), 1);
    }
}

void TstListLayer::heldRowsShowAsTheirColumnsSay()
{
    // Five columns over six fields; id is a field of every row but no column.
    HeldListModel model({Column("name", "Name"), Column("price", "Price").format("0.00").sum(),
                         Column("cost", "Cost").format("0.00").masked(true).sum(),
                         Column("note", "Note").footer("Total"), Column("on", "On").checkBox()},
                        {"id", "name", "price", "cost", "note", "on"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy totals(&model, &ListModel::totalsChanged);
    // Milk's price comes as the text "2", and it still sums: 1.5 + 2 = 3.50.
    model.setRows({{7, "Tea", 1.5, 1.0, "a", true}, {8, "Milk", "2", 1.2, "b", false}});
    // One setRows gives one totalsChanged.
    QCOMPARE(totals.size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.totalRows(), 2);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Price"));
    QCOMPARE(model.index(0, 1).data().toString(), QString("1.50"));
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
             Qt::AlignRight);
    QCOMPARE(model.index(1, 2).data().toString(), QString("***"));
    QVERIFY(!model.index(1, 2).data(ListModel::RawValueRole).isValid());
    QCOMPARE(model.footerText(1), QString("3.50"));
    QCOMPARE(model.footerText(2), QString("***"));
    QCOMPARE(model.footerText(3), QString("Total"));
    // The name column has no footer, so its footer text is empty.
    QCOMPARE(model.footerText(0), QString());
    // The fields a row carries beyond its columns, by name in any case.
    QCOMPARE(model.rawValue(1, "ID").toInt(), 8);
    QCOMPARE(model.rowValues(0).value("name").toString(), QString("Tea"));
    // Row 2 is past the end, and the value is invalid.
    QVERIFY(!model.rawValue(2, "id").isValid());

    // A check box shows its value, and is ticked only where the window allows it; a tick
    // changes nothing until the window gives the row back.
    QCOMPARE(model.index(0, 4).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    // A check box column gives a check state and no display text.
    QVERIFY(!model.index(0, 4).data(Qt::DisplayRole).isValid());
    // The column is not user-checkable until setCheckable names its field.
    QVERIFY(!(model.flags(model.index(0, 4)) & Qt::ItemIsUserCheckable));
    QVERIFY(!model.setData(model.index(1, 4), Qt::Checked, Qt::CheckStateRole));
    model.setCheckable("on");
    QVERIFY(model.flags(model.index(0, 4)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable));
    QSignalSpy ticked(&model, &HeldListModel::checkToggled);
    // A tick emits checkToggled with row 1, field "on" and the new value, but the row keeps its
    // value until setRow gives it back.
    QVERIFY(model.setData(model.index(1, 4), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(ticked.size(), 1);
    QCOMPARE(ticked.at(0), (QVariantList{1, QString("on"), true}));
    QCOMPARE(model.index(1, 4).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    model.setRow(1, {8, "Milk", "2", 1.2, "b", true});
    QCOMPARE(model.index(1, 4).data(Qt::CheckStateRole), QVariant(Qt::Checked));

    // The shared grid shows it with its footer and count.
    ShopGrid grid;
    grid.setModel(&model);
    QCOMPARE(grid.footerText(1), QString("3.50"));
    QCOMPARE(grid.countLabel()->text(), countText(2));
    // findFirst on held rows returns false although "Tea" begins with T.
    QVERIFY(!grid.findFirst("name", "T"));
}

void TstListLayer::aPageThatCannotBeReadIsReported_data()
{
    // Ending the session is done only on PostgreSQL; a table that goes is tried on both engines.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("serverEndsTheSession");
    QTest::newRow("postgres/session ended") << "postgres" << true;
    QTest::newRow("sqlite/table gone") << "sqlite" << false;
    QTest::newRow("postgres/table gone") << "postgres" << false;
}

// A page read that fails says why, once, through the window's messages: a session the server
// ended as every other read does, and the rows come back with the connection; a list whose
// table is gone is reported again and then reads nothing more until it is opened again.
void TstListLayer::aPageThatCannotBeReadIsReported()
{
    QFETCH(QString, engine);
    QFETCH(bool, serverEndsTheSession);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(CatalogueBuilder(t.db()).items(2000, "69"));
    ScriptedUi ui;
    GoodsWindow window(ui, t.db(), "1");
    QVERIFY(window.open(goodsList()));
    QueryModel &model = *window.model();
    // Only the first page has been read, so row 1500 lies in a page that has not been read yet.
    QCOMPARE(model.rowCount(), 2000);
    QCOMPARE(model.rawValue(0, "barcode").toString(), QString("690000001"));

    const QString otherName = QStringLiteral("tst-listlayer-other");
    {
        // A second connection under its own name does the harm, so the model's connection is
        // touched only through the server.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), otherName);
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        if (serverEndsTheSession) {
            // pg_backend_pid on the model's connection names the backend the other connection
            // ends.
            const QVariant pid =
                Sql::scalar(t.db(), "the backend", "SELECT pg_backend_pid()").valueOr(QVariant());
            QVERIFY_OK(Sql::scalar(other, "the end of the backend",
                                   "SELECT pg_terminate_backend(:pid)", {{":pid", pid}}));
            // The loop polls up to 100 times, 50 ms apart, until the backend no longer shows in
            // pg_stat_activity.
            for (int i = 0; i < 100; ++i) {
                const auto left = Sql::scalar(
                    other, "the backend left",
                    "SELECT count(*) FROM pg_stat_activity WHERE pid = :pid", {{":pid", pid}});
                if (left.ok() && left.value().toInt() == 0)
                    break;
                QTest::qWait(50);
            }
        } else {
            QVERIFY_OK(Sql::exec(other, "the table goes",
                                 "ALTER TABLE base_table RENAME TO base_table_gone"));
        }
        // The clone goes out of scope before removeDatabase, since Qt expects no live copy of a
        // connection when it is removed.
        Sql::forgetStatements(other);
        other.close();
    }
    QSqlDatabase::removeDatabase(otherName);

    // The next page, and every other cell the view reads meanwhile, shows empty.
    QVERIFY(!model.rawValue(1500, "barcode").isValid());
    QVERIFY(!model.rawValue(1501, "barcode").isValid());
    // The message comes later through the event loop, not during the read.
    QVERIFY(ui.messages().isEmpty());
    // The spy is made after the failure, so it counts only the dataChanged that asks the view to
    // read again.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 1501 is in the same failed page and adds no second message.
    QTRY_COMPARE(ui.messages().size(), 1);
    QCOMPARE(ui.messages().front().isEmpty(), false);
    if (serverEndsTheSession) {
        QCOMPARE(ui.messages(), QStringList{Sql::connectionLostText()});
        // The view is told to read the rows again, and that read reopens the connection.
        QCOMPARE(changed.size(), 1);
        // Reading again reconnects, and row 1500 is item 1501.
        QCOMPARE(model.rawValue(1500, "barcode").toString(), QString("690001501"));
        QTest::qWait(50);
        QCOMPARE(ui.messages().size(), 1);
        return;
    }
    QVERIFY2(ui.messages().front().contains("base_table"), qPrintable(ui.messages().front()));
    QCOMPARE(changed.size(), 1);
    // Failing again at once: reported, and no more reads (nor messages) until it opens again.
    QVERIFY(!model.rawValue(1500, "barcode").isValid());
    QTRY_COMPARE(ui.messages().size(), 2);
    // From now on reads stop: row 1700 gives nothing, and no message or dataChanged follows.
    QVERIFY(!model.rawValue(1700, "barcode").isValid());
    QTest::qWait(50);
    QCOMPARE(ui.messages().size(), 2);
    QCOMPARE(changed.size(), 1);
    QVERIFY_OK(
        Sql::exec(t.db(), "the table is back", "ALTER TABLE base_table_gone RENAME TO base_table"));
    // Opening the list again after the table is back lets the model read again.
    QVERIFY(window.open(goodsList()));
    QCOMPARE(model.rawValue(1500, "barcode").toString(), QString("690001501"));
    QCOMPARE(ui.messages().size(), 2);
}

// The tests show widgets and take key presses, so they need a full QApplication.
QTEST_MAIN(TstListLayer)
#include "tst_listlayer.moc"
