// Backup and restore of a database of 1,000,000 sale lines, against the bare work of the same
// size in the same run. The backup's bare side on SQLite is a bare VACUUM INTO through the sqlite3
// C interface on a connection of its own (what the program runs: a consistent online copy, not a
// file copy); on PostgreSQL a bare pg_dump -Fc. The restore's bare side on SQLite is the plain
// form of what a restore must do to a database file of its own: the backup copied beside it and
// written out, the copy checked through sqlite3 (quick_check and a read of worker_table), the
// previous file kept under a second name (a hard link), the copy renamed over it and the restored
// file opened again; on PostgreSQL a bare pg_restore in one transaction.
// Prints "ratio backup ENGINE VALUE" and "ratio restore ENGINE VALUE". PostgreSQL runs when
// SHOPDESK_PG_PORT names a running cluster (SHOPDESK_PG_HOST, SHOPDESK_PG_USER as in the tests).

#include "bench/benchcompare.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/maintenance/backup.h"
#include "core/programfolder.h"
#include "core/tdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

#include <sqlite3.h>

namespace {

constexpr int kRounds = 5;
constexpr int kLines = 1000000;

constexpr auto kLinesSqlite = R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
    WHERE i < :count) INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice,
    saledate, Memo, PresonSale, SaleSeries) SELECT 'B' || (i % 5000), 'Item ' || (i % 5000), 1,
    2.5, 2.5, '2026-06-01', 'Retail Sale', '1', 'SA' || (i / 5) FROM n)";
constexpr auto kLinesPostgres = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, saledate, Memo, PresonSale, SaleSeries) SELECT 'B' || (i % 5000),
    'Item ' || (i % 5000), 1, 2.5, 2.5, DATE '2026-06-01', 'Retail Sale', '1', 'SA' || (i / 5)
    FROM generate_series(1, :count) AS i)";

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::printf("# %s: %s\n", qPrintable(program),
                    qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        return false;
    }
    return true;
}

// VACUUM INTO through the C interface, as the program does it through its own side connection.
bool bareVacuumInto(const QString &live, const QString &target)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(live).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK;
    sqlite3_stmt *statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &statement, nullptr) == SQLITE_OK;
    const QByteArray file = QFile::encodeName(target);
    ok = ok && sqlite3_bind_text(statement, 1, file.constData(), int(file.size()), SQLITE_STATIC) ==
                   SQLITE_OK;
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

// The copy written out before it is checked, as a restore must before the old file goes.
bool copyWrittenOut(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(qint64(1) << 20);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            return false;
    }
    return target.flush() && ::fsync(target.handle()) == 0;
}

// One read of a database file through sqlite3: "PRAGMA quick_check" must answer "ok" when
// `check`, and worker_table must be there.
bool readable(const QString &file, bool check)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK;
    const auto answer = [&](const char *text, const char *expected) {
        sqlite3_stmt *statement = nullptr;
        bool answered = sqlite3_prepare_v2(db, text, -1, &statement, nullptr) == SQLITE_OK &&
                        sqlite3_step(statement) == SQLITE_ROW;
        if (answered && expected)
            answered = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                               expected) == 0;
        sqlite3_finalize(statement);
        return answered;
    };
    ok = ok && (!check || answer("PRAGMA quick_check", "ok")) &&
         answer("SELECT count(*) FROM worker_table", nullptr);
    sqlite3_close(db);
    return ok;
}

bool bareRestoreFile(const QString &backupFile, const QString &live, const QString &kept)
{
    const QString incoming = live + QStringLiteral(".incoming");
    if (!copyWrittenOut(backupFile, incoming) || !readable(incoming, true))
        return false;
    QFile::remove(kept);
    if (::link(QFile::encodeName(live).constData(), QFile::encodeName(kept).constData()) != 0 ||
        std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(live).constData()) !=
            0)
        return false;
    const bool opened = readable(live, false);
    QFile::remove(kept);
    return opened;
}

QStringList serverArguments(const QString &database)
{
    return {QStringLiteral("-w"),
            QStringLiteral("-h"),
            qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"),
            QStringLiteral("-p"),
            qEnvironmentVariable("SHOPDESK_PG_PORT"),
            QStringLiteral("-U"),
            qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"),
            QStringLiteral("-d"),
            database};
}

