// The sale reports on 100,000 items and 4,000,000 sale lines over two years (and a second
// database of 1,000,000 lines over the same two years): the daily, monthly and period summaries,
// the category summaries and the sale-line viewer's opening. The project's side runs as the
// program runs it, on a data module's connection: the list model opening the report's statement
// (count and footer sums in one pass, then the first screen). The bare side is the plainest SQL
// written here that gives the same figures (never the project's own statement), through sqlite3
// or libpq on the same connection; each comparison says what its bare side does. The figures of
// both sides are compared once before the timing. One line per comparison: "ratio NAME ENGINE
// VALUE" (project / bare, the median of the per-round ratios). "viewer_growth" is the viewer's
// opening over a month on 4,000,000 lines over the same on 1,000,000, against the bare
// statements' own growth. The viewer's first page is also timed for a year against a month
// ("viewer_page_year_vs_month"): a ratio near 1 means the first screen does not grow with the
// period. PostgreSQL runs when SHOPDESK_PG_PORT (with SHOPDESK_PG_HOST and SHOPDESK_PG_USER) names
// a running cluster.
//
//   build/bench/bench_reports

#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchgrowth.h"
#include "bench/benchnative.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/tests/support/catalogue.h"
#include "core/ui/querymodel.h"
#include "reports/categoryreports.h"
#include "reports/salelines.h"
#include "reports/salesummary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 100000;
constexpr int kLines = 4000000;
constexpr int kSmallLines = 1000000;
constexpr int kRounds = 15;
// A month of 4,000,000 lines or two years of 1,000,000 take a second or more on each side.
constexpr int kLongRounds = 7;
constexpr int kScreenRows = 40;
constexpr int kInsertRows = 500;

using Database = bench::Database;

const QString kPackUnit = QStringLiteral("case");
constexpr int kPackSize = 6;

// One item in a hundred (those whose number ends in 00) is also sold by the case of six.
Status addPacks(const QSqlDatabase &db)
{
    return Status::from(Sql::run(
        db, "bench packs",
        QStringLiteral("INSERT INTO BaseDetail (Mid, Barcode, Danwei, huanSuan, xiaojia) SELECT "
                       "id, barcode || '6', :unit, :size, price * :size FROM base_table WHERE "
                       "goodsname LIKE 'Item %00'"),
        {{QStringLiteral(":unit"), kPackUnit}, {QStringLiteral(":size"), kPackSize}}));
}

// Two years of sales, 2025-01-01 to 2026-12-31, written day after day as a shop writes them, on
// three terminals, the items spread over the whole catalogue: every 50th line a return, every 7th
// sold half a unit off. Descriptions are the counter's: name, four blanks, unit. Every other line
// of an item with a case is sold by the case: its quantity in units, its price the case's. One
// transaction of multi-row inserts through the C interface.
Status fillLines(const QSqlDatabase &db, int lines)
{
    if (!bench::execNative(db, "BEGIN"))
        return Status::failure(QStringLiteral("BEGIN failed"));
    bench::BatchInsert insert(db,
                              QStringLiteral("INSERT INTO sale_table (barcode, goodsname, number, "
                                             "saleprice, allprice, Taxs, saledate, SaleTime, "
                                             "Memo, PresonSale, ComputerNo, SaleSeries, CashType, "
                                             "StockPrice) VALUES "),
                              14, kInsertRows);
    std::vector<QVariant> days;
    days.reserve(730);
    for (int d = 0; d < 730; ++d)
        days.push_back(sqlDate(QDate(2025, 1, 1).addDays(d)));
    const QVariant time = QStringLiteral("10:00:00");
    const QVariant cashier = QStringLiteral("1");
    const QVariant sale = QStringLiteral("Retail Sale");
    const QVariant saleReturn = QStringLiteral("SaleReturn");
    const QVariant terminals[3] = {QStringLiteral("01"), QStringLiteral("02"),
                                   QStringLiteral("03")};
    for (int i = 1; i <= lines; ++i) {
        const int item = 1 + int((qint64(i % kItems) * 7919) % kItems);
        const bool returned = i % 50 == 0;
        const bool byCase = item % 100 == 0 && i % 2 == 0 && !returned;
        const int units = byCase ? kPackSize : 1;
        const int quantity = returned ? -1 : 1 + i % 5;
        const double price = returned ? -2.5 : 2.5 * units;
        const double amount = returned ? -2.5 : quantity * price - (i % 7 == 0 ? 0.5 : 0);
        const QVariantList row{QStringLiteral("69") + QString::number(10000000 + item).mid(1),
                               QStringLiteral("Item %1    %2")
                                   .arg(item)
                                   .arg(byCase ? kPackUnit : QStringLiteral("pcs")),
                               double(quantity * units),
                               price,
                               amount,
                               0.1,
                               days[size_t((qint64(i) - 1) * 730 / lines)],
                               time,
                               returned ? saleReturn : sale,
                               cashier,
                               terminals[i % 3],
                               QStringLiteral("SA") + QString::number(i),
                               1,
                               1.0};
        if (!insert.add(row))
            return Status::failure(insert.error());
    }
    if (!insert.flush())
        return Status::failure(insert.error());
    if (!bench::execNative(db, "COMMIT"))
        return Status::failure(QStringLiteral("COMMIT failed"));
    return {};
}

