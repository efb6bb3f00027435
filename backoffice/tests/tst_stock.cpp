/*
 * Tests stock quantities and the stock screens built on them, once per database engine wherever a
 * data function adds engine rows. RebuildStockTables fills the connection's tmp1 and tmp2 work
 * tables. Most tests compare its per-item figure (tmp2Qty) with the live view (viewQty) and with
 * the sum of the StockLevels ledger, so all three sources must count the same movements with the
 * same signs. Other tests run the StockLevels, Replenishment and StockAlert statements through
 * records or a KeysetPager and compare the barcodes, order and limits they return. The last two
 * tests print to PDF and export to xlsx with the cost columns masked or open, then read the output
 * back.
 */
#include "backoffice/stock.h"
#include "backoffice/stockdocumenttypes.h"
#include "backoffice/stocklevels.h"
#include "backoffice/tests/stockfixture.h"
#include "core/db/keysetpager.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/statement.h"
#include "core/money.h"
#include "core/office/gridprint.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/xlsx/xlsxexport.h"
#include "core/xlsx/xlsxreader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Slots are declared here and defined below. Each _data slot that calls addEngineRows makes its
// test run once per engine.
class TstStock : public QObject
{
    Q_OBJECT

private slots:
    void workedExample_data() { TestDatabase::addEngineRows(); }
    void workedExample();
    void kindsCountWithTheirSign_data();
    void kindsCountWithTheirSign();
    void uncountedDocumentsAreLeftOut_data() { TestDatabase::addEngineRows(); }
    void uncountedDocumentsAreLeftOut();
    void nullBaseGivesNullStock_data() { TestDatabase::addEngineRows(); }
    void nullBaseGivesNullStock();
    void pseudoItemCountsButIsNoRow_data() { TestDatabase::addEngineRows(); }
    void pseudoItemCountsButIsNoRow();
    void connectionsKeepTheirOwnFigures_data() { TestDatabase::addEngineRows(); }
    void connectionsKeepTheirOwnFigures();
    void clearEmptiesBoth_data() { TestDatabase::addEngineRows(); }
    void clearEmptiesBoth();
    void ledgerHasThirteenParts_data() { TestDatabase::addEngineRows(); }
    void ledgerHasThirteenParts();
    void ledgerKeepsEachKindInItsPart_data() { TestDatabase::addEngineRows(); }
    void ledgerKeepsEachKindInItsPart();
    void categoryTakesItsSubtree_data() { TestDatabase::addEngineRows(); }
    void categoryTakesItsSubtree();
    void replenishmentPutsUnknownStockFirst_data() { TestDatabase::addEngineRows(); }
    void replenishmentPutsUnknownStockFirst();
    void alertHonoursNullLimits_data() { TestDatabase::addEngineRows(); }
    void alertHonoursNullLimits();
    void alertCountsZeroLimitsAsUnset_data() { TestDatabase::addEngineRows(); }
    void alertCountsZeroLimitsAsUnset();
    void supplierLinkedByPurchaseOrders_data() { TestDatabase::addEngineRows(); }
    void supplierLinkedByPurchaseOrders();
    void printMasksCostAndTotal_data();
    void printMasksCostAndTotal();
    void exportMasksCostAndTotal_data() { TestDatabase::addEngineRows(); }
    void exportMasksCostAndTotal();
};

namespace {

// Reads one field, barcode by default, from up to the first 1000 rows of a statement. On a query
// error it logs the error and returns an empty list, so the caller's comparison fails with the
// error in the log.
QStringList column(const QSqlDatabase &db, const Statement &statement,
                   const QString &field = QStringLiteral("barcode"))
{
    QStringList out;
    auto rows = records(db, statement, statement.page(db, 0, 1000));
    if (!rows.ok())
        qWarning("%s", qPrintable(rows.error()));
    for (const QSqlRecord &row : rows.valueOr({}))
        out << row.value(field).toString();
    return out;
}

// Extracts the text of a PDF with the pdftotext tool, keeping the column layout and writing to
// standard output. If the tool has not finished within 30 seconds, the result is empty.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", file, "-"});
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Item "A" with cost 1.25 and price 2.5 in category 1.
bool itemA(const QSqlDatabase &db)
{
    CatalogueItem a{"A", "Apple"};
    a.INprice = 1.25;
    a.price = 2.5;
    return CatalogueBuilder(db).item(a).ok();
}

} // namespace

