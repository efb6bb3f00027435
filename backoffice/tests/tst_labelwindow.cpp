/*
 * Drives the barcode label printing window and its two dialogs through a scripted user interface,
 * with a throwaway program folder and test databases. ScriptedUi supplies the user's side of the
 * conversation: queued answers for questions, file names for save prompts, and handlers that each
 * answer one modal dialog. It records every message and dialog that is shown. Each test first sets
 * the program folder, seeds goods with the catalogue helpers, and opens TFrmPrnBarCode on the
 * database. Then it scans, edits or prints and checks the print list, its grid model, the option
 * files and what the previewer received. The setup dialog writes AppOpt settings, the copies
 * dialog writes the option file, and the window reads both when it loads and prints.
 */
#include "backoffice/labels/labelpainter.h"
#include "backoffice/tests/catalogue.h"
#include "backoffice/ui/tfrm_printbarcodesetup.h"
#include "backoffice/ui/tfrmbarcodefenshu.h"
#include "backoffice/ui/tfrmprnbarcode.h"
#include "backoffice/ui/tlabelpreview.h"
#include "core/db/sql.h"
#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"
#include "core/tests/support/columns.h"
#include "core/tests/support/files.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"

#include "core/tests/support/verify.h"
#include "core/ui/shopgrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Resolves the AppOpt file inside the current program folder, so the path follows every
// setProgramFolder call.
QString appOptPath()
{
    return programFile(appOptionFileName());
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copies dialog answered with `copies` and the member price line.
std::function<int(QDialog &)> copiesAnswer(const QString &copies, bool memberPrice = false)
{
    // The handler fills the copies dialog and clicks Print, then returns that dialog's own result.
    // Any other dialog type is rejected untouched, so a handler queued in the wrong order makes
    // the print stop instead of going ahead.
    return [copies, memberPrice](QDialog &dialog) {
        auto *fenshu = qobject_cast<TFrmBarcodeFenshu *>(&dialog);
        if (!fenshu)
            return int(QDialog::Rejected);
        fenshu->copiesEdit()->setText(copies);
        fenshu->memberPriceBox()->setChecked(memberPrice);
        fenshu->printButton()->click();
        return fenshu->result();
    };
}

} // namespace

// Each slot builds its own window and dialogs. The only shared state is the temporary folder,
// which serves as the program folder and holds the option files.
class TstLabelWindow : public QObject
{
    Q_OBJECT

private slots:
    // Both option files are removed before each test, so every test starts from the defaults. Some
    // tests then write a file of their own before opening a window.
    void init()
    {
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path());
        QFile::remove(appOptPath());
        QFile::remove(programFile(optionFileName()));
    }
    // Clears the program folder before m_dir is destroyed, so no later lookup resolves into the
    // deleted directory.
    void cleanupTestCase() { setProgramFolder({}); }

    void setupWithoutFileShowsEmptyFieldsAndDefaultWritesThem();
    void setupDefaultThenCancelWritesNothing();
    void setupStoresTypedTextsAsTheyAre();
    void copiesDialogChecksPriceWithMemberPrice();
    void copiesDialogLeavesOnlyByPrint();

    // The _data slots that call addEngineRows run their test once per database engine. The tests
    // without one use only sqlite.
    void scanAddsARowEachTime_data() { TestDatabase::addEngineRows(); }
    void scanAddsARowEachTime();
    void fourScansShowFourRows();
    void printListShowsItsColumns();
    void qtyThatIsNoNumberIsRefused_data();
    void qtyThatIsNoNumberIsRefused();
    void enterReachesNoButton();
    void opensInTheScanBoxAndTabsPastTheList();
    void printBuildsWhatTheDialogsSay_data() { TestDatabase::addEngineRows(); }
    void printBuildsWhatTheDialogsSay();
    void printStopsBeforeBuilding_data();
    void printStopsBeforeBuilding();
    void manyLabelsAskFirst_data() { TestDatabase::addEngineRows(); }
    void manyLabelsAskFirst();
    void previewOfALargePrintShowsOnePageAtATime_data() { TestDatabase::addEngineRows(); }
    void previewOfALargePrintShowsOnePageAtATime();
    void badSettingsKeepThoseInForce_data() { TestDatabase::addEngineRows(); }
    void badSettingsKeepThoseInForce();
    void settingButtonReloadsInTenths_data() { TestDatabase::addEngineRows(); }
    void settingButtonReloadsInTenths();

private:
    // Shared by all tests. A failed isValid check in init stops each test before it touches files.
    QTemporaryDir m_dir;
};

