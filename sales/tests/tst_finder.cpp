/*
 * Tests the goods finder (TFrm_FindProd) and the barcode choice dialog (TFrm_Select_YiMa) against
 * seeded databases, on every engine where a row asks for it. The helpers seed categories and
 * goods, drive the category tree and the grid as a user would, and read barcodes back out of the
 * QueryModel in row order. Each test builds its own TestDatabase, which REQUIRE_DB skips when that
 * engine cannot be opened, and seeds it before opening a dialog with a ScriptedUi that records
 * every message. The checks then cover the listed rows, the paging, the result and
 * SelectedBarcode, and how many messages the user was shown.
 */
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/columns.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/kindtree.h"
#include "core/ui/querymodel.h"
#include "core/ui/tfrm_findprod.h"
#include "core/ui/tfrm_select_yima.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <array>
#include <utility>

namespace {

// Adds one category through CatalogueBuilder and passes its Status back to the caller.
Status addKind(TestDatabase &t, const QString &id, const QString &parent, const QString &name)
{
    return CatalogueBuilder(t.db()).category(id, parent, name);
}

// The name and size are built from the barcode, so "9001" becomes "Item 9001" with size "size
// 9001". The cost is left empty, and an invalid kind QVariant stores goods with no category.
Status addGoods(TestDatabase &t, const QString &barcode, const QVariant &kind, double price = 1)
{
    return Status::from(addSaleItem(t.db(), {.barcode = barcode,
                                             .goodsname = "Item " + barcode,
                                             .price = price,
                                             .cost = {},
                                             .kind = kind,
                                             .guige = "size " + barcode,
                                             .Ypdm = 1}));
}

// Categories below the seeded root "1" and a second root "2"; "1_" and "12" tell an escaped
// wildcard from a literal one. Goods go in out of barcode order. The shared-barcode goods belong
// to no category.
Status seed(TestDatabase &t)
{
    // These are (id, parent, name) triples, and every parent comes before its children. Root "2"
    // has parent "0" and shows up as the second top-level node.
    const QList<std::array<const char *, 3>> kinds{
        {"101", "1", "Drinks"}, {"101001", "101", "Juice"}, {"102", "1", "Snacks"},
        {"103", "1", "Empty"},  {"12", "1", "Twelve"},      {"1_", "1", "Underscore"},
        {"2", "0", "Other"},    {"21", "2", "Other child"}};
    // Seeding stops at the first failing insert and returns that Status, so the test reports the
    // real cause.
    for (const auto &[id, parent, name] : kinds) {
        if (auto added = addKind(t, id, parent, name); !added)
            return added;
    }
    // These are (barcode, category) pairs. Goods 9004 sit directly in root "1", and goods 9101 sit
    // in root "2".
    const QList<std::pair<const char *, const char *>> goods{
        {"9003", "102"}, {"9002", "101001"}, {"9001", "101"}, {"9004", "1"},
        {"9005", "12"},  {"9006", "1_"},     {"9102", "21"},  {"9101", "2"}};
    for (const auto &[barcode, kind] : goods) {
        if (auto added = addGoods(t, barcode, kind); !added)
            return added;
    }
    // These barcodes serve the prefix searches. "12", "120" and "129" share the prefix "12", while
    // "212" has it only in the middle. "1%3" and "1_3" contain the SQL wildcards, and "AB1" and
    // "ab2" differ only in case.
    const QStringList shared{"129", "12", "212", "13", "120", "1%3", "1_3", "AB1", "ab2"};
    for (const QString &barcode : shared) {
        if (auto added = addGoods(t, barcode, QVariant(), 3.5); !added)
            return added;
    }
    // A default Status counts as success, the same way the QVERIFY_OK callers treat it.
    return {};
}

// More goods than one page of the finder holds, all in category "101".
Status addManyGoods(TestDatabase &t, int count)
{
    // All the inserts run in one transaction, and the Status of the commit is what gets returned.
    Transaction transaction(t.db());
    for (int i = 0; i < count; ++i) {
        // The barcodes are "8" followed by a four-digit, zero-padded number. For example, i = 7
        // gives "80007" and i = 449 gives "80449", so every barcode is distinct up to 10000 goods.
        if (auto added = addGoods(t, QStringLiteral("8%1").arg(i, 4, 10, QLatin1Char('0')), "101");
            !added)
            return added;
    }
    return transaction.commit();
}

// Scrolls the grid to its end until the list has read every page.
void scrollToTheEnd(TFrm_FindProd &finder)
{
    // Each scroll followed by processEvents lets the view ask for the next page. The cap of 50
    // rounds stops a model that keeps reporting more rows from looping forever.
    for (int i = 0; i < 50 && finder.model()->canFetchMore({}); ++i) {
        finder.grid()->scrollToBottom();
        QCoreApplication::processEvents();
    }
}

// Returns the barcodes in the model's row order, so callers can compare the order as well as the
// contents.
QStringList finderBarcodes(const QueryModel &model)
{
    QStringList barcodes;
    for (int r = 0; r < model.rowCount(); ++r)
        barcodes << model.rawValue(r, QStringLiteral("barcode")).toString();
    return barcodes;
}

QStringList prefixBarcodes(const QueryModel &model)
{
    QStringList barcodes;
    for (int r = 0; r < model.rowCount(); ++r)
        barcodes << model.rawValue(r, QStringLiteral("barcode")).toString();
    return barcodes;
}

// A recursive wildcard "*" search returns every node in the tree. The match is on the node's
// KindData selfid, not on its text, and the result is null when no node carries that id.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &kindId)
{
    const QList<QTreeWidgetItem *> all =
        tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    for (QTreeWidgetItem *node : all) {
        if (KindData(node).selfid == kindId)
            return node;
    }
    return nullptr;
}

// Clicks a node like the user does, opening its parents first so it can be seen.
Status clickNode(QTreeWidget *tree, const QString &kindId)
{
    QTreeWidgetItem *node = findNode(tree, kindId);
    if (!node)
        return fail(QStringLiteral("The tree has no category %1.").arg(kindId));
    // Every ancestor is expanded first. A node under a collapsed parent has an invalid visual
    // rect, which would make the click fail.
    for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree->scrollToItem(node);
    const QRect area = tree->visualItemRect(node);
    if (!area.isValid())
        return fail(QStringLiteral("Category %1 is not shown in the tree.").arg(kindId));
    // visualItemRect is in viewport coordinates, so the click goes to the viewport at the centre
    // of that rect.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, area.center());
    return {};
}

void setCurrentRow(QTableView *grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

void doubleClickRow(QTableView *grid, int row)
{
    const QRect area = grid->visualRect(grid->model()->index(row, 0));
    // A widget double click arrives as a click followed by the double-click event.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, area.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, area.center());
}

// Shows the dialog and waits for it to become the active window, so later key clicks reach it. If
// it never becomes active, the failure names the dialog's class.
Status showActive(QDialog &dialog)
{
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog))
        return fail(QStringLiteral("%1 did not become the active window.")
                        .arg(dialog.metaObject()->className()));
    return {};
}

