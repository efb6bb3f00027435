// Stock on a history of 20,000 items, 2,000,000 sale lines, 200,000 stock document lines and
// 50,000 stocktake lines: the rebuild of the work tables, the stock window's rows, one item's
// ledger and the stock alert, each against the bare statements doing the same work on the same
// data (the lists' through the engines' C interfaces on the same connection, the project's side
// running on a data module's connection as the programs run it), alternating the two. One line
// per comparison: "ratio NAME ENGINE VALUE" (the project's path / the bare work, the median of the
// per-round ratios). The comparisons run on the grown history (2,000,000 sale lines); a second
// database keeps the history before it grew (500,000 sale lines around the same item's), and
// "stock_ledger_growth" is one item's ledger on the grown history over the same on the other,
// the two databases asked in turn round after round, against the bare statements' own growth:
// near 1 when the ledger is read through its indexes.
// PostgreSQL runs when SHOPDESK_PG_PORT (with SHOPDESK_PG_HOST and SHOPDESK_PG_USER) names a
// running cluster. SHOPDESK_BENCH_SCALE (default 1) divides the history's size for a quick run.
//
//   build/bench/bench_stock

#include "backoffice/stock.h"
#include "backoffice/stockdocumenttypes.h"
#include "backoffice/stocklevels.h"
#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchgrowth.h"
#include "bench/benchnative.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/tests/support/catalogue.h"
#include "core/ui/querymodel.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kRounds = 7;
// The ledger opens in a fraction of a millisecond: more rounds keep its median steady.
constexpr int kLedgerRounds = 51;
constexpr int kScreenRows = 40;

int scale()
{
    return std::max(1, qEnvironmentVariableIntValue("SHOPDESK_BENCH_SCALE"));
}

int items()
{
    return 20000 / scale();
}

using Database = bench::Database;

// Rows made by the database itself: `count` numbers i from 1, fed to `insert` (which selects
// FROM n).
Status fill(const QSqlDatabase &db, const char *name, qlonglong count, const QString &insert)
{
    const QString statement =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) ")
            .arg(count) +
        insert;
    return Status::from(Sql::run(db, name, statement));
}

// Sale lines of every item but the first, whose history is made once and stays as it is.
Status saleLines(const QSqlDatabase &db, qlonglong count, qlonglong offset)
{
    return fill(
        db, "fill sales", count,
        QStringLiteral("INSERT INTO sale_table (barcode, goodsname, number, saledate, Memo) "
                       "SELECT b.barcode, b.goodsname, 1 + (n.i % 3), '2026-01-02', "
                       "CASE WHEN n.i % 40 = 0 THEN 'SaleReturn' END "
                       "FROM n JOIN base_table b ON b.id = 3 + ((n.i + %1) % %2)")
            .arg(offset)
            .arg(items() - 1));
}

