// The till's two hot paths on a shop-sized database: a scanned barcode becoming a bill line, and
// a bill being posted. Each engine gets a catalogue of 100,000 items and 1,000,000 sale lines,
// generated here. PostgreSQL runs when SHOPDESK_PG_HOST, SHOPDESK_PG_PORT and SHOPDESK_PG_USER
// name a running cluster (start one with fsync=off, as scripts/test does).
//
//   build/bench/bench_sales [--compare] [--benchmark_filter=...]

#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchnative.h"
#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/goods/finder.h"
#include "core/helpers.h"
#include "core/tdm.h"
#include "core/ui/querymodel.h"
#include "core/ui/tfrm_findprod.h"
#include "core/ui/ui.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/saleentry.h"

#include <QApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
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

const char *engineName(int engine)
{
    return engine == 0 ? "sqlite" : "postgres";
}

// Every data module holds the one connection named "MainConn": a second shop would take it over
// from the first, whose statements would then run on the other engine. So one shop lives at a
// time, and each section checks that its connection is the engine it names.
std::unique_ptr<Shop> &liveShop()
{
    static std::unique_ptr<Shop> shop;
    return shop;
}

QString wrongEngine(const QSqlDatabase &db, int engine)
{
    if (!db.isOpen())
        return QStringLiteral("The %1 shop has no open connection.").arg(engineName(engine));
    if (Dialect::of(db).isSqlite() != (engine == 0))
        return QStringLiteral("The %1 section runs on the other engine.").arg(engineName(engine));
    return {};
}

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

// The shop of one engine, made (and the other one dropped) when the engine changes.
Shop *shopFor(int engine)
{
    static int liveEngine = -1;
    std::unique_ptr<Shop> &shop = liveShop();
    if (!shop || liveEngine != engine) {
        shop.reset();
        shop.reset(engine == 0
                       ? makeSqliteShop(kItems, kSaleLines)
                       : makePostgresShop(QStringLiteral("shopdesk_bench"), kItems, kSaleLines));
        liveEngine = engine;
    }
    if (shop->error.isEmpty() && shop->dm)
        shop->error = wrongEngine(shop->dm->MainConn(), engine);
    return shop.get();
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
    state.SetLabel(engineName(int(state.range(0))));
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
    state.SetLabel(engineName(int(state.range(0))));
}

// Side by side with the bare work: each round times a batch of the project's path and a batch of
// the bare work on the same data, the order alternating, and the per-round ratios give the
// median.

constexpr int kRounds = 41;

// Each sale line's GuidSign, made as the till makes it. The column is indexed: random keys land
// all over an index of a million rows, where keys counted up would all go to its last page, so a
// bare side that counted would write less than the till does.
QByteArray lineGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
}

// `batch` runs of a side as one timed piece; false when any of them failed.
template <typename Side> auto batched(int batch, Side &side)
{
    return [batch, &side] {
        bool ok = true;
        for (int i = 0; i < batch; ++i)
            ok = side() && ok;
        return ok;
    };
}

template <typename Project, typename Bare>
void compare(const char *name, const char *engine, int batch, Project project, Bare bare)
{
    bench::compare(name, engine, kRounds, batched(batch, project), batched(batch, bare));
}

// The bare work goes through the engines' own C interfaces on the same connection (the sqlite3
// and PGconn handles under QtSql): each statement prepared once, its values bound and every column
// read.
namespace native {

constexpr auto kItemSqlite = R"(SELECT b.id, b.barcode, b.goodsname, b.unit, b.INprice, b.price,
    b.Tax1, b.Tax2, b.Ypdm, p.TypePrice, p.Tprice, p.Auid
    FROM base_table b LEFT JOIN CtmemberPrice p ON p.Auid = (SELECT min(Auid) FROM CtmemberPrice
    WHERE BeginDate <= ?1 AND EndDate >= ?1 AND Barcode = ?2)
    WHERE b.barcode = ?2 ORDER BY b.id)";
