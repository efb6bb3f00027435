/*
 * Checks the SQL statements behind the sale-line, category, supplier and shift reports against a
 * fixed set of sale lines loaded into each test database engine. Each test builds a Fixture for
 * one engine and fills it through FILL, which records the database id of every fixture line in
 * fixture order. It then asks a report class for a Statement, runs it through readAll, and
 * compares the rows and footer sums with values recomputed here from linefixture::lines() by the
 * helpers inMarch, inCatalogue, userKnown, costOf and gross. Rows are tied back to fixture lines
 * by id through lineNumbers, so FILL must run before any comparison. Data functions give one row
 * per engine from TestDatabase::engines() or addEngineRows.
 */
#include "backoffice/stock.h"
#include "core/db/statement.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "reports/categoryreports.h"
#include "reports/salelinereports.h"
#include "reports/salelines.h"
#include "reports/shiftreports.h"
#include "reports/supplierreports.h"
#include "reports/tests/linefixture.h"

#include <QSqlRecord>
#include <QTest>

#include <functional>
#include <tuple>

// Registers the report enums as metatypes so they can be QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(SaleLineReport)
Q_DECLARE_METATYPE(SaleLineFilter::Box)
Q_DECLARE_METATYPE(CategoryReport)

using linefixture::Line;
using linefixture::march;

namespace {

// The default period for the tests. Both ends count, as inMarch shows, so lines on march(1) and
// march(31) are inside it.
const ReportPeriod kMarch{march(1), march(31)};

// Every row of a statement as field (lower case) -> value.
QList<QVariantMap> readAll(const QSqlDatabase &db, const Statement &statement)
{
    QList<QVariantMap> rows;
    auto query = statement.exec(db);
    // A failed exec is only printed and gives an empty list. A broken statement therefore shows up
    // as a mismatch in the caller's comparison.
    if (!query.ok()) {
        qWarning("%s", qPrintable(query.error()));
        return rows;
    }
    QSqlQuery &q = query.value();
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord record = q.record();
        // Keys are lowered so callers can look columns up whatever case the engine reports; for
        // example, a column Amt is read as amt.
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toLower(), record.value(i));
        rows << row;
    }
    return rows;
}

// The fixture's line numbers (1-based) of rows, by their id.
QList<int> lineNumbers(const QList<QVariantMap> &rows, const QList<qlonglong> &ids)
{
    QList<int> numbers;
    // indexOf gives -1 for an id not among the fixture's, so such a row maps to 0 and fails any
    // comparison with expected line numbers. A row whose id is ids[2] maps to 3.
    for (const QVariantMap &row : rows)
        numbers << int(ids.indexOf(row.value("id").toLongLong())) + 1;
    return numbers;
}

// Takes the list by value, so the caller's list keeps its order. It is used where the report's row
// order is not under test.
QList<int> sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

double sumOf(const QList<QVariantMap> &rows, const char *field)
{
    double sum = 0;
    for (const QVariantMap &row : rows)
        sum += row.value(field).toDouble();
    return sum;
}

// The sum of a statement's column as its footer shows it.
double footer(const QSqlDatabase &db, const Statement &statement, const char *field)
{
    // Asks statementSums for a single field and reads its first value. value(0) on an empty list
    // gives an invalid QVariant, and so 0.
    auto sums = statementSums(db, statement, {QString::fromLatin1(field)});
    if (!sums.ok()) {
        qWarning("%s", qPrintable(sums.error()));
        // A sentinel that familyPeriodAndFooters compares against to spot a footer the database
        // could not compute; other callers simply see a wrong sum.
        return -12345;
    }
    return sums.value().value(0).toDouble();
}

bool inMarch(const Line &line)
{
    // Both ends are included: a line dated march(31) is in, and a line dated in February or April
    // is out.
    return line.day >= march(1) && line.day <= march(31);
}

bool inCatalogue(const Line &line)
{
    // Lines with barcode 6999 are the ones the catalogue-based reports are expected to drop;
    // categorySummaries expects them to count nowhere.
    return QByteArray(line.barcode) != "6999";
}

bool userKnown(const Line &line)
{
    // Lines of cashier 9 are expected to be left out of the reports that look up the cashier's
    // user.
    return QByteArray(line.cashier) != "9";
}

// Per-barcode unit cost of the fixture items. *known is false only for 6903, whose lines then add
// nothing to an expected profit. Any other barcode not listed here reports known with cost 0, so a
// 6999 line would count its whole allprice as profit; callers filter such lines out before using
// this.
double costOf(const Line &line, bool *known)
{
    const QByteArray barcode(line.barcode);
    *known = barcode != "6903";
    if (barcode == "6901")
        return 1.5;
    if (barcode == "6902")
        return 2.0;
    if (barcode == "6904")
        return 0.5;
    if (barcode == "6905")
        return 1.0;
    return 0;
}

double gross(const Line &line)
{
    // Price times quantity, with the sign flipped for a return. For example, a return of -1 at
    // -1.20 multiplies to 1.20 and comes back as -1.20, the negative gross a return is expected to
    // show.
    const double g = line.number * line.saleprice;
    return QByteArray(line.memo) == "SaleReturn" ? -g : g;
}

// One engine's test database plus, after FILL, the id of each fixture line, so that ids[i] belongs
// to linefixture::lines()[i].
struct Fixture
{
    explicit Fixture(const QString &engine) : t(engine) {}
    TestDatabase t;
    // Empty until FILL runs; lineNumbers and rowOf rely on its order.
    QList<qlonglong> ids;
};

} // namespace

// Each private slot is a test, and a slot named X_data supplies the rows for X, one or more per
// database engine.
class TstReportStatements : public QObject
{
    Q_OBJECT

private slots:
    void familyPeriodAndFooters_data();
    void familyPeriodAndFooters();
    void familyBoxes_data();
    void familyBoxes();
    void familyComputedColumns_data();
    void familyComputedColumns();
    void caseSaleShowsItsGross_data();
    void caseSaleShowsItsGross();
    void categorySummaries_data();
    void categorySummaries();
    void categoryLinesCarryStockAndProfit_data();
    void categoryLinesCarryStockAndProfit();
    void supplierReports_data();
    void supplierReports();
    void supplierSalesOfCases_data();
    void supplierSalesOfCases();
    void shiftHandoversAndLines_data();
    void shiftHandoversAndLines();
    void shiftRowWithoutIds();
};