// Spreads the items over 100 categories.
Status spreadCategories(const QSqlDatabase &db)
{
    const QStringList spread{
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "100) INSERT INTO ProKind (selfid, Parentid, NameInfo) SELECT CAST(100 + i "
                       "AS VARCHAR(10)), '1', 'Kind ' || CAST(i AS VARCHAR(10)) FROM n"),
        QStringLiteral("UPDATE base_table SET ProKindId = CAST(101 + id % 100 AS VARCHAR(10)) "
                       "WHERE barcode <> '0x00'"),
    };
    for (const QString &text : spread) {
        if (auto done = Sql::run(db, "bench categories", text); !done.ok())
            return fail(done);
    }
    return {};
}

std::unique_ptr<Database> open(const QString &tag, bool sqlite, int lines)
{
    auto made = bench::openDatabase(tag, sqlite);
    if (!made->error.isEmpty())
        return made;
    QSqlDatabase db = QSqlDatabase::database(made->connection);
    QElapsedTimer timer;
    timer.start();
    Status filled = CatalogueBuilder(db).items(kItems);
    if (filled)
        filled = addPacks(db);
    if (filled)
        filled = spreadCategories(db);
    if (filled)
        filled = fillLines(db, lines);
    if (!filled) {
        made->error = filled.error();
        return made;
    }
    made->error = bench::settle(db);
    std::printf("# %d lines written and settled on %s in %.1f s\n", lines,
                sqlite ? "sqlite" : "postgres", double(timer.elapsed()) / 1000);
    std::fflush(stdout);
    bench::runAsDataModule(db);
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

SqlValues periodValues(const ReportPeriod &period)
{
    return {{QStringLiteral(":first"), sqlDate(period.first)},
            {QStringLiteral(":last"), sqlDate(period.last)}};
}

// A list's bare opening: one statement for the count and the footer's sums (its first column the
// count, then the sums in the footer's order), one for the first page, every column of its rows
// read and the cells of the first screen made texts. On PostgreSQL each is planned for the
// period it is run with: a plan kept for every period reads a day's groups in barcode order
// through the whole table. `discount` names the footer column that the
// bare side works out from two sums already read (the gross less the amount), -1 for none.
struct BareList
{
    bench::NativeStatement totals;
    bench::NativeStatement page;
    SqlValues values;
    QList<double> sums;
    qlonglong rows = 0;

    BareList(const QSqlDatabase &db, const QString &totalsText, const QString &pageText,
             SqlValues bound)
        : totals(db, totalsText, bench::Plan::ForValues),
          page(db, pageText, bench::Plan::ForValues), values(std::move(bound))
    {}

    QString error() const { return totals.ok() ? page.error() : totals.error(); }

    bool run()
    {
        if (totals.run(values) != 1) {
            std::printf("# %s\n", qPrintable(error()));
            return false;
        }
        rows = totals.first().value(0).toLongLong();
        sums.clear();
        for (qsizetype i = 1; i < totals.first().size(); ++i)
            sums << totals.first().at(i).toDouble();
        if (page.run(values, kScreenRows) <= 0) {
            std::printf("# %s\n", qPrintable(error()));
            return false;
        }
        return rows > 0;
    }
};

// The figures a list shows: its row count and its footer's sums, in cents.
struct Figures
{
    qlonglong rows = 0;
    QList<qint64> cents;

    bool operator==(const Figures &other) const
    {
        return rows == other.rows && cents == other.cents;
    }
    QString text() const
    {
        QStringList parts{QString::number(rows)};
        for (const qint64 c : cents)
            parts << QString::number(double(c) / 100, 'f', 2);
        return parts.join(u' ');
    }
};

qint64 cents(double value)
{
    return std::llround(value * 100);
}

Figures projectFigures(const QueryModel &model, const GridColumns &columns)
{
    Figures figures{model.totalRows(), {}};
    for (const QString &field : summedFields(columns))
        figures.cents << cents(model.sum(field).value_or(Money()).toDouble());
    return figures;
}

// Both sides once, untimed, their figures compared; false (and an error line) when they differ.
template <typename Project, typename Bare>
bool sameFigures(const char *name, const char *engine, Project project, Bare bare)
{
    auto [projectOk, projectSide] = project();
    auto [bareOk, bareSide] = bare();
    if (!projectOk || !bareOk) {
        std::printf("error %s %s%s\n", name, engine, projectOk ? " bare" : "");
        return false;
    }
    if (!(projectSide == bareSide)) {
        std::printf("error %s %s figures: project %s, bare %s\n", name, engine,
                    qPrintable(projectSide.text()), qPrintable(bareSide.text()));
        return false;
    }
    std::printf("# %s %s figures %s\n", name, engine, qPrintable(projectSide.text()));
    return true;
}

// One list's opening beside its bare statements, after their figures are found the same.
void compareOpening(const QSqlDatabase &db, const char *name, const char *engine, int rounds,
                    const Statement &statement, const GridColumns &columns, BareList &bare,
                    const std::function<Figures(const BareList &)> &bareFigures)
{
    QueryModel model(db, columns);
    if (!sameFigures(
            name, engine,
            [&] {
                const bool opened = openList(model, statement);
                return std::pair{opened, projectFigures(model, columns)};
            },
            [&] {
                const bool read = bare.run();
                return std::pair{read, bareFigures(bare)};
            }))
        return;
    bench::compare(
        name, engine, rounds, [&] { return openList(model, statement); },
        [&] { return bare.run(); });
}

Figures sumsAsRead(const BareList &bare)
{
    Figures figures{bare.rows, {}};
    for (const double sum : bare.sums)
        figures.cents << cents(sum);
    return figures;
}

// The viewer's lines by hand: each line with its item, and the item's case when the description
// ends with the case's unit (four blanks before it), as one join; a line of base units finds no
// case and counts its quantity as stored. The period as the viewer bounds it.
constexpr auto kBareLines = R"(FROM sale_table s JOIN base_table b ON b.barcode = s.barcode
    LEFT JOIN BaseDetail p ON p.Mid = b.id AND p.huanSuan > 0
        AND p.Danwei <> COALESCE(b.unit, '')
        AND length(s.goodsname) >= length(p.Danwei) + 4
        AND substr(s.goodsname, length(s.goodsname) - length(p.Danwei) - 3) = '    ' || p.Danwei
    WHERE s.saledate >= :first AND s.saledate <= :last)";
