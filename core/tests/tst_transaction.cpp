#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/tests/support/testdb.h"

#include <QTest>

namespace {

Status addKind(const QSqlDatabase &db, const QString &id)
{
    return Status::from(Sql::run(db, "a category",
                                 "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES (:id, "
                                 "'1', :id)",
                                 {{":id", id}}));
}

QStringList kinds(const QSqlDatabase &db)
{
    QStringList ids;
    auto query = Sql::exec(db, "the categories",
                           "SELECT selfid FROM ProKind WHERE selfid LIKE 'n%' ORDER BY selfid");
    while (query && query.value().next())
        ids << query.value().value(0).toString();
    return ids;
}

} // namespace

class TstTransaction : public QObject
{
    Q_OBJECT

private slots:
    // An inner transaction joins the outer one: what the outer one does with the whole decides.
    void nestedJoinsTheOuter_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("kept");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/both commit"))
                << engine << true << true << QStringList({"n1", "n2", "n3"});
            QTest::newRow(qPrintable(engine + "/inner fails"))
                << engine << false << true << QStringList();
            QTest::newRow(qPrintable(engine + "/outer rolls back"))
                << engine << true << false << QStringList();
        }
    }
    void nestedJoinsTheOuter()
    {
        QFETCH(QString, engine);
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, kept);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        {
            Transaction outer(t.db());
            QVERIFY2(outer.begun().ok(), qPrintable(outer.begun().error()));
            QVERIFY(addKind(t.db(), "n1"));
            {
                Transaction inner(t.db());
                QVERIFY2(inner.begun().ok(), qPrintable(inner.begun().error()));
                QCOMPARE(Transaction::depth(t.db()), 2);
                QVERIFY(addKind(t.db(), "n2"));
                if (innerCommits)
                    QVERIFY(inner.commit());
            }
            QCOMPARE(Transaction::depth(t.db()), 1);
            // Nothing is saved before the outer transaction ends, whatever the inner one did.
            QVERIFY(addKind(t.db(), "n3"));
            if (outerCommits)
                QCOMPARE(outer.commit().ok(), innerCommits);
        }
        QCOMPARE(Transaction::depth(t.db()), 0);
        QCOMPARE(kinds(t.db()), kept);
        // The connection is usable afterwards: a new transaction begins and saves.
        Transaction again(t.db());
        QVERIFY(again.begun());
        QVERIFY(addKind(t.db(), "n9"));
        QVERIFY(again.commit());
        QCOMPARE(kinds(t.db()), kept + QStringList({"n9"}));
    }

    // A committed inner transaction saves nothing until the outer one commits: another connection
    // does not see its work.
    void innerCommitSavesNothingYet_data() { TestDatabase::addEngineRows(); }
    void innerCommitSavesNothingYet()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), "other");
        QVERIFY(other.open());
        {
            Transaction outer(t.db());
            {
                Transaction inner(t.db());
                QVERIFY(addKind(t.db(), "n5"));
                QVERIFY(inner.commit());
            }
            QCOMPARE(kinds(other), QStringList());
            QVERIFY(outer.commit());
        }
        QCOMPARE(kinds(other), QStringList({"n5"}));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }

    // The embedded file is in WAL mode, so a reader in the middle of a long read (a report, say)
    // does not stop a till from saving a sale, and the reader keeps its consistent view.
    void readerDoesNotBlockTheWriter()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QCOMPARE(Sql::scalar(t.db(), "mode", "PRAGMA journal_mode").value().toString(),
                 QStringLiteral("wal"));
        QSqlDatabase reader = QSqlDatabase::cloneDatabase(t.db(), "reader");
        reader.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(reader.open());
        QVERIFY(addKind(t.db(), "n1"));
        {
            QVERIFY(reader.transaction());
            QCOMPARE(kinds(reader), QStringList({"n1"}));
            Transaction writer(t.db());
            QVERIFY2(writer.begun().ok(), qPrintable(writer.begun().error()));
            QVERIFY(addKind(t.db(), "n2"));
            QVERIFY2(writer.commit().ok(), "the commit waited for the reader");
            QCOMPARE(kinds(reader), QStringList({"n1"}));
            QVERIFY(reader.commit());
        }
        QCOMPARE(kinds(reader), QStringList({"n1", "n2"}));
        reader.close();
        reader = QSqlDatabase();
        QSqlDatabase::removeDatabase("reader");
    }
};

QTEST_GUILESS_MAIN(TstTransaction)
#include "tst_transaction.moc"