// The block keeps filled local, so FILL cannot clash with other names in a test. ids is assigned
// only after QVERIFY_OK has checked the fill.
#define FILL(f)                                                                                    \
    REQUIRE_DB((f).t);                                                                             \
    do {                                                                                           \
        auto filled = linefixture::fill((f).t.db());                                               \
        QVERIFY_OK(filled);                                                                        \
        (f).ids = filled.value();                                                                  \
    } while (false)

void TstReportStatements::familyPeriodAndFooters_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<SaleLineReport>("report");
    // Each pair is a row-name suffix and its report; every engine gets all six.
    const QList<QPair<const char *, SaleLineReport>> reports{
        {"income", SaleLineReport::Income},       {"cashier", SaleLineReport::Cashier},
        {"returns", SaleLineReport::Returns},     {"salesperson", SaleLineReport::Salesperson},
        {"payment", SaleLineReport::PaymentType}, {"member", SaleLineReport::MemberSales}};
    for (const QString &engine : TestDatabase::engines()) {
        for (const auto &report : reports) {
            QTest::addRow("%s-%s", qPrintable(engine), report.first) << engine << report.second;
        }
    }
}

// Each report lists exactly the period's lines it is about (the first and the last day
// included), and its footers are the sums of those lines.
void TstReportStatements::familyPeriodAndFooters()
{
    QFETCH(QString, engine);
    QFETCH(SaleLineReport, report);
    Fixture f(engine);
    FILL(f);
    // listed restates, for each report, which fixture lines the statement should return. The
    // switch covers the six reports the data rows supply.
    std::function<bool(const Line &)> listed;
    switch (report) {
    case SaleLineReport::Income:
    case SaleLineReport::Salesperson:
    case SaleLineReport::PaymentType:
        // The income, salesperson and payment reports keep every March line whose barcode is not
        // 6999.
        listed = [](const Line &l) {
            return inMarch(l) && inCatalogue(l);
        };
        break;
    case SaleLineReport::Cashier:
        // The cashier report additionally needs a known user.
        listed = [](const Line &l) {
            return inMarch(l) && inCatalogue(l) && userKnown(l);
        };
        break;
    case SaleLineReport::Returns:
        // The returns report also keeps only lines whose memo is SaleReturn.
        listed = [](const Line &l) {
            return inMarch(l) && inCatalogue(l) && userKnown(l) &&
                   QByteArray(l.memo) == "SaleReturn";
        };
        break;
    case SaleLineReport::MemberSales:
        // Member sales ignore barcode and user and keep the March lines with a nonzero member.
        listed = [](const Line &l) {
            return inMarch(l) && l.member != 0;
        };
        break;
    }
    QList<int> expected;
    double allprice = 0;
    double amount = 0;
    double gain = 0;
    double quantity = 0;
    // Walking the fixture in order makes expected ascending 1-based line numbers, the same
    // numbering lineNumbers produces.
    for (qsizetype i = 0; i < linefixture::lines().size(); ++i) {
        const Line &l = linefixture::lines().at(i);
        if (!listed(l))
            continue;
        expected << int(i) + 1;
        allprice += l.allprice;
        amount += gross(l);
        quantity += l.number;
        bool known = false;
        // Profit adds allprice less quantity times unit cost, and only when the cost is known. For
        // example, 4 units sold for 10.00 at a cost of 1.50 give 10 - 6 = 4.
        const double cost = costOf(l, &known);
        if (known)
            gain += l.allprice - l.number * cost;
    }
    const Statement s = SaleLineReports::statement(report, kMarch);
    const auto rows = readAll(f.t.db(), s);
    // Only the cashier report's row order is checked; the other reports are compared as sets
    // through sorted.
    if (report == SaleLineReport::Cashier)
        QCOMPARE(lineNumbers(rows, f.ids), expected); // ordered by id
    else
        QCOMPARE(sorted(lineNumbers(rows, f.ids)), expected);
    // allprice is compared exactly with the footer and loosely with the rows' own sum. Both sides
    // of qFuzzyCompare get 1 added because it cannot compare values at or near zero.
    QCOMPARE(footer(f.t.db(), s, "allprice"), allprice);
    QVERIFY(qFuzzyCompare(1 + sumOf(rows, "allprice"), 1 + allprice));
    // Gain is checked only for Income; Amt, zhekou and number are checked only for Salesperson and
    // PaymentType.
    if (report == SaleLineReport::Income)
        QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), s, "Gain"), 1 + gain));
    if (report == SaleLineReport::Salesperson || report == SaleLineReport::PaymentType) {
        QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), s, "Amt"), 1 + amount));
        // zhekou is expected to be gross less paid; for example, 30.00 gross paid as 25.00 gives
        // 5.00.
        QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), s, "zhekou"), 1 + amount - allprice));
        QCOMPARE(footer(f.t.db(), s, "number"), quantity);
    }
    // Every summed column of the grid has a footer the database can compute.
    for (const QString &field : summedFields(SaleLineReports::columns(report)))
        QVERIFY2(footer(f.t.db(), s, qPrintable(field)) != -12345, qPrintable(field));
}