constexpr auto kItemPostgres = R"(SELECT b.id, b.barcode, b.goodsname, b.unit, b.INprice, b.price,
    b.Tax1, b.Tax2, b.Ypdm, p.TypePrice, p.Tprice, p.Auid
    FROM base_table b LEFT JOIN CtmemberPrice p ON p.Auid = (SELECT min(Auid) FROM CtmemberPrice
    WHERE BeginDate <= $1 AND EndDate >= $1 AND Barcode = $2)
    WHERE b.barcode = $2 ORDER BY b.id)";
constexpr auto kMaxSeriesSqlite = R"(SELECT SaleSeries FROM sale_table
    WHERE saledate = ?1 AND SaleSeries >= ?2 AND SaleSeries < ?3
    ORDER BY SaleSeries DESC LIMIT 1)";
constexpr auto kMaxSeriesPostgres = R"(SELECT SaleSeries FROM sale_table
    WHERE saledate = $1 AND SaleSeries >= $2 AND SaleSeries < $3
    ORDER BY SaleSeries DESC LIMIT 1)";
constexpr auto kLockPostgres = R"(SELECT pg_advisory_xact_lock(1397704014, hashtext($1)))";
constexpr auto kLineSqlite = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, GuidSign,
    ShangZhuan, ComputerNo, SaleSeries, CashType, StockPrice)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 1, ?14, ?15, ?16, ?17))";
constexpr auto kLinePostgres = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, GuidSign,
    ShangZhuan, ComputerNo, SaleSeries, CashType, StockPrice)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, 1, $14, $15, $16, $17))";

template <typename Handle> Handle *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    return *static_cast<Handle *const *>(handle.constData());
}

// Every column of the current row, read as the engine holds it.
void readRow(sqlite3_stmt *statement)
{
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
            break;
        case SQLITE_NULL:
            break;
        default:
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(statement, c));
        }
    }
}