// With no AppOpt file every field is empty. Default fills in the fallbacks but does not touch the
// title text "Mine", and it writes nothing until OK. OK then writes every key.
void TstLabelWindow::setupWithoutFileShowsEmptyFieldsAndDefaultWritesThem()
{
    ScriptedUi ui;
    {
        TFrm_PrintBarcodeSetup setup(ui);
        for (const OptionKey *key : allAppOptionKeys())
            QCOMPARE(setup.fieldText(*key), QString());
        // The combo boxes are fixed lists: 24 barcode types starting at CODE39 and 19 sizes,
        // whatever the file holds.
        QCOMPARE(setup.typeBox()->itemText(0), QStringLiteral("CODE39"));
        QCOMPARE(setup.typeBox()->count(), 24);
        QCOMPARE(setup.sizeBox()->count(), 19);
        setup.setFieldText(AppOpt::taitou, QStringLiteral("Mine"));
        // One Yes answers the confirmation that Default asks before it overwrites the fields.
        ui.answers = {Ui::Answer::Yes};
        setup.defaultButton()->click();
        QCOMPARE(setup.fieldText(AppOpt::PageW), QStringLiteral("10.4"));
        QCOMPARE(setup.fieldText(AppOpt::taitou), QStringLiteral("Mine"));
        // Clearing the title again makes every written value match its key's fallback text in the
        // loop below.
        setup.setFieldText(AppOpt::taitou, QString());
        QVERIFY(!QFile::exists(appOptPath()));
        setup.okButton()->click();
        QCOMPARE(setup.result(), int(QDialog::Accepted));
    }
    QCOMPARE(ui.shown[0].text, TFrm_PrintBarcodeSetup::defaultQuestion());
    QCOMPARE(ui.shown[0].title, QStringLiteral("确认"));
    QCOMPARE(ui.lastMessage(), TFrm_PrintBarcodeSetup::savedText());
    const IniFile ini(appOptPath());
    for (const OptionKey *key : allAppOptionKeys()) {
        QVERIFY2(ini.hasKey(key->sectionName(), key->keyName()), key->key);
        QCOMPARE(ini.readString(key->sectionName(), key->keyName()), key->fallbackText());
    }
    // A second dialog, opened after the first was destroyed, reads the fallbacks back from the
    // saved file.
    TFrm_PrintBarcodeSetup again(ui);
    QCOMPARE(again.fieldText(AppOpt::BcType), QStringLiteral("Code128C"));
    QCOMPARE(again.fieldText(AppOpt::RowY), QStringLiteral("16"));
    QCOMPARE(again.fieldText(AppOpt::ziti), QStringLiteral("Arial"));
}

void TstLabelWindow::setupDefaultThenCancelWritesNothing()
{
    // The file holds only PageW=5, and the dialog shows that value. The comparison at the end
    // proves that Default followed by Cancel leaves the file byte for byte as it was.
    QVERIFY_OK(writeFile(appOptPath(), "[PrintBarCode]\r\nPageW=5\r\n"));
    const QByteArray before = fileBytes(appOptPath());
    ScriptedUi ui;
    TFrm_PrintBarcodeSetup setup(ui);
    QCOMPARE(setup.fieldText(AppOpt::PageW), QStringLiteral("5"));
    ui.answers = {Ui::Answer::Yes};
    setup.defaultButton()->click();
    setup.cancelButton()->click();
    QCOMPARE(setup.result(), int(QDialog::Rejected));
    QCOMPARE(fileBytes(appOptPath()), before);
    // Answering No to the question changes no field either.
    TFrm_PrintBarcodeSetup other(ui);
    other.defaultButton()->click();
    QCOMPARE(other.fieldText(AppOpt::PageW), QStringLiteral("5"));
}

// The texts go into the file unchecked: a non-numeric page width such as "wide" is stored as
// typed.
void TstLabelWindow::setupStoresTypedTextsAsTheyAre()
{
    ScriptedUi ui;
    {
        TFrm_PrintBarcodeSetup setup(ui);
        setup.typeBox()->setCurrentText(QStringLiteral("CODE39"));
        setup.setFieldText(AppOpt::PageW, QStringLiteral("wide"));
        setup.okButton()->click();
    }
    const IniFile ini(appOptPath());
    QCOMPARE(ini.readString("PrintBarCode", "BcType"), QStringLiteral("CODE39"));
    QCOMPARE(ini.readString("PrintBarCode", "PageW"), QStringLiteral("wide"));
}