void TstReportStatements::familyBoxes_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<SaleLineReport>("report");
    QTest::addColumn<SaleLineFilter::Box>("box");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // Expected fixture line numbers, 1-based and ascending, because the test sorts what it reads.
    QTest::addColumn<QList<int>>("lines");
    using B = SaleLineFilter::Box;
    using R = SaleLineReport;
    for (const QString &e : TestDatabase::engines()) {
        // name keeps the Latin-1 bytes alive for the whole loop body, since en points into it.
        const QByteArray name = e.toLatin1();
        const char *en = name.constData();
        // Payment type 2 over March, with no terminal given.
        QTest::addRow("%s-payment-visa", en)
            << e << R::PaymentType << B::CashType << QVariant(2) << QString() << march(1)
            << march(31) << QList<int>{2, 4, 9, 11};
        QTest::addRow("%s-payment-visa-03", en)
            << e << R::PaymentType << B::CashType << QVariant(2) << QString("03") << march(1)
            << march(31) << QList<int>{2, 4, 9};
        QTest::addRow("%s-payment-all-01", en)
            << e << R::PaymentType << B::None << QVariant() << QString("01") << march(1)
            << march(31) << QList<int>{1, 5, 6, 11};
        QTest::addRow("%s-payment-last-day-01", en)
            << e << R::PaymentType << B::None << QVariant() << QString("01") << march(31)
            << march(31) << QList<int>{5, 6};
        QTest::addRow("%s-cashier-alice", en)
            << e << R::Cashier << B::Cashier << QVariant("Alice") << QString() << march(1)
            << march(31) << QList<int>{1, 3, 5, 6};
        QTest::addRow("%s-cashier-terminal-03", en)
            << e << R::Cashier << B::Terminal << QVariant("03") << QString() << march(1)
            << march(31) << QList<int>{2, 3, 4};
        QTest::addRow("%s-cashier-bob-from-15th", en)
            << e << R::Cashier << B::Cashier << QVariant("Bob") << QString() << march(15)
            << march(31) << QList<int>{2, 4};
        QTest::addRow("%s-returns-alice", en)
            << e << R::Returns << B::Cashier << QVariant("Alice") << QString() << march(1)
            << march(31) << QList<int>{3};
        // An empty expected list checks that a box with no match gives no rows and an allprice
        // footer of 0.
        QTest::addRow("%s-returns-bob", en) << e << R::Returns << B::Cashier << QVariant("Bob")
                                            << QString() << march(1) << march(31) << QList<int>{};
        QTest::addRow("%s-returns-terminal-01", en)
            << e << R::Returns << B::Terminal << QVariant("01") << QString() << march(1)
            << march(31) << QList<int>{};
        QTest::addRow("%s-salesperson-sam", en)
            << e << R::Salesperson << B::Salesperson << QVariant("Sam") << QString() << march(1)
            << march(31) << QList<int>{1, 3, 11};
        QTest::addRow("%s-member-ann", en)
            << e << R::MemberSales << B::MemberName << QVariant("Ann") << QString() << march(1)
            << march(31) << QList<int>{1, 9};
        QTest::addRow("%s-member-no-m002", en)
            << e << R::MemberSales << B::MemberNo << QVariant("M002") << QString() << march(1)
            << march(31) << QList<int>{6};
        // Ann's member lines, 1 and 9, are not on march(31), so the one-day period leaves nothing.
        QTest::addRow("%s-member-ann-last-day", en)
            << e << R::MemberSales << B::MemberName << QVariant("Ann") << QString() << march(31)
            << march(31) << QList<int>{};
    }
}

// One box condition combines with the period (and, in the payment-type report, with the
// terminal parameter); the value is bound, the rows are exactly the matching lines.
void TstReportStatements::familyBoxes()
{
    QFETCH(QString, engine);
    QFETCH(SaleLineReport, report);
    QFETCH(SaleLineFilter::Box, box);
    QFETCH(QVariant, value);
    QFETCH(QString, terminal);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QList<int>, lines);
    Fixture f(engine);
    FILL(f);
    // The box and its value form one filter. terminal is passed for every report, but the data
    // rows set it only for PaymentType rows.
    const Statement s = SaleLineReports::statement(report, {first, last}, {box, value}, terminal);
    const auto rows = readAll(f.t.db(), s);
    QCOMPARE(sorted(lineNumbers(rows, f.ids)), lines);
    double expected = 0;
    // The expected footer is rebuilt from each expected line's allprice; for an empty list it
    // stays 0.
    for (int n : lines)
        expected += linefixture::lines().at(n - 1).allprice;
    QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), s, "allprice"), 1 + expected));
}

void TstReportStatements::familyComputedColumns_data()
{
    // Supplies the engine column that the engine-only tests fetch.
    TestDatabase::addEngineRows();
}

// The return line reads negative in amount and profit; the returns report shows its price
// positive; a payment type shows by its name and a return, which has none, shows empty.
void TstReportStatements::familyComputedColumns()
{
    QFETCH(QString, engine);
    Fixture f(engine);
    FILL(f);
    // rowOf reruns the whole report and picks the row whose id belongs to the given fixture line.
    // An unknown line gives an empty map, so every value read from it is null and the comparisons
    // fail.
    auto rowOf = [&](SaleLineReport report, int line) {
        for (const QVariantMap &row : readAll(f.t.db(), SaleLineReports::statement(report, kMarch)))
            if (row.value("id").toLongLong() == f.ids.value(line - 1))
                return row;
        return QVariantMap();
    };
    const QVariantMap income = rowOf(SaleLineReport::Income, 3);
    QCOMPARE(income.value("number").toDouble(), -2.0);
    QCOMPARE(income.value("allprice").toDouble(), -5.0);
    QCOMPARE(income.value("gain").toDouble(), -1.0);
    QVERIFY(rowOf(SaleLineReport::Income, 6).value("gain").isNull()); // no cost, no profit
    QCOMPARE(rowOf(SaleLineReport::Income, 1).value("gain").toDouble(), 4.0);
    // The returns report shows the unit price as positive: -5.00 over -2 units gives 2.50.
    QCOMPARE(rowOf(SaleLineReport::Returns, 3).value("returnprice").toDouble(), 2.5);
    const QVariantMap paid = rowOf(SaleLineReport::PaymentType, 2);
    QCOMPARE(paid.value("amt").toDouble(), 30.0);
    QCOMPARE(paid.value("zhekou").toDouble(), 5.0);
    QCOMPARE(paid.value("cashtypename").toString(), QString("Visa"));
    const QVariantMap returned = rowOf(SaleLineReport::PaymentType, 3);
    QCOMPARE(returned.value("amt").toDouble(), -5.0);
    // A return has no discount and no payment type name.
    QCOMPARE(returned.value("zhekou").toDouble(), 0.0);
    QVERIFY(returned.value("cashtypename").toString().isEmpty());
    QCOMPARE(rowOf(SaleLineReport::Cashier, 2).value("username").toString(), QString("Bob"));
    QCOMPARE(rowOf(SaleLineReport::MemberSales, 9).value("ctname").toString(), QString("Ann"));
}

void TstReportStatements::caseSaleShowsItsGross_data()
{
    TestDatabase::addEngineRows();
}