// The history; `grown`: with 1,500,000 more sale lines of the other items.
std::unique_ptr<Database> open(bool sqlite, bool grown)
{
    auto made = bench::openDatabase(grown ? QStringLiteral("stock_grown") : QStringLiteral("stock"),
                                    sqlite);
    if (!made->error.isEmpty())
        return made;
    QSqlDatabase db = QSqlDatabase::database(made->connection);
    if (Status work = Schema::createWorkTables(db); !work) {
        made->error = work.error();
        return made;
    }
    const int n = items();
    const qlonglong heads = 2000 / scale();
    const qlonglong sheets = 500 / scale();
    const QList<std::pair<const char *, std::function<Status()>>> steps{
        {"items",
         [&] {
             return CatalogueBuilder(db).items(n, QStringLiteral("69"));
         }},
        {"bases",
         [&] {
             return Status::from(
                 Sql::run(db, "bases",
                          QStringLiteral("UPDATE base_table SET number = 100, shangxian = 400, "
                                         "xiaxian = CASE WHEN id % 7 = 0 THEN 200 END")));
         }},
        {"first item's sales",
         [&] {
             return fill(db, "fill first", 100,
                         QStringLiteral("INSERT INTO sale_table (barcode, number, saledate) "
                                        "SELECT b.barcode, 1, '2026-01-01' FROM n "
                                        "JOIN base_table b ON b.id = 2"));
         }},
        {"sales",
         [&] {
             return saleLines(db, 500000 / scale(), 0);
         }},
        {"heads",
         [&] {
             return fill(db, "fill heads", heads,
                         QStringLiteral("INSERT INTO InProduct (Pan_sn, Pan_date, Jinhuo, "
                                        "Out_Sign) SELECT 'B' || n.i, '2026-01-03', 1 + n.i % 9, "
                                        "'*' FROM n"));
         }},
        {"document lines",
         [&] {
             return fill(db, "fill lines", 200000 / scale(),
                         QStringLiteral("INSERT INTO InProduct_Salve (InPid, barcode, goodsname, "
                                        "InNumber) SELECT 1 + n.i % %1, b.barcode, b.goodsname, "
                                        "2 FROM n JOIN base_table b ON b.id = 2 + n.i % %2")
                             .arg(heads)
                             .arg(n));
         }},
        {"sheets",
         [&] {
             return fill(db, "fill sheets", sheets,
                         QStringLiteral("INSERT INTO PAN_MAIN (Pan_SN, Pan_date, Out_Sign) "
                                        "SELECT 'S' || n.i, '2026-01-04', '*' FROM n"));
         }},
        {"stocktake lines",
         [&] {
             return fill(db, "fill pan lines", 50000 / scale(),
                         QStringLiteral("INSERT INTO PAN_salve (PanID, barcode, goodsname, "
                                        "Old_Number, Fact_Number, Diff_Number) "
                                        "SELECT 1 + n.i % %1, b.barcode, b.goodsname, 10, 9, -1 "
                                        "FROM n JOIN base_table b ON b.id = 2 + n.i % %2")
                             .arg(sheets)
                             .arg(n));
         }},
        {"grown sales",
         [&] {
             return grown ? saleLines(db, 1500000 / scale(), 7) : Status();
         }},
    };
    for (const auto &[step, run] : steps) {
        if (Status done = run(); !done) {
            made->error = QStringLiteral("%1: %2").arg(QString::fromLatin1(step), done.error());
            return made;
        }
    }
    made->error = bench::settle(db);
    bench::runAsDataModule(db);
    return made;
}

// The list's path: the model opens (the database counts and sums) and the grid asks for the
// cells of its first screen.
bool openList(QueryModel &model, const Statement &statement)
{
    if (!model.setStatement(statement).ok() || model.totalRows() == 0)
        return false;
    const int rows = std::min(kScreenRows, model.rowCount());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            (void)model.data(model.index(row, column));
    return model.lastError().isEmpty();
}

// The bare opening of a list, through the engine's C interface on the same connection, each
// statement prepared once: the count and the footer's sums in one pass over the statement without
// its order (as the list counts), then its first page in the list's order, every column of every
// row read. The field names are not asked for: the list knows them after its first opening.
struct BareOpen
{
    SqlValues values;
    bench::NativeStatement totals;
    bench::NativeStatement page;

    BareOpen(const QSqlDatabase &db, const Statement &statement, const QString &sumColumns)
        : values(statement.values()),
          totals(db, QStringLiteral("SELECT COUNT(*)%1 FROM (%2) q")
                         .arg(sumColumns.isEmpty() ? QString() : QStringLiteral(", ") + sumColumns,
                              statement.body())),
          page(db, statement.text() + QStringLiteral(" LIMIT :shop_limit"))
    {
        values.append({QStringLiteral(":shop_limit"), QueryModel::pageSize});
    }

    QString error() const { return totals.ok() ? page.error() : totals.error(); }

    bool run()
    {
        if (totals.run(values) != 1 || totals.first().value(0).toLongLong() == 0 ||
            page.run(values) <= 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error()));
            return false;
        }
        return true;
    }
};

// The rebuild's statements, each prepared once, in one transaction.
struct BareRebuild
{
    QSqlDatabase db;
    QList<std::shared_ptr<QSqlQuery>> steps;