constexpr auto kBareQuantity = "s.number / COALESCE(p.huanSuan, 1)";
constexpr auto kBareGross = "CASE WHEN s.Memo = 'SaleReturn' THEN -s.number ELSE s.number END * "
                            "s.saleprice / COALESCE(p.huanSuan, 1)";

// Bare viewer: the count, the quantity, gross, tax and amount sums in one pass (the discount's sum
// is the gross's less the amount's), then the first page of the lines in the viewer's order with
// the same computed columns.
std::unique_ptr<BareList> bareViewer(const QSqlDatabase &db, const ReportPeriod &period)
{
    const QString lines = QString::fromLatin1(kBareLines);
    const QString quantity = QString::fromLatin1(kBareQuantity);
    const QString gross = QString::fromLatin1(kBareGross);
    return std::make_unique<BareList>(
        db,
        QStringLiteral("SELECT count(*), sum(%1), sum(%2), sum(s.Taxs), sum(s.allprice) %3")
            .arg(quantity, gross, lines),
        QStringLiteral("SELECT s.*, %1 AS soldNumber, %2 AS Amt, %2 - s.allprice AS zhekou %3 "
                       "ORDER BY s.saledate, s.id LIMIT %4")
            .arg(quantity, gross, lines)
            .arg(QueryModel::pageSize),
        periodValues(period));
}

