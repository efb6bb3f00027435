/*
 * Tests the sale charts at two levels. The first is SaleChart's paging, queries and axis labels,
 * run against a fresh test database for each engine row. The second is the two chart windows,
 * driven through a ScriptedUi whose queued modal handlers answer the date dialog. Each window test
 * opens the window, queues one handler per date-filter call and then calls the filter; the daily
 * item chart also needs a barcode and a query before it draws. The helpers put rows into
 * sale_table on the shared day kDay, so a one-day period selects exactly them.
 */
#include "core/db/sql.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/tform_selectoption.h"
#include "reports/salechart.h"
#include "reports/tests/reportfixture.h"
#include "reports/ui/tfrm_salechart.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// QtTest runs these private slots in declaration order, and a slot with a matching _data slot runs
// once per row that slot adds.
class TstSaleChart : public QObject
{
    Q_OBJECT

private slots:
    void pageCount_data();
    void pageCount();
    void itemsAndFilter_data();
    void itemsAndFilter();
    void dailyLine_data();
    void dailyLine();
    // Adding the engine rows here runs the memo test once per database engine, as the other
    // database tests do.
    void lineWithoutMemoIsASale_data() { TestDatabase::addEngineRows(); }
    void lineWithoutMemoIsASale();
    void hundredItemsHaveThreePages();
    void unreadableDateDoesNothing();
    void scrollBeforeQueryDoesNothing();
    void goodsSalesOpensInTheBarcodeBox();
    void printsToPdf();
    void axisCategories_data();
    void axisCategories();
    void eachDayOverItsOwnDate();
    void eachItemOverItsOwnName();
};

namespace {

// Every helper row defaults to this day, and the window tests choose a period from kDay to kDay so
// the filter picks up only these rows.
const QDate kDay(2026, 6, 15);

// `count` items sold once each on kDay, quantities 1, 2, ...
Status sellItems(const QSqlDatabase &db, int count, const QString &memo = "Retail Sale",
                 int sign = 1)
{
    // The recursive CTE counts i from 1 to :count, and each i becomes one line with barcode
    // 'B'||i, name 'Item '||i, quantity i*sign and price 1. For example, count 3 with sign -1
    // inserts B1..B3 with quantities -1, -2 and -3.
    return Status::from(Sql::run(
        db, "chart lines",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
        "INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, saledate, Memo) "
        "SELECT 'B' || i, 'Item ' || i, i * :sign, 1, i * :sign, :day, :memo FROM n",
        {{":count", count}, {":sign", sign}, {":day", sqlDate(kDay)}, {":memo", memo}}));
}

Status sell(const QSqlDatabase &db, const QString &barcode, const QString &name, double number,
            const QDate &day)
{
    // With a price of 1, the total equals the quantity, so the same number is bound to both
    // columns under two names.
    return Status::from(Sql::run(
        db, "chart line",
        "INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, "
        "saledate, Memo) VALUES (:b, :n, :q, 1, :q2, :d, 'Retail Sale')",
        {{":b", barcode}, {":n", name}, {":q", number}, {":q2", number}, {":d", sqlDate(day)}}));
}

// What an axis category reads on the screen: zero-width spaces take no room.
QString shown(QString category)
{
    // Comparing after this removal lets tests check what a reader sees, even when categories are
    // made distinct with invisible characters.
    return category.remove(QChar(0x200B));
}

// The contrast of a colour against white, as the accessibility guidelines measure it.
double contrastOnWhite(const QColor &colour)
{
    // Each sRGB channel is turned back into linear light. For example, 0.5 becomes
    // ((0.5+0.055)/1.055)^2.4, which is about 0.214.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Green is weighted most heavily because the weights follow the eye's sensitivity. A mid-grey
    // of 0.5 in every channel therefore has a luminance of about 0.214.
    const double luminance = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                             0.0722 * linear(colour.blueF());
    // The ratio is (1+0.05)/(L+0.05) against white's luminance of 1. Black gives 21, and the
    // mid-grey gives 1.05/0.264, about 3.98, which passes the tests' minimum of 3.
    return 1.05 / (luminance + 0.05);
}

// Builds a handler for the next modal dialog. It treats that dialog as the date selection form,
// fills both date texts, presses OK and reports Accepted. The tests queue one handler before each
// dateFilter call.
std::function<int(QDialog &)> chooseTexts(const QString &from, const QString &to)
{
    return [from, to](QDialog &dialog) {
        auto &select = static_cast<TForm_selectOption &>(dialog);
        select.FromDateText = from;
        select.ToDateText = to;
        select.ModalOk = QStringLiteral("OK");
        return int(QDialog::Accepted);
    };
}

} // namespace