void bindText(sqlite3_stmt *statement, int index, const QByteArray &text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

bool execSqlite(sqlite3 *handle, const char *statement)
{
    return sqlite3_exec(handle, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool execPostgres(PGconn *connection, const char *statement)
{
    PGresult *result = PQexec(connection, statement);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

// Runs a prepared PostgreSQL statement with text values and reads every column of every row.
bool runPostgres(PGconn *connection, const char *name, const std::vector<QByteArray> &values)
{
    std::vector<const char *> pointers;
    pointers.reserve(values.size());
    for (const QByteArray &value : values)
        pointers.push_back(value.constData());
    PGresult *result = PQexecPrepared(connection, name, int(pointers.size()), pointers.data(),
                                      nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    for (int row = 0; ok && row < PQntuples(result); ++row) {
        for (int c = 0; c < PQnfields(result); ++c) {
            benchmark::DoNotOptimize(PQgetvalue(result, row, c));
            benchmark::DoNotOptimize(PQgetlength(result, row, c));
        }
    }
    PQclear(result);
    return ok;
}

bool preparePostgres(PGconn *connection, const char *name, const char *statement)
{
    PGresult *result = PQprepare(connection, name, statement, 0, nullptr);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
        std::printf("# %s: %s\n", name, PQerrorMessage(connection));
    PQclear(result);
    return ok;
}

QByteArray itemCode(int item)
{
    return QStringLiteral("69%1").arg(item, 11, 10, QLatin1Char('0')).toLatin1();
}

// A scanned barcode becoming a bill line. Bare: the item with its dated price read by one
// statement, every column, as the till reads it.
void compareScan(Shop *shop, const char *engine)
{
    const QSqlDatabase db = shop->dm->MainConn();
    const bool sqlite = Dialect::of(db).isSqlite();
    PosOptions options;
    Bill bill(options);
    SaleEntry entry(db, bill, options);
    std::mt19937 random(13);
    std::uniform_int_distribution<int> item(1, kItems);
    sqlite3_stmt *statement = nullptr;
    if (sqlite && sqlite3_prepare_v2(handleOf<sqlite3>(db), kItemSqlite, -1, &statement, nullptr) !=
                      SQLITE_OK) {
        std::printf("error barcode_to_line %s bare: %s\n", engine,
                    sqlite3_errmsg(handleOf<sqlite3>(db)));
        return;
    }
    if (!sqlite && !preparePostgres(handleOf<PGconn>(db), "bare_scan", kItemPostgres))
        return;
    compare(
        "barcode_to_line", engine, 50,
        [&] {
            const EntryResult added = entry.run(QString::fromLatin1(itemCode(item(random))));
            if (bill.count() >= 100)
                bill.clearScreen();
            return added.lineAdded;
        },
        [&] {
            const QByteArray code = itemCode(item(random));
            const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
            if (!sqlite)
                return runPostgres(handleOf<PGconn>(db), "bare_scan", {today, code});
            bindText(statement, 1, today);
            bindText(statement, 2, code);
            int stepped = SQLITE_ROW;
            while ((stepped = sqlite3_step(statement)) == SQLITE_ROW)
                readRow(statement);
            sqlite3_reset(statement);
            return stepped == SQLITE_DONE;
        });
    sqlite3_finalize(statement);
    if (!sqlite)
        execPostgres(handleOf<PGconn>(db), "DEALLOCATE bare_scan");
}

// The bill every post carries: `lines` lines of one item each.
Bill postedBill(int lines)
{
    Bill bill;
    for (int i = 0; i < lines; ++i) {
        NewLine line;
        line.barcode = QString::fromLatin1(itemCode(i + 1));
        line.goodsname = QStringLiteral("Item");
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("2.50");
        line.LineStockPrice = QStringLiteral("1");
        (void)bill.addLine(line);
    }
    return bill;
}

// The bare post's opening: its transaction begun (PostgreSQL's series lock taken) and the day's
// highest series read into `series`. SQLite when `handle` is set, else PostgreSQL.
bool bareOpenSeries(sqlite3 *handle, PGconn *connection, sqlite3_stmt *maxSeries,
                    const QByteArray &today, QByteArray &series)
{
    bool ok = true;
    if (handle) {
        ok = execSqlite(handle, "BEGIN IMMEDIATE") && ok;
        bindText(maxSeries, 1, today);
        bindText(maxSeries, 2, "SA07");
        bindText(maxSeries, 3, "SA08");
        if (sqlite3_step(maxSeries) == SQLITE_ROW)
            series = reinterpret_cast<const char *>(sqlite3_column_text(maxSeries, 0));
        sqlite3_reset(maxSeries);
        return ok;
    }
    ok = execPostgres(connection, "BEGIN") && ok;
    ok = runPostgres(connection, "bare_lock", {"sale_table SA07"}) && ok;
    PGresult *result = PQexecPrepared(
        connection, "bare_series", 3,
        std::array<const char *, 3>{today.constData(), "SA07", "SA08"}.data(), nullptr, nullptr, 0);
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
        series = PQgetvalue(result, 0, 0);
    PQclear(result);
    return ok;
}

// What every line of one bare post shares.
struct BarePostStamp
{
    const QByteArray &today;
    const QByteArray &time;
    const QByteArray &series;
};

// One line of the bare post: through `insertLine` when set (SQLite), else PostgreSQL's
// prepared "bare_line".
bool bareInsertLine(sqlite3_stmt *insertLine, PGconn *connection, const QByteArray &barcode,
                    const QByteArray &id, const BarePostStamp &stamp)
{
    if (!insertLine)
        return runPostgres(connection, "bare_line",
                           {barcode, "Item    pcs", "1", "2.5", "2.5", "0", stamp.today, stamp.time,
                            "Retail Sale", "1", "", "0", id, "07", stamp.series, "1", "1"});
    bindText(insertLine, 1, barcode);
    bindText(insertLine, 2, "Item    pcs");
    sqlite3_bind_double(insertLine, 3, 1);
    sqlite3_bind_double(insertLine, 4, 2.5);
    sqlite3_bind_double(insertLine, 5, 2.5);
    sqlite3_bind_double(insertLine, 6, 0);
    bindText(insertLine, 7, stamp.today);
    bindText(insertLine, 8, stamp.time);
    bindText(insertLine, 9, "Retail Sale");
    bindText(insertLine, 10, "1");
    bindText(insertLine, 11, "");
    sqlite3_bind_int64(insertLine, 12, 0);
    bindText(insertLine, 13, id);
    bindText(insertLine, 14, "07");
    bindText(insertLine, 15, stamp.series);
    sqlite3_bind_int64(insertLine, 16, 1);
    sqlite3_bind_double(insertLine, 17, 1);
    const bool done = sqlite3_step(insertLine) == SQLITE_DONE;
    sqlite3_reset(insertLine);
    return done;
}

// Posting a bill of `lines` lines. Bare: what the till's post runs, in one transaction begun as
// it begins one (BEGIN IMMEDIATE on SQLite): the numbering lock (on PostgreSQL), the day's highest
// sale number of the terminal, and one INSERT per line with a GUID made as the till makes it, then
// the commit; the same statements with the same sync, writing the same kind of rows.
void comparePost(Shop *shop, const char *engine, int lines)
{
    const QSqlDatabase db = shop->dm->MainConn();
    const bool sqlite = Dialect::of(db).isSqlite();
    Bill bill = postedBill(lines);
    Checkout checkout(db);
    sqlite3 *handle = sqlite ? handleOf<sqlite3>(db) : nullptr;
    PGconn *connection = sqlite ? nullptr : handleOf<PGconn>(db);
    sqlite3_stmt *maxSeries = nullptr;
    sqlite3_stmt *insertLine = nullptr;
    const QByteArray name = "post_" + QByteArray::number(lines) + "_lines";
    if (sqlite) {
        if (sqlite3_prepare_v2(handle, kMaxSeriesSqlite, -1, &maxSeries, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(handle, kLineSqlite, -1, &insertLine, nullptr) != SQLITE_OK) {
            std::printf("error %s %s bare: %s\n", name.constData(), engine, sqlite3_errmsg(handle));
            return;
        }
    } else if (!preparePostgres(connection, "bare_lock", kLockPostgres) ||
               !preparePostgres(connection, "bare_series", kMaxSeriesPostgres) ||
               !preparePostgres(connection, "bare_line", kLinePostgres)) {
        return;
    }
    compare(
        name.constData(), engine, 5,
        [&] {
            SaleContext context;
            context.user = QStringLiteral("1");
            context.computerMark = QStringLiteral("09");
            context.now = QDateTime::currentDateTime();
            return checkout.post(bill, context).ok();
        },
        [&] {
            const QDateTime now = QDateTime::currentDateTime();
            const QByteArray today = now.date().toString(Qt::ISODate).toLatin1();
            const QByteArray time = now.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
            QByteArray series;
            bool ok = bareOpenSeries(handle, connection, maxSeries, today, series);
            const int next = series.isEmpty() ? 1 : series.mid(4).toInt() + 1;
            series = "SA07" + QByteArray::number(next).rightJustified(5, '0');
            for (int i = 0; i < lines; ++i)
                ok = bareInsertLine(sqlite ? insertLine : nullptr, connection, itemCode(i + 1),
                                    lineGuid(), {today, time, series}) &&
                     ok;
            return (sqlite ? execSqlite(handle, "COMMIT") : execPostgres(connection, "COMMIT")) &&
                   ok;
        });
    sqlite3_finalize(maxSeries);
    sqlite3_finalize(insertLine);
    // Only the bare side's own statements: the runner's and QtSql's stay prepared on this
    // connection for the project's next round.
    if (!sqlite) {
        for (const char *statement :
             {"DEALLOCATE bare_lock", "DEALLOCATE bare_series", "DEALLOCATE bare_line"})
            execPostgres(connection, statement);
    }
}

} // namespace native

void runComparisons()
{
    for (int engine = 0; engine < 2; ++engine) {
        Shop *shop = shopFor(engine);
        const char *name = engineName(engine);
        if (!shop->error.isEmpty()) {
            std::printf("# %s: %s\n", name, qPrintable(shop->error));
            continue;
        }
        native::compareScan(shop, name);
        for (int lines : {1, 10, 100})
            native::comparePost(shop, name, lines);
    }
}

// The finder opening on catalogues of three sizes: its first page through the list layer, and
// the whole window (shown and its category tree filled). Bare: the same first page (the finder's
// columns, the pseudo item left out, in its order) by one statement, every column read; for the
// window, the categories read before it, as the window fills its tree. Each statement is prepared
// once through the engine's C interface. The shop is made here and dropped afterwards, since every
// shop's data module holds the one main connection.
namespace finder {

constexpr int kRounds = 41;
constexpr int kPageRows = 200;

constexpr auto kBarePage = R"(SELECT barcode, goodsname, unit, guige, id FROM base_table
    WHERE barcode <> :pseudo ORDER BY barcode, id LIMIT 200)";
constexpr auto kBareKinds = R"(SELECT selfid, Parentid, NameInfo FROM ProKind ORDER BY selfid)";

void compareOpening(bool sqlite, int itemCount)
{
    const char *engine = sqlite ? "sqlite" : "postgres";
    liveShop().reset();
    std::unique_ptr<Shop> shop(
        sqlite ? makeSqliteShop(itemCount, 0)
               : makePostgresShop(QStringLiteral("shopdesk_bench_finder_%1").arg(itemCount),
                                  itemCount, 0));
    if (shop->error.isEmpty())
        shop->error = wrongEngine(shop->dm->MainConn(), sqlite ? 0 : 1);
    if (!shop->error.isEmpty()) {
        std::printf("error finder_%d %s: %s\n", itemCount, engine, qPrintable(shop->error));
        return;
    }
    const QSqlDatabase db = shop->dm->MainConn();
    const ListDeclaration list = GoodsFinder::goodsList({});
    LogUi ui;
    const SqlValues pseudo{{QStringLiteral(":pseudo"), QStringLiteral("0x00")}};
    // Gone before the shop and its connection.
    bench::NativeStatement page(db, QString::fromUtf8(kBarePage));
    bench::NativeStatement kinds(db, QString::fromUtf8(kBareKinds));
    if (!page.ok() || !kinds.ok()) {
        std::printf("error finder_%d %s bare: %s %s\n", itemCount, engine, qPrintable(page.error()),
                    qPrintable(kinds.error()));
        return;
    }
    const QByteArray pageName = "finder_first_page_" + QByteArray::number(itemCount);
    bench::compare(
        pageName.constData(), engine, kRounds,
        [&] {
            QueryModel model(db, list.columns);
            return model.setGrowingStatement(list.statement, kPageRows).ok() &&
                   model.rowCount() == kPageRows;
        },
        [&] { return page.run(pseudo) == kPageRows; });
    const QByteArray windowName = "finder_window_" + QByteArray::number(itemCount);
    bench::compare(
        windowName.constData(), engine, kRounds,
        [&] {
            TFrm_FindProd form(*shop->dm, ui);
            form.show();
            const bool read = form.model()->rowCount() == kPageRows;
            form.close();
            return read;
        },
        [&] { return kinds.run({}) > 0 && page.run(pseudo) == kPageRows; });
}

void run()
{
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        for (const int itemCount : {1000, 100000, 1000000})
            compareOpening(sqlite, itemCount);
    }
}

} // namespace finder

} // namespace

// The sale number and the prefix search against their bare statements, at three history and
// catalogue sizes. Each size has a database of its own: `size` items, and `size` sale lines of two
// terminals, nearly all on a past day, so that the past day holds more sales than today.
namespace ranges {

constexpr int kRounds = 301;

constexpr auto kFillSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < {COUNT})
    INSERT INTO base_table (barcode, goodsname, unit, price, ProKindId)
    SELECT printf('69%011d', i), 'Item ' || i, 'pcs', 2.5, '1' FROM n)";
constexpr auto kHistorySqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < {COUNT})
    INSERT INTO sale_table (barcode, saledate, SaleSeries)
    SELECT '1', CASE WHEN i <= {TODAY} THEN '2026-06-01' ELSE '2026-05-01' END,
    printf('SA0%d%05d', 1 + i % 2, 1 + (i / 40) % 99999) FROM n)";
