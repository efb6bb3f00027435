// The sale reports on 100,000 items and 2,000,000 sale lines over two years: the daily, monthly
// and period summaries, the category summaries and the sale-line viewer's opening, each on the
// project's path (the list model opening the report's statement: count and footer sums in one pass,
// then the first screen) beside the bare SQL of the same statement doing the same work, alternating
// the two. One line per comparison: "ratio NAME ENGINE VALUE" (project / bare, the median of the
// per-round ratios). The viewer's first page is also timed for a year against a month
// ("viewer_page_year_vs_month"): a ratio near 1 means the first screen does not grow with the
// period. PostgreSQL runs when SHOPDESK_PG_PORT (with SHOPDESK_PG_HOST and SHOPDESK_PG_USER) names
// a running cluster.
//
//   build/bench/bench_reports

#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/tests/support/catalogue.h"
#include "core/ui/querymodel.h"
#include "reports/categoryreports.h"
#include "reports/salelines.h"
#include "reports/salesummary.h"
#include "reports/ui/tform_salesalve.h"
#include "reports/ui/tsalesummary.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kItems = 100000;
constexpr int kLines = 2000000;
constexpr int kRounds = 15;
constexpr int kScreenRows = 40;

using Database = bench::Database;

// Two years of sales, 2025-01-01 to 2026-12-31, about 2,700 lines a day on three terminals,
// every 50th line a return, the items spread over the whole catalogue.
QString saleLinesStatement(bool sqlite)
{
    // Lines are written day after day, as a shop writes them.
    const QString day =
        sqlite ? QStringLiteral("date('2025-01-01', '+' || ((i - 1) * 730 / %1) || ' days')")
                     .arg(kLines)
               : QStringLiteral("DATE '2025-01-01' + (i - 1) * 730 / %1").arg(kLines);
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, Taxs, "
               "saledate, SaleTime, Memo, PresonSale, ComputerNo, SaleSeries, CashType, "
               "StockPrice) "
               "SELECT '69' || SUBSTR(CAST(10000001 + ((i % %2) * 7919) % %2 AS VARCHAR(20)), 2), "
               "'Item ' || CAST(1 + ((i % %2) * 7919) % %2 AS VARCHAR(20)), "
               "CASE WHEN i % 50 = 0 THEN -1 ELSE 1 + i % 5 END, "
               "CASE WHEN i % 50 = 0 THEN -2.5 ELSE 2.5 END, "
               "CASE WHEN i % 50 = 0 THEN -2.5 ELSE 2.5 * (1 + i % 5) END, 0.1, %3, '10:00:00', "
               "CASE WHEN i % 50 = 0 THEN 'SaleReturn' ELSE 'Retail Sale' END, '1', "
               "'0' || CAST(1 + i % 3 AS VARCHAR(2)), 'SA' || CAST(i AS VARCHAR(20)), 1, 1 FROM n")
        .arg(kLines)
        .arg(kItems)
        .arg(day);
}

std::unique_ptr<Database> open(bool sqlite)
{
    auto made = bench::openDatabase(QStringLiteral("reports"), sqlite);
    if (!made->error.isEmpty())
        return made;
    QSqlDatabase db = QSqlDatabase::database(made->connection);
    if (Status filled = CatalogueBuilder(db).items(kItems); !filled) {
        made->error = filled.error();
        return made;
    }
    if (auto sold = Sql::run(db, "bench sale lines", saleLinesStatement(sqlite)); !sold.ok()) {
        made->error = sold.error();
        return made;
    }
    made->error = bench::settle(db);
    return made;
}

// The list's path: the model opens on the statement (count and footer sums by the database) and
// the grid asks for the cells of its first screen.
bool openList(QueryModel &model, const Statement &statement)
{
    if (!model.setStatement(statement).ok())
        return false;
    const int rows = std::min(kScreenRows, model.rowCount());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            (void)model.data(model.index(row, column));
    return model.lastError().isEmpty() && model.totalRows() > 0;
}

// The bare work of the same screen: the count and the sums over the statement, and its first
// page (every row the list reads, not only the screen's), through plain prepared queries.
struct BareList
{
    QSqlQuery totals;
    QSqlQuery page;
    SqlValues values;

