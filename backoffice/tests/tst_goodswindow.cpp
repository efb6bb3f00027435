/*
 * Drives the goods window TForm_goodsBase, the item editor TForm_BaseNew, the unit list and unit
 * editor, the category window and the barcode-change dialog against a TestDatabase. Each test
 * checks both what the user is shown and what ends up in the tables. The windows talk to the user
 * through ScriptedUi: a test queues answers, input texts, file names and modal-dialog handlers on
 * it before the key or click that uses them, then reads back the titles and messages it recorded.
 * Rights come from catalogue::userWith on kUser, while tests not about rights open the window as
 * user "1". A window is opened with openWindow before keys run, and the pseudo item it adds holds
 * row 0 of the grid.
 */
#include "backoffice/tests/catalogue.h"
#include "backoffice/ui/tform_basenew.h"
#include "backoffice/ui/tform_goodsbase.h"
#include "backoffice/ui/tfrm_goodsunit.h"
#include "backoffice/ui/tfrm_prodking.h"
#include "backoffice/ui/tfrmbarcodemodify.h"
#include "core/tests/support/gridprobe.h"
#include "core/tests/support/records.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/xlsx/xlsxreader.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <optional>

class TstGoodsWindow : public QObject
{
    Q_OBJECT

private slots:
    void openingAddsPseudoItemAndCounts();
    void costMaskedWithoutRight_data();
    void costMaskedWithoutRight();
    void modifyRefusedSilentlyWithout20301();
    void newAndDeleteNeed20301();
    void emptyListGuard();
    void deletePlacesCursor();
    void bulkCategorySet();
    void rootAndCategoryClick();
    void categoryCommandsNeed413();
    void findKeys();
    void editorRefusesEmptyBarcode();
    void editorSameBarcodeMode();
    void editorModifyMasksCost();
    void editorRefusesNumberOnLeavingField();
    void editorModifyKeepsNulls();
    void modifySavedUnchangedKeepsEveryColumn_data();
    void modifySavedUnchangedKeepsEveryColumn();
    void newItemsStartUntaxed_data() { TestDatabase::addEngineRows(); }
    void newItemsStartUntaxed();
    void unitPickerOnlyPicks();
    void longUnitNameIsRefusedNeverCut_data();
    void longUnitNameIsRefusedNeverCut();
    void barcodeChangeDialog();
    void barcodeChangeOpensOnTheNewBarcode();
    void categoriesWindowDepth();
    void exportCarriesHiddenColumnsAndMasks();
};

namespace {

// The user that tests give explicit rights with catalogue::userWith.
const QString kUser = "2";

// Counts every row of base_table, the pseudo item included.
int rowsIn(const QSqlDatabase &db)
{
    return catalogue::count(db, "SELECT count(*) FROM base_table");
}

// Replaces the grid selection with whole rows at the given model rows. It then moves the current
// index to the last of them without touching the selection, as a user's last click would leave it.
// An empty list just clears the selection and keeps the current index.
void select(TForm_goodsBase &w, const QList<int> &rows)
{
    QItemSelectionModel *selection = w.grid()->view()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(w.model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        selection->setCurrentIndex(w.model()->index(rows.last(), 0), QItemSelectionModel::NoUpdate);
}

} // namespace

// Opening adds the pseudo item to 24 items, so the count reads 25. A second window on the same
// table must not add another, and neither opening may show a message.
void TstGoodsWindow::openingAddsPseudoItemAndCounts()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(Sql::run(t.db(), "clear", "DELETE FROM base_table"));
    // arg(i, 3, 10, '0') gives 69001 to 69024.
    for (int i = 1; i <= 24; ++i)
        catalogue::item(t.db(), QString("69%1").arg(i, 3, 10, QChar('0')));
    ScriptedUi ui;
    {
        // The first window lives in its own scope, so it is destroyed before the second opens.
        TForm_goodsBase w(ui, t.db(), "1");
        QVERIFY(w.openWindow());
        QCOMPARE(w.grid()->countLabel()->text(), QString("Count: 25"));
        QCOMPARE(w.windowTitle(), QString("Item(Goods)"));
    }
    TForm_goodsBase again(ui, t.db(), "1");
    QVERIFY(again.openWindow());
    QCOMPARE(again.grid()->countLabel()->text(), QString("Count: 25"));
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = '0x00'"), 1);
    QVERIFY(ui.messages().isEmpty());
}

// The cost column shows the value only with right 20303 and shows *** without it; the user holds
// 203 in both rows.
void TstGoodsWindow::costMaskedWithoutRight_data()
{
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QString>("cost");
    QTest::newRow("with 20303") << true << "1.00";
    QTest::newRow("without 20303") << false << "***";
}

void TstGoodsWindow::costMaskedWithoutRight()
{
    QFETCH(bool, granted);
    QFETCH(QString, cost);
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    catalogue::item(t.db(), "A1");
    QVERIFY_OK(
        catalogue::userWith(t.db(), kUser, granted ? QList<int>{203, 20303} : QList<int>{203}));
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    QCOMPARE(w.costHidden(), !granted);
    GridProbe probe(*w.model());
    // Row 1 is A1, since the pseudo item holds row 0.
    QCOMPARE(probe.cell(1, "Barcode/SKU"), QString("A1"));
    QCOMPARE(probe.cell(1, "Cost Price"), cost);
    // The selling price is shown whatever the rights.
    QCOMPARE(probe.cell(1, "Selling price"), QString("2.00"));
    // The export-only columns are not shown in the grid.
    QVERIFY(w.grid()->view()->isColumnHidden(probe.column("Categories")));
    QVERIFY(!w.grid()->view()->isColumnHidden(probe.column("Base Stock")));
}

