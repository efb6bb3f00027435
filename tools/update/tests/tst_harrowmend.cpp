// The upgrade of an embedded file: an old file (a fresh one with every upgrade step taken out
// again) comes out with the delivered catalogue, a second run finds every step there, and
// failures other than a present step show their own error.

#include "core/db/schema.h"
#include "core/db/schemasteps.h"
#include "core/db/sql.h"
#include "core/tests/support/otheruser.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "tools/update/harrowmend.h"
#include "tools/update/ui/tform1.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Undos of two statements each, too long to stand on one line of the list below.
const char *const kReplaceSaleDateIndex = "DROP INDEX ix_sale_table_saledate_series;\n"
                                          "CREATE INDEX ix_sale_table_saledate ON sale_table "
                                          "(saledate);";

// This undo swaps the unique index on (Jinhuo, Pan_sn) back for a plain one, so the upgrade step
// that makes it unique has work to do.
const char *const kReplacePanSnIndex =
    "DROP INDEX ux_inproduct_jinhuo_pan_sn;\n"
    "CREATE INDEX ix_inproduct_jinhuo_pan_sn ON InProduct (Jinhuo, Pan_sn);";

// What takes each upgrade step out of a fresh file again, in the steps' order; the old file is
// made by running them from the last to the first. One row per step.
const char *const kUndo[] = {
    "ALTER TABLE base_table DROP COLUMN Ypdm;",
    "DROP TABLE AcrossWork;",
    "ALTER TABLE JiaoJieban DROP COLUMN Sale_StId;\nALTER TABLE JiaoJieban DROP COLUMN Sale_EnId;",
    "ALTER TABLE CtMemberRule DROP COLUMN Ctzhekou;",
    "ALTER TABLE base_table DROP COLUMN shangxian;\nALTER TABLE base_table DROP COLUMN xiaxian;",
    "DROP TABLE JifenZengsong;",
    "ALTER TABLE GuadanDetail DROP COLUMN StockPrice;",
    "ALTER TABLE sale_table DROP COLUMN StockPrice;",
    "ALTER TABLE base_table DROP COLUMN pifajia;",
    "ALTER TABLE sale_table DROP COLUMN SaleSeries;",
    "ALTER TABLE sale_table DROP COLUMN CashType;",
    "ALTER TABLE base_table DROP COLUMN Pinyin;",
    "",
    "DROP INDEX ux_worker_table_workername;",
    "DROP INDEX ux_access_user_code;",
    "DROP INDEX ix_base_table_barcode;",
    "DROP INDEX ix_sale_table_saleseries;",
    "DROP INDEX ix_sale_table_guidsign;",
    "DROP INDEX ix_basedetail_barcode;",
    "DROP INDEX ix_basedetail_mid;",
    "DROP INDEX ix_ctmemberprice_barcode;",
    "DROP INDEX ux_ctmember_ctmemberno;",
    "DROP INDEX ix_inproduct_salve_inpid;",
    "DROP INDEX ix_pan_salve_panid;",
    "DROP INDEX ix_guadandetail_danhao;",
    kReplaceSaleDateIndex,
    "DROP INDEX ix_sale_table_presonsale_id;",
    "ALTER TABLE GuadanMain DROP COLUMN ScreenSign;",
    "CREATE TABLE AcrossWork_old (SaleStartId INTEGER, StDate TIMESTAMP, EnDate TIMESTAMP,\n"
    "    Userid VARCHAR(50), ispass INTEGER);\n"
    "INSERT INTO AcrossWork_old SELECT SaleStartId, StDate, EnDate, Userid, ispass FROM "
    "AcrossWork;\n"
    "DROP TABLE AcrossWork;\n"
    "ALTER TABLE AcrossWork_old RENAME TO AcrossWork;",
    "DROP INDEX ux_acrosswork_open_userid;",
    "DROP INDEX ux_guadanmain_danhao;",
    "DROP INDEX ix_base_table_prokindid;",
    kReplacePanSnIndex,
    "DROP INDEX ux_pan_main_pan_sn;",
    "DROP INDEX ix_sale_table_saledate_id;",
    "DROP INDEX ix_sale_table_barcode;",
    "DROP INDEX ix_inproduct_salve_barcode;",
    "CREATE TABLE PAN_salve_old (PanID INTEGER, barcode TEXT, goodsname TEXT, unit TEXT,\n"
    "    Old_Number REAL, Fact_Number REAL, Diff_Number REAL, Memo TEXT);\n"
    "INSERT INTO PAN_salve_old SELECT PanID, barcode, goodsname, unit, Old_Number, Fact_Number,\n"
    "    Diff_Number, Memo FROM PAN_salve;\n"
    "DROP TABLE PAN_salve;\n"
    "ALTER TABLE PAN_salve_old RENAME TO PAN_salve;\n"
    "CREATE INDEX ix_pan_salve_panid ON PAN_salve (PanID);",
    "DROP INDEX ix_pan_salve_barcode;",
    "DROP VIEW StockInfo;",
    "DROP VIEW StockSup;",
    "DROP VIEW Stockwarning;",
    "DROP INDEX ux_base_table_barcode;",
    "DROP VIEW Stockwarning;\n"
    "CREATE VIEW Stockwarning AS\n"
    "SELECT Barcode AS barcode, goodsname, unit, shangxian AS Shangxian, xiaxian AS xiaXian, Qty, "
    "Price\n"
    "FROM StockInfo\n"
    "WHERE (shangxian IS NOT NULL AND Qty > shangxian) OR (xiaxian IS NOT NULL AND Qty < "
    "xiaxian);",
    "DROP INDEX ix_base_table_goodsname;",
};