// The rows show a page of 40 items. Zero rows still give one page, 40 fills it exactly, 41 needs a
// second page, and 100 needs ceil(100/40) = 3.
void TstSaleChart::pageCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("40") << 40 << 1;
    QTest::newRow("41") << 41 << 2;
    QTest::newRow("100") << 100 << 3;
}

void TstSaleChart::pageCount()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QCOMPARE(SaleChart::pageCount(rows), pages);
}

void TstSaleChart::itemsAndFilter_data()
{
    TestDatabase::addEngineRows();
}

// Barcodes sort as text, B1, B10, B11 … B19, B2 … B9, so "Item 10" comes second and B9, the 41st,
// is alone on page 2.
void TstSaleChart::itemsAndFilter()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(sellItems(t.db(), 41));
    const ReportPeriod period{kDay, kDay};
    Statement sales = SaleChart::itemsStatement(false, period);
    auto rows = sales.count(t.db());
    QVERIFY_OK(rows);
    QCOMPARE(SaleChart::pageCount(rows.value()), 2);
    auto second = SaleChart::itemsPage(t.db(), sales, false, 2);
    QVERIFY_OK(second);
    QCOMPARE(second.value().size(), 1);
    // The pages are read in one order, by barcode, so each item is on exactly one of them.
    QStringList labels;
    for (int page = 1; page <= 2; ++page) {
        auto points = SaleChart::itemsPage(t.db(), sales, false, page);
        QVERIFY_OK(points);
        for (const ChartPoint &point : points.value())
            labels << point.label;
    }
    QCOMPARE(labels.size(), 41);
    QCOMPARE(labels.first(), QString("Item 1"));
    QCOMPARE(labels.at(1), QString("Item 10"));
    QCOMPARE(second.value().first().label, QString("Item 9"));
    labels.removeDuplicates();
    QCOMPARE(labels.size(), 41);
    // Quantities out of range take a place on the page but have no bar.
    QVERIFY_OK(
        Sql::run(t.db(), "big", "UPDATE sale_table SET number = 99999 WHERE barcode = 'B1'"));
    QVERIFY_OK(
        Sql::run(t.db(), "small", "UPDATE sale_table SET number = -999 WHERE barcode = 'B2'"));
    QVERIFY_OK(
        Sql::run(t.db(), "edge", "UPDATE sale_table SET number = 99998 WHERE barcode = 'B3'"));
    qsizetype bars = 0;
    for (int page = 1; page <= 2; ++page)
        bars += SaleChart::itemsPage(t.db(), sales, false, page).value().size();
    QCOMPARE(bars, qsizetype(39));
    // A return of 3 is drawn as a bar of 3; returns are not in the sales chart.
    QVERIFY_OK(
        Sql::run(t.db(), "return",
                 "INSERT INTO sale_table (barcode, goodsname, number, saledate, Memo) VALUES "
                 "('R1', 'Returned', -3, :d, 'SaleReturn')",
                 {{":d", sqlDate(kDay)}}));
    // The returns query is built with the flag set, and the point's value is the return quantity
    // with its sign turned, so -3 gives 3.
    auto returns = SaleChart::itemsPage(t.db(), SaleChart::itemsStatement(true, period), true, 1);
    QVERIFY_OK(returns);
    QCOMPARE(returns.value().size(), 1);
    QCOMPARE(returns.value().first().label, QString("Returned"));
    QCOMPARE(returns.value().first().value, 3.0);
    // The return line is not counted by the sales statement, so its count stays 41.
    QCOMPARE(sales.count(t.db()).value(), 41);
}

void TstSaleChart::dailyLine_data()
{
    TestDatabase::addEngineRows();
}

