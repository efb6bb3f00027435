// The shift handover's query over a shift of 100,000 sale lines in a sale_table of 1,000,000
// rows, the project's side on a data module's connection as the program runs it, against the bare
// reads of the same figures, alternating the two; prints "ratio handover ENGINE VALUE" (the median
// of the per-round ratios). PostgreSQL runs when SHOPDESK_PG_PORT names a running cluster
// (SHOPDESK_PG_HOST, SHOPDESK_PG_USER as in the tests).

#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchnative.h"
#include "core/cipher.h"
#include "core/db/sql.h"
#include "sales/handover.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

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
// The bare side's reads, written by hand: the cashier's password and name, the handovers of the
// day, the open shift, the shift's sums in one pass over the cashier's lines from the shift's first
// (the last line of each kind telling whether there is one) and the day of the last line.
constexpr auto kBarePassword =
    "SELECT password, UserName FROM worker_table WHERE workername = :cashier";
constexpr auto kBareHandedOver = "SELECT count(*) FROM JiaoJieban WHERE UserId = :cashier AND "
                                 "mData = :day AND daoban = :worktime";
constexpr auto kBareShift =
    "SELECT id, StDate, SaleStartId FROM AcrossWork WHERE Userid = :cashier AND ispass = 0 "
    "ORDER BY id";
constexpr auto kBareSums = R"(SELECT
    sum(CASE WHEN Memo = 'SaleReturn' OR Memo = 'Rounding' THEN NULL ELSE number END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN NULL ELSE allprice END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN NULL ELSE Taxs END),
    max(CASE WHEN Memo = 'SaleReturn' THEN NULL ELSE id END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN number END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN allprice END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN Taxs END),
    max(CASE WHEN Memo = 'SaleReturn' THEN id END)
    FROM sale_table WHERE PresonSale = :cashier AND id >= :start)";
constexpr auto kBareLineDay = "SELECT saledate FROM sale_table WHERE id = :id";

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

std::unique_ptr<bench::Database> open(bool sqlite)
{
    auto made = bench::openDatabase(QStringLiteral("handover"), sqlite);
    if (!made->error.isEmpty())
        return made;
    const QSqlDatabase db = QSqlDatabase::database(made->connection);
    if (auto filled = fill(db, sqlite); !filled) {
        made->error = filled.error();
        return made;
    }
    bench::runAsDataModule(db);
    return made;
}

// Bare: the same five reads through sqlite3 or libpq, each prepared once, and the typed password
// enciphered to be compared with the stored one, as any check of it must.
void compare(const QSqlDatabase &db, const char *engine)
{
    const Handover handover(db, QStringLiteral("benchkey"));
    const QDateTime now(QDate(2026, 6, 1), QTime(20, 0));
    bench::NativeStatement password(db, QString::fromLatin1(kBarePassword));
    bench::NativeStatement handedOver(db, QString::fromLatin1(kBareHandedOver));
    bench::NativeStatement shift(db, QString::fromLatin1(kBareShift));
    bench::NativeStatement sums(db, QString::fromUtf8(kBareSums));
    bench::NativeStatement lineDay(db, QString::fromLatin1(kBareLineDay));
    for (const bench::NativeStatement *s : {&password, &handedOver, &shift, &sums, &lineDay}) {
        if (!s->ok()) {
            std::printf("error handover %s: %s\n", engine, qPrintable(s->error()));
            return;
        }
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
    const SqlValues cashier{{QStringLiteral(":cashier"), QStringLiteral("3")}};
    const auto plain = [&] {
        if (password.run(cashier) != 1 ||
            password.first().at(0) !=
                EncryptString(QStringLiteral("pw"), QStringLiteral("benchkey")).value().toUtf8())
            return false;
        SqlValues day = cashier;
        day << qMakePair(QStringLiteral(":day"), sqlDate(now.date()))
            << qMakePair(QStringLiteral(":worktime"), QVariant(QStringLiteral("Night")));
        if (handedOver.run(day) != 1 || handedOver.first().at(0).toInt() != 0)
            return false;
        if (shift.run(cashier) < 1)
            return false;
        SqlValues fromStart = cashier;
        fromStart << qMakePair(QStringLiteral(":start"),
                               QVariant(shift.first().at(2).toLongLong()));
        if (sums.run(fromStart) != 1)
            return false;
        const qlonglong last =
            std::max(sums.first().at(3).toLongLong(), sums.first().at(7).toLongLong());
        if (last != kLines)
            return false;
        return lineDay.run({{QStringLiteral(":id"), last}}) == 1;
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
        const auto database = open(sqlite);
        if (!database->error.isEmpty()) {
            std::printf("error handover %s: %s\n", engine, qPrintable(database->error));
            continue;
        }
        compare(QSqlDatabase::database(database->connection), engine);
    }
    return 0;
}