namespace {

// One water sale as inserted, with what the reports should show. gross is the count in the price's
// unit times the price, discount is gross less allprice, and shown is that count. For example, two
// cases are 12 bottles at 6.50: gross is 2 x 6.50 = 13.00 and discount is 13.00 - 11.70 = 1.30.
struct Sold
{
    const char *goodsname;
    double number, saleprice, allprice;
    const char *memo;
    double gross, discount;
    double shown; // the quantity in the unit of the price, as the viewer shows it
};

// Each sold line, by its id, as the statement reads it back: gross, discount and stored
// quantity, and the quantity in packs where the statement is the viewer's.
Status readBack(const QSqlDatabase &db, const Statement &statement,
                const QMap<qlonglong, Sold> &ofId, bool viewer)
{
    // Builds the failure text naming the goods, the column, the value read and the value expected.
    const auto differs = [](const char *column, const Sold &line, double read, double expected) {
        return fail(QStringLiteral("%1: %2 %3, not %4")
                        .arg(QString::fromUtf8(line.goodsname), QString::fromLatin1(column))
                        .arg(read)
                        .arg(expected));
    };
    // seen counts only rows that belong to ofId, so fixture rows in the same result are skipped.
    // The final check then catches a sold line that was left out or listed twice.
    int seen = 0;
    for (const QVariantMap &row : readAll(db, statement)) {
        const qlonglong id = row.value("id").toLongLong();
        if (!ofId.contains(id))
            continue;
        ++seen;
        const Sold &line = ofId.value(id);
        if (const double amt = row.value("amt").toDouble(); !qFuzzyCompare(1 + amt, 1 + line.gross))
            return differs("amt", line, amt, line.gross);
        if (const double zhekou = row.value("zhekou").toDouble();
            !qFuzzyCompare(1 + zhekou, 1 + line.discount))
            return differs("zhekou", line, zhekou, line.discount);
        // number is the stored quantity, in bottles for the packs, for example 12 for two cases.
        // It is compared without the +1 shift because none of these quantities is zero.
        if (const double number = row.value("number").toDouble();
            !qFuzzyCompare(number, line.number))
            return differs("number", line, number, line.number);
        // Only the viewer's statement is checked for soldnumber; for the reports the check stops
        // at number.
        if (!viewer)
            continue;
        if (const double shown = row.value("soldnumber").toDouble();
            !qFuzzyCompare(shown, line.shown))
            return differs("soldnumber", line, shown, line.shown);
    }
    // Fewer rows than inserted lines means the statement dropped some; more means it repeated one.
    if (seen != ofId.size())
        return fail(QStringLiteral("%1 of the %2 lines read").arg(seen).arg(ofId.size()));
    return {};
}

} // namespace

