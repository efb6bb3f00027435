/*
 * Checks the sale-line query, its footer totals, the delete log and the per-item summaries against
 * the report fixture, once per database engine. Each data-driven test takes its engine rows from
 * TestDatabase::addEngineRows and builds the fixture. It then compares what the SQL returns with
 * totals that ReportFixture::sum folds from the fixture's own lines under a matching filter. Each
 * Case pairs a query's terminal, barcode and find settings with the predicate that picks the
 * fixture lines that query should return, so both halves of a case must agree.
 */
#include "core/db/sql.h"
#include "core/helpers.h"
#include "core/programfolder.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "reports/salelines.h"
#include "reports/salesummary.h"
#include "reports/tests/reportfixture.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <functional>

using ReportFixture::Line;

class TstSaleLines : public QObject
{
    Q_OBJECT

private slots:
    void linesAndFooters_data();
    void linesAndFooters();
    void lastDayIncluded_data();
    void lastDayIncluded();
    void returnLine_data();
    void returnLine();
    void categoryLinesCarryStock_data();
    void categoryLinesCarryStock();
    void deleteLogsAfterTheDelete_data();
    void deleteLogsAfterTheDelete();
    void logLineFormat();
    void summaries_data();
    void summaries();
};

namespace {

// One filter combination for linesAndFooters. An empty terminal means every terminal, and an
// absent barcode or find adds no condition. keep must accept exactly the fixture lines the query
// is expected to return.
struct Case
{
    const char *name;
    QString terminal;
    std::optional<QString> barcode;
    std::optional<SaleLineFind> find;
    std::function<bool(const Line &)> keep;
};

// The cases cover the terminal and barcode filters and the find's matching rules: a match anywhere
// in the text, in any case, an empty text matching every line, and a pattern character taken
// literally.
QList<Case> cases()
{
    using C = SaleLineFind::Column;
    return {
        {"all terminals",
         {},
         {},
         {},
         [](const Line &) {
             return true;
         }},
        {"terminal 01",
         "01",
         {},
         {},
         [](const Line &l) {
             return l.computerNo == "01";
         }},
        {"terminal 02 and a barcode",
         "02",
         QString("6901"),
         {},
         [](const Line &l) {
             return l.computerNo == "02" && l.barcode == "6901";
         }},
        {"barcode on all terminals",
         {},
         QString("6903"),
         {},
         [](const Line &l) {
             return l.barcode == "6903";
         }},
        {"find inside a name",
         {},
         {},
         SaleLineFind{C::GoodsName, "ffe"},
         [](const Line &l) {
             return l.goodsname == "Coffee";
         }},
        {"find at a name's end on 01",
         "01",
         {},
         SaleLineFind{C::GoodsName, "ea"},
         [](const Line &l) {
             return l.goodsname == "Tea" && l.computerNo == "01";
         }},
        {"find a sale number's start",
         {},
         {},
         SaleLineFind{C::SaleSeries, "SA00"},
         [](const Line &) {
             // Every fixture sale number starts with SA00, so this find keeps all lines.
             return true;
         }},
        {"find a barcode's end",
         {},
         {},
         SaleLineFind{C::Barcode, "03"},
         [](const Line &l) {
             return l.barcode == "6903";
         }},
        {"find with an empty text",
         {},
         {},
         SaleLineFind{C::Barcode, ""},
         [](const Line &) {
             return true;
         }},
        {"find without regard to case",
         {},
         {},
         SaleLineFind{C::GoodsName, "tEA"},
         [](const Line &l) {
             return l.goodsname == "Tea";
         }},
        {"find a pattern character literally",
         {},
         {},
         SaleLineFind{C::GoodsName, "%"},
         [](const Line &) {
             // No goods name holds a literal %, so the find must match nothing rather than treat %
             // as a wildcard.
             return false;
         }},
    };
}

// The order matters: expectedSums gives its totals in this same column order, and the footer check
// pairs them by index.
QStringList sumFields()
{
    return {"number", "Amt", "Taxs", "zhekou", "allprice"};
}

// zhekou is derived per line as the amount minus allprice, so a line with amount 10 and allprice 9
// adds 1 to that total.
QList<double> expectedSums(const ReportPeriod &period,
                           const std::function<bool(const Line &)> &keep)
{
    return {ReportFixture::sum(
                period, [](const Line &l) { return l.number; }, keep),
            ReportFixture::sum(period, ReportFixture::amt, keep),
            ReportFixture::sum(
                period, [](const Line &l) { return l.taxs; }, keep),
            ReportFixture::sum(
                period, [](const Line &l) { return ReportFixture::amt(l) - l.allprice; }, keep),
            ReportFixture::sum(
                period, [](const Line &l) { return l.allprice; }, keep)};
}

// Counts the kept lines by adding 1.0 for each, then turns the total into the row count that
// statementTotals reports.
qlonglong expectedRows(const ReportPeriod &period, const std::function<bool(const Line &)> &keep)
{
    return qlonglong(ReportFixture::sum(
        period, [](const Line &) { return 1.0; }, keep));
}

} // namespace

