/*
 * Tests BarcodeChange::change on every test database engine. A successful change rewrites the old
 * code in the six line tables and in base_table, leaves other items' lines alone, keeps one
 * BaseDetail row for the item and writes one log line. A blank, unchanged or already-used code, or
 * an UPDATE forced to fail partway, must leave every table and the log as they were. seedLines
 * gives each table a line with the old code and one with "other", so the counts show that only
 * matching rows move.
 */
#include "backoffice/barcodechange.h"
#include "backoffice/tests/catalogue.h"
#include "core/programfolder.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TstBarcodeChange : public QObject
{
    Q_OBJECT

private slots:
    void changesEveryTable_data() { TestDatabase::addEngineRows(); }
    void changesEveryTable();
    void refusals_data();
    void refusals();
    void failureInTheMiddleChangesNothing_data();
    void failureInTheMiddleChangesNothing();
};

namespace {

// Line tables seeded and checked one by one; base_table is only checked, since catalogue::item
// creates its row.
const QStringList kTables{"CtmemberPrice", "InProduct_Salve", "PAN_salve",
                          "sale_table",    "Sletmp",          "GuadanDetail"};

// One line with the barcode in every table that keeps lines by barcode, and one of another item.
Status seedLines(const QSqlDatabase &db, const QString &barcode)
{
    // Stops at the first failed insert and reports the table that failed.
    for (const QString &table : kTables) {
        for (const QString &code : {barcode, QString("other")}) {
            if (auto added =
                    Sql::run(db, "line", QString("INSERT INTO %1 (barcode) VALUES (:b)").arg(table),
                             {{":b", code}});
                !added.ok())
                return fail(QStringLiteral("%1: %2").arg(table, added.error()));
        }
    }
    return {};
}

int linesWith(const QSqlDatabase &db, const QString &table, const QString &barcode)
{
    // The table name is spliced into the SQL text because only values can be bound.
    return catalogue::count(db, QString("SELECT count(*) FROM %1 WHERE barcode = :b").arg(table),
                            {{":b", barcode}});
}

QByteArray logBytes()
{
    QFile file(QDir(programFolder()).filePath(BarcodeChange::logFileName()));
    // A missing or unreadable log gives an empty array, so the refusal tests' isEmpty check passes
    // whether the file was never created or is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TstBarcodeChange::changesEveryTable()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const qlonglong id = catalogue::item(db, "692");
    // The item also gets an extra barcode, and after the change BaseDetail must still hold exactly
    // one row for the item.
    QVERIFY(catalogue::extraBarcode(db, id, "692-box"));
    QVERIFY_OK(seedLines(db, "692"));

    // The new code is given with surrounding spaces; the checks expect "693", so the spaces are
    // trimmed before use.
    auto changed = BarcodeChange::change(db, id, "692", " 693 ");
    QVERIFY_OK(changed);
    QCOMPARE(changed.value(), BarcodeChange::Outcome::Changed);
    for (const QString &table : kTables) {
        QCOMPARE(linesWith(db, table, "692"), 0);
        QCOMPARE(linesWith(db, table, "693"), 1);
        QCOMPARE(linesWith(db, table, "other"), 1);
    }
    QCOMPARE(linesWith(db, "base_table", "693"), 1);
    QCOMPARE(linesWith(db, "base_table", "692"), 0);
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM BaseDetail WHERE Mid = :m", {{":m", id}}),
             1);
    // Compared byte for byte, including the two spaces after the old code and the CRLF ending.
    QCOMPARE(logBytes(), QByteArray("ChangeBarcode:Old:692  New693\r\n"));
}

void TstBarcodeChange::refusals_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("error");
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        // A blank new code is not an error: the empty error column means the result must be
        // Outcome::Nothing.
        QTest::addRow("%s empty", e.data()) << engine << "  "
                                            << "";
        QTest::addRow("%s same", e.data()) << engine << "692" << BarcodeChange::sameText();
        QTest::addRow("%s used", e.data()) << engine << "700" << BarcodeChange::usedText();
    }
}

void TstBarcodeChange::refusals()
{
    QFETCH(QString, engine);
    QFETCH(QString, fresh);
    QFETCH(QString, error);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const qlonglong id = catalogue::item(db, "692");
    // Gives 700 to a second item so that the "used" row finds the code taken.
    catalogue::item(db, "700");
    QVERIFY_OK(seedLines(db, "692"));
    auto changed = BarcodeChange::change(db, id, "692", fresh);
    if (error.isEmpty()) {
        QVERIFY_OK(changed);
        QCOMPARE(changed.value(), BarcodeChange::Outcome::Nothing);
    } else {
        QVERIFY(!changed.ok());
        QCOMPARE(changed.error(), error);
    }
    // Whatever the branch, nothing has moved and no log was written.
    for (const QString &table : kTables)
        QCOMPARE(linesWith(db, table, "692"), 1);
    QCOMPARE(linesWith(db, "base_table", "692"), 1);
    QVERIFY(logBytes().isEmpty());
}

void TstBarcodeChange::failureInTheMiddleChangesNothing_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    // Blocks one line table in the middle of kTables, the last line table, and the goods table.
    for (const QString &engine : TestDatabase::engines())
        for (const QString &table :
             {QString("PAN_salve"), QString("GuadanDetail"), QString("base_table")})
            QTest::addRow("%s %s", qPrintable(engine), qPrintable(table)) << engine << table;
}

void TstBarcodeChange::failureInTheMiddleChangesNothing()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    const qlonglong id = catalogue::item(db, "692");
    QVERIFY_OK(seedLines(db, "692"));
    // With UPDATE refused on the chosen table, the change fails partway, yet every table must
    // still show its original lines, so no earlier update may remain.
    QVERIFY(catalogue::refuse(db, engine, table, "UPDATE"));
    auto changed = BarcodeChange::change(db, id, "692", "693");
    QVERIFY(!changed.ok());
    for (const QString &lines : kTables) {
        QCOMPARE(linesWith(db, lines, "692"), 1);
        QCOMPARE(linesWith(db, lines, "693"), 0);
    }
    QCOMPARE(linesWith(db, "base_table", "692"), 1);
    QVERIFY(logBytes().isEmpty());
}

QTEST_GUILESS_MAIN(TstBarcodeChange)
#include "tst_barcodechange.moc"