// Water sold by the bottle (1.20) and by the case of 6 (6.50, extra barcode 7001C). The counter
// stores a case sale's quantity in bottles and the case's price: one case is number 6,
// saleprice 6.50, allprice 6.50. Every report that shows a gross amount shows it per case sold,
// so the case carries no discount unless it was given one.
void TstReportStatements::caseSaleShowsItsGross()
{
    QFETCH(QString, engine);
    Fixture f(engine);
    FILL(f);
    const QSqlDatabase db = f.t.db();
    // Water joins category 102 with the bottle as its unit at 1.20 and a catalogue quantity of 0.
    QVERIFY_OK(linefixture::run(db, "INSERT INTO base_table (barcode, goodsname, unit, number, "
                                    "INprice, price, ProKindId) VALUES ('7001', 'Water', 'btl', 0, "
                                    "0.5, 1.2, '102')"));
    // The new catalogue row's id links the pack rows to the item.
    auto water = Sql::scalar(db, "water", "SELECT id FROM base_table WHERE barcode = '7001'");
    QVERIFY_OK(water);
    // A second pack whose name ends like the case's must not be taken for it. The case stands
    // twice more, once exactly alike and once smaller: a line is counted once, by the largest.
    for (const char *pack :
         {"('7001C', 'case', 6, 6.5)", "('7001S', 'six case', 36, 36)", "('7001B', 'btl', 1, 1.1)",
          "('7001C', 'case', 6, 6.5)", "('7001K', 'case', 4, 4.4)"}) {
        // Each pack is written in brackets, and mid(1).chopped(1) strips them so the values follow
        // :mid. For example, ('7001K', 'case', 4, 4.4) becomes '7001K', 'case', 4, 4.4.
        QVERIFY_OK(linefixture::run(db,
                                    QStringLiteral("INSERT INTO BaseDetail (Mid, Barcode, Danwei, "
                                                   "huanSuan, xiaojia) VALUES (:mid, %1)")
                                        .arg(QString::fromLatin1(pack).mid(1).chopped(1)),
                                    {{":mid", water.value()}}));
    }
    // Goods names carry the unit after the item name. The reports are expected to match that unit
    // against the packs, so that 'six case' takes its own 36-bottle pack and not the 6-bottle
    // case.
    const QList<Sold> sold{
        {"Water    case", 6, 6.5, 6.5, "Retail Sale", 6.5, 0, 1},    // one case
        {"Water    case", 12, 6.5, 11.7, "Retail Sale", 13, 1.3, 2}, // two cases at 90 percent
        {"Water    six case", 36, 36, 36, "Retail Sale", 36, 0, 1},  // the bigger pack
        {"Water    btl", 2, 1.2, 2.4, "Retail Sale", 2.4, 0, 2},     // two bottles
        {"Water    btl", -1, -1.2, -1.2, "SaleReturn", -1.2, 0, -1}, // a bottle back
        {"Water", 3, 1.2, 3.6, "Retail Sale", 3.6, 0, 3},            // no unit in the name
    };
    QMap<qlonglong, Sold> ofId;
    for (const Sold &line : sold) {
        // Every line is dated march(18) inside kMarch, on terminal 01 and one series, and its id
        // becomes the key to what it must read back.
        auto id = Sql::insert(
            db, "case sale",
            QStringLiteral("INSERT INTO sale_table (barcode, goodsname, number, saleprice, "
                           "allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, "
                           "ComputerNo, SaleSeries, CashType) VALUES ('7001', :n, :q, :p, :a, 0, "
                           ":d, '10:00:00', :m, '2', 'Sam', '01', 'SA0126031800001', 1)"),
            QStringLiteral("id"),
            {{":n", line.goodsname},
             {":q", line.number},
             {":p", line.saleprice},
             {":a", line.allprice},
             {":d", sqlDate(march(18))},
             {":m", line.memo}});
        QVERIFY_OK(id);
        ofId.insert(id.value(), line);
    }
    // check defaults to the viewer, so soldnumber is compared as well.
    const auto check = [&](const Statement &statement, bool viewer = true) {
        return readBack(db, statement, ofId, viewer);
    };
    // The same viewer query is tried unfiltered, by barcode, by a name search and by category.
    // Each filter is reset before the next, so only one applies at a time.
    SaleLineQuery viewer;
    viewer.period = kMarch;
    QVERIFY_OK(check(viewer.statement()));
    viewer.barcode = QStringLiteral("7001");
    QVERIFY_OK(check(viewer.statement()));
    viewer.barcode.reset();
    viewer.find = SaleLineFind{SaleLineFind::Column::GoodsName, QStringLiteral("water")};
    QVERIFY_OK(check(viewer.statement()));
    viewer.find.reset();
    QVERIFY_OK(RebuildStockTables(db));
    viewer.categoryId = QStringLiteral("102");
    QVERIFY_OK(check(viewer.statement()));
    // The salesperson and payment reports must give the same gross and discount, but they are read
    // without the soldnumber check.
    QVERIFY_OK(check(SaleLineReports::statement(SaleLineReport::Salesperson, kMarch), false));
    QVERIFY_OK(check(SaleLineReports::statement(SaleLineReport::PaymentType, kMarch), false));

    // The footers add up the same gross amounts; the fixture's own lines keep theirs.
    double soldGross = 0;
    double soldDiscount = 0;
    double soldShown = 0;
    for (const Sold &line : sold) {
        soldGross += line.gross;
        soldDiscount += line.discount;
        soldShown += line.shown;
    }
    // The fixture's own lines in the unfiltered viewer: March lines not of 6999, summed as the
    // footers would sum them.
    double fixtureGross = 0;
    double fixtureAmount = 0;
    double fixtureNumber = 0;
    for (const Line &l : linefixture::lines()) {
        if (inMarch(l) && inCatalogue(l)) {
            fixtureGross += gross(l);
            fixtureAmount += l.allprice;
            fixtureNumber += l.number;
        }
    }
    viewer.categoryId.reset();
    // soldNumber adds the water's shown counts, 1 + 2 + 1 + 2 - 1 + 3 = 8, to the fixture's stored
    // quantities.
    QCOMPARE(footer(db, viewer.statement(), "soldNumber"), fixtureNumber + soldShown);
    QVERIFY(qFuzzyCompare(1 + footer(db, viewer.statement(), "Amt"), 1 + fixtureGross + soldGross));
    // The zhekou footer is the fixture's gross less paid, plus the water's only discount of 1.30.
    QVERIFY(qFuzzyCompare(1 + footer(db, viewer.statement(), "zhekou"),
                          1 + fixtureGross - fixtureAmount + soldDiscount));

    // The category summary counts the case in bottles and its amount as sold.
    for (const CategoryReport report : {CategoryReport::Summary, CategoryReport::Income}) {
        // Category 102 must appear in both summaries.
        bool found = false;
        for (const QVariantMap &row : readAll(db, CategoryReports::summary(report, kMarch))) {
            if (row.value("selfid").toString() != QLatin1String("102"))
                continue;
            found = true;
            // 5 is the fixture's Snacks quantity from categorySummaries. The water adds its stored
            // bottles, 6 + 12 + 36 + 2 - 1 + 3 = 58, for 63.
            QCOMPARE(row.value("salenumber").toDouble(), 5 + 6 + 12 + 36 + 2 - 1 + 3.0);
            // 14 is the fixture's Snacks amount. The water adds what was paid, 6.50 + 11.70 + 36 +
            // 2.40 - 1.20 + 3.60 = 59.00, for 73.00.
            QVERIFY(qFuzzyCompare(1 + row.value("salecount").toDouble(),
                                  1 + 14 + 6.5 + 11.7 + 36 + 2.4 - 1.2 + 3.6));
        }
        QVERIFY(found);
    }
}

void TstReportStatements::categorySummaries_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<CategoryReport>("report");
    for (const QString &engine : TestDatabase::engines()) {
        QTest::addRow("%s-summary", qPrintable(engine)) << engine << CategoryReport::Summary;
        QTest::addRow("%s-income", qPrintable(engine)) << engine << CategoryReport::Income;
    }
}