    BareList(const QSqlDatabase &db, const Statement &statement, const QStringList &sums)
        : totals(db), page(db), values(statement.values())
    {
        QStringList parts{QStringLiteral("count(*)")};
        for (const QString &field : sums)
            parts << QStringLiteral("sum(%1)").arg(field);
        // An order does not change a count or a sum.
        QString unordered = statement.text();
        if (const qsizetype order = unordered.lastIndexOf(QStringLiteral(" ORDER BY ")); order > 0)
            unordered.truncate(order);
        totals.prepare(QStringLiteral("SELECT %1 FROM (%2) t")
                           .arg(parts.join(QStringLiteral(", ")), unordered));
        page.prepare(QStringLiteral("SELECT * FROM (%1) t LIMIT %2")
                         .arg(statement.text())
                         .arg(QueryModel::pageSize));
    }

    bool run()
    {
        for (const auto &[name, value] : values) {
            totals.bindValue(name, value);
            page.bindValue(name, value);
        }
        if (!totals.exec() || !totals.next() || totals.value(0).toLongLong() == 0)
            return false;
        for (int i = 1; i < totals.record().count(); ++i)
            (void)totals.value(i).toDouble();
        if (!page.exec())
            return false;
        const int columns = page.record().count();
        int rows = 0;
        while (page.next()) {
            for (int column = 0; column < columns; ++column)
                (void)page.value(column).toString();
            ++rows;
        }
        return rows > 0;
    }
};

// Spreads the items over 100 categories; false (and a message) when a statement fails.
bool spreadCategories(const QSqlDatabase &db, const char *engine)
{
    const QStringList spread{
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "100) INSERT INTO ProKind (selfid, Parentid, NameInfo) SELECT CAST(100 + i "
                       "AS VARCHAR(10)), '1', 'Kind ' || CAST(i AS VARCHAR(10)) FROM n"),
        QStringLiteral("UPDATE base_table SET ProKindId = CAST(101 + id % 100 AS VARCHAR(10)) "
                       "WHERE barcode <> '0x00'"),
    };
    for (const QString &text : spread) {
        if (auto done = Sql::run(db, "bench categories", text); !done.ok()) {
            std::printf("error category_summary %s: %s\n", engine, qPrintable(done.error()));
            return false;
        }
    }
    if (const QString error = bench::settle(db); !error.isEmpty()) {
        std::printf("error category_summary %s: %s\n", engine, qPrintable(error));
        return false;
    }
    return true;
}

// The bare grouping read: bound and run once, rows counted and the footer columns summed while
// they are read, the first screen's cells taken on the way.
bool readGroupingOnce(QSqlQuery &once, const Statement &grouped, const QStringList &summed)
{
    for (const auto &[name, value] : grouped.values())
        once.bindValue(name, value);
    if (!once.exec())
        return false;
    const QSqlRecord record = once.record();
    QList<int> sumAt;
    for (const QString &field : summed)
        sumAt << record.indexOf(field);
    std::vector<double> sums(summed.size());
    int rows = 0;
    while (once.next()) {
        for (qsizetype i = 0; i < sumAt.size(); ++i)
            sums[size_t(i)] += once.value(sumAt.at(i)).toDouble();
        if (rows < kScreenRows) {
            for (int c = 0; c < record.count(); ++c)
                (void)once.value(c).toString();
        }
        ++rows;
    }
    once.finish();
    return rows > 0;
}

} // namespace

// One report's opening beside the bare SQL of its statement. Other reports call it with their
// own statement and columns.
void compareReportOpening(const QSqlDatabase &db, const char *name, const char *engine,
                          const Statement &statement, const GridColumns &columns)
{
    QueryModel model(db, columns);
    BareList bare(db, statement, summedFields(columns));
    bench::compare(
        name, engine, kRounds, [&] { return openList(model, statement); },
        [&] { return bare.run(); });
}

// The category summaries, once the items are spread over 100 categories (untimed): their
// opening (the groups computed once into the work table, then the list over it) beside the bare
// count, sums and first page of the grouped statement, and beside one bare read of the grouping.
void compareCategorySummary(const QSqlDatabase &db, const char *engine, const ReportPeriod &period)
{
    if (!spreadCategories(db, engine))
        return;
    for (const CategoryReport report : {CategoryReport::Summary, CategoryReport::Income}) {
        const bool summary = report == CategoryReport::Summary;
        const GridColumns columns = CategoryReports::list(report).columns;
        const Statement grouped = CategoryReports::summary(report, period);
        QueryModel model(db, columns);
        const auto project = [&] {
            auto sums = OpenCategorySummary(db, report, period);
            return sums.ok() && openList(model, sums.value());
        };
        // Bare: the grouping read once, its rows counted and the footer columns summed while
        // they are read, the first screen's cells taken on the way.
        QSqlQuery once(db);
        once.setForwardOnly(true);
        once.prepare(grouped.text());
        const QStringList summed = summedFields(columns);
        bench::compare(summary ? "category_summary" : "category_income", engine, kRounds, project,
                       [&] { return readGroupingOnce(once, grouped, summed); });
    }
}