    explicit BareRebuild(const QSqlDatabase &database) : db(database)
    {
        const char *texts[] = {
            "DELETE FROM tmp1",
            "DELETE FROM tmp2",
            "INSERT INTO tmp1 (barcode, number) SELECT barcode, number FROM base_table",
            "INSERT INTO tmp1 (barcode, number) SELECT barcode, -number FROM sale_table",
            "INSERT INTO tmp1 (barcode, number) SELECT l.barcode, l.InNumber FROM InProduct_Salve "
            "l JOIN InProduct h ON h.Inpid = l.InPid WHERE h.Jinhuo IN (1,4,7,8) AND h.Out_Sign = "
            "'*'",
            "INSERT INTO tmp1 (barcode, number) SELECT l.barcode, -l.InNumber FROM "
            "InProduct_Salve l JOIN InProduct h ON h.Inpid = l.InPid WHERE h.Jinhuo IN "
            "(2,3,5,6,9) AND h.Out_Sign = '*'",
            "INSERT INTO tmp1 (barcode, number) SELECT l.barcode, l.Diff_Number FROM PAN_salve l "
            "JOIN PAN_MAIN m ON m.PanId = l.PanID WHERE m.Out_Sign = '*'",
            "INSERT INTO tmp2 (barcode, Qty) SELECT barcode, SUM(number) FROM tmp1 GROUP BY "
            "barcode",
        };
        for (const char *text : texts) {
            auto query = std::make_shared<QSqlQuery>(db);
            query->prepare(QString::fromLatin1(text));
            steps << query;
        }
    }

    bool run()
    {
        if (!db.transaction())
            return false;
        for (const auto &step : steps) {
            if (!step->exec()) {
                db.rollback();
                return false;
            }
        }
        return db.commit();
    }
};

// Bare ledger: the item's rows and its movements by plain statements through sqlite3 or libpq,
// each prepared once and read whole: the item's rows by id (the first gives the movements' name
// and unit), its sale lines (sales, then returns), its posted document lines (by type, the
// quantity signed by the type) and its posted stocktake lines, each part by date and id. The
// item's ledger is shorter than a page, so this one read gives the count, the quantity's sum and
// the first page that the list shows.
struct BareLedger
{
    SqlValues values;
    bench::NativeStatement item;
    bench::NativeStatement sales;
    bench::NativeStatement documents;
    bench::NativeStatement stocktakes;
    qlonglong rows = 0;
    double quantity = 0;

    static QString documentsText()
    {
        QStringList taking;
        for (const StockDocumentType &type : stockDocumentTypes()) {
            if (type.sign < 0)
                taking << QString::number(type.jinhuo);
        }
        return QStringLiteral("SELECT h.Jinhuo, h.Pan_date, CASE WHEN h.Jinhuo IN (%1) THEN "
                              "-l.InNumber ELSE l.InNumber END, l.SalveID FROM InProduct_Salve l "
                              "JOIN InProduct h ON h.Inpid = l.InPid WHERE l.barcode = :b AND "
                              "h.Out_Sign = '*' AND h.Jinhuo BETWEEN 1 AND %2 ORDER BY h.Jinhuo, "
                              "h.Pan_date, l.SalveID")
            .arg(taking.join(u','))
            .arg(stockDocumentTypes().size());
    }

    BareLedger(const QSqlDatabase &db, const QString &barcode)
        : values{{QStringLiteral(":b"), barcode}},
          item(db, QStringLiteral("SELECT goodsname, unit, number, id FROM base_table WHERE "
                                  "barcode = :b ORDER BY id")),
          sales(db, QStringLiteral("SELECT CASE WHEN Memo = 'SaleReturn' THEN 1 ELSE 0 END AS r, "
                                   "saledate, -number, id FROM sale_table WHERE barcode = :b "
                                   "ORDER BY r, saledate, id")),
          documents(db, documentsText()),
          stocktakes(db, QStringLiteral("SELECT m.Pan_date, l.Diff_Number, l.PanSalveID FROM "
                                        "PAN_salve l JOIN PAN_MAIN m ON m.PanId = l.PanID WHERE "
                                        "l.barcode = :b AND m.Out_Sign = '*' ORDER BY m.Pan_date, "
                                        "l.PanSalveID"))
    {
        item.sumColumns({2});
        sales.sumColumns({2});
        documents.sumColumns({2});
        stocktakes.sumColumns({1});
    }

