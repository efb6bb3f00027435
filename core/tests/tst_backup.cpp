/*
 * Tests backup and restore of the program's database on each engine row that TestDatabase offers,
 * both through DatabaseBackup directly and through the TFrm_BkDbs window driven by a ScriptedUi
 * that supplies picked files, answers and modal handlers. Helpers in the anonymous namespace write
 * and read sale_table rows, hash files, read SysLog.txt, and make or drop side databases on the
 * server. Tests that need a second process start this same executable with one of four flags,
 * which main routes to a small child program before any test object exists; parent and child talk
 * in single lines over standard input and output. Several tests swap pg_dump, pg_restore or psql
 * for shell scripts written into the test folder. The process umask and file-size limit that some
 * tests change are put back afterwards.
 */
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/maintenance/backup.h"
#include "core/programfolder.h"
#include "core/startup.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/tfrm_bkdbs.h"
#include "core/ui/tfrmadmincheck.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>

namespace {

// The one day every backup here is named after; the expected names in backupsNeverOverwrite come
// from it.
const QDate kDay(2025, 3, 1);

// Inserts one sale line with number 1 and returns only whether the statement succeeded, so it
// works inside QVERIFY and also in child processes that print a word for the result.
bool addSale(const QSqlDatabase &db, const QString &series, const QString &barcode)
{
    return Sql::run(db, "sale line",
                    "INSERT INTO sale_table (barcode, number, SaleSeries) VALUES (:b, 1, :s)",
                    {{":b", barcode}, {":s", series}})
        .ok();
}

// Renders each row as "id/barcode/SaleSeries" in id order, so two lists compare equal only when
// the ids match as well as the contents. A failing query gives a one-element list holding the
// error text, and that list differs from any expected list of rows.
QStringList sales(const QSqlDatabase &db)
{
    QStringList lines;
    const auto read =
        Sql::rows(db, "sales", "SELECT id, barcode, SaleSeries FROM sale_table ORDER BY id");
    if (!read.ok())
        return {read.error()};
    for (const QVariantList &row : read.value())
        lines << row.at(0).toString() + "/" + row.at(1).toString() + "/" + row.at(2).toString();
    return lines;
}

// SHA-256 of the whole file. A file that cannot be opened gives an empty array, which never equals
// a real hash.
QByteArray hashOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Splits on CRLF and drops empty pieces. A missing log reads as no lines, which the tests take to
// mean that nothing was logged.
QStringList logLines(const TestDatabase &t)
{
    QFile log(QDir(t.folder()).filePath("SysLog.txt"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// Makes the subfolder, parents included, under the test folder and returns its full path.
QString makeFolder(const TestDatabase &t, const QString &name)
{
    QDir(t.folder()).mkpath(name);
    return QDir(t.folder()).filePath(name);
}

// The window's restore of `file`: the file picked, the question answered and the administrator's
// check passed with the empty password of the test's admin.
void scriptAdminRestore(ScriptedUi &ui, const QString &file)
{
    // Queues one item of each kind the window's restore asks for: the file to pick, the Ok to its
    // question, and a handler for the modal check.
    ui.fileNames << file;
    ui.answers << Ui::Answer::Ok;
    // For a dialog that is not the administrator check the handler returns 0. For the check it
    // submits an empty password and returns the dialog's own result.
    ui.modalHandlers << [](QDialog &dialog) {
        auto *admin = qobject_cast<TfrmAdminCheck *>(&dialog);
        if (!admin)
            return 0;
        admin->passwordEdit()->setText(QString());
        admin->okButton()->click();
        return admin->result();
    };
}

// Writes bills of five lines, each in one transaction, on a connection of its own.
class SaleWriter : public QThread
{
public:
    // Keeps the connection only as a template. run clones it under its own name because a Qt SQL
    // connection may be used only by the thread that opened it.
    SaleWriter(const QSqlDatabase &like) : m_like(like) {}
    // Incremented after each bill's commit attempt. The test thread polls it through waitFor while
    // run writes.
    std::atomic<int> bills{0};
    // Set by the test thread. The loop reads it only before a new bill, so a bill already begun
    // always gets all five lines and its commit.
    std::atomic<bool> stop{false};
    // First failure text, written only by the writer thread. The test reads it after wait(), so
    // the two threads never touch it at the same time.
    QString error;

protected:
    void run() override
    {
        // A connection name of this thread's own. The inner block destroys db before
        // removeDatabase so that Qt does not find the connection still in use.
        const QString name = "writer";
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(m_like, name);
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                // The bill number becomes the series, W0, W1 and so on, so the consistency test
                // can group lines by SaleSeries and expect exactly five lines in each group.
                for (int bill = 0; !stop && error.isEmpty(); ++bill) {
                    // The five lines of a bill share one transaction, so a backup taken meanwhile
                    // can hold only whole bills.
                    Transaction transaction(db);
                    for (int line = 0; line < 5; ++line) {
                        if (!addSale(db, QString("W%1").arg(bill), QString::number(line)))
                            error = "line failed";
                    }
                    // A failed commit sets error, and the loop condition then ends the writer
                    // after counting this bill.
                    if (auto committed = transaction.commit(); !committed.ok())
                        error = committed.error();
                    ++bills;
                }
            }
            Sql::forgetStatements(db);
            db.close();
        }
        // Safe only now that no QSqlDatabase copy for this name is left alive.
        QSqlDatabase::removeDatabase(name);
    }

private:
    QSqlDatabase m_like;
};

// A server database beside the test's own, with the program's schema.
bool makeServerDatabase(const TestDatabase &t, const QString &name)
{
    // Quotes the name as a SQL identifier and doubles any embedded quote, so that a"b becomes
    // "a""b". Names such as "dbname=..." or "../esc..." therefore reach the server literally.
    const QString quoted = '"' + QString(name).replace('"', "\"\"") + '"';
    bool made = false;
    {
        // DROP and CREATE DATABASE go through the server's postgres maintenance database, since a
        // database cannot be dropped over a connection to itself.
        QSqlDatabase admin = QSqlDatabase::cloneDatabase(t.db(), "admin");
        admin.setDatabaseName("postgres");
        if (admin.open()) {
            (void)Sql::run(admin, "drop", "DROP DATABASE IF EXISTS " + quoted);
            made = Sql::run(admin, "create", "CREATE DATABASE " + quoted).ok();
            Sql::forgetStatements(admin);
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase("admin");
    if (!made)
        return false;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(t.db(), "schema");
        db.setDatabaseName(name);
        // A second connection to the new database applies the program's Postgres schema. made ends
        // true only when both the creation and the schema succeed.
        made = db.open() && Schema::apply(db, Engine::Postgres).ok();
        Sql::forgetStatements(db);
        db.close();
    }
    // Removed only after the block has destroyed db, as with every named connection in this file.
    QSqlDatabase::removeDatabase("schema");
    return made;
}

void dropServerDatabase(const TestDatabase &t, const QString &name)
{
    {
        // As in makeServerDatabase, the drop runs from the postgres maintenance database.
        QSqlDatabase admin = QSqlDatabase::cloneDatabase(t.db(), "admin");
        admin.setDatabaseName("postgres");
        if (admin.open()) {
            (void)Sql::run(admin, "drop",
                           "DROP DATABASE IF EXISTS \"" + QString(name).replace('"', "\"\"") +
                               "\" WITH (FORCE)");
            Sql::forgetStatements(admin);
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase("admin");
}

// A connection of the test's own to another database of the server, kept open by name.
QSqlDatabase otherDb(const TestDatabase &t, const QString &name, const QString &connection)
{
    // Reuses a connection already registered under that name, so repeated calls in a test share
    // one session. A failed open is not reported here; it shows up as a query error in sales().
    if (QSqlDatabase::contains(connection))
        return QSqlDatabase::database(connection);
    QSqlDatabase db = QSqlDatabase::cloneDatabase(t.db(), connection);
    db.setDatabaseName(name);
    db.open();
    return db;
}

bool waitFor(const std::atomic<int> &value, int atLeast)
{
    // Polls every 10 ms up to 3000 times, about 30 seconds, and then reports whether the count
    // reached the threshold.
    for (int i = 0; i < 3000 && value < atLeast; ++i)
        QThread::msleep(10);
    return value >= atLeast;
}

// The other side of the restore tests that need a second program on the file: this executable
// started again with one of these arguments.
const char *const kRestoringProgram = "--restoring-program";
// main matches these flags exactly against argv[1], together with a fixed argument count for each.
const char *const kOtherProgram = "--other-program";
const char *const kBackingUpProgram = "--backing-up-program";
const char *const kStoppingRestore = "--stopping-restore";

// Stands for Shopdesk: restores `backup` into the embedded database `live`, says "restored", then
// on "write" adds a sale line and says "written", on "exit" closes and ends.
int restoringProgram(const QString &live, const QString &backup)
{
    // The log of the restore goes to the test's folder, the one above "DATA".
    setProgramFolder(QFileInfo(QFileInfo(live).absolutePath()).absolutePath());
    TDM dm;
    // A connection failure is printed as one "error ..." line, which the parent's readLine gets
    // instead of "restored".
    if (auto connected = dm.ConnectDatabase(live, {}, "1", {}, {}); !connected.ok()) {
        std::cout << "error " << qPrintable(connected.error()) << std::endl;
        return 1;
    }
    // Restores while this process has the live file open, so this process holds the SQLite locks
    // on the file put in place, which the parent then looks for in /proc/locks.
    const RestoreOutcome outcome = DatabaseBackup(dm).restore(backup, "1", {});
    if (!outcome.ok) {
        std::cout << "error " << qPrintable(outcome.error) << std::endl;
        return 1;
    }
    std::cout << "restored" << std::endl;
    // Reads commands one line at a time from the parent. If input ends without "exit", the child
    // returns 1.
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "write") {
            // Writes through the data module's main connection on the restored file; the parent
            // waits for "written" before it kills the child or tells it to exit.
            std::cout << (addSale(dm.MainConn(), "SA9", "ours") ? "written" : "error") << std::endl;
        } else if (line == "exit") {
            // The clean end: the data module is closed before exit code 0, which the parent checks
            // in the "ends" row.
            dm.close();
            return 0;
        }
    }
    return 1;
}

// Another till, or a tool, that opens the file, adds a line and closes it again.
int otherProgram(const QString &live)
{
    bool added = false;
    {
        // A plain QSQLITE connection of this separate process, not the program's data module,
        // opens the same file, adds the SA8 "theirs" line and closes it again while the restoring
        // child is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other program");
        db.setDatabaseName(live);
        added = db.open() && addSale(db, "SA8", "theirs");
        Sql::forgetStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("other program");
    // Exit code 0 only when the open and the insert both succeeded; the parent compares it with 0.
    return added ? 0 : 1;
}

// Stands for Shopdesk started in `folder` (its "db.ini" there): backs up into `backups` over and
// over, a new day's name each time, until it is killed.
int backingUpProgram(const QString &folder, const QString &backups)
{
    // The folder must be set before OpenInstallation, which opens the installation found there.
    setProgramFolder(folder);
    TDM dm;
    if (auto opened = OpenInstallation(dm); !opened.ok()) {
        std::cout << "error " << qPrintable(opened.error()) << std::endl;
        return 1;
    }
    DatabaseBackup backup(dm);
    // Printed only once the installation is open, so the parent's kill, timed from this line,
    // lands inside the backup loop.
    std::cout << "started" << std::endl;
    for (int day = 0;; ++day) {
        // Each pass uses the next day, so each backup gets a new base name. The loop ends only on
        // a failed backup or when the parent kills the process.
        if (auto written = backup.backup(backups, kDay.addDays(day)); !written.ok()) {
            std::cout << "error " << qPrintable(written.error()) << std::endl;
            return 1;
        }
    }
}

// Stands for Shopdesk started in `folder`, killed while it restores `backup`: says "stopping"
// once the file is checked and waits there for ever. On PostgreSQL `pgRestore` stands for
// pg_restore.
int stoppingRestore(const QString &folder, const QString &backup, const QString &pgRestore)
{
    // Like backingUpProgram, this child opens the installation from the folder before anything
    // else.
    setProgramFolder(folder);
    TDM dm;
    if (auto opened = OpenInstallation(dm); !opened.ok()) {
        std::cout << "error " << qPrintable(opened.error()) << std::endl;
        return 1;
    }
    DatabaseBackup restore(dm);
    // With a pg_restore script the stop happens inside that tool, which writes its pid and sleeps,
    // so "stopping" is printed before the restore starts. The parent then waits for the pid file,
    // not for this line.
    if (!pgRestore.isEmpty()) {
        restore.setPostgresPrograms(DatabaseBackup::postgresProgram("pg_dump"), pgRestore);
        std::cout << "stopping" << std::endl;
    } else {
        // Without a script, the step hook blocks the restore for ever at the "checked" step, so
        // the kill arrives after the file has been checked and before any later step.
        restore.setStepHook([](const QString &step) {
            if (step == "checked") {
                std::cout << "stopping" << std::endl;
                for (;;)
                    QThread::sleep(1);
            }
            return Status();
        });
    }
    // User "7" is the id that the log line of the next start must carry.
    const RestoreOutcome outcome = restore.restore(backup, "7", folder);
    // Reached only if the restore was not stopped. Exit code 1 and the "ended" line set this case
    // apart from a stopped restore.
    std::cout << "ended " << qPrintable(outcome.error) << std::endl;
    return 1;
}

// Whether `file` is a whole backup: a database SQLite reads whole, or an archive pg_restore lists.
bool wholeBackup(const QString &engine, const QString &file)
{
    // For the server engine, pg_restore --list succeeds only on an archive whose table of contents
    // it can read; the listing itself goes to /dev/null.
    if (engine != "sqlite")
        return QProcess::execute(DatabaseBackup::postgresProgram("pg_restore"),
                                 {"--list", "--file=/dev/null", file}) == 0;
    bool whole = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "whole");
        db.setDatabaseName(file);
        // Read-only, so checking a backup can never create or change the file.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery query(db);
            // A whole file must pass quick_check with the single result "ok" and must hold at
            // least one sale line. A copy cut short fails one of these.
            whole = query.exec("PRAGMA quick_check") && query.next() &&
                    query.value(0).toString() == "ok" &&
                    query.exec("SELECT count(*) FROM sale_table") && query.next() &&
                    query.value(0).toInt() > 0;
        }
        // Closed and removed by name after the block, as with the other temporary connections
        // here.
        db.close();
    }
    QSqlDatabase::removeDatabase("whole");
    return whole;
}

// The process ids that hold a POSIX lock on `file`, as the kernel lists them.
QList<qint64> posixLockHolders(const QString &file)
{
    // /proc/locks names files by device and inode, not by path, so the file's inode number is
    // taken from stat.
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return {};
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    // The suffix ":<inode>" is matched. For example, inode 123456 matches the field
    // "fd:01:123456".
    const QString inode = QStringLiteral(":%1").arg(quint64(info.st_ino));
    QList<qint64> holders;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // Fields are split on runs of spaces. Index 1 is the lock class, 4 the process id and 5
        // the device:inode.
        const QStringList fields =
            QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "1: POSIX  ADVISORY  READ 4711 fd:01:123456 1073741826 1073742335"
        if (fields.size() >= 6 && fields.at(1) == "POSIX" && fields.at(5).endsWith(inode))
            holders << fields.at(4).toLongLong();
    }
    return holders;
}