// Sales of 10 for 25.00 with a return of 2 for -5.00 give 8 and 20.00; the two concessions
// belong to the root, shown as "Other Categories"; a subcategory is a row of its own; an item
// without cost counts in the total and not in the profit; lines of an item whose category is
// gone or that left the catalogue count nowhere.
void TstReportStatements::categorySummaries()
{
    QFETCH(QString, engine);
    QFETCH(CategoryReport, report);
    Fixture f(engine);
    FILL(f);
    const Statement s = CategoryReports::summary(report, kMarch);
    const auto rows = readAll(f.t.db(), s);
    struct Expected
    {
        QString name;
        double quantity, total, profit;
    };
    // Expected rows by category id. The root's profit equals its total, -0.60, so its lines add no
    // cost. Tea is a row of its own and is not folded into Drinks.
    const QMap<QString, Expected> expected{
        {"1", {"Other Categories", 2, -0.6, -0.6}},
        {"101", {"Drinks", 8, 20, 4}},
        {"101001", {"Tea", 4, 10, 4}},
        {"102", {"Snacks", 5, 14, 6}},
    };
    // An exact row count rules out any extra group, such as one for a category that is gone.
    QCOMPARE(rows.size(), expected.size());
    // The two report kinds put the category's name in different columns.
    const char *nameField = report == CategoryReport::Summary ? "nameinfo" : "nameinfo1";
    for (const QVariantMap &row : rows) {
        const QString id = row.value("selfid").toString();
        QVERIFY2(expected.contains(id), qPrintable(id));
        const Expected &e = expected.value(id);
        QCOMPARE(row.value(nameField).toString(), e.name);
        QCOMPARE(row.value("salenumber").toDouble(), e.quantity);
        QVERIFY(qFuzzyCompare(1 + row.value("salecount").toDouble(), 1 + e.total));
        if (report == CategoryReport::Income)
            QVERIFY(qFuzzyCompare(1 + row.value("liren").toDouble(), 1 + e.profit));
    }
    // The footer: every line of the period whose item sits in a category that exists.
    double total = 0;
    double profit = 0;
    for (const Line &l : linefixture::lines()) {
        const QByteArray b(l.barcode);
        // The footer also leaves out 6904, whose lines the summary places in no existing category,
        // unlike the family reports where only 6999 is dropped.
        if (inMarch(l) && b != "6999" && b != "6904") {
            total += l.allprice;
            bool known = false;
            const double cost = costOf(l, &known);
            if (known)
                profit += l.allprice - l.number * cost;
        }
    }
    QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), s, "SaleCount"), 1 + total));
    if (report == CategoryReport::Income)
        QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), s, "Liren"), 1 + profit));
    // The window's list of the same groups, computed once into the work table.
    auto listed = OpenCategorySummary(f.t.db(), report, kMarch);
    QVERIFY_OK(listed);
    // Both lists are sorted by selfid, because neither statement's order is under test.
    auto byId = [](QList<QVariantMap> list) {
        std::sort(list.begin(), list.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return a.value("selfid").toString() < b.value("selfid").toString();
        });
        return list;
    };
    const auto listedRows = byId(readAll(f.t.db(), listed.value()));
    const auto groupedRows = byId(rows);
    QCOMPARE(listedRows.size(), groupedRows.size());
    for (qsizetype i = 0; i < listedRows.size(); ++i) {
        // Every column of the grouped row is compared as a string; columns found only in the
        // listed row are not checked.
        for (auto it = groupedRows.at(i).cbegin(); it != groupedRows.at(i).cend(); ++it)
            QCOMPARE(listedRows.at(i).value(it.key()).toString(), it.value().toString());
    }
    QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), listed.value(), "SaleCount"), 1 + total));
    // The last day alone still holds its lines.
    const auto lastDay =
        readAll(f.t.db(), CategoryReports::summary(report, {march(31), march(31)}));
    QCOMPARE(lastDay.size(), 2); // the concession (root) and the chips (Snacks)
}

void TstReportStatements::categoryLinesCarryStockAndProfit_data()
{
    TestDatabase::addEngineRows();
}

// Opening a category's lines lists only that category's own lines, each carrying its item's
// current stock, with footers for profit and amount.
void TstReportStatements::categoryLinesCarryStockAndProfit()
{
    QFETCH(QString, engine);
    Fixture f(engine);
    FILL(f);
    auto opened = OpenCategoryLines(f.t.db(), "101", kMarch);
    QVERIFY_OK(opened);
    const auto rows = readAll(f.t.db(), opened.value());
    QCOMPARE(sorted(lineNumbers(rows, f.ids)), (QList<int>{2, 3})); // not the Tea of 101001
    // Every row is compared with the single stock value of 6902 read from tmp2, so each Drinks row
    // here must show that item's stock.
    auto stock = Sql::scalar(f.t.db(), "test stock", "SELECT Qty FROM tmp2 WHERE barcode = '6902'");
    QVERIFY_OK(stock);
    for (const QVariantMap &row : rows)
        QCOMPARE(row.value("qty").toDouble(), stock.value().toDouble());
    // The footers equal the Drinks row of categorySummaries: profit 4.00 and amount 20.00.
    QCOMPARE(footer(f.t.db(), opened.value(), "Gain"), 4.0);
    QCOMPARE(footer(f.t.db(), opened.value(), "allprice"), 20.0);
    // Every opening rebuilds: a sale made since shows in the stock of the next opening.
    const double before = stock.value().toDouble();
    // A new 6902 sale of 5 on march(2) is expected to add one row and lower the stock by 5.
    QVERIFY_OK(linefixture::run(f.t.db(),
                                "INSERT INTO sale_table (barcode, goodsname, number, saleprice, "
                                "allprice, saledate, Memo) VALUES ('6902', 'Cola', 5, 3, 15, :d, "
                                "'Retail Sale')",
                                {{":d", sqlDate(march(2))}}));
    auto again = OpenCategoryLines(f.t.db(), "101", kMarch);
    QVERIFY_OK(again);
    const auto after = readAll(f.t.db(), again.value());
    QCOMPARE(after.size(), 3);
    // after.value(0) must be a 6902 row showing the lowered stock.
    QCOMPARE(after.value(0).value("qty").toDouble(), before - 5);
    // The root's concessions have the pseudo item's stock row.
    auto root = OpenCategoryLines(f.t.db(), "1", kMarch);
    QVERIFY_OK(root);
    QCOMPARE(sorted(lineNumbers(readAll(f.t.db(), root.value()), f.ids)), (QList<int>{4, 5}));
}

void TstReportStatements::supplierReports_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("report");         // 0 purchases, 1 sales
    QTest::addColumn<qlonglong>("supplier"); // 0: all
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("rows"); // document number / barcode / Inprice
    QTest::addColumn<double>("total");     // xiaoji or salexiaoji
    QTest::addColumn<double>("profit");    // maoliheji
    for (const QString &e : TestDatabase::engines()) {
        const QByteArray name = e.toLatin1();
        const char *en = name.constData();
        // Purchases over March: two documents totalling 47.50, of which the Acme one, PO0001, is
        // 40.00.
        QTest::addRow("%s-purchases-all", en)
            << e << 0 << 0LL << march(1) << march(31)
            << QStringList{"PO0001/6902/2", "PO0003/6901/1.5"} << 47.5 << 0.0;
        QTest::addRow("%s-purchases-acme", en) << e << 0 << 1LL << march(1) << march(31)
                                               << QStringList{"PO0001/6902/2"} << 40.0 << 0.0;
        QTest::addRow("%s-purchases-brill", en)
            << e << 0 << 2LL << march(1) << march(31) << QStringList{} << 0.0 << 0.0;
        // PO0002 falls in early February, outside kMarch, and is the only purchase the 1 to 10
        // February window keeps.
        QTest::addRow("%s-purchases-last-day", en)
            << e << 0 << 0LL << QDate(2026, 2, 1) << QDate(2026, 2, 10)
            << QStringList{"PO0002/6902/2.5"} << 25.0 << 0.0;
        // Each sale once per purchase line of its barcode: the Cola at 2.00 and at 2.50.
        QTest::addRow("%s-sales-all", en)
            << e << 1 << 0LL << march(1) << march(31)
            << QStringList{"/6901/1.5", "/6902/2", "/6902/2.5"} << 60.0 << 19.0;
        // Only Brill's 6902 purchase line at 2.50 matches: 25.00 sold with 5.00 profit.
        QTest::addRow("%s-sales-brill", en)
            << e << 1 << 2LL << march(1) << march(31) << QStringList{"/6902/2.5"} << 25.0 << 5.0;
        // March 15 alone holds the Cola sale, once for each purchase line: 50.00 in total with
        // 15.00 profit.
        QTest::addRow("%s-sales-last-day", en)
            << e << 1 << 0LL << march(15) << march(15) << QStringList{"/6902/2", "/6902/2.5"}
            << 50.0 << 15.0;
    }
}