void TstStock::workedExample()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    // Trace: a base of 10, a sale of 3 gives 7, a SaleReturn of -1 adds 1 to make 8, a kind 1
    // document of 5 gives 13, a kind 3 document subtracts 2 to give 11, and the stocktake of -1
    // ends at 10.
    QVERIFY(stock::setBase(db, "A", 10));
    QVERIFY(stock::sale(db, "A", 3));
    QVERIFY(stock::sale(db, "A", -1, "SaleReturn"));
    QVERIFY(stock::document(db, 1, "A", 5));
    QVERIFY(stock::document(db, 3, "A", 2));
    QVERIFY(stock::stocktake(db, "SA0001", "A", -1));
    // tmp2Qty reads the work tables, so it is compared only after this rebuild.
    const Status rebuilt = RebuildStockTables(db);
    QVERIFY_OK(rebuilt);
    QCOMPARE(stock::tmp2Qty(db, "A").toDouble(), 10.0);
    // The live view and the ledger add the same terms.
    QCOMPARE(stock::viewQty(db, "A").toDouble(), 10.0);
    auto sums = statementSums(db, StockLevels::ledger("A"), {"Number"});
    QVERIFY_OK(sums);
    QCOMPARE(sums.value().first(), Money::fromDouble(10));
    // The stock window's row carries the values at cost and at retail price.
    const Statement levels = StockLevels::rows();
    auto rows = records(db, levels, levels.page(db, 0, 10));
    QVERIFY_OK(rows);
    QCOMPARE(rows.value().size(), 1);
    // Amt is 10 at a cost of 1.25, i.e. 12.5, and Amt1 is 10 at a price of 2.5, i.e. 25.
    QCOMPARE(rows.value().first().value("Amt").toDouble(), 12.5);
    QCOMPARE(rows.value().first().value("Amt1").toDouble(), 25.0);
}

// One row for each engine and stock document type, named by the type's jinhuo value.
void TstStock::kindsCountWithTheirSign_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("jinhuo");
    for (const QString &engine : TestDatabase::engines()) {
        for (const StockDocumentType &type : stockDocumentTypes())
            QTest::addRow("%s-kind%d", qPrintable(engine), type.jinhuo) << engine << type.jinhuo;
    }
}

void TstStock::kindsCountWithTheirSign()
{
    QFETCH(QString, engine);
    QFETCH(int, jinhuo);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(stock::setBase(db, "A", 10));
    QVERIFY(stock::document(db, jinhuo, "A", 4));
    QVERIFY_OK(RebuildStockTables(db));
    // From a base of 10, a document of 4 lowers stock to 6 for kinds 2, 3, 5, 6 and 9, and raises
    // it to 14 for every other listed kind.
    const int expected =
        jinhuo == 2 || jinhuo == 3 || jinhuo == 5 || jinhuo == 6 || jinhuo == 9 ? 6 : 14;
    QCOMPARE(stock::tmp2Qty(db, "A").toDouble(), double(expected));
    QCOMPARE(stock::viewQty(db, "A").toDouble(), double(expected));
    auto sums = statementSums(db, StockLevels::ledger("A"), {"Number"});
    QVERIFY_OK(sums);
    QCOMPARE(sums.value().first(), Money::fromDouble(expected));
}