void TstLabelWindow::copiesDialogChecksPriceWithMemberPrice()
{
    // This is the option file, not AppOpt, and its section name is spelled differently. Price=0
    // but Mebprice=1, and the dialog still opens with the price box checked, because the member
    // price line brings the price line with it.
    QVERIFY_OK(writeFile(programFile(optionFileName()),
                         "[PrintBarcode]\r\nPrice=0\r\nMebprice=1\r\nguige=1\r\nShopName=0\r\n"));
    ScriptedUi ui;
    {
        TFrmBarcodeFenshu copies(ui);
        QCOMPARE(copies.copiesText(), QStringLiteral("1"));
        QVERIFY(copies.priceBox()->isChecked());
        QVERIFY(copies.memberPriceBox()->isChecked());
        QVERIFY(copies.specBox()->isChecked());
        QVERIFY(!copies.titleBox()->isChecked());
        // The title box maps to the ShopName key: checking it before Print turns ShopName=0 into 1
        // in the saved file.
        copies.titleBox()->setChecked(true);
        copies.printButton()->click();
        QCOMPARE(copies.result(), int(QDialog::Accepted));
        const LabelOptions lines = copies.lines();
        QVERIFY(lines.showPrice && lines.showMemberPrice && lines.showSpec && lines.showTitle);
    }
    const IniFile ini(programFile(optionFileName()));
    QCOMPARE(ini.readString("PrintBarcode", "Price"), QStringLiteral("1"));
    QCOMPARE(ini.readString("PrintBarcode", "ShopName"), QStringLiteral("1"));
    TFrmBarcodeFenshu again(ui);
    QVERIFY(again.priceBox()->isChecked());
    // The price line can be taken off again afterwards.
    again.priceBox()->setChecked(false);
    QVERIFY(again.memberPriceBox()->isChecked());
    QVERIFY(!again.lines().showPrice);
}

// Escape and close() both leave the dialog open; close() returns false. Only the Print button
// hides it.
void TstLabelWindow::copiesDialogLeavesOnlyByPrint()
{
    ScriptedUi ui;
    TFrmBarcodeFenshu copies(ui);
    copies.show();
    QTest::keyClick(&copies, Qt::Key_Escape);
    QVERIFY(copies.isVisible());
    QVERIFY(!copies.close());
    QVERIFY(copies.isVisible());
    copies.printButton()->click();
    QVERIFY(!copies.isVisible());
}

void TstLabelWindow::scanAddsARowEachTime()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    // Price 3.456 and a member price of 2.995 check rounding to two places below: the grid shows
    // 3.46 and 3.00.
    QVERIFY(catalogue::item(t.db(), "6901234567892", "1", "3.456"));
    QVERIFY_OK(Sql::run(t.db(), "label_test_mprice",
                        "UPDATE base_table SET Mprice = 2.995, guige = '1kg' WHERE barcode = :b",
                        {{":b", "6901234567892"}}));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    // The model tester watches every later insert, removal and data change on the print grid and
    // fails the test on any inconsistent model signal.
    QAbstractItemModelTester tester(window.printView()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Printing an empty list stops with the no-data message before any dialog opens.
    window.PrintBarcodeLabels();
    QCOMPARE(ui.lastMessage(), TFrmPrnBarCode::noDataText());
    // The same code scanned twice gives two rows, not one row with a count of 2. Each successful
    // scan clears the box.
    for (int i = 0; i < 2; ++i) {
        window.barcodeEdit()->setText(QStringLiteral("6901234567892"));
        QTest::keyClick(window.barcodeEdit(), Qt::Key_Return);
        QCOMPARE(window.barcodeEdit()->text(), QString());
    }
    // A 12-digit prefix of a stored code is not found. The text stays in the box so it can be
    // corrected.
    window.barcodeEdit()->setText(QStringLiteral("690123456789"));
    window.scanBarcode();
    QCOMPARE(ui.lastMessage(), LabelPrintList::noSuchBarcodeText());
    QCOMPARE(window.barcodeEdit()->text(), QStringLiteral("690123456789"));
    QCOMPARE(window.printList().rows().size(), 2);
    const LabelRow row = window.printList().rows().front();
    QCOMPARE(row.price, Money::parse("3.46").value());
    QCOMPARE(row.memberPrice.value(), Money::parse("3.00").value());
    QCOMPARE(row.guige, QStringLiteral("1kg"));
    QCOMPARE(window.printView()->model()->rowCount(), 2);
    QCOMPARE(window.printView()->model()->index(0, 2).data().toString(), QStringLiteral("3.46"));
    // Column 4 is Qty. Row 0 keeps 1 and row 1 becomes 2.5, so the sum label reads 1 + 2.5 = 3.5.
    QVERIFY(window.printView()->model()->setData(window.printView()->model()->index(1, 4), "2.5"));
    QCOMPARE(window.qtySumLabel()->text(), QStringLiteral("Qty: 3.5"));
    window.printView()->setCurrentIndex(window.printView()->model()->index(0, 0));
    window.deleteButton()->click();
    QCOMPARE(window.printList().rows().size(), 1);
    // The goods list adds its selected rows as well, the pseudo item among them.
    window.goodsGrid()->setCurrentRow(0);
    window.addSelected();
    QCOMPARE(window.printList().rows().size(), 2);
    QCOMPARE(catalogue::count(t.db(), "SELECT count(*) FROM base_table"), 2);
}

