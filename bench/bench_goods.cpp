// The goods list on a catalogue of 100,000 items: opening it (the count and the first screen), a
// category click and a barcode prefix find, each against the bare statements that do the same
// work on the same data through the engine's C interface, alternating the two. A second catalogue
// of 1,000,000 items then serves the window's "F5-Find Barcode" and "Find Name" (a match in the
// middle) and showing the found row; the finds on the two catalogues in turn give their growth. One
// line per comparison: "ratio NAME ENGINE VALUE" (the list's path / the bare work, the median of
// the per-round ratios). PostgreSQL runs when SHOPDESK_PG_PORT (with SHOPDESK_PG_HOST and
// SHOPDESK_PG_USER) names a running cluster.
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
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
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

std::unique_ptr<Database> open(const QString &tag, bool sqlite)
{
    auto made = bench::openDatabase(tag, sqlite);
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

// A find as a piece of work on one connection, made again once the connection is new.
using Work = std::function<bool()>;
using MakeWork = std::function<Work(const QSqlDatabase &)>;

// The same work on the small and on the grown catalogue in turn, round after round, so that what
// the machine does meanwhile falls on both: the grown one's median over the small one's. A
// round trip to a server process takes longer or shorter by a third with the processor the
// system happens to run it on, for as long as the connection lasts, so the rounds come in
// blocks, each on both connections opened anew, after a few rounds to warm them.
double growth(const QSqlDatabase &small, const QSqlDatabase &grown, const MakeWork &make, bool *ok)
{
    constexpr int kBlocks = 11;
    constexpr int kWarmRounds = 5;
    std::vector<qint64> smallTimes, grownTimes;
    QElapsedTimer timer;
    for (int block = 0; block < kBlocks && *ok; ++block) {
        *ok = bench::reopen(small).ok() && bench::reopen(grown).ok();
        const Work onSmall = make(small);
        const Work onGrown = make(grown);
        for (int round = 0; round < kWarmRounds + kFindRounds / kBlocks && *ok; ++round) {
            timer.start();
            *ok = onSmall();
            const qint64 smallTime = timer.nsecsElapsed();
            timer.start();
            *ok = *ok && onGrown();
            const qint64 grownTime = timer.nsecsElapsed();
            if (round >= kWarmRounds) {
                smallTimes.push_back(smallTime);
                grownTimes.push_back(grownTime);
            }
        }
    }
    return *ok ? bench::median(grownTimes) / bench::median(smallTimes) : 0;
}

// The bare opening: the count, then the same first page (the list's page size, in its order),
// every column of every row read and the cells of the first screen made texts, each statement
// prepared once through the engine's C interface.
struct BareList
{
    bench::NativeStatement count;
    bench::NativeStatement page;
    BareList(const QSqlDatabase &db, const QString &condition)
        : count(db, QStringLiteral("SELECT count(*) FROM base_table") + condition),
          page(db, QStringLiteral("SELECT ") + kBareColumns + QStringLiteral(" FROM base_table") +
                       condition +
                       QStringLiteral(" ORDER BY barcode, id LIMIT %1").arg(QueryModel::pageSize))
    {}
    bool ok() const { return count.ok() && page.ok(); }
    // The count alone, as "F7-Find SKU" asks before it opens the list.
    bool counted(const SqlValues &values, qlonglong expected)
    {
        return count.run(values) == 1 && count.first().at(0).toLongLong() == expected;
    }
    bool run(const SqlValues &values, qlonglong expected)
    {
        return counted(values, expected) && page.run(values, kScreenRows) > 0;
    }
};

struct ListCase
{
    const char *name;
    GoodsView view;
    QString condition;
    SqlValues values;
    qlonglong expected;
};

// The list's openings: the whole catalogue, a category and a code prefix, then "F7-Find SKU".
// Bare: the count and the first page of the same rows (BareList).
void compareListOpens(const QSqlDatabase &db, QueryModel &model, const char *engine)
{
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
        BareList bare(db, c.condition);
        if (!bare.ok()) {
            std::printf("error %s %s bare: %s %s\n", c.name, engine, qPrintable(bare.count.error()),
                        qPrintable(bare.page.error()));
            continue;
        }
        compare(
            c.name, engine, [&] { return openList(model, c.view, c.expected); },
            [&] { return bare.run(c.values, c.expected); });
    }
    // The find asks the catalogue through "F7-Find SKU": count, then the list on its view. Bare:
    // the prefix's count, then its count and first page as the prefix opening's.
    const ListCase &find = cases.last();
    BareList bare(db, find.condition);
    if (!bare.ok()) {
        std::printf("error goods_find_sku %s bare\n", engine);
        return;
    }
    compare(
        "goods_find_sku", engine,
        [&] {
            auto view = GoodsList::findSku(db, code);
            return view.ok() && openList(model, view.value(), find.expected);
        },
        [&] {
            return bare.counted(find.values, find.expected) && bare.run(find.values, find.expected);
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

// The window's finds on a second catalogue of 1,000,000 items (the first one's 100,000 and
// 900,000 more), and their growth from the first to the second, the two asked in turn.
void compareFinds(const QSqlDatabase &db, const char *engine, bool sqlite)
{
    const auto grownDatabase = open(QStringLiteral("goods_grown"), sqlite);
    if (!grownDatabase->error.isEmpty()) {
        std::printf("error goods_find %s %s\n", engine, qPrintable(grownDatabase->error));
        return;
    }
    const QSqlDatabase grown = QSqlDatabase::database(grownDatabase->connection);
    if (auto more = CatalogueBuilder(grown).items(kGrownItems - kItems, QStringLiteral("72"));
        !more.ok()) {
        std::printf("error goods_find %s %s\n", engine, qPrintable(more.error()));
        return;
    }
    if (const QString error = bench::settle(grown); !error.isEmpty()) {
        std::printf("error goods_find %s %s\n", engine, qPrintable(error));
        return;
    }
    bench::runAsDataModule(grown);
    const QString middleCode = QStringLiteral("7000250");
    const QString middleName = QStringLiteral("Item 25000");
    // The lookups prepared here go with their connections before the growth opens them anew.
    {
        BareFind bareBarcode;
        BareFind bareName;
        if (!bareBarcode.prepare(grown, QStringLiteral("barcode"), sqlite) ||
            !bareName.prepare(grown, QStringLiteral("goodsname"), sqlite)) {
            std::printf("error goods_find %s bare\n", engine);
            return;
        }
        // Bare: the index range lookup of the first match, its row read whole.
        bench::compare(
            "goods_find_barcode", engine, kFindRounds,
            [&] { return projectFind(grown, QStringLiteral("barcode"), middleCode); },
            [&] { return bareBarcode.run(middleCode).has_value(); });
        bench::compare(
            "goods_find_name", engine, kFindRounds,
            [&] { return projectFind(grown, QStringLiteral("goodsname"), middleName); },
            [&] { return bareName.run(middleName).has_value(); });
        QueryModel model(grown, GoodsList::list().columns);
        compareFoundRow(grown, model, engine, bareBarcode, middleCode);
    }
    // The project's own find on 1,000,000 items against itself on 100,000; the bare lookups'
    // growth beside it is the engine's own.
    const auto project = [](const QString &column, const QString &prefix) -> MakeWork {
        return [column, prefix](const QSqlDatabase &on) -> Work {
            return [on, column, prefix] {
                return projectFind(on, column, prefix);
            };
        };
    };
    const auto bare = [sqlite](const QString &column, const QString &prefix) -> MakeWork {
        return [column, prefix, sqlite](const QSqlDatabase &on) -> Work {
            auto find = std::make_shared<BareFind>();
            if (!find->prepare(on, column, sqlite))
                return [] {
                    return false;
                };
            return [find, prefix] {
                return find->run(prefix).has_value();
            };
        };
    };
    bool ok = true;
    const double barcode = growth(db, grown, project(QStringLiteral("barcode"), middleCode), &ok);
    const double name = growth(db, grown, project(QStringLiteral("goodsname"), middleName), &ok);
    const double bareBarcodeGrowth =
        growth(db, grown, bare(QStringLiteral("barcode"), middleCode), &ok);
    const double bareNameGrowth =
        growth(db, grown, bare(QStringLiteral("goodsname"), middleName), &ok);
    if (ok) {
        std::printf("ratio goods_find_growth %s %.2f\n", engine, std::max(barcode, name));
        std::printf("# goods_find_growth %s barcode %.2f name %.2f, bare barcode %.2f name %.2f\n",
                    engine, barcode, name, bareBarcodeGrowth, bareNameGrowth);
    } else {
        std::printf("error goods_find_growth %s\n", engine);
    }
}

void run()
{
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        const char *engine = sqlite ? "sqlite" : "postgres";
        const auto database = open(QStringLiteral("goods"), sqlite);
        if (!database->error.isEmpty()) {
            std::printf("error %s: %s\n", engine, qPrintable(database->error));
            continue;
        }
        const QSqlDatabase db = QSqlDatabase::database(database->connection);
        bench::runAsDataModule(db);
        QueryModel model(db, GoodsList::list().columns);
        compareListOpens(db, model, engine);
        compareFinds(db, engine, sqlite);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run();
    return 0;
}
