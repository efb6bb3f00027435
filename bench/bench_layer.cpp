// Times the shared list layer against the bare work on the same 100,000-item catalogue, on SQLite
// and, when SHOPDESK_PG_HOST / SHOPDESK_PG_PORT / SHOPDESK_PG_USER name a running cluster, on
// PostgreSQL: opening a list (count, footer sums and the first screen) against the bare count and
// sums and first screen; the prefix find over the whole list against a bare index range; the .xlsx
// export against a bare libxlsxwriter loop over the same rows. The catalogue then grows to
// 1,000,000 items for the find-first of a match near the end. The two run in turn, the order
// alternating, and the per-round ratios give one "ratio NAME ENGINE VALUE" line each (their
// median).

#include "bench/benchcompare.h"
#include "bench/benchnative.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/grid/prefixfind.h"
#include "core/tests/support/catalogue.h"
#include "core/ui/querymodel.h"
#include "core/xlsx/xlsxexport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 100000;
constexpr int kGrownItems = 1000000;
constexpr int kScreen = 40;
// A find takes tens of microseconds: as many rounds as that keep its median steady.
constexpr int kFindRounds = 201;

GridColumns columns()
{
    GridColumn barcode{"barcode", "Barcode"};
    GridColumn name{"goodsname", "Description"};
    GridColumn cost{"INprice", "Cost Price", "#.00"};
    cost.footer = GridColumn::Footer::Sum;
    GridColumn price{"price", "Selling price", "#.00"};
    price.footer = GridColumn::Footer::Sum;
    return {barcode, name, cost, price};
}

const QString kList =
    QStringLiteral("SELECT id, barcode, goodsname, INprice, price FROM base_table "
                   "WHERE barcode <> :pseudo ORDER BY barcode, id");

Statement list()
{
    return Statement("bench list", kList, {{":pseudo", "0x00"}})
        .ordered({{"barcode", false, true}}, {"id"});
}

void compare(const char *name, const char *engine, int rounds, const std::function<bool()> &layer,
             const std::function<bool()> &bare)
{
    bench::compare(name, engine, rounds, layer, bare);
}

// The bare open: the count and the footer's two sums in one pass, then the first page the list
// reads (its page size, of which the screen shows the first rows) with every column, each
// statement prepared once through the engine's C interface.
struct BareOpen
{
    bench::NativeStatement totals;
    bench::NativeStatement page;
    explicit BareOpen(const QSqlDatabase &db)
        : totals(db, "SELECT COUNT(*), SUM(INprice), SUM(price) FROM base_table "
                     "WHERE barcode <> :pseudo"),
          page(db, kList + " LIMIT :n")
    {}
    bool run()
    {
        if (totals.run({{":pseudo", "0x00"}}) != 1 || totals.first().at(0).toInt() != kItems)
            return false;
        return page.run({{":pseudo", "0x00"}, {":n", QueryModel::pageSize}}) ==
               QueryModel::pageSize;
    }
};

bool layerOpen(const QSqlDatabase &db)
{
    QueryModel model(db, columns());
    if (!model.setStatement(list()).ok())
        return false;
    int rows = 0;
    for (int r = 0; r < kScreen; ++r)
        rows += !model.data(model.index(r, 0)).toString().isEmpty();
    return rows == kScreen && model.rowCount() == kItems;
}

// The bare find: the index range of the prefix in the list's order, its first row read whole
// (every column the list gives), prepared once through the engine's C interface.
bool bareFind(bench::NativeStatement &query, const QString &prefix)
{
    if (query.run({{":pseudo", "0x00"}, {":p", prefix}, {":s", Sql::prefixSuccessor(prefix)}}) != 1)
        return false;
    return query.first().at(1).startsWith(prefix.toUtf8());
}

bool layerFind(const QSqlDatabase &db, const QString &prefix)
{
    auto found = findFirstByPrefix(db, list(), "barcode", prefix);
    return found.ok() && found.value().has_value() &&
           found.value()->value(1).toString().startsWith(prefix);
}

// The bare export: the list's rows read through the engine's C interface by one statement
// prepared once, each row's four cells written to the same workbook by libxlsxwriter (constant
// memory, the same titles and number format).
bool bareExport(bench::NativeStatement &query, const QString &file)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = file.toUtf8();
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *number = workbook_add_format(book);
    format_set_num_format(number, "#.00");
    const char *titles[] = {"Barcode", "Description", "Cost Price", "Selling price"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
    lxw_row_t row = 1;
    const int rows = query.each({{":pseudo", "0x00"}}, [&](const bench::NativeRow &cells) {
        worksheet_write_string(sheet, row, 0, cells.text(1), nullptr);
        worksheet_write_string(sheet, row, 1, cells.text(2), nullptr);
        worksheet_write_number(sheet, row, 2, cells.number(3), number);
        worksheet_write_number(sheet, row, 3, cells.number(4), number);
        ++row;
    });
    return workbook_close(book) == LXW_NO_ERROR && rows == kItems;
}

