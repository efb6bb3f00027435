// What the head-office link adds to posting a bill: a 100-line bill posted while the link is up
// with a head office on 127.0.0.1 (its records queued and written to the socket), against the
// same bill posted offline, alternating, on SQLite and, when SHOPDESK_PG_PORT names a running
// cluster, on PostgreSQL. The acknowledgements' updates run on the link's worker thread after the
// post and are waited for, untimed, before the next round. "ratio link_post_100_lines ENGINE".
//
// Then the acknowledgement worker alone: 4,000 acknowledged GUIDs applied through AckWorker (its
// queue, its thread and connection, one UPDATE per batch) until none is pending, against the
// bare work: the same UPDATE statement per batch of the same GUIDs (the batch's JSON list made
// by the same call), each in its own write transaction as the worker's, through the engine's C
// interface (sqlite3 / libpq) on one connection opened beforehand. The worker is handed the 4,000
// at once, as a flood reaches it. "ratio ack_apply_4000 ENGINE".
//
//   build/bench/bench_link

#include "bench/benchcompare.h"
#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/tdm.h"
#include "sales/ackworker.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/headofficelink.h"
#include "sales/tests/testheadoffice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times two costs on each engine: a bill posted through a Checkout wired to a HeadOfficeLink
// against one without it, then acknowledgements applied by AckWorker against BareAcks running the
// same UPDATE. main builds one Shop per engine (SQLite always, PostgreSQL only when
// SHOPDESK_PG_PORT is set) and runs compareLink before compareAcks on the same main connection, so
// the uploaded bill lines are still in sale_table when the acknowledgement rows are counted. Each
// comparison prints a "ratio" line on success and an "error" line where it stops.
constexpr int kLines = 100;
// Odd so that median's samples[size / 2] is the true middle: with 41 samples per side it picks
// index 20.
constexpr int kRounds = 41;

// One prepared engine: error is non-empty when setup failed, and then nothing else in it is used.
struct Shop
{
    std::unique_ptr<TDM> dm = std::make_unique<TDM>();
    QTemporaryDir dir;
    QString error;
};

std::unique_ptr<Shop> sqliteShop()
{
    auto shop = std::make_unique<Shop>();
    const QString path = shop->dir.filePath(QStringLiteral("Torvel.db"));
    if (auto made = Schema::createSqliteFile(path); !made) {
        shop->error = made.error();
        return shop;
    }
    if (auto connected = shop->dm->ConnectDatabase(path, {}, QStringLiteral("1"), {}, {});
        !connected)
        shop->error = connected.error();
    return shop;
}