// With 203 and 20302 but not 20301, F3 reports success yet opens no editor and shows nothing. With
// 20301 but not 20302 it fails with "Permission denied!". The second database holds only the
// pseudo item, which is enough to keep the list from being empty.
void TstGoodsWindow::modifyRefusedSilentlyWithout20301()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    catalogue::item(t.db(), "A1");
    QVERIFY_OK(catalogue::userWith(t.db(), kUser, {203, 20302}));
    ScriptedUi ui;
    int editors = 0;
    // The handler counts any modal dialog, so a count of zero proves that none opened.
    ui.modalHandlers << [&](QDialog &) {
        ++editors;
        return int(QDialog::Rejected);
    };
    TForm_goodsBase w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    QVERIFY(w.runKey(Qt::Key_F3));
    QCOMPARE(editors, 0);
    QVERIFY(ui.shown.isEmpty());
    // Without 20302 F3 says so.
    TestDatabase t2("sqlite");
    REQUIRE_DB(t2);
    QVERIFY_OK(catalogue::userWith(t2.db(), kUser, {203, 20301}));
    ScriptedUi ui2;
    TForm_goodsBase w2(ui2, t2.db(), kUser);
    QVERIFY(w2.openWindow());
    QVERIFY(!w2.runKey(Qt::Key_F3));
    QCOMPARE(ui2.messages(), QStringList{"Permission denied!"});
}

// With 20302 but not 20301, both F2 and F4 are refused with a message. The Yes queued for a delete
// confirmation goes unused, and the table keeps A1 and the pseudo item.
void TstGoodsWindow::newAndDeleteNeed20301()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    catalogue::item(t.db(), "A1");
    QVERIFY_OK(catalogue::userWith(t.db(), kUser, {203, 20302}));
    ScriptedUi ui;
    ui.answers << Ui::Answer::Yes;
    TForm_goodsBase w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    QVERIFY(!w.runKey(Qt::Key_F2));
    QVERIFY(!w.runKey(Qt::Key_F4));
    QCOMPARE(ui.messages(), QStringList({"Permission denied!", "Permission denied!"}));
    QCOMPARE(rowsIn(t.db()), 2);
}

// On an empty list, F3, F4, F6, F7, F8 and the F7 caption each refuse with "No Data,don't try
// it!", six messages in all. F2 alone still opens the editor.
void TstGoodsWindow::emptyListGuard()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    w.categoryClicked(nullptr);
    // The table is emptied only after opening, because opening puts the pseudo item back. refresh
    // then reloads the grid from the empty table.
    QVERIFY_OK(Sql::run(t.db(), "clear", "DELETE FROM base_table"));
    QVERIFY_OK(w.model()->refresh());
    for (int key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8})
        QVERIFY(!w.runKey(key));
    QVERIFY(!w.runCaption("F7-Find SKU"));
    QCOMPARE(ui.messages(), QStringList(6, "No Data,don't try it!"));
    // F2 still opens the editor.
    int editors = 0;
    ui.modalHandlers << [&](QDialog &d) {
        // Only the item editor is counted, so no other dialog can pass for it.
        editors += qobject_cast<TForm_BaseNew *>(&d) != nullptr;
        return int(QDialog::Rejected);
    };
    QVERIFY(w.runKey(Qt::Key_F2));
    QCOMPARE(editors, 1);
}

// CatalogueBuilder adds 25 items and opening adds the pseudo item, 26 rows. Deleting grid rows 16
// to 20 (one-based) leaves 21 and puts the cursor on row 20 − 5 = 15, index 14. Deleting rows 2
// and 3 gives 3 − 2 = 1, index 0. The third delete is answered No and must keep all 19 rows.
void TstGoodsWindow::deletePlacesCursor()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(Sql::run(t.db(), "clear", "DELETE FROM base_table"));
    QVERIFY_OK(CatalogueBuilder(t.db()).items(25));
    const qlonglong first =
        Sql::scalar(t.db(), "min", "SELECT min(id) FROM base_table").value().toLongLong();
    // The item with id first + 15 gets an extra barcode. BaseDetail ending empty shows that this
    // item was among the five deleted and its extra barcode went with it.
    QVERIFY(catalogue::extraBarcode(t.db(), first + 15, "extra"));
    ScriptedUi ui;
    ui.answers << Ui::Answer::Yes << Ui::Answer::Yes << Ui::Answer::No;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    select(w, {15, 16, 17, 18, 19}); // rows 16 to 20
    QVERIFY(w.runKey(Qt::Key_F4));
    QCOMPARE(ui.shown.first().title, QString("Delete"));
    QCOMPARE(ui.shown.first().text, QString("Are you sure want to delete\uFF1F"));
    // The 25 items and the pseudo item the opening added, less five.
    QCOMPARE(rowsIn(t.db()), 21);
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM BaseDetail"), 0);
    QCOMPARE(w.grid()->currentRow(), 14); // row 15
    QCOMPARE(w.grid()->countLabel()->text(), QString("Count: 21"));

    select(w, {1, 2}); // rows 2 and 3
    QVERIFY(w.runKey(Qt::Key_F4));
    QCOMPARE(w.grid()->currentRow(), 0);
    QCOMPARE(rowsIn(t.db()), 19);

    select(w, {4});
    QVERIFY(w.runKey(Qt::Key_F4)); // answered No
    QCOMPARE(rowsIn(t.db()), 19);
}

