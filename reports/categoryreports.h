#pragma once

// The category reports: the sale lines of a period summed per goods category (quantity, total and,
// in the income form, the profit against each item's cost now), and the lines of one category
// with their profit and the stock now. A line counts in the category its item points at directly;
// lines of items that left the catalogue, or whose category is gone, count nowhere. No widgets.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "reports/reportperiod.h"

#include <QSqlDatabase>

enum class CategoryReport
{
    Summary, // "Category summary": quantity and total
    Income,  // "Category income": with the profit
};

namespace CategoryReports {

// The summary as its window lists it, over the work table the groups are computed into (see
// OpenCategorySummary).
const ListDeclaration &list(CategoryReport report);
// The key F7's caption.
QString detailCaption(CategoryReport report);
// The groups of the period, which fill the work table.
Statement summary(CategoryReport report, const ReportPeriod &period);

// The income detail of one category: its lines in the period with cost, profit and the stock
// `Qty` from the connection's tmp2, which the caller rebuilds first (lines of items without a
// stock row are left out).
const ListDeclaration &lineList();
Statement lines(const QString &categoryId, const ReportPeriod &period);

// The period a category report opens on: the first day of the year up to today.
ReportPeriod openingPeriod(const QDate &today);

} // namespace CategoryReports

// The summary as its window lists it: the groups are computed once into the connection's work
// table CategorySums (made on first use), which the list then counts, sums and reads a screen at
// a time without grouping the sale lines again.
Result<Statement> OpenCategorySummary(const QSqlDatabase &db, CategoryReport report,
                                      const ReportPeriod &period);

// Rebuilds the stock into tmp2 and gives the lines of the category (the income detail's opening).
Result<Statement> OpenCategoryLines(const QSqlDatabase &db, const QString &categoryId,
                                    const ReportPeriod &period);
