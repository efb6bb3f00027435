#pragma once

// The sales charts: TFrm_SaleChart draws a bar per item, the quantity sold (or returned) over a
// period; TFrm_DanPinChart a line of the daily quantity sold of one barcode. Both draw one page
// of at most 40 points at a time and page with the scroll bar; F8 prints the chart.

#include "core/result.h"
#include "reports/reportperiod.h"
#include "reports/salechart.h"

#include <QColor>
#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollBar;
class QVBoxLayout;
class Ui;

// What the two charts share: the header with "12-Exit", "F5-Filter", "F8-Print" and the period
// label, the chart, the page label and scroll bar, the keys and the print.
class TChartWindow : public QDialog
{
    Q_OBJECT

public:
    TChartWindow(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);

    QChart *chart() const { return m_chart; }
    QChartView *chartView() const { return m_view; }
    QLabel *periodLabel() const { return m_periodLabel; }
    QLabel *pagesLabel() const { return m_pagesLabel; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    ReportPeriod period() const { return m_period; }
    // The points of the page drawn last.
    const QList<ChartPoint> &points() const { return m_points; }
    int pages() const { return m_pages; }
    // The colour of the bar at `bar` (from 0) of a page: a list of colours in turn.
    static QColor barColour(int bar);

    // The date-range dialog; an unreadable date changes nothing.
    void dateFilter();
    // The chart on the default printer, or on `printer`.
    void printChart();
    Status printChart(QPrinter &printer);
    Status printToPdf(const QString &fileName);

protected:
    // After a confirmed date filter with readable dates.
    virtual void periodChosen() = 0;
    // After a cancelled date filter.
    virtual void filterCancelled() {}
    // Draws page `page` of the current query; nothing before the first query.
    virtual void drawPage(int page) = 0;
    void setPages(qlonglong rows, bool onePage = false);
    void setPeriodLabel();
    void showPoints(const QList<ChartPoint> &points);
    Ui &ui() const { return m_ui; }
    QSqlDatabase db() const { return m_db; }
    QVBoxLayout *headerLayout() const { return m_header; }
    ReportPeriod m_period;
    QList<ChartPoint> m_points;
    int m_pages = 1;
    bool m_lineChart = false;
    // The title of the axis the labels stand on: the title of the list's label column.
    QString m_labelTitle;

private:
    Ui &m_ui;
    QSqlDatabase m_db;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QLabel *m_periodLabel = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    QPushButton *m_filterButton = nullptr;
    QVBoxLayout *m_header = nullptr;
};

class TFrm_SaleChart : public TChartWindow
{
    Q_OBJECT

public:
    TFrm_SaleChart(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);

    bool RefundMode = false;
    // Sets the caption and title of the mode, queries the current year and draws page 1.
    bool openWindow();

protected:
    void periodChosen() override;
    void filterCancelled() override;
    void drawPage(int page) override;

private:
    bool query();

    std::optional<Statement> m_statement;
};

class TFrm_DanPinChart : public TChartWindow
{
    Q_OBJECT

public:
    TFrm_DanPinChart(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);

    // The period of the current year; nothing is queried yet.
    void openWindow();
    // "Query" (all = false) and "ALL" (every day on one page).
    bool queryItem(bool all);

    QLineEdit *barcodeEdit() const { return m_barcode; }
    QLabel *itemLabel() const { return m_itemLabel; }
    static QString inputBarcodeText() { return QStringLiteral("Input Barcode!"); }

protected:
    void periodChosen() override;
    void drawPage(int page) override;

private:
    std::optional<Statement> m_statement;
    bool m_all = false;
    QString m_goodsname;
    QLineEdit *m_barcode = nullptr;
    QLabel *m_itemLabel = nullptr;
};
