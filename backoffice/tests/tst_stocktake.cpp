/*
 * Tests the stocktake sheet once for each engine row the fixture adds. Each test seeds an item and
 * its base quantity, starts or reopens a sheet, builds lines with lineFor, stores them with
 * saveLine, then checks the stored rows and the stock that a rebuild of the work tables yields.
 * lineFor gives the book (Old_Number) and the difference (counted minus book). saveLine recomputes
 * that difference and writes it back into the line it is given. Header numbering, the hooks around
 * the header insert and the line delete, and header edits are checked through the same database.
 */
#include "backoffice/stock.h"
#include "backoffice/stocktake.h"
#include "backoffice/tests/stockfixture.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

class TstStocktake : public QObject
{
    Q_OBJECT

private slots:
    // Every test gets one data row per engine from addEngineRows and reads it back with
    // QFETCH(QString, engine).
    void countCorrectsTheStock_data() { TestDatabase::addEngineRows(); }
    void countCorrectsTheStock();
    void bookIsTheStockWhateverTheBase_data() { TestDatabase::addEngineRows(); }
    void bookIsTheStockWhateverTheBase();
    void secondLineCountsFromTheCorrectedBook_data() { TestDatabase::addEngineRows(); }
    void secondLineCountsFromTheCorrectedBook();
    void differenceIsRecomputedOnSave_data() { TestDatabase::addEngineRows(); }
    void differenceIsRecomputedOnSave();
    void lineWithoutItemOrCountIsNotSaved_data() { TestDatabase::addEngineRows(); }
    void lineWithoutItemOrCountIsNotSaved();
    void extraBarcodeCountsTheMainItem_data() { TestDatabase::addEngineRows(); }
    void extraBarcodeCountsTheMainItem();
    void snapshotIsTheSheetsOwn_data() { TestDatabase::addEngineRows(); }
    void snapshotIsTheSheetsOwn();
    void reopenedSheetCountsItsOwnDifferences_data() { TestDatabase::addEngineRows(); }
    void reopenedSheetCountsItsOwnDifferences();
    void newSheetIsNumberedAndCounted_data() { TestDatabase::addEngineRows(); }
    void newSheetIsNumberedAndCounted();
    void numberTakenMeanwhileIsDrawnAgain_data() { TestDatabase::addEngineRows(); }
    void numberTakenMeanwhileIsDrawnAgain();
    void sheetNumbersAreUnique_data() { TestDatabase::addEngineRows(); }
    void sheetNumbersAreUnique();
    void deleteTakesLinesAndHeaderTogether_data() { TestDatabase::addEngineRows(); }
    void deleteTakesLinesAndHeaderTogether();
    void headerKeepsDateAndComments_data() { TestDatabase::addEngineRows(); }
    void headerKeepsDateAndComments();
};

namespace {

// One fixed sheet date, so no result depends on the day the tests run.
const QDate kDay(2026, 3, 10);

// Turns a lookup into a plain item: a failed lookup and a code with no item both give a default
// GoodsItem, so the test goes on and lineFor simply gets no item.
GoodsItem found(const StocktakeSheet &sheet, const QString &code)
{
    auto item = sheet.lookup(code);
    if (!item.ok() || !item.value())
        return {};
    return *item.value();
}

// Rebuilds the work tables before reading, so the figure includes every stored sheet line. A
// failed rebuild gives -999, which no test expects, so the comparison fails instead of reading
// stale tables.
double stockOf(const QSqlDatabase &db, const QString &barcode)
{
    if (!RebuildStockTables(db).ok())
        return -999;
    return stock::tmp2Qty(db, barcode).toDouble();
}

} // namespace

