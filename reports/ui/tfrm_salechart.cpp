/*
 * Draws sales as a chart one page at a time, with a period filter and printing. TChartWindow holds
 * the chart, the period and the page scroll bar, and draws a page's points as a line or as bars.
 * Subclasses supply the statement and the page query. TFrm_SaleChart counts its rows for the
 * period and draws page 1 at once, while TFrm_DanPinChart draws one barcode's daily sales only
 * after Query or ALL. Moving the scroll bar calls drawPage with the page number, which draws
 * nothing while no statement is held.
 */
#include "reports/ui/tfrm_salechart.h"

#include "core/dateformats.h"
#include "core/ui/busyguard.h"
#include "core/ui/fkeytable.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/ui.h"
#include "reports/reportdates.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

QString shortDateFmt()
{
    return DateFormats::fromLocale().ShortDateFmt;
}

} // namespace

TChartWindow::TChartWindow(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db)
{
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);
    m_header = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    const QString exit = QStringLiteral("12-Exit");
    const QString filter = QStringLiteral("F5-Filter");
    const QString print = QStringLiteral("F8-Print");
    // F12, F5 and F8 run exit, the period filter and printing. The buttons placed below are the
    // ones DialogKeys made for these keys, looked up by their captions.
    auto *keys = new DialogKeys(*this, {{Qt::Key_F12, exit, 0, false,
                                         [this] {
                                             reject();
                                         }},
                                        {Qt::Key_F5, filter, 0, false,
                                         [this] {
                                             dateFilter();
                                         }},
                                        {Qt::Key_F8, print, 0, false, [this] {
                                             printChart();
                                         }}});
    QPushButton *exitButton = keys->button(exit);
    m_filterButton = keys->button(filter);
    QPushButton *printButton = keys->button(print);
    m_periodLabel = new QLabel(this);
    m_periodLabel->setObjectName(QStringLiteral("Label2"));
    for (QPushButton *button : {exitButton, m_filterButton, printButton}) {
        // With no focus policy, a click leaves the keyboard focus where it was, such as in a
        // barcode edit.
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    buttons->addWidget(m_periodLabel, 1);
    m_header->addLayout(buttons);
    layout->addLayout(m_header);
    m_chart = new QChart;
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->legend()->hide();
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("Chart1"));
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view, 1);
    auto *footer = new QHBoxLayout;
    m_pagesLabel = new QLabel(this);
    m_pagesLabel->setObjectName(QStringLiteral("Label4"));
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("ScrollBar1"));
    // Pages count from 1, and until a query sets the range there is a single page.
    m_scrollBar->setRange(1, 1);
    m_scrollBar->setPageStep(1);
    footer->addWidget(m_pagesLabel);
    footer->addWidget(m_scrollBar, 1);
    layout->addLayout(footer);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int page) { drawPage(page); });
}

void TChartWindow::dateFilter()
{
    const QString format = shortDateFmt();
    TForm_selectOption dialog(format, this);
    // The period is taken when the dialog is accepted or its ModalOk reads OK; otherwise the
    // subclass is told of the cancel.
    if (m_ui.runModal(dialog) != QDialog::Accepted && dialog.ModalOk != QLatin1String("OK")) {
        filterCancelled();
        return;
    }
    const QDate from = QDate::fromString(dialog.FromDateText, format);
    const QDate to = QDate::fromString(dialog.ToDateText, format);
    // A date that does not parse in the short format leaves the period as it was, and then neither
    // periodChosen nor filterCancelled runs.
    if (!from.isValid() || !to.isValid())
        return;
    m_period = {from, to};
    setPeriodLabel();
    periodChosen();
}

void TChartWindow::setPeriodLabel()
{
    const QString format = shortDateFmt();
    m_periodLabel->setText(QStringLiteral("Date:") + m_period.first.toString(format) +
                           QStringLiteral(" <--> ") + m_period.last.toString(format));
}

void TChartWindow::setPages(qlonglong rows, bool onePage)
{
    // ALL on a single item's chart puts every row on one page; otherwise SaleChart::pageCount
    // splits the rows into pages.
    m_pages = onePage ? 1 : SaleChart::pageCount(rows);
    // Blocked so that setting the range and the value 1 draws nothing. Each caller draws page 1
    // itself afterwards.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(1, m_pages);
    m_scrollBar->setValue(1);
    m_pagesLabel->setText(SaleChart::pagesText(m_pages));
}

