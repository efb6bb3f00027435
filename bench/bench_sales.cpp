// The till's two hot paths on a shop-sized database: a scanned barcode becoming a bill line, and
// a bill being posted. Each engine gets a catalogue of 100,000 items and 1,000,000 sale lines,
// generated here. PostgreSQL runs when SHOPDESK_PG_PORT names a cluster (scripts/bench starts one).
//
//   build/bench/bench_sales [--benchmark_filter=...]

#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/tdm.h"
#include "core/ui/ui.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/saleentry.h"
#include "sales/ui/tfrm_findprod.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kItems = 100000;
constexpr int kSaleLines = 1000000;

constexpr auto kItemsSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < {COUNT})
    INSERT INTO base_table (barcode, goodsname, unit, INprice, price, Tax1, Tax2, Ypdm, ProKindId)
    SELECT printf('69%011d', i), 'Item ' || i, 'pcs', 1.0, 2.5, 0, 0, 0, '1' FROM n)";
constexpr auto kItemsPostgres = R"(INSERT INTO base_table (barcode, goodsname, unit, INprice,
    price, Tax1, Tax2, Ypdm, ProKindId)
    SELECT '69' || lpad(i::text, 11, '0'), 'Item ' || i, 'pcs', 1.0, 2.5, 0, 0, 0, '1'
    FROM generate_series(1, {COUNT}) AS i)";
constexpr auto kSalesSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < {COUNT})
    INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, saledate, Memo,
    PresonSale, SaleSeries, ComputerNo, ShangZhuan, CashType, GuidSign)
    SELECT printf('69%011d', 1 + i % {ITEMS}), 'Item', 1, 2.5, 2.5,
    date('2026-01-01', '+' || (i / 3000) || ' days'), 'Retail Sale', '1',
    printf('SA01%05d', 1 + i % 3000), '01', 1, 1, printf('{%d}', i) FROM n)";
constexpr auto kSalesPostgres = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, saledate, Memo, PresonSale, SaleSeries, ComputerNo, ShangZhuan, CashType, GuidSign)
    SELECT '69' || lpad((1 + i % {ITEMS})::text, 11, '0'), 'Item', 1, 2.5, 2.5,
    DATE '2026-01-01' + (i / 3000), 'Retail Sale', '1', 'SA01' || lpad((1 + i % 3000)::text, 5, '0'),
    '01', 1, 1, '{' || i || '}' FROM generate_series(1, {COUNT}) AS i)";

struct Shop
{
    std::unique_ptr<TDM> dm;
    QTemporaryDir dir;
    QString error;
};

void fill(TDM &dm, bool sqlite, QString *error, int itemCount = kItems, int saleLines = kSaleLines)
{
    Transaction transaction(dm.MainConn());
    // The statements hold printf patterns, so the counts go in by name, not with arg().
    QStringList statements{QString::fromUtf8(sqlite ? kItemsSqlite : kItemsPostgres)
                               .replace(QLatin1String("{COUNT}"), QString::number(itemCount))};
    if (saleLines > 0)
        statements << QString::fromUtf8(sqlite ? kSalesSqlite : kSalesPostgres)
                          .replace(QLatin1String("{COUNT}"), QString::number(saleLines))
                          .replace(QLatin1String("{ITEMS}"), QString::number(itemCount));
    for (const QString &statement : statements) {
        if (auto done = Sql::run(dm.MainConn(), "bench data", statement); !done.ok()) {
            *error = done.error();
            return;
        }
    }
    if (auto committed = transaction.commit(); !committed)
        *error = committed.error();
    (void)Sql::run(dm.MainConn(), "analyze", QStringLiteral("ANALYZE"));
}

Shop *makeSqliteShop(int itemCount, int saleLines)
{
    auto *s = new Shop;
    const QString path = s->dir.filePath(QStringLiteral("Torvel.db"));
    if (auto made = Schema::createSqliteFile(path); !made) {
        s->error = made.error();
        return s;
    }
    s->dm = std::make_unique<TDM>();
    if (auto connected = s->dm->ConnectDatabase(path, {}, QStringLiteral("1"), {}, {});
        !connected) {
        s->error = connected.error();
        return s;
    }
    fill(*s->dm, true, &s->error, itemCount, saleLines);
    return s;
}

Shop *sqliteShop()
{
    static Shop *shop = makeSqliteShop(kItems, kSaleLines);
    return shop;
}

