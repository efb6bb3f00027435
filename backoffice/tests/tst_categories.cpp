/*
 * Tests how Categories builds and guards category ids in ProKind on every engine. A child's selfid
 * is its parent's id with a three-digit suffix appended, except that children of root "1" take
 * plain three-digit ids from 101; the next id follows the largest existing sibling. The tests also
 * cover refusal when a level reaches 999, adding, renaming and removing, a retry when another
 * connection takes the formed id, uniqueness of selfid, and which levels allow children in each
 * window.
 */
#include "backoffice/categories.h"
#include "backoffice/tests/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

class TstCategories : public QObject
{
    Q_OBJECT

private slots:
    void nextChildId_data();
    void nextChildId();
    void fullLevelRefused_data() { TestDatabase::addEngineRows(); }
    void fullLevelRefused();
    void addRenameDelete_data() { TestDatabase::addEngineRows(); }
    void addRenameDelete();
    void clashIsRetried_data() { TestDatabase::addEngineRows(); }
    void clashIsRetried();
    void idIsUnique_data() { TestDatabase::addEngineRows(); }
    void idIsUnique();
    void levels_data();
    void levels();
};

namespace {

using Kinds = QList<QPair<QString, QString>>; // selfid, parent

} // namespace

void TstCategories::nextChildId_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<Kinds>("stored");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("expected");
    // Five children of root, 101 to 105.
    const Kinds root105{{"101", "1"}, {"102", "1"}, {"103", "1"}, {"104", "1"}, {"105", "1"}};
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        QTest::addRow("%s root without children", e.data()) << engine << Kinds{} << "1"
                                                            << "101";
        QTest::addRow("%s 101 to 105", e.data()) << engine << root105 << "1"
                                                 << "106";
        // Gaps are not filled: 111 follows the largest sibling, 110.
        QTest::addRow("%s 101 and 110", e.data())
            << engine << Kinds{{"101", "1"}, {"110", "1"}} << "1"
            << "111";
        // The suffix is incremented as a number, so 199 becomes 200.
        QTest::addRow("%s 199 goes to 200", e.data()) << engine << Kinds{{"199", "1"}} << "1"
                                                      << "200";
        // The first child of a non-root parent is the parent id plus "001".
        QTest::addRow("%s first below 101", e.data()) << engine << Kinds{{"101", "1"}} << "101"
                                                      << "101001";
        QTest::addRow("%s second below 101", e.data())
            << engine << Kinds{{"101", "1"}, {"101001", "101"}} << "101"
            << "101002";
        QTest::addRow("%s first below 101002", e.data())
            << engine << Kinds{{"101", "1"}, {"101002", "101"}} << "101002"
            << "101002001";
        // The incremented suffix is zero-padded back to three digits.
        QTest::addRow("%s 009 goes to 010", e.data())
            << engine << Kinds{{"101", "1"}, {"101009", "101"}} << "101"
            << "101010";
        // Past nine digits the suffix still counts as text, beyond a 32-bit number.
        QTest::addRow("%s twelve digits", e.data())
            << engine << Kinds{{"101001001001", "101001001"}} << "101001001"
            << "101001001002";
        // With no children, "001" is appended even to a fifteen-digit id.
        QTest::addRow("%s fifteen digits, first", e.data()) << engine << Kinds{} << "101001001001"
                                                            << "101001001001001";
        // A stray id of another length among the siblings does not count.
        QTest::addRow("%s stray sibling", e.data())
            << engine << Kinds{{"101", "1"}, {"1019", "1"}} << "1"
            << "102";
    }
}

void TstCategories::nextChildId()
{
    QFETCH(QString, engine);
    QFETCH(Kinds, stored);
    QFETCH(QString, parent);
    QFETCH(QString, expected);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // Each stored kind gets a name of "K" plus its id.
    for (const auto &[id, parentId] : stored)
        QVERIFY(catalogue::kind(t.db(), id, parentId, "K" + id));
    auto next = Categories::nextChildId(t.db(), parent);
    QVERIFY_OK(next);
    QCOMPARE(next.value(), expected);
}