// A connection of the test's own to a file, closed and removed when it goes.
class FileConnection
{
public:
    // A class-wide counter names each connection, so several can be open on the same file at once,
    // as when catalogue(old) and catalogue(fresh) meet in one comparison.
    explicit FileConnection(const QString &path)
        : m_name(QStringLiteral("tst_harrowmend-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // The result of open is ignored; a file that fails to open shows up later as failing
        // queries.
        db.open();
    }
    ~FileConnection()
    {
        {
            // Passing false fetches the registered connection without trying to open it again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            Sql::forgetStatements(db);
            db.close();
        }
        // The handle above has already left its block, so no handle is alive when the connection
        // is removed.
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    static inline int s_serial = 0;
    QString m_name;
};

// Splits the script with Schema::statements and stops at the first statement that fails, returning
// its error. An empty return means every statement ran.
QString runAll(const QSqlDatabase &db, const QString &script)
{
    for (const QString &statement : Schema::statements(script)) {
        if (auto done = Sql::run(db, "fixture", statement); !done.ok())
            return done.error();
    }
    return {};
}

// A file of the first release: the delivered schema without any upgrade step, version 0.
QString makeOldFile(const QString &path, int keepSteps = 0)
{
    // The old file starts as a fresh delivered file, and the undos then strip the steps out of it.
    if (auto made = Schema::createSqliteFile(path); !made.ok())
        return made.error();
    FileConnection file(path);
    // The undos run from the last row down to keepSteps, so each one meets the schema its own step
    // left behind. With keepSteps 4, rows 4 onward are undone, while steps 1 to 4 (Ypdm through
    // Ctzhekou) stay in place.
    for (int i = int(std::size(kUndo)) - 1; i >= keepSteps; --i) {
        // The error names the row 1-based, so "undo 3" points at the third step.
        if (QString error = runAll(file.db(), QString::fromLatin1(kUndo[i])); !error.isEmpty())
            return QStringLiteral("undo %1: %2").arg(i + 1).arg(error);
    }
    // Version 0 makes the run treat the file as never upgraded.
    if (auto stamped = SchemaSteps::stampVersion(file.db(), 0); !stamped.ok())
        return stamped.error();
    return {};
}

// A failing statement yields a single "error: ..." entry instead of aborting, so a comparison
// shows which statement went wrong. Each row is joined with '|', for example "1|1".
QStringList query(const QSqlDatabase &db, const QString &statement)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(statement))
        return {QStringLiteral("error: ") + statement};
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        out << fields.join(u'|');
    }
    return out;
}

