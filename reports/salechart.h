#pragma once

// What the sales charts draw, without widgets: the quantity per item over a period (sales, or
// returns drawn as positive quantities), the daily quantity of one barcode, and the page of at
// most 40 points a chart shows at a time. A value is drawn only when -999 < v < 99999; a row
// outside still takes its place on the page.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/result.h"
#include "reports/reportperiod.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct ChartPoint
{
    QString label;
    double value = 0;
};

namespace SaleChart {

constexpr int pageSize = 40;

// rows / 40 rounded up, at least 1.
int pageCount(qlonglong rows);
bool plotted(double value);
// "Count:" + pages + "Pages".
QString pagesText(int pages);

// The categories of a chart's bottom axis, one for each point in the points' order, so that
// point i stands over category i. An axis keeps only distinct categories that are not null, so a
// label met before on the page (two items of one name) and an empty one (the daily chart's
// leading point) get zero-width spaces after them: each still reads as its point's own label.
QStringList axisCategories(const QList<ChartPoint> &points);

// The charts' rows over every period: the label column first, then the value drawn. The items
// chart's label is the goods name (the barcode comes last, to tell items apart); the daily chart
// lists every item until one barcode is bound.
const ListDeclaration &itemsList(bool refund);
const ListDeclaration &dailyList();

// One row per item (goodsname, salenumber), returns only or every other line.
Statement itemsStatement(bool refund, const ReportPeriod &period);
// One row a day (saledate, goodsname, salenumber) of one barcode, returns left out, by date.
Statement dailyStatement(const QString &barcode, const ReportPeriod &period);

// The bars of page `page` (from 1) of the items statement.
Result<QList<ChartPoint>> itemsPage(const QSqlDatabase &db, const Statement &statement, bool refund,
                                    int page);
// The points of page `page` of the daily statement: a first point 0 without label, then a point a
// day labelled "MM/dd". With `allRows` the page holds every row.
Result<QList<ChartPoint>> dailyPage(const QSqlDatabase &db, const Statement &statement, int page,
                                    bool allRows);

} // namespace SaleChart