void run(const QSqlDatabase &db, const char *engine)
{
    bench::runAsDataModule(db);
    if (auto built = CatalogueBuilder(db).items(kItems, "69"); !built.ok()) {
        std::printf("error catalogue %s %s\n", engine, qPrintable(built.error()));
        return;
    }
    (void)Sql::run(db, "analyze", "ANALYZE");
    BareOpen bareOpen(db);
    if (!bareOpen.totals.ok() || !bareOpen.page.ok()) {
        std::printf("error list_open %s bare\n", engine);
        return;
    }
    compare(
        "list_open_100000", engine, 21, [&] { return layerOpen(db); },
        [&] { return bareOpen.run(); });
    const QString collate = QString::fromLatin1(engine) == "sqlite" ? "" : " COLLATE \"C\"";
    bench::NativeStatement find(db, "SELECT id, barcode, goodsname, INprice, price FROM base_table "
                                    "WHERE barcode <> :pseudo AND barcode" +
                                        collate + " >= :p AND barcode" + collate +
                                        " < :s ORDER BY barcode, id LIMIT 1");
    if (!find.ok()) {
        std::printf("error find %s %s\n", engine, qPrintable(find.error()));
        return;
    }
    for (const char *prefix : {"69000001", "6900999"}) {
        const QByteArray name = QByteArray("prefix_find_") + prefix;
        compare(
            name.constData(), engine, kFindRounds, [&] { return layerFind(db, prefix); },
            [&] { return bareFind(find, prefix); });
    }
    QTemporaryDir dir;
    const QString a = dir.filePath("layer.xlsx");
    const QString b = dir.filePath("bare.xlsx");
    {
        bench::NativeStatement rows(db, kList);
        if (!rows.ok()) {
            std::printf("error xlsx_export_100000 %s %s\n", engine, qPrintable(rows.error()));
            return;
        }
        compare(
            "xlsx_export_100000", engine, 3,
            [&] { return exportXlsx(db, list(), columns(), a).ok(); },
            [&] { return bareExport(rows, b); });
    }
    // The same catalogue grown to a million items (filled once); a match near the end.
    if (auto grown = CatalogueBuilder(db).items(kGrownItems - kItems, "71"); !grown.ok()) {
        std::printf("error catalogue %s %s\n", engine, qPrintable(grown.error()));
        return;
    }
    (void)Sql::run(db, "analyze", "ANALYZE");
    compare(
        "layer_find_first", engine, kFindRounds, [&] { return layerFind(db, "71089999"); },
        [&] { return bareFind(find, "71089999"); });
    // A drag of the scroll bar to row 500,000 of the million: a list just opened (untimed) is
    // asked for that row, and reads the page around it. The bare side reads the same page, every
    // column, by OFFSET through the engine's C interface: the plainest read of that page.
    constexpr int kJumpRow = 500000;
    const int jumpStart = kJumpRow - QueryModel::pageSize / 2;
    bench::NativeStatement jumpPage(db, kList + " LIMIT :n OFFSET :o");
    if (!jumpPage.ok()) {
        std::printf("error list_jump %s %s\n", engine, qPrintable(jumpPage.error()));
        return;
    }
    std::unique_ptr<QueryModel> jumper;
    bench::compare(
        "list_jump_500000", engine, 11,
        [&] {
            jumper = std::make_unique<QueryModel>(db, columns());
            return jumper->setStatement(list()).ok() && jumper->rowCount() == kGrownItems;
        },
        [&] { return !jumper->data(jumper->index(kJumpRow, 1)).toString().isEmpty(); },
        [&] {
            return jumpPage.run(
                       {{":pseudo", "0x00"}, {":n", QueryModel::pageSize}, {":o", jumpStart}}) ==
                   QueryModel::pageSize;
        });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    {
        QTemporaryDir dir;
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-sqlite");
        db.setDatabaseName(dir.filePath("bench.db"));
        if (db.open() && Schema::apply(db, Engine::Sqlite).ok())
            run(db, "sqlite");
        else
            std::printf("error sqlite schema\n");
        Sql::setReopener(db.connectionName(), {});
        Sql::forgetStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-sqlite");
    if (!qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
        return 0;
    const QString name = QStringLiteral("shopdesk_bench_layer");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "bench-admin");
        admin.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
        admin.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
        admin.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
        admin.setDatabaseName("postgres");
        if (!admin.open()) {
            std::printf("error postgres %s\n", qPrintable(admin.lastError().text()));
            return 1;
        }
        (void)Sql::run(admin, "drop", "DROP DATABASE IF EXISTS " + name);
        if (!Sql::run(admin, "create", "CREATE DATABASE " + name).ok())
            return 1;
        admin.close();
    }
    QSqlDatabase::removeDatabase("bench-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench-pg");
        db.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
        db.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
        db.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
        db.setDatabaseName(name);
        if (db.open() && Schema::apply(db, Engine::Postgres).ok())
            run(db, "postgres");
        else
            std::printf("error postgres schema\n");
        Sql::setReopener(db.connectionName(), {});
        Sql::forgetStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-pg");
    return 0;
}