bool createServerDatabase(const QString &name)
{
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench-admin");
        admin.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
        admin.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
        admin.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            (void)Sql::run(admin, "drop", QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            ok = Sql::run(admin, "create", QStringLiteral("CREATE DATABASE %1").arg(name)).ok();
            Sql::forgetStatements(admin);
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    return ok;
}

// The restore of the last backup, each side in turn.
void compareRestore(TDM &dm, DatabaseBackup &backup, bool sqlite, const QString &folder,
                    const QString &name, const QString &lastBackup, const QString &bareFile)
{
    const char *engine = sqlite ? "sqlite" : "postgres";
    const QString pgRestore = DatabaseBackup::postgresProgram(QStringLiteral("pg_restore"));
    const QString bareTarget = QDir(folder).filePath(QStringLiteral("bare-restored.db"));
    const QString bareKept = bareTarget + QStringLiteral(".kept");
    if (sqlite && !QFile::copy(lastBackup, bareTarget)) {
        std::printf("error restore %s: no bare database\n", engine);
        return;
    }
    const QString kept = QDir(folder).filePath(QStringLiteral("kept"));
    QDir().mkpath(kept);
    bench::compare(
        "restore", engine, kRounds,
        [&] {
            const RestoreOutcome outcome = backup.restore(lastBackup, QStringLiteral("1"), kept);
            if (!outcome.ok)
                std::printf("# %s\n", qPrintable(outcome.error));
            QFile::remove(outcome.kept);
            return outcome.ok;
        },
        [&] {
            if (sqlite)
                return bareRestoreFile(lastBackup, bareTarget, bareKept);
            dm.closeConnection();
            const bool restored =
                run(pgRestore, QStringList{QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                           QStringLiteral("--single-transaction"),
                                           QStringLiteral("--no-owner")} +
                                   serverArguments(name) + QStringList{bareFile});
            return restored && dm.reopen().ok();
        });
}

void benchEngine(bool sqlite, const QString &folder)
{
    const char *engine = sqlite ? "sqlite" : "postgres";
    TDM dm;
    const QString name = QStringLiteral("shopdesk_bench_backup");
    const QString live = QDir(folder).filePath(QStringLiteral("Torvel.db"));
    Status connected;
    if (sqlite) {
        if (auto created = Schema::createSqliteFile(live); !created.ok()) {
            std::printf("error backup %s: %s\n", engine, qPrintable(created.error()));
            return;
        }
        connected = dm.ConnectDatabase(live, {}, QStringLiteral("1"), {}, {});
    } else {
        if (!createServerDatabase(name)) {
            std::printf("error backup %s: no database\n", engine);
            return;
        }
        const QString server = qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1") +
                               QLatin1Char(':') + qEnvironmentVariable("SHOPDESK_PG_PORT");
        QSqlDatabase schemaDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench-schema");
        {
            schemaDb.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
            schemaDb.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
            schemaDb.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
            schemaDb.setDatabaseName(name);
            if (!schemaDb.open() || !Schema::apply(schemaDb, Engine::Postgres).ok()) {
                std::printf("error backup %s: no schema\n", engine);
                return;
            }
            Sql::forgetStatements(schemaDb);
            schemaDb.close();
            schemaDb = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-schema"));
        connected = dm.ConnectDatabase(server, name, QStringLiteral("0"), {},
                                       qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
    }
    if (!connected.ok()) {
        std::printf("error backup %s: %s\n", engine, qPrintable(connected.error()));
        return;
    }
    if (auto filled = Sql::run(dm.MainConn(), "bench lines",
                               QString::fromUtf8(sqlite ? kLinesSqlite : kLinesPostgres),
                               {{":count", kLines}});
        !filled.ok()) {
        std::printf("error backup %s: %s\n", engine, qPrintable(filled.error()));
        return;
    }

    DatabaseBackup backup(dm);
    const QString backups = QDir(folder).filePath(QStringLiteral("backup"));
    QDir().mkpath(backups);
    const QString bareFile = QDir(folder).filePath(QStringLiteral("bare.bck"));
    const QString pgDump = DatabaseBackup::postgresProgram(QStringLiteral("pg_dump"));
    QString lastBackup;
    int round = 0;
    bench::compare(
        "backup", engine, kRounds,
        [&] {
            if (!lastBackup.isEmpty())
                QFile::remove(lastBackup);
            auto written = backup.backup(backups, QDate(2026, 6, 1).addDays(round++));
            if (!written.ok())
                return false;
            lastBackup = written.value();
            return true;
        },
        [&] {
            QFile::remove(bareFile);
            if (sqlite)
                return bareVacuumInto(live, bareFile);
            return run(pgDump, QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), bareFile} +
                                   serverArguments(name));
        });

    compareRestore(dm, backup, sqlite, folder, name, lastBackup, bareFile);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    benchEngine(true, dir.path());
    if (qEnvironmentVariableIntValue("SHOPDESK_PG_PORT") > 0)
        benchEngine(false, dir.path());
    return 0;
}