constexpr auto kFillPostgres =
    R"(INSERT INTO base_table (barcode, goodsname, unit, price, ProKindId)
    SELECT '69' || lpad(i::text, 11, '0'), 'Item ' || i, 'pcs', 2.5, '1'
    FROM generate_series(1, {COUNT}) AS i)";
constexpr auto kHistoryPostgres = R"(INSERT INTO sale_table (barcode, saledate, SaleSeries)
    SELECT '1', CASE WHEN i <= {TODAY} THEN DATE '2026-06-01' ELSE DATE '2026-05-01' END,
    'SA0' || (1 + i % 2) || lpad((1 + (i / 40) % 99999)::text, 5, '0')
    FROM generate_series(1, {COUNT}) AS i)";
constexpr auto kBareLock = R"(SELECT pg_advisory_xact_lock(1397704014, hashtext(:key)))";
constexpr auto kBareSaleNumber = R"(SELECT SaleSeries FROM sale_table WHERE saledate = :today
    AND SaleSeries >= :prefix AND SaleSeries < :after ORDER BY SaleSeries DESC LIMIT 1)";
constexpr auto kBarePrefix = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND barcode < :after ORDER BY barcode)";

struct Database
{
    QTemporaryDir dir;
    QString connection;
    QString error;
};

QString filled(const char *statement, int size)
{
    return QString::fromUtf8(statement)
        .replace(QLatin1String("{COUNT}"), QString::number(size))
        .replace(QLatin1String("{TODAY}"), QString::number(std::max(2, size / 100)));
}

