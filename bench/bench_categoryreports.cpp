// The category summaries over a year of 2,000,000 sale lines of 100,000 items in 100 categories:
// the list's opening (its count and footer sums, its field names and first screen) against the
// bare grouped statement read to its end, alternating the two; prints
// "ratio category_summary ENGINE VALUE" and "ratio category_income ENGINE VALUE". PostgreSQL runs
// when SHOPDESK_PG_PORT names a running cluster (SHOPDESK_PG_HOST, SHOPDESK_PG_USER as in the
// tests).

#include "bench/benchcompare.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/ui/querymodel.h"
#include "reports/categoryreports.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRounds = 9;
constexpr int kItems = 100000;
constexpr int kLines = 2000000;
// Both sides must come back with exactly this many rows for a round to count as done.
constexpr int kGroups = 101; // 100 categories and the root, where the concessions belong

// Kinds 101 to 200, each under parent '1'; items point at them by text id.
constexpr auto kKindsSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < 100) INSERT INTO ProKind (selfid, Parentid, NameInfo)
    SELECT CAST(100 + i AS TEXT), '1', 'Kind ' || i FROM n)";
constexpr auto kKindsPostgres = R"(INSERT INTO ProKind (selfid, Parentid, NameInfo)
    SELECT CAST(100 + i AS TEXT), '1', 'Kind ' || i FROM generate_series(1, 100) AS i)";
// Items B1 to B100000 share a category in runs of ten: i 1 to 9 go to 101, 10 to 19 to 102, 990 to
// 999 to 200, and from 1000 the cycle starts again at 101, so each of the 100 kinds ends with
// 1,000 items.
constexpr auto kItemsSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < :count) INSERT INTO base_table (barcode, goodsname, unit, number, INprice, price,
    ProKindId) SELECT 'B' || i, 'Item ' || i, 'pcs', 0, i % 50 + 1, i % 50 + 2,
    CAST(101 + (i / 10) % 100 AS TEXT) FROM n)";
constexpr auto kItemsPostgres = R"(INSERT INTO base_table (barcode, goodsname, unit, number,
    INprice, price, ProKindId) SELECT 'B' || i, 'Item ' || i, 'pcs', 0, i % 50 + 1, i % 50 + 2,
    CAST(101 + (i / 10) % 100 AS TEXT) FROM generate_series(1, :count) AS i)";
// A year of lines; every twentieth a return, every tenth a concession.
constexpr auto kLinesSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < :count) INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice,
    saledate, Memo, PresonSale, ComputerNo)
    SELECT CASE WHEN i % 10 = 0 AND i % 20 <> 0 THEN '0x00' ELSE 'B' || (i % :items + 1) END, 'x',
    CASE WHEN i % 20 = 0 THEN -1 ELSE 1 END, 2.5, CASE WHEN i % 20 = 0 THEN -2.5 ELSE 2.5 END,
    date('2026-01-01', '+' || (i % 365) || ' days'),
    CASE WHEN i % 20 = 0 THEN 'SaleReturn' WHEN i % 10 = 0 THEN 'Rounding' ELSE 'Retail Sale' END,
    '1', '01' FROM n)";
// Same rows as the SQLite form: line i names item i % 100000 + 1, so i = 20 is a return of B21
// with number -1 and allprice -2.5, i = 10 carries a barcode no item has and Memo 'Rounding', and
// the sale dates cycle through 365 days from the first of the year.
constexpr auto kLinesPostgres = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, saledate, Memo, PresonSale, ComputerNo)
    SELECT CASE WHEN i % 10 = 0 AND i % 20 <> 0 THEN '0x00' ELSE 'B' || (i % :items + 1) END, 'x',
    CASE WHEN i % 20 = 0 THEN -1 ELSE 1 END, 2.5, CASE WHEN i % 20 = 0 THEN -2.5 ELSE 2.5 END,
    DATE '2026-01-01' + (i % 365),
    CASE WHEN i % 20 = 0 THEN 'SaleReturn' WHEN i % 10 = 0 THEN 'Rounding' ELSE 'Retail Sale' END,
    '1', '01' FROM generate_series(1, :count) AS i)";