// Four scans are four rows in the grid, whose copies can be changed and whose rows removed.
void TstLabelWindow::fourScansShowFourRows()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    for (const char *code : {"6901234567892", "6920000000017"})
        QVERIFY(catalogue::item(t.db(), code));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    QAbstractItemModelTester tester(window.printView()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Two codes are scanned twice each, in alternating order. Repeats give separate rows, so the
    // third row again holds the first code.
    for (const char *code : {"6901234567892", "6920000000017", "6901234567892", "6920000000017"}) {
        window.barcodeEdit()->setText(QString::fromLatin1(code));
        QTest::keyClick(window.barcodeEdit(), Qt::Key_Return);
    }
    QCOMPARE(window.qtySumLabel()->text(), QStringLiteral("Qty: 4"));
    QTableView *view = window.printView();
    QCOMPARE(view->verticalHeader()->count(), 4);
    QCOMPARE(view->model()->index(2, 0).data().toString(), QStringLiteral("6901234567892"));
    // A valid visual rect shows the fourth row was laid out in the shown view, not only counted by
    // the model.
    QVERIFY(view->visualRect(view->model()->index(3, 0)).isValid());
    // The copies are typed into "Qty" in the grid.
    const QModelIndex qty = view->model()->index(1, 4);
    // Typing goes through the grid's own editor and delegate, not through setData, so the path a
    // user takes is tested.
    view->setCurrentIndex(qty);
    view->edit(qty);
    auto *editor = view->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "3");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once the key is through.
    QTRY_COMPARE(window.printList().rows().at(1).number, Money::fromInt(3));
    // With row 1 at 3 the sum is 1 + 3 + 1 + 1 = 6. Deleting row 0 moves the 3 to the top and
    // leaves 3 + 1 + 1 = 5.
    QCOMPARE(window.qtySumLabel()->text(), QStringLiteral("Qty: 6"));
    view->setCurrentIndex(view->model()->index(0, 0));
    window.deleteButton()->click();
    QCOMPARE(view->verticalHeader()->count(), 3);
    QCOMPARE(window.printList().rows().size(), 3);
    QCOMPARE(view->model()->index(0, 4).data().toString(), QStringLiteral("3"));
    QCOMPARE(window.qtySumLabel()->text(), QStringLiteral("Qty: 5"));
}

void TstLabelWindow::qtyThatIsNoNumberIsRefused_data()
{
    // Each row gives the text typed into Qty and the count expected afterwards. Exponents, commas
    // and trailing letters are all refused, leaving the count at 1.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("qty"); // the count afterwards
    QTest::newRow("letters") << "abc"
                             << "1";
    QTest::newRow("exponent") << "1e3"
                              << "1";
    QTest::newRow("comma") << "2,5"
                           << "1";
    QTest::newRow("trailing letters") << "3x"
                                      << "1";
    QTest::newRow("decimal") << "2.5"
                             << "2.5";
    QTest::newRow("whole") << "4"
                           << "4";
}

// A "Qty" typed in the grid that is no number is refused with a message, once, and the row
// keeps its count; a number is taken without a word.
void TstLabelWindow::qtyThatIsNoNumberIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, qty);
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    QVERIFY(catalogue::item(t.db(), "6901234567892"));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.barcodeEdit()->setText(QStringLiteral("6901234567892"));
    QTest::keyClick(window.barcodeEdit(), Qt::Key_Return);
    QTableView *view = window.printView();
    const QModelIndex cell = view->model()->index(0, 4);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = view->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // A row is refused exactly when its expected count differs from the typed text: "abc" expects
    // 1, "2.5" expects 2.5.
    const bool refused = qty != typed;
    if (refused)
        QTRY_COMPARE(ui.messages(), QStringList{LabelPrintList::numberRefusedText(typed)});
    // The short wait gives a second refusal message a chance to arrive, so the final count of
    // messages proves there was only one.
    QTest::qWait(50);
    // toShortest prints 2.5 and 4 without trailing zeros, so the stored number compares directly
    // with the expected text.
    QCOMPARE(window.printList().rows().at(0).number.toShortest(), qty);
    QCOMPARE(cell.data().toString(), qty);
    QCOMPARE(window.qtySumLabel()->text(), QStringLiteral("Qty: ") + qty);
    QCOMPARE(ui.messages().size(), refused ? 1 : 0);
}

