// The goods list on a catalogue of 100,000 items: opening it (the count and the first screen), a
// category click and a barcode prefix find, each against the bare statements that do the same
// work on the same data, alternating the two. The catalogue then grows to 1,000,000 items for the
// window's "F5-Find Barcode" and "Find Name" (a match in the middle) and for showing the found
// row; the finds' times at both sizes give their growth. One line per comparison:
// "ratio NAME ENGINE VALUE" (the list's path / the bare work, the medians). PostgreSQL runs when
// SHOPDESK_PG_PORT (with SHOPDESK_PG_HOST and SHOPDESK_PG_USER) names a running cluster.
//
//   build/bench/bench_goods

#include "backoffice/goodslist.h"
#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchnative.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/grid/prefixfind.h"
#include "core/tests/support/catalogue.h"
#include "core/ui/querymodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kItems = 100000;
constexpr int kGrownItems = 1000000;
constexpr int kRounds = 21;
// A find takes a tenth of a millisecond: as many rounds as that keep its median steady.
constexpr int kFindRounds = 201;
constexpr int kFoundRounds = 401;
constexpr int kScreenRows = 40;

const QString kBareColumns = QStringLiteral(
    "id, barcode, goodsname, guige, unit, INprice, price, Tprice, Cprice, Mprice, pifajia, number, "
    "ProKindId, beilv, unit2, shangxian, xiaxian, Tax1, Tax2, Ypdm");

using Database = bench::Database;

