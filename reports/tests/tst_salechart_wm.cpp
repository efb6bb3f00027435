// The two sales charts over a week of sales, maximised under a real window manager and drawn on
// the screen: every point of the daily line and every bar is read back from the pixels where
// the chart puts it. With SHOPDESK_SCREENSHOTS set to a folder, a picture of each is left there.

#include "core/db/sql.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/tform_selectoption.h"
#include "reports/ui/tfrm_salechart.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScreen>
#include <QTest>

namespace {

const QDate kMonday(2026, 6, 15);

struct Item
{
    const char *barcode;
    const char *name;
    QList<double> week; // the quantity sold on each day, Monday first
};

// Eight items, two of them both called "Cola"; Tea sells every day.
const QList<Item> &items()
{
    static const QList<Item> all{
        {"6901", "Tea 250g", {3, 5, 2, 7, 4, 6, 1}},
        {"6902", "Cola", {2, 0, 1, 3, 0, 2, 4}},
        {"6903", "Cola", {0, 1, 0, 0, 2, 0, 1}},
        {"6904", "Chips", {1, 1, 1, 1, 1, 1, 1}},
        {"6905", "Nuts 100g", {0, 2, 0, 2, 0, 2, 0}},
        {"6906", "Water 500ml", {6, 4, 5, 8, 7, 9, 10}},
        {"6907", "Orange juice", {1, 0, 2, 0, 3, 0, 1}},
        {"6908", "Oat biscuits", {2, 2, 3, 1, 0, 4, 2}},
    };
    return all;
}

Status sellWeek(const QSqlDatabase &db)
{
    for (const Item &item : items()) {
        for (int d = 0; d < item.week.size(); ++d) {
            if (item.week.at(d) == 0)
                continue;
            auto sold =
                Sql::run(db, "chart week",
                         "INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, "
                         "saledate, Memo) VALUES (:b, :n, :q, 1, :a, :d, 'Retail Sale')",
                         {{":b", item.barcode},
                          {":n", item.name},
                          {":q", item.week.at(d)},
                          {":a", item.week.at(d)},
                          {":d", sqlDate(kMonday.addDays(d))}});
            if (!sold.ok())
                return fail(sold);
        }
    }
    return {};
}

std::function<int(QDialog &)> chooseWeek()
{
    return [](QDialog &dialog) {
        auto &select = static_cast<TForm_selectOption &>(dialog);
        select.FromDateText = kMonday.toString(QStringLiteral("M/d/yyyy"));
        select.ToDateText = kMonday.addDays(6).toString(QStringLiteral("M/d/yyyy"));
        select.ModalOk = QStringLiteral("OK");
        return int(QDialog::Accepted);
    };
}

// Shows the chart maximised and waits until the window manager has given it the screen.
bool showMaximised(TChartWindow &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return false;
    const QRect screen = window.screen()->availableGeometry();
    return QTest::qWaitFor(
        [&] {
            return window.isMaximized() && window.width() >= screen.width() * 9 / 10 &&
                   window.height() >= screen.height() * 8 / 10;
        },
        5000);
}

// The picture of the chart as drawn in its view, and the view's place of a point of the series.
QImage drawn(TChartWindow &window)
{
    QTest::qWait(300);
    return window.chartView()->grab().toImage();
}

QPoint placeOf(TChartWindow &window, const QPointF &value, QAbstractSeries *series)
{
    const QPointF scene = window.chart()->mapToScene(window.chart()->mapToPosition(value, series));
    return window.chartView()->mapFromScene(scene);
}

// The red of the line, softened at its edges by the smoothing.
bool reddish(const QColor &c)
{
    return c.red() > 200 && c.green() < 140 && c.blue() < 140;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
}

} // namespace

class TstSaleChartWm : public QObject
{
    Q_OBJECT

private slots:
    void goodsSalesLineOverAWeek();
    void goodsSalesTakesACodeTypedAtOnce();
    void salesChartBarsOverAWeek();
};