// Enter in the barcode box and in the goods reaches no button of the window: with a row of the
// print list current, scans and Enter in the goods add rows and remove none.
void TstLabelWindow::enterReachesNoButton()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    for (const char *code : {"6901234567892", "6920000000017"})
        QVERIFY(catalogue::item(t.db(), code));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No button is default or autoDefault, so Return in a child widget never falls through to
    // Delete, Setting or Print.
    for (QPushButton *button :
         {window.deleteButton(), window.settingButton(), window.printButton()})
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));
    window.barcodeEdit()->setText(QStringLiteral("6901234567892"));
    QTest::keyClick(window.barcodeEdit(), Qt::Key_Return);
    // A print list row is made current before scanning. The following scans must still append
    // rows, not delete the current one.
    window.printView()->setCurrentIndex(window.printView()->model()->index(0, 0));
    for (const char *code : {"6920000000017", "6901234567892"}) {
        window.barcodeEdit()->setText(QString::fromLatin1(code));
        QTest::keyClick(window.barcodeEdit(), Qt::Key_Return);
    }
    QCOMPARE(window.printList().rows().size(), 3);
    window.goodsGrid()->setCurrentRow(2);
    // Return and Enter both add the current goods row, which is goods row 2, so the list grows
    // from 3 to 5 and the last row holds that item's code.
    QTest::keyClick(window.goodsGrid()->view(), Qt::Key_Return);
    QTest::keyClick(window.goodsGrid()->view(), Qt::Key_Enter);
    QCOMPARE(window.printList().rows().size(), 5);
    QCOMPARE(window.printList().rows().at(4).barcode, QStringLiteral("6920000000017"));
    // Return in the print list does nothing. Delete removes the current row without any question,
    // as the empty message list at the end confirms.
    QTest::keyClick(window.printView(), Qt::Key_Return);
    QCOMPARE(window.printList().rows().size(), 5);
    QVERIFY(window.isVisible());
    QTest::keyClick(window.printView(), Qt::Key_Delete);
    QCOMPARE(window.printList().rows().size(), 4);
    QVERIFY(ui.messages().isEmpty());
}

// The window opens in the barcode box, so a code scanned at once goes in. Tab from there goes
// to the buttons beside it, Print among them, and only then to the print list: a scan after a
// Tab never lands in a "Qty" cell. Every stop of the round is reached, and Shift+Tab goes back.
void TstLabelWindow::opensInTheScanBoxAndTabsPastTheList()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    QVERIFY(catalogue::item(t.db(), "6901234567892"));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus lands in the barcode box once the window is active, so typed keys reach it without a
    // click. After the scan focus stays there.
    QCOMPARE(QApplication::focusWidget(), window.barcodeEdit());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6901234567892"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.printList().rows().size(), 1);
    QCOMPARE(QApplication::focusWidget(), window.barcodeEdit());

    // The expected Tab order goes from the barcode box past the three buttons to the list, the
    // kind tree, the goods view and Add, then wraps back to the box.
    QList<QWidget *> round;
    round << window.deleteButton() << window.settingButton() << window.printButton()
          << window.printView() << window.kindTree() << window.goodsGrid()->view()
          << window.addButton() << window.barcodeEdit();
    for (QWidget *next : round) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // After the round, focus is back in the barcode box. Shift+Tab retraces the round from Add
    // (index size - 2) down to Delete (index 0).
    for (qsizetype i = round.size() - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), round.at(i));
    }
    // Print, reached by keys, answers Enter: the copies dialog of the print comes up.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Two Tabs from Delete go past Setting to Print.
    QCOMPARE(QApplication::focusWidget(), window.printButton());
    QTest::keyClick(window.printButton(), Qt::Key_Return);
    // No modal handler is queued, so the copies dialog is recorded as shown and the print goes no
    // further. The list is left as it was.
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown.last().kind, QStringLiteral("modal"));
    QCOMPARE(ui.shown.last().text, QStringLiteral("FrmBarcodeFenshu"));
    QCOMPARE(window.printList().rows().size(), 1);
}

void TstLabelWindow::printBuildsWhatTheDialogsSay()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    QVERIFY(catalogue::item(t.db(), "6901234567892"));
    QVERIFY(catalogue::item(t.db(), "12345678"));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    // With no AppOpt file the window takes the defaults silently: three columns, as
    // badSettingsKeepThoseInForce shows.
    window.LoadPrintSettings();
    QVERIFY(ui.messages().isEmpty()); // no AppOpt.ini: the defaults
    qint64 pages = -1;
    QString pdf = m_dir.filePath(QStringLiteral("window.pdf"));
    // Checked once the print is back.
    Status previewed;
    // The previewer runs in place of a real preview. A PDF is written only if the painter reports
    // it prepared, so a preview shown too early turns into a failed Status.
    window.setPreviewer([&](const LabelPainter &painter) {
        pages = painter.pages().pageCount();
        if (painter.prepared())
            previewed = painter.writePdf(pdf);
        else
            previewed = fail(QStringLiteral("The labels were shown before they were prepared."));
    });
    for (const char *barcode : {"6901234567892", "12345678"}) {
        window.barcodeEdit()->setText(QString::fromLatin1(barcode));
        window.scanBarcode();
    }
    // The member price line (and the price line it brings) runs past a 19 mm label: the print
    // says so first, and a No prints nothing.
    ui.modalHandlers = {copiesAnswer(QStringLiteral(" 4 "), true)};
    window.printButton()->click();
    QCOMPARE(pages, qint64(-1));
    QCOMPARE(ui.shown.back().kind, QStringLiteral("ask"));
    QCOMPARE(ui.shown.back().text, LabelPainter::linesPastThePageText(19, {"VIP PRICE"}));
    // The first click used up its handler, so both the handler and a Yes answer are queued again
    // before the second click.
    ui.modalHandlers = {copiesAnswer(QStringLiteral(" 4 "), true)};
    ui.answers = {Ui::Answer::Yes};
    window.printButton()->click();
    QVERIFY_OK(previewed);
    // Two items at 4 copies each make 8 labels. At 3 columns that is ceil(8 / 3) = 3 pages.
    QCOMPARE(pages, qint64(3)); // 8 labels, 3 a page
    QVERIFY(QFile::exists(pdf));
    QVERIFY(ui.messages().isEmpty());
    // Printing leaves the print list untouched, so the same labels can be printed again.
    QCOMPARE(window.printList().rows().size(), 2);
}