void TChartWindow::showPoints(const QList<ChartPoint> &points)
{
    m_points = points;
    // Every redraw starts from an empty chart: old series are removed, and old axes are removed
    // and deleted.
    m_chart->removeAllSeries();
    // A removed axis is the caller's again.
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    double top = 0;
    for (const ChartPoint &point : points)
        top = qMax(top, point.value);
    auto *x = new QBarCategoryAxis;
    x->append(SaleChart::axisCategories(points));
    x->setGridLineVisible(false);
    x->setTitleText(m_labelTitle);
    auto *y = new QValueAxis;
    // The value axis reaches a tenth above the highest point, for example 0 to 220 for a top of
    // 200. With no point above 0, it spans 0 to 1.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    if (m_lineChart) {
        auto *line = new QLineSeries;
        line->setColor(Qt::red);
        line->setPointsVisible(true);
        // Point i sits at category i, so the axis labels follow the order of the points.
        for (int i = 0; i < points.size(); ++i)
            line->append(i, points.at(i).value);
        m_chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        return;
    }
    x->setLabelsAngle(270);
    // One set per bar, each with a value only in its own place, so that every bar has a colour
    // of its own.
    auto *bars = new QStackedBarSeries;
    for (int i = 0; i < points.size(); ++i) {
        // With 3 points, set 0 holds (v0, 0, 0), set 1 holds (0, v1, 0) and set 2 holds (0, 0,
        // v2). Stacked, each category shows exactly one bar.
        auto *set = new QBarSet(points.at(i).label);
        for (int j = 0; j < points.size(); ++j)
            set->append(j == i ? points.at(i).value : 0);
        bars->append(set);
    }
    m_chart->addSeries(bars);
    // The theme has five colours and draws every further bar in a paler shade of them, until the
    // last ones of a page are almost white; the bars take their colours from a list instead.
    const QList<QBarSet *> sets = bars->barSets();
    for (int i = 0; i < sets.size(); ++i) {
        sets.at(i)->setColor(barColour(i));
        sets.at(i)->setBorderColor(barColour(i));
    }
    bars->attachAxis(x);
    bars->attachAxis(y);
}

QColor TChartWindow::barColour(int bar)
{
    // Each stands out on white (a contrast of at least 3 to 1) and from the bars beside it.
    static const QList<QColor> colours{QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                                       QColor(0x2c, 0xa0, 0x2c), QColor(0x94, 0x67, 0xbd),
                                       QColor(0x8c, 0x56, 0x4b), QColor(0xe6, 0x55, 0x0d),
                                       QColor(0x17, 0x86, 0x9e), QColor(0xc2, 0x18, 0x5b),
                                       QColor(0x5d, 0x6d, 0x7e), QColor(0x82, 0x77, 0x17)};
    // The ten colours repeat: bar 12 takes the third, and a negative index takes the first.
    return colours.at(qMax(bar, 0) % colours.size());
}

void TChartWindow::printChart()
{
    QPrinter printer(QPrinter::HighResolution);
    if (auto printed = printChart(printer); !printed.ok())
        m_ui.message(printed.error(), {}, Ui::Icon::Warning);
}

Status TChartWindow::printChart(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return Status::failure(QStringLiteral("The printer cannot be opened."));
    // The printable area in device pixels at the printer's resolution.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The middle of the page, with 15% margins left and right and 20% margins top and bottom.
    const QRectF area(page.width() * 0.15, page.height() * 0.20, page.width() * 0.70,
                      page.height() * 0.60);
    // The chart is laid out at a printing size of its own, whatever the window's size now.
    const QRectF shown = m_chart->geometry();
    // A line chart prints into that middle area; a bar chart prints over the whole page.
    const QRectF target = m_lineChart ? area : QRectF(0, 0, page.width(), page.height());
    // The chart is laid out 1200 units wide with the target's aspect ratio. For example, a target
    // of 7000 by 5000 pixels gives 1200 by about 857.
    const QRectF printed(0, 0, 1200, 1200 * target.height() / target.width());
    m_chart->setGeometry(printed);
    m_chart->scene()->render(&painter, target, printed);
    // The window's chart takes back the geometry it had before, so the screen is unchanged after
    // printing.
    m_chart->setGeometry(shown);
    painter.end();
    return {};
}

Status TChartWindow::printToPdf(const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // Writes a landscape PDF to fileName through the same printing path as paper.
    printer.setPageOrientation(QPageLayout::Landscape);
    return printChart(printer);
}