// The category menu lists the root and every kind by caption. With nothing selected, a menu choice
// changes nothing and shows nothing. With three rows selected, it moves them and reports
// setOkText's message. A user holding only 203 gets neither a change nor a message.
void TstGoodsWindow::bulkCategorySet()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(catalogue::kind(t.db(), "101", "1", "Drinks"));
    QVERIFY(catalogue::kind(t.db(), "102", "1", "Snacks"));
    for (const char *code : {"A", "B", "C", "D"})
        catalogue::item(t.db(), code, "101");
    const QString in102 = "SELECT count(*) FROM base_table WHERE ProKindId = '102'";
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    QStringList captions;
    for (QAction *action : w.categoryMenu()->actions())
        captions << action->text();
    QCOMPARE(captions, QStringList({"(1)Categories", "(101)Drinks", "(102)Snacks"}));

    select(w, {});
    w.setCategoryFromMenu("(102)Snacks");
    QCOMPARE(catalogue::count(t.db(), in102), 0);
    QVERIFY(ui.shown.isEmpty());

    // Rows 1 to 3 are A, B and C, so D in row 4 stays in 101.
    select(w, {1, 2, 3});
    w.setCategoryFromMenu("(102)Snacks");
    QCOMPARE(catalogue::count(t.db(), in102), 3);
    QCOMPARE(ui.messages(), QStringList{"Set Ok (102)Snacks"});

    TestDatabase t2("sqlite");
    REQUIRE_DB(t2);
    catalogue::item(t2.db(), "A", "101");
    QVERIFY_OK(catalogue::userWith(t2.db(), kUser, {203}));
    ScriptedUi ui2;
    TForm_goodsBase w2(ui2, t2.db(), kUser);
    QVERIFY(w2.openWindow());
    // Rows 0 and 1 are the pseudo item and A.
    select(w2, {0, 1});
    w2.setCategoryFromMenu("(102)Snacks");
    QCOMPARE(catalogue::count(t2.db(), in102), 0);
    QVERIFY(ui2.shown.isEmpty());
}

// Clicking a kind shows the items under it, here A alone under Drinks. Clicking the root shows all
// three rows, the pseudo item included.
void TstGoodsWindow::rootAndCategoryClick()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(catalogue::kind(t.db(), "101", "1", "Drinks"));
    QVERIFY(catalogue::kind(t.db(), "201", "1", "Tools"));
    catalogue::item(t.db(), "A", "101");
    catalogue::item(t.db(), "T", "201");
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    QTreeWidgetItem *root = w.kindTree()->topLevelItem(0);
    QCOMPARE(root->text(0), QString("(1)Categories"));
    w.categoryClicked(root->child(0));
    QCOMPARE(w.grid()->countLabel()->text(), QString("Count: 1"));
    w.categoryClicked(root);
    QCOMPARE(w.grid()->countLabel()->text(), QString("Count: 3"));
}

// With 20301 but not 413, New is refused and ProKind keeps only the root row. Once 413 is granted,
// New under the root takes the queued input as the name and creates kind 101. Deleting the root is
// refused with a message.
void TstGoodsWindow::categoryCommandsNeed413()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY_OK(catalogue::userWith(t.db(), kUser, {203, 20301}));
    ScriptedUi ui;
    ui.inputs << QString("Drinks");
    TForm_goodsBase w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    w.kindTree()->topLevelItem(0)->setSelected(true);
    w.kindButton("New")->click();
    QCOMPARE(ui.messages(), QStringList{"Permission denied!"});
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM ProKind"), 1);

    // The right is granted while the window stays open, and the next click sees it.
    QVERIFY_OK(CatalogueBuilder(t.db()).grant(kUser, 413));
    w.kindButton("New")->click();
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM ProKind WHERE selfid = '101'"), 1);
    QCOMPARE(w.kindTree()->topLevelItem(0)->child(0)->text(0), QString("(101)Drinks"));
    w.kindTree()->topLevelItem(0)->setSelected(true);
    w.kindButton("Delete")->click();
    QCOMPARE(ui.lastMessage(), QString("don't delete Root"));
}

// F6 asks for a barcode and moves the cursor to a matching row: 123 lands on 1230, the first of
// 1230 and 1231. The unknown 777 says "Not found" and leaves the cursor where it was. F7 filters
// the list: 9% matches 9%1 only, since % is taken literally, and a text matching nothing shows all
// five items plus the pseudo item, 6.
void TstGoodsWindow::findKeys()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    for (const char *code : {"1200", "1230", "1231", "9%1", "9x1"})
        catalogue::item(t.db(), code);
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    // The four inputs are used in order by the two F6 runs and then the two F7 runs.
    ui.inputs << QString("123") << QString("777") << QString("9%") << QString("nothing");
    QVERIFY(w.runKey(Qt::Key_F6));
    QCOMPARE(ui.shown.last().title, QString("Find Barcode"));
    QCOMPARE(ui.shown.last().text, QString("Please Input your Barcode"));
    QCOMPARE(w.model()->rawValue(w.grid()->currentRow(), "barcode").toString(), QString("1230"));
    QVERIFY(w.runKey(Qt::Key_F6));
    QCOMPARE(ui.lastMessage(), QString("Not found"));
    QCOMPARE(w.model()->rawValue(w.grid()->currentRow(), "barcode").toString(), QString("1230"));
    QVERIFY(w.runCaption("F7-Find SKU"));
    QCOMPARE(w.grid()->countLabel()->text(), QString("Count: 1"));
    QVERIFY(w.runCaption("F7-Find SKU"));
    QCOMPARE(w.grid()->countLabel()->text(), QString("Count: 6"));
}