void TstLabelWindow::printStopsBeforeBuilding_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("appOpt");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("message");
    // Each engine gets three failures: copies that are not a whole number, Lanshu=0 columns, and
    // an EAN-8 type for a 13-digit code.
    for (const QString &engine : TestDatabase::engines()) {
        const QByteArray e = engine.toLatin1();
        QTest::addRow("%s copies not whole", e.data())
            << engine << QByteArray() << "two" << TFrmPrnBarCode::copiesNotWholeText("two");
        QTest::addRow("%s columns below 1", e.data())
            << engine << QByteArray("[PrintBarCode]\r\nLanshu=0\r\n") << "1"
            << LabelLayout::columnsBelowOneText();
        QTest::addRow("%s unencodable", e.data())
            << engine << QByteArray("[PrintBarCode]\r\nBcType=CodeEAN8\r\n") << "1"
            << "The barcode \"6901234567892\" cannot be printed as EAN-8 (CodeEAN8)";
    }
}

void TstLabelWindow::printStopsBeforeBuilding()
{
    QFETCH(QString, engine);
    QFETCH(QByteArray, appOpt);
    QFETCH(QString, copies);
    QFETCH(QString, message);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    // An empty appOpt leaves the folder without an AppOpt file, so only the copies text is wrong
    // in that row.
    if (!appOpt.isEmpty())
        QVERIFY_OK(writeFile(appOptPath(), appOpt));
    QVERIFY(catalogue::item(t.db(), "6901234567892"));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    window.LoadPrintSettings();
    QVERIFY(ui.messages().isEmpty());
    bool previewed = false;
    window.setPreviewer([&](const LabelPainter &) { previewed = true; });
    window.barcodeEdit()->setText(QStringLiteral("6901234567892"));
    window.scanBarcode();
    ui.modalHandlers = {copiesAnswer(copies)};
    window.PrintBarcodeLabels();
    QVERIFY(!previewed);
    // startsWith is used because the stored message may carry more text after the expected one.
    QVERIFY2(ui.lastMessage().startsWith(message), qPrintable(ui.lastMessage()));
}

void TstLabelWindow::manyLabelsAskFirst()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    QVERIFY(catalogue::item(t.db(), "12345678"));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    // The previewer records only the label count, so the test needs no real preview or printing.
    qint64 labels = 0;
    window.setPreviewer(
        [&](const LabelPainter &painter) { labels = painter.pages().labelCount(); });
    window.barcodeEdit()->setText(QStringLiteral("12345678"));
    window.scanBarcode();
    // 5000 copies of one item print with no question: only the copies dialog is shown.
    ui.modalHandlers = {copiesAnswer(QStringLiteral("5000"))};
    window.PrintBarcodeLabels();
    QCOMPARE(labels, qint64(5000));
    QVERIFY(ui.shown.size() == 1); // the copies dialog, no question
    // 100000 copies ask first. With no answer queued nothing is previewed, and labels stays 0.
    ui.modalHandlers = {copiesAnswer(QStringLiteral("100000"))};
    labels = 0;
    window.PrintBarcodeLabels();
    QCOMPARE(ui.shown.back().kind, QStringLiteral("ask"));
    QCOMPARE(ui.shown.back().text, TFrmPrnBarCode::manyLabelsText(100000));
    QCOMPARE(labels, qint64(0));
    ui.modalHandlers = {copiesAnswer(QStringLiteral("100000"))};
    ui.answers = {Ui::Answer::Yes};
    window.PrintBarcodeLabels();
    QCOMPARE(labels, qint64(100000));
}

