// The till's two hot paths on a shop-sized database: a scanned barcode becoming a bill line, and
// a bill being posted. Each engine gets a catalogue of 100,000 items and 1,000,000 sale lines,
// generated here. PostgreSQL runs when SHOPDESK_PG_PORT names a cluster (scripts/bench starts one).
//
//   build/bench/bench_sales [--benchmark_filter=...]

#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/tdm.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/saleentry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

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

void fill(TDM &dm, bool sqlite, QString *error)
{
    Transaction transaction(dm.MainConn());
    // The statements hold printf patterns, so the counts go in by name, not with arg().
    const QString items = QString::fromUtf8(sqlite ? kItemsSqlite : kItemsPostgres)
                              .replace(QLatin1String("{COUNT}"), QString::number(kItems));
    const QString sales = QString::fromUtf8(sqlite ? kSalesSqlite : kSalesPostgres)
                              .replace(QLatin1String("{COUNT}"), QString::number(kSaleLines))
                              .replace(QLatin1String("{ITEMS}"), QString::number(kItems));
    for (const QString &statement : {items, sales}) {
        if (auto done = Sql::run(dm.MainConn(), "bench data", statement); !done.ok()) {
            *error = done.error();
            return;
        }
    }
    if (auto committed = transaction.commit(); !committed)
        *error = committed.error();
    (void)Sql::run(dm.MainConn(), "analyze", QStringLiteral("ANALYZE"));
}

Shop *sqliteShop()
{
    static Shop *shop = [] {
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
        fill(*s->dm, true, &s->error);
        return s;
    }();
    return shop;
}

Shop *postgresShop()
{
    static Shop *shop = [] {
        auto *s = new Shop;
        if (!qEnvironmentVariableIsSet("SHOPDESK_PG_PORT")) {
            s->error = QStringLiteral("SHOPDESK_PG_PORT is not set");
            return s;
        }
        const QString host =
            QStringLiteral("127.0.0.1:") + qEnvironmentVariable("SHOPDESK_PG_PORT");
        const QString name = QStringLiteral("shopdesk_bench");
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
        if (auto connected = s->dm->ConnectDatabase(host, name, QStringLiteral("0"), {},
                                                    QStringLiteral("postgres"));
            !connected) {
            s->error = connected.error();
            return s;
        }
        fill(*s->dm, false, &s->error);
        return s;
    }();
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

// Side by side with the bare statements: each round times a batch of the project's path and a
// batch of the bare work on the same data, alternating, and the medians are compared.

constexpr int kRounds = 41;

double median(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return double(samples[samples.size() / 2]);
}

template <typename Project, typename Bare>
void compare(const char *name, const char *engine, int batch, Project project, Bare bare)
{
    std::vector<qint64> mine;
    std::vector<qint64> theirs;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        for (int i = 0; i < batch; ++i)
            project();
        mine.push_back(timer.nsecsElapsed());
        timer.start();
        for (int i = 0; i < batch; ++i)
            bare();
        theirs.push_back(timer.nsecsElapsed());
    }
    std::printf("ratio %s %s %.2f\n", name, engine, median(mine) / median(theirs));
    std::fflush(stdout);
}

// The item and its dated price, read by one statement prepared once.
constexpr auto kBareItem = R"(SELECT b.id, b.barcode, b.goodsname, b.unit, b.INprice, b.price,
    b.Tax1, b.Tax2, b.Ypdm, p.TypePrice, p.Tprice
    FROM base_table b LEFT JOIN CtmemberPrice p ON p.Auid = (SELECT min(Auid) FROM CtmemberPrice
    WHERE BeginDate <= :d1 AND EndDate >= :d2 AND Barcode = :p)
    WHERE b.barcode = :b)";

constexpr auto kBareLine = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, GuidSign,
    ShangZhuan, ComputerNo, SaleSeries, CashType, StockPrice)
    VALUES (:barcode, :goodsname, :number, :saleprice, :allprice, :taxs, :saledate, :saletime,
    :memo, :user, :jinshouren, :member, :guid, 1, :computer, :series, :cashtype, :stockprice))";