// A barcode of spaces counts as empty and is refused. After a real code is typed, Return in the
// min-stock field saves. The editor returns Rejected, yet the grid count grows to 2: the pseudo
// item and T1.
void TstGoodsWindow::editorRefusesEmptyBarcode()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    ui.modalHandlers << [&](QDialog &d) {
        auto *editor = qobject_cast<TForm_BaseNew *>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        editor->nameEdit()->setText("Tea");
        editor->priceEdit()->setText("3");
        editor->barcodeEdit()->setText("  ");
        editor->saveButton()->click();
        editor->barcodeEdit()->setText("T1");
        QTest::keyClick(editor->minStockEdit(), Qt::Key_Return);
        return int(QDialog::Rejected);
    };
    QVERIFY(w.runKey(Qt::Key_F2));
    QCOMPARE(ui.messages(), QStringList({"Barcode can not be empty!", "Save Succeed!"}));
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = 'T1'"), 1);
    QCOMPARE(w.grid()->countLabel()->text(), QString("Count: 2"));
}

// In New mode the change button is hidden, and a used barcode is refused on Return. F5 turns on
// same-barcode mode; Return then fills in 692_3, the next suffix after the stored 692_1 and 692_2,
// and locks the field. Saving stores 692_3 and ends the mode, leaving the barcode field empty and
// enabled.
void TstGoodsWindow::editorSameBarcodeMode()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    for (const char *code : {"692", "692_1", "692_2"})
        catalogue::item(t.db(), code);
    ScriptedUi ui;
    ItemRecord record;
    record.ProKindId = "1";
    TForm_BaseNew editor(ui, t.db(), "1", ItemEditor::Mode::New, record, false);
    QCOMPARE(editor.windowTitle(), QString("New"));
    QVERIFY(editor.changeButton()->isHidden());
    editor.barcodeEdit()->setText("692");
    QTest::keyClick(editor.barcodeEdit(), Qt::Key_Return);
    QCOMPARE(ui.lastMessage(), QString("The Barcode be Used!"));
    QTest::keyClick(&editor, Qt::Key_F5);
    QVERIFY(!editor.sameBarcodeLabel()->isHidden());
    QTest::keyClick(editor.barcodeEdit(), Qt::Key_Return);
    QCOMPARE(editor.barcodeEdit()->text(), QString("692_3"));
    QVERIFY(!editor.barcodeEdit()->isEnabled());
    editor.nameEdit()->setText("Blue");
    editor.priceEdit()->setText("4");
    QVERIFY(editor.save());
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = '692_3'"),
             1);
    // The query yields the Ypdm of the base code 692, which the save must have set to 1.
    QCOMPARE(catalogue::count(t.db(), "SELECT Ypdm FROM base_table WHERE barcode = '692'"), 1);
    QVERIFY(editor.sameBarcodeLabel()->isHidden());
    QVERIFY(editor.barcodeEdit()->isEnabled());
    QCOMPARE(editor.barcodeEdit()->text(), QString());
    QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(ui.lastMessage(), QString("The produce to more barcode be blank out"));
}

// A user with 20301 and 20302 but not 20303 opens the editor in Modify mode. The barcode and stock
// fields are locked, the cost field uses password echo, Save is disabled and Modify is enabled.
// Return in the min-stock field applies the rename, which then shows in the grid's row 1.
void TstGoodsWindow::editorModifyMasksCost()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    catalogue::item(t.db(), "M1");
    QVERIFY_OK(catalogue::userWith(t.db(), kUser, {203, 20301, 20302}));
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    w.grid()->setCurrentRow(1);
    // What the editor showed, checked once it is closed.
    struct Seen
    {
        QString title, barcode;
        bool barcodeEnabled = false, stockEnabled = false;
        QLineEdit::EchoMode costEchoMode = QLineEdit::Normal;
        bool saveEnabled = false, modifyEnabled = false;
    };
    // The optional stays empty if no item editor opened, which QVERIFY(seen) catches.
    std::optional<Seen> seen;
    ui.modalHandlers << [&](QDialog &d) {
        auto *editor = qobject_cast<TForm_BaseNew *>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        seen.emplace();
        seen->title = editor->windowTitle();
        seen->barcode = editor->barcodeEdit()->text();
        seen->barcodeEnabled = editor->barcodeEdit()->isEnabled();
        seen->stockEnabled = editor->stockEdit()->isEnabled();
        seen->costEchoMode = editor->costEdit()->echoMode();
        editor->nameEdit()->setText("Renamed");
        QTest::keyClick(editor->minStockEdit(), Qt::Key_Return);
        seen->saveEnabled = editor->saveButton()->isEnabled();
        seen->modifyEnabled = editor->modifyButton()->isEnabled();
        return int(QDialog::Rejected);
    };
    QVERIFY(w.runKey(Qt::Key_F3));
    QVERIFY(seen);
    QCOMPARE(seen->title, QString("Modify"));
    QCOMPARE(seen->barcode, QString("M1"));
    QVERIFY(!seen->barcodeEnabled);
    QVERIFY(!seen->stockEnabled);
    QCOMPARE(seen->costEchoMode, QLineEdit::Password);
    QVERIFY(!seen->saveEnabled);
    QVERIFY(seen->modifyEnabled);
    QCOMPARE(
        catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE goodsname = 'Renamed'"), 1);
    QCOMPARE(GridProbe(*w.model()).cell(1, "Description"), QString("Renamed"));
}

