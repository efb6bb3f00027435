#include "core/db/sql.h"
#include "core/office/importitems.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/records.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/xlsx/goodsimport.h"

#include "core/db/connectionsettings.h"
#include "core/tests/support/verify.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <xlsxwriter.h>

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Row = QVariantList;

// Writes the rows from row 1 on: texts as strings, numbers as number cells, invalid as no cell.
bool writeWorkbook(const QString &file, const QList<Row> &rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &value = rows.at(r).at(c);
            if (!value.isValid())
                continue;
            if (value.typeId() == QMetaType::QString)
                worksheet_write_string(sheet, r, c, value.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, r, c, value.toDouble(), nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

Row titleRow()
{
    Row row;
    for (const QString &title : GoodsImport::titles())
        row << title;
    return row;
}

// barcode, description, depart, size, cost, price, special, promotion, member, wholesale,
// stock, category, unit rate, second unit, max warning, min warning
Row item(const QVariant &barcode, const QString &name, const QVariant &cost = 1.5)
{
    return {barcode, name, "Food", "pcs", cost, 12.5, 11, 10, 9, 8, 40, "101", 6, "box", 99, 3};
}

int countOf(const QSqlDatabase &db, const QString &barcode)
{
    return Sql::scalar(db, "count", "SELECT count(*) FROM base_table WHERE barcode = :b",
                       {{":b", barcode}})
        ->toInt();
}

int itemCount(const QSqlDatabase &db)
{
    return Sql::scalar(db, "all", "SELECT count(*) FROM base_table")->toInt();
}

bool addItem(const QSqlDatabase &db, const QString &barcode)
{
    return CatalogueBuilder(db).item({barcode, "old"}).ok();
}

// One of the processes of the concurrent import: `rounds` imports, each of a new workbook of
// the twenty barcodes from `first` of that round, into the PostgreSQL database `database`.
// Prints what it added and skipped; exits 1 at the first failed import.
int importChild(const QString &database, const QString &folder, int first, int rounds)
{
    ConnectionSettings settings;
    settings.driver = QStringLiteral("QPSQL");
    settings.hostName = TestDatabase::postgresHost();
    settings.port = TestDatabase::postgresPort();
    settings.userName = TestDatabase::postgresUser();
    settings.databaseName = database;
    GoodsImportCount total;
    const Status worked = settings.with("child", [&](const QSqlDatabase &db) -> Status {
        // Every process starts at once.
        const QString start = QDir(folder).filePath("start");
        for (int i = 0; i < 3000 && !QFile::exists(start); ++i)
            QThread::msleep(5);
        for (int round = 0; round < rounds; ++round) {
            QList<Row> rows{titleRow()};
            for (int i = 0; i < 20; ++i)
                rows << item(QStringLiteral("R%1-%2").arg(round).arg(first + i), "Overlapping");
            const QString file = QDir(folder).filePath(QStringLiteral("goods-%1.xlsx").arg(first));
            if (!writeWorkbook(file, rows))
                return fail("The workbook cannot be written.");
            auto imported = GoodsImport::importFile(db, file);
            if (!imported.ok())
                return fail(imported);
            total.rows += imported->rows;
            total.added += imported->added;
            total.skipped += imported->skipped;
        }
        return {};
    });
    if (!worked.ok()) {
        std::fprintf(stdout, "failed %s\n", qPrintable(worked.error()));
        return 1;
    }
    std::fprintf(stdout, "rows %d added %d skipped %d\n", total.rows, total.added, total.skipped);
    return 0;
}

// The catalogue of a server database moved onto a disk of 1 MB of its own (a tmpfs mounted for
// the test, a tablespace on it), and back when the test ends. Mounting needs root; elsewhere
// `skip` says why.
class SmallServerDisk
{
public:
    explicit SmallServerDisk(const QSqlDatabase &db)
        : m_db(db), m_name(QStringLiteral("shop_small_%1").arg(::getpid()))
    {
        if (::geteuid() != 0) {
            skip = QStringLiteral("A small disk is mounted only by root.");
            return;
        }
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther);
        m_mount = QDir(m_dir.path()).filePath("disk");
        const passwd *postgres = ::getpwnam("postgres");
        if (!postgres || !QDir().mkpath(m_mount) ||
            QProcess::execute("mount",
                              {"-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", m_mount}) != 0) {
            skip = QStringLiteral("A tmpfs cannot be mounted here.");
            return;
        }
        m_mounted = true;
        if (::chown(QFile::encodeName(m_mount).constData(), postgres->pw_uid, postgres->pw_gid) !=
            0) {
            error = QStringLiteral("The small disk cannot be given to the server.");
            return;
        }
        // CREATE TABLESPACE takes no parameters; the name and the folder are the test's own.
        if (auto made =
                Sql::run(m_db, "small tablespace",
                         QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(m_name, m_mount));
            !made.ok()) {
            error = made.error();
            return;
        }
        m_made = true;
        if (auto moved = Sql::run(m_db, "catalogue onto it",
                                  "ALTER TABLE base_table SET TABLESPACE " + m_name);
            !moved.ok())
            error = moved.error();
    }
    ~SmallServerDisk()
    {
        if (m_made) {
            (void)Sql::run(m_db, "catalogue back",
                           "ALTER TABLE base_table SET TABLESPACE pg_default");
            (void)Sql::run(m_db, "small tablespace goes", "DROP TABLESPACE " + m_name);
        }
        if (m_mounted)
            QProcess::execute("umount", {m_mount});
    }
    SmallServerDisk(const SmallServerDisk &) = delete;
    SmallServerDisk &operator=(const SmallServerDisk &) = delete;

    QString skip;
    QString error;

private:
    QSqlDatabase m_db;
    QString m_name;
    QTemporaryDir m_dir;
    QString m_mount;
    bool m_mounted = false;
    bool m_made = false;
};

} // namespace

