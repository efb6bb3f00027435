// What the head-office link adds to posting a bill: a 100-line bill posted while the link is up
// with a head office on 127.0.0.1 (its records queued and written to the socket), against the
// same bill posted offline, alternating, on SQLite and, when SHOPDESK_PG_PORT names a running
// cluster, on PostgreSQL. The acknowledgements' updates run on worker threads after the post
// and are waited for, untimed, before the next round.
//
//   build/bench/bench_link

#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/tdm.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/headofficelink.h"
#include "sales/tests/testheadoffice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 100;
constexpr int kRounds = 41;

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
    const QString user = qEnvironmentVariableIsSet("SHOPDESK_PG_USER")
                             ? qEnvironmentVariable("SHOPDESK_PG_USER")
                             : QStringLiteral("postgres");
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
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void compareLink(Shop &shop, const char *engine)
{
    const QSqlDatabase db = shop.dm->MainConn();
    TestHeadOffice office;
    HeadOfficeLink link(HeadOfficeLink::DbSettings::of(db), HeadOfficeLink::Offline);
    link.goOnline(QStringLiteral("127.0.0.1"), office.portText());
    if (!waitFor([&] { return link.isConnected(); })) {
        std::printf("error link_post_100_lines %s: the test head office does not answer\n", engine);
        return;
    }
    Bill bill;
    for (int i = 0; i < kLines; ++i) {
        NewLine line;
        line.barcode = QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0'));
        line.goodsname = QStringLiteral("Item");
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("2.50");
        line.LineStockPrice = QStringLiteral("1");
        (void)bill.addLine(line);
    }
    Checkout online(db);
    online.link = &link;
    Checkout offline(db);
    SaleContext context;
    context.user = QStringLiteral("1");
    context.computerMark = QStringLiteral("09");

    std::vector<qint64> linked;
    std::vector<qint64> bare;
    QElapsedTimer timer;
    int expected = 0;
    // The workers' connections close just before the next post; the order alternates so that
    // neither side always comes first after them.
    const auto postOnline = [&]() -> bool {
        context.now = QDateTime::currentDateTime();
        timer.start();
        auto posted = online.post(bill, context);
        linked.push_back(timer.nsecsElapsed());
        if (!posted.ok()) {
            std::printf("error link_post_100_lines %s: %s\n", engine, qPrintable(posted.error()));
            return false;
        }
        expected += kLines;
        if (!waitFor(
                [&] { return link.acknowledged() >= expected && link.runningWorkers() == 0; })) {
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
    std::printf("ratio link_post_100_lines %s %.2f\n", engine, median(linked) / median(bare));
    std::printf("# link_post_100_lines %s online %.2f ms offline %.2f ms, %d rows uploaded\n",
                engine, median(linked) / 1e6, median(bare) / 1e6, uploaded);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int engine = 0; engine < 2; ++engine) {
        const char *name = engine == 0 ? "sqlite" : "postgres";
        std::unique_ptr<Shop> shop = engine == 0 ? sqliteShop() : postgresShop();
        if (!shop->error.isEmpty()) {
            std::printf("# %s: %s\n", name, qPrintable(shop->error));
            continue;
        }
        compareLink(*shop, name);
    }
    return 0;
}