    bool run()
    {
        rows = 0;
        quantity = 0;
        for (bench::NativeStatement *part : {&item, &sales, &documents, &stocktakes}) {
            const int read = part->run(values, kScreenRows - int(rows));
            if (read < 0) {
                std::fprintf(stderr, "%s\n", qPrintable(part->error()));
                return false;
            }
            rows += read;
            quantity += part->sum(0);
        }
        return rows > 0 && rows < QueryModel::pageSize;
    }
};

// The ledger on the grown history against the same on the history before it grew, the project's
// and the bare statements' (bench/benchgrowth.h), in 11 blocks of 5 rounds after 5 to warm.
void compareLedgerGrowth(const QSqlDatabase &before, const QSqlDatabase &grown,
                         const QString &barcode, const char *engine)
{
    const Statement ledger = StockLevels::ledger(barcode);
    bench::compareGrowth("stock_ledger_growth", engine, before, grown, {11, 5, 5}, [&] {
        auto beforeModel = std::make_shared<QueryModel>(before, StockLevels::ledgerList().columns);
        auto grownModel = std::make_shared<QueryModel>(grown, StockLevels::ledgerList().columns);
        auto bareBefore = std::make_shared<BareLedger>(before, barcode);
        auto bareGrown = std::make_shared<BareLedger>(grown, barcode);
        return bench::GrowthWork{
            [beforeModel, ledger] { return openList(*beforeModel, ledger); },
            [grownModel, ledger] { return openList(*grownModel, ledger); },
            [bareBefore] { return bareBefore->run(); },
            [bareGrown] { return bareGrown->run(); },
        };
    });
}

void run()
{
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        const auto beforeDatabase = open(sqlite, false);
        const auto database = open(sqlite, true);
        for (const Database *made : {beforeDatabase.get(), database.get()}) {
            if (!made->error.isEmpty())
                std::printf("error %s: %s\n", engine, qPrintable(made->error));
        }
        if (!beforeDatabase->error.isEmpty() || !database->error.isEmpty())
            continue;
        const QSqlDatabase before = QSqlDatabase::database(beforeDatabase->connection);
        const QSqlDatabase db = QSqlDatabase::database(database->connection);
        const QString firstItem = QStringLiteral("690000001");
        const Statement ledger = StockLevels::ledger(firstItem);

        BareRebuild bareRebuild(db);
        bench::compare(
            "stock_rebuild", engine, kRounds, [&] { return RebuildStockTables(db).ok(); },
            [&] { return bareRebuild.run(); });

        (void)RebuildStockTables(db);
        QueryModel stockModel(db, StockLevels::list().columns);
        // Bare: the window's statement, its count and three sums in one pass, then its first page.
        BareOpen bareStock(db, StockLevels::rows(),
                           QStringLiteral("SUM(Qty), SUM(Amt), SUM(Amt1)"));
        bench::compare(
            "stock_window_open", engine, kRounds,
            [&] { return openList(stockModel, StockLevels::rows()); },
            [&] { return bareStock.run(); });

        QueryModel ledgerModel(db, StockLevels::ledgerList().columns);
        BareLedger bareLedger(db, firstItem);
        if (!openList(ledgerModel, ledger) || !bareLedger.run() ||
            ledgerModel.totalRows() != bareLedger.rows ||
            std::llround(ledgerModel.sum(QStringLiteral("Number")).value_or(Money()).toDouble() *
                         100) != std::llround(bareLedger.quantity * 100)) {
            std::printf("error stock_ledger %s: project %lld rows, bare %lld rows\n", engine,
                        static_cast<long long>(ledgerModel.totalRows()),
                        static_cast<long long>(bareLedger.rows));
        } else {
            bench::compare(
                "stock_ledger", engine, kLedgerRounds,
                [&] { return openList(ledgerModel, ledger); }, [&] { return bareLedger.run(); });
        }

        QueryModel alertModel(db, StockAlert::list().columns);
        // Bare: the alert's own statement on the database's view, counted, then its first page.
        BareOpen bareAlert(db, StockAlert::rows(), {});
        bench::compare(
            "stock_alert", engine, kRounds,
            [&] { return openList(alertModel, StockAlert::rows()); },
            [&] { return bareAlert.run(); });
        // Last: it opens the connections anew, and the work tables go with them.
        compareLedgerGrowth(before, db, firstItem, engine);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run();
    return 0;
}