// Daily points start with a placeholder of value 0 and an empty label. Each later point sums one
// day's lines under a "MM/dd" label.
void TstSaleChart::dailyLine()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    // Tea: Nov 30, Dec 14 (twice), Jan 1; the two lines of Dec 14 make one point.
    Statement tea =
        SaleChart::dailyStatement("6901", {ReportFixture::dayBefore(), ReportFixture::dayAfter()});
    auto points = SaleChart::dailyPage(t.db(), tea, 1, false);
    QVERIFY_OK(points);
    QCOMPARE(points.value().size(), 4);
    QCOMPARE(points.value().at(0).label, QString());
    QCOMPARE(points.value().at(0).value, 0.0);
    QCOMPARE(points.value().at(1).label, QString("11/30"));
    QCOMPARE(points.value().at(2).label, QString("12/14"));
    QCOMPARE(points.value().at(2).value, 3.0);
    QCOMPARE(points.value().at(3).label, QString("01/01"));
    // Coffee's return is left out, and the last day of the period counts.
    auto coffee = SaleChart::dailyPage(
        t.db(), SaleChart::dailyStatement("6902", ReportFixture::month()), 1, true);
    // The placeholder plus Coffee's single sale day gives 2 points. The sale falls on the period's
    // last day, so the end date is inclusive.
    QCOMPARE(coffee.value().size(), 2);
    QCOMPARE(coffee.value().at(1).value, 3.0);
    // No sales: no points at all.
    auto none = SaleChart::dailyPage(
        t.db(), SaleChart::dailyStatement("0000", ReportFixture::month()), 1, false);
    QVERIFY_OK(none);
    // With no rows the placeholder is not added either.
    QVERIFY(none.value().isEmpty());
}

// A line without a memo counts as a sale in both charts, as the stock counts it, and never as a
// return.
void TstSaleChart::lineWithoutMemoIsASale()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // The three lines are 4 with no memo, 2 as a retail sale and -1 as a return. The sales charts
    // should count 4 + 2 = 6, and the returns chart should count 1.
    QVERIFY_OK(
        Sql::run(t.db(), "lines",
                 "INSERT INTO sale_table (barcode, goodsname, number, saledate, Memo) VALUES "
                 "('M1', 'No memo', 4, :d, NULL), ('M1', 'No memo', 2, :d, 'Retail Sale'), "
                 "('M1', 'No memo', -1, :d, 'SaleReturn')",
                 {{":d", sqlDate(kDay)}}));
    const ReportPeriod period{kDay, kDay};
    auto sales = SaleChart::itemsPage(t.db(), SaleChart::itemsStatement(false, period), false, 1);
    QVERIFY_OK(sales);
    QCOMPARE(sales.value().size(), 1);
    QCOMPARE(sales.value().first().label, QString("No memo"));
    QCOMPARE(sales.value().first().value, 6.0);
    auto returns = SaleChart::itemsPage(t.db(), SaleChart::itemsStatement(true, period), true, 1);
    QVERIFY_OK(returns);
    QCOMPARE(returns.value().size(), 1);
    QCOMPARE(returns.value().first().value, 1.0);
    auto daily = SaleChart::dailyPage(t.db(), SaleChart::dailyStatement("M1", period), 1, false);
    QVERIFY_OK(daily);
    // The placeholder and one day make 2 points, and that day's 6 shows the return left out of the
    // daily line.
    QCOMPARE(daily.value().size(), 2);
    QCOMPARE(daily.value().at(1).value, 6.0);
}

void TstSaleChart::hundredItemsHaveThreePages()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    // The table is emptied first so the window's initial query starts from nothing and reports one
    // empty page.
    QVERIFY_OK(Sql::run(t.db(), "move", "DELETE FROM sale_table"));
    ScriptedUi ui;
    TFrm_SaleChart chart(ui, t.db());
    QVERIFY(chart.openWindow());
    QCOMPARE(chart.pagesLabel()->text(), QString("Count:1Pages"));
    QVERIFY(chart.points().isEmpty());
    QCOMPARE(chart.chart()->title(), QString("Chart of Sales Report"));
    QVERIFY_OK(sellItems(t.db(), 100));
    // The dialog's texts use the M/d/yyyy form, which the window reads as a date.
    ui.modalHandlers << chooseTexts(kDay.toString("M/d/yyyy"), kDay.toString("M/d/yyyy"));
    chart.dateFilter();
    QCOMPARE(chart.pagesLabel()->text(), QString("Count:3Pages"));
    QCOMPARE(chart.scrollBar()->minimum(), 1);
    QCOMPARE(chart.scrollBar()->maximum(), 3);
    QCOMPARE(chart.points().size(), 40);
    // Moving the scroll bar redraws that page. Page 3 holds 100 - 2·40 = 20 items.
    chart.scrollBar()->setValue(3);
    QCOMPARE(chart.points().size(), 20);
    // The period label uses the locale's short date format, not the form typed into the dialog.
    QCOMPARE(chart.periodLabel()->text(),
             "Date:" + kDay.toString(DateFormats::fromLocale().ShortDateFmt) + " <--> " +
                 kDay.toString(DateFormats::fromLocale().ShortDateFmt));
}