void TstStocktake::countCorrectsTheStock()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(stock::setBase(db, "A", 10));
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    // Base 10 counted as 7: the book is 10 and the difference is 7 - 10 = -3.
    StocktakeLine line = sheet.value().lineFor(found(sheet.value(), "A"), "7");
    QCOMPARE(line.Old_Number.toDouble(), 10.0);
    QCOMPARE(line.Diff_Number.toDouble(), -3.0);
    StocktakeLine unknown = line;
    unknown.barcode = QStringLiteral("no-such-item");
    // A line whose barcode names no item is refused with NotFound; readLines below finds only the
    // valid line, so nothing was stored for it.
    QCOMPARE(sheet.value().saveLine(unknown).kind(), ErrorKind::NotFound);
    auto saved = sheet.value().saveLine(line);
    QVERIFY_OK(saved);
    // Read back from the store, the line keeps its book, its count as typed and its difference.
    auto lines = sheet.value().readLines();
    QVERIFY_OK(lines);
    QCOMPARE(lines.value().size(), 1);
    QCOMPARE(lines.value().first().Old_Number.toDouble(), 10.0);
    QCOMPARE(lines.value().first().Fact_Number, QString("7"));
    QCOMPARE(lines.value().first().Diff_Number.toDouble(), -3.0);
    // A stored difference counts in the stock: 10 + (-3) = 7.
    QCOMPARE(stockOf(db, "A"), 7.0);
}

void TstStocktake::bookIsTheStockWhateverTheBase()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(catalogue::item(db, "B"));
    // A null double, so the base is unset rather than zero.
    const QVariant none{QMetaType(QMetaType::Double)};
    // No base quantity, but goods came in: the book is what is there.
    QVERIFY(stock::setBase(db, "A", none));
    QVERIFY(stock::document(db, 1, "A", 5));
    // No base and no movement: nothing is there.
    QVERIFY(stock::setBase(db, "B", none));
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    QCOMPARE(sheet.value().lineFor(found(sheet.value(), "A"), "5").Old_Number.toDouble(), 5.0);
    const StocktakeLine b = sheet.value().lineFor(found(sheet.value(), "B"), "2");
    // With no base and no movement, B's book is 0, so counting 2 gives 2 - 0 = 2.
    QCOMPARE(b.Old_Number.toDouble(), 0.0);
    QCOMPARE(b.Diff_Number.toDouble(), 2.0);
}

void TstStocktake::secondLineCountsFromTheCorrectedBook()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(stock::setBase(db, "A", 10));
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    StocktakeSheet &s = sheet.value();
    StocktakeLine first = s.lineFor(found(s, "A"), "7");
    QVERIFY_OK(s.saveLine(first));
    // The book now includes the first line's -3, so it is 10 - 3 = 7, and counting 7 again gives a
    // difference of 0.
    StocktakeLine second = s.lineFor(found(s, "A"), "7");
    QCOMPARE(second.Old_Number.toDouble(), 7.0);
    QCOMPARE(second.Diff_Number.toDouble(), 0.0);
    QVERIFY_OK(s.saveLine(second));
    // The stock is the base plus both differences: 10 - 3 + 0 = 7.
    QCOMPARE(stockOf(db, "A"), 7.0);
    // Counting the first line again leaves its own difference out of its book.
    const StocktakeLine again = s.lineFor(found(s, "A"), "8", first.rowId);
    QCOMPARE(again.Old_Number.toDouble(), 10.0);
    // A line taken away gives its correction back.
    QVERIFY_OK(s.deleteLine(first.rowId));
    // Only the second line, with difference 0, is left, so the book is back at 10.
    QCOMPARE(s.lineFor(found(s, "A"), "1").Old_Number.toDouble(), 10.0);
}

void TstStocktake::differenceIsRecomputedOnSave()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(stock::setBase(db, "A", 10));
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    StocktakeLine line = sheet.value().lineFor(found(sheet.value(), "A"), "7");
    QVERIFY_OK(sheet.value().saveLine(line));
    // The counted quantity is changed in the grid; the stale difference is not trusted.
    line.Fact_Number = "12";
    line.Diff_Number = 99;
    QVERIFY_OK(sheet.value().saveLine(line));
    // saveLine writes the recomputed difference back into the line: 12 minus the book of 10,
    // because the book leaves out this line's own earlier -3.
    QCOMPARE(line.Diff_Number.toDouble(), 2.0);
    // Saving the same line again updates its row rather than adding a second one.
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_salve"), 1);
    QCOMPARE(catalogue::count(db, "SELECT Diff_Number FROM PAN_salve"), 2);
    // 10 + 2 = 12.
    QCOMPARE(stockOf(db, "A"), 12.0);
}