void TstLabelWindow::previewOfALargePrintShowsOnePageAtATime()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    QVERIFY(catalogue::item(t.db(), "12345678"));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    window.barcodeEdit()->setText(QStringLiteral("12345678"));
    window.scanBarcode();
    bool small = false;
    // A 2-copy print gets the standard QPrintPreviewDialog, which the second handler records and
    // rejects.
    ui.modalHandlers = {copiesAnswer(QStringLiteral("2")), [&small](QDialog &dialog) {
                            small = qobject_cast<QPrintPreviewDialog *>(&dialog) != nullptr;
                            return int(QDialog::Rejected);
                        }};
    window.PrintBarcodeLabels();
    QVERIFY(small);

    const QString pdf = m_dir.filePath(QStringLiteral("large.pdf"));
    ui.answers = {Ui::Answer::Yes};
    // The save prompt gets the name "large", and the PDF is expected as "large.pdf", so the suffix
    // is added to the chosen name.
    ui.fileNames = {m_dir.filePath(QStringLiteral("large"))};
    int inkOfLastPage = 0;
    int lastPageOffered = -1;
    // 6000 copies at 3 a page gives 6000 / 3 = 2000 pages. The large print opens the label preview
    // instead, and it offers exactly that many pages in its page box.
    ui.modalHandlers = {copiesAnswer(QStringLiteral("6000")), [&](QDialog &dialog) {
                            auto *preview = qobject_cast<TLabelPreview *>(&dialog);
                            if (!preview)
                                return int(QDialog::Rejected);
                            lastPageOffered = preview->pageBox()->maximum();
                            preview->pageBox()->setValue(2000);
                            const QImage page = preview->pageView()->pixmap().toImage();
                            // Counts pixels darker than mid-grey on page 2000. More than 500 shows
                            // that the last page is drawn with labels on it.
                            for (int y = 0; y < page.height(); ++y) {
                                for (int x = 0; x < page.width(); ++x)
                                    inkOfLastPage += qGray(page.pixel(x, y)) < 128;
                            }
                            preview->pdfButton()->click();
                            return int(QDialog::Accepted);
                        }};
    window.PrintBarcodeLabels();
    // Both queued handlers were used: the copies dialog and the label preview.
    QVERIFY(ui.modalHandlers.isEmpty());
    QCOMPARE(lastPageOffered, 2000);
    QCOMPARE(ui.shown.back().kind, QStringLiteral("save"));
    QVERIFY(inkOfLastPage > 500);
    QVERIFY(QFile::exists(pdf));
    // A PDF of 2000 pages is expected to pass 100000 bytes; anything much smaller means the pages
    // were not all written.
    QVERIFY(QFileInfo(pdf).size() > 100000);
}

void TstLabelWindow::badSettingsKeepThoseInForce()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    // Before any file is read the window holds three columns.
    QCOMPARE(window.settings().columns, 3);
    QVERIFY_OK(writeFile(appOptPath(), "[PrintBarCode]\r\nLanshu=2\r\nPageW=5\r\n"));
    window.LoadPrintSettings();
    QCOMPARE(window.settings().columns, 2);
    // PageW=5 becomes 50: the file gives centimetres and the settings hold tenths of them.
    QCOMPARE(window.settings().pageWidthMm, 50);
    QVERIFY_OK(
        writeFile(appOptPath(), "[PrintBarCode]\r\nPageW=7\r\nLanshu=4\r\nLanJu=narrow\r\n"));
    window.LoadPrintSettings();
    QCOMPARE(ui.lastMessage(), LabelSettingsFile::readErrorText());
    // Not even the values read before the bad one are taken.
    QCOMPARE(window.settings().pageWidthMm, 50);
    QCOMPARE(window.settings().columns, 2);
}

void TstLabelWindow::settingButtonReloadsInTenths()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    // The Yes answers the question that Default asks inside the handler below.
    ui.answers = {Ui::Answer::Yes};
    ui.modalHandlers = {[](QDialog &dialog) {
        auto *setup = qobject_cast<TFrm_PrintBarcodeSetup *>(&dialog);
        if (!setup)
            return int(QDialog::Rejected);
        setup->defaultButton()->click();
        // Values are converted to tenths after saving: 1.25 gives 12, 1.35 gives 14, 5.55 gives 56
        // and 0.25 gives 2, as the assertions below pin them.
        setup->setFieldText(AppOpt::PageW, QStringLiteral("1.25"));
        setup->setFieldText(AppOpt::PageH, QStringLiteral("1.35"));
        setup->setFieldText(AppOpt::LanJu, QStringLiteral("5.55"));
        setup->setFieldText(AppOpt::BarcodeH, QStringLiteral("0.25"));
        setup->okButton()->click();
        return setup->result();
    }};
    window.settingButton()->click();
    QCOMPARE(ui.shown.front().text, QStringLiteral("Frm_PrintBarcodeSetup"));
    QCOMPARE(window.settings().pageWidthMm, 12);
    QCOMPARE(window.settings().pageHeightMm, 14);
    QCOMPARE(window.settings().columnPitch, 56);
    QCOMPARE(window.settings().barHeight, 2);
    // A dialog closed without saving still reloads: the file changed meanwhile is read.
    QVERIFY_OK(writeFile(appOptPath(), "[PrintBarCode]\r\nLanshu=1\r\n"));
    window.settingButton()->click();
    QCOMPARE(window.settings().columns, 1);
    QCOMPARE(window.settings().pageWidthMm, 104);
}