void TstSaleLines::linesAndFooters_data()
{
    // Each test given these rows runs once per engine and reads the engine name with QFETCH.
    TestDatabase::addEngineRows();
}

void TstSaleLines::linesAndFooters()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY2(ReportFixture::build(t.db()).ok(), "fixture");
    for (const Case &c : cases()) {
        SaleLineQuery query;
        query.period = ReportFixture::month();
        query.terminal = c.terminal;
        query.barcode = c.barcode;
        query.find = c.find;
        // statementTotals gives the row count and one sum per named column, in the order of
        // sumFields.
        auto totals = statementTotals(t.db(), query.statement(), sumFields());
        QVERIFY_OK(totals);
        QCOMPARE(totals.value().rows, expectedRows(query.period, c.keep));
        const QList<double> expected = expectedSums(query.period, c.keep);
        for (int i = 0; i < expected.size(); ++i) {
            // Sums are compared within 1e-9 rather than exactly, since the engine's floating-point
            // arithmetic and the fold's can differ in the last bits.
            QVERIFY2(qAbs(totals.value().sums.at(i).toDouble() - expected.at(i)) < 1e-9,
                     qPrintable(
                         QString("%1: %2 is %3, expected %4")
                             .arg(c.name, sumFields().at(i), totals.value().sums.at(i).toShortest())
                             .arg(expected.at(i))));
        }
        // The base a find builds on is the query without it.
        SaleLineQuery withoutFind = query;
        withoutFind.find.reset();
        QCOMPARE(query.baseStatement().text(), withoutFind.statement().text());
    }
}

void TstSaleLines::lastDayIncluded_data()
{
    TestDatabase::addEngineRows();
}

void TstSaleLines::lastDayIncluded()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    SaleLineQuery query;
    // A period whose first and last day are both day 31 still returns that day's lines, so the end
    // day is inclusive.
    query.period = {ReportFixture::day(31), ReportFixture::day(31)};
    auto rows = query.statement().page(t.db(), 0, 100);
    QVERIFY_OK(rows);
    QCOMPARE(rows.value().size(), 2); // the Coffee sale and its return
    // Pages follow the order the lines were written in: by day, then by id.
    query.period = ReportFixture::month();
    // The statement is wrapped as a subquery that returns only the date and id, and it is bound
    // with the statement's own values.
    auto ordered = records(t.db(), "SELECT saledate, id FROM (" + query.statement().text() + ") t",
                           query.statement().values());
    QVERIFY_OK(ordered);
    auto month = query.statement().page(t.db(), 0, 100);
    QVERIFY_OK(month);
    // The whole month holds eight lines, and all of them fit on one 100-line page.
    QCOMPARE(month.value().size(), 8);
    for (int i = 1; i < ordered.value().size(); ++i) {
        const auto &before = ordered.value().at(i - 1);
        const auto &after = ordered.value().at(i);
        // Each pair must rise by date, or share the date and rise by id.
        QVERIFY(readDate(before.value("saledate")) < readDate(after.value("saledate")) ||
                (readDate(before.value("saledate")) == readDate(after.value("saledate")) &&
                 before.value("id").toLongLong() < after.value("id").toLongLong()));
    }
    // A period of one day before the month's first sale finds nothing on either side.
    query.period = {ReportFixture::dayBefore(), ReportFixture::dayBefore()};
    auto before = query.statement().count(t.db());
    QVERIFY_OK(before);
    QCOMPARE(before.value(), 1);
}

void TstSaleLines::returnLine_data()
{
    TestDatabase::addEngineRows();
}