// A database of its own for one engine and size, connected under a name of its own.
std::unique_ptr<Database> open(bool sqlite, int size)
{
    auto made = std::make_unique<Database>();
    made->connection = QStringLiteral("bench-ranges-%1-%2").arg(sqlite).arg(size);
    const QString name = QStringLiteral("shopdesk_bench_ranges_%1").arg(size);
    QSqlDatabase db;
    if (sqlite) {
        const QString path = made->dir.filePath(QStringLiteral("Torvel.db"));
        if (auto created = Schema::createSqliteFile(path); !created) {
            made->error = created.error();
            return made;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), made->connection);
        db.setDatabaseName(path);
    } else {
        {
            QSqlDatabase admin =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench-ranges-admin");
            admin.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
            admin.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
            admin.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
            admin.setDatabaseName(QStringLiteral("postgres"));
            if (!admin.open()) {
                made->error = admin.lastError().text();
                return made;
            }
            (void)Sql::run(admin, "drop", QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            (void)Sql::run(admin, "create",
                           QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                          "LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C'")
                               .arg(name));
            admin.close();
        }
        QSqlDatabase::removeDatabase("bench-ranges-admin");
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), made->connection);
        db.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
        db.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
        db.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
        db.setDatabaseName(name);
    }
    if (!db.open()) {
        made->error = db.lastError().text();
        return made;
    }
    if (!sqlite) {
        if (auto applied = Schema::apply(db, Engine::Postgres); !applied) {
            made->error = applied.error();
            return made;
        }
    }
    for (const char *statement :
         {sqlite ? kFillSqlite : kFillPostgres, sqlite ? kHistorySqlite : kHistoryPostgres}) {
        if (auto done = Sql::run(db, "bench data", filled(statement, size)); !done.ok()) {
            made->error = done.error();
            return made;
        }
    }
    (void)Sql::run(db, "analyze", QStringLiteral("ANALYZE"));
    return made;
}

