// The shift handover's query over a shift of 100,000 sale lines in a sale_table of 1,000,000
// rows, against the bare statement of its sums, alternating the two; prints
// "ratio handover ENGINE VALUE" (the median of the per-round ratios). PostgreSQL runs when
// SHOPDESK_PG_PORT names a running cluster (SHOPDESK_PG_HOST, SHOPDESK_PG_USER as in the tests).

#include "bench/benchcompare.h"
#include "core/cipher.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "sales/handover.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 15;
constexpr int kLines = 1000000;
constexpr int kShiftStart = 800001; // from here cashiers 3 and 4 take turns: 100,000 lines of 3

// Every tenth line a concession, every twentieth a return.
constexpr auto kLinesSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < :count) INSERT INTO sale_table (barcode, number, saleprice, allprice, Taxs, saledate,
    Memo, PresonSale) SELECT 'B' || i, CASE WHEN i % 20 = 0 THEN -1 ELSE 1 END, 2.5,
    CASE WHEN i % 20 = 0 THEN -2.5 ELSE 2.5 END, 0.25, '2026-06-01',
    CASE WHEN i % 20 = 0 THEN 'SaleReturn' WHEN i % 10 = 0 THEN 'Rounding' ELSE 'Retail Sale' END,
    CASE WHEN i >= :start THEN CASE WHEN i % 2 = 0 THEN '3' ELSE '4' END
    ELSE CAST(i % 9 + 1 AS TEXT) END FROM n)";
constexpr auto kLinesPostgres = R"(INSERT INTO sale_table (barcode, number, saleprice, allprice,
    Taxs, saledate, Memo, PresonSale) SELECT 'B' || i, CASE WHEN i % 20 = 0 THEN -1 ELSE 1 END,
    2.5, CASE WHEN i % 20 = 0 THEN -2.5 ELSE 2.5 END, 0.25, DATE '2026-06-01',
    CASE WHEN i % 20 = 0 THEN 'SaleReturn' WHEN i % 10 = 0 THEN 'Rounding' ELSE 'Retail Sale' END,
    CASE WHEN i >= :start THEN CASE WHEN i % 2 = 0 THEN '3' ELSE '4' END
    ELSE CAST(i % 9 + 1 AS TEXT) END FROM generate_series(1, :count) AS i)";
// The sums as one would write them by hand.
constexpr auto kBareSums = R"(SELECT
    sum(CASE WHEN coalesce(Memo, '') NOT IN ('SaleReturn', 'Rounding') THEN number END),
    sum(CASE WHEN coalesce(Memo, '') <> 'SaleReturn' THEN allprice END),
    sum(CASE WHEN coalesce(Memo, '') <> 'SaleReturn' THEN Taxs END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN number END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN allprice END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN Taxs END),
    max(id)
    FROM sale_table WHERE PresonSale = :cashier AND id >= :start)";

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
            QSqlDatabase open = db();
            Sql::forgetStatements(open);
            open.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
};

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
    if (auto lines =
            Sql::run(db, "bench lines", QString::fromUtf8(sqlite ? kLinesSqlite : kLinesPostgres),
                     {{":count", kLines}, {":start", kShiftStart}});
        !lines.ok())
        return fail(lines);
    const QString password =
        EncryptString(QStringLiteral("pw"), QStringLiteral("benchkey")).value();
    if (auto cashier = Sql::run(db, "bench cashier",
                                QStringLiteral("INSERT INTO worker_table (workername, UserName, "
                                               "password) VALUES ('3', 'Ann', :p)"),
                                {{":p", password}});
        !cashier.ok())
        return fail(cashier);
    if (auto shift = Sql::run(db, "bench shift",
                              QStringLiteral("INSERT INTO AcrossWork (SaleStartId, StDate, Userid, "
                                             "ispass) VALUES (:start, '2026-06-01 08:00:00', "
                                             "'3', 0)"),
                              {{":start", kShiftStart}});
        !shift.ok())
        return fail(shift);
    (void)Sql::run(db, "analyze", QStringLiteral("ANALYZE"));
    return {};
}

std::unique_ptr<Shop> open(bool sqlite)
{
    auto shop = std::make_unique<Shop>();
    shop->connection = sqlite ? QStringLiteral("bench-sqlite") : QStringLiteral("bench-postgres");
    const QString name = QStringLiteral("shopdesk_bench_handover");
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
        QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
        db = postgres(shop->connection, name);
    }
    if (!db.open()) {
        shop->error = db.lastError().text();
        return shop;
    }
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

void compare(const Shop &shop, const char *engine)
{
    const QSqlDatabase db = shop.db();
    const Handover handover(db, QStringLiteral("benchkey"));
    const QDateTime now(QDate(2026, 6, 1), QTime(20, 0));
    QSqlQuery bare(db);
    bare.setForwardOnly(true);
    if (!bare.prepare(QString::fromUtf8(kBareSums))) {
        std::printf("error handover %s: %s\n", engine, qPrintable(bare.lastError().text()));
        return;
    }
    const auto project = [&] {
        bool already = false;
        const auto q = handover.query(QStringLiteral("3"), QStringLiteral("pw"),
                                      QStringLiteral("Night"), now, QStringLiteral("yyyy-MM-dd"),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"), already);
        if (!q.ok() || q.value().sums.lastId.value_or(0) != kLines) {
            std::printf("# handover %s: %s\n", engine, qPrintable(q.error()));
            return false;
        }
        return true;
    };
    const auto plain = [&] {
        bare.bindValue(QStringLiteral(":cashier"), QStringLiteral("3"));
        bare.bindValue(QStringLiteral(":start"), kShiftStart);
        if (!bare.exec() || !bare.next()) {
            std::printf("# handover %s bare: %s\n", engine, qPrintable(bare.lastError().text()));
            return false;
        }
        bare.finish();
        return true;
    };
    bench::compare("handover", engine, kRounds, project, plain);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        const auto shop = open(sqlite);
        if (!shop->error.isEmpty()) {
            std::printf("error handover %s: %s\n", engine, qPrintable(shop->error));
            continue;
        }
        compare(*shop, engine);
    }
    return 0;
}