// Tables with their columns (order aside: an added column comes last), indexes with their
// definitions, and the version.
QStringList catalogue(const QString &path)
{
    FileConnection file(path);
    QStringList out;
    const QStringList tables =
        query(file.db(), QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE "
                                        "type IN ('table', 'view') AND name NOT LIKE "
                                        "'sqlite_%' ORDER BY 1"));
    for (const QString &table : tables) {
        // Each column row carries its name, type, not-null flag, default and key position. These
        // are sorted below, because an upgrade appends added columns at the end and order would
        // otherwise differ from a fresh file.
        QStringList columns = query(
            file.db(),
            QStringLiteral("SELECT lower(name), upper(type), \"notnull\", dflt_value, pk FROM "
                           "pragma_table_info('%1')")
                .arg(table));
        columns.sort();
        out << table + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
    }
    const QStringList indexes =
        query(file.db(), QStringLiteral("SELECT lower(name), lower(tbl_name), lower(sql) FROM "
                                        "sqlite_master WHERE type = 'index' ORDER BY 1"));
    for (QString index : indexes)
        out << index.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // The version comes last, so a file that differs only in its stamp still fails the comparison.
    out << query(file.db(), QStringLiteral("PRAGMA user_version"));
    return out;
}

// The count rests on QString::endsWith. An empty end matches every line, which is how the
// duplicates test counts all the lines it has already filtered.
int countEnding(const QStringList &lines, const QString &end)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.endsWith(end) ? 1 : 0;
    return n;
}

// Step lines end with one of these three texts: a step just made, a step found already there, or a
// step this engine does not need.
const QString kDone = QStringLiteral(">>Update Succeed");
const QString kPresent = QStringLiteral("×Eixst×");
const QString kNotNeeded = QStringLiteral("not needed on this database");

} // namespace

class TstHarrowmend : public QObject
{
    Q_OBJECT

private slots:
    // One undo row per step, so the current version equals the number of steps.
    void everyStepHasItsUndo() { QCOMPARE(int(std::size(kUndo)), SchemaSteps::currentVersion()); }