template <typename Project, typename Bare>
void compare(const char *name, const char *engine, Project project, Bare bare)
{
    bench::compare(name, engine, kRounds, project, bare);
}

// The sale number of a terminal with a long history. Bare: the numbering lock (on PostgreSQL, a
// statement of its own, as the sale number takes it outside a transaction), then the day's
// highest number of the terminal by an index range, through the engine's C interface.
void compareSaleNumber(const QSqlDatabase &db, const char *engine, int size)
{
    const bool sqlite = Dialect::of(db).isSqlite();
    const QDate today(2026, 6, 1);
    const QByteArray name = "sale_number_" + QByteArray::number(size);
    std::optional<bench::NativeStatement> lock;
    if (!sqlite)
        lock.emplace(db, QString::fromUtf8(kBareLock));
    bench::NativeStatement saleNumber(db, QString::fromUtf8(kBareSaleNumber));
    if ((lock && !lock->ok()) || !saleNumber.ok()) {
        std::printf("error %s %s bare: %s %s\n", name.constData(), engine,
                    qPrintable(lock ? lock->error() : QString()), qPrintable(saleNumber.error()));
        return;
    }
    const SqlValues key{{QStringLiteral(":key"), QStringLiteral("sale_table SA01")}};
    const SqlValues range{{QStringLiteral(":today"), sqlDate(today)},
                          {QStringLiteral(":prefix"), QStringLiteral("SA01")},
                          {QStringLiteral(":after"), QStringLiteral("SA02")}};
    compare(
        name.constData(), engine,
        [&] { return NextSaleSeries(db, QStringLiteral("SA01"), today).ok(); },
        [&] { return (!lock || lock->run(key) == 1) && saleNumber.run(range) == 1; });
}