Shop *makePostgresShop(const QString &name, int itemCount, int saleLines)
{
    auto *s = new Shop;
    if (!qEnvironmentVariableIsSet("SHOPDESK_PG_PORT")) {
        s->error = QStringLiteral("SHOPDESK_PG_PORT is not set");
        return s;
    }
    const QString host = QStringLiteral("127.0.0.1:") + qEnvironmentVariable("SHOPDESK_PG_PORT");
    {
        TDM admin;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench-admin");
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            s->error = db.lastError().text();
            return s;
        }
        (void)Sql::run(db, "drop", QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        if (auto made = Sql::run(db, "create", QStringLiteral("CREATE DATABASE %1").arg(name));
            !made.ok()) {
            s->error = made.error();
            return s;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-admin");
    s->dm = std::make_unique<TDM>();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench-schema");
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(name);
        if (!db.open() || !Schema::apply(db, Engine::Postgres).ok()) {
            s->error = QStringLiteral("Cannot create the schema.");
            return s;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-schema");
    if (auto connected =
            s->dm->ConnectDatabase(host, name, QStringLiteral("0"), {}, QStringLiteral("postgres"));
        !connected) {
        s->error = connected.error();
        return s;
    }
    fill(*s->dm, false, &s->error, itemCount, saleLines);
    return s;
}

Shop *postgresShop()
{
    static Shop *shop = makePostgresShop(QStringLiteral("shopdesk_bench"), kItems, kSaleLines);
    return shop;
}

Shop *shopFor(int engine)
{
    return engine == 0 ? sqliteShop() : postgresShop();
}

void BM_BarcodeToLine(benchmark::State &state)
{
    Shop *shop = shopFor(int(state.range(0)));
    if (!shop->error.isEmpty()) {
        state.SkipWithError(qPrintable(shop->error));
        return;
    }
    PosOptions options;
    Bill bill(options);
    SaleEntry entry(shop->dm->MainConn(), bill, options);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> item(1, kItems);
    for (auto _ : state) {
        const QString code = QStringLiteral("69%1").arg(item(random), 11, 10, QLatin1Char('0'));
        const EntryResult result = entry.run(code);
        if (!result.lineAdded) {
            state.SkipWithError(qPrintable(result.message));
            return;
        }
        if (bill.count() >= 100) {
            state.PauseTiming();
            bill.clearScreen();
            state.ResumeTiming();
        }
    }
    state.SetLabel(shop == sqliteShop() ? "sqlite" : "postgres");
}

void BM_PostBill(benchmark::State &state)
{
    Shop *shop = shopFor(int(state.range(0)));
    if (!shop->error.isEmpty()) {
        state.SkipWithError(qPrintable(shop->error));
        return;
    }
    Bill bill;
    for (int i = 0; i < state.range(1); ++i) {
        NewLine line;
        line.barcode = QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0'));
        line.goodsname = QStringLiteral("Item");
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("2.50");
        line.LineStockPrice = QStringLiteral("1");
        (void)bill.addLine(line);
    }
    Checkout checkout(shop->dm->MainConn());
    for (auto _ : state) {
        SaleContext context;
        context.user = QStringLiteral("1");
        context.computerMark = QStringLiteral("09");
        context.now = QDateTime::currentDateTime();
        if (auto posted = checkout.post(bill, context); !posted) {
            state.SkipWithError(qPrintable(posted.error()));
            return;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "postgres");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Work> double microseconds(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// The bare work of the finder's opening: its first page read with one plain statement.
constexpr auto kBareFirstPage = R"(SELECT barcode, goodsname, unit, guige, id, ProKindId
    FROM base_table WHERE barcode <> '0x00' ORDER BY barcode, id LIMIT 200)";

// The finder opening on catalogues of three sizes: its first page through the logic layer, and
// the whole window (shown and its category tree filled), each against the bare first page. The
// shop is made here and dropped afterwards, since every shop's data module holds the one main
// connection.
void BM_FinderOpening(benchmark::State &state)
{
    const bool sqlite = state.range(0) == 0;
    const int itemCount = int(state.range(1));
    std::unique_ptr<Shop> shop(
        sqlite ? makeSqliteShop(itemCount, 0)
               : makePostgresShop(QStringLiteral("shopdesk_bench_finder_%1").arg(itemCount),
                                  itemCount, 0));
    if (!shop->error.isEmpty()) {
        state.SkipWithError(qPrintable(shop->error));
        return;
    }
    const QSqlDatabase db = shop->dm->MainConn();
    GoodsFinder finder(db);
    LogUi ui;
    std::vector<double> page, window, bare;
    qsizetype rows = 0;
    for (auto _ : state) {
        auto firstPage = [&] {
            FinderGoodsModel model;
            (void)model.start([&](const std::optional<FinderGoods> &after) {
                return finder.goodsPage({}, after, 200);
            });
            rows = model.rowCount();
        };
        auto openWindow = [&] {
            TFrm_FindProd form(*shop->dm, ui);
            form.show();
            rows = form.model()->rowCount();
            form.close();
        };
        auto bareFirstPage = [&] {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            (void)query.exec(QString::fromUtf8(kBareFirstPage));
            qsizetype read = 0;
            while (query.next()) {
                benchmark::DoNotOptimize(query.value(0).toString());
                benchmark::DoNotOptimize(query.value(1).toString());
                benchmark::DoNotOptimize(query.value(2).toString());
                benchmark::DoNotOptimize(query.value(3).toString());
                benchmark::DoNotOptimize(query.value(4).toLongLong());
                benchmark::DoNotOptimize(query.value(5).toString());
                ++read;
            }
            rows = read;
        };
        // Alternated, so a drift of the machine weighs on both sides alike.
        if (page.size() % 2) {
            bare.push_back(microseconds(bareFirstPage));
            page.push_back(microseconds(firstPage));
            window.push_back(microseconds(openWindow));
        } else {
            window.push_back(microseconds(openWindow));
            page.push_back(microseconds(firstPage));
            bare.push_back(microseconds(bareFirstPage));
        }
    }
    if (rows != 200) {
        state.SkipWithError("The first page is not 200 items.");
        return;
    }
    const char *engine = sqlite ? "sqlite" : "postgres";
    const double bareMedian = median(bare);
    std::printf("ratio finder_first_page_%d %s %.2f\n", itemCount, engine,
                median(page) / bareMedian);
    std::printf("ratio finder_window_%d %s %.2f\n", itemCount, engine, median(window) / bareMedian);
    std::fflush(stdout);
    state.counters["page_us"] = median(page);
    state.counters["window_us"] = median(window);
    state.counters["bare_us"] = bareMedian;
    state.SetLabel(engine);
}

} // namespace

BENCHMARK(BM_BarcodeToLine)->ArgNames({"engine"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostBill)
    ->ArgNames({"engine", "lines"})
    ->ArgsProduct({{0, 1}, {1, 10, 100}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderOpening)
    ->ArgNames({"engine", "items"})
    ->ArgsProduct({{0, 1}, {1000, 100000, 1000000}})
    ->Iterations(41)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The finder's window is opened without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