TFrm_SaleChart::TFrm_SaleChart(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : TChartWindow(ui, db, parent)
{
    setObjectName(QStringLiteral("Frm_SaleChart"));
    setWindowTitle(SaleChart::itemsList(false).caption);
    // The category axis takes the title of the list's first column.
    m_labelTitle = SaleChart::itemsList(false).columns.first().title;
    chart()->setTitle(QStringLiteral("Chart of Sales Report"));
}

bool TFrm_SaleChart::openWindow()
{
    // RefundMode is read here, so it must be set before openWindow; the constructor's captions are
    // those for sales.
    if (RefundMode) {
        setWindowTitle(SaleChart::itemsList(true).caption);
        chart()->setTitle(QStringLiteral("Chart of Sales Refund"));
    }
    const QDate today = QDate::currentDate();
    // The first load covers the year so far, from yearStart of today up to today.
    m_period = {yearStart(today), today};
    setPeriodLabel();
    return query();
}

bool TFrm_SaleChart::query()
{
    BusyGuard busy;
    Statement statement = SaleChart::itemsStatement(RefundMode, m_period);
    // The rows are counted first. If the count fails, the previous statement and the chart stay as
    // they were.
    auto rows = statement.count(db());
    if (!rows.ok()) {
        ui().message(rows.error(), {}, Ui::Icon::Warning);
        return false;
    }
    m_statement = statement;
    setPages(rows.value());
    drawPage(1);
    return true;
}

void TFrm_SaleChart::periodChosen()
{
    query();
}

void TFrm_SaleChart::filterCancelled()
{
    // A cancelled filter reruns the current period, but only once a query has succeeded.
    if (m_statement)
        query();
}

void TFrm_SaleChart::drawPage(int page)
{
    if (!m_statement)
        return;
    // The page is fetched with the same RefundMode its statement was built with.
    auto points = SaleChart::itemsPage(db(), *m_statement, RefundMode, page);
    if (!points.ok()) {
        ui().message(points.error(), {}, Ui::Icon::Warning);
        return;
    }
    showPoints(points.value());
}

TFrm_DanPinChart::TFrm_DanPinChart(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : TChartWindow(ui, db, parent)
{
    m_lineChart = true;
    setObjectName(QStringLiteral("Frm_DanPinChart"));
    setWindowTitle(SaleChart::dailyList().caption);
    m_labelTitle = SaleChart::dailyList().columns.first().title;
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Barcode"), this));
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("edtBarcode"));
    bar->addWidget(m_barcode);
    m_itemLabel = new QLabel(this);
    m_itemLabel->setObjectName(QStringLiteral("Label3"));
    bar->addWidget(m_itemLabel, 1);
    auto *queryButton = new QPushButton(QStringLiteral("Query"), this);
    auto *allButton = new QPushButton(QStringLiteral("ALL"), this);
    // With auto-default off, neither button becomes the dialog's default. Enter in the barcode
    // edit therefore runs only the returnPressed query, with no button click as well.
    queryButton->setAutoDefault(false);
    allButton->setAutoDefault(false);
    bar->addWidget(queryButton);
    bar->addWidget(allButton);
    headerLayout()->addLayout(bar);
    connect(queryButton, &QPushButton::clicked, this, [this] { queryItem(false); });
    connect(allButton, &QPushButton::clicked, this, [this] { queryItem(true); });
    connect(m_barcode, &QLineEdit::returnPressed, this, [this] { queryItem(false); });
    // The window draws nothing before a barcode: a code scanned as it opens goes in.
    m_barcode->setFocus();
}

void TFrm_DanPinChart::openWindow()
{
    const QDate today = QDate::currentDate();
    // Sets the year-to-date period without running any query.
    m_period = {yearStart(today), today};
    setPeriodLabel();
}

bool TFrm_DanPinChart::queryItem(bool all)
{
    const QString barcode = m_barcode->text();
    // An empty barcode gets the inputBarcodeText message and changes nothing.
    if (barcode.isEmpty()) {
        ui().message(inputBarcodeText());
        return false;
    }
    BusyGuard busy;
    Statement statement = SaleChart::dailyStatement(barcode, m_period);
    // The first row (offset 0, one row) supplies the item's name from its second column, and the
    // count sizes the pages.
    auto first = statement.page(db(), 0, 1);
    auto rows = statement.count(db());
    if (!first.ok() || !rows.ok()) {
        // When both fail, the first row's error is the one shown.
        ui().message(first.ok() ? rows.error() : first.error(), {}, Ui::Icon::Warning);
        return false;
    }
    m_statement = statement;
    m_all = all;
    m_goodsname = first.value().isEmpty() ? QString() : first.value().first().value(1).toString();
    // When the period has no row for this barcode, the label keeps its previous text, while the
    // chart title then shows no name.
    if (!first.value().isEmpty())
        m_itemLabel->setText(m_goodsname);
    // With all set, every row goes on one page, and m_all is passed on to dailyPage for each page
    // drawn.
    setPages(rows.value(), all);
    drawPage(1);
    return true;
}

void TFrm_DanPinChart::periodChosen()
{
    // The next "Query" or "ALL" draws the new period; a scroll until then draws nothing.
    m_statement.reset();
}

void TFrm_DanPinChart::drawPage(int page)
{
    if (!m_statement)
        return;
    // The title is set on each page drawn, from the name the last query found.
    chart()->setTitle(QStringLiteral("Chart of Sales    Produce:") + m_goodsname);
    auto points = SaleChart::dailyPage(db(), *m_statement, page, m_all);
    if (!points.ok()) {
        ui().message(points.error(), {}, Ui::Icon::Warning);
        return;
    }
    showPoints(points.value());
}