QString readLine(QProcess &process)
{
    // Waits up to 300 times 100 ms, about 30 seconds, for a whole line. On timeout readLine
    // returns whatever partial text there is, or nothing, and the caller's QCOMPARE shows it.
    for (int i = 0; i < 300 && !process.canReadLine(); ++i)
        process.waitForReadyRead(100);
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

// Tests that have a _data twin run once for each engine row from TestDatabase::addEngineRows; the
// others name their engine themselves.
class TstBackup : public QObject
{
    Q_OBJECT

private slots:
    // Two backups on one day, then a third, each under a new name; a name that a file already
    // holds (an empty one included) is passed over and the file is left as it was.
    void backupsNeverOverwrite_data() { TestDatabase::addEngineRows(); }
    void backupsNeverOverwrite()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        DatabaseBackup backup(t.dm());
        // 51 names: the base name followed by _0 to _49, checked before any file exists.
        const QStringList names = DatabaseBackup::candidateNames(folder, kDay);
        QCOMPARE(names.size(), 51);
        QCOMPARE(QFileInfo(names.at(0)).fileName(), QString("bk20250301.bck"));
        QCOMPARE(QFileInfo(names.at(1)).fileName(), QString("bk20250301_0.bck"));
        QCOMPARE(QFileInfo(names.at(50)).fileName(), QString("bk20250301_49.bck"));

        // The first backup takes the base name. Its hash is kept to show that later backups never
        // rewrite it.
        auto first = backup.backup(folder, kDay);
        QVERIFY_OK(first);
        QCOMPARE(first.value(), names.at(0));
        const QByteArray firstHash = hashOf(names.at(0));
        // A sale between the backups gives the second file different content from the first.
        QVERIFY(addSale(t.db(), "SA1", "1"));
        auto second = backup.backup(folder, kDay);
        QVERIFY_OK(second);
        QCOMPARE(second.value(), names.at(1));
        // Someone left an empty file under the next name.
        QFile empty(names.at(2));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // names[2] exists, though empty, so the third backup passes it over and lands on names[3].
        // The empty file keeps its size of 0.
        auto third = backup.backup(folder, kDay);
        QVERIFY_OK(third);
        QCOMPARE(third.value(), names.at(3));
        QCOMPARE(hashOf(names.at(0)), firstHash);
        QCOMPARE(QFileInfo(names.at(2)).size(), 0);
        QVERIFY(QFileInfo(names.at(1)).size() > 0);
    }

    // A backup folder that is missing (a fresh installation) is made; one that cannot be made
    // says which folder and why.
    void missingFolderIsMade_data() { TestDatabase::addEngineRows(); }
    void missingFolderIsMade()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // backpath is relative to the test folder and names two levels that do not exist yet.
        QVERIFY(t.writeFile("Option.ini", "[other]\r\nbackpath=nowhere/deeper\r\n"));
        ScriptedUi ui;
        // Yes is queued for the question the window asks before it backs up.
        ui.answers << Ui::Answer::Yes;
        TFrm_BkDbs window(t.dm(), ui, "1");
        // The backup runs off the window's thread, so the click returns before the file exists,
        // and the test waits for workFinished instead.
        QSignalSpy finished(&window, &TFrm_BkDbs::workFinished);
        window.backupButton()->click();
        QVERIFY(finished.wait(60000));
        QCOMPARE(ui.messages(), QStringList{"backup ok!"});
        const QString folder = QDir(t.folder()).filePath("nowhere/deeper");
        const QStringList written = QDir(folder).entryList(QDir::Files);
        // Exactly one non-empty file in the newly made folder.
        QCOMPARE(written.size(), 1);
        QVERIFY(QFileInfo(QDir(folder).filePath(written.front())).size() > 0);
    }

    void unwritableFolderSaysWhy_data() { TestDatabase::addEngineRows(); }
    void unwritableFolderSaysWhy()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // A file stands where the folder should be.
        QVERIFY(t.writeFile("taken", "a file\n"));
        // backpath names the plain file just written, so the folder can neither be found nor made.
        QVERIFY(t.writeFile("Option.ini", "[other]\r\nbackpath=taken\r\n"));
        ScriptedUi ui;
        ui.answers << Ui::Answer::Yes;
        TFrm_BkDbs window(t.dm(), ui, "1");
        QSignalSpy finished(&window, &TFrm_BkDbs::workFinished);
        window.backupButton()->click();
        QVERIFY(finished.wait(60000));
        // The expected reason comes from BackupTexts with the resolved path. The status, the
        // message box and the memo must each carry it word for word.
        const QString reason = BackupTexts::folderUnwritable(
            QDir(t.folder()).filePath("taken"), "the folder does not exist and cannot be made");
        QCOMPARE(window.statusText()->text(), QString("backup miss!"));
        QCOMPARE(ui.messages(), QStringList{"backup miss!,please a again\n" + reason});
        QCOMPARE(window.memo()->toPlainText(),
                 "running...\nbackup miss!\n" + reason + "\n-------------------");

        // Answering No adds nothing.
        window.memo()->clear();
        // The single queued Yes was used by the first click, so this second question gets no Yes,
        // and the cleared memo must stay empty.
        window.backupButton()->click();
        QCOMPARE(window.memo()->toPlainText(), QString());
    }

    // A server that cannot be reached is named as the cause, not the folder, in one sentence.
    void stoppedServerIsNamed()
    {
        TestDatabase t("postgres");
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        QVERIFY(t.writeFile("Option.ini", "[other]\r\nbackpath=backup\r\n"));
        // The server is gone: nobody listens where the connection goes now.
        QSqlDatabase db = t.db();
        // Host and port are saved so the working connection can be put back at the end of the
        // test.
        const QString host = db.hostName();
        const int port = db.port();
        // Closed first, so the new host and port take effect at the next open.
        t.dm().closeConnection();
        // Port 1 on the loopback address has no listener, so each connection attempt is refused at
        // once instead of waiting.
        db.setHostName("127.0.0.1");
        db.setPort(1);
        ScriptedUi ui;
        ui.answers << Ui::Answer::Yes;
        TFrm_BkDbs window(t.dm(), ui, "1");
        QSignalSpy finished(&window, &TFrm_BkDbs::workFinished);
        window.backupButton()->click();
        QVERIFY(finished.wait(60000));
        const QString reason = "The backup could not be made: the database server could not be "
                               "reached.";
        QCOMPARE(ui.messages(), QStringList{"backup miss!,please a again\n" + reason});
        QCOMPARE(window.memo()->toPlainText(),
                 "running...\nbackup miss!\n" + reason + "\n-------------------");
        // Hidden files are included, so a failed backup must not leave even a hidden partial file
        // in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

        t.dm().closeConnection();
        db.setHostName(host);
        db.setPort(port);
        // Restores the real server so that the test's own cleanup can reach its database.
        QVERIFY_OK(t.dm().reopen());
    }

    // The work runs off the window's thread: while a backup of a large database runs, the
    // window's events go on (a timer fires), it shows that it works and its buttons are off.
    void windowKeepsRunningDuringABackup()
    {
        TestDatabase t("sqlite");
        REQUIRE_DB(t);
        QVERIFY_OK(Sql::exec(t.db(), "filler", "CREATE TABLE filler (b BLOB)"));
        // 200 rows of 1 MiB random blobs make the database large enough that the backup lasts for
        // many timer ticks.
        QVERIFY_OK(Sql::exec(t.db(), "filler",
                             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE "
                             "x < 200) INSERT INTO filler SELECT randomblob(1048576) FROM n"));
        const QString folder = makeFolder(t, "backup");
        QVERIFY(t.writeFile("Option.ini", "[other]\r\nbackpath=backup\r\n"));
        ScriptedUi ui;
        ui.answers << Ui::Answer::Yes;
        TFrm_BkDbs window(t.dm(), ui, "1");
        window.show();
        QSignalSpy finished(&window, &TFrm_BkDbs::workFinished);
        int ticks = 0;
        bool busyShown = true;
        QTimer timer;
        // A 1 ms timer fires only while the event loop turns. It counts ticks and checks the busy
        // state only while isWorking, so ticks before the click and after the end are ignored.
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, [&] {
            if (!window.isWorking())
                return;
            ++ticks;
            // busyShown starts true and stays true only if every counted tick saw the progress bar
            // shown and the backup, restore and exit buttons all disabled.
            busyShown = busyShown && window.progressBar()->isVisible() &&
                        !window.backupButton()->isEnabled() &&
                        !window.restoreButton()->isEnabled() && !window.exitButton()->isEnabled();
        });
        timer.start();
        window.backupButton()->click();
        // Already true when click returns, which shows that the work has started without holding
        // up the caller.
        QVERIFY(window.isWorking());
        QVERIFY(finished.wait(120000));
        QVERIFY2(ticks > 0, "no event ran while the backup worked");
        QVERIFY(busyShown);
        QVERIFY(!window.progressBar()->isVisible());
        QVERIFY(window.backupButton()->isEnabled());
        QCOMPARE(ui.messages(), QStringList{"backup ok!"});
        const QStringList written = QDir(folder).entryList(QDir::Files);
        QCOMPARE(written.size(), 1);
        // More than 200 million bytes, so the copy holds all of the filler blobs.
        QVERIFY(QFileInfo(QDir(folder).filePath(written.front())).size() >
                qint64(200) * 1000 * 1000);
    }

    // Backups and the dump kept before a server restore hold every password's enciphered form:
    // only their owner may read them, from their first byte.
    void backupsArePrivate_data() { TestDatabase::addEngineRows(); }
    void backupsArePrivate()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Under umask 022 new files would be readable by group and others, so an owner-only mode
        // below must come from the backup code itself. The old mask is put back at the end.
        const mode_t umaskBefore = ::umask(022);
        const QString folder = makeFolder(t, "backup");
        DatabaseBackup backup(t.dm());
        const QString modeSeen = QDir(t.folder()).filePath("mode-seen");
        if (engine == "postgres") {
            // What the dump program finds when it starts writing.
            const QString script = QDir(t.folder()).filePath("pg_dump");
            // The wrapper appends to mode-seen the octal mode of each argument that is already a
            // regular file, then runs the real pg_dump with the same arguments.
            QVERIFY(t.writeFile(
                "pg_dump", QString("#!/bin/sh\nfor a in \"$@\"; do [ -f \"$a\" ] && stat -c %a "
                                   "\"$a\" >> '%1'; done\nexec '%2' \"$@\"\n")
                               .arg(modeSeen, DatabaseBackup::postgresProgram("pg_dump"))
                               .toUtf8()));
            QVERIFY(QFile::setPermissions(script,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            backup.setPostgresPrograms(script, DatabaseBackup::postgresProgram("pg_restore"));
        }
        auto file = backup.backup(folder, kDay);
        QVERIFY_OK(file);
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
        // Keeps only the nine read, write and execute bits, so that other flags QFileInfo reports
        // do not affect the comparison.
        const auto mode = [](const QString &name) {
            return QFileInfo(name).permissions() &
                   (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                    QFile::WriteOther | QFile::ExeOther | QFile::ReadOwner | QFile::WriteOwner |
                    QFile::ExeOwner);
        };
        QCOMPARE(mode(file.value()), owner);
        if (engine == "postgres") {
            const RestoreOutcome outcome = backup.restore(file.value(), "1", folder);
            QVERIFY2(outcome.ok, qPrintable(outcome.error));
            QCOMPARE(mode(outcome.kept), owner);
            // Exactly two lines: pg_dump ran once for the backup and once for the dump kept before
            // the restore, and each time its output file already existed, with mode 600.
            QFile seen(modeSeen);
            QVERIFY(seen.open(QIODevice::ReadOnly));
            // The backup and the kept dump, each private before the first byte.
            QCOMPARE(QString::fromLatin1(seen.readAll()).split('\n', Qt::SkipEmptyParts),
                     QStringList({"600", "600"}));
        }
        ::umask(umaskBefore);
    }

    // A restore gives back exactly the rows of the backup, keeps the previous database, and
    // logs its outcome once it is known.
    void restoreGivesBackTheBackup_data() { TestDatabase::addEngineRows(); }
    void restoreGivesBackTheBackup()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        QVERIFY(addSale(t.db(), "SA1", "111"));
        QVERIFY(addSale(t.db(), "SA1", "222"));
        // Taken with the two SA1 lines only, so the restore must drop the later SA2 line and bring
        // back the deleted 111 line, ids included.
        const QStringList backedUp = sales(t.db());
        DatabaseBackup backup(t.dm());
        auto file = backup.backup(folder, kDay);
        QVERIFY_OK(file);
        QVERIFY(addSale(t.db(), "SA2", "333"));
        QVERIFY_OK(Sql::run(t.db(), "drop one", "DELETE FROM sale_table WHERE barcode = '111'"));

        // The third argument is the folder for the kept copy of the previous database;
        // outcome.kept names that file.
        const RestoreOutcome outcome = backup.restore(file.value(), "1", folder);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(sales(t.db()), backedUp);
        // New sales still get new ids after the restore.
        QVERIFY(addSale(t.db(), "SA3", "444"));
        QVERIFY(QFileInfo::exists(outcome.kept));
        // The kept file's name must contain eight digits, a dash and six digits.
        QVERIFY2(QFileInfo(outcome.kept).fileName().contains(QRegularExpression("\\d{8}-\\d{6}")),
                 qPrintable(outcome.kept));
        const QStringList log = logLines(t);
        // Exactly one line. It ends with the user id "1" passed to restore and the success text,
        // so the outcome is logged once and only after it is known.
        QCOMPARE(log.size(), 1);
        QVERIFY(log.front().startsWith("datetime:"));
        QVERIFY2(log.front().endsWith(",ID:1,RESTORE DATABASE. Restore is ok"),
                 qPrintable(log.front()));
    }

    // A file that is not a database of this program changes nothing.
    void restoreOfAForeignFileChangesNothing_data() { TestDatabase::addEngineRows(); }
    void restoreOfAForeignFileChangesNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(addSale(t.db(), "SA1", "111"));
        const QStringList before = sales(t.db());
        // Two foreign inputs: a text file and a real SQLite database without the program's tables.
        QVERIFY(t.writeFile("notes.bck", "these are not the data you are looking for\n"));
        // A database, but not ours.
        const QString foreign = QDir(t.folder()).filePath("foreign.bck");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            other.setDatabaseName(foreign);
            QVERIFY(other.open());
            QVERIFY_OK(Sql::exec(other, "foreign", "CREATE TABLE notes (t TEXT)"));
            Sql::forgetStatements(other);
            other.close();
        }
        QSqlDatabase::removeDatabase("foreign");

        DatabaseBackup backup(t.dm());
        // Each input must be refused as notOurs, with the previous database in place and its rows
        // unchanged. Each refusal logs one line, two in all.
        for (const QString &file : {QDir(t.folder()).filePath("notes.bck"), foreign}) {
            const RestoreOutcome outcome = backup.restore(file, "1", t.folder());
            QVERIFY(!outcome.ok);
            QVERIFY(outcome.notOurs);
            QVERIFY(outcome.previousInPlace);
            QCOMPARE(sales(t.db()), before);
        }
        const QStringList log = logLines(t);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.front().endsWith("RESTORE DATABASE. Restore Miss"));
    }

    // Whichever step fails, the previous database is in place again and open, and the window
    // says so.
    void failingRestoreKeepsThePrevious_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("failingStep");
        for (const QString &engine : TestDatabase::engines()) {
            // One row for each engine and each named step of the restore, ten rows with two
            // engines, so that a failure at each stage is tried.
            for (const char *step : {"checked", "closed", "kept", "replaced", "reopened"})
                QTest::newRow(qPrintable(engine + "/" + step)) << engine << QString(step);
        }
    }
    void failingRestoreKeepsThePrevious()
    {
        QFETCH(QString, engine);
        QFETCH(QString, failingStep);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeFile("Option.ini", "[other]\r\nbackpath=backup\r\n"));
        const QString folder = makeFolder(t, "backup");
        QVERIFY(addSale(t.db(), "SA1", "111"));
        DatabaseBackup first(t.dm());
        auto file = first.backup(folder, kDay);
        QVERIFY_OK(file);
        QVERIFY(addSale(t.db(), "SA2", "222"));
        const QStringList before = sales(t.db());

        ScriptedUi ui;
        scriptAdminRestore(ui, file.value());
        TFrm_BkDbs window(t.dm(), ui, "1");
        // The window's restore calls the hook at each named step. A failure status at the chosen
        // step stops the restore there, and everything after it must undo what was done.
        window.backup().setStepHook([failingStep](const QString &step) -> Status {
            if (step == failingStep)
                return fail("injected failure at " + step);
            return {};
        });
        QSignalSpy finished(&window, &TFrm_BkDbs::workFinished);
        window.restoreButton()->click();
        QVERIFY(finished.wait(60000));
        QCOMPARE(sales(t.db()), before);
        QCOMPARE(window.statusText()->text(), QString("Restore Miss"));
        // For example, the "kept" row expects "The restore could not be done: injected failure at
        // kept."
        const QString cause =
            "The restore could not be done: injected failure at " + failingStep + ".";
        // The box has three parts: the miss line, the cause, and the fixed text saying that the
        // previous database is in place.
        QCOMPARE(ui.lastMessage(), QString("Restore Miss,please a again\n") + cause + '\n' +
                                       BackupTexts::previousInPlace());
        QVERIFY(window.memo()->toPlainText().endsWith(
            "Restore Miss,Database may be used\n" + cause + '\n' + BackupTexts::previousInPlace() +
            "\n-------------------"));
        QVERIFY(logLines(t).value(0).endsWith("Restore Miss"));
    }

    // A restore that cannot write (the files cannot grow, as on a full disk) says why in its
    // box and its memo, above what became of the database.
    void fullDiskRestoreSaysWhy_data() { TestDatabase::addEngineRows(); }
    void fullDiskRestoreSaysWhy()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeFile("Option.ini", "[other]\r\nbackpath=backup\r\n"));
        const QString folder = makeFolder(t, "backup");
        // 20000 filler lines give the restore more to write than the limit set below lets a file
        // grow.
        QVERIFY_OK(Sql::run(t.db(), "filler",
                            "INSERT INTO sale_table (barcode, number, SaleSeries) SELECT "
                            "'filler' || CAST(i AS VARCHAR(20)), 1, 'SA1' FROM (WITH RECURSIVE "
                            "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "SELECT i FROM n) m"));
        DatabaseBackup first(t.dm());
        auto file = first.backup(folder, kDay);
        QVERIFY_OK(file);
        QVERIFY(addSale(t.db(), "SA2", "222"));
        const QStringList before = sales(t.db());

        ScriptedUi ui;
        scriptAdminRestore(ui, file.value());
        TFrm_BkDbs window(t.dm(), ui, "1");
        QSignalSpy finished(&window, &TFrm_BkDbs::workFinished);
        // RLIMIT_FSIZE is lowered to 64 KiB only around the click, with SIGXFSZ ignored, so a
        // write past the limit fails with EFBIG, "File too large", instead of killing the test
        // process.
        rlimit unlimited{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        rlimit small = unlimited;
        small.rlim_cur = rlim_t(64) * 1024;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        window.restoreButton()->click();
        // The wait's result is kept and checked only after the limit and the signal are put back,
        // so a timeout cannot leave them lowered.
        const bool ended = finished.wait(60000);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, previous);
        QVERIFY(ended);
        QCOMPARE(sales(t.db()), before);
        QCOMPARE(ui.messages().size(), 1);
        const QStringList box = ui.lastMessage().split('\n');
        QCOMPARE(box.size(), 3);
        QCOMPARE(box.at(0), QString("Restore Miss,please a again"));
        const QString &cause = box.at(1);
        // Exactly one final period, so cause texts joined from several parts must not end in "..".
        QVERIFY2(cause.startsWith("The restore could not be done: ") && cause.endsWith(".") &&
                     !cause.endsWith(".."),
                 qPrintable(cause));
        QVERIFY2(cause.contains("File too large"), qPrintable(cause));
        // The cause must name the step of each engine that writes: replacing the file for SQLite,
        // and keeping the current database for the server.
        QVERIFY2(cause.contains(engine == "sqlite" ? "cannot be written"
                                                   : "The current database could not be kept"),
                 qPrintable(cause));
        QCOMPARE(box.at(2), BackupTexts::previousInPlace());
        QVERIFY(window.memo()->toPlainText().endsWith(
            "Restore Miss,Database may be used\n" + cause + '\n' + BackupTexts::previousInPlace() +
            "\n-------------------"));
        QVERIFY(logLines(t).value(0).endsWith("Restore Miss"));
        // Nothing half-written is left: not the copy beside the database, nor a kept dump.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file.value()).fileName()});
        // No restore-* copy, hidden or not, remains in DATA beside the embedded file.
        QCOMPARE(QDir(QDir(t.folder()).filePath("DATA"))
                     .entryList({"restore-*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // The administrator's password comes first: a cancelled check restores nothing and logs
    // nothing.
    void restoreAsksTheAdministrator_data() { TestDatabase::addEngineRows(); }
    void restoreAsksTheAdministrator()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        DatabaseBackup first(t.dm());
        auto file = first.backup(folder, kDay);
        QVERIFY_OK(file);
        QVERIFY(addSale(t.db(), "SA2", "222"));
        const QStringList before = sales(t.db());
        ScriptedUi ui;
        // Unlike scriptAdminRestore, no modal handler is queued, so the administrator check is not
        // passed.
        ui.fileNames << file.value();
        ui.answers << Ui::Answer::Ok;
        TFrm_BkDbs window(t.dm(), ui, "1");
        window.restoreButton()->click();
        // The last thing shown is the modal check, so nothing after it ran: no rows change,
        // nothing is logged and the memo shows only the ready line.
        QCOMPARE(ui.shown.last().kind, QString("modal"));
        QCOMPARE(sales(t.db()), before);
        QVERIFY(logLines(t).isEmpty());
        QCOMPARE(window.memo()->toPlainText(),
                 QString("Ready to Restore....\n-------------------"));
    }

    // Another program on the database: the server's sessions are ended for the restore; the
    // embedded file is not replaced under an open connection.
    void restoreWithAnotherConnection_data() { TestDatabase::addEngineRows(); }
    void restoreWithAnotherConnection()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        DatabaseBackup backup(t.dm());
        auto file = backup.backup(folder, kDay);
        QVERIFY_OK(file);
        QVERIFY(addSale(t.db(), "SA2", "222"));
        const QStringList before = sales(t.db());
        RestoreOutcome outcome;
        {
            // A second connection of the test process to the same database stays open over the
            // restore. Its query is finished, so it holds no statement but keeps its session.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), "other");
            QVERIFY(other.open());
            QSqlQuery query(other);
            QVERIFY(query.exec("SELECT count(*) FROM sale_table"));
            query.finish();
            outcome = backup.restore(file.value(), "1", folder);
            if (engine == "postgres")
                QVERIFY(!query.exec("SELECT count(*) FROM sale_table"));
            query = QSqlQuery();
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        // On the server the restore succeeds and brings back the backup, which was taken before
        // any sale and so holds none. On SQLite it is refused, with the previous file in place and
        // its rows unchanged.
        if (engine == "postgres") {
            QVERIFY2(outcome.ok, qPrintable(outcome.error));
            QCOMPARE(sales(t.db()), QStringList());
        } else {
            QVERIFY(!outcome.ok);
            QVERIFY(outcome.previousInPlace);
            QCOMPARE(sales(t.db()), before);
        }
    }

    // pg_restore dies midway (killed, or on an archive cut short): the previous data stay.
    void killedServerRestoreKeepsThePrevious_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("postgres/killed") << "postgres" << false;
        QTest::newRow("postgres/cut short") << "postgres" << true;
    }
    void killedServerRestoreKeepsThePrevious()
    {
        QFETCH(QString, engine);
        QFETCH(bool, truncated);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        // 2000 lines make pg_restore run long enough that the kill 0.2 s after its start lands
        // midway.
        for (int i = 0; i < 2000; ++i)
            QVERIFY(addSale(t.db(), QString("SA%1").arg(i / 5), QString::number(i)));
        DatabaseBackup backup(t.dm());
        auto file = backup.backup(folder, kDay);
        QVERIFY_OK(file);
        // Deleting the even ids and adding SAX make the live rows differ from the backup, so
        // finding them afterwards shows that the previous data stayed.
        QVERIFY_OK(Sql::run(t.db(), "change", "DELETE FROM sale_table WHERE id % 2 = 0"));
        QVERIFY(addSale(t.db(), "SAX", "999"));
        const QStringList before = sales(t.db());

        const QString real = DatabaseBackup::postgresProgram("pg_restore");
        if (truncated) {
            QFile archive(file.value());
            // Keeps two thirds of the archive, enough for pg_restore to start on but not to
            // finish.
            QVERIFY(archive.resize(archive.size() * 2 / 3));
        } else {
            // The first restore into the database is killed; listing and putting back run.
            const QString marker = QDir(t.folder()).filePath("killed-once");
            const QString script = QDir(t.folder()).filePath("pg_restore");
            // The script passes "-l" calls, and every call once the marker exists, straight to the
            // real tool. The first other call makes the marker, starts the real pg_restore in the
            // background, kills it with SIGKILL after 0.2 s and exits 9. So only the first restore
            // into the database dies, and any later putting back runs as normal.
            QVERIFY(t.writeFile("pg_restore",
                                QString("#!/bin/sh\n"
                                        "if [ \"$1\" = \"-l\" ] || [ -e '%1' ]; then exec '%2' "
                                        "\"$@\"; fi\n"
                                        ": > '%1'\n"
                                        "'%2' \"$@\" & pid=$!\n"
                                        "sleep 0.2; kill -9 $pid 2>/dev/null; wait $pid; exit 9\n")
                                    .arg(marker, real)
                                    .toUtf8()));
            QVERIFY(QFile::setPermissions(script,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            backup.setPostgresPrograms(DatabaseBackup::postgresProgram("pg_dump"), script);
        }
        const RestoreOutcome outcome = backup.restore(file.value(), "1", folder);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.previousInPlace, qPrintable(outcome.error));
        QCOMPARE(sales(t.db()), before);
    }

    // A backup taken while another connection writes bills is a whole database: it passes the
    // integrity check and every bill in it has all its lines.
    void backupWhileWritingIsConsistent_data() { TestDatabase::addEngineRows(); }
    void backupWhileWritingIsConsistent()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        // The writer clones the test's connection and writes five-line bills in transactions
        // throughout the backup.
        SaleWriter writer(t.db());
        writer.start();
        // The backup starts only after 20 bills, and the writer must commit 20 more after it, so
        // writes run before, during and after the copy.
        QVERIFY(waitFor(writer.bills, 20));
        DatabaseBackup backup(t.dm());
        auto file = backup.backup(folder, kDay);
        const int atBackup = writer.bills;
        QVERIFY(waitFor(writer.bills, atBackup + 20));
        writer.stop = true;
        writer.wait();
        QVERIFY2(writer.error.isEmpty(), qPrintable(writer.error));
        QVERIFY_OK(file);

        const RestoreOutcome outcome = backup.restore(file.value(), "1", folder);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        if (engine == "sqlite")
            QCOMPARE(Sql::scalar(t.db(), "check", "PRAGMA integrity_check")->toString(),
                     QString("ok"));
        // At least 100 lines means the 20 bills committed before the backup are in it. A multiple
        // of five, with no series holding other than five lines, shows that no bill was caught
        // half-written.
        const int lines = Sql::scalar(t.db(), "lines", "SELECT count(*) FROM sale_table")->toInt();
        QVERIFY(lines >= 100);
        QCOMPARE(lines % 5, 0);
        const auto broken = Sql::rows(t.db(), "broken bills",
                                      "SELECT SaleSeries FROM sale_table GROUP BY SaleSeries "
                                      "HAVING count(*) <> 5");
        QVERIFY_OK(broken);
        QCOMPARE(broken->size(), 0);
    }

    // Shopdesk on a database whose name reads like a connection string, beside the database
    // that string names: backup and restore reach only Shopdesk's own.
    void aNameIsOnlyAName()
    {
        TestDatabase t("postgres");
        REQUIRE_DB(t);
        // ours is "dbname=" followed by victim's name, so a tool that read the database name as a
        // connection string would reach victim instead.
        const QString victim = t.databaseName() + "_victim";
        const QString ours = "dbname=" + victim;
        QVERIFY(makeServerDatabase(t, victim));
        QVERIFY(makeServerDatabase(t, ours));
        // One sale goes into victim, read through a connection kept open under the name "victim"
        // for the later comparisons.
        QVERIFY(addSale(otherDb(t, victim, "victim"), "V1", "victim-line"));
        const QStringList victimRows = sales(otherDb(t, victim, "victim"));

        TDM &dm = t.dm();
        // Points the data module at the database named ours; the ConnectDatabase near the end
        // points it back before both databases are dropped.
        QVERIFY_OK(dm.ConnectDatabase(t.dataSource(), ours, "0", {}, t.userName()));
        QVERIFY(addSale(dm.MainConn(), "O1", "our-line"));
        const QStringList ourRows = sales(dm.MainConn());
        const QString folder = makeFolder(t, "backup");
        DatabaseBackup backup(dm);
        auto file = backup.backup(folder, kDay);
        QVERIFY_OK(file);
        QVERIFY(addSale(dm.MainConn(), "O2", "after-backup"));

        const RestoreOutcome outcome = backup.restore(file.value(), "1", folder);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // Our database has the rows of its backup (not the victim's), the victim is untouched.
        QCOMPARE(sales(dm.MainConn()), ourRows);
        QCOMPARE(sales(otherDb(t, victim, "victim")), victimRows);

        // A program that reaches another database is caught before anything is touched.
        const QString script = QDir(t.folder()).filePath("psql");
        // This psql wrapper adds a -d naming victim, so every call actually reaches victim. The
        // restore must see that it reached a database other than its own and refuse before
        // anything changes.
        QVERIFY(t.writeFile("psql", QString("#!/bin/sh\nexec '%1' \"$@\" -d \"dbname='%2' "
                                            "host='%3' port='%4' user='%5'\"\n")
                                        .arg(DatabaseBackup::postgresProgram("psql"), victim,
                                             TestDatabase::postgresHost())
                                        .arg(TestDatabase::postgresPort())
                                        .arg(TestDatabase::postgresUser())
                                        .toUtf8()));
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The psql wrapper goes in as the third program, beside the real pg_dump and pg_restore.
        backup.setPostgresPrograms(DatabaseBackup::postgresProgram("pg_dump"),
                                   DatabaseBackup::postgresProgram("pg_restore"), script);
        QVERIFY(addSale(dm.MainConn(), "O3", "kept"));
        const QStringList before = sales(dm.MainConn());
        const RestoreOutcome refused = backup.restore(file.value(), "1", folder);
        QVERIFY(!refused.ok);
        QVERIFY(refused.previousInPlace);
        // The error names the database actually reached, victim's name followed by "/".
        QVERIFY2(refused.error.contains("reach the database " + victim + "/"),
                 qPrintable(refused.error));
        QCOMPARE(sales(dm.MainConn()), before);
        QCOMPARE(sales(otherDb(t, victim, "victim")), victimRows);
        // With the same programs a backup is refused as well.
        auto refusedBackup = backup.backup(folder, kDay);
        QVERIFY(!refusedBackup.ok());
        {
            // The false argument fetches the connection without opening it, so it can be closed
            // and removed before the forced drop.
            QSqlDatabase db = QSqlDatabase::database("victim", false);
            Sql::forgetStatements(db);
            db.close();
        }
        QSqlDatabase::removeDatabase("victim");
        QVERIFY_OK(dm.ConnectDatabase(t.dataSource(), t.databaseName(), "0", {}, t.userName()));
        dropServerDatabase(t, ours);
        dropServerDatabase(t, victim);
    }

    // The dump kept before a restore is named after the database, cleaned to a plain file
    // name: it stays in its folder whatever the name holds.
    void keptDumpStaysInItsFolder()
    {
        TestDatabase t("postgres");
        REQUIRE_DB(t);
        // A database name starting with "../" would put the kept dump one level up, in "inner", if
        // it were used as a file name unchanged.
        const QString name = "../esc" + t.databaseName();
        QVERIFY(makeServerDatabase(t, name));
        {
            TDM &dm = t.dm();
            QVERIFY_OK(dm.ConnectDatabase(t.dataSource(), name, "0", {}, t.userName()));
            const QString folder = makeFolder(t, "inner/backup");
            DatabaseBackup backup(dm);
            auto file = backup.backup(folder, kDay);
            QVERIFY_OK(file);
            const RestoreOutcome outcome = backup.restore(file.value(), "1", folder);
            QVERIFY2(outcome.ok, qPrintable(outcome.error));
            QCOMPARE(QFileInfo(outcome.kept).absolutePath(), QDir(folder).absolutePath());
            // The cleaned name turns "../esc..." into "_esc...", and a dash follows it before the
            // rest of the file name.
            QVERIFY2(QFileInfo(outcome.kept).fileName().startsWith("_esc" + t.databaseName() + "-"),
                     qPrintable(outcome.kept));
            QCOMPARE(QDir(t.folder() + "inner").entryList(QDir::Files), QStringList());
            QVERIFY_OK(dm.ConnectDatabase(t.dataSource(), t.databaseName(), "0", {}, t.userName()));
        }
        QCOMPARE(DatabaseBackup::plainFileName("../esc"), QString("_esc"));
        QCOMPARE(DatabaseBackup::plainFileName(".."), QString("database"));
        QCOMPARE(DatabaseBackup::plainFileName("a/b c"), QString("a_b_c"));
        dropServerDatabase(t, name);
    }

    // What a restore killed midway left beside the embedded file (its incoming copy with its
    // journals) goes at the next start; a copy a running restore holds stays.
    // A backup is written under a hidden name and gets its name only when it is whole: killed at
    // any moment, a program leaves no broken file under a backup's name, and what it left goes
    // at the next start. A file a running backup still writes stays.
    void killedBackupLeavesNoBrokenFile_data() { TestDatabase::addEngineRows(); }
    void killedBackupLeavesNoBrokenFile()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The child opens the installation from the test folder, so db.ini must be written first.
        QVERIFY(t.writeDbIni());
        // Enough rows that a backup takes a while.
        QVERIFY_OK(Sql::run(t.db(), "many lines",
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 30000) INSERT INTO sale_table (barcode, number, SaleSeries, "
                            "Memo) SELECT 'B' || i, i, 'SA0125030100001', 'Retail Sale' FROM n"));
        const QString backups = makeFolder(t, "backup");
        // A fixed seed, so the kill delays of 20 to 319 ms repeat from run to run.
        QRandomGenerator random(20250301);
        qsizetype partialsLeft = 0;
        for (int round = 0; round < 10; ++round) {
            QProcess program;
            program.start(QCoreApplication::applicationFilePath(),
                          {kBackingUpProgram, t.folder(), backups});
            QVERIFY(program.waitForStarted());
            // Waiting for "started" puts each kill after the installation is open and inside the
            // backup loop.
            QCOMPARE(readLine(program), QString("started"));
            QTest::qWait(20 + int(random.bounded(300)));
            program.kill();
            QVERIFY(program.waitForFinished());
            // CrashExit shows that the kill ended the child rather than an error exit; if not, the
            // child's output is shown.
            QVERIFY2(program.exitStatus() == QProcess::CrashExit,
                     qPrintable(QString::fromUtf8(program.readAll())));

            const QDir folder(backups);
            // At any kill moment, each file under a .bck name must be a whole backup.
            for (const QString &name : folder.entryList({"*.bck"}, QDir::Files))
                QVERIFY2(wholeBackup(engine, folder.filePath(name)), qPrintable(name));
            // Files beyond the .bck ones are partials the kill left behind. They are summed over
            // the rounds to show that some kill did land mid-write.
            partialsLeft += folder.entryList(QDir::Files | QDir::Hidden).size() -
                            folder.entryList({"*.bck"}, QDir::Files).size();
            // The next start clears what the killed one left.
            QVERIFY_OK(OpenInstallation(t.dm()));
            QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden),
                     folder.entryList({"*.bck"}, QDir::Files));
        }
        // The rounds did kill backups midway.
        QVERIFY(partialsLeft > 0);

        // The partial locked with flock LOCK_EX stands for a backup still being written. The
        // unlocked one, with its -journal file, stands for a backup left by a killed program.
        const QString held = QDir(backups).filePath(".bk-partial-Held01.tmp");
        QFile heldFile(held);
        QVERIFY(heldFile.open(QIODevice::WriteOnly));
        QVERIFY(::flock(heldFile.handle(), LOCK_EX) == 0);
        const QString left = QDir(backups).filePath(".bk-partial-Left01.tmp");
        for (const QString &file : {left, left + "-journal"}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // A new backup must clear the unlocked partial and its journal, keep the locked one, and
        // still write a whole file.
        auto written = DatabaseBackup(t.dm()).backup(backups, kDay);
        QVERIFY_OK(written);
        QVERIFY(wholeBackup(engine, written.value()));
        QVERIFY(QFileInfo::exists(held));
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(!QFileInfo::exists(left + "-journal"));
    }

    // After a restore the program still holds SQLite's locks on the file it put in place: a
    // second program that opens and closes the file leaves the journal alone, so what either
    // writes afterwards survives the program being killed or ending.
    void restoredFileKeepsItsLocks_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed") << true;
        QTest::newRow("ends") << false;
    }
    void restoredFileKeepsItsLocks()
    {
        QFETCH(bool, killed);
        TestDatabase t("sqlite");
        REQUIRE_DB(t);
        const QString folder = makeFolder(t, "backup");
        QVERIFY(addSale(t.db(), "SA1", "backedup"));
        auto file = DatabaseBackup(t.dm()).backup(folder, kDay);
        QVERIFY_OK(file);
        // The SQLite file's path. The test's own connection is closed so that only the child holds
        // the file.
        const QString live = t.dataSource();
        t.dm().close();

        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {kRestoringProgram, live, file.value()});
        QVERIFY(program.waitForStarted());
        QCOMPARE(readLine(program), QString("restored"));
        // Right after the restore, the child's process id must be among the POSIX lock holders of
        // this inode.
        QVERIFY2(posixLockHolders(live).contains(program.processId()),
                 "the restoring program holds no lock on the database it put in place");

        // execute waits, so the other program opens, writes and closes the file completely while
        // the restoring child still runs.
        QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(), {kOtherProgram, live}),
                 0);
        program.write("write\n");
        QCOMPARE(readLine(program), QString("written"));
        // The "killed" row ends the child with SIGKILL; the "ends" row lets it close the data
        // module and exit 0.
        if (killed) {
            program.kill();
        } else {
            program.write("exit\n");
        }
        QVERIFY(program.waitForFinished());
        if (!killed)
            QCOMPARE(program.exitCode(), 0);

        QStringList barcodes;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "after");
            db.setDatabaseName(live);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("PRAGMA integrity_check") && query.next());
            QCOMPARE(query.value(0).toString(), QString("ok"));
            QVERIFY(query.exec("SELECT barcode FROM sale_table ORDER BY id"));
            while (query.next())
                barcodes << query.value(0).toString();
            query = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("after");
        // Read after integrity_check has passed: all three lines in order, the backed-up one, then
        // the other program's, then the one the restoring program wrote after it.
        QCOMPARE(barcodes, QStringList({"backedup", "theirs", "ours"}));
    }

    // A restore killed midway is logged at the next start with the time and user it began with,
    // once; on PostgreSQL the pg_restore it ran ends with it.
    void killedRestoreIsLoggedAtTheNextStart_data() { TestDatabase::addEngineRows(); }
    void killedRestoreIsLoggedAtTheNextStart()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        const QString folder = makeFolder(t, "backup");
        auto file = DatabaseBackup(t.dm()).backup(folder, kDay);
        QVERIFY_OK(file);
        // Starting from no log, so the counts below see only lines about restores.
        QFile::remove(QDir(t.folder()).filePath("SysLog.txt"));

        // On the server the restore is stopped while its pg_restore runs: this one lists an
        // archive as the real one does, and otherwise says its process id and waits.
        QString pgRestore;
        const QString pidFile = QDir(t.folder()).filePath("pg_restore.pid");
        if (engine != "sqlite") {
            pgRestore = QDir(t.folder()).filePath("pg_restore");
            QFile script(pgRestore);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The fake pg_restore runs the real tool for "-l". Otherwise it writes its own pid and
            // becomes, through exec, a 600-second sleep, so the recorded pid is the sleeping
            // process.
            script.write(QStringLiteral("#!/bin/sh\nif [ \"$1\" = -l ]; then exec '%1' \"$@\"; fi\n"
                                        "echo $$ > '%2'\nexec sleep 600\n")
                             .arg(DatabaseBackup::postgresProgram("pg_restore"), pidFile)
                             .toUtf8());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {kStoppingRestore, t.folder(), file.value(), pgRestore});
        QVERIFY(program.waitForStarted());
        QCOMPARE(readLine(program), QString("stopping"));
        qint64 toolPid = 0;
        if (engine != "sqlite") {
            // Waits up to 30 s for the pid file to get its content.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 30000);
            QFile pid(pidFile);
            QVERIFY(pid.open(QIODevice::ReadOnly));
            toolPid = pid.readAll().trimmed().toLongLong();
            QVERIFY(toolPid > 0);
        }
        program.kill();
        QVERIFY(program.waitForFinished());
        // pg_restore's /proc entry must vanish once its parent is killed.
        if (toolPid > 0)
            QTRY_VERIFY2(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(toolPid)),
                         "pg_restore outlived the program that ran it");
        // The killed restore wrote no log line of its own.
        QVERIFY(logLines(t).isEmpty());

        // OpenInstallation finds the unfinished restore and logs it, so it needs this process
        // pointed at the test folder.
        setProgramFolder(t.folder());
        QVERIFY_OK(OpenInstallation(t.dm()));
        const QStringList lines = logLines(t);
        QCOMPARE(lines.size(), 1);
        // The line carries user 7, given by stoppingRestore, and the unfinished-restore text.
        QVERIFY2(lines.first().contains(",ID:7,RESTORE DATABASE. ") &&
                     lines.first().endsWith(BackupTexts::restoreUnfinished()),
                 qPrintable(lines.first()));
        // A second start adds nothing: the killed restore is logged once.
        QVERIFY_OK(OpenInstallation(t.dm()));
        QCOMPARE(logLines(t).size(), 1);

        // One that ends says so, and nothing more at the next start.
        QVERIFY(DatabaseBackup(t.dm()).restore(file.value(), "1", folder).ok);
        QVERIFY_OK(OpenInstallation(t.dm()));
        QCOMPARE(logLines(t).size(), 2);
        QVERIFY(logLines(t).last().endsWith(BackupTexts::restoreOk()));
    }

    // Leftover restore-* copies beside the embedded file, including -wal and -shm files and an
    // orphan -wal, go at start; one held with flock stays, and a later restore clears the rest.
    void staleRestoreCopiesGoAtStart()
    {
        TestDatabase t("sqlite");
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        // The folder of the SQLite file, where restore copies are made.
        const QString data = QFileInfo(t.dataSource()).absolutePath();
        const QStringList stale = {"restore-AbC123.db", "restore-AbC123.db-wal",
                                   "restore-AbC123.db-shm", "restore-Orphan.db-wal"};
        for (const QString &name : stale) {
            QFile file(QDir(data).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1024, 'x'));
        }
        const QString held = QDir(data).filePath("restore-InUse1.db");
        QFile heldFile(held);
        QVERIFY(heldFile.open(QIODevice::WriteOnly));
        // An exclusive flock marks this copy as held by a running restore.
        QVERIFY(::flock(heldFile.handle(), LOCK_EX) == 0);

        auto opened = OpenInstallation(t.dm());
        QVERIFY_OK(opened);
        QStringList left = QDir(data).entryList({"restore-*"}, QDir::Files);
        QCOMPARE(left, QStringList{"restore-InUse1.db"});
        // Closing the file releases the lock, so later cleanup may remove it.
        heldFile.close();

        // The next restore clears them too.
        QFile again(QDir(data).filePath("restore-Again1.db"));
        QVERIFY(again.open(QIODevice::WriteOnly));
        again.close();
        const QString folder = makeFolder(t, "backup");
        DatabaseBackup backup(t.dm());
        auto file = backup.backup(folder, kDay);
        QVERIFY_OK(file);
        QVERIFY(backup.restore(file.value(), "1", folder).ok);
        // After a successful restore no restore-* file remains: Again1 is cleared, as is InUse1
        // now that it is unlocked.
        QCOMPARE(QDir(data).entryList({"restore-*"}, QDir::Files), QStringList());
    }
};

int main(int argc, char *argv[])
{
    // Child modes are chosen by exact flag and argument count before anything else. Each needs
    // only QCoreApplication because it shows no widgets.
    if (argc == 4 && qstrcmp(argv[1], kRestoringProgram) == 0) {
        QCoreApplication app(argc, argv);
        return restoringProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && qstrcmp(argv[1], kBackingUpProgram) == 0) {
        QCoreApplication app(argc, argv);
        return backingUpProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 5 && qstrcmp(argv[1], kStoppingRestore) == 0) {
        QCoreApplication app(argc, argv);
        return stoppingRestore(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 3 && qstrcmp(argv[1], kOtherProgram) == 0) {
        QCoreApplication app(argc, argv);
        return otherProgram(QString::fromLocal8Bit(argv[2]));
    }
    // Without a child flag this is the test runner, which needs QApplication because the tests
    // create widgets.
    QApplication app(argc, argv);
    TstBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