void TstSaleChart::unreadableDateDoesNothing()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    // 50 items make two pages (40 + 10), which gives a state that a failed filter must leave
    // alone.
    QVERIFY_OK(sellItems(t.db(), 50));
    ScriptedUi ui;
    TFrm_SaleChart chart(ui, t.db());
    chart.RefundMode = false;
    QVERIFY(chart.openWindow());
    ui.modalHandlers << chooseTexts(kDay.toString("M/d/yyyy"), kDay.toString("M/d/yyyy"));
    chart.dateFilter();
    QCOMPARE(chart.pages(), 2);
    const QString label = chart.periodLabel()->text();
    // Neither text reads as a date. The window shows no message and keeps its label, page count
    // and first page.
    ui.modalHandlers << chooseTexts("13/45/2026", "x");
    chart.dateFilter();
    QVERIFY(ui.messages().isEmpty());
    QCOMPARE(chart.periodLabel()->text(), label);
    QCOMPARE(chart.pages(), 2);
    QCOMPARE(chart.points().size(), 40);
}

void TstSaleChart::scrollBeforeQueryDoesNothing()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TFrm_DanPinChart chart(ui, t.db());
    chart.openWindow();
    // The scroll bar is moved before any barcode has been queried, so there is no statement to
    // page through and nothing is drawn.
    chart.scrollBar()->setRange(1, 3);
    chart.scrollBar()->setValue(2);
    QVERIFY(chart.points().isEmpty());
    QVERIFY(ui.messages().isEmpty());
    // Querying with an empty barcode fails and asks for one through the UI.
    QVERIFY(!chart.queryItem(false));
    QCOMPARE(ui.lastMessage(), TFrm_DanPinChart::inputBarcodeText());
    chart.barcodeEdit()->setText("6901");
    // This period covers all of the fixture's tea sale days, giving the four points of the
    // dailyLine test.
    ui.modalHandlers << chooseTexts("11/1/2026", "1/31/2027");
    chart.dateFilter();
    QVERIFY(chart.queryItem(true));
    QCOMPARE(chart.itemLabel()->text(), QString("Tea"));
    QCOMPARE(chart.pagesLabel()->text(), QString("Count:1Pages"));
    QCOMPARE(chart.points().size(), 4);
    QCOMPARE(chart.chart()->title(), QString("Chart of Sales    Produce:Tea"));
    // After a new filter and before the next query a scroll draws nothing new.
    ui.modalHandlers << chooseTexts("12/1/2026", "12/31/2026");
    chart.dateFilter();
    // The new filter is not applied until the next query, so a scroll keeps the points already
    // drawn.
    chart.scrollBar()->setRange(1, 2);
    chart.scrollBar()->setValue(2);
    QCOMPARE(chart.points().size(), 4);
}

// The daily line draws nothing before a barcode: the window opens in the barcode box, so a code
// typed or scanned at once, with its Enter, draws the item.
void TstSaleChart::goodsSalesOpensInTheBarcodeBox()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TFrm_DanPinChart chart(ui, t.db());
    chart.openWindow();
    ui.modalHandlers << chooseTexts("11/1/2026", "1/31/2027");
    chart.dateFilter();
    // The window must really be shown and active before focus and key events reach its widgets.
    chart.show();
    QVERIFY(QTest::qWaitForWindowActive(&chart));
    QCOMPARE(QApplication::focusWidget(), chart.barcodeEdit());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6901"));
    // Return in the barcode box runs the query without a separate call.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(chart.itemLabel()->text(), QString("Tea"));
    QCOMPARE(chart.points().size(), 4);
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
}

void TstSaleChart::printsToPdf()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    // Three returns with quantities -1, -2 and -3. The refund chart draws them as 1, 2 and 3, in
    // barcode order.
    QVERIFY_OK(sellItems(t.db(), 3, "SaleReturn", -1));
    ScriptedUi ui;
    TFrm_SaleChart chart(ui, t.db());
    chart.RefundMode = true;
    QVERIFY(chart.openWindow());
    QCOMPARE(chart.windowTitle(), QString("Chart of Sales Refund Report"));
    ui.modalHandlers << chooseTexts(kDay.toString("M/d/yyyy"), kDay.toString("M/d/yyyy"));
    chart.dateFilter();
    QCOMPARE(chart.points().size(), 3);
    QCOMPARE(chart.points().at(2).value, 3.0);
    // A fixed size keeps the printed layout independent of the platform's default window size.
    chart.resize(1000, 700);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    QVERIFY_OK(chart.printToPdf(pdf));
    QProcess text;
    // pdftotext writes the PDF's text to standard output, which shows that the title and an axis
    // label were printed as text.
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Chart of Sales Refund"), qPrintable(printed));
    QVERIFY2(printed.contains("Item 2"), qPrintable(printed));
}

