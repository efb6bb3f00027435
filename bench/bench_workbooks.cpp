// The goods import of the largest sheet a workbook can hold (1,048,576 rows: the titles and
// 1,048,575 items of sixteen cells) against the bare import of the same sheet. The project's side
// is GoodsImport::importFile into an empty catalogue on a data module's connection: reading,
// checking and storing every item. The bare side opens the entry with libzip and parses it with
// QXmlStreamReader, taking each cell's text by its column (bench/barereader.h), turns the fourteen
// stored cells into texts and numbers and inserts them with the same batched statement (200 rows
// a statement, a barcode already there left out), prepared once, through sqlite3 or libpq, in one
// transaction that takes the same write lock (SQLite's BEGIN IMMEDIATE, PostgreSQL's advisory
// lock on the catalogue); no checks of lengths or numbers. Each round runs each side
// in a process of its own, alternating them, so that each side's peak memory is its own: one
// line "ratio import_goods_1m ENGINE VALUE" (the median of the per-round ratios, the order of the
// two sides alternating) and one
// "peak_memory_kb NAME ENGINE VALUE" per side (the highest peak of its rounds). PostgreSQL runs
// when SHOPDESK_PG_PORT (with SHOPDESK_PG_HOST and SHOPDESK_PG_USER) names a running cluster.
//
//   build/bench/bench_workbooks

#include "bench/barereader.h"
#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchnative.h"
#include "core/xlsx/goodsimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kSheetRows = 1048576;
constexpr int kStoredColumns = 14;
constexpr int kRounds = 3;

