/*
 * Checks, on each test engine, that each ClearData group empties only its own tables and does so
 * as one unit, that identities survive a clearing, that compacting can run twice, and that
 * TForm_ClearData clears only after the exact code. fill() writes test rows, counts() snapshots
 * the row count of every table in kTables, and tests compare snapshots before and after a clear.
 * groupNamed finds a group by caption, so the captions in the rows must match ClearData's text
 * exactly, trailing spaces and doubled ampersands included.
 */
#include "core/db/sql.h"
#include "core/maintenance/cleardata.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/tform_cleardata.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// One row in every table a group clears, and in tables no group touches; the item comes from
// fill().
const QStringList kFixture = {
    "INSERT INTO sale_table (barcode, number, SaleSeries) VALUES ('111', 1, 'SA00001')",
    "INSERT INTO PAN_MAIN (Pan_SN) VALUES ('PD0001')",
    "INSERT INTO PAN_salve (PanID, barcode) VALUES (1, '111')",
    "INSERT INTO InProduct (Pan_sn, Jinhuo) VALUES ('PO0001', 1)",
    "INSERT INTO InProduct_Salve (InPid, barcode) VALUES (1, '111')",
    "INSERT INTO BaseDetail (Mid, Barcode) VALUES (1, '1112')",
    "INSERT INTO AcrossWork (SaleStartId, Userid, ispass) VALUES (1, '1', 0)",
    "INSERT INTO JiaoJieban (Danhao, UserId) VALUES ('JJ1', '1')",
    "INSERT INTO suppliers (allName) VALUES ('North')",
    "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES ('101', '1', 'Drinks')",
    "INSERT INTO JifenZengsong (MemberNo, jiFenShu) VALUES ('M1', 5)",
    "INSERT INTO GuadanMain (Danhao) VALUES ('G1')",
    "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (7, 'box')",
};

// Every table whose count is compared; tables outside a group act as controls that must keep their
// rows.
const QStringList kTables = {"sale_table",      "PAN_MAIN",   "PAN_salve",   "InProduct",
                             "InProduct_Salve", "base_table", "BaseDetail",  "AcrossWork",
                             "JiaoJieban",      "suppliers",  "ProKind",     "JifenZengsong",
                             "GuadanMain",      "UnitInfo",   "worker_table"};

bool fill(const QSqlDatabase &db)
{
    // The item goes in first; any failing step returns false at once, so the test stops before
    // clearing a partly filled database.
    if (!addSaleItem(db, QStringLiteral("111"), QStringLiteral("Tea"), 2).ok())
        return false;
    for (const QString &statement : kFixture) {
        if (!Sql::exec(db, "fixture", statement).ok())
            return false;
    }
    return true;
}

QMap<QString, int> counts(const QSqlDatabase &db)
{
    QMap<QString, int> counted;
    for (const QString &table : kTables) {
        auto n = Sql::scalar(db, "count", "SELECT count(*) FROM " + table);
        // Keys are lower-cased, so expectations can be written in lower case whatever the table's
        // spelling; a failed count is stored as -1.
        counted.insert(table.toLower(), n.ok() ? n->toInt() : -1);
    }
    return counted;
}

const ClearGroup &groupNamed(const QString &caption)
{
    for (const ClearGroup &group : ClearData::groups()) {
        if (QString::fromLatin1(group.caption) == caption)
            return group;
    }
    // A caption that matches no group returns the first group.
    return ClearData::groups().front();
}

} // namespace