// The dialog is shown and activated because the checks rely on real focus moves. Leaving the price
// field by Tab or Return with abc shows ItemTexts::notANumber and keeps the focus there; the
// max-stock field behaves the same when focus is moved away by code. Save is refused with the same
// message and writes nothing. Once the field is cleared, the save goes through with both stock
// limits stored as NULL.
void TstGoodsWindow::editorRefusesNumberOnLeavingField()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    ScriptedUi ui;
    ItemRecord record;
    record.ProKindId = "1";
    TForm_BaseNew editor(ui, t.db(), "1", ItemEditor::Mode::New, record, false);
    editor.QDialog::show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.barcodeEdit()->setText("B1");
    editor.nameEdit()->setText("Tea");
    editor.priceEdit()->setFocus();
    QTest::keyClicks(editor.priceEdit(), "abc");
    QTest::keyClick(editor.priceEdit(), Qt::Key_Tab);
    QCOMPARE(ui.lastMessage(), ItemTexts::notANumber("Selling Price", "abc"));
    QCOMPARE(QApplication::focusWidget(), editor.priceEdit());
    // Enter does not move on either.
    QTest::keyClick(editor.priceEdit(), Qt::Key_Return);
    // Return adds a second refusal message instead of saving.
    QCOMPARE(ui.messages().size(), 2);
    QCOMPARE(QApplication::focusWidget(), editor.priceEdit());
    editor.priceEdit()->setText("3");
    editor.maxStockEdit()->setFocus();
    QTest::keyClicks(editor.maxStockEdit(), "ten");
    editor.minStockEdit()->setFocus();
    QCOMPARE(ui.lastMessage(), ItemTexts::notANumber("Max Stock Qty", "ten"));
    QCOMPARE(QApplication::focusWidget(), editor.maxStockEdit());
    // Saving while it stands refuses too, and writes nothing.
    editor.saveButton()->click();
    QCOMPARE(ui.lastMessage(), ItemTexts::notANumber("Max Stock Qty", "ten"));
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = 'B1'"), 0);
    editor.maxStockEdit()->clear();
    QTest::keyClick(editor.minStockEdit(), Qt::Key_Return);
    QCOMPARE(ui.lastMessage(), QString("Save Succeed!"));
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = 'B1' AND "
                                      "price = 3 AND shangxian IS NULL AND xiaxian IS NULL"),
             1);
}

// The goods list hands a stored item's NULL cost and limits to the editor as empty fields, and
// a rename keeps them NULL.
void TstGoodsWindow::editorModifyKeepsNulls()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    catalogue::item(t.db(), "M1");
    // Nulling these columns checks that the editor shows the NULL cost and max stock as empty
    // fields.
    QVERIFY_OK(Sql::run(t.db(), "nulls",
                        "UPDATE base_table SET INprice = NULL, pifajia = NULL, shangxian = NULL, "
                        "xiaxian = NULL WHERE barcode = 'M1'"));
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    w.grid()->setCurrentRow(1);
    bool checked = false;
    ui.modalHandlers << [&](QDialog &d) {
        auto *editor = qobject_cast<TForm_BaseNew *>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        checked = editor->barcodeEdit()->text() == "M1" && editor->costEdit()->text().isEmpty() &&
                  editor->maxStockEdit()->text().isEmpty();
        editor->nameEdit()->setText("Renamed");
        QTest::keyClick(editor->minStockEdit(), Qt::Key_Return);
        return int(QDialog::Rejected);
    };
    QVERIFY(w.runKey(Qt::Key_F3));
    QVERIFY(checked);
    // price = 2 shows that the selling price the rename did not touch is unchanged.
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE goodsname = "
                                      "'Renamed' AND INprice IS NULL AND pifajia IS NULL AND "
                                      "shangxian IS NULL AND xiaxian IS NULL AND price = 2"),
             1);
}

namespace {

// Every column of every row of base_table in id order, NULL written "null".
QStringList catalogueTexts(const QSqlDatabase &db)
{
    auto rows = records(db, "SELECT * FROM base_table ORDER BY id");
    // A failed query becomes a one-element list holding the error, so the caller's comparison
    // fails and shows it.
    if (!rows.ok())
        return {rows.error()};
    QStringList out;
    for (const QSqlRecord &row : rows.value()) {
        QStringList fields;
        for (int i = 0; i < row.count(); ++i)
            fields << row.fieldName(i).toLower() + u'=' +
                          (row.isNull(i) ? QStringLiteral("null") : row.value(i).toString());
        out << fields.join(u'|');
    }
    return out;
}

} // namespace

// Each engine runs twice: as user 1 with the cost visible, and as kUser without 20303, so the cost
// is masked.
void TstGoodsWindow::modifySavedUnchangedKeepsEveryColumn_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("costHidden");
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        QTest::addRow("%s", e.data()) << engine << false;
        QTest::addRow("%s cost hidden", e.data()) << engine << true;
    }
}