void TstStock::uncountedDocumentsAreLeftOut()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(stock::setBase(db, "A", 10));
    // Documents whose last argument is empty or "x", and a stocktake with an empty one, are not
    // counted. The defaults used in other tests are counted. Here only the base of 10 remains, and
    // the ledger has just its opening row.
    QVERIFY(stock::document(db, 1, "A", 5, ""));
    QVERIFY(stock::document(db, 2, "A", 3, "x"));
    QVERIFY(stock::stocktake(db, "SA0001", "A", -4, ""));
    QVERIFY_OK(RebuildStockTables(db));
    QCOMPARE(stock::tmp2Qty(db, "A").toDouble(), 10.0);
    QCOMPARE(stock::viewQty(db, "A").toDouble(), 10.0);
    QCOMPARE(column(db, StockLevels::ledger("A"), "mType"), QStringList{"Init Inventory"});
}

void TstStock::nullBaseGivesNullStock()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(catalogue::item(db, "B"));
    // Both bases are null doubles. A has no movement at all, while B has one sale of 2.
    QVERIFY(stock::setBase(db, "A", QVariant(QMetaType(QMetaType::Double))));
    QVERIFY(stock::setBase(db, "B", QVariant(QMetaType(QMetaType::Double))));
    QVERIFY(stock::sale(db, "B", 2));
    QVERIFY_OK(RebuildStockTables(db));
    // isValid shows that A still has a tmp2 row, and isNull shows that its quantity is unknown
    // rather than zero.
    const QVariant a = stock::tmp2Qty(db, "A");
    QVERIFY(a.isValid());
    QVERIFY(a.isNull());
    QVERIFY(stock::viewQty(db, "A").isNull());
    // A null base adds nothing to the sum of the other terms.
    QCOMPARE(stock::tmp2Qty(db, "B").toDouble(), -2.0);
    QCOMPARE(stock::viewQty(db, "B").toDouble(), -2.0);
}

void TstStock::pseudoItemCountsButIsNoRow()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(stock::setBase(db, "A", 1));
    // A sale of -1 raises the pseudo item's stock to 1.
    QVERIFY(stock::sale(db, "0x00", -1));
    // Limits the pseudo item is outside of (a limit of 0 would be none).
    QVERIFY(stock::setLimits(db, "0x00", 0.5, stock::noLimit()));
    QVERIFY(stock::setLimits(db, "A", 0.5, stock::noLimit()));
    QVERIFY_OK(RebuildStockTables(db));
    // The pseudo item is counted in tmp2, yet the stock, replenishment and alert lists show only
    // A. At a stock of 1, A is above its upper limit of 0.5.
    QCOMPARE(stock::tmp2Qty(db, "0x00").toDouble(), 1.0);
    QCOMPARE(column(db, StockLevels::rows()), QStringList{"A"});
    QCOMPARE(column(db, Replenishment::all()), QStringList{"A"});
    QCOMPARE(column(db, StockAlert::rows()), QStringList{"A"});
}

// "order by Qty": an item whose stock is unknown (no base, no movement) comes first on both
// engines, as SQLite orders NULLs, then the rest by quantity; in the whole list and page by page.
void TstStock::replenishmentPutsUnknownStockFirst()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(catalogue::item(db, "B"));
    QVERIFY(catalogue::item(db, "C"));
    // A has a base of 4, B a null base with no movement, and C a base of -1, which gives the order
    // unknown B, then -1, then 4.
    QVERIFY(stock::setBase(db, "A", 4));
    QVERIFY(stock::setBase(db, "B", QVariant(QMetaType(QMetaType::Double))));
    QVERIFY(stock::setBase(db, "C", -1));
    const QStringList expected{"B", "C", "A"};
    QCOMPARE(column(db, Replenishment::all()), expected);
    const Statement all = Replenishment::all();
    // The first page, asked for with an empty boundary and a size of one row, must also start at
    // B.
    auto first = records(db, all, KeysetPager(all).rowsFrom(db, {}, true, 1));
    QVERIFY_OK(first);
    QCOMPARE(first.value().first().value("Barcode").toString(), QString("B"));
    QStringList paged;
    QVariantList boundary;
    // Each pass asks for the one row after the previous row's order values, so three passes walk
    // all three items.
    for (int i = 0; i < 3; ++i) {
        auto next = records(db, all, KeysetPager(all).rowsFrom(db, boundary, true, 1));
        QVERIFY_OK(next);
        QCOMPARE(next.value().size(), 1);
        const QSqlRecord &row = next.value().first();
        paged << row.value("Barcode").toString();
        // The order's values: Qty, then barcode, name and unit.
        boundary = {row.value("Qty"), row.value("Barcode"), row.value("goodsname"),
                    row.value("unit")};
    }
    QCOMPARE(paged, expected);
}