// The viewer's footer: quantity, total, tax, discount, amount.
Figures viewerFigures(const BareList &bare)
{
    if (bare.sums.size() != 4)
        return {};
    const double gross = bare.sums.at(1);
    const double amount = bare.sums.at(3);
    return {bare.rows,
            {cents(bare.sums.at(0)), cents(gross), cents(bare.sums.at(2)), cents(gross - amount),
             cents(amount)}};
}

// Bare summary: the groups of the period's lines in the catalogue (by barcode and name, the
// daily one also by day, a terminal's only its lines), counted and their amount and tax summed
// in one pass, then the first page of the groups in the list's order.
std::unique_ptr<BareList> bareSummary(const QSqlDatabase &db, SummaryKind kind,
                                      const ReportPeriod &period, const QString &terminal)
{
    const QString groups = kind == SummaryKind::Daily
                               ? QStringLiteral("s.barcode, s.goodsname, s.saledate")
                               : QStringLiteral("s.barcode, s.goodsname");
    SqlValues values = periodValues(period);
    QString where = QStringLiteral("s.saledate >= :first AND s.saledate <= :last");
    if (!terminal.isEmpty()) {
        where += QStringLiteral(" AND s.ComputerNo = :terminal");
        values.append({QStringLiteral(":terminal"), terminal});
    }
    const QString from =
        QStringLiteral("FROM sale_table s JOIN base_table b ON b.barcode = s.barcode WHERE %1 "
                       "GROUP BY %2")
            .arg(where, groups);
    return std::make_unique<BareList>(
        db,
        QStringLiteral("SELECT count(*), sum(g.amount), sum(g.tax) FROM (SELECT sum(s.allprice) "
                       "AS amount, sum(s.Taxs) AS tax %1) g")
            .arg(from),
        QStringLiteral("SELECT %1, sum(s.number), sum(s.allprice), sum(s.Taxs) %2 ORDER BY %1 "
                       "LIMIT %3")
            .arg(groups, from)
            .arg(QueryModel::pageSize),
        values);
}

// Bare category summary: one read of the period's lines grouped by category (the root under the
// name the report gives it), in the category's order, the rows counted and the footer's columns
// summed while they are read, the first screen's cells made texts on the way.
void compareCategorySummary(const QSqlDatabase &db, const char *engine, const ReportPeriod &period)
{
    for (const CategoryReport report : {CategoryReport::Summary, CategoryReport::Income}) {
        const bool summary = report == CategoryReport::Summary;
        const char *name = summary ? "category_summary" : "category_income";
        const GridColumns columns = CategoryReports::list(report).columns;
        QueryModel model(db, columns);
        const auto project = [&] {
            auto sums = OpenCategorySummary(db, report, period);
            return sums.ok() && openList(model, sums.value());
        };
        bench::NativeStatement grouped(
            db,
            QStringLiteral(
                "SELECT c.selfid, CASE WHEN c.NameInfo = 'Categories' THEN 'Other Categories' "
                "ELSE c.NameInfo END, sum(a.number), sum(a.allprice)%1 FROM sale_table a "
                "JOIN base_table b ON b.barcode = a.barcode JOIN ProKind c ON c.selfid = "
                "b.ProKindId WHERE a.saledate >= :first AND a.saledate <= :last GROUP BY "
                "c.selfid, c.NameInfo ORDER BY c.selfid")
                .arg(summary ? QString()
                             : QStringLiteral(", sum(a.allprice - a.number * b.INprice)")),
            bench::Plan::ForValues);
        grouped.sumColumns(summary ? QList<int>{3} : QList<int>{3, 4});
        const SqlValues values = periodValues(period);
        qlonglong rows = 0;
        const auto bare = [&] {
            rows = grouped.run(values, kScreenRows);
            if (rows < 0)
                std::printf("# %s\n", qPrintable(grouped.error()));
            return rows > 0;
        };
        if (!sameFigures(
                name, engine,
                [&] {
                    const bool opened = project();
                    return std::pair{opened, projectFigures(model, columns)};
                },
                [&] {
                    const bool read = bare();
                    Figures figures{rows, {cents(grouped.sum(0))}};
                    if (!summary)
                        figures.cents << cents(grouped.sum(1));
                    return std::pair{read, figures};
                }))
            continue;
        bench::compare(name, engine, kRounds, project, bare);
    }
}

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