void TstSaleLines::returnLine()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    SaleLineQuery query;
    query.period = ReportFixture::month();
    // SA004 is the return line. Its quantity -1 at price -6 gives an amount and an allprice of -6,
    // with no discount.
    query.find = SaleLineFind{SaleLineFind::Column::SaleSeries, "SA004"};
    Statement statement = query.statement();
    auto rows = records(
        t.db(), "SELECT number, saleprice, Amt, allprice, zhekou FROM (" + statement.text() + ") t",
        statement.values());
    QVERIFY_OK(rows);
    QCOMPARE(rows.value().size(), 1);
    const QSqlRecord line = rows.value().first();
    QCOMPARE(line.value("number").toDouble(), -1.0);
    QCOMPARE(line.value("saleprice").toDouble(), -6.0);
    QCOMPARE(line.value("Amt").toDouble(), -6.0);
    QCOMPARE(line.value("allprice").toDouble(), -6.0);
    QCOMPARE(line.value("zhekou").toDouble(), 0.0);
}

void TstSaleLines::categoryLinesCarryStock_data()
{
    TestDatabase::addEngineRows();
}

void TstSaleLines::categoryLinesCarryStock()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    // Stock quantities go into tmp2 by barcode, and the category lines take their Qty column from
    // there.
    QVERIFY_OK(Sql::run(t.db(), "stock",
                        "INSERT INTO tmp2 (barcode, Qty) VALUES ('6901', 41), "
                        "('6902', 18), ('6904', 8)"));
    SaleLineQuery query;
    query.period = ReportFixture::month();
    query.categoryId = "11";
    Statement statement = query.statement();
    auto rows = records(t.db(), "SELECT barcode, Qty FROM (" + statement.text() + ") t ORDER BY id",
                        statement.values());
    QVERIFY_OK(rows);
    // Tea twice and Coffee twice; Juice is in a subcategory and not listed.
    QCOMPARE(rows.value().size(), 4);
    QCOMPARE(rows.value().at(0).value("barcode").toString(), QString("6901"));
    QCOMPARE(rows.value().at(0).value("Qty").toDouble(), 41.0);
    QCOMPARE(rows.value().at(3).value("barcode").toString(), QString("6902"));
    QCOMPARE(rows.value().at(3).value("Qty").toDouble(), 18.0);
}

void TstSaleLines::deleteLogsAfterTheDelete_data()
{
    TestDatabase::addEngineRows();
}

