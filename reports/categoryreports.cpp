/*
 * Builds the category sales reports: a summary of quantity and sales total per category, an income
 * report that adds profit against each item's current cost, and the sale lines of one category.
 * OpenCategorySummary empties the session's temporary CategorySums table, runs the grouped query
 * for the period and writes each group into it. It then returns the list's statement, which reads
 * CategorySums, so the lists give rows only after that fill on the same connection.
 * OpenCategoryLines returns the line statement narrowed to one category and period.
 */
#include "reports/categoryreports.h"

#include "backoffice/stock.h"
#include "core/rights.h"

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

// Gain per line: three sold for a total of 30 at a cost of 7 gives 30 - 3 * 7 = 9. The inner join
// on tmp2 leaves out any line whose barcode has no row there.
constexpr SqlStatement kLines{"category lines", R"(SELECT a.*, b.INprice, c.Qty,
    a.allprice - a.number * b.INprice AS Gain
    FROM sale_table a JOIN base_table b ON a.barcode = b.barcode
    JOIN tmp2 c ON b.barcode = c.barcode)"};
// lines() binds :category to the category id it is given.
constexpr auto kCategoryCondition = "b.ProKindId = :category";

// IF NOT EXISTS lets every open on one connection reuse the table; the clear that follows drops
// the groups of an earlier period.
constexpr SqlStatement kCreateSums{"category sums",
                                   R"(CREATE TEMP TABLE IF NOT EXISTS CategorySums (
    selfId VARCHAR(50), NameInfo TEXT, salenumber DOUBLE PRECISION, SaleCount DOUBLE PRECISION,
    Liren DOUBLE PRECISION))"};
constexpr SqlStatement kClearSums{"category sums", "DELETE FROM CategorySums"};
// The groups are read first and written one by one: PostgreSQL runs an INSERT's SELECT on one
// process only, where the SELECT alone shares the month's lines among its workers.
constexpr SqlStatement kFillSummary{
    "category sums fill", "INSERT INTO CategorySums (selfId, NameInfo, salenumber, SaleCount) "
                          "VALUES (:selfId, :NameInfo, :salenumber, :SaleCount)"};
// Only the income fill writes Liren; the summary fill leaves it NULL.
constexpr SqlStatement kFillIncome{
    "category sums fill",
    "INSERT INTO CategorySums (selfId, NameInfo, salenumber, SaleCount, Liren) "
    "VALUES (:selfId, :NameInfo, :salenumber, :SaleCount, :Liren)"};
constexpr SqlStatement kSummaryOfSums{"category summary sums",
                                      R"(SELECT selfId, NameInfo, salenumber, SaleCount
    FROM CategorySums)"};
// NameInfo is renamed NameInfo1 to match the income list's column key.
constexpr SqlStatement kIncomeOfSums{"category income sums",
                                     R"(SELECT selfId, NameInfo AS NameInfo1, salenumber,
    SaleCount, Liren FROM CategorySums)"};

// A group is told apart by its category.
Statement byCategory(const SqlStatement &statement)
{
    return Statement(statement).ordered({}, {QStringLiteral("selfId")});
}

} // namespace