// Adds one data row for each engine and case pair, named "<engine> <value>". The middle column
// takes the name the caller passes, such as "kind" or "code".
void addEngineByCaseRows(const char *column, const QList<QPair<QString, QStringList>> &cases)
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>(column);
    QTest::addColumn<QStringList>("expected");
    for (const QString &engine : TestDatabase::engines()) {
        for (const auto &[value, expected] : cases)
            QTest::addRow("%s %s", qPrintable(engine), qPrintable(value))
                << engine << value << expected;
    }
}

// There are 17 barcodes: the 8 category goods plus the 9 uncategorised ones, listed in sorted
// order.
const QStringList allFinderGoods{"12",   "120",  "129",  "13",   "1%3",  "1_3",
                                 "212",  "9001", "9002", "9003", "9004", "9005",
                                 "9006", "9101", "9102", "AB1",  "ab2"};

} // namespace

// Most tests open a real dialog on a seeded database and read its model and SelectedBarcode.
class TstFinder : public QObject
{
    Q_OBJECT

private slots:
    // The finder's list as declared, without a window: its columns, and an order that a page
    // read after another can seek on, whatever the category.
    void finderDeclaresItsList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("all goods") << "";
        QTest::newRow("a category") << "101";
        // A one-character kind taken from the top of the QChar range. The row's name says that
        // such a kind has no successor.
        QTest::newRow("a category without a successor") << QString(QChar(0xFFFF));
    }
    void finderDeclaresItsList()
    {
        QFETCH(QString, kind);
        // The statement must sort by barcode and then by id. The id breaks ties between goods that
        // share a barcode, so a later page can seek past the last row it read.
        const ListDeclaration list = GoodsFinder::goodsList(kind);
        QVERIFY_OK(list.check());
        QCOMPARE(list.caption, QStringLiteral("Find"));
        QCOMPARE(list.right, 0);
        QCOMPARE(describedColumns(list.columns),
                 (QStringList{"barcode|Barcode||120|", "goodsname|Produce name||180|",
                              "unit|Unit||0|", "guige|Size||0|"}));
        QStringList order;
        for (const OrderColumn &c : list.statement.order().columns())
            order << c.column;
        QCOMPARE(order, (QStringList{"barcode", "id"}));
    }

    void finderOpensOnAllGoods_data() { TestDatabase::addEngineRows(); }
    void finderOpensOnAllGoods()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        // The tester watches the finder's model for inconsistent signals or indexes for as long as
        // the test runs.
        QAbstractItemModelTester tester(finder.model());
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));

        QCOMPARE(finder.windowTitle(), QStringLiteral("Find"));
        // Every item but the pseudo one; punctuation and case sort by the server's collation,
        // so the order is checked on the plain numbers only.
        const QStringList listed = finderBarcodes(*finder.model());
        // The lists are compared both as sets and by size, so a repeated barcode cannot hide
        // behind the set comparison.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
                 QSet<QString>(allFinderGoods.begin(), allFinderGoods.end()));
        QCOMPARE(listed.size(), allFinderGoods.size());
        QStringList numbers;
        for (const QString &barcode : listed) {
            // toInt() gives 0 for "1%3", "1_3", "AB1" and "ab2", which drops them. "12" gives 12,
            // so it is kept.
            if (barcode.toInt() > 0)
                numbers << barcode;
        }
        // The plain numbers come out in string order, not numeric order: "13" sorts after "129".
        QCOMPARE(numbers, (QStringList{"12", "120", "129", "13", "212", "9001", "9002", "9003",
                                       "9004", "9005", "9006", "9101", "9102"}));
        const QVariantMap item = finder.model()->rowValues(int(listed.indexOf("9001")));
        QCOMPARE(item.value("goodsname").toString(), QStringLiteral("Item 9001"));
        // addGoods sets no unit, yet the list shows "pcs" for it.
        QCOMPARE(item.value("unit").toString(), QStringLiteral("pcs"));
        QCOMPARE(item.value("guige").toString(), QStringLiteral("size 9001"));
        QStringList titles;
        for (int c = 0; c < finder.model()->columnCount(); ++c)
            titles << finder.model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Barcode", "Produce name", "Unit", "Size"}));

        QTreeWidget *tree = finder.kindTree();
        // The two top-level nodes are the seeded root "1" and the added root "2", each shown as
        // "(id)name".
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("(1)Categories"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("(2)Other"));
        QVERIFY(ui.messages().isEmpty());

        // The user may size this one, unlike the other small dialogs.
        QVERIFY(finder.minimumSize() != finder.maximumSize());
    }

    void finderListsCategorySubtree_data()
    {
        // A category lists its whole subtree. "1" includes 9004 directly and 9002 two levels down.
        // "1_" lists 9006 alone, without 9005 from "12", so the underscore is taken literally. The
        // empty category "103" lists nothing.
        addEngineByCaseRows("kind", {{"101", {"9001", "9002"}},
                                     {"101001", {"9002"}},
                                     {"1", {"9001", "9002", "9003", "9004", "9005", "9006"}},
                                     {"2", {"9101", "9102"}},
                                     {"1_", {"9006"}},
                                     {"103", {}}});
    }
    void finderListsCategorySubtree()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        // The click goes through the view, so both the tree's selection and the list have to
        // follow it.
        QVERIFY_OK(clickNode(finder.kindTree(), kind));
        QCOMPARE(SelectedKindId(finder.kindTree()), kind);
        QCOMPARE(finderBarcodes(*finder.model()), expected);
        QVERIFY(ui.messages().isEmpty());
    }

    void finderTreeFollowsTheArrowKeys()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        QTreeWidget *tree = finder.kindTree();
        QVERIFY_OK(clickNode(tree, QStringLiteral("1")));
        QCOMPARE(finderBarcodes(*finder.model()).size(), 6);
        tree->setFocus();
        // Down from the root to its first category lists that category alone, as a click does.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(SelectedKindId(tree), QStringLiteral("101"));
        QCOMPARE(finderBarcodes(*finder.model()), (QStringList{"9001", "9002"}));
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(SelectedKindId(tree), QStringLiteral("1"));
        QCOMPARE(finderBarcodes(*finder.model()).size(), 6);
        QVERIFY(ui.messages().isEmpty());
    }

    // Paging must neither lose nor repeat an item, also where a page ends between two items that
    // share a barcode, and a category's page is filled from further reads when needed.
    void finderPagesKeepEveryItem_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("expected"); // empty kind: compared unordered
        // The expected list for all goods adds a second "9001" (inserted by the test) and is
        // sorted, because that row is compared without regard to order.
        QStringList all = allFinderGoods;
        all << "9001";
        all.sort();
        const QList<std::tuple<QString, QStringList>> kinds{
            {"", all},
            {"101", {"9001", "9001", "9002"}},
            {"1", {"9001", "9001", "9002", "9003", "9004", "9005", "9006"}},
            {"2", {"9101", "9102"}},
            {"1_", {"9006"}},
            {"103", {}}};
        for (const QString &engine : TestDatabase::engines()) {
            for (const auto &[kind, expected] : kinds) {
                // Page sizes 1 and 2 put a page boundary between the two "9001" items, which is
                // where an order by barcode alone would lose or repeat one.
                for (int size : {1, 2, 5}) {
                    QTest::addRow("%s kind '%s' by %d", qPrintable(engine), qPrintable(kind), size)
                        << engine << kind << size << expected;
                }
            }
        }
    }
    void finderPagesKeepEveryItem()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(QStringList, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        // A file whose unique barcode index stored duplicates keep out (Harrowmend reports
        // them and opens the file all the same) can hold two items of one barcode.
        QVERIFY_OK(Sql::run(t.db(), "kept out", "DROP INDEX ux_base_table_barcode"));
        QVERIFY_OK(addGoods(t, "9001", "101"));
        const ListDeclaration list = GoodsFinder::goodsList(kind);
        QVERIFY_OK(list.check());
        QueryModel model(t.db(), list.columns);
        QAbstractItemModelTester tester(&model);
        QVERIFY_OK(model.setGrowingStatement(list.statement, size));
        // The first page holds the smaller of the page size and the total. For example, size 5
        // with kind "101" gives 3 rows, and size 2 gives 2.
        QCOMPARE(model.rowCount(), qMin(size, int(expected.size())));
        // Each read may add at most one page. More reads than expected items would mean the paging
        // no longer moves forward.
        for (int reads = 0; model.canFetchMore({}); ++reads) {
            QVERIFY(reads <= expected.size());
            const int before = model.rowCount();
            model.fetchMore({});
            QVERIFY(model.rowCount() - before <= size);
        }
        QVERIFY(model.lastError().isEmpty());
        // There must be as many distinct ids as rows, so no item was read twice.
        QSet<qlonglong> ids;
        for (int r = 0; r < model.rowCount(); ++r)
            ids.insert(model.rawValue(r, QStringLiteral("id")).toLongLong());
        QCOMPARE(ids.size(), model.rowCount());
        QStringList listed = finderBarcodes(model);
        if (kind.isEmpty()) {
            // The server's order, whatever its collation: the same as one page of everything.
            QueryModel whole(t.db(), list.columns);
            QVERIFY_OK(whole.setGrowingStatement(list.statement, 1000));
            QVERIFY(!whole.canFetchMore({}));
            QCOMPARE(listed, finderBarcodes(whole));
            listed.sort();
        }
        QCOMPARE(listed, expected);
    }

    // A catalogue larger than a page opens on its first page; scrolling reads the rest.
    void finderOpensOnTheFirstPage_data() { TestDatabase::addEngineRows(); }
    void finderOpensOnTheFirstPage()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        // The 450 extra goods are checked to be more than one page, so the finder has to page.
        const int extra = 450;
        QVERIFY_OK(addManyGoods(t, extra));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        QVERIFY(finder.pageSize() < extra);
        QVERIFY_OK(showActive(finder));
        QCoreApplication::processEvents();
        QCOMPARE(finder.model()->rowCount(), finder.pageSize());
        QVERIFY(finder.model()->canFetchMore({}));
        QCOMPARE(finder.grid()->currentIndex().row(), 0);

        scrollToTheEnd(finder);
        QVERIFY(!finder.model()->canFetchMore({}));
        // After scrolling to the end, every item is listed: 17 seeded goods plus 450 extra gives
        // 467 rows.
        QCOMPARE(finder.model()->rowCount(), int(allFinderGoods.size()) + extra);
        const int last = finder.model()->rowCount() - 1;
        setCurrentRow(finder.grid(), last);
        // Selecting the last row proves that rows from later pages can be returned too.
        finder.selectButton()->click();
        QCOMPARE(finder.SelectedBarcode,
                 finder.model()->rawValue(last, QStringLiteral("barcode")).toString());
        QVERIFY(!finder.SelectedBarcode.isEmpty());

        // A category's list pages the same way.
        TFrm_FindProd kinds(t.dm(), ui);
        QVERIFY_OK(showActive(kinds));
        QVERIFY_OK(clickNode(kinds.kindTree(), "101"));
        QCOMPARE(kinds.model()->rowCount(), kinds.pageSize());
        scrollToTheEnd(kinds);
        // Category "101" lists the 450 extra goods plus 9001 from "101" and 9002 from its child
        // "101001", giving 452 rows.
        QCOMPARE(kinds.model()->rowCount(), extra + 2);
        QVERIFY(ui.messages().isEmpty());
    }

    // A later page that cannot be read is reported once; the list keeps what it has.
    void finderReportsAFailingPage()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        QVERIFY_OK(addManyGoods(t, 450));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        QVERIFY_OK(showActive(finder));
        QCoreApplication::processEvents();
        const int shown = finder.model()->rowCount();
        QCOMPARE(shown, finder.pageSize());
        // The table is dropped after the first page has been read, so the next page read fails.
        QVERIFY_OK(Sql::run(t.db(), "drop", "DROP TABLE base_table"));
        scrollToTheEnd(finder);
        // This extra scroll comes after the failure. It must not report a second time or fetch
        // again.
        finder.grid()->scrollToBottom();
        QCoreApplication::processEvents();
        QCOMPARE(ui.messages().size(), 1);
        QCOMPARE(finder.model()->rowCount(), shown);
        QVERIFY(!finder.model()->canFetchMore({}));
    }

    void finderReturnsTheCurrentRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Select button") << "button";
        QTest::newRow("double click") << "double click";
        QTest::newRow("Enter in the grid") << "enter";
    }
    void finderReturnsTheCurrentRow()
    {
        QFETCH(QString, how);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        QVERIFY_OK(showActive(finder));
        QVERIFY_OK(clickNode(finder.kindTree(), "101"));
        QCOMPARE(finder.model()->rowCount(), 2);
        // Category "101" lists 9001 and 9002, and every way of choosing aims at row 1. The Enter
        // branch gets there with one Down from the current row.
        if (how == QLatin1String("button")) {
            setCurrentRow(finder.grid(), 1);
            finder.selectButton()->click();
        } else if (how == QLatin1String("double click")) {
            doubleClickRow(finder.grid(), 1);
        } else {
            finder.grid()->setFocus();
            QTest::keyClick(finder.grid(), Qt::Key_Down);
            QTest::keyClick(finder.grid(), Qt::Key_Return);
        }
        QCOMPARE(finder.result(), int(QDialog::Accepted));
        QCOMPARE(finder.SelectedBarcode, QStringLiteral("9002"));
    }

    void finderEndsEmpty_data()
    {
        QTest::addColumn<QString>("kind"); // the node clicked first, if any
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("result");
        // Cancel rejects, while Select on the empty category "103" accepts. In both cases no
        // barcode is returned.
        QTest::newRow("cancel") << "101" << true << int(QDialog::Rejected);
        QTest::newRow("select on an empty list") << "103" << false << int(QDialog::Accepted);
    }
    void finderEndsEmpty()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cancel);
        QFETCH(int, result);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        QVERIFY_OK(clickNode(finder.kindTree(), kind));
        (cancel ? finder.cancelButton() : finder.selectButton())->click();
        QCOMPARE(finder.result(), result);
        QVERIFY(finder.SelectedBarcode.isEmpty());
    }

    void finderReportsAFailingList()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The table is dropped before the finder opens, so its first list fails and one message is
        // shown.
        QVERIFY_OK(Sql::run(t.db(), "drop", "DROP TABLE base_table"));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        finder.show();
        QCOMPARE(ui.messages().size(), 1);
        QCOMPARE(finder.model()->rowCount(), 0);
        // The tree still shows a single root.
        QCOMPARE(finder.kindTree()->topLevelItemCount(), 1);

        // The list falls back to all goods, which fail again; the user hears of it each time.
        QVERIFY_OK(clickNode(finder.kindTree(), "1"));
        QCOMPARE(ui.messages().size(), 2);
        finder.selectButton()->click();
        QVERIFY(finder.SelectedBarcode.isEmpty());
    }

    void choiceListsGoodsBeginningWithTheCode_data()
    {
        // Matching is on the start of the barcode, so "212" never matches "12". "1%" and "1_"
        // match their literal characters only. Case matters: "ab" finds only "ab2".
        addEngineByCaseRows("code", {{"12", {"12", "120", "129"}},
                                     {"129", {"129"}},
                                     {"1%", {"1%3"}},
                                     {"1_", {"1_3"}},
                                     {"ab", {"ab2"}},
                                     {"AB", {"AB1"}},
                                     {"999", {}}});
    }
    void choiceListsGoodsBeginningWithTheCode()
    {
        QFETCH(QString, engine);
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_Select_YiMa choice(t.dm(), ui);
        choice.ScanCode = code;
        choice.show();
        QCOMPARE(prefixBarcodes(*choice.model()), expected);
        // The current row is 0 whenever something is listed, and -1 when the list is empty.
        QCOMPARE(choice.grid()->currentIndex().row(), expected.isEmpty() ? -1 : 0);
        QVERIFY(ui.messages().isEmpty());
    }

    void choiceLooksRight()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_Select_YiMa choice(t.dm(), ui);
        QAbstractItemModelTester tester(choice.model());
        choice.ScanCode = QStringLiteral("12");
        choice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&choice));
        QCOMPARE(choice.windowTitle(), QStringLiteral("On barcode to more produce"));
        // The choice dialog has no close button and a fixed size.
        QVERIFY(!(choice.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(choice.minimumSize(), choice.maximumSize());
        QCOMPARE(choice.selectButton()->text(), QStringLiteral("F8-Select"));
        QVERIFY(choice.selectButton()->isVisible());
        QVERIFY(!choice.exitButton()->isVisible());
        const QueryModel &model = *choice.model();
        QStringList titles;
        for (int c = 0; c < model.columnCount(); ++c)
            titles << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Produce Name", "Unit", "Retail Price"}));
        const auto cell = [&model](int row, const char *field) {
            return model.index(row, columnByField(model.columns(), QLatin1String(field)))
                .data()
                .toString();
        };
        QCOMPARE(cell(0, "goodsname"), QStringLiteral("Item 12"));
        QCOMPARE(cell(0, "unit"), QStringLiteral("pcs"));
        // The price 3.5 is shown with two decimals and aligned to the right.
        QCOMPARE(cell(0, "price"), QStringLiteral("3.50"));
        QCOMPARE(model.index(0, columnByField(model.columns(), QStringLiteral("price")))
                     .data(Qt::TextAlignmentRole)
                     .value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(!choice.grid()->verticalHeader()->isVisible());
    }

    void choiceReturnsTheCurrentRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("down"); // Down keys before choosing
        QTest::addColumn<QString>("expected");
        QTest::newRow("F8 on the first row") << "F8" << 0 << "12";
        QTest::newRow("Enter on the first row") << "enter" << 0 << "12";
        QTest::newRow("Enter on the second row") << "enter" << 1 << "120";
        QTest::newRow("F8-Select on the third row") << "button" << 2 << "129";
        // The double-click row presses no Down and goes straight to row 2, which is "129".
        QTest::newRow("double click on the third row") << "double click" << 0 << "129";
    }
    void choiceReturnsTheCurrentRow()
    {
        QFETCH(QString, how);
        QFETCH(int, down);
        QFETCH(QString, expected);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_Select_YiMa choice(t.dm(), ui);
        choice.ScanCode = QStringLiteral("12");
        QVERIFY_OK(showActive(choice));
        // Down keys move from the first row, which is current when the dialog opens. One Down
        // reaches "120", two reach "129".
        for (int i = 0; i < down; ++i)
            QTest::keyClick(choice.grid(), Qt::Key_Down);
        if (how == QLatin1String("F8"))
            QTest::keyClick(choice.grid(), Qt::Key_F8);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(choice.grid(), Qt::Key_Return);
        else if (how == QLatin1String("button"))
            choice.selectButton()->click();
        else
            doubleClickRow(choice.grid(), 2);
        QCOMPARE(choice.result(), int(QDialog::Accepted));
        QCOMPARE(choice.SelectedBarcode, expected);
    }

    void choiceEndsEmpty_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("F12") << "12" << int(Qt::Key_F12) << int(QDialog::Rejected);
        // F8 on an empty list still accepts, but it leaves SelectedBarcode empty.
        QTest::newRow("F8 on an empty list") << "999" << int(Qt::Key_F8) << int(QDialog::Accepted);
    }
    void choiceEndsEmpty()
    {
        QFETCH(QString, code);
        QFETCH(int, key);
        QFETCH(int, result);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        TFrm_Select_YiMa choice(t.dm(), ui);
        choice.ScanCode = code;
        QVERIFY_OK(showActive(choice));
        QTest::keyClick(choice.grid(), Qt::Key(key));
        QVERIFY(!choice.isVisible());
        QCOMPARE(choice.result(), result);
        QVERIFY(choice.SelectedBarcode.isEmpty());
    }

    // The caller's side: the dialog runs through the Ui seam and only its result is read.
    void choiceRunsThroughTheUi()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        ScriptedUi ui;
        // ScriptedUi runs this handler instead of a real modal loop. The handler picks row 1
        // ("120"), clicks Select, and returns the dialog's result as runModal's return value.
        ui.modalHandlers << [](QDialog &dialog) {
            dialog.show();
            auto &choice = static_cast<TFrm_Select_YiMa &>(dialog);
            setCurrentRow(choice.grid(), 1);
            choice.selectButton()->click();
            return dialog.result();
        };
        TFrm_Select_YiMa choice(t.dm(), ui);
        choice.ScanCode = QStringLiteral("12");
        QCOMPARE(ui.runModal(choice), int(QDialog::Accepted));
        QCOMPARE(choice.SelectedBarcode, QStringLiteral("120"));
    }
};

QTEST_MAIN(TstFinder)
#include "tst_finder.moc"