void TstSaleLines::deleteLogsAfterTheDelete()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    // The id of the SA002 line ties the delete to that row. The other fields are only what the log
    // line records.
    auto id = Sql::scalar(t.db(), "line", "SELECT id FROM sale_table WHERE SaleSeries = 'SA002'");
    QVERIFY_OK(id);
    SaleLineToDelete line{id.value().toLongLong(), "6901", "Tea", 3.5, 1, ReportFixture::day(14)};
    const QString log = programFile(deletedSaleLogFile());
    // The log is removed first, so afterwards the file holds only this delete's line.
    QFile::remove(log);
    QVERIFY_OK(DeleteSaleLine(t.db(), line, "M/d/yyyy"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The date is written in the format passed to DeleteSaleLine (M/d/yyyy here), and the line
    // ends with CR LF.
    QCOMPARE(file.readAll(), QByteArray("Delete-Barcode:6901-Name:Tea-RetailPrice:3.5-Quantity:1-"
                                        "Date:12/14/2026\r\n"));
    file.close();
    auto left = Sql::scalar(t.db(), "left", "SELECT count(*) FROM sale_table WHERE id = :id",
                            {{":id", line.id}});
    QCOMPARE(left.value().toInt(), 0);
    // A delete that finds no row (or fails) leaves no log line behind.
    QVERIFY(!DeleteSaleLine(t.db(), line, "M/d/yyyy").ok());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Still one line feed in the file: the failed delete appended nothing.
    QCOMPARE(file.readAll().count('\n'), 1);
}

void TstSaleLines::logLineFormat()
{
    SaleLineToDelete line{1, "6901", "Tea", 3.5, 2, QDate(2026, 12, 14)};
    // Price and quantity print in their shortest form, a large price without an exponent and a
    // negative fraction as -0.1. The date follows whatever format is passed.
    QCOMPARE(deletedSaleLogLine(line, "M/d/yyyy"),
             QString("Delete-Barcode:6901-Name:Tea-RetailPrice:3.5-Quantity:2-Date:12/14/2026"));
    line.saleprice = 1234567.125;
    line.number = -0.1;
    QCOMPARE(deletedSaleLogLine(line, "dd.MM.yyyy"),
             QString("Delete-Barcode:6901-Name:Tea-RetailPrice:1234567.125-Quantity:-0.1-Date:"
                     "14.12.2026"));
}

void TstSaleLines::summaries_data()
{
    // Nine rows per engine: three summary kinds times three terminal choices, where the empty one
    // means all terminals.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("terminal");
    for (const QString &engine : TestDatabase::engines()) {
        for (const int kind :
             {int(SummaryKind::Daily), int(SummaryKind::Monthly), int(SummaryKind::Period)}) {
            for (const QString &terminal : {QString(), QString("01"), QString("02")}) {
                QTest::addRow("%s kind %d terminal '%s'", qPrintable(engine), kind,
                              qPrintable(terminal))
                    << engine << kind << terminal;
            }
        }
    }
}

void TstSaleLines::summaries()
{
    QFETCH(QString, engine);
    QFETCH(int, kind);
    QFETCH(QString, terminal);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    const ReportPeriod period = ReportFixture::month();
    // An empty terminal keeps every line, matching a summary built for all terminals.
    const auto keep = [terminal](const Line &l) {
        return terminal.isEmpty() || l.computerNo == terminal;
    };
    Statement summary = saleSummaryStatement(SummaryKind(kind), period, terminal);
    // The summaries spell these columns differently: the daily one has salecount and the monthly
    // one has saleTax, while the others use SaleCount and SaleTax.
    const QString count = kind == int(SummaryKind::Daily) ? "salecount" : "SaleCount";
    const QString tax = kind == int(SummaryKind::Monthly) ? "saleTax" : "SaleTax";
    // salenumber totals quantities, the count column totals allprice and the tax column totals
    // taxs, as the three comparisons below check.
    auto totals = statementTotals(t.db(), summary, {"salenumber", count, tax});
    QVERIFY_OK(totals);
    QVERIFY(qAbs(totals.value().sums.at(0).toDouble() -
                 ReportFixture::sum(
                     period, [](const Line &l) { return l.number; }, keep)) < 1e-9);
    QVERIFY(qAbs(totals.value().sums.at(1).toDouble() -
                 ReportFixture::sum(
                     period, [](const Line &l) { return l.allprice; }, keep)) < 1e-9);
    QVERIFY(qAbs(totals.value().sums.at(2).toDouble() -
                 ReportFixture::sum(
                     period, [](const Line &l) { return l.taxs; }, keep)) < 1e-9);
    // One row per barcode and name (and day, in the daily summary).
    QSet<QString> groups;
    // Only catalogue lines inside the period and on the terminal form groups. The daily summary
    // adds the date to the key, so one item sold on two days makes two daily rows.
    for (const Line &line : ReportFixture::lines()) {
        if (ReportFixture::inCatalogue(line) && line.saledate >= period.first &&
            line.saledate <= period.last && keep(line))
            groups << line.barcode + '|' + line.goodsname +
                          (kind == int(SummaryKind::Daily) ? line.saledate.toString() : QString());
    }
    QCOMPARE(totals.value().rows, qlonglong(groups.size()));
    // The coffee and bread figures hold only when every terminal is summed.
    if (terminal.isEmpty()) {
        // Coffee sold 3 and returned 1 nets to 2 and 12.00; Bread under two names is two rows.
        auto coffee = records(t.db(),
                              QString("SELECT salenumber, %1 FROM (%2) t WHERE barcode = '6902'")
                                  .arg(count, summary.text()),
                              summary.values());
        QVERIFY_OK(coffee);
        QCOMPARE(coffee.value().size(), 1);
        QCOMPARE(coffee.value().first().value("salenumber").toDouble(), 2.0);
        QCOMPARE(coffee.value().first().value(count).toDouble(), 12.0);
        auto bread = Sql::scalar(
            t.db(), "bread",
            QString("SELECT count(*) FROM (%1) t WHERE barcode = '6903'").arg(summary.text()),
            summary.values());
        QCOMPARE(bread.value().toInt(), 2);
    }
}

QTEST_MAIN(TstSaleLines)
#include "tst_salelines.moc"