void compareBarcodeToLine(Shop *shop, const char *engine)
{
    const QSqlDatabase db = shop->dm->MainConn();
    PosOptions options;
    Bill bill(options);
    SaleEntry entry(db, bill, options);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> item(1, kItems);
    const auto code = [&] {
        return QStringLiteral("69%1").arg(item(random), 11, 10, QLatin1Char('0'));
    };
    QSqlQuery bare(db);
    bare.setForwardOnly(true);
    if (!bare.prepare(QString::fromUtf8(kBareItem))) {
        std::printf("# bare item statement: %s\n", qPrintable(bare.lastError().text()));
        return;
    }
    compare(
        "barcode_to_line", engine, 50,
        [&] {
            (void)entry.run(code());
            if (bill.count() >= 100)
                bill.clearScreen();
        },
        [&] {
            const QString c = code();
            const QVariant today = sqlDate(QDate::currentDate());
            bare.bindValue(QStringLiteral(":d1"), today);
            bare.bindValue(QStringLiteral(":d2"), today);
            bare.bindValue(QStringLiteral(":p"), c);
            bare.bindValue(QStringLiteral(":b"), c);
            bare.exec();
            while (bare.next())
                benchmark::DoNotOptimize(bare.value(2));
            bare.finish();
        });
}

void comparePosting(Shop *shop, const char *engine, int lines)
{
    const QSqlDatabase db = shop->dm->MainConn();
    Bill bill;
    for (int i = 0; i < lines; ++i) {
        NewLine line;
        line.barcode = QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0'));
        line.goodsname = QStringLiteral("Item");
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("2.50");
        line.LineStockPrice = QStringLiteral("1");
        (void)bill.addLine(line);
    }
    Checkout checkout(db);
    QSqlQuery bare(db);
    if (!bare.prepare(QString::fromUtf8(kBareLine))) {
        std::printf("# bare line statement: %s\n", qPrintable(bare.lastError().text()));
        return;
    }
    qlonglong guid = 0;
    const QByteArray name = "post_" + QByteArray::number(lines) + "_lines";
    compare(
        name.constData(), engine, 5,
        [&] {
            SaleContext context;
            context.user = QStringLiteral("1");
            context.computerMark = QStringLiteral("09");
            context.now = QDateTime::currentDateTime();
            (void)checkout.post(bill, context);
        },
        [&] {
            QSqlDatabase conn = db;
            conn.transaction();
            const QDateTime now = QDateTime::currentDateTime();
            for (int i = 0; i < lines; ++i) {
                bare.bindValue(QStringLiteral(":barcode"),
                               QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0')));
                bare.bindValue(QStringLiteral(":goodsname"), QStringLiteral("Item"));
                bare.bindValue(QStringLiteral(":number"), 1);
                bare.bindValue(QStringLiteral(":saleprice"), 2.5);
                bare.bindValue(QStringLiteral(":allprice"), 2.5);
                bare.bindValue(QStringLiteral(":taxs"), 0);
                bare.bindValue(QStringLiteral(":saledate"), sqlDate(now.date()));
                bare.bindValue(QStringLiteral(":saletime"),
                               now.time().toString(QStringLiteral("HH:mm:ss")));
                bare.bindValue(QStringLiteral(":memo"), QStringLiteral("Retail Sale"));
                bare.bindValue(QStringLiteral(":user"), QStringLiteral("1"));
                bare.bindValue(QStringLiteral(":jinshouren"), QStringLiteral(""));
                bare.bindValue(QStringLiteral(":member"), 0);
                bare.bindValue(QStringLiteral(":guid"), QStringLiteral("{bare-%1}").arg(++guid));
                bare.bindValue(QStringLiteral(":computer"), QStringLiteral("08"));
                bare.bindValue(QStringLiteral(":series"), QStringLiteral("SA0800001"));
                bare.bindValue(QStringLiteral(":cashtype"), 1);
                bare.bindValue(QStringLiteral(":stockprice"), 1.0);
                bare.exec();
            }
            conn.commit();
        });
}

void runComparisons()
{
    for (int engine = 0; engine < 2; ++engine) {
        Shop *shop = shopFor(engine);
        const char *name = engine == 0 ? "sqlite" : "postgres";
        if (!shop->error.isEmpty()) {
            std::printf("# %s: %s\n", name, qPrintable(shop->error));
            continue;
        }
        compareBarcodeToLine(shop, name);
        for (int lines : {1, 10, 100})
            comparePosting(shop, name, lines);
    }
}

} // namespace

BENCHMARK(BM_BarcodeToLine)->ArgNames({"engine"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostBill)
    ->ArgNames({"engine", "lines"})
    ->ArgsProduct({{0, 1}, {1, 10, 100}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // --compare prints the ratios against the bare statements instead of the benchmarks.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--compare") == 0) {
            runComparisons();
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
