#include "reports/categoryreports.h"

#include "backoffice/stock.h"
#include "reports/reportcolumns.h"

namespace {

// The root category is shown under the name the reports give it.
constexpr SqlStatement kSummary{"category summary", R"(SELECT c.selfid AS selfId,
    CASE WHEN c.NameInfo = 'Categories' THEN 'Other Categories' ELSE c.NameInfo END AS NameInfo,
    sum(a.number) AS salenumber, sum(a.allprice) AS SaleCount
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN ProKind c ON b.ProKindId = c.selfid
    GROUP BY c.selfid, c.NameInfo)"};

// The profit against the item's cost now; an item without cost adds nothing to it.
constexpr SqlStatement kIncome{"category income", R"(SELECT c.selfid AS selfId,
    CASE WHEN c.NameInfo = 'Categories' THEN 'Other Categories' ELSE c.NameInfo END AS NameInfo1,
    sum(a.number) AS salenumber, sum(a.allprice) AS SaleCount,
    sum(a.allprice - a.number * b.INprice) AS Liren
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN ProKind c ON b.ProKindId = c.selfid
    GROUP BY c.selfid, c.NameInfo)"};

constexpr SqlStatement kLines{"category lines", R"(SELECT a.*, b.INprice, c.Qty,
    a.allprice - a.number * b.INprice AS Gain
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN tmp2 c ON b.barcode = c.barcode
    WHERE b.ProKindId = :category)"};

constexpr auto kCreateSums = R"(CREATE TEMP TABLE IF NOT EXISTS CategorySums (
    selfId VARCHAR(50), NameInfo TEXT, salenumber DOUBLE PRECISION, SaleCount DOUBLE PRECISION,
    Liren DOUBLE PRECISION))";
constexpr auto kClearSums = "DELETE FROM CategorySums";
constexpr auto kSummaryColumns =
    "INSERT INTO CategorySums (selfId, NameInfo, salenumber, SaleCount) ";
constexpr auto kIncomeColumns =
    "INSERT INTO CategorySums (selfId, NameInfo, salenumber, SaleCount, Liren) ";
constexpr auto kSummaryOfSums = R"(SELECT selfId, NameInfo, salenumber, SaleCount
    FROM CategorySums)";
constexpr auto kIncomeOfSums = R"(SELECT selfId, NameInfo AS NameInfo1, salenumber, SaleCount,
    Liren FROM CategorySums)";

constexpr auto Sum = GridColumn::Footer::Sum;

} // namespace

namespace CategoryReports {

QString caption(CategoryReport report)
{
    return report == CategoryReport::Summary ? QStringLiteral("Category summary")
                                             : QStringLiteral("Category income");
}

QString detailCaption(CategoryReport report)
{
    return report == CategoryReport::Summary ? QStringLiteral("F7-Sales Details")
                                             : QStringLiteral("F7-Sales Tetail");
}

GridColumns columns(CategoryReport report)
{
    GridColumn id = reportColumn("selfId", "selfId", 0);
    id.visibility = GridColumn::Visibility::ExportOnly;
    if (report == CategoryReport::Summary) {
        return {reportColumn("NameInfo", "Goods Categories", 200),
                reportColumn("salenumber", "Quantity", 100),
                reportColumn("SaleCount", "Sales Total", 100, "0.00", Sum), id};
    }
    return {reportColumn("NameInfo1", "Categories", 200),
            reportColumn("salenumber", "Quantity", 100),
            reportColumn("SaleCount", "Sale Total", 100, "0.00", Sum),
            reportColumn("Liren", "Profit", 100, "0.00", Sum), id};
}

Statement summary(CategoryReport report, const ReportPeriod &period)
{
    const Statement base =
        report == CategoryReport::Summary ? Statement(kSummary) : Statement(kIncome);
    return withPeriod(base.ordered({}, {QStringLiteral("selfId")}), QStringLiteral("a.saledate"),
                      period);
}

QString linesCaption()
{
    return QStringLiteral("Sale Detail Income");
}

GridColumns lineColumns()
{
    return {reportColumn("saledate", "Date", 80, "", GridColumn::Footer::Text, "??"),
            reportColumn("barcode", "Barcode", 150),
            reportColumn("goodsname", "Description", 150),
            reportColumn("number", "Quantity", 60),
            reportColumn("INprice", "Cost Price", 80, "$0.00"),
            reportColumn("saleprice", "Retail Price", 80, "$0.00"),
            reportColumn("allprice", "Total", 80, "$#.00", Sum),
            reportColumn("Gain", "Profit", 80, "$#.00", Sum),
            reportColumn("Memo", "Remark", 100),
            reportColumn("Qty", "Stock Levels", 80)};
}

Statement lines(const QString &categoryId, const ReportPeriod &period)
{
    return withPeriod(Statement(kLines, {{QStringLiteral(":category"), categoryId}})
                          .ordered({}, {QStringLiteral("id")}),
                      QStringLiteral("a.saledate"), period);
}

ReportPeriod openingPeriod(const QDate &today)
{
    return {QDate(today.year(), 1, 1), today};
}

} // namespace CategoryReports

Result<Statement> OpenCategoryLines(const QSqlDatabase &db, const QString &categoryId,
                                    const ReportPeriod &period)
{
    if (auto rebuilt = RebuildStockTables(db); !rebuilt.ok())
        return fail(rebuilt);
    return CategoryReports::lines(categoryId, period);
}

Result<Statement> OpenCategorySummary(const QSqlDatabase &db, CategoryReport report,
                                      const ReportPeriod &period)
{
    for (const char *text : {kCreateSums, kClearSums}) {
        if (auto done = Sql::run(db, "category sums", QString::fromLatin1(text)); !done.ok())
            return fail(done);
    }
    const bool summary = report == CategoryReport::Summary;
    const Statement groups = CategoryReports::summary(report, period);
    if (auto filled = Sql::run(db, "category sums fill",
                               QString::fromLatin1(summary ? kSummaryColumns : kIncomeColumns) +
                                   groups.text(),
                               groups.values());
        !filled.ok())
        return fail(filled);
    return Statement(summary ? "category summary sums" : "category income sums",
                     QString::fromLatin1(summary ? kSummaryOfSums : kIncomeOfSums))
        .ordered({}, {QStringLiteral("selfId")});
}
