// The member workbooks and the level raise at shop scale: importing 50,000 members and 50,000
// dated prices from .xlsx, and the level pass over 50,000 members with 1,000,000 sale lines,
// each against the bare work in the same run, alternating the two. The bare import reads the
// same workbook with the bare reader of bench/barereader.h and inserts its rows with the import's
// statement, prepared once, through sqlite3 or libpq in one transaction, without any check, and
// writes the workbook's marked copy (libzip, on a thread of its own while the rows go in) before
// the commit, as the import does, putting it in place and renaming it after; the bare level pass
// runs the update statement as it is. One line per comparison: "ratio NAME ENGINE VALUE" (the
// project's path / the bare work, the median of the per-round ratios). PostgreSQL runs when
// SHOPDESK_PG_PORT (with SHOPDESK_PG_HOST and SHOPDESK_PG_USER) names a running cluster.
//
//   build/bench/bench_members

#include "backoffice/memberprices.h"
#include "backoffice/members.h"
#include "backoffice/workbookimport.h"
#include "bench/barereader.h"
#include "bench/benchcompare.h"
#include "bench/benchdb.h"
#include "bench/benchnative.h"
#include "core/db/schema.h"
#include "core/db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 50000;
constexpr int kSaleLines = 1000000;
constexpr int kImportRounds = 5;
constexpr int kLevelRounds = 7;

const QString kAdmin = QStringLiteral("1");

using Database = bench::Database;

std::unique_ptr<Database> open(bool sqlite)
{
    return bench::openDatabase(QStringLiteral("members"), sqlite);
}

// A member workbook (cards prefix + number) or a price workbook of mode 1.
bool writeWorkbook(const QString &fileName, const QString &prefix, bool prices)
{
    lxw_workbook *book = workbook_new(fileName.toUtf8().constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    const QStringList header =
        prices ? QStringList{"Barcode", "Description", "Unit",   "Cost price", "Retail Price",
                             "MPrice",  "FromDate",    "ToDate", "Remark"}
               : QStringList{"MemberNo.", "MemberName", "Sex",    "Birthday", "HomeAddr",
                             "Tel",       "Level",      "Active", "Comments"};
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header.at(c).toUtf8().constData(), nullptr);
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray code = (prefix + QString::number(r)).toUtf8();
        const auto row = lxw_row_t(r);
        worksheet_write_string(sheet, row, 0, code.constData(), nullptr);
        if (prices) {
            lxw_datetime first = {2024, 1, 1, 0, 0, 0};
            lxw_datetime last = {2024, 12, 31, 0, 0, 0};
            worksheet_write_number(sheet, row, 5, 1 + (r % 500) / 10.0, nullptr);
            worksheet_write_datetime(sheet, row, 6, &first, dateFormat);
            worksheet_write_datetime(sheet, row, 7, &last, dateFormat);
            worksheet_write_string(sheet, row, 8, "spring", nullptr);
        } else {
            lxw_datetime born = {1960 + r % 40, 1 + r % 12, 1 + r % 28, 0, 0, 0};
            worksheet_write_string(sheet, row, 1, "Member name", nullptr);
            worksheet_write_string(sheet, row, 2, r % 2 ? "Man" : "Woman", nullptr);
            worksheet_write_datetime(sheet, row, 3, &born, dateFormat);
            worksheet_write_string(sheet, row, 4, "12 High Street", nullptr);
            worksheet_write_string(sheet, row, 5, "5550100", nullptr);
            worksheet_write_number(sheet, row, 6, 3, nullptr);
            worksheet_write_string(sheet, row, 7, "True", nullptr);
            worksheet_write_string(sheet, row, 8, "", nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

QByteArray serialDate(const QString &cell)
{
    return QDate(1899, 12, 30).addDays(qint64(cell.toDouble())).toString(Qt::ISODate).toUtf8();
}

// The import's own statements, in each engine's placeholders.
constexpr auto kMemberSqlite = R"(INSERT INTO CtMember (CtMemberNO, CtName, CtSex, CtAge,
    CtHomeAddr, CtTel, CtLevel, CtActivate, CtMemo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))";
constexpr auto kMemberPostgres = R"(INSERT INTO CtMember (CtMemberNO, CtName, CtSex, CtAge,
    CtHomeAddr, CtTel, CtLevel, CtActivate, CtMemo) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9))";