const ReportPeriod kMonth{QDate(2026, 6, 1), QDate(2026, 6, 30)};
const ReportPeriod kTwoYears{QDate(2025, 1, 1), QDate(2026, 12, 31)};

void compareSummaries(const QSqlDatabase &db, const char *engine)
{
    const ReportPeriod day{QDate(2026, 6, 15), QDate(2026, 6, 15)};
    const ReportPeriod year{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    const struct
    {
        const char *name;
        SummaryKind kind;
        ReportPeriod period;
        QString terminal;
        int rounds;
    } summaries[] = {
        {"daily_summary", SummaryKind::Daily, day, {}, kRounds},
        {"monthly_summary", SummaryKind::Monthly, kMonth, {}, kLongRounds},
        {"period_summary_terminal", SummaryKind::Period, kMonth, QStringLiteral("02"), kLongRounds},
    };
    for (const auto &s : summaries) {
        const auto bare = bareSummary(db, s.kind, s.period, s.terminal);
        compareOpening(db, s.name, engine, s.rounds,
                       saleSummaryStatement(s.kind, s.period, s.terminal),
                       saleSummaryList(s.kind).columns, *bare, sumsAsRead);
    }
    compareCategorySummary(db, engine, kMonth);

    SaleLineQuery lines;
    lines.period = kMonth;
    const auto bareMonth = bareViewer(db, kMonth);
    compareOpening(db, "viewer_open_month", engine, kLongRounds, lines.statement(),
                   saleLineList().columns, *bareMonth, viewerFigures);

    // The first page alone, a year's against a month's: both sides are the project's own page
    // read, the "bare" one over the month.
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

// Two years of lines, all terminals (the statement adds no terminal condition then), on the
// database of 1,000,000 lines: on the larger one each round would take minutes.
void compareTwoYears(const QSqlDatabase &db, const char *engine)
{
    SaleLineQuery twoYears;
    twoYears.period = kTwoYears;
    const auto bare = bareViewer(db, kTwoYears);
    compareOpening(db, "viewer_open_two_years", engine, kLongRounds, twoYears.statement(),
                   saleLineList().columns, *bare, viewerFigures);
    if (QString::fromLatin1(engine) == QLatin1String("postgres"))
        timeGenericPlan(db, twoYears);
}

// The viewer's month on the large database against the same on the small one, the project's and
// the bare statements' (bench/benchgrowth.h), in 2 blocks of 3 rounds after 5 to warm: on
// PostgreSQL the project's prepared statements keep the plan they settle on after their fifth
// run, as on a till's long-lived connection.
void compareViewerGrowth(const QSqlDatabase &small, const QSqlDatabase &large, const char *engine)
{
    SaleLineQuery month;
    month.period = kMonth;
    const Statement statement = month.statement();
    bench::compareGrowth("viewer_growth", engine, small, large, {2, 5, 3}, [&] {
        auto smallModel = std::make_shared<QueryModel>(small, saleLineList().columns);
        auto largeModel = std::make_shared<QueryModel>(large, saleLineList().columns);
        std::shared_ptr<BareList> bareSmall = bareViewer(small, kMonth);
        std::shared_ptr<BareList> bareLarge = bareViewer(large, kMonth);
        return bench::GrowthWork{
            [smallModel, statement] { return openList(*smallModel, statement); },
            [largeModel, statement] { return openList(*largeModel, statement); },
            [bareSmall] { return bareSmall->run(); },
            [bareLarge] { return bareLarge->run(); },
        };
    });
}

void run()
{
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        const auto small = open(QStringLiteral("reports_small"), sqlite, kSmallLines);
        if (!small->error.isEmpty()) {
            std::printf("error %s: %s\n", engine, qPrintable(small->error));
            continue;
        }
        const auto large = open(QStringLiteral("reports"), sqlite, kLines);
        if (!large->error.isEmpty()) {
            std::printf("error %s: %s\n", engine, qPrintable(large->error));
            continue;
        }
        const QSqlDatabase smallDb = QSqlDatabase::database(small->connection);
        const QSqlDatabase largeDb = QSqlDatabase::database(large->connection);
        compareSummaries(largeDb, engine);
        compareTwoYears(smallDb, engine);
        compareViewerGrowth(smallDb, largeDb, engine);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run();
    return 0;
}
