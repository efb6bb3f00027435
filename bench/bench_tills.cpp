// Many tills paying at once into one database: every till a process of its own posting 200
// five-line bills as fast as it can, all started together, all on the same terminal mark so that
// every sale takes the same numbering lock and the day's highest number. 20 tills on PostgreSQL
// (when SHOPDESK_PG_PORT names a running cluster), 4 tills on one SQLite file in WAL mode.
// "ratio tills_N_ENGINE ENGINE" is the wall time of all bills, "..._p99" the 99th percentile of
// one bill's time (its wait for the lock included), project ÷ bare, the median over rounds
// alternating project and bare. "# tills_4_sqlite locked ..." counts the bills that failed on
// "database is locked" on each side: a till must wait for the lock, never fail on it.
//
// The project side posts through Checkout on the data module's connection, opened as the program
// opens it (its busy timeout, its runner and statement cache). The bare side does each bill's
// statements through the engine's C interface on a connection of its own, opened as the program
// opens one (on SQLite the same 5 s busy timeout, the same default sync): one transaction per
// bill begun as the till begins one (BEGIN IMMEDIATE on SQLite, BEGIN and the same advisory
// numbering lock on PostgreSQL), the day's highest sale number of the terminal read by the same
// statement, five INSERTs of the till's line with a GUID made as the till makes it, COMMIT.
//
//   build/bench/bench_tills

#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchnative.h"
#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/tdm.h"
#include "sales/bill.h"
#include "sales/checkout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr int kBills = 200;
constexpr int kLines = 5;
// Project and bare rounds, paired and alternated: P B, B P, P B, ... SQLite's busy wait sleeps
// in steps, so one bill's time there varies much from round to round.
constexpr int kPairs = 8;
constexpr auto kMark = "07";
constexpr auto kTag = "tills";

constexpr auto kLockPostgres = R"(SELECT pg_advisory_xact_lock(1397704014, hashtext($1)))";
constexpr auto kMaxSeriesSqlite = R"(SELECT SaleSeries FROM sale_table
    WHERE saledate = ?1 AND SaleSeries >= ?2 AND SaleSeries <= ?3
    ORDER BY SaleSeries DESC LIMIT 1)";
constexpr auto kMaxSeriesPostgres = R"(SELECT SaleSeries FROM sale_table
    WHERE saledate = $1 AND SaleSeries >= $2 AND SaleSeries <= $3
    ORDER BY SaleSeries DESC LIMIT 1)";
constexpr auto kLineSqlite = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, GuidSign,
    ShangZhuan, ComputerNo, SaleSeries, CashType, StockPrice)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 1, ?14, ?15, ?16, ?17))";
constexpr auto kLinePostgres = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, GuidSign,
    ShangZhuan, ComputerNo, SaleSeries, CashType, StockPrice)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, 1, $14, $15, $16, $17))";

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray itemCode(int item)
{
    return QStringLiteral("69%1").arg(item, 11, 10, QLatin1Char('0')).toLatin1();
}