class TstGoodsImport : public QObject
{
    Q_OBJECT

private slots:
    // Known barcodes (once or twice) are left alone, a barcode twice in the workbook goes in
    // once, rows without a barcode are skipped, and the count, added and skipped are told apart.
    void addsNewItemsOnly_data() { TestDatabase::addEngineRows(); }
    void addsNewItemsOnly()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(addItem(t.db(), "111"));
        QVERIFY(addItem(t.db(), "222"));
        // A barcode the catalogue holds twice cannot be stored any more: its unique index
        // refuses the second.
        QVERIFY(!addItem(t.db(), "222"));
        const int before = itemCount(t.db());
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(
            file, {titleRow(), item("111", "Known once"), item("222", "Known twice"),
                   item("333", "New"), item("333", "New again"), Row{}, item("", "No barcode"),
                   item(6901234567890.0, "Numeric"), item("444", "Empty cost", QVariant())}));

        const auto imported = GoodsImport::importFile(t.db(), file);
        QVERIFY_OK(imported);
        QCOMPARE(imported->rows, 8);
        QCOMPARE(imported->added, 3);
        QCOMPARE(imported->skipped, 5);
        QCOMPARE(itemCount(t.db()), before + 3);
        QCOMPARE(countOf(t.db(), "222"), 1);
        QCOMPARE(countOf(t.db(), "333"), 1);
        // A number cell in the barcode column is its digits, not a rounded float.
        QCOMPARE(countOf(t.db(), "6901234567890"), 1);

        const auto stored = records(t.db(), "SELECT * FROM base_table WHERE barcode = '333'");
        QVERIFY_OK(stored);
        QCOMPARE(stored->size(), 1);
        const QSqlRecord &row = stored->front();
        QCOMPARE(row.value("goodsname").toString(), QString("New"));
        QCOMPARE(row.value("guige").toString(), QString("Food"));
        QCOMPARE(row.value("unit").toString(), QString("pcs"));
        QCOMPARE(row.value("INprice").toDouble(), 1.5);
        QCOMPARE(row.value("price").toDouble(), 12.5);
        QCOMPARE(row.value("pifajia").toDouble(), 8.0);
        QCOMPARE(row.value("number").toDouble(), 40.0);
        QCOMPARE(row.value("ProKindId").toString(), QString("101"));
        QCOMPARE(row.value("beilv").toInt(), 6);
        QCOMPARE(row.value("unit2").toString(), QString("box"));
        QVERIFY(row.isNull("shangxian"));
        QVERIFY(row.isNull("xiaxian"));
        QVERIFY(Sql::scalar(t.db(), "empty cost",
                            "SELECT INprice FROM base_table WHERE barcode = '444'")
                    ->isNull());

        // The same workbook again adds nothing.
        const auto again = GoodsImport::importFile(t.db(), file);
        QVERIFY_OK(again);
        QCOMPARE(again->rows, 8);
        QCOMPARE(again->added, 0);
        QCOMPARE(itemCount(t.db()), before + 3);
    }

    // Rows are checked and stored a batch at a time: a barcode seen in an earlier batch, in the
    // same batch or in the catalogue is left alone, and its first row is the one stored.
    void duplicatesAcrossBatches_data() { TestDatabase::addEngineRows(); }
    void duplicatesAcrossBatches()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(addItem(t.db(), "B5"));
        QVERIFY(addItem(t.db(), "B650"));
        const int before = itemCount(t.db());
        QList<Row> rows{titleRow()};
        for (int i = 0; i < 1000; ++i)
            rows << item(QStringLiteral("B%1").arg(i % 700), i < 700 ? "first" : "again");
        rows << item("N1", "first") << item("N1", "again");
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(file, rows));
        const auto imported = GoodsImport::importFile(t.db(), file);
        QVERIFY2(imported.ok(), qPrintable(imported.error()));
        QCOMPARE(imported->rows, 1002);
        QCOMPARE(imported->added, 699);
        QCOMPARE(imported->skipped, 303);
        QCOMPARE(itemCount(t.db()), before + 699);
        for (const char *code : {"B0", "B199", "B200", "B399", "B699", "N1"}) {
            QCOMPARE(countOf(t.db(), code), 1);
            QCOMPARE(Sql::scalar(t.db(), "name",
                                 "SELECT goodsname FROM base_table WHERE barcode = :b",
                                 {{":b", QString::fromLatin1(code)}})
                         ->toString(),
                     QStringLiteral("first"));
        }
        QCOMPARE(Sql::scalar(t.db(), "old", "SELECT goodsname FROM base_table WHERE barcode = 'B5'")
                     ->toString(),
                 QStringLiteral("old"));
    }

    void titlesMustMatch_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<bool>("accepted");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/trailing blank"))
                << engine << 0 << QVariant("Barcode/SKU ") << true;
            QTest::newRow(qPrintable(engine + "/lower case"))
                << engine << 0 << QVariant("barcode/sku") << false;
            QTest::newRow(qPrintable(engine + "/last title missing"))
                << engine << 15 << QVariant() << false;
            QTest::newRow(qPrintable(engine + "/number title"))
                << engine << 5 << QVariant(1.0) << false;
        }
    }
    void titlesMustMatch()
    {
        QFETCH(QString, engine);
        QFETCH(int, column);
        QFETCH(QVariant, title);
        QFETCH(bool, accepted);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Row titles = titleRow();
        titles[column] = title;
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(file, {titles, item("555", "Tea")}));
        const auto imported = GoodsImport::importFile(t.db(), file);
        QCOMPARE(imported.ok(), accepted);
        if (!accepted)
            QCOMPARE(imported.error(), QString("Error: Data format is Wrong!"));
        QCOMPARE(countOf(t.db(), "555"), accepted ? 1 : 0);
    }

    // A cell its column cannot take stops the import at that row, and the rows before it are
    // not kept either: the workbook goes in whole or not at all.
    void badCellImportsNothing_data() { TestDatabase::addEngineRows(); }
    void badCellImportsNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const int before = itemCount(t.db());
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(file, {titleRow(), item("601", "First"), item("602", "Second"),
                                     item("603", "Bad cost", "abc"), item("604", "After")}));
        const auto imported = GoodsImport::importFile(t.db(), file);
        QVERIFY(!imported.ok());
        QCOMPARE(imported.error(), QString("Other Wrong!  At Count: 3."));
        QCOMPARE(itemCount(t.db()), before);
    }

    // The database cannot take the rows (the file cannot grow, as on a full disk; the server
    // ends the session midway): the message says so under the count, and nothing was added.
    void storeFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("diskFull"); // else the server ends the session
        QTest::newRow("sqlite/disk full") << "sqlite" << true;
        QTest::newRow("postgres/disk full") << "postgres" << true;
        QTest::newRow("postgres/session ended") << "postgres" << false;
    }
    void storeFailureSaysWhy()
    {
        QFETCH(QString, engine);
        QFETCH(bool, diskFull);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const int before = itemCount(t.db());
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QList<Row> rows{titleRow()};
        for (int i = 1; i <= 20000; ++i)
            rows << item(QStringLiteral("69%1").arg(i, 8, 10, QChar('0')),
                         QStringLiteral("An item with a long enough name %1").arg(i));
        QVERIFY(writeWorkbook(file, rows));

        QSqlDatabase killer;
        GoodsImport::ImportProgress progress;
        if (!diskFull) {
            killer = QSqlDatabase::cloneDatabase(t.db(), "killer");
            QVERIFY(killer.open());
            const QVariant pid = Sql::scalar(t.db(), "pid", "SELECT pg_backend_pid()").value();
            progress = [&killer, pid](qlonglong read) {
                if (read != 500)
                    return true;
                (void)Sql::scalar(killer, "kill", "SELECT pg_terminate_backend(:pid)",
                                  {{":pid", pid}});
                for (int i = 0; i < 100; ++i) {
                    const auto left = Sql::scalar(
                        killer, "gone", "SELECT count(*) FROM pg_stat_activity WHERE pid = :pid",
                        {{":pid", pid}});
                    if (left.ok() && left.value().toInt() == 0)
                        break;
                    QThread::msleep(50);
                }
                return true;
            };
        }
        std::optional<SmallServerDisk> serverDisk;
        if (diskFull && engine == "postgres") {
            serverDisk.emplace(t.db());
            if (!serverDisk->skip.isEmpty())
                QSKIP(qPrintable(serverDisk->skip));
            QVERIFY2(serverDisk->error.isEmpty(), qPrintable(serverDisk->error));
        }
        rlimit unlimited{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        if (diskFull && engine == "sqlite") {
            // No file of the process grows past 512 KB: the database's journal fills up first.
            rlimit small = unlimited;
            small.rlim_cur = rlim_t(512) * 1024;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        }
        const auto imported = GoodsImport::importFile(t.db(), file, progress);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, previous);
        if (killer.isValid()) {
            Sql::forgetStatements(killer);
            killer.close();
            killer = QSqlDatabase();
            QSqlDatabase::removeDatabase("killer");
        }

        QVERIFY(!imported.ok());
        // The driver's words may take more than one line.
        const QStringList lines = imported.error().split('\n');
        QVERIFY2(lines.size() >= 2, qPrintable(imported.error()));
        QVERIFY2(lines.at(0).startsWith("Other Wrong!  At Count: "), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(0).endsWith("."), qPrintable(lines.at(0)));
        const QString why = GoodsImportTexts::notStored(QString());
        QVERIFY2(lines.at(1).startsWith(why), qPrintable(lines.at(1)));
        const QString cause = lines.mid(1).join('\n').mid(why.size());
        if (diskFull) {
            QVERIFY2(cause.startsWith("The database refused import: add items: ") ||
                         cause.startsWith("The database refused the commit: "),
                     qPrintable(cause));
            QVERIFY2(
                cause.contains(engine == "sqlite" ? "disk I/O error" : "No space left on device"),
                qPrintable(cause));
        } else {
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines.at(0), GoodsImportTexts::otherWrong(600));
            QCOMPARE(cause, Sql::connectionLostText());
        }
        QCOMPARE(itemCount(t.db()), before);
    }

    // Five processes import overlapping workbooks at once, round after round: every barcode is
    // stored once, no import fails, and what each says it added adds up to the catalogue.
    void concurrentImportsStoreEachBarcodeOnce()
    {
        TestDatabase t("postgres");
        REQUIRE_DB(t);
        const int before = itemCount(t.db());
        constexpr int kProcesses = 5;
        constexpr int kRounds = 20;
        std::vector<std::unique_ptr<QProcess>> children;
        for (int p = 0; p < kProcesses; ++p) {
            auto child = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("SHOPDESK_IMPORT_CHILD",
                               QStringList{t.databaseName(), t.folder(), QString::number(p * 10),
                                           QString::number(kRounds)}
                                   .join('|'));
            child->setProcessEnvironment(environment);
            child->setStandardInputFile(QProcess::nullDevice());
            child->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child->waitForStarted());
            children.push_back(std::move(child));
        }
        QVERIFY(t.writeFile("start", ""));
        int added = 0;
        for (int p = 0; p < kProcesses; ++p) {
            QProcess &child = *children[p];
            QVERIFY(child.waitForFinished(120000));
            const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
            QVERIFY2(child.exitCode() == 0, qPrintable(said));
            const QStringList words = said.split(' ');
            QCOMPARE(words.size(), 6);
            QCOMPARE(words.at(1).toInt(), 20 * kRounds);
            QCOMPARE(words.at(3).toInt() + words.at(5).toInt(), 20 * kRounds);
            added += words.at(3).toInt();
        }
        // Each round's five workbooks hold sixty barcodes between them.
        QCOMPARE(added, 60 * kRounds);
        QCOMPARE(itemCount(t.db()) - before, 60 * kRounds);
        QCOMPARE(Sql::scalar(t.db(), "distinct", "SELECT count(DISTINCT barcode) FROM base_table")
                         ->toInt() -
                     before,
                 60 * kRounds);
    }

    // The command: the outcome is shown and the workbook is marked "Import-"; a workbook of the
    // old format is refused.
    void commandMarksTheFile_data() { TestDatabase::addEngineRows(); }
    void commandMarksTheFile()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString file = QDir(t.folder()).filePath("goods.xlsx");
        QVERIFY(writeWorkbook(file, {titleRow(), item("701", "Tea")}));
        ScriptedUi ui;
        ui.fileNames << file;
        ImportItemsFromWorkbook(ui, t.db());
        QCOMPARE(ui.messages(), QStringList{GoodsImportTexts::succeeded({1, 1, 0})});
        QVERIFY(ui.messages().front().startsWith("Import Succeed! Count: 1."));
        QVERIFY(!QFile::exists(file));
        QVERIFY(QFile::exists(QDir(t.folder()).filePath("Import-goods.xlsx")));

        // A file of the marked name already there: imported, but the mark cannot be set.
        QVERIFY(writeWorkbook(file, {titleRow(), item("702", "Cake")}));
        ui.fileNames << file;
        ImportItemsFromWorkbook(ui, t.db());
        QCOMPARE(ui.lastMessage(), QString("File be used!,but it is Succeed!"));
        QCOMPARE(countOf(t.db(), "702"), 1);

        const QString old = QDir(t.folder()).filePath("goods.xls");
        QVERIFY(QFile::copy(file, old));
        ui.fileNames << old;
        ImportItemsFromWorkbook(ui, t.db());
        // An .xls name is read as the old binary format: a zip under that name is no workbook.
        QCOMPARE(ui.lastMessage(),
                 GoodsImportTexts::otherWrong(0) + '\n' +
                     QStringLiteral("The file %1 is not an Excel workbook.").arg(old));
    }
};

int main(int argc, char **argv)
{
    const QString child = qEnvironmentVariable("SHOPDESK_IMPORT_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QStringList parts = child.split('|');
        if (parts.size() != 4)
            return 2;
        return importChild(parts[0], parts[1], parts[2].toInt(), parts[3].toInt());
    }
    QApplication app(argc, argv);
    TstGoodsImport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_goodsimport.moc"