void TstStock::connectionsKeepTheirOwnFigures()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(stock::setBase(db, "A", 10));
    QVERIFY(stock::sale(db, "A", 3));
    {
        // A cloned connection to the same database. It sees the sale of 3 made through db, but
        // createWorkTables gives it work tables of its own.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db, "other");
        QVERIFY(other.open());
        QVERIFY_OK(Schema::createWorkTables(other));
        // db rebuilds before the other connection's sale, so its tables hold 10 - 3 = 7.
        QVERIFY_OK(RebuildStockTables(db));
        // The other terminal rebuilds after a sale of its own, then empties its tables.
        QVERIFY(stock::sale(other, "A", 2));
        QVERIFY_OK(RebuildStockTables(other));
        // The other connection counts both sales: 10 - 3 - 2 = 5, from three tmp1 rows for A (the
        // base and the two sales).
        QCOMPARE(stock::tmp2Qty(other, "A").toDouble(), 5.0);
        QCOMPARE(catalogue::count(other, "SELECT COUNT(*) FROM tmp1 WHERE barcode = 'A'"), 3);
        QVERIFY_OK(ClearStockTables(other));
        // After clearing, A has no tmp2 row at all on that connection.
        QVERIFY(!stock::tmp2Qty(other, "A").isValid());
        // Ours still holds its own figures, unmixed.
        QCOMPARE(stock::tmp2Qty(db, "A").toDouble(), 7.0);
        QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM tmp1 WHERE barcode = 'A'"), 2);
        QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM tmp2"), 2);
        // The clone is closed inside this block, so no handle to it remains when removeDatabase
        // runs below.
        Sql::forgetStatements(other);
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
}

void TstStock::clearEmptiesBoth()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY_OK(RebuildStockTables(db));
    QVERIFY_OK(RebuildStockTables(db));
    // A second rebuild starts from empty tables.
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM tmp1"), 2);
    // Clearing leaves both work tables empty on this connection.
    QVERIFY_OK(ClearStockTables(db));
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM tmp1"), 0);
    QCOMPARE(catalogue::count(db, "SELECT COUNT(*) FROM tmp2"), 0);
}