void TstSaleChart::axisCategories_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("distinct") << QStringList{"Tea", "Cola", "Chips"};
    // The daily chart's placeholder has an empty label, which an axis would otherwise not keep.
    QTest::newRow("leading point of the daily chart") << QStringList{"", "06/15", "06/16"};
    QTest::newRow("two items of one name") << QStringList{"Cola", "Tea", "Cola"};
    QTest::newRow("three of one name, two without") << QStringList{"", "Cola", "", "Cola", "Cola"};
    QTest::newRow("nothing") << QStringList{};
}

// One category per point, in the points' order, none null, none twice, each reading as its
// point's label: the axis keeps them all, so point i stands over category i.
void TstSaleChart::axisCategories()
{
    QFETCH(QStringList, labels);
    QList<ChartPoint> points;
    // Empty labels become null strings, as in a placeholder point. Each value is its index, so the
    // values are never compared.
    for (qsizetype i = 0; i < labels.size(); ++i)
        points.append({labels.at(i).isEmpty() ? QString() : labels.at(i), double(i)});
    const QStringList categories = SaleChart::axisCategories(points);
    QCOMPARE(categories.size(), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // An empty label still gets a non-empty category. Since it reads as empty, it is made only
        // of zero-width spaces.
        QVERIFY(!categories.at(i).isEmpty());
        QCOMPARE(shown(categories.at(i)), labels.at(i));
    }
    QStringList distinct = categories;
    distinct.removeDuplicates();
    // Repeated names read the same yet stay distinct, so they differ only in zero-width spaces. A
    // QBarCategoryAxis would drop a duplicate or empty category, and the points after it would
    // shift.
    QCOMPARE(distinct.size(), categories.size());
}

// A week of sales of one item: the line holds a point over every day's date with that day's
// quantity, the last day included, after the leading 0 over an empty label.
void TstSaleChart::eachDayOverItsOwnDate()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    const QList<double> week{3, 5, 2, 7, 4, 6, 1};
    for (int d = 0; d < week.size(); ++d)
        QVERIFY_OK(sell(t.db(), "6901", "Tea", week.at(d), kDay.addDays(d)));
    // The Cola line falls inside the period under another barcode and must not show in Tea's line.
    QVERIFY_OK(sell(t.db(), "6902", "Cola", 9, kDay));
    ScriptedUi ui;
    TFrm_DanPinChart chart(ui, t.db());
    chart.openWindow();
    ui.modalHandlers << chooseTexts(kDay.toString("M/d/yyyy"),
                                    kDay.addDays(6).toString("M/d/yyyy"));
    chart.dateFilter();
    chart.barcodeEdit()->setText("6901");
    QVERIFY(chart.queryItem(false));
    const QList<QAbstractSeries *> series = chart.chart()->series();
    QCOMPARE(series.size(), 1);
    auto *line = qobject_cast<QLineSeries *>(series.first());
    QVERIFY(line);
    const QList<QAbstractAxis *> axes = chart.chart()->axes(Qt::Horizontal, line);
    QCOMPARE(axes.size(), 1);
    auto *x = qobject_cast<QBarCategoryAxis *>(axes.first());
    QVERIFY(x);
    const QStringList categories = x->categories();
    // One point per day plus the leading placeholder.
    QCOMPARE(line->count(), week.size() + 1);
    QCOMPARE(categories.size(), line->count());
    QCOMPARE(line->at(0), QPointF(0, 0));
    QCOMPARE(shown(categories.at(0)), QString());
    for (int d = 0; d < week.size(); ++d) {
        // Each day is found by its label rather than by position, so the check holds whatever
        // order the categories take.
        const QString day = kDay.addDays(d).toString("MM/dd");
        qsizetype place = -1;
        for (qsizetype c = 0; c < categories.size(); ++c) {
            if (shown(categories.at(c)) == day)
                place = c;
        }
        QVERIFY2(place >= 0, qPrintable(day));
        bool drawn = false;
        for (int p = 0; p < line->count(); ++p) {
            // A line point's x is the index of its category, so the point drawn over day d sits at
            // that category's index.
            if (qFuzzyCompare(line->at(p).x(), double(place))) {
                QCOMPARE(line->at(p).y(), week.at(d));
                drawn = true;
            }
        }
        QVERIFY2(drawn, qPrintable(day));
    }
}