std::unique_ptr<Database> open(bool sqlite)
{
    auto made = bench::openDatabase(QStringLiteral("goods"), sqlite);
    if (!made->error.isEmpty())
        return made;
    QSqlDatabase db = QSqlDatabase::database(made->connection);
    CatalogueBuilder build(db);
    // Half the catalogue in a category of its own, so a click lists 50,000 items.
    for (const auto &[prefix, kind] : {std::pair{"69", "101"}, std::pair{"70", "102"}}) {
        if (Status filled =
                build.items(kItems / 2, QString::fromLatin1(prefix), QString::fromLatin1(kind));
            !filled) {
            made->error = filled.error();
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

// The list's path: the model opens on the view (the database counts) and the grid asks for the
// cells of its first screen, which reads the first page.
bool openList(QueryModel &model, const GoodsView &view, qlonglong expected)
{
    if (!model.setStatement(view.statement()).ok() || model.totalRows() != expected)
        return false;
    const int rows = std::min(kScreenRows, model.rowCount());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            (void)model.data(model.index(row, column));
    return model.lastError().isEmpty();
}

// The bare find: the first row of the list's order in the index range of the prefix on the
// searched column, every column read, prepared once through the engine's C interface. "C" ranges
// on PostgreSQL, as the window's find.
struct BareFind
{
    std::unique_ptr<bench::NativeStatement> query;
    bool prepare(const QSqlDatabase &db, const QString &column, bool sqlite)
    {
        const QString c = sqlite ? column : column + QStringLiteral(" COLLATE \"C\"");
        query = std::make_unique<bench::NativeStatement>(
            db, QStringLiteral("SELECT ") + kBareColumns +
                    QStringLiteral(" FROM base_table WHERE ") + c + QStringLiteral(" >= :p AND ") +
                    c + QStringLiteral(" < :s ORDER BY barcode, id LIMIT 1"));
        return query->ok();
    }
    // The row's order values (barcode, id) when found.
    std::optional<std::pair<QString, qlonglong>> run(const QString &prefix)
    {
        if (query->run({{QStringLiteral(":p"), prefix},
                        {QStringLiteral(":s"), Sql::prefixSuccessor(prefix)}}) != 1)
            return std::nullopt;
        return std::pair{QString::fromUtf8(query->first().at(1)),
                         query->first().at(0).toLongLong()};
    }
};

bool projectFind(const QSqlDatabase &db, const QString &column, const QString &prefix)
{
    auto found = findFirstByPrefix(db, GoodsList::all().statement(), column, prefix);
    return found.ok() && found.value().has_value();
}

template <typename Work> double medianTime(Work work, bool *ok)
{
    std::vector<qint64> times;
    QElapsedTimer timer;
    for (int round = 0; round < kFindRounds; ++round) {
        timer.start();
        *ok = *ok && work();
        times.push_back(timer.nsecsElapsed());
    }
    return bench::median(times);
}

// The bare work: the count and the same first page, read column by column.
bool bareList(QSqlQuery &count, QSqlQuery &page, const SqlValues &values, qlonglong expected)
{
    for (const auto &[name, value] : values) {
        count.bindValue(name, value);
        page.bindValue(name, value);
    }
    if (!count.exec() || !count.next() || count.value(0).toLongLong() != expected)
        return false;
    if (!page.exec())
        return false;
    int rows = 0;
    while (page.next()) {
        for (int column = 0; column < 20; ++column)
            (void)page.value(column).toString();
        ++rows;
    }
    return rows > 0;
}

struct ListCase
{
    const char *name;
    GoodsView view;
    QString condition;
    SqlValues values;
    qlonglong expected;
};

// The list's openings: the whole catalogue, a category and a code prefix, then "F7-Find SKU".
void compareListOpens(const QSqlDatabase &db, QueryModel &model, const char *engine)
{
    const int pageRows = QueryModel::pageSize;
    const QString code = QStringLiteral("70001200");
    const QList<ListCase> cases{
        {"goods_open", GoodsList::all(), {}, {}, kItems + 1},
        {"goods_category_click",
         GoodsList::ofCategory(QStringLiteral("102")),
         QStringLiteral(" WHERE ProKindId >= :prefix AND ProKindId < :after"),
         {{QStringLiteral(":prefix"), QStringLiteral("102")},
          {QStringLiteral(":after"), QStringLiteral("103")}},
         kItems / 2},
        {"goods_prefix_find",
         GoodsList::withBarcodePrefix(code),
         QStringLiteral(" WHERE barcode >= :prefix AND barcode < :after"),
         {{QStringLiteral(":prefix"), code},
          {QStringLiteral(":after"), Sql::prefixSuccessor(code)}},
         10}};
    for (const ListCase &c : cases) {
        QSqlQuery count(db);
        QSqlQuery page(db);
        count.prepare(QStringLiteral("SELECT count(*) FROM base_table") + c.condition);
        page.prepare(QStringLiteral("SELECT ") + kBareColumns + QStringLiteral(" FROM base_table") +
                     c.condition + QStringLiteral(" ORDER BY barcode, id LIMIT %1").arg(pageRows));
        compare(
            c.name, engine, [&] { return openList(model, c.view, c.expected); },
            [&] { return bareList(count, page, c.values, c.expected); });
    }
    // The find asks the catalogue through "F7-Find SKU": count, then the list on its view.
    QSqlQuery count(db);
    QSqlQuery page(db);
    const ListCase &find = cases.last();
    count.prepare(QStringLiteral("SELECT count(*) FROM base_table") + find.condition);
    page.prepare(QStringLiteral("SELECT ") + kBareColumns + QStringLiteral(" FROM base_table") +
                 find.condition + QStringLiteral(" ORDER BY barcode, id LIMIT %1").arg(pageRows));
    compare(
        "goods_find_sku", engine,
        [&] {
            auto view = GoodsList::findSku(db, code);
            return view.ok() && openList(model, view.value(), find.expected);
        },
        [&] {
            for (const auto &[name, value] : find.values)
                count.bindValue(name, value);
            if (!count.exec() || !count.next() || count.value(0).toLongLong() == 0)
                return false;
            return bareList(count, page, find.values, find.expected);
        });
}

// Showing the found row: the window's find placing the grid on it and the texts of the screen
// from it, against the bare lookup of the first match and one page read by an index seek from
// it, the screen's cells made texts.
void compareFoundRow(const QSqlDatabase &db, QueryModel &model, const char *engine,
                     BareFind &bareBarcode, const QString &middleCode)
{
    const int pageRows = QueryModel::pageSize;
    if (!model.setStatement(GoodsList::all().statement()).ok())
        return;
    bench::NativeStatement seek(
        db, QStringLiteral("SELECT ") + kBareColumns +
                QStringLiteral(" FROM base_table WHERE (barcode, id) >= (:b, :id) ORDER BY "
                               "barcode, id LIMIT %1")
                    .arg(pageRows));
    // Two matches far apart in turn, so that each find moves the grid's window.
    const QStringList codes{middleCode, QStringLiteral("7205000")};
    int projectRound = 0;
    int bareRound = 0;
    // Each round takes a millisecond: many of them steady the median.
    bench::compare(
        "found_row_page", engine, kFoundRounds,
        [&] {
            const QString &wanted = codes.at(projectRound++ % 2);
            auto placed = model.findFirst(QStringLiteral("barcode"), wanted);
            if (!placed.ok() || !placed.value())
                return false;
            const int row = int(*placed.value());
            for (int r = row; r < row + kScreenRows; ++r)
                for (int column = 0; column < model.columnCount(); ++column)
                    (void)model.data(model.index(r, column));
            return model.lastError().isEmpty();
        },
        [&] {
            const auto found = bareBarcode.run(codes.at(bareRound++ % 2));
            if (!found)
                return false;
            const int rows = seek.run(
                {{QStringLiteral(":b"), found->first}, {QStringLiteral(":id"), found->second}},
                kScreenRows);
            return rows == pageRows;
        });
}

// The window's finds at 100,000 items, then on the catalogue grown to a million.
void compareFinds(const QSqlDatabase &db, QueryModel &model, const char *engine, bool sqlite)
{
    const QString middleCode = QStringLiteral("7000250");
    const QString middleName = QStringLiteral("Item 25000");
    BareFind bareBarcode;
    BareFind bareName;
    if (!bareBarcode.prepare(db, QStringLiteral("barcode"), sqlite) ||
        !bareName.prepare(db, QStringLiteral("goodsname"), sqlite)) {
        std::printf("error goods_find %s bare\n", engine);
        return;
    }
    // The project's finds and the bare lookups, each alone: their medians at each size.
    struct Times
    {
        double barcode = 0;
        double name = 0;
        double bareBarcode = 0;
        double bareName = 0;
    };
    bool ok = true;
    const auto measure = [&] {
        Times times;
        times.barcode =
            medianTime([&] { return projectFind(db, QStringLiteral("barcode"), middleCode); }, &ok);
        times.name = medianTime(
            [&] { return projectFind(db, QStringLiteral("goodsname"), middleName); }, &ok);
        times.bareBarcode =
            medianTime([&] { return bareBarcode.run(middleCode).has_value(); }, &ok);
        times.bareName = medianTime([&] { return bareName.run(middleName).has_value(); }, &ok);
        return times;
    };
    const Times small = measure();
    if (auto grown = CatalogueBuilder(db).items(kGrownItems - kItems, QStringLiteral("72"));
        !grown.ok() || !ok) {
        std::printf("error goods_find %s %s\n", engine, qPrintable(grown.error()));
        return;
    }
    (void)Sql::run(db, "analyze", QStringLiteral("ANALYZE"));
    // Bare: the index range lookup of the first match, its row read whole.
    bench::compare(
        "goods_find_barcode", engine, kFindRounds,
        [&] { return projectFind(db, QStringLiteral("barcode"), middleCode); },
        [&] { return bareBarcode.run(middleCode).has_value(); });
    bench::compare(
        "goods_find_name", engine, kFindRounds,
        [&] { return projectFind(db, QStringLiteral("goodsname"), middleName); },
        [&] { return bareName.run(middleName).has_value(); });
    const Times large = measure();
    if (ok) {
        // The project's own find at 1,000,000 items against itself at 100,000; the bare
        // lookups' growth beside it is the engine's own.
        std::printf("ratio goods_find_growth %s %.2f\n", engine,
                    std::max(large.barcode / small.barcode, large.name / small.name));
        std::printf("# goods_find_growth %s barcode %.2f name %.2f, bare barcode %.2f name %.2f\n",
                    engine, large.barcode / small.barcode, large.name / small.name,
                    large.bareBarcode / small.bareBarcode, large.bareName / small.bareName);
    }
    compareFoundRow(db, model, engine, bareBarcode, middleCode);
}

void run()
{
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        const auto database = open(sqlite);
        if (!database->error.isEmpty()) {
            std::printf("error %s: %s\n", engine, qPrintable(database->error));
            continue;
        }
        const QSqlDatabase db = QSqlDatabase::database(database->connection);
        bench::runAsDataModule(db);
        QueryModel model(db, GoodsList::list().columns);
        compareListOpens(db, model, engine);
        compareFinds(db, model, engine, sqlite);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run();
    return 0;
}