qint64 peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The goods workbook: texts, prices, stock and warnings as Excel users fill them in. Written in
// libxlsxwriter's constant-memory mode, which writes texts inline.
bool writeGoods(const QString &fileName)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(fileName.toUtf8().constData(), &options);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const QStringList &titles = GoodsImport::titles();
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), nullptr);
    static const char *const kNames[] = {"Green tea 250g", "Long grain rice", "Sunflower oil 1l",
                                         "Oat biscuits", "Dark chocolate 70%"};
    char barcode[32];
    for (int r = 1; r < kSheetRows; ++r) {
        const auto row = lxw_row_t(r);
        std::snprintf(barcode, sizeof barcode, "69%011d", r);
        worksheet_write_string(sheet, row, 0, barcode, nullptr);
        worksheet_write_string(sheet, row, 1, kNames[r % 5], nullptr);
        worksheet_write_string(sheet, row, 2, "Food", nullptr);
        worksheet_write_string(sheet, row, 3, "1kg", nullptr);
        worksheet_write_number(sheet, row, 4, 1 + (r % 300) / 4.0, nullptr);
        worksheet_write_number(sheet, row, 5, 2 + (r % 300) / 4.0, nullptr);
        worksheet_write_number(sheet, row, 6, 1.5 + (r % 300) / 4.0, nullptr);
        worksheet_write_number(sheet, row, 7, 1.75 + (r % 300) / 4.0, nullptr);
        worksheet_write_number(sheet, row, 8, 1.9 + (r % 300) / 4.0, nullptr);
        worksheet_write_number(sheet, row, 9, 1.6 + (r % 300) / 4.0, nullptr);
        worksheet_write_number(sheet, row, 10, r % 120, nullptr);
        worksheet_write_string(sheet, row, 11, "1", nullptr);
        worksheet_write_number(sheet, row, 12, 1 + r % 12, nullptr);
        worksheet_write_string(sheet, row, 13, r % 3 ? "" : "box", nullptr);
        worksheet_write_number(sheet, row, 14, 200, nullptr);
        worksheet_write_number(sheet, row, 15, 10, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// The stored cells of a row as the import's statement takes them: texts, numbers (an empty cell
// none), and the unit rate as a whole number.
QVariantList storedValues(const std::vector<QString> &cells)
{
    QVariantList values;
    values.reserve(kStoredColumns);
    for (int c = 0; c < kStoredColumns; ++c) {
        const QString cell = size_t(c) < cells.size() ? cells[size_t(c)] : QString();
        if (c < 4 || c == 11 || c == 13)
            values << cell;
        else if (cell.isEmpty())
            values << QVariant(QMetaType(c == 12 ? QMetaType::LongLong : QMetaType::Double));
        else if (c == 12)
            values << qlonglong(cell.toDouble());
        else
            values << cell.toDouble();
    }
    return values;
}

// The bare import; the rows the database reported added, -1 on a failure.
qint64 bareImport(const QSqlDatabase &db, bool sqlite, const QString &fileName)
{
    if (!bench::execNative(db, sqlite ? "BEGIN IMMEDIATE" : "BEGIN"))
        return -1;
    if (!sqlite &&
        !bench::execNative(db, "SELECT pg_advisory_xact_lock(1397704014, hashtext('base_table'))"))
        return -1;
    bench::BatchInsert insert(
        db,
        QStringLiteral("INSERT INTO base_table (barcode, goodsname, guige, unit, INprice, price, "
                       "Tprice, Cprice, Mprice, pifajia, number, ProKindId, beilv, unit2) VALUES "),
        kStoredColumns, 200, QStringLiteral(" ON CONFLICT (barcode) DO NOTHING"));
    bool titles = true;
    bool ok = true;
    const bool read = bench::readSheetRows(fileName, "xl/worksheets/sheet1.xml",
                                           [&](const std::vector<QString> &row) {
                                               if (std::exchange(titles, false) || !ok)
                                                   return;
                                               ok = insert.add(storedValues(row));
                                           });
    if (!read || !ok || !insert.flush() || !bench::execNative(db, "COMMIT")) {
        std::printf("failed bare import: %s\n", qPrintable(insert.error()));
        return -1;
    }
    return insert.inserted();
}

// One side in this process: prints "done NANOSECONDS PEAK_KB", or "failed WHY".
int child(const QString &side, bool sqlite, const QString &fileName)
{
    QElapsedTimer timer;
    const auto database = bench::openDatabase(QStringLiteral("goods1m"), sqlite);
    if (!database->error.isEmpty()) {
        std::printf("failed %s\n", qPrintable(database->error));
        return 1;
    }
    const QSqlDatabase db = QSqlDatabase::database(database->connection);
    if (side == QLatin1String("bare")) {
        timer.start();
        const qint64 added = bareImport(db, sqlite, fileName);
        const qint64 elapsed = timer.nsecsElapsed();
        if (added != kSheetRows - 1) {
            std::printf("failed bare import %lld rows\n", static_cast<long long>(added));
            return 1;
        }
        std::printf("done %lld %lld\n", static_cast<long long>(elapsed),
                    static_cast<long long>(peakKilobytes()));
        return 0;
    }
    bench::runAsDataModule(db);
    timer.start();
    const auto count = GoodsImport::importFile(db, fileName);
    const qint64 elapsed = timer.nsecsElapsed();
    if (!count.ok() || count.value().added != kSheetRows - 1) {
        std::printf("failed %s\n", count.ok()
                                       ? qPrintable(QString::number(count.value().added))
                                       : qPrintable(QString(count.error()).replace(u'\n', u' ')));
        return 1;
    }
    std::printf("done %lld %lld\n", static_cast<long long>(elapsed),
                static_cast<long long>(peakKilobytes()));
    return 0;
}

struct ChildRun
{
    bool ok = false;
    qint64 nanoseconds = 0;
    qint64 peak = 0;
};

ChildRun runChild(const QString &side, const char *engine, const QString &fileName)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--child"), side, QString::fromLatin1(engine), fileName});
    ChildRun run;
    if (!process.waitForFinished(-1))
        return run;
    const QString said = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    const QStringList words = said.split(u' ');
    if (process.exitCode() != 0 || words.size() != 3 || words.at(0) != QLatin1String("done")) {
        std::printf("# %s %s: %s\n", qPrintable(side), engine, qPrintable(said));
        return run;
    }
    run.ok = true;
    run.nanoseconds = words.at(1).toLongLong();
    run.peak = words.at(2).toLongLong();
    return run;
}

// The rounds of one engine, each side in a process of its own, the order alternating.
void runEngine(const char *engine, const QString &file)
{
    std::vector<qint64> projectTimes, bareTimes;
    std::vector<double> ratios;
    qint64 projectPeak = 0, barePeak = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Project first in even rounds, bare first in odd ones.
        ChildRun project, bare;
        if (round % 2 == 0)
            project = runChild(QStringLiteral("import"), engine, file);
        bare = runChild(QStringLiteral("bare"), engine, file);
        if (round % 2 == 1)
            project = runChild(QStringLiteral("import"), engine, file);
        if (!project.ok || !bare.ok) {
            std::printf("error import_goods_1m %s%s\n", engine, project.ok ? " bare" : "");
            return;
        }
        projectTimes.push_back(project.nanoseconds);
        bareTimes.push_back(bare.nanoseconds);
        ratios.push_back(double(project.nanoseconds) / double(bare.nanoseconds));
        projectPeak = std::max(projectPeak, project.peak);
        barePeak = std::max(barePeak, bare.peak);
    }
    std::printf("ratio import_goods_1m %s %.2f\n", engine, bench::median(ratios));
    std::printf("# import_goods_1m %s project %.2f s bare %.2f s\n", engine,
                bench::median(projectTimes) / 1e9, bench::median(bareTimes) / 1e9);
    std::printf("peak_memory_kb import_goods_1m %s %lld\n", engine,
                static_cast<long long>(projectPeak));
    std::printf("peak_memory_kb import_goods_1m_bare %s %lld\n", engine,
                static_cast<long long>(barePeak));
    std::fflush(stdout);
}

void run()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods-1m.xlsx"));
    if (!writeGoods(file)) {
        std::printf("error import_goods_1m: the workbook could not be written\n");
        return;
    }
    for (const bool sqlite : {true, false}) {
        if (!sqlite && !qEnvironmentVariableIsSet("SHOPDESK_PG_PORT"))
            continue;
        runEngine(sqlite ? "sqlite" : "postgres", file);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[3], "sqlite") == 0,
                     QString::fromLocal8Bit(argv[4]));
    run();
    return 0;
}