void TstStock::ledgerHasThirteenParts()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(catalogue::item(db, "B"));
    // Every part of the ledger gets a row for A: the base, a sale under a kind other than
    // SaleReturn (which counts as a sale, -3), an ordinary sale, a sale return, one document of
    // each type with a quantity of ten times its kind, and a stocktake.
    QVERIFY(stock::setBase(db, "A", 100));
    QVERIFY(stock::sale(db, "A", 3, "SaleReturnX"));
    QVERIFY(stock::sale(db, "A", 4));
    QVERIFY(stock::sale(db, "A", -2, "SaleReturn"));
    for (const StockDocumentType &type : stockDocumentTypes())
        QVERIFY(stock::document(db, type.jinhuo, "A", type.jinhuo * 10));
    QVERIFY(stock::stocktake(db, "SA0001", "A", -7));
    // Another item's history stays out.
    QVERIFY(stock::sale(db, "B", 1));
    QVERIFY(stock::document(db, 1, "B", 9));
    const Statement ledger = StockLevels::ledger("A");
    auto rows = records(db, ledger, ledger.page(db, 0, 100));
    QVERIFY_OK(rows);
    const GridColumns columns = StockLevels::ledgerList().columns;
    QList<QPair<QString, double>> got;
    for (const QSqlRecord &row : rows.value()) {
        QCOMPARE(row.value("barcode").toString(), QString("A"));
        QCOMPARE(row.value("goodsname").toString(), QString("Apple"));
        got << qMakePair(row.value("mType").toString(), row.value("Number").toDouble());
    }
    // These figures add up to 38: 100 - 3 - 4 + 2 + 10 - 20 - 30 + 40 - 50 - 60 + 70 + 80 - 90 -
    // 7.
    const QList<QPair<QString, double>> expected{
        {"Init Inventory", 100},      {"Point Sales", -3},         {"Point Sales", -4},
        {"Withdraw Sale", 2},         {"Purchase Order", 10},      {"Export to Sub C-Store", -20},
        {"Unuseful commodity", -30},  {"Init Inventory", 40},      {"Withdraw of Order", -50},
        {"Wholesales", -60},          {"Withdraw Wholesales", 70}, {"Additional Inventory", 80},
        {"Additional Shipment", -90}, {"Take Inventory", -7},
    };
    // Rows within a part come in no fixed order; the two sale lines are told apart by value.
    auto sorted = [](QList<QPair<QString, double>> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    QCOMPARE(sorted(got), sorted(expected));
    // The base row comes first with a fixed early timestamp, and the sixth row, a document row,
    // carries the document date.
    QCOMPARE(rows.value().first().value("dt").toString(), QString("1900-01-01 00:00:00"));
    QCOMPARE(rows.value().at(5).value("dt").toString().left(10), QString("2026-03-01"));
    // A rebuild comes before the comparison with tmp2Qty. The ledger's first summed field, the
    // quantity, must equal both the rebuilt figure and 38.
    QVERIFY_OK(RebuildStockTables(db));
    auto sums = statementSums(db, StockLevels::ledger("A"), summedFields(columns));
    QVERIFY_OK(sums);
    QCOMPARE(sums.value().first(), Money::fromDouble(stock::tmp2Qty(db, "A").toDouble()));
    QCOMPARE(sums.value().first(), Money::fromDouble(38));
}

// The history made in the reverse of the ledger's order, with documents of kinds that are not
// stock documents, which stay out.
void TstStock::ledgerKeepsEachKindInItsPart()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(stock::setBase(db, "A", 100));
    QVERIFY(stock::stocktake(db, "SA0001", "A", -7));
    // Kinds 0 and 10 are not among the stock document types, so they add no ledger row.
    QVERIFY(stock::document(db, 0, "A", 1));
    QVERIFY(stock::document(db, 10, "A", 1));
    QStringList kinds;
    // Types are written last-first, but their expected texts are prepended, so kinds ends up in
    // the types' own order. Each row's quantity is the kind value times the type's sign.
    for (auto type = stockDocumentTypes().crbegin(); type != stockDocumentTypes().crend(); ++type) {
        QVERIFY(stock::document(db, type->jinhuo, "A", type->jinhuo));
        kinds.prepend(QString("%1 %2").arg(type->ledgerText).arg(type->sign * type->jinhuo));
    }
    QVERIFY(stock::sale(db, "A", -2, "SaleReturn"));
    QVERIFY(stock::sale(db, "A", 4));
    const Statement ledger = StockLevels::ledger("A");
    auto rows = records(db, ledger, ledger.page(db, 0, 100));
    QVERIFY_OK(rows);
    QStringList got;
    for (const QSqlRecord &row : rows.value())
        got << QString("%1 %2")
                   .arg(row.value("mType").toString())
                   .arg(row.value("Number").toDouble());
    // The parts come in a fixed order whatever the insertion order: base, sales, sale returns,
    // document kinds, then stocktake.
    const QStringList expected =
        QStringList{"Init Inventory 100", "Point Sales -4", "Withdraw Sale 2"} + kinds +
        QStringList{"Take Inventory -7"};
    QCOMPARE(got, expected);
}