constexpr auto kPriceSqlite = R"(INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice,
    BeginDate, EndDate, Ctmemo) VALUES (?1, ?2, ?3, ?4, ?5, ?6))";
constexpr auto kPricePostgres = R"(INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice,
    BeginDate, EndDate, Ctmemo) VALUES ($1, $2, $3, $4, $5, $6))";

template <typename Handle> Handle *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    return *static_cast<Handle *const *>(handle.constData());
}

// A row's values as the engines' C interfaces take them: texts in UTF-8.
QList<QByteArray> valuesOf(const std::vector<QString> &cells, bool prices)
{
    const auto cell = [&cells](size_t c) {
        return c < cells.size() ? cells[c] : QString();
    };
    if (prices)
        return {cell(0).toUtf8(),
                QByteArray::number(cell(5).toDouble()),
                "1",
                serialDate(cell(6)),
                serialDate(cell(7)),
                cell(8).toUtf8()};
    return {cell(0).toUtf8(),
            cell(1).toUtf8(),
            cell(2).toUtf8(),
            serialDate(cell(3)),
            cell(4).toUtf8(),
            cell(5).toUtf8(),
            QByteArray::number(cell(6).toInt()),
            cell(7) == QLatin1String("True") ? "1" : "0",
            cell(8).toUtf8()};
}

bool execPostgres(PGconn *connection, const char *statement)
{
    PGresult *result = PQexec(connection, statement);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

// The bare import's rows: the bare reader (libzip and QXmlStreamReader), each row inserted with the
// import's statement prepared once through sqlite3 or libpq, in a transaction the caller ends; no
// checks.
bool bareImportSqlite(const QSqlDatabase &db, const QString &fileName, bool prices)
{
    bool first = true;
    bool ok = true;
    sqlite3 *handle = handleOf<sqlite3>(db);
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(handle, prices ? kPriceSqlite : kMemberSqlite, -1, &insert, nullptr) !=
        SQLITE_OK)
        return false;
    ok = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
         bench::readSheetRows(fileName, "xl/worksheets/sheet1.xml",
                              [&](const std::vector<QString> &cells) {
                                  if (std::exchange(first, false) || !ok)
                                      return;
                                  const QList<QByteArray> values = valuesOf(cells, prices);
                                  for (int i = 0; i < values.size(); ++i)
                                      sqlite3_bind_text(insert, i + 1, values.at(i).constData(),
                                                        int(values.at(i).size()), SQLITE_TRANSIENT);
                                  ok = sqlite3_step(insert) == SQLITE_DONE;
                                  sqlite3_reset(insert);
                              }) &&
         ok;
    sqlite3_finalize(insert);
    return ok;
}

bool bareImportPostgres(const QSqlDatabase &db, const QString &fileName, bool prices)
{
    bool first = true;
    bool ok = true;
    PGconn *connection = handleOf<PGconn>(db);
    const char *name = prices ? "bare_price" : "bare_member";
    PGresult *prepared =
        PQprepare(connection, name, prices ? kPricePostgres : kMemberPostgres, 0, nullptr);
    ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    ok = ok && execPostgres(connection, "BEGIN") &&
         bench::readSheetRows(fileName, "xl/worksheets/sheet1.xml",
                              [&](const std::vector<QString> &cells) {
                                  if (std::exchange(first, false) || !ok)
                                      return;
                                  const QList<QByteArray> values = valuesOf(cells, prices);
                                  std::vector<const char *> pointers;
                                  for (const QByteArray &value : values)
                                      pointers.push_back(value.constData());
                                  PGresult *result =
                                      PQexecPrepared(connection, name, int(pointers.size()),
                                                     pointers.data(), nullptr, nullptr, 0);
                                  ok = PQresultStatus(result) == PGRES_COMMAND_OK;
                                  PQclear(result);
                              }) &&
         ok;
    const QByteArray deallocate = QByteArray("DEALLOCATE ") + name;
    execPostgres(connection, deallocate.constData());
    return ok;
}