// Every item opened with F3 and saved without a change keeps every column as it was: the
// taxes, the fields the editor never shows and those it shows alike, the cost also where the
// user may not see it.
void TstGoodsWindow::modifySavedUnchangedKeepsEveryColumn()
{
    QFETCH(QString, engine);
    QFETCH(bool, costHidden);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    if (costHidden)
        QVERIFY_OK(catalogue::userWith(t.db(), kUser, {203, 20301, 20302}));
    QVERIFY(catalogue::kind(t.db(), "101", "1", "Drinks"));
    QVERIFY(catalogue::kind(t.db(), "102", "1", "Food"));
    struct Stored
    {
        const char *barcode;
        int tax1;
        int tax2;
        const char *kind;
    };
    // Each combination of the two tax flags appears once, and the kinds include the root 1.
    const Stored items[] = {
        {"6901", 1, 0, "101"}, {"6902", 0, 1, "102"}, {"6903", 1, 1, "101"}, {"6904", 0, 0, "1"}};
    int n = 0;
    // A short decimal as typed, its whole part the item's number.
    const auto decimal = [&n](const char *pattern) {
        return QString(pattern).arg(n).toDouble();
    };
    for (const Stored &item : items) {
        ++n;
        // n counts from 1, so the first item gets cost 1.125, rate 6 and max 41, and n % 2 makes
        // Ypdm alternate 1, 0, 1, 0.
        QVERIFY_OK(Sql::run(
            t.db(), "full_item",
            "INSERT INTO base_table (barcode, goodsname, unit, number, INprice, price, Tprice, "
            "Cprice, Mprice, pifajia, ProKindId, guige, unit2, beilv, shangxian, xiaxian, Tax1, "
            "Tax2, Ypdm, Pinyin) VALUES (:barcode, :name, 'btl', :number, :cost, :price, :special, "
            ":promotion, :member, :wholesale, :kind, '500ml', 'Case', :rate, :max, :min, :tax1, "
            ":tax2, :ypdm, :pinyin)",
            {{":barcode", item.barcode},
             {":name", QString("Water %1").arg(n)},
             {":number", decimal("%1.5")},
             {":cost", decimal("%1.125")},
             {":price", decimal("%1.75")},
             {":special", decimal("%1.6")},
             {":promotion", decimal("%1.45")},
             {":member", decimal("%1.7")},
             {":wholesale", decimal("%1.3")},
             {":kind", item.kind},
             {":rate", 6 * n},
             {":max", 40 + n},
             {":min", decimal("%1.1")},
             {":tax1", item.tax1},
             {":tax2", item.tax2},
             {":ypdm", n % 2},
             {":pinyin", QString("shui%1").arg(n)}}));
    }
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), costHidden ? kUser : QString("1"));
    QVERIFY(w.openWindow());
    QCOMPARE(w.costHidden(), costHidden);
    const QStringList before = catalogueTexts(t.db());
    // The pseudo item and the four inserted items.
    QCOMPARE(before.size(), 5);
    QStringList shownTaxes;
    // If the echo mode is wrong, the handler rejects without saving, so one saved message is
    // missing and the later message comparison fails.
    const auto saveUnchanged = [&](QDialog &d) {
        auto *editor = qobject_cast<TForm_BaseNew *>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        if (editor->costEdit()->echoMode() !=
            (costHidden ? QLineEdit::Password : QLineEdit::Normal))
            return int(QDialog::Rejected);
        shownTaxes << QString("%1 %2%3")
                          .arg(editor->barcodeEdit()->text())
                          .arg(int(editor->tax1Box()->isChecked()))
                          .arg(int(editor->tax2Box()->isChecked()));
        editor->saveButton()->click();
        return int(QDialog::Rejected);
    };
    // The pseudo item is the first row; the four items follow in barcode order.
    QCOMPARE(w.model()->rowCount(), 5);
    for (int row = 1; row <= 4; ++row) {
        // A handler is queued for each F3, since each one opens its own editor.
        ui.modalHandlers << saveUnchanged;
        w.grid()->setCurrentRow(row);
        QVERIFY(w.runKey(Qt::Key_F3));
        // The list stays on the item saved.
        QCOMPARE(w.grid()->currentRow(), row);
    }
    // Each entry is the barcode followed by the two tax boxes as 1 or 0, and must match the stored
    // Tax1 and Tax2.
    QCOMPARE(shownTaxes, QStringList({"6901 10", "6902 01", "6903 11", "6904 00"}));
    QCOMPARE(ui.messages(), QStringList(4, ItemTexts::saved()));
    // Every column of all five rows, the pseudo item included, must read as before.
    QCOMPARE(catalogueTexts(t.db()), before);
}

// A new item starts untaxed, and so does each next one after a Save.
void TstGoodsWindow::newItemsStartUntaxed()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    ScriptedUi ui;
    TForm_goodsBase w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    QStringList shownTaxes;
    ui.modalHandlers << [&](QDialog &d) {
        auto *editor = qobject_cast<TForm_BaseNew *>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        // Both items are saved from one editor session. The boxes are read before each save and
        // once after the last, three readings in all.
        for (const char *code : {"N1", "N2"}) {
            shownTaxes << QString("%1%2")
                              .arg(int(editor->tax1Box()->isChecked()))
                              .arg(int(editor->tax2Box()->isChecked()));
            editor->barcodeEdit()->setText(code);
            editor->nameEdit()->setText(QString("Item ") + code);
            editor->priceEdit()->setText("2");
            editor->saveButton()->click();
        }
        shownTaxes << QString("%1%2")
                          .arg(int(editor->tax1Box()->isChecked()))
                          .arg(int(editor->tax2Box()->isChecked()));
        return int(QDialog::Rejected);
    };
    QVERIFY(w.runKey(Qt::Key_F2));
    QCOMPARE(shownTaxes, QStringList({"00", "00", "00"}));
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode IN ('N1', "
                                      "'N2') AND Tax1 = 0 AND Tax2 = 0"),
             2);
}