void TstCategories::fullLevelRefused()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    // 999 fills the root level and 101999 fills the level below 101, so the next id would need
    // four digits.
    QVERIFY(catalogue::kind(db, "999", "1", "Last"));
    QVERIFY(catalogue::kind(db, "101", "1", "Drinks"));
    QVERIFY(catalogue::kind(db, "101999", "101", "Last"));
    const QString kinds = "SELECT count(*) FROM ProKind";
    const int before = catalogue::count(db, kinds);

    auto root = Categories::addChild(db, "1", "More");
    QVERIFY(!root.ok());
    QCOMPARE(root.error(), Categories::levelFullText("1"));
    auto below = Categories::addChild(db, "101", "More");
    QVERIFY(!below.ok());
    QCOMPARE(below.error(), Categories::levelFullText("101"));
    QCOMPARE(catalogue::count(db, kinds), before);
    // No four-digit id is stored in place of the refusal.
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM ProKind WHERE selfid = '1000'"), 0);
}

void TstCategories::addRenameDelete()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    auto drinks = Categories::addChild(db, "1", "Drinks");
    QVERIFY_OK(drinks);
    QCOMPARE(drinks.value().selfid, QString("101"));
    auto tea = Categories::addChild(db, "101", "Tea");
    QVERIFY_OK(tea);
    QCOMPARE(tea.value().selfid, QString("101001"));
    QCOMPARE(tea.value().parentid, QString("101"));
    QVERIFY_OK(Categories::rename(db, "101001", "Green tea"));
    QCOMPARE(Sql::scalar(db, "name", "SELECT NameInfo FROM ProKind WHERE selfid = '101001'")
                 .value()
                 .toString(),
             QString("Green tea"));

    // A goods item pointing at 101001 does not count as a child in hasChildren.
    catalogue::item(db, "T1", "101001");
    QVERIFY(Categories::hasChildren(db, "101").value());
    QVERIFY(!Categories::hasChildren(db, "101001").value());
    QVERIFY_OK(Categories::remove(db, "101001"));
    QVERIFY(!Categories::hasChildren(db, "101").value());
    // 101 can be removed once its only child is gone.
    QVERIFY_OK(Categories::remove(db, "101"));
    // The goods keep the id of the category they pointed at.
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM base_table WHERE ProKindId = '101001'"), 1);
}

void TstCategories::clashIsRetried()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY(catalogue::kind(db, "101", "1", "Drinks"));
    // Another terminal stores 102 between our reading the largest sibling and our insert.
    QStringList formed;
    // The hook receives each formed id before its insert; on the first call a second connection
    // stores 102.
    Categories::setBeforeInsertHook([&](const QString &id) {
        formed << id;
        if (formed.size() == 1) {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(db, "other");
            if (other.open()) {
                QSqlQuery q(other);
                q.exec("INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES ('102', '1', "
                       "'Theirs')");
                other.close();
            }
        }
    });
    auto added = Categories::addChild(db, "1", "Ours");
    Categories::setBeforeInsertHook({});
    QSqlDatabase::removeDatabase("other");
    // On sqlite only one id is formed, so no retry happens.
    if (engine == "sqlite") {
        // The write lock keeps the other terminal out until ours is stored.
        QVERIFY_OK(added);
        QCOMPARE(formed, QStringList{"102"});
        return;
    }
    // Elsewhere the insert of 102 clashes, 103 is formed next and stored, so root ends up with
    // 101, theirs 102 and ours 103.
    QVERIFY_OK(added);
    QCOMPARE(formed, QStringList({"102", "103"}));
    QCOMPARE(added.value().selfid, QString("103"));
    QCOMPARE(catalogue::count(db, "SELECT count(*) FROM ProKind WHERE Parentid = '1'"), 3);
}

void TstCategories::idIsUnique()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY(catalogue::kind(t.db(), "101", "1", "Drinks"));
    // A selfid already stored is refused even under a different parent.
    QVERIFY(!catalogue::kind(t.db(), "101", "2", "Again"));
}

void TstCategories::levels_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("level");
    // A level counts the three-digit groups below root "1".
    QTest::newRow("root") << "1" << 0;
    QTest::newRow("101") << "101" << 1;
    QTest::newRow("101002") << "101002" << 2;
    QTest::newRow("101002001") << "101002001" << 3;
}

void TstCategories::levels()
{
    QFETCH(QString, id);
    QFETCH(int, level);
    QCOMPARE(Categories::levelOf(id), level);
    // The categories window allows children only down to level 2; the goods window allows them at
    // every level.
    QCOMPARE(Categories::mayAddBelow(Categories::Place::CategoriesWindow, level), level < 3);
    QVERIFY(Categories::mayAddBelow(Categories::Place::GoodsWindow, level));
}

QTEST_GUILESS_MAIN(TstCategories)
#include "tst_categories.moc"