// The marked copy, beside the workbook: the file copied, its sheet read whole with libzip, the
// marker put in as the last cell of row 1 (Z, after the titles), and the sheet's entry replaced;
// libzip copies every other entry as it was. The name of the copy, empty when it failed.
QString markedCopy(const QString &fileName)
{
    const QString copy = fileName + QStringLiteral(".marked");
    QFile::remove(copy);
    if (!QFile::copy(fileName, copy))
        return {};
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(copy).constData(), 0, &error);
    if (!zip)
        return {};
    const char *sheet = "xl/worksheets/sheet1.xml";
    zip_stat_t stat;
    zip_stat_init(&stat);
    QByteArray xml;
    if (zip_stat(zip, sheet, 0, &stat) == 0) {
        xml.resize(qsizetype(stat.size));
        zip_file_t *file = zip_fopen(zip, sheet, 0);
        if (!file || zip_fread(file, xml.data(), stat.size) != zip_int64_t(stat.size))
            xml.clear();
        if (file)
            zip_fclose(file);
    }
    const qsizetype rowEnd = xml.indexOf("</row>");
    if (rowEnd < 0) {
        zip_discard(zip);
        return {};
    }
    xml.insert(rowEnd, R"(<c r="Z1" t="inlineStr"><is><t>A123456</t></is></c>)");
    zip_source_t *source = zip_source_buffer(zip, xml.constData(), zip_uint64_t(xml.size()), 0);
    if (!source || zip_file_replace(zip, zip_uint64_t(zip_name_locate(zip, sheet, 0)), source,
                                    ZIP_FL_ENC_UTF_8) != 0) {
        zip_source_free(source);
        zip_discard(zip);
        return {};
    }
    // The buffer must live until the archive is written.
    return zip_close(zip) == 0 ? copy : QString();
}

// Bare: the rows inserted in one transaction while a thread makes the marked copy (as the import
// does), the copy waited for before the commit, then put in the workbook's place and renamed
// "Imported-" + its name, as the import leaves it.
bool bareImport(const QSqlDatabase &db, bool sqlite, const QString &fileName, bool prices)
{
    QString copy;
    std::thread marking([&copy, &fileName] { copy = markedCopy(fileName); });
    bool ok =
        sqlite ? bareImportSqlite(db, fileName, prices) : bareImportPostgres(db, fileName, prices);
    marking.join();
    ok = ok && !copy.isEmpty();
    if (!bench::execNative(db, ok ? "COMMIT" : "ROLLBACK") || !ok)
        return false;
    const QFileInfo info(fileName);
    return std::rename(QFile::encodeName(copy).constData(),
                       QFile::encodeName(fileName).constData()) == 0 &&
           QFile::rename(fileName, info.absoluteDir().filePath(QStringLiteral("Imported-") +
                                                               info.fileName()));
}

// Workbooks for every round of both sides, written before any timing.
QStringList workbooks(const QString &folder, const QString &side, bool prices)
{
    QStringList files;
    for (int round = 0; round < kImportRounds; ++round) {
        const QString file = QDir(folder).filePath(
            QStringLiteral("%1-%2-%3.xlsx").arg(prices ? "p" : "m", side).arg(round));
        if (!writeWorkbook(file, QStringLiteral("%1%2-").arg(side).arg(round), prices))
            return {};
        files << file;
    }
    return files;
}