// The goods sharing a scanned code's prefix. Bare: the index range of the prefix, every column of
// its rows read, through the engine's C interface.
void comparePrefixSearch(const QSqlDatabase &db, const char *engine, int size)
{
    const QByteArray name = "prefix_search_" + QByteArray::number(size);
    const QString code = QStringLiteral("690000000012");
    bench::NativeStatement prefix(db, QString::fromUtf8(kBarePrefix));
    if (!prefix.ok()) {
        std::printf("error %s %s bare: %s\n", name.constData(), engine, qPrintable(prefix.error()));
        return;
    }
    const SqlValues range{{QStringLiteral(":code"), code},
                          {QStringLiteral(":after"), Sql::prefixSuccessor(code)}};
    GoodsFinder finder(db);
    compare(
        name.constData(), engine,
        [&] {
            auto rows = finder.prefixGoods(code);
            return rows.ok() && rows.value().size() == 10;
        },
        [&] { return prefix.run(range) == 10; });
}

void run()
{
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        for (const int size : {1000, 100000, 1000000}) {
            const auto database = open(sqlite, size);
            if (!database->error.isEmpty()) {
                std::printf("error %s %d: %s\n", engine, size, qPrintable(database->error));
                continue;
            }
            const QSqlDatabase db = QSqlDatabase::database(database->connection);
            if (Dialect::of(db).isSqlite() != sqlite) {
                std::printf("error %s %d: the connection is on the other engine\n", engine, size);
                continue;
            }
            // The project side runs as the programs run: on a data module's connection.
            bench::runAsDataModule(db);
            compareSaleNumber(db, engine, size);
            comparePrefixSearch(db, engine, size);
        }
    }
}

} // namespace ranges

// Registered engine by engine, so that each engine's shop is filled once.
BENCHMARK(BM_BarcodeToLine)->ArgNames({"engine"})->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostBill)
    ->ArgNames({"engine", "lines"})
    ->ArgsProduct({{0}, {1, 10, 100}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarcodeToLine)->ArgNames({"engine"})->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostBill)
    ->ArgNames({"engine", "lines"})
    ->ArgsProduct({{1}, {1, 10, 100}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The finder's window is opened without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --compare prints the ratios of barcode to line and posting against the bare work, then those
    // of the sale number, the prefix search and the finder, which also run before the Google
    // Benchmark runs without it.
    bool compareOnly = false;
    for (int i = 1; i < argc; ++i)
        compareOnly = compareOnly || qstrcmp(argv[i], "--compare") == 0;
    if (compareOnly) {
        runComparisons();
        liveShop().reset();
    } else {
        benchmark::Initialize(&argc, argv);
    }
    // Plain comparisons, one "ratio NAME ENGINE VALUE" line each; SHOPDESK_BENCH_RANGES=0 skips
    // the sale number and the prefix search.
    if (qEnvironmentVariable("SHOPDESK_BENCH_RANGES") != QLatin1String("0"))
        ranges::run();
    finder::run();
    liveShop().reset();
    if (compareOnly)
        return 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    liveShop().reset();
    return 0;
}