namespace CategoryReports {

const ListDeclaration &list(CategoryReport report)
{
    // Both declarations are built once, on the first call, and shared from then on.
    static const ListDeclaration summary{
        QStringLiteral("category summary sums"),
        QStringLiteral("Category summary"),
        Right::CategorySummary,
        byCategory(kSummaryOfSums),
        {
            Column("NameInfo", "Goods Categories").width(200),
            Column("salenumber", "Quantity").width(100),
            Column("SaleCount", "Sales Total").width(100).format("0.00").sum(),
            Column("selfId", "selfId").exportOnly(),
        }};
    static const ListDeclaration income{
        QStringLiteral("category income sums"),
        QStringLiteral("Category income"),
        Right::CategoryIncome,
        byCategory(kIncomeOfSums),
        {
            Column("NameInfo1", "Categories").width(200),
            Column("salenumber", "Quantity").width(100),
            Column("SaleCount", "Sale Total").width(100).format("0.00").sum(),
            Column("Liren", "Profit").width(100).format("0.00").sum(),
            Column("selfId", "selfId").exportOnly(),
        }};
    // Any report other than Summary is given the income list.
    return report == CategoryReport::Summary ? summary : income;
}

QString detailCaption(CategoryReport report)
{
    return report == CategoryReport::Summary ? QStringLiteral("F7-Sales Details")
                                             : QStringLiteral("F7-Sales Tetail");
}

Statement summary(CategoryReport report, const ReportPeriod &period)
{
    // The period is applied to the sale date of each line before grouping.
    return withPeriod(byCategory(report == CategoryReport::Summary ? kSummary : kIncome),
                      QStringLiteral("a.saledate"), period);
}

const ListDeclaration &lineList()
{
    static const ListDeclaration list{
        QStringLiteral("category lines"),
        QStringLiteral("Sale Detail Income"),
        0,
        Statement(kLines).ordered({}, {QStringLiteral("id")}),
        {
            Column("saledate", "Date").width(80).footer("??"),
            Column("barcode", "Barcode").width(150),
            Column("goodsname", "Description").width(150),
            Column("number", "Quantity").width(60),
            Column("INprice", "Cost Price").width(80).format("$0.00"),
            Column("saleprice", "Retail Price").width(80).format("$0.00"),
            Column("allprice", "Total").width(80).format("$#.00").sum(),
            Column("Gain", "Profit").width(80).format("$#.00").sum(),
            Column("Memo", "Remark").width(100),
            Column("Qty", "Stock Levels").width(80),
        }};
    return list;
}

Statement lines(const QString &categoryId, const ReportPeriod &period)
{
    return withPeriod(
        lineList().statement.withCondition(QString::fromLatin1(kCategoryCondition),
                                           {{QStringLiteral(":category"), categoryId}}),
        QStringLiteral("a.saledate"), period);
}

ReportPeriod openingPeriod(const QDate &today)
{
    // A day in March gives 1 January of that year up to and including that day.
    return {QDate(today.year(), 1, 1), today};
}

} // namespace CategoryReports

Result<Statement> OpenCategoryLines(const QSqlDatabase &db, const QString &categoryId,
                                    const ReportPeriod &period)
{
    // A failed rebuild ends the call before any statement is handed out.
    if (auto rebuilt = RebuildStockTables(db); !rebuilt.ok())
        return fail(rebuilt);
    return CategoryReports::lines(categoryId, period);
}

Result<Statement> OpenCategorySummary(const QSqlDatabase &db, CategoryReport report,
                                      const ReportPeriod &period)
{
    // The table is created before it is cleared; the first failure stops the fill and is returned.
    for (const SqlStatement &statement : {kCreateSums, kClearSums}) {
        if (auto done = Sql::run(db, statement); !done.ok())
            return fail(done);
    }
    const SqlStatement &fill = report == CategoryReport::Summary ? kFillSummary : kFillIncome;
    const Statement groups = CategoryReports::summary(report, period);
    auto read = Sql::rows(db, groups.name().constData(), groups.text(), groups.values());
    if (!read.ok())
        return fail(read);
    // Values are bound by position in the order the grouped query gives its columns, so kIncome's
    // NameInfo1 goes to :NameInfo. A summary row has four columns, so the loop stops before
    // :Liren, which kFillSummary does not use.
    const QStringList fields{QStringLiteral(":selfId"), QStringLiteral(":NameInfo"),
                             QStringLiteral(":salenumber"), QStringLiteral(":SaleCount"),
                             QStringLiteral(":Liren")};
    for (const QVariantList &row : read.value()) {
        SqlValues values;
        for (qsizetype i = 0; i < row.size() && i < fields.size(); ++i)
            values.append({fields.at(i), row.at(i)});
        if (auto filled = Sql::run(db, fill, values); !filled.ok())
            return fail(filled);
    }
    // The returned statement reads CategorySums, so it gives the groups just written.
    return CategoryReports::list(report).statement;
}