bool fillSales(const QSqlDatabase &db, bool sqlite)
{
    // Members 1..kRows at level 3; each has 20 lines of 1 to 200.
    const QString members =
        sqlite ? QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO CtMember (CtMemberNO, CtName, CtLevel) SELECT 'L' || i, 'Name', "
                     "3 FROM n")
                     .arg(kRows)
               : QStringLiteral("INSERT INTO CtMember (CtMemberNO, CtName, CtLevel) SELECT 'L' || "
                                "i, 'Name', 3 FROM generate_series(1, %1) AS n(i)")
                     .arg(kRows);
    const QString lines =
        sqlite ? QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO sale_table (barcode, number, saleprice, allprice, saledate, "
                     "MemberId) SELECT '690', 1, 0, (i %% 200) + 1, '2024-05-01', "
                     "(SELECT min(Auid) FROM CtMember) + (i %% %2) FROM n")
                     .arg(kSaleLines - 1)
                     .arg(kRows)
               : QStringLiteral(
                     "INSERT INTO sale_table (barcode, number, saleprice, allprice, saledate, "
                     "MemberId) SELECT '690', 1, 0, (i %% 200) + 1, DATE '2024-05-01', "
                     "(SELECT min(Auid) FROM CtMember) + (i %% %2) FROM generate_series(0, %1) "
                     "AS n(i)")
                     .arg(kSaleLines - 1)
                     .arg(kRows);
    return Sql::run(db, "bench_members", members).ok() &&
           Sql::run(db, "bench_lines", QString(lines).replace("%%", "%")).ok() &&
           Sql::run(db, "bench_rules",
                    QStringLiteral("UPDATE CtMemberRule SET CtUpdateLevel = CASE CtNO WHEN 1 THEN "
                                   "2500 WHEN 2 THEN 1900 ELSE 0 END"))
               .ok() &&
           Sql::run(db, "bench_analyze", QStringLiteral("ANALYZE")).ok();
}

// The two workbook imports, members and prices; false when the workbooks cannot be written.
bool compareImports(const QSqlDatabase &db, const char *engine, bool sqlite, const QString &folder)
{
    for (const bool prices : {false, true}) {
        const QStringList project = workbooks(folder, QStringLiteral("P"), prices);
        const QStringList bare = workbooks(folder, QStringLiteral("B"), prices);
        if (project.isEmpty() || bare.isEmpty()) {
            std::printf("error %s: workbooks\n", engine);
            return false;
        }
        int projectRound = 0;
        int bareRound = 0;
        bench::compare(
            prices ? "import_prices_50k" : "import_members_50k", engine, kImportRounds,
            [&] {
                const QString &file = project.at(projectRound++);
                auto count = prices ? MemberPrices::importWorkbook(db, kAdmin, file, 1)
                                    : Members::importWorkbook(db, kAdmin, file);
                if (!count.ok())
                    std::printf("# %s\n", qPrintable(count.error()));
                return count.ok() && count.value().added == kRows;
            },
            [&] { return bareImport(db, sqlite, bare.at(bareRound++), prices); });
        // The bare side's workbook reads as imported, as the project's does.
        const QFileInfo first(bare.first());
        auto marked = WorkbookImport::firstSheet(
            first.absoluteDir().filePath(QStringLiteral("Imported-") + first.fileName()));
        if (!marked.ok() || !WorkbookImport::importedBefore(marked.value().header))
            std::printf("error %s %s bare: the workbook is not marked\n",
                        prices ? "import_prices_50k" : "import_members_50k", engine);
    }
    return true;
}

// The pass that raises members' levels by their sales.
void compareLevelPass(const QSqlDatabase &db, const char *engine)
{
    QSqlQuery raise(db);
    raise.prepare(QStringLiteral(
        "UPDATE CtMember SET CtLevel = CASE WHEN t.total > ? THEN 1 ELSE 2 END FROM (SELECT "
        "MemberId, sum(allPrice) AS total FROM sale_table WHERE MemberId IS NOT NULL GROUP BY "
        "MemberId) t WHERE t.MemberId = CtMember.Auid AND ((CtMember.CtLevel = 3 AND t.total "
        "> ?) OR (CtMember.CtLevel = 2 AND t.total > ?))"));
    bench::compare(
        "member_level_pass", engine, kLevelRounds,
        [&] { return Members::raiseLevels(db, kAdmin).ok(); },
        [&] {
            QSqlDatabase conn = db;
            if (!conn.transaction())
                return false;
            for (int threshold : {2500, 1900, 2500})
                raise.addBindValue(threshold);
            if (!raise.exec())
                return conn.rollback() && false;
            return conn.commit();
        });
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
        if (!compareImports(db, engine, sqlite, database->dir.path()))
            return;
        if (!fillSales(db, sqlite)) {
            std::printf("error %s: sale lines\n", engine);
            continue;
        }
        compareLevelPass(db, engine);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run();
    return 0;
}