// The print list's columns in order with their titles, formats and alignments; the cells follow
// them, only "Qty" takes a typed count, and the widths hold a typical code, name and price.
void TstLabelWindow::printListShowsItsColumns()
{
    // Each entry lists a column's field, title, display format and alignment. Only the two money
    // columns use the 0.00 format.
    QCOMPARE(describedColumns(LabelPrintList::columns()),
             QStringList({"barcode|Barcode||0|", "goodsname|Description||0|",
                          "price|Price|0.00|0||right", "memberPrice|VIP Price|0.00|0||right",
                          "number|Qty||0||right"}));
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    setProgramFolder(m_dir.path());
    QVERIFY(catalogue::item(t.db(), "6901234567892", "1", "3.456"));
    QVERIFY(catalogue::item(t.db(), "6920000000017", "1", "12"));
    QVERIFY_OK(Sql::run(t.db(), "label_test_mprice",
                        "UPDATE base_table SET Mprice = 2.995 WHERE barcode = :b",
                        {{":b", "6901234567892"}}));
    // A NULL member price shows as an empty VIP Price cell, not as 0.00.
    QVERIFY_OK(Sql::run(t.db(), "label_test_no_mprice",
                        "UPDATE base_table SET Mprice = NULL WHERE barcode = :b",
                        {{":b", "6920000000017"}}));
    ScriptedUi ui;
    TFrmPrnBarCode window(ui, t.db());
    QVERIFY(window.openWindow());
    for (const char *code : {"6901234567892", "6920000000017"}) {
        window.barcodeEdit()->setText(QString::fromLatin1(code));
        window.scanBarcode();
    }
    QTableView *view = window.printView();
    const QAbstractItemModel *model = view->model();
    QStringList titles;
    QList<int> alignments;
    QList<bool> editable;
    for (int column = 0; column < model->columnCount(); ++column) {
        titles << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        alignments << model->index(0, column).data(Qt::TextAlignmentRole).toInt();
        editable << model->flags(model->index(0, column)).testFlag(Qt::ItemIsEditable);
    }
    QCOMPARE(titles, QStringList({"Barcode", "Description", "Price", "VIP Price", "Qty"}));
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    // Text columns align left and the number columns align right, each centred vertically.
    QCOMPARE(alignments, QList<int>({left, left, right, right, right}));
    QCOMPARE(editable, QList<bool>({false, false, false, false, true}));
    const auto rowTexts = [model](int row, int role) {
        QStringList texts;
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data(role).toString();
        return texts;
    };
    const QString name = window.printList().rows().at(0).goodsname;
    QCOMPARE(rowTexts(0, Qt::DisplayRole),
             QStringList({"6901234567892", name, "3.46", "3.00", "1"}));
    // The edit role gives the same texts as the display role, so an editor opens on what the cell
    // shows.
    QCOMPARE(rowTexts(0, Qt::EditRole), rowTexts(0, Qt::DisplayRole));
    QCOMPARE(rowTexts(1, Qt::DisplayRole).mid(2), QStringList({"12.00", "", "1"}));
    // Qty accepts 2.5 through setData and shows it as 2.5, without padding to two places.
    QVERIFY(view->model()->setData(view->model()->index(1, 4), "2.5"));
    QCOMPARE(model->index(1, 4).data().toString(), QStringLiteral("2.5"));

    const QFontMetrics metrics = window.fontMetrics();
    // Column widths hold a 14-digit code plus 12, a 20-character name, and "VIP Price" plus 16.
    // The first two grow to the widest value shown if that is wider.
    QCOMPARE(view->columnWidth(0),
             qMax(metrics.horizontalAdvance(QStringLiteral("00000000000000")) + 12,
                  ShopGrid::valuesWidth(view, 0)));
    QCOMPARE(view->columnWidth(1), qMax(metrics.horizontalAdvance(QString(20, QLatin1Char('n'))),
                                        ShopGrid::valuesWidth(view, 1)));
    for (const int column : {2, 3})
        QCOMPARE(view->columnWidth(column),
                 metrics.horizontalAdvance(QStringLiteral("VIP Price")) + 16);
}

QTEST_MAIN(TstLabelWindow)
#include "tst_labelwindow.moc"