std::unique_ptr<Shop> postgresShop()
{
    auto shop = std::make_unique<Shop>();
    if (!qEnvironmentVariableIsSet("SHOPDESK_PG_PORT")) {
        shop->error = QStringLiteral("SHOPDESK_PG_PORT is not set");
        return shop;
    }
    const QString name = QStringLiteral("shopdesk_bench_link");
    const int port = qEnvironmentVariableIntValue("SHOPDESK_PG_PORT");
    // Falls back to the postgres user when SHOPDESK_PG_USER is unset.
    const QString user = qEnvironmentVariableIsSet("SHOPDESK_PG_USER")
                             ? qEnvironmentVariable("SHOPDESK_PG_USER")
                             : QStringLiteral("postgres");
    // Only configures the connection; each caller opens it and checks the result.
    const auto open = [&](const QString &connection, const QString &database) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port);
        db.setUserName(user);
        db.setDatabaseName(database);
        return db;
    };
    {
        QSqlDatabase admin = open(QStringLiteral("bench-link-admin"), QStringLiteral("postgres"));
        if (!admin.open()) {
            shop->error = admin.lastError().text();
        } else {
            (void)Sql::run(admin, "drop", QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            // The DROP's result is ignored; any failure that matters surfaces as a failed CREATE.
            if (auto made =
                    Sql::run(admin, "create", QStringLiteral("CREATE DATABASE %1").arg(name));
                !made.ok())
                shop->error = made.error();
            Sql::forgetStatements(admin);
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-link-admin"));
    if (!shop->error.isEmpty())
        return shop;
    {
        QSqlDatabase schema = open(QStringLiteral("bench-link-schema"), name);
        if (!schema.open() || !Schema::apply(schema, Engine::Postgres).ok())
            shop->error = QStringLiteral("Cannot create the schema.");
        Sql::forgetStatements(schema);
        schema.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-link-schema"));
    if (!shop->error.isEmpty())
        return shop;
    if (auto connected = shop->dm->ConnectDatabase(QStringLiteral("127.0.0.1:%1").arg(port), name,
                                                   QStringLiteral("0"), {}, user);
        !connected)
        shop->error = connected.error();
    return shop;
}

// Takes the samples by value so sorting leaves the caller's order alone; for an even count it
// returns the upper of the two middle samples.
double median(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return double(samples[samples.size() / 2]);
}

// Runs the event loop until `done` or the deadline; false when the deadline came first.
template <typename Done> bool waitFor(Done done, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Dispatches events for at most 10 ms per call, so the link's socket and worker signals
        // reach this thread; the deadline is only checked between calls and can be passed by up to
        // one call.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void compareLink(Shop &shop, const char *engine)
{
    const QSqlDatabase db = shop.dm->MainConn();
    TestHeadOffice office;
    // Starts offline and goes online explicitly; the 60-second default wait covers the connection
    // to the local test head office.
    HeadOfficeLink link(HeadOfficeLink::DbSettings::of(db), HeadOfficeLink::Offline);
    link.goOnline(QStringLiteral("127.0.0.1"), office.portText());
    if (!waitFor([&] { return link.isConnected(); })) {
        std::printf("error link_post_100_lines %s: the test head office does not answer\n", engine);
        return;
    }
    Bill bill;
    for (int i = 0; i < kLines; ++i) {
        NewLine line;
        // Zero-pads i + 1 to 11 digits after "69": i = 0 gives "6900000000001", a 13-character
        // barcode.
        line.barcode = QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0'));
        line.goodsname = QStringLiteral("Item");
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("2.50");
        line.LineStockPrice = QStringLiteral("1");
        (void)bill.addLine(line);
    }
    // Both checkouts post on the same connection; only the online one has the link, which is the
    // whole difference being timed.
    Checkout online(db);
    online.link = &link;
    Checkout offline(db);
    SaleContext context;
    context.user = QStringLiteral("1");
    context.computerMark = QStringLiteral("09");

    std::vector<qint64> linked;
    std::vector<qint64> bare;
    QElapsedTimer timer;
    // Running total of lines the link must have acknowledged; link.acknowledged() never resets, so
    // after three online posts this is 300.
    int expected = 0;
    // The workers' connections close just before the next post; the order alternates so that
    // neither side always comes first after them.
    const auto postOnline = [&]() -> bool {
        context.now = QDateTime::currentDateTime();
        // Only the post itself is timed; the wait for acknowledgements below is outside the
        // sample.
        timer.start();
        auto posted = online.post(bill, context);
        linked.push_back(timer.nsecsElapsed());
        if (!posted.ok()) {
            std::printf("error link_post_100_lines %s: %s\n", engine, qPrintable(posted.error()));
            return false;
        }
        expected += kLines;
        // Waits for the total and for no pending acks, so the worker's UPDATEs are finished and do
        // not run during the next timed post.
        if (!waitFor([&] { return link.acknowledged() >= expected && link.pendingAcks() == 0; })) {
            std::printf("error link_post_100_lines %s: %d of %d acknowledged\n", engine,
                        link.acknowledged(), expected);
            return false;
        }
        return true;
    };
    const auto postOffline = [&]() -> bool {
        context.now = QDateTime::currentDateTime();
        timer.start();
        auto posted = offline.post(bill, context);
        bare.push_back(timer.nsecsElapsed());
        if (!posted.ok()) {
            std::printf("error link_post_100_lines %s: %s\n", engine, qPrintable(posted.error()));
            return false;
        }
        return true;
    };
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds post online first and odd rounds offline first; && stops the run at the
        // first failure.
        const bool done =
            round % 2 == 0 ? postOnline() && postOffline() : postOffline() && postOnline();
        if (!done)
            return;
    }
    const int uploaded = Sql::scalar(db, "uploaded",
                                     QStringLiteral("SELECT count(*) FROM sale_table WHERE "
                                                    "ShangZhuan = 2"))
                             .value()
                             .toInt();
    // Unlike bench::compare, this is the ratio of the two medians, not the median of per-round
    // ratios.
    std::printf("ratio link_post_100_lines %s %.2f\n", engine, median(linked) / median(bare));
    std::printf("# link_post_100_lines %s online %.2f ms offline %.2f ms, %d rows uploaded\n",
                engine, median(linked) / 1e6, median(bare) / 1e6, uploaded);
    std::fflush(stdout);
}

// The same UPDATE per batch through the C interface, each batch in its own write transaction.
class BareAcks
{
public:
    // Takes the worker's own UPDATE text and swaps :guids for the engine's first positional
    // parameter, then prepares it once on a private connection. m_ready stays false if opening or
    // preparing fails.
    explicit BareAcks(const QSqlDatabase &like) : m_sqlite(Dialect::of(like).isSqlite())
    {
        const QByteArray statement =
            AckWorker::sqlMarkUploaded(like)
                .replace(QStringLiteral(":guids"),
                         m_sqlite ? QStringLiteral("?1") : QStringLiteral("$1"))
                .toUtf8();
        if (m_sqlite) {
            if (sqlite3_open_v2(QFile::encodeName(like.databaseName()).constData(), &m_db,
                                SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return;
            // Waits up to 5 seconds for a lock held by the main connection or the worker instead
            // of failing at once with SQLITE_BUSY.
            sqlite3_busy_timeout(m_db, 5000);
            m_ready = sqlite3_prepare_v2(m_db, statement.constData(), -1, &m_update, nullptr) ==
                      SQLITE_OK;
        } else {
            // Builds the libpq connection string from the Qt connection's own settings, each value
            // single-quoted.
            const QByteArray info = QStringLiteral("host='%1' port='%2' user='%3' dbname='%4'")
                                        .arg(like.hostName())
                                        .arg(like.port())
                                        .arg(like.userName(), like.databaseName())
                                        .toUtf8();
            m_pg = PQconnectdb(info.constData());
            if (PQstatus(m_pg) != CONNECTION_OK)
                return;
            PGresult *prepared = PQprepare(m_pg, "acks", statement.constData(), 1, nullptr);
            m_ready = PQresultStatus(prepared) == PGRES_COMMAND_OK;
            PQclear(prepared);
        }
    }
    // sqlite3_finalize and sqlite3_close do nothing with null pointers, so these lines run in
    // PostgreSQL mode too.
    ~BareAcks()
    {
        sqlite3_finalize(m_update);
        sqlite3_close(m_db);
        if (m_pg)
            PQfinish(m_pg);
    }
    bool ready() const { return m_ready; }

    // One batch per write transaction, as the worker does. On SQLite, BEGIN IMMEDIATE takes the
    // write lock up front, and COMMIT is attempted even when the step failed.
    bool apply(const QByteArray &guids)
    {
        if (m_sqlite) {
            bool ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            // SQLITE_STATIC does not copy the text, so guids must stay alive until the step; the
            // next apply rebinds the parameter anyway.
            sqlite3_bind_text(m_update, 1, guids.constData(), int(guids.size()), SQLITE_STATIC);
            ok = ok && sqlite3_step(m_update) == SQLITE_DONE;
            sqlite3_reset(m_update);
            return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        }
        PQclear(PQexec(m_pg, "BEGIN"));
        const char *values[] = {guids.constData()};
        PGresult *done = PQexecPrepared(m_pg, "acks", 1, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(done) == PGRES_COMMAND_OK;
        PQclear(done);
        PGresult *committed = PQexec(m_pg, "COMMIT");
        const bool saved = PQresultStatus(committed) == PGRES_COMMAND_OK;
        PQclear(committed);
        return ok && saved;
    }

private:
    bool m_sqlite;
    bool m_ready = false;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_update = nullptr;
    PGconn *m_pg = nullptr;
};

void compareAcks(Shop &shop, const char *engine)
{
    // Each GUID gets its own sale_table row with barcode 'A' and ShangZhuan 1, written before the
    // worker or the bare connection exists.
    constexpr int kAcks = 4000;
    const QSqlDatabase db = shop.dm->MainConn();
    QStringList guids;
    for (int i = 0; i < kAcks; ++i) {
        const QString guid = QUuid::createUuid().toString().toUpper();
        guids << guid;
        if (!Sql::run(db, "ack line",
                      QStringLiteral("INSERT INTO sale_table (barcode, number, GuidSign, "
                                     "ShangZhuan) VALUES ('A', 1, :g, 1)"),
                      {{QStringLiteral(":g"), guid}})
                 .ok()) {
            std::printf("error ack_apply_4000 %s: the lines cannot be written\n", engine);
            return;
        }
    }
    BareAcks bareAcks(db);
    if (!bareAcks.ready()) {
        std::printf("error ack_apply_4000 %s: no bare connection\n", engine);
        return;
    }
    AckWorker worker(ConnectionSettings::of(db));
    // The worker's connection opens with its first acknowledgement, before the timed rounds.
    worker.add(guids.front());
    // The worker runs on its own thread, so plain sleeping is enough here and no event loop is
    // needed.
    while (worker.pending() > 0)
        QThread::usleep(100);
    bench::compare(
        "ack_apply_4000", engine, 15,
        [&] {
            // Hands over all 4,000 at once and polls every 20 µs until the queue drains; the
            // round's time includes this polling.
            worker.add(guids);
            while (worker.pending() > 0)
                QThread::usleep(20);
            return true;
        },
        [&] {
            // Same batch size and the same guidList call as the worker; mid clamps the last batch
            // when 4,000 is not a multiple of kBatch.
            for (int first = 0; first < kAcks; first += AckWorker::kBatch) {
                const QByteArray batch =
                    AckWorker::guidList(guids.mid(first, AckWorker::kBatch)).toUtf8();
                if (!bareAcks.apply(batch))
                    return false;
            }
            return true;
        });
    QCoreApplication::processEvents();
    // The filter on barcode 'A' leaves out the bill lines that compareLink already marked as
    // uploaded.
    const int uploaded =
        Sql::scalar(db, "uploaded",
                    QStringLiteral("SELECT count(*) FROM sale_table WHERE ShangZhuan = 2 AND "
                                   "barcode = 'A'"))
            .value()
            .toInt();
    if (uploaded != kAcks)
        std::printf("error ack_apply_4000 %s: %d of %d lines marked\n", engine, uploaded, kAcks);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int engine = 0; engine < 2; ++engine) {
        const char *name = engine == 0 ? "sqlite" : "postgres";
        // Each Shop is destroyed at the end of its iteration, before the next engine's Shop is
        // built.
        std::unique_ptr<Shop> shop = engine == 0 ? sqliteShop() : postgresShop();
        if (!shop->error.isEmpty()) {
            std::printf("# %s: %s\n", name, qPrintable(shop->error));
            continue;
        }
        compareLink(*shop, name);
        compareAcks(*shop, name);
    }
    return 0;
}