void TstStock::categoryTakesItsSubtree()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    // Category 101 sits under 1 with 101001 under it, and 102 also sits under 1. A category's rows
    // include the items of every category below it.
    QVERIFY(catalogue::kind(db, "101", "1", "Drinks"));
    QVERIFY(catalogue::kind(db, "101001", "101", "Juice"));
    QVERIFY(catalogue::kind(db, "102", "1", "Food"));
    QVERIFY(catalogue::item(db, "D1", "101"));
    QVERIFY(catalogue::item(db, "D2", "101001"));
    QVERIFY(catalogue::item(db, "F1", "102"));
    QVERIFY(stock::setBase(db, "D1", 5));
    QVERIFY(stock::setBase(db, "D2", 3));
    QVERIFY_OK(RebuildStockTables(db));
    QCOMPARE(column(db, StockLevels::rows("101")), QStringList({"D1", "D2"}));
    QCOMPARE(column(db, StockLevels::rows("101001")), QStringList({"D2"}));
    // All three items fall under 1, F1 included, even though it has no base set.
    QCOMPARE(column(db, StockLevels::rows("1")).size(), 3);
    // Replenishment for 101 orders by quantity, so D2 at 3 comes before D1 at 5.
    QCOMPARE(column(db, Replenishment::ofCategory("101")), QStringList({"D2", "D1"}));
}

void TstStock::alertHonoursNullLimits()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    // A null double stands for a limit that is not set.
    const QVariant none{QMetaType(QMetaType::Double)};
    const struct
    {
        const char *barcode;
        double stock;
        QVariant upper;
        QVariant lower;
    } items[] = {
        {"LOW", 3, none, 5},    // below its lower limit, no upper
        {"HIGH", 60, 50, none}, // above its upper limit, no lower
        {"FREE", 1000, none, none}, {"FREEZERO", -5, none, none},
        {"INSIDE", 10, 20, 5},      {"EDGE", 5, 20, 5},
    };
    for (const auto &item : items) {
        QVERIFY(catalogue::item(db, item.barcode));
        QVERIFY(stock::setBase(db, item.barcode, item.stock));
        QVERIFY(stock::setLimits(db, item.barcode, item.upper, item.lower));
    }
    // Only HIGH, above its upper limit, and LOW, below its lower limit, give an alert. EDGE, at
    // exactly its lower limit, does not, and neither do items without limits, even at a stock of
    // -5.
    QCOMPARE(column(db, StockAlert::rows()), QStringList({"HIGH", "LOW"}));
    const Statement alert = StockAlert::rows();
    auto rows = records(db, alert, alert.page(db, 0, 10));
    QVERIFY_OK(rows);
    // The first row is HIGH's, with its stock of 60.
    QCOMPARE(rows.value().first().value("Qty").toDouble(), 60.0);
}