void TstSaleChartWm::goodsSalesLineOverAWeek()
{
    REQUIRE_WM();
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(sellWeek(t.db()));
    ScriptedUi ui;
    TFrm_DanPinChart chart(ui, t.db());
    chart.openWindow();
    QVERIFY(showMaximised(chart));
    ui.modalHandlers << chooseWeek();
    chart.dateFilter();
    chart.barcodeEdit()->setText(QStringLiteral("6901"));
    QVERIFY(chart.queryItem(false));
    auto *line = qobject_cast<QLineSeries *>(chart.chart()->series().value(0));
    QVERIFY(line);
    const QList<double> &week = items().first().week;
    QCOMPARE(line->count(), week.size() + 1);
    const QImage picture = drawn(chart);
    const QRectF plot = chart.chart()->plotArea();
    int lastX = -1;
    for (int p = 0; p < line->count(); ++p) {
        QCOMPARE(line->at(p).y(), p == 0 ? 0.0 : week.at(p - 1));
        const QPoint at = placeOf(chart, line->at(p), line);
        // Every day stands inside the plot, to the right of the day before.
        QVERIFY2(
            plot.adjusted(-2, -2, 2, 2).contains(chart.chart()->mapToPosition(line->at(p), line)),
            qPrintable(QStringLiteral("point %1").arg(p)));
        QVERIFY(at.x() > lastX);
        lastX = at.x();
        QVERIFY2(
            reddish(picture.pixelColor(at)),
            qPrintable(QStringLiteral("point %1: %2").arg(p).arg(picture.pixelColor(at).name())));
    }
    xkeys::screenshot(QStringLiteral("goods-sales"));
}

// A code scanned as soon as "Goods Sales" is up, with no click first, lands in its barcode box
// and its Enter draws the item's week.
void TstSaleChartWm::goodsSalesTakesACodeTypedAtOnce()
{
    REQUIRE_WM();
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(sellWeek(t.db()));
    ScriptedUi ui;
    TFrm_DanPinChart chart(ui, t.db());
    chart.openWindow();
    ui.modalHandlers << chooseWeek();
    chart.dateFilter();
    QVERIFY(showMaximised(chart));
    QVERIFY(QTest::qWaitForWindowActive(&chart, 5000));
    QVERIFY(xkeys::scanCodes({QStringLiteral("6901")}));
    QTRY_COMPARE(chart.itemLabel()->text(), QStringLiteral("Tea 250g"));
    QCOMPARE(chart.barcodeEdit()->text(), QStringLiteral("6901"));
    QCOMPARE(chart.points().size(), items().first().week.size() + 1);
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
    xkeys::screenshot(QStringLiteral("goods-sales-typed-at-once"));
}

void TstSaleChartWm::salesChartBarsOverAWeek()
{
    REQUIRE_WM();
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(sellWeek(t.db()));
    ScriptedUi ui;
    TFrm_SaleChart chart(ui, t.db());
    QVERIFY(chart.openWindow());
    QVERIFY(showMaximised(chart));
    ui.modalHandlers << chooseWeek();
    chart.dateFilter();
    auto *bars = qobject_cast<QAbstractBarSeries *>(chart.chart()->series().value(0));
    QVERIFY(bars);
    const QList<QBarSet *> sets = bars->barSets();
    QCOMPARE(sets.size(), items().size());
    const QImage picture = drawn(chart);
    for (qsizetype i = 0; i < sets.size(); ++i) {
        double total = 0;
        for (double n : items().at(i).week)
            total += n;
        QCOMPARE(sets.at(i)->at(i), total);
        // Halfway up its own bar the picture shows the bar's own colour.
        const QPoint middle = placeOf(chart, QPointF(double(i), total / 2), bars);
        QVERIFY2(
            near(picture.pixelColor(middle), TChartWindow::barColour(int(i))),
            qPrintable(
                QStringLiteral("bar %1: %2").arg(i + 1).arg(picture.pixelColor(middle).name())));
    }
    xkeys::screenshot(QStringLiteral("sales-chart"));
}

QTEST_MAIN(TstSaleChartWm)
#include "tst_salechart_wm.moc"