// In Pick mode the unit list refuses F2 and F4 even to a user with 20301. Picking row 0 accepts
// the dialog with the unit's name.
void TstGoodsWindow::unitPickerOnlyPicks()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(catalogue::unit(t.db(), 3, "Box"));
    QVERIFY_OK(catalogue::userWith(t.db(), kUser, {203, 20301}));
    ScriptedUi ui;
    TFrm_GoodsUnit picker(ui, t.db(), kUser, TFrm_GoodsUnit::Mode::Pick);
    QVERIFY(picker.openList());
    QVERIFY(!picker.runKey(Qt::Key_F2));
    QVERIFY(!picker.runKey(Qt::Key_F4));
    QCOMPARE(ui.messages(), QStringList(2, "Permission denied!"));
    picker.pickRow(0);
    QCOMPARE(picker.pickedName(), QString("Box"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));

    // Enter on the grid's current row chooses it as a double click does; the list opens with
    // its first row current.
    TFrm_GoodsUnit keys(ui, t.db(), kUser, TFrm_GoodsUnit::Mode::Pick);
    QVERIFY(keys.openList());
    // The list is shown and exposed so that the key event reaches the grid's view.
    keys.show();
    QVERIFY(QTest::qWaitForWindowExposed(&keys));
    QCOMPARE(keys.grid()->currentRow(), 0);
    QVERIFY(keys.pickedName().isEmpty());
    QTest::keyClick(keys.grid()->view(), Qt::Key_Return);
    QCOMPARE(keys.pickedName(), QString("Box"));
    QCOMPARE(keys.result(), int(QDialog::Accepted));
    QVERIFY(!keys.isVisible());

    // Opened from the main window (which asked for 90101) the list keeps units.
    ScriptedUi ui2;
    // The handler names the new unit and confirms. The list then reports the save, stores the unit
    // as number 4 and counts two rows.
    ui2.modalHandlers << [](QDialog &d) {
        auto *editor = qobject_cast<TFrm_UnitManagerEdit *>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        editor->nameEdit()->setText("Case");
        editor->okButton()->click();
        return int(QDialog::Rejected);
    };
    TFrm_GoodsUnit manager(ui2, t.db(), kUser, TFrm_GoodsUnit::Mode::Manage);
    QVERIFY(manager.openList());
    QVERIFY(manager.runKey(Qt::Key_F2));
    QCOMPARE(ui2.messages(), QStringList{"Save succeed!"});
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM UnitInfo WHERE UnitNO = 4"), 1);
    QCOMPARE(manager.grid()->countLabel()->text(), QString("Count: 2"));
}

void TstGoodsWindow::longUnitNameIsRefusedNeverCut_data()
{
    TestDatabase::addEngineRows();
}

// The item's "Size" holds ten characters: a longer unit name, picked or looked up by its number,
// is refused with a message and the field keeps what it had; the unit editor takes no more.
void TstGoodsWindow::longUnitNameIsRefusedNeverCut()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // Seventeen characters, more than the ten that Size holds.
    const QString carton = "Carton of 24 cans";
    QVERIFY(catalogue::unit(t.db(), 3, carton));
    const QString refusal = "The text in \"Size\" is longer than 10 characters.";
    ScriptedUi ui;
    ItemRecord record;
    record.ProKindId = "1";
    TForm_BaseNew editor(ui, t.db(), "1", ItemEditor::Mode::New, record, false);
    // A typed unit number with Return looks the name up; the long name is refused and the typed 3
    // stays.
    editor.unitEdit()->setText("3");
    QTest::keyClick(editor.unitEdit(), Qt::Key_Return);
    QCOMPARE(ui.lastMessage(), refusal);
    QCOMPARE(editor.unitEdit()->text(), QString("3"));
    editor.unitEdit()->setText("pcs");
    // The unit list that pickUnit opens is answered by choosing its first row, the long unit.
    ui.modalHandlers << [](QDialog &d) {
        auto *units = qobject_cast<TFrm_GoodsUnit *>(&d);
        if (!units)
            return int(QDialog::Rejected);
        units->pickRow(0);
        return int(QDialog::Accepted);
    };
    editor.pickUnit();
    QCOMPARE(ui.messages().size(), 2);
    QCOMPARE(ui.lastMessage(), refusal);
    QCOMPARE(editor.unitEdit()->text(), QString("pcs"));

    // The unit editor shows a stored longer name whole and keeps it until it fits.
    TFrm_UnitManagerEdit unitEditor(ui, t.db(), 3, carton);
    QCOMPARE(unitEditor.nameEdit()->text(), carton);
    unitEditor.okButton()->click();
    QCOMPARE(ui.lastMessage(), "The text in \"Unit\" is longer than 10 characters.");
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM UnitInfo WHERE UnitName = :n",
                              {{":n", carton}}),
             1);
    // A unit editor for a new unit limits typing to ten characters.
    TFrm_UnitManagerEdit fresh(ui, t.db(), std::nullopt, {});
    QCOMPARE(fresh.nameEdit()->maxLength(), 10);
}