class TstClearData : public QObject
{
    Q_OBJECT

private slots:
    void clearsItsTablesOnly_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("emptied");
        const QList<QPair<QString, QStringList>> groups = {
            {"Clear Sales Data", {"sale_table"}},
            {"Clear inventory ", {"pan_main", "pan_salve"}},
            {"Clear stock && shipment", {"inproduct", "inproduct_salve"}},
            {"Clear Commodity Definition(Set Barcode)", {"base_table", "basedetail"}},
            {"Clear shift info", {"acrosswork", "jiaojieban"}},
            {"Clear supplier && commodity category", {"suppliers"}},
            {"Clear invalid coupon / Clear coupon used", {"jifenzengsong"}},
        };
        for (const QString &engine : TestDatabase::engines()) {
            for (const auto &[caption, emptied] : groups)
                QTest::newRow(qPrintable(engine + "/" + caption)) << engine << caption << emptied;
        }
    }
    void clearsItsTablesOnly()
    {
        QFETCH(QString, engine);
        QFETCH(QString, caption);
        QFETCH(QStringList, emptied);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(fill(t.db()));
        QMap<QString, int> expected = counts(t.db());
        for (const QString &table : emptied)
            expected[table] = 0;
        // The group removes the "101" category but keeps the root, checked by value below.
        if (caption.startsWith("Clear supplier"))
            expected["prokind"] = 1; // the root category stays

        const Status cleared = ClearData::clear(t.db(), groupNamed(caption));
        QVERIFY_OK(cleared);
        QCOMPARE(counts(t.db()), expected);
        if (caption.startsWith("Clear supplier"))
            QCOMPARE(Sql::scalar(t.db(), "root", "SELECT selfid FROM ProKind")->toString(),
                     QString("1"));
    }

    // The second statement of each two-table group fails (its table is out of reach): the first
    // table keeps its rows too.
    void failingSecondStatementKeepsBoth_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("second");
        const QList<QPair<QString, QString>> groups = {
            {"Clear inventory ", "PAN_salve"},
            {"Clear stock && shipment", "InProduct_Salve"},
            {"Clear Commodity Definition(Set Barcode)", "BaseDetail"},
            {"Clear shift info", "JiaoJieban"},
            {"Clear supplier && commodity category", "ProKind"},
        };
        for (const QString &engine : TestDatabase::engines()) {
            for (const auto &[caption, second] : groups)
                QTest::newRow(qPrintable(engine + "/" + caption)) << engine << caption << second;
        }
    }
    void failingSecondStatementKeepsBoth()
    {
        QFETCH(QString, engine);
        QFETCH(QString, caption);
        QFETCH(QString, second);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(fill(t.db()));
        const QMap<QString, int> before = counts(t.db());
        // Renaming the second table makes its statement fail; the unchanged counts afterwards show
        // that the first table's rows were kept as well.
        QVERIFY_OK(Sql::exec(t.db(), "hide", "ALTER TABLE " + second + " RENAME TO hidden_table"));

        const Status cleared = ClearData::clear(t.db(), groupNamed(caption));
        QVERIFY(!cleared.ok());

        // The table is renamed back before counting, because counts() queries it by its usual
        // name.
        QVERIFY_OK(Sql::exec(t.db(), "unhide", "ALTER TABLE hidden_table RENAME TO " + second));
        QCOMPARE(counts(t.db()), before);
    }

    // Shifts are ranges of sale ids: after a clearing, new sales still get higher ids.
    void identitiesKeepIncreasing_data() { TestDatabase::addEngineRows(); }
    void identitiesKeepIncreasing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString add = "INSERT INTO sale_table (barcode, number) VALUES ('1', 1)";
        qlonglong last = 0;
        // After three inserts the last id is at least 3, and the id after clearing must be larger
        // still, so clearing must not reset the identity.
        for (int i = 0; i < 3; ++i)
            last = Sql::insert(t.db(), "sale", add, "id").value();
        QVERIFY(last >= 3);
        QVERIFY_OK(ClearData::clear(t.db(), groupNamed("Clear Sales Data")));
        const auto next = Sql::insert(t.db(), "sale", add, "id");
        QVERIFY_OK(next);
        QVERIFY2(next.value() > last, qPrintable(QString::number(next.value())));
    }

    void compactsTwice_data() { TestDatabase::addEngineRows(); }
    void compactsTwice()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(fill(t.db()));
        QVERIFY_OK(ClearData::clear(t.db(), groupNamed("Clear Sales Data")));
        const QMap<QString, int> before = counts(t.db());
        // The second run must succeed too, and neither run may change any row count.
        for (int run = 0; run < 2; ++run) {
            const Status compacted = ClearData::compact(t.db());
            QVERIFY_OK(compacted);
        }
        QCOMPARE(counts(t.db()), before);
    }

    // Only the exact code clears; a blank before it or a cancelled box does nothing.
    void windowAsksTheCode_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<bool>("cleared");
        for (const QString &engine : TestDatabase::engines()) {
            // The window's note must end with this same code; only this exact text clears.
            QTest::newRow(qPrintable(engine + "/code"))
                << engine << std::optional<QString>("7302") << true;
            QTest::newRow(qPrintable(engine + "/leading blank"))
                << engine << std::optional<QString>(" 7302") << false;
            // An empty optional stands for a cancelled input box.
            QTest::newRow(qPrintable(engine + "/cancelled"))
                << engine << std::optional<QString>() << false;
        }
    }
    void windowAsksTheCode()
    {
        QFETCH(QString, engine);
        QFETCH(std::optional<QString>, typed);
        QFETCH(bool, cleared);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(fill(t.db()));
        ScriptedUi ui;
        // One queued answer is enough: the button asks for the code once.
        ui.inputs.append(typed);
        TForm_ClearData window(ui, t.db());
        QVERIFY(window.note()->text().endsWith("7302"));
        // The first group button clears sales, which is why sale_table's count is checked.
        window.groupButton(0)->click();
        QCOMPARE(counts(t.db()).value("sale_table"), cleared ? 0 : 1);
        QCOMPARE(ui.messages(), cleared ? QStringList{"Successfully cleared"} : QStringList());
        // The code prompt is shown even when the clearing doesn't happen.
        QCOMPARE(ui.shown.front().title, QString("Sign code"));

        window.optimizeButton()->click();
        // The optimize button compacts and reports success through the same message channel.
        QCOMPARE(ui.lastMessage(), QString("Optimization success!"));
    }
};

QTEST_MAIN(TstClearData)
#include "tst_cleardata.moc"