// Limits never set (NULL), saved as 0, set and not crossed, and set and crossed: only the
// crossed ones are rows, an unset limit shows empty, and the row tells its side.
void TstStock::alertCountsZeroLimitsAsUnset()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const QVariant none = stock::noLimit();
    // Each entry gives a barcode, a stock, then the upper and lower limit, in the same order as
    // the previous test's items.
    QVERIFY(stock::limitedItems(db, {{"NULLS", 1000, none, none},
                                     {"ZEROS", 1000, 0, 0},
                                     {"ZEROSNEG", -5, 0, 0},
                                     {"ZERONULL", -5, 0, none},
                                     {"INSIDE", 10, 20, 5},
                                     {"ATUPPER", 20, 20, 5},
                                     {"ABOVE", 21, 20, 5},
                                     {"BELOW", 4, 20, 5},
                                     {"ABOVEONLY", 60, 50, 0},
                                     {"BELOWONLY", 3, 0, 5},
                                     {"NEGBELOW", -2, none, 1},
                                     {"FRACTION", 0.25, 0, 0.5}}));
    // Zero limits count as unset, so ZEROS at 1000 and ZEROSNEG at -5 stay out. ATUPPER, at
    // exactly 20, also stays out. FRACTION at 0.25 is below 0.5, and NEGBELOW at -2 is below 1.
    QCOMPARE(column(db, StockAlert::rows()),
             QStringList({"ABOVE", "ABOVEONLY", "BELOW", "BELOWONLY", "FRACTION", "NEGBELOW"}));
    // The Stockwarning rows are read directly to see how each limit and side is stored.
    auto rows = records(db, "SELECT barcode, Shangxian, xiaXian, Qty, WarnSide FROM "
                            "Stockwarning ORDER BY barcode");
    QVERIFY_OK(rows);
    QStringList shown;
    for (const QSqlRecord &row : rows.value()) {
        QStringList fields{row.value("barcode").toString()};
        for (const char *field : {"Shangxian", "xiaXian", "Qty"})
            fields << (row.isNull(field) ? QString("-")
                                         : Money::fromVariant(row.value(field)).toShortest());
        fields << (StockAlert::sideOf(row.value("WarnSide")) == StockAlert::Side::Above ? "above"
                                                                                        : "below");
        shown << fields.join(u' ');
    }
    QCOMPARE(shown, QStringList({"ABOVE 20 5 21 above", "ABOVEONLY 50 - 60 above",
                                 "BELOW 20 5 4 below", "BELOWONLY - 5 3 below",
                                 "FRACTION - 0.5 0.25 below", "NEGBELOW - 1 -2 below"}));
}

void TstStock::supplierLinkedByPurchaseOrders()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    CatalogueBuilder build(db);
    // valueOr(0) turns a failed insert into 0, which the next check rejects.
    const qlonglong north = build.supplier("North").valueOr(0);
    const qlonglong south = build.supplier("South").valueOr(0);
    QVERIFY(north && south);
    QVERIFY(catalogue::item(db, "A"));
    QVERIFY(catalogue::item(db, "B"));
    QVERIFY(catalogue::item(db, "C"));
    // Kind 1 documents tie an item to the supplier passed with them, and A gets two of them from
    // North.
    QVERIFY(stock::document(db, 1, "A", 5, "*", north));
    QVERIFY(stock::document(db, 1, "A", 5, "*", north));
    QVERIFY(stock::document(db, 1, "B", 5, "*", south));
    // A return to a supplier does not make it the item's supplier.
    QVERIFY(stock::document(db, 5, "C", 1, "*", north));
    QCOMPARE(column(db, Replenishment::ofSupplier("North")), QStringList({"A"}));
    QCOMPARE(column(db, Replenishment::ofSupplier("South")), QStringList({"B"}));
    const Statement ofNorth = Replenishment::ofSupplier("North");
    auto rows = records(db, ofNorth, ofNorth.page(db, 0, 10));
    QVERIFY_OK(rows);
    // A is listed once, with its two documents of 5 adding up to 10.
    QCOMPARE(rows.value().first().value("Qty").toDouble(), 10.0);
    auto choices = Replenishment::supplierChoices(db);
    QVERIFY_OK(choices);
    // The choice list starts with ALL, followed by the supplier names.
    QCOMPARE(choices.value(), QStringList({"ALL", "North", "South"}));
}

void TstStock::printMasksCostAndTotal_data()
{
    QTest::addColumn<bool>("masked");
    QTest::newRow("without the rights") << true;
    QTest::newRow("with the rights") << false;
}