void TstStocktake::lineWithoutItemOrCountIsNotSaved()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    StocktakeSheet &s = sheet.value();
    // An unknown code is a successful lookup with no item, not an error; the empty code likewise
    // gives no item.
    auto missing = s.lookup("NOPE");
    QVERIFY_OK(missing);
    QVERIFY(!missing.value());
    QVERIFY(!s.lookup("").value());
    // A line whose lookup failed keeps the typed code but names no item.
    StocktakeLine unknown;
    unknown.barcode = "NOPE";
    unknown.Old_Number = 0;
    unknown.Fact_Number = "3";
    QVERIFY(!s.saveLine(unknown).ok());
    StocktakeLine empty;
    // A default line, with neither barcode nor count, is refused too.
    QVERIFY(!s.saveLine(empty).ok());
    // A count that does not read as a number is refused, with the sheet's quantity message as the
    // error.
    StocktakeLine unreadable = s.lineFor(found(s, "A"), "3x");
    auto refused = s.saveLine(unreadable);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), StocktakeSheet::quantityText());
    // None of the refused lines reached PAN_salve.
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_salve"), 0);
}

void TstStocktake::extraBarcodeCountsTheMainItem()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const qlonglong id = catalogue::item(db, "A");
    QVERIFY(id);
    QVERIFY(catalogue::extraBarcode(db, id, "A-BOX"));
    QVERIFY(stock::setBase(db, "A", 4));
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    // The extra barcode A-BOX yields a line for the main item A, carrying A's unit and A's book of
    // 4.
    const StocktakeLine line = sheet.value().lineFor(found(sheet.value(), "A-BOX"), "4");
    QCOMPARE(line.barcode, QString("A"));
    QCOMPARE(line.unit, QString("pcs"));
    QCOMPARE(line.Old_Number.toDouble(), 4.0);
}

void TstStocktake::snapshotIsTheSheetsOwn()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(stock::setBase(db, "A", 10));
    // The book is taken when the sheet starts, while the base is 10.
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    // Meanwhile goods come in, and another window rebuilds and then empties the work tables.
    QVERIFY(stock::document(db, 1, "A", 5));
    QVERIFY_OK(RebuildStockTables(db));
    QVERIFY_OK(ClearStockTables(db));
    // The 5 received afterwards and the emptied work tables leave that book alone, so counting 10
    // gives a difference of 0.
    StocktakeLine line = sheet.value().lineFor(found(sheet.value(), "A"), "10");
    QCOMPARE(line.Old_Number.toDouble(), 10.0);
    QCOMPARE(line.Diff_Number.toDouble(), 0.0);
}

void TstStocktake::reopenedSheetCountsItsOwnDifferences()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(stock::setBase(db, "A", 10));
    qlonglong id = 0;
    {
        auto sheet = StocktakeSheet::start(db, kDay);
        QVERIFY_OK(sheet);
        StocktakeLine line = sheet.value().lineFor(found(sheet.value(), "A"), "7");
        QVERIFY_OK(sheet.value().saveLine(line));
        id = sheet.value().id();
    }
    auto reopened = StocktakeSheet::open(db, id);
    QVERIFY_OK(reopened);
    // The first sheet in an empty header table gets SA0001.
    QCOMPARE(reopened.value().number(), QString("SA0001"));
    // Reopened, the sheet's book for A includes its own saved -3: 10 - 3 = 7.
    QCOMPARE(reopened.value().lineFor(found(reopened.value(), "A"), "7").Old_Number.toDouble(),
             7.0);
}

void TstStocktake::newSheetIsNumberedAndCounted()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(stock::setBase(db, "A", 10));
    // Each start stores its header straight away and draws the next number.
    auto first = StocktakeSheet::start(db, kDay);
    auto second = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(first);
    QVERIFY_OK(second);
    QCOMPARE(first.value().number(), QString("SA0001"));
    QCOMPARE(second.value().number(), QString("SA0002"));
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_MAIN WHERE Out_Sign = '*'"), 2);
    // Counting 4 against the book of 10 stores -6, so the stock becomes 4.
    StocktakeLine line = second.value().lineFor(found(second.value(), "A"), "4");
    QVERIFY_OK(second.value().saveLine(line));
    QCOMPARE(stockOf(db, "A"), 4.0);
    // A sheet whose sign is not '*' does not count.
    QVERIFY_OK(Sql::run(db, "test_unsign", "UPDATE PAN_MAIN SET Out_Sign = 'x'"));
    // With no '*' header left, the -6 no longer counts and the stock is the base of 10.
    QCOMPARE(stockOf(db, "A"), 10.0);
}