// The new-code field starts with the current code. A code already held by another item, 700, is
// refused with a message and the dialog is rejected. A free code in a fresh dialog is accepted and
// written to the table.
void TstGoodsWindow::barcodeChangeDialog()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    const qlonglong id = catalogue::item(t.db(), "692");
    catalogue::item(t.db(), "700");
    ScriptedUi ui;
    TfrmBarcodeModify used(ui, t.db(), id, "692");
    QCOMPARE(used.windowTitle(), QString("Change Barcode"));
    QCOMPARE(used.newEdit()->text(), QString("692"));
    used.newEdit()->setText("700");
    used.ok();
    QCOMPARE(used.result(), int(QDialog::Rejected));
    QCOMPARE(ui.lastMessage(), QString("The barcode be Used!"));
    TfrmBarcodeModify fine(ui, t.db(), id, "692");
    fine.newEdit()->setText("693");
    fine.ok();
    QCOMPARE(fine.result(), int(QDialog::Accepted));
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = '693'"), 1);
}

// "Change Barcode" opens on "New Barcode" with the old code selected: a code typed or scanned at
// once replaces it, and its Enter carries the change out.
void TstGoodsWindow::barcodeChangeOpensOnTheNewBarcode()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    const qlonglong id = catalogue::item(t.db(), "692");
    ScriptedUi ui;
    TfrmBarcodeModify dialog(ui, t.db(), id, "692");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.newEdit());
    QCOMPARE(dialog.newEdit()->selectedText(), QString("692"));
    // Keys go to whichever widget has focus, so typing checks the focus and the selection
    // together: 693 replaces the selected 692.
    QTest::keyClicks(QApplication::focusWidget(), "693");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialog.oldEdit()->text(), QString("692"));
    QCOMPARE(dialog.newBarcode(), QString("693"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // On failure, the recorded messages are printed.
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table WHERE barcode = '693'"), 1);
}

// Kinds form a tree below the root 1, here three levels deep. F2 on the third level is refused. F2
// on its parent adds 101001002, the next id after 101001001, named with the single queued input.
// F3 on the root is refused with a message.
void TstGoodsWindow::categoriesWindowDepth()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(catalogue::kind(t.db(), "101", "1", "A"));
    QVERIFY(catalogue::kind(t.db(), "101001", "101", "B"));
    QVERIFY(catalogue::kind(t.db(), "101001001", "101001", "C"));
    ScriptedUi ui;
    ui.inputs << QString("D");
    TFrm_ProdKing w(ui, t.db());
    QVERIFY(w.openWindow());
    // The root is chosen when the window opens, so the first F2 needs no click.
    QCOMPARE(w.tree()->currentItem(), w.tree()->topLevelItem(0));
    QCOMPARE(w.tree()->selectedItems(), QList<QTreeWidgetItem *>{w.tree()->topLevelItem(0)});
    // Three child steps from the root reach C.
    QTreeWidgetItem *level3 = w.tree()->topLevelItem(0)->child(0)->child(0)->child(0);
    QCOMPARE(level3->text(0), QString("(101001001)C"));
    w.tree()->setCurrentItem(level3);
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(ui.messages(), QStringList{"Sorry,too many levels!"});
    w.tree()->setCurrentItem(level3->parent());
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM ProKind WHERE selfid = '101001002'"),
             1);
    w.tree()->clearSelection();
    w.tree()->topLevelItem(0)->setSelected(true);
    QTest::keyClick(&w, Qt::Key_F3);
    QCOMPARE(ui.lastMessage(), QString("Top is not to be modify"));
}

// Right 10902 lets kUser export with F8. The sheet holds every title, Categories too though the
// grid hides it, and masks the cost as *** because 20303 is missing.
void TstGoodsWindow::exportCarriesHiddenColumnsAndMasks()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    catalogue::item(t.db(), "E1", "101");
    QVERIFY_OK(catalogue::userWith(t.db(), kUser, {203, 10902}));
    ScriptedUi ui;
    const QString file = QDir(t.folder()).filePath("goods");
    // The name is given without an extension; the reader opens the same name with .xlsx added.
    ui.fileNames << file;
    TForm_goodsBase w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    QVERIFY(w.runKey(Qt::Key_F8));
    auto sheet = XlsxReader::readSheet(file + ".xlsx");
    QVERIFY_OK(sheet);
    const QStringList titles = sheet.value().rowTexts(0);
    QCOMPARE(titles,
             QStringList({"Barcode/SKU", "Description", "Spec", "Size", "Cost Price",
                          "Selling price", "Special Price", "Promotion Price", "Member Price",
                          "Wholesale Price", "Base Stock", "Categories", "UnitRate", "Second Unit",
                          "Max Stock Warning", "Min Stock Warning"}));
    QCOMPARE(sheet.value().rows.size(), 3); // titles, the pseudo item and E1
    QCOMPARE(sheet.value().cell(2, 0), QString("E1"));
    // In the title row, column 4 is Cost Price and column 11 is Categories.
    QCOMPARE(sheet.value().cell(2, 4), QString("***"));
    QCOMPARE(sheet.value().cell(2, 11), QString("101"));
    // The export leaves the grid as it was.
    QVERIFY(w.grid()->view()->isColumnHidden(11));
}

// QTEST_MAIN creates a full application object, which the window tests need.
QTEST_MAIN(TstGoodsWindow)
#include "tst_goodswindow.moc"