namespace {

// What the viewer's totals cost when the terminal rides as a parameter that may mean "every
// terminal" (":CpterNo IN ('ALL', ComputerNo)"), under PostgreSQL's generic plan (what a prepared
// statement gets after its fifth run) and under a plan made for the value: the cause of the
// viewer's slowness there, printed as a comment line.
void timeGenericPlan(const QSqlDatabase &db, const SaleLineQuery &query)
{
    const Statement lines = query.statement();
    const QString text =
        QStringLiteral("SELECT count(*), sum(t.allprice) FROM (%1) t")
            .arg(lines
                     .withCondition(QStringLiteral(":CpterNo IN ('ALL', sale_table.ComputerNo)"),
                                    {{QStringLiteral(":CpterNo"), "ALL"}})
                     .body());
    SqlValues values = lines.values();
    values.append({QStringLiteral(":CpterNo"), QStringLiteral("ALL")});
    double times[2] = {0, 0};
    const char *modes[2] = {"force_generic_plan", "force_custom_plan"};
    for (int m = 0; m < 2; ++m) {
        QSqlQuery set(db);
        (void)set.exec(QStringLiteral("SET plan_cache_mode = %1").arg(modes[m]));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(text);
        std::vector<qint64> runs;
        QElapsedTimer timer;
        for (int round = 0; round < 3; ++round) {
            for (const auto &[name, value] : values)
                q.bindValue(name, value);
            timer.start();
            if (!q.exec() || !q.next())
                return;
            runs.push_back(timer.nsecsElapsed());
            q.finish();
        }
        times[m] = bench::median(runs);
    }
    QSqlQuery reset(db);
    (void)reset.exec(QStringLiteral("RESET plan_cache_mode"));
    std::printf("# viewer_terminal_parameter postgres generic plan %.1f ms, custom plan %.1f ms\n",
                times[0] / 1e6, times[1] / 1e6);
    std::fflush(stdout);
}

void compareSummaries(const QSqlDatabase &db, const char *engine)
{
    const ReportPeriod day{QDate(2026, 6, 15), QDate(2026, 6, 15)};
    const ReportPeriod month{QDate(2026, 6, 1), QDate(2026, 6, 30)};
    const ReportPeriod year{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    compareReportOpening(db, "daily_summary", engine,
                         saleSummaryStatement(SummaryKind::Daily, day, {}),
                         saleSummaryList(SummaryKind::Daily).columns);
    compareReportOpening(db, "monthly_summary", engine,
                         saleSummaryStatement(SummaryKind::Monthly, month, {}),
                         saleSummaryList(SummaryKind::Monthly).columns);
    compareReportOpening(db, "period_summary_terminal", engine,
                         saleSummaryStatement(SummaryKind::Period, month, QStringLiteral("02")),
                         saleSummaryList(SummaryKind::Period).columns);
    compareCategorySummary(db, engine, month);

    SaleLineQuery lines;
    lines.period = month;
    compareReportOpening(db, "viewer_open_month", engine, lines.statement(),
                         saleLineList().columns);

    // Two years of lines, all terminals: the statement adds no terminal condition then.
    SaleLineQuery twoYears;
    twoYears.period = {QDate(2025, 1, 1), QDate(2026, 12, 31)};
    compareReportOpening(db, "viewer_open_two_years", engine, twoYears.statement(),
                         saleLineList().columns);
    if (QString::fromLatin1(engine) == QLatin1String("postgres"))
        timeGenericPlan(db, twoYears);

    // The first page alone, a year's against a month's.
    SaleLineQuery yearLines;
    yearLines.period = year;
    const auto firstPage = [&db](const Statement &statement) {
        auto rows = statement.page(db, 0, QueryModel::pageSize);
        return rows.ok() && rows.value().size() == QueryModel::pageSize;
    };
    bench::compare(
        "viewer_page_year_vs_month", engine, kRounds,
        [&] { return firstPage(yearLines.statement()); },
        [&] { return firstPage(lines.statement()); });
}

void run()
{
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        const auto database = open(sqlite);
        if (!database->error.isEmpty()) {
            std::printf("error %s: %s\n", engine, qPrintable(database->error));
            continue;
        }
        compareSummaries(QSqlDatabase::database(database->connection), engine);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run();
    return 0;
}