// Eight items, two of them of one name: eight bars, each over its own name with its own
// quantity, and each in a colour that stands out on the white chart and from its neighbours.
void TstSaleChart::eachItemOverItsOwnName()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    struct Sold
    {
        const char *barcode;
        const char *name;
        double number;
    };
    // By barcode, as the chart reads them.
    const QList<Sold> sold{{"6901", "Cola", 4},  {"6902", "Tea", 2},     {"6903", "Cola", 9},
                           {"6904", "Chips", 5}, {"6905", "Nuts", 3},    {"6906", "Water", 8},
                           {"6907", "Juice", 6}, {"6908", "Biscuits", 7}};
    for (const Sold &item : sold)
        QVERIFY_OK(sell(t.db(), item.barcode, item.name, item.number, kDay));
    ScriptedUi ui;
    TFrm_SaleChart chart(ui, t.db());
    QVERIFY(chart.openWindow());
    ui.modalHandlers << chooseTexts(kDay.toString("M/d/yyyy"), kDay.toString("M/d/yyyy"));
    chart.dateFilter();
    const QList<QAbstractSeries *> series = chart.chart()->series();
    QCOMPARE(series.size(), 1);
    auto *bars = qobject_cast<QAbstractBarSeries *>(series.first());
    QVERIFY(bars);
    const QList<QAbstractAxis *> axes = chart.chart()->axes(Qt::Horizontal, bars);
    QCOMPARE(axes.size(), 1);
    auto *x = qobject_cast<QBarCategoryAxis *>(axes.first());
    QVERIFY(x);
    const QStringList categories = x->categories();
    // Each item is its own bar set, so each can have its own colour.
    const QList<QBarSet *> sets = bars->barSets();
    QCOMPARE(sets.size(), sold.size());
    QCOMPARE(categories.size(), sold.size());
    for (qsizetype i = 0; i < sold.size(); ++i) {
        QCOMPARE(shown(categories.at(i)), QString(sold.at(i).name));
        // Every set spans all categories but holds its quantity only at its own index, with 0
        // elsewhere. In the stacked series this draws exactly one bar per category.
        QCOMPARE(sets.at(i)->count(), sold.size());
        for (qsizetype j = 0; j < sold.size(); ++j)
            QCOMPARE(sets.at(i)->at(j), i == j ? sold.at(i).number : 0.0);
        const QColor colour = sets.at(i)->color();
        QVERIFY2(contrastOnWhite(colour) >= 3, qPrintable(QStringLiteral("bar %1: %2, contrast %3")
                                                              .arg(i + 1)
                                                              .arg(colour.name())
                                                              .arg(contrastOnWhite(colour))));
        // Only neighbouring bars are compared, so a colour may repeat further along.
        if (i > 0)
            QVERIFY(colour != sets.at(i - 1)->color());
    }
    // A whole page of 40 bars keeps every one of them readable.
    QVERIFY_OK(Sql::run(t.db(), "clear", "DELETE FROM sale_table"));
    // Refills the table with exactly one page of items, so a single page holds the most colours
    // the chart ever needs.
    QVERIFY_OK(sellItems(t.db(), SaleChart::pageSize));
    ui.modalHandlers << chooseTexts(kDay.toString("M/d/yyyy"), kDay.toString("M/d/yyyy"));
    chart.dateFilter();
    // value(0) gives a null pointer when the chart has no series, and the next check catches that.
    auto *page = qobject_cast<QAbstractBarSeries *>(chart.chart()->series().value(0));
    QVERIFY(page);
    const QList<QBarSet *> forty = page->barSets();
    QCOMPARE(forty.size(), SaleChart::pageSize);
    for (qsizetype i = 0; i < forty.size(); ++i) {
        QVERIFY2(
            contrastOnWhite(forty.at(i)->color()) >= 3,
            qPrintable(QStringLiteral("bar %1: %2").arg(i + 1).arg(forty.at(i)->color().name())));
        if (i > 0)
            QVERIFY(forty.at(i)->color() != forty.at(i - 1)->color());
    }
}

// QTEST_MAIN creates a QApplication, which the widget, focus and key tests need. The moc include
// is required because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TstSaleChart)
#include "tst_salechart.moc"
