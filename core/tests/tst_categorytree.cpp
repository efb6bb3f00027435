#include "core/goods/categorytree.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"

#include <QTest>

class tst_CategoryTree : public QObject
{
    Q_OBJECT

private slots:
    void readsTheWholeTreeInOrder_data() { TestDatabase::addLocaleEngineRows(); }
    void readsTheWholeTreeInOrder();
    void rootMeansEveryItem_data() { TestDatabase::addEngineRows(); }
    void rootMeansEveryItem();
};

void tst_CategoryTree::readsTheWholeTreeInOrder()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY(build.category("102", "1", "Food").ok());
    QVERIFY(build.category("101", "1", "Drinks").ok());
    QVERIFY(build.category("101002", "101", "Juice").ok());
    QVERIFY(build.category("101001", "101", "Tea").ok());
    QVERIFY(build.category("10-1", "1", "Dashed").ok());
    auto tree = CategoryTree::read(t.db());
    QVERIFY2(tree.ok(), qPrintable(tree.error()));
    QCOMPARE(tree.value().size(), 6);
    QStringList top;
    for (const TDataRec &kind : tree.value().children("1"))
        top << kind.selfid;
    // Code point order in every server locale: "-" before the digits.
    QCOMPARE(top, QStringList({"10-1", "101", "102"}));
    QCOMPARE(tree.value().children("101").first().Nameinfo, QString("Tea"));
    QCOMPARE(tree.value().children("0").size(), 1);
    QVERIFY(tree.value().children("102").isEmpty());
    QVERIFY(tree.value().isRoot("1"));
    QVERIFY(!tree.value().isRoot("101"));
    QVERIFY(!tree.value().isRoot("999"));
}

void tst_CategoryTree::rootMeansEveryItem()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY(build.category("101", "1", "Drinks").ok());
    for (const char *kind : {"1", "101", "101001", "2", ""}) {
        CatalogueItem item{QString("K") + kind, "item"};
        item.kind = kind;
        QVERIFY(build.item(item).ok());
    }
    auto tree = CategoryTree::read(t.db());
    QVERIFY(tree.ok());
    QCOMPARE(tree.value().itemPrefix("1"), QString());
    QCOMPARE(tree.value().itemPrefix(""), QString());
    QCOMPARE(tree.value().itemPrefix("101"), QString("101"));
}

QTEST_GUILESS_MAIN(tst_CategoryTree)
#include "tst_categorytree.moc"
