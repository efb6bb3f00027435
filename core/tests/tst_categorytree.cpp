/*
 * Checks, on each test database engine, that CategoryTree reads every category with its children
 * in a fixed order, and that its item prefix turns a category click into the right list of items.
 * Each test builds rows with CatalogueBuilder, reads the tree once with CategoryTree::read, and
 * then only queries the returned value, so later catalogue changes would not show in it.
 */
#include "core/db/sql.h"
#include "core/db/statement.h"
#include "core/goods/categorytree.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

class TstCategoryTree : public QObject
{
    Q_OBJECT

private slots:
    void readsTheWholeTreeInOrder_data() { TestDatabase::addLocaleEngineRows(); }
    void readsTheWholeTreeInOrder();
    void rootMeansEveryItem_data() { TestDatabase::addEngineRows(); }
    void rootMeansEveryItem();
};

void TstCategoryTree::readsTheWholeTreeInOrder()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY_OK(build.category("102", "1", "Food"));
    QVERIFY_OK(build.category("101", "1", "Drinks"));
    QVERIFY_OK(build.category("101002", "101", "Juice"));
    QVERIFY_OK(build.category("101001", "101", "Tea"));
    QVERIFY_OK(build.category("10-1", "1", "Dashed"));
    auto tree = CategoryTree::read(t.db());
    QVERIFY_OK(tree);
    // Five categories are built here, so the sixth entry is one the test never adds: the single
    // entry listed under parent "0".
    QCOMPARE(tree.value().size(), 6);
    QStringList top;
    for (const TDataRec &kind : tree.value().children("1"))
        top << kind.selfid;
    // Code point order in every server locale: "-" before the digits.
    QCOMPARE(top, QStringList({"10-1", "101", "102"}));
    // "Tea" (101001) comes before "Juice" (101002) although it was added after it, so children are
    // ordered by id, not by insertion.
    QCOMPARE(tree.value().children("101").first().Nameinfo, QString("Tea"));
    QCOMPARE(tree.value().children("0").size(), 1);
    // A category with no children gives an empty list rather than an error.
    QVERIFY(tree.value().children("102").isEmpty());
    QVERIFY(tree.value().isRoot("1"));
    QVERIFY(!tree.value().isRoot("101"));
    QVERIFY(!tree.value().isRoot("999"));
}

void TstCategoryTree::rootMeansEveryItem()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    CatalogueBuilder build(t.db());
    QVERIFY_OK(build.category("101", "1", "Drinks"));
    // Items go under the root, a built category, an id deeper than any built category, an id
    // outside the root, and an empty kind; the root's list must still count all five.
    for (const char *kind : {"1", "101", "101001", "2", ""}) {
        CatalogueItem item{QString("K") + kind, "item"};
        item.kind = kind;
        QVERIFY_OK(build.item(item));
    }
    auto tree = CategoryTree::read(t.db());
    QVERIFY_OK(tree);
    // The root and an empty kind both give an empty prefix, which itemsOf reads as "no filter".
    QCOMPARE(tree.value().itemPrefix("1"), QString());
    QCOMPARE(tree.value().itemPrefix(""), QString());
    QCOMPARE(tree.value().itemPrefix("101"), QString("101"));

    // The list a category click opens: the root shows every item, whatever its ProKindId.
    auto itemsOf = [&](const QString &kind) -> int {
        Statement list("items", "SELECT barcode FROM base_table WHERE barcode LIKE 'K%' ORDER BY "
                                "barcode");
        const QString prefix = tree.value().itemPrefix(kind);
        // The half-open range from the prefix up to Sql::prefixSuccessor(prefix) picks the ids
        // that start with it: for "101" it takes "101" and "101001" but not "1", "2" or "", hence
        // 2 below.
        if (!prefix.isEmpty()) {
            list =
                list.withCondition("ProKindId >= :kind AND ProKindId < :after",
                                   {{":kind", prefix}, {":after", Sql::prefixSuccessor(prefix)}});
        }
        return int(list.count(t.db()).value());
    };
    QCOMPARE(itemsOf("1"), 5);
    QCOMPARE(itemsOf("101"), 2);
}

QTEST_GUILESS_MAIN(TstCategoryTree)
#include "tst_categorytree.moc"