bool isBusy(const QString &error)
{
    return error.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

QString pgHost()
{
    return qEnvironmentVariable("SHOPDESK_PG_HOST", QStringLiteral("127.0.0.1"));
}

QString pgUser()
{
    return qEnvironmentVariable("SHOPDESK_PG_USER", QStringLiteral("postgres"));
}

// What one till reports: when its last bill ended, each bill's time, its failures.
struct TillRun
{
    qint64 end = 0;
    std::vector<qint64> latencies;
    int busy = 0;
    int failed = 0;
};

// One till's bills through the program's checkout.
TillRun projectTill(const QString &target, bool sqlite)
{
    TillRun run;
    TDM dm;
    const QString source = sqlite ? target
                                  : QStringLiteral("%1:%2").arg(pgHost()).arg(
                                        qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
    if (auto connected = dm.ConnectDatabase(source, sqlite ? QString() : target,
                                            sqlite ? QStringLiteral("1") : QStringLiteral("0"), {},
                                            sqlite ? QString() : pgUser());
        !connected) {
        std::fprintf(stderr, "till: %s\n", qPrintable(connected.error()));
        run.failed = kBills;
        return run;
    }
    Bill bill;
    for (int i = 0; i < kLines; ++i) {
        NewLine line;
        line.barcode = QString::fromLatin1(itemCode(i + 1));
        line.goodsname = QStringLiteral("Item");
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("2.50");
        line.LineStockPrice = QStringLiteral("1");
        (void)bill.addLine(line);
    }
    Checkout checkout(dm.MainConn());
    SaleContext context;
    context.user = QStringLiteral("1");
    context.computerMark = QString::fromLatin1(kMark);
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return run;
    for (int b = 0; b < kBills; ++b) {
        const qint64 start = steadyNow();
        context.now = QDateTime::currentDateTime();
        auto posted = checkout.post(bill, context);
        run.latencies.push_back(steadyNow() - start);
        if (!posted.ok()) {
            ++run.failed;
            run.busy += isBusy(posted.error()) ? 1 : 0;
            std::fprintf(stderr, "till: %s\n", qPrintable(posted.error()));
        }
    }
    run.end = steadyNow();
    return run;
}

// The bare till on SQLite: its own connection through sqlite3.
class BareSqlite
{
public:
    explicit BareSqlite(const QString &path)
    {
        if (sqlite3_open_v2(path.toLocal8Bit().constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(m_db, 5000);
        m_ready = sqlite3_prepare_v2(m_db, kMaxSeriesSqlite, -1, &m_max, nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(m_db, kLineSqlite, -1, &m_line, nullptr) == SQLITE_OK;
    }
    ~BareSqlite()
    {
        sqlite3_finalize(m_max);
        sqlite3_finalize(m_line);
        sqlite3_close(m_db);
    }
    BareSqlite(const BareSqlite &) = delete;
    BareSqlite &operator=(const BareSqlite &) = delete;
    bool ready() const { return m_ready; }
    const char *error() const { return sqlite3_errmsg(m_db); }
    bool busy() const
    {
        const int code = sqlite3_errcode(m_db);
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }

    bool bill(const QByteArray &today, const QByteArray &time, const QByteArray &lowest,
              const QByteArray &highest)
    {
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            m_lastCode = sqlite3_errcode(m_db);
            return false;
        }
        bind(m_max, 1, today);
        bind(m_max, 2, lowest);
        bind(m_max, 3, highest);
        QByteArray series;
        int stepped = sqlite3_step(m_max);
        if (stepped == SQLITE_ROW)
            series = reinterpret_cast<const char *>(sqlite3_column_text(m_max, 0));
        sqlite3_reset(m_max);
        bool ok = stepped == SQLITE_ROW || stepped == SQLITE_DONE;
        const int next = series.isEmpty() ? 1 : series.mid(4).toInt() + 1;
        series = "SA" + QByteArray(kMark) + QByteArray::number(next).rightJustified(5, '0');
        for (int i = 0; ok && i < kLines; ++i) {
            bind(m_line, 1, itemCode(i + 1));
            bind(m_line, 2, "Item    pcs");
            sqlite3_bind_double(m_line, 3, 1);
            sqlite3_bind_double(m_line, 4, 2.5);
            sqlite3_bind_double(m_line, 5, 2.5);
            sqlite3_bind_double(m_line, 6, 0);
            bind(m_line, 7, today);
            bind(m_line, 8, time);
            bind(m_line, 9, "Retail Sale");
            bind(m_line, 10, "1");
            bind(m_line, 11, "");
            sqlite3_bind_int64(m_line, 12, 0);
            bind(m_line, 13, QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1());
            bind(m_line, 14, kMark);
            bind(m_line, 15, series);
            sqlite3_bind_int64(m_line, 16, 1);
            sqlite3_bind_double(m_line, 17, 1);
            stepped = sqlite3_step(m_line);
            sqlite3_reset(m_line);
            ok = stepped == SQLITE_DONE;
        }
        if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        const int code = sqlite3_errcode(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_lastCode = code;
        return false;
    }
    int lastCode() const { return m_lastCode; }

private:
    static void bind(sqlite3_stmt *statement, int index, const QByteArray &text)
    {
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_max = nullptr;
    sqlite3_stmt *m_line = nullptr;
    bool m_ready = false;
    int m_lastCode = SQLITE_OK;
};

// The bare till on PostgreSQL: its own connection through libpq.
class BarePostgres
{
public:
    explicit BarePostgres(const QString &database)
    {
        const QByteArray info = QStringLiteral("host='%1' port='%2' user='%3' dbname='%4'")
                                    .arg(pgHost())
                                    .arg(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"))
                                    .arg(pgUser(), database)
                                    .toUtf8();
        m_pg = PQconnectdb(info.constData());
        if (PQstatus(m_pg) != CONNECTION_OK)
            return;
        m_ready = prepare("lock", kLockPostgres) && prepare("series", kMaxSeriesPostgres) &&
                  prepare("line", kLinePostgres);
    }
    ~BarePostgres() { PQfinish(m_pg); }
    BarePostgres(const BarePostgres &) = delete;
    BarePostgres &operator=(const BarePostgres &) = delete;
    bool ready() const { return m_ready; }
    const char *error() const
    {
        return m_error.isEmpty() ? PQerrorMessage(m_pg) : m_error.constData();
    }

    bool bill(const QByteArray &today, const QByteArray &time, const QByteArray &lowest,
              const QByteArray &highest)
    {
        bool ok = exec("BEGIN");
        const QByteArray key = "sale_table SA" + QByteArray(kMark);
        ok = ok && run("lock", {key.constData()});
        QByteArray series;
        if (ok) {
            const std::array<const char *, 3> range{today.constData(), lowest.constData(),
                                                    highest.constData()};
            PGresult *result = PQexecPrepared(m_pg, "series", 3, range.data(), nullptr, nullptr, 0);
            ok = PQresultStatus(result) == PGRES_TUPLES_OK;
            if (ok && PQntuples(result) > 0)
                series = PQgetvalue(result, 0, 0);
            PQclear(result);
        }
        const int next = series.isEmpty() ? 1 : series.mid(4).toInt() + 1;
        series = "SA" + QByteArray(kMark) + QByteArray::number(next).rightJustified(5, '0');
        for (int i = 0; ok && i < kLines; ++i) {
            const QByteArray code = itemCode(i + 1);
            const QByteArray guid =
                QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
            ok = run("line", {code.constData(), "Item    pcs", "1", "2.5", "2.5", "0",
                              today.constData(), time.constData(), "Retail Sale", "1", "", "0",
                              guid.constData(), kMark, series.constData(), "1", "1"});
        }
        if (ok && exec("COMMIT"))
            return true;
        m_error = PQerrorMessage(m_pg);
        exec("ROLLBACK");
        return false;
    }

private:
    bool prepare(const char *name, const char *statement)
    {
        PGresult *result = PQprepare(m_pg, name, statement, 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return ok;
    }
    bool exec(const char *statement)
    {
        PGresult *result = PQexec(m_pg, statement);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return ok;
    }
    bool run(const char *name, const std::vector<const char *> &values)
    {
        PGresult *result =
            PQexecPrepared(m_pg, name, int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

    PGconn *m_pg = nullptr;
    bool m_ready = false;
    QByteArray m_error;
};

template <typename Bare> TillRun bareTill(Bare &bare)
{
    TillRun run;
    if (!bare.ready()) {
        std::fprintf(stderr, "bare till: %s\n", bare.error());
        run.failed = kBills;
        return run;
    }
    const QByteArray lowest = "SA" + QByteArray(kMark) + "00000";
    const QByteArray highest = "SA" + QByteArray(kMark) + "99999";
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return run;
    for (int b = 0; b < kBills; ++b) {
        const qint64 start = steadyNow();
        const QDateTime now = QDateTime::currentDateTime();
        const QByteArray today = now.date().toString(Qt::ISODate).toLatin1();
        const QByteArray time = now.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
        const bool ok = bare.bill(today, time, lowest, highest);
        run.latencies.push_back(steadyNow() - start);
        if (!ok) {
            ++run.failed;
            if constexpr (std::is_same_v<Bare, BareSqlite>)
                run.busy += bare.lastCode() == SQLITE_BUSY || bare.lastCode() == SQLITE_LOCKED;
            std::fprintf(stderr, "bare till: %s\n", bare.error());
        }
    }
    run.end = steadyNow();
    return run;
}

// A till in this process: "ready", then on a line on stdin its bills, then
// "end NS busy N failed N" and the bills' times on one line.
int child(const QString &side, bool sqlite, const QString &target)
{
    TillRun run;
    if (side == QLatin1String("project")) {
        run = projectTill(target, sqlite);
    } else if (sqlite) {
        BareSqlite bare(target);
        run = bareTill(bare);
    } else {
        BarePostgres bare(target);
        run = bareTill(bare);
    }
    std::printf("end %lld busy %d failed %d\n", static_cast<long long>(run.end), run.busy,
                run.failed);
    for (const qint64 latency : run.latencies)
        std::printf("%lld ", static_cast<long long>(latency));
    std::printf("\n");
    return run.end == 0 ? 1 : 0;
}

struct Round
{
    bool ok = false;
    qint64 wall = 0;
    qint64 p99 = 0;
    int busy = 0;
    int failed = 0;
};

qint64 percentile99(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    const auto rank = size_t(std::ceil(0.99 * double(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
}

// All tills of one side started together; the wall time runs from the start to the end of the
// last till's last bill.
Round runTills(const QString &side, bool sqlite, const QString &target, int tills)
{
    Round round;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int t = 0; t < tills; ++t) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--child"), side,
                        sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), target});
        processes.push_back(std::move(process));
    }
    for (auto &process : processes) {
        while (!process->canReadLine()) {
            if (!process->waitForReadyRead(60000)) {
                std::printf("# a %s till did not start\n", qPrintable(side));
                return round;
            }
        }
        if (process->readLine().trimmed() != "ready") {
            std::printf("# a %s till did not connect\n", qPrintable(side));
            return round;
        }
    }
    const qint64 start = steadyNow();
    for (auto &process : processes) {
        process->write("go\n");
        process->waitForBytesWritten();
    }
    std::vector<qint64> latencies;
    qint64 end = 0;
    round.ok = true;
    for (auto &process : processes) {
        process->waitForFinished(-1);
        const QList<QByteArray> lines = process->readAllStandardOutput().trimmed().split('\n');
        const QList<QByteArray> words =
            lines.isEmpty() ? QList<QByteArray>{} : lines.first().split(' ');
        if (process->exitCode() != 0 || lines.size() != 2 || words.size() != 6) {
            round.ok = false;
            continue;
        }
        end = std::max(end, words.at(1).toLongLong());
        round.busy += words.at(3).toInt();
        round.failed += words.at(5).toInt();
        for (const QByteArray &latency : lines.at(1).trimmed().split(' '))
            latencies.push_back(latency.toLongLong());
    }
    if (!round.ok || latencies.empty())
        return round;
    round.wall = end - start;
    round.p99 = percentile99(latencies);
    return round;
}

// Every bill stored whole, each with a sale number of its own; an empty text when so.
QString checkStored(const QSqlDatabase &db, int tills)
{
    const auto rows = Sql::scalar(db, "rows", QStringLiteral("SELECT count(*) FROM sale_table"));
    const auto numbers = Sql::scalar(db, "numbers",
                                     QStringLiteral("SELECT count(DISTINCT SaleSeries) FROM "
                                                    "sale_table"));
    if (!rows || !numbers)
        return QStringLiteral("cannot count the rows");
    const qlonglong bills = qlonglong(tills) * kBills;
    if (rows.value().toLongLong() != bills * kLines || numbers.value().toLongLong() != bills)
        return QStringLiteral("%1 rows of %2 sale numbers stored, %3 of %4 expected")
            .arg(rows.value().toLongLong())
            .arg(numbers.value().toLongLong())
            .arg(bills * kLines)
            .arg(bills);
    return {};
}

// Fresh rows for the next round: the table emptied and the database settled.
bool clearSales(const QSqlDatabase &db, bool sqlite)
{
    const QString empty =
        sqlite ? QStringLiteral("DELETE FROM sale_table") : QStringLiteral("TRUNCATE sale_table");
    if (!Sql::run(db, "clear", empty).ok())
        return false;
    if (sqlite && !bench::execNative(db, "PRAGMA wal_checkpoint(TRUNCATE)"))
        return false;
    return bench::settle(db).isEmpty();
}

// What one benchmark's rounds have in common.
struct Comparison
{
    QSqlDatabase db;
    bool sqlite = true;
    QString target; // the file on SQLite, the server database on PostgreSQL
    int tills = 0;
    QByteArray name;
    const char *engine = "";
    int projectBusy = 0;
    int bareBusy = 0;

    void printLocked() const
    {
        if (sqlite)
            std::printf("# %s locked project %d bare %d\n", name.constData(), projectBusy,
                        bareBusy);
    }
};

// One side's round on an emptied table, its bills then checked; false (said) when it failed.
bool runSide(Comparison &comparison, int side, Round &round)
{
    const QString sideName = side == 0 ? QStringLiteral("project") : QStringLiteral("bare");
    if (!clearSales(comparison.db, comparison.sqlite)) {
        std::printf("error %s %s prepare\n", comparison.name.constData(), comparison.engine);
        return false;
    }
    round = runTills(sideName, comparison.sqlite, comparison.target, comparison.tills);
    (side == 0 ? comparison.projectBusy : comparison.bareBusy) += round.busy;
    const QString stored = checkStored(comparison.db, comparison.tills);
    if (round.ok && stored.isEmpty())
        return true;
    std::printf("# %s %s %s: %d bills failed (%d locked) %s\n", comparison.name.constData(),
                comparison.engine, qPrintable(sideName), round.failed, round.busy,
                qPrintable(stored));
    comparison.printLocked();
    std::printf("error %s %s%s\n", comparison.name.constData(), comparison.engine,
                side == 0 ? "" : " bare");
    return false;
}

void compareTills(bool sqlite, int tills)
{
    Comparison comparison;
    comparison.sqlite = sqlite;
    comparison.tills = tills;
    comparison.engine = sqlite ? "sqlite" : "postgres";
    comparison.name = "tills_" + QByteArray::number(tills) + "_" + (sqlite ? "sqlite" : "pg");
    const char *name = comparison.name.constData();
    const auto database = bench::openDatabase(QString::fromLatin1(kTag), sqlite);
    if (!database->error.isEmpty()) {
        std::printf("error %s %s: %s\n", name, comparison.engine, qPrintable(database->error));
        return;
    }
    comparison.db = QSqlDatabase::database(database->connection);
    comparison.target = comparison.db.databaseName();
    if (sqlite && !bench::execNative(comparison.db, "PRAGMA journal_mode=WAL")) {
        std::printf("error %s %s: no WAL\n", name, comparison.engine);
        return;
    }
    std::vector<double> wallRatios;
    std::vector<double> p99Ratios;
    std::vector<qint64> projectWalls, bareWalls, projectP99s, bareP99s;
    for (int pair = 0; pair < kPairs; ++pair) {
        std::array<Round, 2> rounds; // project, bare
        for (int turn = 0; turn < 2; ++turn) {
            const int side = pair % 2 == 0 ? turn : 1 - turn;
            if (!runSide(comparison, side, rounds.at(side)))
                return;
        }
        projectWalls.push_back(rounds[0].wall);
        bareWalls.push_back(rounds[1].wall);
        projectP99s.push_back(rounds[0].p99);
        bareP99s.push_back(rounds[1].p99);
        wallRatios.push_back(double(rounds[0].wall) / double(rounds[1].wall));
        p99Ratios.push_back(double(rounds[0].p99) / double(rounds[1].p99));
    }
    std::printf("ratio %s %s %.2f\n", name, comparison.engine, bench::median(wallRatios));
    std::printf("ratio %s_p99 %s %.2f\n", name, comparison.engine, bench::median(p99Ratios));
    std::printf("# %s %s project %.1f ms p99 %.2f ms, bare %.1f ms p99 %.2f ms\n", name,
                comparison.engine, bench::median(projectWalls) / 1e6,
                bench::median(projectP99s) / 1e6, bench::median(bareWalls) / 1e6,
                bench::median(bareP99s) / 1e6);
    comparison.printLocked();
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[3], "sqlite") == 0,
                     QString::fromLocal8Bit(argv[4]));
    compareTills(true, 4);
    if (qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
        compareTills(false, 20);
    return 0;
}