void TstStocktake::numberTakenMeanwhileIsDrawnAgain()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QStringList drawn;
    // Another terminal, numbering without the lock, stores the number ours just drew.
    Stocktake::setBeforeHeaderInsertHook([&](const QString &number) {
        drawn << number;
        // Every drawn number is recorded, but only the first is also stored by the other
        // connection; later calls just note the redrawn number.
        if (drawn.size() > 1)
            return;
        // The clone opens a second connection to the same database, so the insert comes from
        // outside the sheet's own connection.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db, "other");
        if (other.open()) {
            QSqlQuery q(other);
            q.exec("INSERT INTO PAN_MAIN (Pan_SN) VALUES ('" + number + "')");
            other.close();
        }
    });
    auto sheet = StocktakeSheet::start(db, kDay);
    // The hook is cleared right after start so no later test runs it; the clone is removed only
    // after that, when the lambda's local handle to it is gone.
    Stocktake::setBeforeHeaderInsertHook({});
    QSqlDatabase::removeDatabase("other");
    QVERIFY_OK(sheet);
    // SQLite's write lock keeps the other insert out, so the expected draws differ by engine.
    if (engine == "sqlite") {
        // The write lock keeps the other terminal out until ours is stored.
        QCOMPARE(drawn, QStringList{"SA0001"});
        QCOMPARE(sheet.value().number(), QString("SA0001"));
        return;
    }
    // On other engines the insert lands: SA0001 is found taken, SA0002 is drawn and stored, and
    // both rows remain.
    QCOMPARE(drawn, QStringList({"SA0001", "SA0002"}));
    QCOMPARE(sheet.value().number(), QString("SA0002"));
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_MAIN"), 2);
}

void TstStocktake::sheetNumbersAreUnique()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    // stock::stocktake stores a sheet under the given number; storing the same number a second
    // time must fail.
    QVERIFY(stock::stocktake(db, "SA0001", "A", 1));
    QVERIFY(!stock::stocktake(db, "SA0001", "A", 1));
}

void TstStocktake::deleteTakesLinesAndHeaderTogether()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(stock::setBase(db, "A", 10));
    // Two sheets on a base of 10, with differences -3 and -1, give a stock of 6.
    const qlonglong sheet = stock::stocktake(db, "SA0001", "A", -3);
    const qlonglong kept = stock::stocktake(db, "SA0002", "A", -1);
    QVERIFY(sheet && kept);
    // The hook fails after the lines are gone, so the whole delete must be undone: both headers,
    // both lines and the stock of 6 remain.
    Stocktake::setAfterLinesDeletedHook(
        [] { return Status::failure(QStringLiteral("The disk is full.")); });
    const Status failed = Stocktake::deleteSheet(db, sheet);
    Stocktake::setAfterLinesDeletedHook({});
    QVERIFY(!failed.ok());
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_MAIN"), 2);
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_salve"), 2);
    QCOMPARE(stockOf(db, "A"), 6.0);
    // Without the hook the delete goes through, leaving one sheet, one line and 10 - 1 = 9.
    QVERIFY_OK(Stocktake::deleteSheet(db, sheet));
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_MAIN"), 1);
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM PAN_salve"), 1);
    QCOMPARE(stockOf(db, "A"), 9.0);
}

void TstStocktake::headerKeepsDateAndComments()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    auto sheet = StocktakeSheet::start(db, kDay);
    QVERIFY_OK(sheet);
    // saveHeader replaces the start date and stores the memo; both must survive a reopen.
    QVERIFY_OK(sheet.value().saveHeader(QDate(2026, 4, 1), "Shelf 3"));
    auto reopened = StocktakeSheet::open(db, sheet.value().id());
    QVERIFY_OK(reopened);
    QCOMPARE(reopened.value().date(), QDate(2026, 4, 1));
    QCOMPARE(reopened.value().memo(), QString("Shelf 3"));
    // The sheet list's first page, of up to ten rows, holds the one sheet under its number.
    const Statement sheets = Stocktake::sheets();
    auto rows = records(db, sheets, sheets.page(db, 0, 10));
    QVERIFY_OK(rows);
    QCOMPARE(rows.value().size(), 1);
    QCOMPARE(rows.value().first().value("Pan_SN").toString(), QString("SA0001"));
}

// No widgets are built here, so the test runs with a core application and no GUI.
QTEST_GUILESS_MAIN(TstStocktake)
#include "tst_stocktake.moc"