void TstReportStatements::supplierReports()
{
    QFETCH(QString, engine);
    QFETCH(int, report);
    QFETCH(qlonglong, supplier);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, rows);
    QFETCH(double, total);
    QFETCH(double, profit);
    Fixture f(engine);
    FILL(f);
    // Supplier 0 in the data means no supplier filter, which is passed as nullopt.
    const auto kind = report == 0 ? SupplierReport::Purchases : SupplierReport::Sales;
    const Statement s = SupplierReports::statement(
        kind, {first, last}, supplier ? std::optional<qlonglong>(supplier) : std::nullopt);
    QStringList got;
    for (const QVariantMap &row : readAll(f.t.db(), s)) {
        // Each row becomes document/barcode/cost. QString::number prints 2.0 as 2, which matches
        // the data strings.
        got << row.value("pan_sn").toString() + "/" + row.value("barcode").toString() + "/" +
                   QString::number(row.value("inprice").toDouble());
        if (report == 1) {
            // For every sales row, the margin is the sale price less the cost.
            QCOMPARE(row.value("maoli").toDouble(),
                     row.value("saleprice").toDouble() - row.value("inprice").toDouble());
        }
    }
    // Sorted because the statement's row order is not fixed by the test.
    got.sort();
    QCOMPARE(got, rows);
    // The total footer is compared exactly: xiaoji for purchases and salexiaoji for sales.
    QCOMPARE(footer(f.t.db(), s, report == 0 ? "xiaoji" : "salexiaoji"), total);
    if (report == 1)
        QVERIFY(qFuzzyCompare(1 + footer(f.t.db(), s, "maoliheji"), 1 + profit));
}

void TstReportStatements::supplierSalesOfCases_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<qlonglong>("supplier"); // 0: all
    QTest::addColumn<double>("quantity");    // the footers with the fixture's own rows
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("profit");
    for (const QString &e : TestDatabase::engines()) {
        // The water adds 5 units per supplier (1 + 2 cases + 2 bottles) and 20.60 in sales per
        // supplier. Its profits are 3.50 + 7.00 + 1.40 = 11.90 for Acme and 2.90 + 5.80 + 1.20 =
        // 9.90 for Brill.
        const QByteArray name = e.toLatin1();
        // The fixture's rows: 24 sold for 60.00 with a profit of 19.00, Brill's 10 for 25.00
        // with 5.00.
        QTest::addRow("%s-all", name.constData())
            << e << 0LL << 24 + 10.0 << 60 + 41.2 << 19 + 21.8;
        // Brill alone: 5 units, 20.60 in sales and 9.90 in profit on top of its fixture rows.
        QTest::addRow("%s-brill", name.constData()) << e << 2LL << 10 + 5.0 << 25 + 20.6 << 5 + 9.9;
    }
}