// Holds the temporary folder, the named connection and the first error met while building; open()
// hands it back even on failure, with error set.
struct Shop
{
    QTemporaryDir dir;
    QString connection;
    QString error;
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    ~Shop()
    {
        if (connection.isEmpty())
            return;
        {
            // The handle lives only in this block, so no copy of the connection is alive when
            // removeDatabase runs.
            QSqlDatabase open = db();
            Sql::forgetStatements(open);
            open.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
};

// Only configures the connection; callers open it.
QSqlDatabase postgres(const QString &connection, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
    db.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
    db.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
    db.setDatabaseName(database);
    return db;
}

Status fill(const QSqlDatabase &db, bool sqlite)
{
    const SqlValues items{{QStringLiteral(":count"), kItems}};
    const SqlValues lines{{QStringLiteral(":count"), kLines}, {QStringLiteral(":items"), kItems}};
    // Kinds, items and lines go in that order because lines name items by barcode and items name
    // kinds by id; ANALYZE runs last so the planner has statistics on the full tables before any
    // round is timed.
    const QList<QPair<const char *, SqlValues>> steps{
        {sqlite ? kKindsSqlite : kKindsPostgres, {}},
        {sqlite ? kItemsSqlite : kItemsPostgres, items},
        {sqlite ? kLinesSqlite : kLinesPostgres, lines},
        {"ANALYZE", {}},
    };
    // Stops at the first failing step and returns its error.
    for (const auto &[text, values] : steps) {
        if (auto done = Sql::run(db, "bench fill", QString::fromUtf8(text), values); !done.ok())
            return fail(done.error());
    }
    return {};
}

std::unique_ptr<Shop> open(bool sqlite)
{
    auto shop = std::make_unique<Shop>();
    shop->connection = sqlite ? QStringLiteral("bench-sqlite") : QStringLiteral("bench-postgres");
    const QString name = QStringLiteral("shopdesk_bench_categoryreports");
    QSqlDatabase db;
    if (sqlite) {
        const QString path = shop->dir.filePath(QStringLiteral("Torvel.db"));
        if (auto created = Schema::createSqliteFile(path); !created) {
            shop->error = created.error();
            return shop;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), shop->connection);
        db.setDatabaseName(path);
    } else {
        {
            QSqlDatabase admin =
                postgres(QStringLiteral("bench-admin"), QStringLiteral("postgres"));
            if (!admin.open()) {
                shop->error = admin.lastError().text();
                return shop;
            }
            (void)Sql::run(admin, "drop", QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            (void)Sql::run(admin, "create", QStringLiteral("CREATE DATABASE %1").arg(name));
            admin.close();
        }
        // The admin handle went out of scope with the block above, so its connection can be
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
        db = postgres(shop->connection, name);
    }
    if (!db.open()) {
        shop->error = db.lastError().text();
        return shop;
    }
    // Only the PostgreSQL database gets Schema::apply; the SQLite file comes from
    // Schema::createSqliteFile.
    if (!sqlite) {
        if (auto applied = Schema::apply(db, Engine::Postgres); !applied) {
            shop->error = applied.error();
            return shop;
        }
    }
    if (auto filled = fill(db, sqlite); !filled)
        shop->error = filled.error();
    return shop;
}

void compare(const Shop &shop, const char *engine, CategoryReport report, const char *name)
{
    const QSqlDatabase db = shop.db();
    const ReportPeriod period{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    const Statement statement = CategoryReports::summary(report, period);
    QueryModel model(db, CategoryReports::columns(report));
    // Prepared once outside the rounds and forward only, so each bare round just binds, executes
    // and walks the rows without keeping them.
    QSqlQuery bare(db);
    bare.setForwardOnly(true);
    if (!bare.prepare(statement.text())) {
        std::printf("error %s %s: %s\n", name, engine, qPrintable(bare.lastError().text()));
        return;
    }
    bench::compare(
        name, engine, kRounds,
        [&] {
            // What the window does on opening: the groups into the work table, the list with its
            // footer, then the first screen.
            auto summary = OpenCategorySummary(db, report, period);
            if (!summary.ok()) {
                std::printf("# %s\n", qPrintable(summary.error()));
                return false;
            }
            if (auto opened = model.setStatement(summary.value()); !opened.ok()) {
                std::printf("# %s\n", qPrintable(opened.error()));
                return false;
            }
            // The model must report all 101 groups and a first row, or the round counts as failed.
            if (model.totalRows() != kGroups || model.rowValues(0).isEmpty()) {
                std::printf("# %lld groups\n", model.totalRows());
                return false;
            }
            return true;
        },
        [&] {
            for (const auto &[key, value] : statement.values())
                bare.bindValue(key, value);
            if (!bare.exec())
                return false;
            int rows = 0;
            while (bare.next())
                ++rows;
            // Releases the result so the next round's exec starts fresh on the same prepared
            // query.
            bare.finish();
            return rows == kGroups;
        });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A setup that fails prints its error and skips that engine's reports, not the whole run.
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        // The shop lives for one iteration, so its connection is closed and removed before the
        // next engine's is made.
        const auto shop = open(sqlite);
        if (!shop->error.isEmpty()) {
            std::printf("error category reports %s: %s\n", engine, qPrintable(shop->error));
            continue;
        }
        // Both reports read the same filled database.
        compare(*shop, engine, CategoryReport::Summary, "category_summary");
        compare(*shop, engine, CategoryReport::Income, "category_income");
    }
    return 0;
}