void TstStock::printMasksCostAndTotal()
{
    QFETCH(bool, masked);
    // The PDF is read back as text, so the test is skipped when the pdftotext tool is missing.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    CatalogueItem a{"A", "Apple"};
    // A cost of 1.75 and a price of 3.5 at a stock of 4 give totals of 7.00 and 14.00, figures
    // distinct enough to search for in the text.
    a.INprice = 1.75;
    a.price = 3.5;
    QVERIFY_OK(CatalogueBuilder(db).item(a));
    QVERIFY(stock::setBase(db, "A", 4));
    QVERIFY_OK(RebuildStockTables(db));
    QTemporaryDir dir;
    GridPrintLayout layout;
    layout.title = "Stock Levels";
    const QString stockFile = dir.filePath("stock.pdf");
    // maskedFor gets "9" in the masked row and "1" otherwise, and the masked columns then print as
    // ***.
    QVERIFY_OK(GridPrint(db, StockLevels::rows(),
                         maskedFor(db, masked ? "9" : "1", StockLevels::list().columns), layout)
                   .printToPdf(stockFile));
    const QString stockText = pdfText(stockFile);
    QVERIFY2(stockText.contains("Apple"), qPrintable(stockText));
    // Cost 1.75, total 7.00 (also the total's footer); retail total 14.00 stays.
    QCOMPARE(stockText.contains("1.75"), !masked);
    QCOMPARE(stockText.contains("7.00"), !masked);
    QCOMPARE(stockText.contains("***"), masked);
    QVERIFY(stockText.contains("14.00"));

    layout.title = "Consult Stock Order";
    const QString listFile = dir.filePath("list.pdf");
    // The replenishment print shows money with a $ sign, so the same figures are searched for with
    // it.
    QVERIFY_OK(GridPrint(db, Replenishment::all(),
                         maskedFor(db, masked ? "9" : "1", Replenishment::list().columns), layout)
                   .printToPdf(listFile));
    const QString listText = pdfText(listFile);
    QVERIFY2(listText.contains("Apple"), qPrintable(listText));
    QCOMPARE(listText.contains("$1.75"), !masked);
    QCOMPARE(listText.contains("$7.00"), !masked);
    QCOMPARE(listText.contains("***"), masked);
    QVERIFY(listText.contains("$14.00"));
}

void TstStock::exportMasksCostAndTotal()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(itemA(db));
    QVERIFY(stock::setBase(db, "A", 4));
    QVERIFY_OK(RebuildStockTables(db));
    QTemporaryDir dir;
    // Both files are written from the same data: first masked, then open.
    for (const bool masked : {true, false}) {
        const QString file = dir.filePath(masked ? "masked.xlsx" : "open.xlsx");
        auto written =
            exportXlsx(db, StockLevels::rows(),
                       maskedFor(db, masked ? "9" : "1", StockLevels::list().columns), file);
        QVERIFY_OK(written);
        auto sheet = XlsxReader::readSheet(file);
        QVERIFY_OK(sheet);
        const XlsxSheet &s = sheet.value();
        QCOMPARE(s.rowTexts(0),
                 QStringList({"Barcode", "Description", "Spec", "Quantity", "Cost Price", "Total",
                              "Retail Price", "Retail Total"}));
        QCOMPARE(s.cell(1, 0), QString("A"));
        // Row 1 holds the item, with its quantity of 4 in column 3.
        QCOMPARE(s.cell(1, 3).toDouble(), 4.0);
        if (masked) {
            QCOMPARE(s.cell(1, 4), QString("***"));
            QCOMPARE(s.cell(1, 5), QString("***"));
        } else {
            QCOMPARE(s.cell(1, 4).toDouble(), 1.25);
            // 4 at a cost of 1.25 makes a total of 5.
            QCOMPARE(s.cell(1, 5).toDouble(), 5.0);
        }
        // The retail total, 4 × 2.5 = 10, is never masked.
        QCOMPARE(s.cell(1, 7).toDouble(), 10.0);
        // No figure of a masked column anywhere in the sheet, its footer included.
        for (int r = 0; r < s.rows.size(); ++r) {
            // QStringList::contains matches whole cells, so this checks that no cell equals the
            // masked cost or its total.
            const QStringList row = s.rowTexts(r);
            if (masked)
                QVERIFY(!row.contains("5") && !row.contains("5.00") && !row.contains("1.25"));
        }
    }
}

QTEST_MAIN(TstStock)
#include "tst_stock.moc"