// Water bought by the bottle (btl) at 0.50 from Acme and at 0.60 from Brill, sold by the case of
// 6 at 6.50 (extra barcode 7001C) and by the bottle at 1.20. The counter stores two cases as 12
// bottles at the case's price; the report shows the line in cases, so the cost is a case's cost
// and the profit a case's profit. Each sale meets both purchase lines.
void TstReportStatements::supplierSalesOfCases()
{
    QFETCH(QString, engine);
    QFETCH(qlonglong, supplier);
    QFETCH(double, quantity);
    QFETCH(double, total);
    QFETCH(double, profit);
    Fixture f(engine);
    FILL(f);
    const QSqlDatabase db = f.t.db();
    QVERIFY_OK(linefixture::run(db, "INSERT INTO base_table (barcode, goodsname, unit, number, "
                                    "INprice, price, ProKindId) VALUES ('7001', 'Water', 'btl', 0, "
                                    "0.5, 1.2, '102')"));
    auto water = Sql::scalar(db, "water", "SELECT id FROM base_table WHERE barcode = '7001'");
    QVERIFY_OK(water);
    // A second pack whose name ends like the case's must not lend the case its name.
    QVERIFY_OK(linefixture::run(db,
                                "INSERT INTO BaseDetail (Mid, Barcode, Danwei, huanSuan, xiaojia) "
                                "VALUES (:mid, '7001C', 'case', 6, 6.5), "
                                "(:mid2, '7001S', 'six case', 36, 36)",
                                {{":mid", water.value()}, {":mid2", water.value()}}));
    // Two purchases of 24 bottles each on march(2): Inpid 10 for supplier 1 at 0.50, and Inpid 11
    // for supplier 2 at 0.60. The header and its line share the id.
    for (const auto &[id, sn, supplierId, cost] :
         {std::tuple{10, "PO0010", 1, 0.5}, std::tuple{11, "PO0011", 2, 0.6}}) {
        QVERIFY_OK(
            linefixture::run(db,
                             "INSERT INTO InProduct (Inpid, Pan_sn, Pan_date, Jinhuo, SuppId) "
                             "VALUES (:id, :sn, :d, 1, :s)",
                             {{":id", id},
                              {":sn", QString::fromLatin1(sn)},
                              {":d", sqlDate(march(2))},
                              {":s", supplierId}}));
        QVERIFY_OK(linefixture::run(db,
                                    "INSERT INTO InProduct_Salve (InPid, barcode, goodsname, unit, "
                                    "price, INprice, InNumber) VALUES (:id, '7001', 'Water', "
                                    "'btl', 1.2, :c, 24)",
                                    {{":id", id}, {":c", cost}}));
    }
    struct Sold
    {
        const char *goodsname;
        double number, saleprice, allprice;
        const char *memo;
    };
    // These are the case, case and bottle sales of caseSaleShowsItsGross with the same return,
    // without the six-case line and the line that has no unit.
    const QList<Sold> sold{
        {"Water    case", 6, 6.5, 6.5, "Retail Sale"},   // one case
        {"Water    case", 12, 6.5, 11.7, "Retail Sale"}, // two cases at 90 percent
        {"Water    btl", 2, 1.2, 2.4, "Retail Sale"},    // two bottles
        {"Water    btl", -1, -1.2, -1.2, "SaleReturn"},  // a bottle back: no row
    };
    for (const Sold &line : sold) {
        QVERIFY_OK(linefixture::run(
            db,
            "INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, saledate, "
            "Memo) VALUES ('7001', :n, :q, :p, :a, :d, :m)",
            {{":n", line.goodsname},
             {":q", line.number},
             {":p", line.saleprice},
             {":a", line.allprice},
             {":d", sqlDate(march(18))},
             {":m", line.memo}}));
    }
    // description / unit / cost / quantity / price / subtotal / profit / profit total
    QStringList expected{
        "Water    case/case/3.00/1/6.50/6.50/3.50/3.50",
        "Water    case/case/3.00/2/6.50/11.70/3.50/7.00",
        "Water    btl/btl/0.50/2/1.20/2.40/0.70/1.40",
        "Water    case/case/3.60/1/6.50/6.50/2.90/2.90",
        "Water    case/case/3.60/2/6.50/11.70/2.90/5.80",
        "Water    btl/btl/0.60/2/1.20/2.40/0.60/1.20",
    };
    // The last three rows are Brill's. At 0.60 a bottle, a case costs 6 x 0.60 = 3.60 and earns
    // 6.50 - 3.60 = 2.90; Acme's case costs 3.00 and earns 3.50.
    if (supplier == 2)
        expected = expected.mid(3);
    // Both sides are sorted, so the statement's order does not matter.
    expected.sort();
    const Statement s =
        SupplierReports::statement(SupplierReport::Sales, kMarch,
                                   supplier ? std::optional<qlonglong>(supplier) : std::nullopt);
    QStringList got;
    for (const QVariantMap &row : readAll(db, s)) {
        // Only the water rows are compared; the fixture's rows count only in the footers.
        if (row.value("barcode").toString() != QLatin1String("7001"))
            continue;
        QStringList fields{row.value("goodsname").toString(), row.value("unit").toString()};
        for (const char *field :
             {"inprice", "salenumber", "saleprice", "salexiaoji", "maoli", "maoliheji"}) {
            const double v = row.value(field).toDouble();
            // Quantities print bare, as 1 or 2; money prints with two decimals to match the
            // expected strings.
            fields << (QByteArray(field) == "salenumber" ? QString::number(v)
                                                         : QString::number(v, 'f', 2));
        }
        got << fields.join(u'/');
    }
    got.sort();
    QCOMPARE(got, expected);
    QVERIFY(qFuzzyCompare(1 + footer(db, s, "saleNumber"), 1 + quantity));
    QVERIFY(qFuzzyCompare(1 + footer(db, s, "salexiaoji"), 1 + total));
    // The failure message shows the maoliheji footer that was read.
    QVERIFY2(qFuzzyCompare(1 + footer(db, s, "maoliheji"), 1 + profit),
             qPrintable(QString::number(footer(db, s, "maoliheji"))));
}

void TstReportStatements::shiftHandoversAndLines_data()
{
    TestDatabase::addEngineRows();
}

// The period's handovers of known users by date, user and work time; the total is sales less
// returns; a handover's lines are its cashier's lines in its id range, both ends included.
void TstReportStatements::shiftHandoversAndLines()
{
    QFETCH(QString, engine);
    Fixture f(engine);
    FILL(f);
    // The handover records are built on the fixture's ids, which FILL must already have set.
    QVERIFY_OK(linefixture::handovers(f.t.db(), f.ids));
    const Statement list = ShiftReports::handovers(kMarch);
    const auto rows = readAll(f.t.db(), list);
    QStringList numbers;
    for (const QVariantMap &row : rows)
        numbers << row.value("danhao").toString();
    // The order JJ1, JJ4, JJ2 is checked exactly, not as a set.
    QCOMPARE(numbers, (QStringList{"JJ1", "JJ4", "JJ2"}));
    QCOMPARE(rows.value(0).value("username").toString(), QString("Alice"));
    // The total footer must equal the sales footer less the returns footer, and also equal 44.00.
    QCOMPARE(footer(f.t.db(), list, "ZongAmt"),
             footer(f.t.db(), list, "xiaoshouAmt") - footer(f.t.db(), list, "tuihuoAmt"));
    QCOMPARE(footer(f.t.db(), list, "ZongAmt"), 44.0);
    // Two handovers fall on march(31).
    QCOMPARE(readAll(f.t.db(), ShiftReports::handovers({march(31), march(31)})).size(), 2);

    // The first row is Alice's. Its lines are compared unsorted, so they must come back in id
    // order: 1, 3, 5, 6.
    auto shift = ShiftReports::shiftOfRow(rows.value(0));
    QVERIFY_OK(shift);
    const auto lines = readAll(f.t.db(), ShiftReports::lines(shift.value()));
    QCOMPARE(lineNumbers(lines, f.ids), (QList<int>{1, 3, 5, 6}));
    auto bob = ShiftReports::shiftOfRow(rows.value(2));
    QVERIFY_OK(bob);
    QCOMPARE(lineNumbers(readAll(f.t.db(), ShiftReports::lines(bob.value())), f.ids),
             (QList<int>{2, 4, 11}));
}

void TstReportStatements::shiftRowWithoutIds()
{
    // An empty row gives the no-current-row error. A row with a number and user but null start and
    // end ids gives the no-stored-ids error. No database is involved in either case.
    QCOMPARE(ShiftReports::shiftOfRow({}).error(), ShiftReports::noCurrentRowText());
    const QVariantMap noIds{
        {"danhao", "JJ4"}, {"userid", "2"}, {"sale_stid", QVariant()}, {"sale_enid", QVariant()}};
    QCOMPARE(ShiftReports::shiftOfRow(noIds).error(), ShiftReports::noStoredIdsText());
}

// QTEST_MAIN runs every private slot. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_MAIN(TstReportStatements)
#include "tst_reportstatements.moc"