    // The catalogue checks of every step find what the schema scripts make, on both engines.
    void aFreshDatabaseIsCurrentAndHasEveryStep_data() { TestDatabase::addEngineRows(); }
    // Each step's presence check must pass on a freshly made database of either engine, and the
    // stored version must already be current.
    void aFreshDatabaseIsCurrentAndHasEveryStep()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QCOMPARE(SchemaSteps::storedVersion(t.db()).value(), SchemaSteps::currentVersion());
        for (const SchemaSteps::Step &step : SchemaSteps::steps()) {
            auto present = SchemaSteps::isPresent(t.db(), step);
            QVERIFY_OK(present);
            QVERIFY2(present.value(), step.presentLabel);
        }
    }

    void upgradesAnOldFileToTheDeliveredSchema()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
        const QString old = dir.filePath(QStringLiteral("old.db"));
        QVERIFY_OK(Schema::createSqliteFile(fresh));
        const QString made = makeOldFile(old);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        {
            FileConnection file(old);
            QCOMPARE(query(file.db(), QStringLiteral("PRAGMA user_version")), QStringList{"0"});
            // The first step missing from the old file shows that the undos really took effect.
            QVERIFY(!SchemaSteps::isPresent(file.db(), SchemaSteps::steps()[0]).value());
        }
        // Confirms the files differ beforehand, so the equality at the end proves the upgrade did
        // the work.
        QVERIFY(catalogue(old) != catalogue(fresh));

        const Harrowmend::RunResult result = Harrowmend::run(old);
        QVERIFY2(result.complete, qPrintable(result.lines.join(u'\n')));
        QCOMPARE(result.lines.value(0), QStringLiteral("Database file: %1").arg(old));
        QCOMPARE(result.lines.value(1), Harrowmend::connectedText());
        QCOMPARE(result.lines.value(2), QStringLiteral(">add Field Ypdm >>Update Succeed"));
        QCOMPARE(result.lines.value(5), QStringLiteral(">add Field Ctzhekou >>Update Succeed"));
        QCOMPARE(result.lines.value(6), QStringLiteral(">update Ctzhekou=1 >>Update Succeed"));
        // Every step ran but the collation one, which the embedded engine needs not and which
        // says so; the repair adds a line.
        QCOMPARE(countEnding(result.lines, kDone), SchemaSteps::currentVersion());
        // No step may claim to be present on a file that lacks them all.
        QCOMPARE(countEnding(result.lines, kPresent), 0);
        QCOMPARE(result.lines.filter(kNotNeeded),
                 QStringList{">Collate C code columns not needed on this database"});

        QCOMPARE(catalogue(old), catalogue(fresh));
        FileConnection file(old);
        // Each of the three member rules gets the factor 1 from the repair step.
        QCOMPARE(query(file.db(), QStringLiteral("SELECT CtNO, Ctzhekou FROM CtMemberRule ORDER "
                                                 "BY CtNO")),
                 QStringList({"1|1", "2|1", "3|1"}));
    }

    void secondRunFindsEveryStep()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Torvel.db"));
        QVERIFY(makeOldFile(path).isEmpty());
        QVERIFY(Harrowmend::run(path).complete);
        const QStringList before = catalogue(path);

        const Harrowmend::RunResult again = Harrowmend::run(path);
        QVERIFY(again.complete);
        // Minus one, because the collation step reports that it is not needed instead of reporting
        // itself present.
        QCOMPARE(countEnding(again.lines, kPresent), SchemaSteps::currentVersion() - 1);
        QCOMPARE(countEnding(again.lines, kNotNeeded), 1);
        QCOMPARE(countEnding(again.lines, kDone), 0);
        // An unchanged catalogue shows the second run altered nothing.
        QCOMPARE(catalogue(path), before);
    }

    void aPartlyUpgradedFileGetsTheRest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Torvel.db"));
        // Keeping four steps leaves Ypdm and Ctzhekou in place, so their lines below report them
        // present while shangxian and xiaxian are added.
        QVERIFY(makeOldFile(path, 4).isEmpty());
        {
            // An open shift of the old release, in the table that gets its key column.
            FileConnection file(path);
            // This row has no id; after the upgrade it must come out as id 1 with its other values
            // intact.
            QVERIFY(runAll(file.db(), QStringLiteral("INSERT INTO AcrossWork VALUES (7, "
                                                     "'2026-01-02 08:00:00', NULL, '2', 0);"))
                        .isEmpty());
        }
        const Harrowmend::RunResult result = Harrowmend::run(path);
        QVERIFY(result.complete);
        QCOMPARE(result.lines.value(2), QStringLiteral(">Ypdm ×Eixst×"));
        QCOMPARE(result.lines.value(5), QStringLiteral(">Ctzhekou ×Eixst×"));
        QCOMPARE(result.lines.value(6), QStringLiteral(">add Field shangxian,xiaxian >>Update "
                                                       "Succeed"));
        FileConnection file(path);
        QCOMPARE(query(file.db(), QStringLiteral("SELECT id, SaleStartId, Userid, ispass FROM "
                                                 "AcrossWork")),
                 QStringList{"1|7|2|0"});
    }

    // A run cut off after the column was added left the factors empty; the next run fills them.
    void nullFactorsAreRepairedOnEveryRun()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Torvel.db"));
        QVERIFY_OK(Schema::createSqliteFile(path));
        {
            FileConnection file(path);
            // Every factor but that of rule 2 becomes NULL, and rule 2 gets 0.9. The result below
            // shows that only the NULLs become 1.
            QVERIFY(runAll(file.db(), QStringLiteral("UPDATE CtMemberRule SET Ctzhekou = NULL "
                                                     "WHERE CtNO <> 2;\nUPDATE CtMemberRule SET "
                                                     "Ctzhekou = 0.9 WHERE CtNO = 2;"))
                        .isEmpty());
        }
        const Harrowmend::RunResult result = Harrowmend::run(path);
        QVERIFY(result.complete);
        QCOMPARE(result.lines.value(5), QStringLiteral(">Ctzhekou ×Eixst×"));
        QCOMPARE(result.lines.value(6), QStringLiteral(">update Ctzhekou=1 >>Update Succeed"));
        FileConnection file(path);
        QCOMPARE(query(file.db(), QStringLiteral("SELECT CtNO, Ctzhekou FROM CtMemberRule ORDER "
                                                 "BY CtNO")),
                 QStringList({"1|1", "2|0.9", "3|1"}));
    }

    // Values the shop stored twice keep a unique index out: the step says which and how many
    // rows, the file is stamped all the same so Shopdesk opens it (and says so), every run tries
    // again, and the index goes in once the values are held once.
    void duplicatesKeepTheirIndexOutButNotTheShop()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Torvel.db"));
        QVERIFY(makeOldFile(path).isEmpty());
        {
            FileConnection file(path);
            // Barcode 690 appears three times, 691 twice and 692 once, giving 2 repeated values
            // over 5 rows. SA0001 appears twice, and (1, PO0001) twice; the row for Jinhuo 2
            // differs, so it is not a duplicate.
            QVERIFY(runAll(file.db(),
                           QStringLiteral(
                               "INSERT INTO base_table (barcode, goodsname) VALUES ('690', 'a'), "
                               "('690', 'b'), ('690', 'c'), ('691', 'd'), ('691', 'e'), ('692', "
                               "'f');\n"
                               "INSERT INTO PAN_MAIN (Pan_SN) VALUES ('SA0001'), ('SA0001'), "
                               "('SA0002');\n"
                               "INSERT INTO InProduct (Jinhuo, Pan_sn) VALUES (1, 'PO0001'), (1, "
                               "'PO0001'), (2, 'PO0001');"))
                        .isEmpty());
        }
        // Builds the exact failure line expected for an index kept out, from its name, table,
        // counts and list of values.
        const auto keptOut = [](const QString &index, const QString &table, int values, int rows,
                                const QString &list) {
            return QStringLiteral(">%1 failed: The unique index %1 of %2 is not there yet: %3 "
                                  "values are held by more than one row, %4 rows in all: %5. It "
                                  "is added by the first run of Harrowmend after each of them is "
                                  "held by one row.")
                .arg(index, table)
                .arg(values)
                .arg(rows)
                .arg(list);
        };
        // The failure lines are expected in this order, the order the run reports them.
        const QStringList expected = {
            keptOut("ux_inproduct_jinhuo_pan_sn", "InProduct", 1, 2, "PO0001 (2 rows)"),
            keptOut("ux_pan_main_pan_sn", "PAN_MAIN", 1, 2, "SA0001 (2 rows)"),
            keptOut("ux_base_table_barcode", "base_table", 2, 5, "690 (3 rows), 691 (2 rows)"),
        };
        // Two runs show that every run tries again and reports the same three failures.
        for (int run = 0; run < 2; ++run) {
            const Harrowmend::RunResult result = Harrowmend::run(path);
            QVERIFY(!result.complete);
            QStringList failed;
            for (const QString &line : result.lines) {
                if (line.contains(QStringLiteral(" failed: ")))
                    failed << line;
            }
            QCOMPARE(failed, expected);
            FileConnection file(path);
            // The file is stamped current even though indexes are missing.
            QCOMPARE(SchemaSteps::storedVersion(file.db()).value(), SchemaSteps::currentVersion());
            const QString notice = SchemaSteps::keptOutNotice(file.db());
            // The stored notice has one line per index kept out, three in all.
            QCOMPARE(notice.split(u'\n').size(), 3);
            QVERIFY(notice.contains(QStringLiteral("690 (3 rows), 691 (2 rows)")));
        }
        {
            TDM dm;
            // Connecting to the file still succeeds while indexes are kept out.
            QVERIFY_OK(dm.ConnectDatabase(path, {}, QStringLiteral("1"), {}, {}));
        }
        {
            FileConnection file(path);
            // Removing rows b, c and e leaves 690 and 691 held once each, so only the barcode
            // index can now go in.
            QVERIFY(runAll(file.db(), QStringLiteral("DELETE FROM base_table WHERE goodsname IN "
                                                     "('b', 'c', 'e');"))
                        .isEmpty());
        }
        const Harrowmend::RunResult mended = Harrowmend::run(path);
        QVERIFY(mended.lines.contains(
            QStringLiteral(">add Index ux_base_table_barcode >>Update Succeed")));
        // The two other indexes still fail.
        QCOMPARE(countEnding(mended.lines.filter(QStringLiteral(" failed: ")), QString()), 2);
        FileConnection file(path);
        QVERIFY(!SchemaSteps::keptOutNotice(file.db()).contains(QStringLiteral("base_table")));
    }

    void failuresShowTheirOwnError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // The missing row writes no file at all; the damaged row writes 4096 bytes of 'x', which
        // SQLite rejects.
        QTest::newRow("missing") << QByteArray() << "unable to open database file";
        QTest::newRow("damaged") << QByteArray(4096, 'x') << "file is not a database";
    }
    void failuresShowTheirOwnError()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Torvel.db"));
        // An empty content means no file is created, which is the missing-file case.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const Harrowmend::RunResult result = Harrowmend::run(path);
        QVERIFY(!result.complete);
        QCOMPARE(result.lines.value(1), Harrowmend::connectFailedText());
        QVERIFY2(result.lines.value(2).contains(error), qPrintable(result.lines.join(u'\n')));
        // Only three lines: the path, the failure text and the error. No step is attempted.
        QCOMPARE(result.lines.size(), 3);
        // The size is unchanged: mode=rw created nothing for the missing file (size 0), and the
        // damaged file was left as it was.
        QCOMPARE(QFileInfo(path).size(), qint64(content.size()));
    }

    // The window runs on the file under the working folder and keeps every run's lines.
    void theWindowAppendsEachRun()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("DATA")));
        QVERIFY(makeOldFile(dir.filePath(QStringLiteral("DATA/Torvel.db"))).isEmpty());
        const QString previous = QDir::currentPath();
        // The window resolves DATA/Torvel.db against the working folder, so the test switches to
        // the temporary folder.
        QVERIFY(QDir::setCurrent(dir.path()));
        TForm1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Update To Database"));
        form.beginButton()->click();
        // The second click runs on the file the first click already upgraded.
        form.beginButton()->click();
        // The folder is restored before any check that could end the test early.
        QVERIFY(QDir::setCurrent(previous));
        const QStringList lines = form.memo()->toPlainText().split(u'\n');
        const QString path = QDir(dir.path()).absoluteFilePath(QStringLiteral("DATA/Torvel.db"));
        // Two runs give two path lines, while the present count comes from the second run alone.
        QCOMPARE(lines.count(QStringLiteral("Database file: %1").arg(path)), 2);
        QCOMPARE(countEnding(lines, kPresent), SchemaSteps::currentVersion() - 1);
        QCOMPARE(countEnding(lines, kNotNeeded), 2);
    }

    // The program itself, on a file its user may read but not write: the steps that are missing
    // say why they could not be made, and none claims to be there.
    void readOnlyFileShowsItsError()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("DATA")));
        const QString path = dir.filePath(QStringLiteral("DATA/Torvel.db"));
        QVERIFY(makeOldFile(path).isEmpty());
        // Mode 0444 lets the owner read the file but not write it.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);

        QProcess program;
        program.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SHOPDESK_UNATTENDED"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        QString bin = qEnvironmentVariable("SHOPDESK_BIN_DIR");
        QTemporaryDir copy;
        // Root ignores file permissions, so the chmod alone would not block writes.
        if (::geteuid() == 0) {
            // Root writes any file; the program runs as nobody, who owns the folder, from a copy
            // it can reach wherever the build folder is.
            const std::optional<OtherUser> nobody = nobodyUser();
            QVERIFY2(nobody, "No user nobody to run the program as.");
            QVERIFY(copy.isValid());
            QVERIFY(copyProgram(bin, QStringLiteral("Harrowmend"), copy.path()));
            bin = copy.path();
            QVERIFY(chownTree(dir.path(), *nobody));
            startAs(program, *nobody);
        }
        program.start(bin + QStringLiteral("/Harrowmend"), {});
        // The program gets 30 seconds to finish.
        QVERIFY(program.waitForFinished(30000));
        const QStringList lines =
            QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Status 1 follows from the run not being complete.
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(lines.value(0), QStringLiteral("Database file: %1").arg(path));
        QCOMPARE(lines.value(1), Harrowmend::connectedText());
        QVERIFY2(lines.value(2).startsWith(QStringLiteral(">Ypdm failed: ")),
                 qPrintable(lines.join(u'\n')));
        // The SQLite error text for the write must mention readonly.
        QVERIFY2(lines.value(2).contains(QStringLiteral("readonly")), qPrintable(lines.value(2)));
        // Nothing claims to be there; the collation step has nothing to do and says so.
        QCOMPARE(countEnding(lines, kPresent), 0);
        QCOMPARE(countEnding(lines, kNotNeeded), 1);
        FileConnection file(path);
        // The version is still 0: a run whose steps failed here stamped nothing.
        QCOMPARE(query(file.db(), QStringLiteral("PRAGMA user_version")), QStringList{"0"});
    }
};

QTEST_MAIN(TstHarrowmend)
#include "tst_harrowmend.moc"
