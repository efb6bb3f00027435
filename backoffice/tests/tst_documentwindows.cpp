/*
 * Tests the back-office stock-document windows against throw-away databases, many of them once per
 * database engine through the data-driven rows. Each test seeds a TestDatabase through the
 * catalogue helpers, then opens a window with a ScriptedUi. The ScriptedUi answers modal dialogs
 * through the modalHandlers queued in the order the dialogs are expected, yes/no questions through
 * queued answers, and file pickers through queued file names, and it records every message shown.
 * Results are read back through GridProbe, direct SQL counts, exported workbooks and printed PDFs.
 * Menu commands, list keys (F2 to F5), editor keys (F6, F7, F12, Tab, Escape), rights and masking,
 * unit conversion, import and the supplier editor are each covered separately.
 */
#include "backoffice/stockdocuments.h"
#include "backoffice/tests/catalogue.h"
#include "backoffice/ui/documentdialogs.h"
#include "backoffice/ui/documentprint.h"
#include "backoffice/ui/registerbackoffice.h"
#include "backoffice/ui/tform_inproductm.h"
#include "backoffice/ui/tform_inpsalve.h"
#include "backoffice/ui/tfrm_jinhuo.h"
#include "backoffice/ui/tfrm_suppliers.h"
#include "core/dateformats.h"
#include "core/programfolder.h"
#include "core/tests/support/gridprobe.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/datebox.h"
#include "core/ui/editgrid.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tfrm_select_yima.h"
#include "core/ui/tmainform.h"
#include "core/xlsx/xlsxreader.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

// Login used where a test grants rights explicitly through catalogue::userWith. The tests that do
// not check rights open their windows as "1".
const QString kUser = "2";

QString shippedFolder()
{
    // SHOPDESK_BIN_DIR, when set, points at the shipped files. Otherwise they are looked for in
    // ../bin next to the test executable; the print test copies jinhuo.html from there.
    const QString bin = qEnvironmentVariable("SHOPDESK_BIN_DIR");
    return bin.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : bin;
}

QString pdfText(const QString &file)
{
    QProcess pdftotext;
    // -layout keeps each table row on one text line; "-" sends the text to standard output instead
    // of a file.
    pdftotext.start("pdftotext", {"-layout", file, "-"});
    // On a timeout the text is empty, so every "present" check fails while the "absent" checks
    // still pass.
    if (!pdftotext.waitForFinished(30000))
        return {};
    // Runs of spaces and no-break spaces from the layout padding become one space, so expected
    // text such as "Date: " matches however wide the columns were.
    static const QRegularExpression blanks(QStringLiteral("[ \u00a0]+"));
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).replace(blanks, " ");
}

// Answers the quantity dialog with a count.
std::function<int(QDialog &)> quantity(const QString &count)
{
    // Any dialog other than the quantity dialog is refused, so a handler queued for the count
    // cannot fill in the wrong dialog.
    return [count](QDialog &dialog) {
        auto *q = qobject_cast<TfrmPurcharQty *>(&dialog);
        if (!q)
            return int(QDialog::Rejected);
        q->edit()->setText(count);
        q->accept();
        return int(QDialog::Accepted);
    };
}

int documents(const QSqlDatabase &db)
{
    // Counts document heads only; their lines are in InProduct_Salve.
    return catalogue::count(db, "SELECT COUNT(*) FROM InProduct");
}

// A document-line workbook of one line: item 6901, cost 1.25, quantity 8.
lxw_error writeOneLineWorkbook(const QString &path)
{
    // Row 0 holds the column heads and row 1 the one line. The barcode is written as a string so
    // it stays text, and description and unit are left blank.
    lxw_workbook *book = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const char *head[] = {"Barcode", "Description", "Unit", "Cost Price", "Quantity"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), head[c], nullptr);
    worksheet_write_string(sheet, 1, 0, "6901", nullptr);
    worksheet_write_number(sheet, 1, 3, 1.25, nullptr);
    worksheet_write_number(sheet, 1, 4, 8, nullptr);
    // workbook_close writes the file and returns the library's status; the callers expect
    // LXW_NO_ERROR.
    return workbook_close(book);
}

} // namespace

class TstDocumentWindows : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a menu command id, the one right that enables it, and the exact title of the
    // first dialog it opens (including the double space in the damaged-goods title).
    void menuItemsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("title");
        QTest::newRow("purchase") << "PurchaseOrder" << 202 << "Purchase List";
        QTest::newRow("damaged") << "DamagedGoods" << 90106 << "Damaged goods  List";
        QTest::newRow("initial") << "StockInitial" << 401 << "Stock initial";
        QTest::newRow("return") << "ReturnPurchase" << 415 << "Return purchase List";
        QTest::newRow("wholesale") << "Wholesale" << 413 << "Wholesale List";
        QTest::newRow("wholesale return") << "WholesaleReturn" << 414 << "Sales return";
        QTest::newRow("received") << "ReceivedStock" << 416 << "Received Stock List";
        QTest::newRow("delivery") << "DeliveryStock" << 417 << "Delivery Stock List";
        QTest::newRow("suppliers") << "Suppliers" << 90102 << "Suppliers";
        QTest::newRow("purchase detail") << "PurchaseDetail" << 90107 << "Purchase detail";
        QTest::newRow("shipment detail") << "DeliveryDetail" << 90108 << "Delivery detail";
        QTest::newRow("return detail") << "WholesaleReturnDetail" << 420 << "Sales return detail";
        QTest::newRow("delivery summary") << "DeliverySummary" << 422 << "Stock delivery summary";
    }
    void menuItemsOpenTheirWindows()
    {
        QFETCH(QString, id);
        QFETCH(int, right);
        QFETCH(QString, title);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // kUser gets exactly the one right of the row, so the test shows that this right alone is
        // enough.
        QVERIFY_OK(catalogue::userWith(t.db(), kUser, {right}));
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        // The login is set before registerBackOffice so the actions are enabled according to this
        // user's rights.
        form.session().LoginUser = kUser;
        registerBackOffice(form);
        QVERIFY(form.action(id)->isEnabled());
        // The large button repeats "Purchase Order".
        QVERIFY(form.largeButton("Purchase")->isEnabled());
        QString shown;
        // Records the title and rejects, so runCommand returns without anything being edited.
        ui.modalHandlers << [&](QDialog &dialog) {
            shown = dialog.windowTitle();
            return int(QDialog::Rejected);
        };
        form.runCommand(id);
        QCOMPARE(shown, title);
        // Without the item's right nothing opens.
        QVERIFY_OK(
            Sql::run(t.db(), "revoke", "DELETE FROM Access WHERE WorkeName = :u", {{":u", kUser}}));
        shown.clear();
        form.runCommand(id);
        QVERIFY(shown.isEmpty());
        QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
    }

    // Per engine: no right, each of the two rights alone, and both. Only the last row opens the
    // editor, and it gives no message.
    void modifyNeedsBothRights_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("opened");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toLatin1();
            QTest::newRow(e + " none")
                << engine << QList<int>{} << QStringList{"Permission denied!"} << false;
            QTest::newRow(e + " 20202 only")
                << engine << QList<int>{20202} << QStringList{"Permission denied!"} << false;
            QTest::newRow(e + " kind right only")
                << engine << QList<int>{41506} << QStringList{"Permission denied!"} << false;
            QTest::newRow(e + " both")
                << engine << QList<int>{20202, 41506} << QStringList{} << true;
        }
    }
    void modifyNeedsBothRights()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, rights);
        QFETCH(QStringList, messages);
        QFETCH(bool, opened);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(catalogue::userWith(t.db(), kUser, rights));
        QVERIFY(catalogue::item(t.db(), "6901"));
        QVERIFY_OK(CatalogueBuilder(t.db()).document("PR0001", 5, QDate(2026, 3, 1), "6901", 1, 1));
        ScriptedUi ui;
        TForm_InProductM list(t.dm(), ui, kUser, 5);
        QVERIFY(list.openWindow());
        QCOMPARE(list.windowTitle(), QStringLiteral("Return purchase List"));
        QString editorTitle;
        // The editor title is recorded only if a dialog opens, so an empty title means F3 was
        // refused.
        ui.modalHandlers << [&](QDialog &dialog) {
            editorTitle = dialog.windowTitle();
            dialog.reject();
            return int(QDialog::Rejected);
        };
        list.runKey(Qt::Key_F3);
        QCOMPARE(ui.messages(), messages);
        QCOMPARE(editorTitle, opened ? QStringLiteral("Return purchase detail") : QString());
    }

    void emptyListDoesNothing()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        // With no rows, F3 (modify) and F4 (delete) must show nothing at all, neither a message
        // nor a question.
        TForm_InProductM list(t.dm(), ui, "1", 3);
        QVERIFY(list.openWindow());
        list.runKey(Qt::Key_F3);
        list.runKey(Qt::Key_F4);
        QVERIFY(ui.shown.isEmpty());
    }

    void newDocumentIsLocatedById_data() { TestDatabase::addEngineRows(); }
    void newDocumentIsLocatedById()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        CatalogueBuilder b(t.db());
        // Dated later than the new one will be: an order by date would put the new one first.
        const QDate later = QDate::currentDate().addDays(30);
        // Both seeded documents are dated 30 days ahead, so they sort after anything dated today.
        // The new one must still end up current, which only a lookup by id achieves.
        QVERIFY_OK(b.document("RS0001", 8, later, "6901", 1, 1));
        QVERIFY_OK(b.document("RS0002", 8, later, "6901", 1, 1));
        ScriptedUi ui;
        TForm_InProductM list(t.dm(), ui, "1", 8);
        QVERIFY(list.openWindow());
        // The period runs from yesterday to the later date, so the filter keeps the seeded
        // documents as well as one dated today.
        QVERIFY(list.filterPeriod(QDate::currentDate().addDays(-1), later));
        qlonglong made = 0;
        ui.modalHandlers << [&](QDialog &dialog) {
            // The editor has its id once it is open, so it is read before rejecting. The cast
            // assumes F2 opens a TForm_InPSalve.
            made = static_cast<TForm_InPSalve &>(dialog).DocId;
            dialog.reject();
            return int(QDialog::Rejected);
        };
        list.runKey(Qt::Key_F2);
        QVERIFY(made != 0);
        // Two seeded documents plus the new one make 3 rows. The current row must carry the new
        // id, numbered after RS0001 and RS0002.
        QCOMPARE(list.model()->totalRows(), 3);
        QCOMPARE(list.model()->rawValue(list.grid()->currentRow(), "Inpid").toLongLong(), made);
        QCOMPARE(GridProbe(*list.model()).cell(list.grid()->currentRow(), "No."),
                 QStringLiteral("RS0003"));
    }

    void deleteAsksAndTakesTheWholeDocument_data() { TestDatabase::addEngineRows(); }
    void deleteAsksAndTakesTheWholeDocument()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QVERIFY_OK(CatalogueBuilder(t.db()).document("SS0001", 3, QDate(2026, 3, 1), "6901", 1, 1));
        ScriptedUi ui;
        TForm_InProductM list(t.dm(), ui, "1", 3);
        QVERIFY(list.openWindow());
        // The first F4 is answered No and must keep the document; the second is answered Yes and
        // must delete it.
        ui.answers << Ui::Answer::No << Ui::Answer::Yes;
        list.runKey(Qt::Key_F4);
        QCOMPARE(documents(t.db()), 1);
        list.runKey(Qt::Key_F4);
        // The question checked is the first one shown, from the declined F4; both F4 presses ask
        // the same question.
        QCOMPARE(ui.shown.at(0).text, StockDocumentTexts::deleteQuestion());
        QCOMPARE(ui.shown.at(0).title, StockDocumentTexts::warningTitle());
        QCOMPARE(documents(t.db()), 0);
        // Deleting a document also removes its lines, not just the head.
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve"), 0);
        QVERIFY(list.grid()->isEmpty());
    }

    void periodFilterKeepsItsKind_data() { TestDatabase::addEngineRows(); }
    void periodFilterKeepsItsKind()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        CatalogueBuilder b(t.db());
        QVERIFY_OK(b.document("PR0001", 5, QDate(2026, 3, 1), "6901", 1, 1));
        QVERIFY_OK(b.document("PR0002", 5, QDate(2026, 3, 31), "6901", 1, 1));
        QVERIFY_OK(b.document("PR0003", 5, QDate(2026, 4, 1), "6901", 1, 1));
        QVERIFY_OK(b.document("SS0001", 3, QDate(2026, 3, 5), "6901", 1, 1));
        ScriptedUi ui;
        TForm_InProductM list(t.dm(), ui, "1", 5);
        QVERIFY(list.openWindow());
        // Sets the DateBox named DateTimePicker1 to 1 March and every other DateBox to 31 March.
        // It then presses BitBtn1 and passes the dialog's own result back.
        ui.modalHandlers << [](QDialog &dialog) {
            auto &range = static_cast<TForm_selectOption &>(dialog);
            auto edits = range.findChildren<DateBox *>();
            for (DateBox *edit : edits) {
                edit->setDate(edit->objectName() == QLatin1String("DateTimePicker1")
                                  ? QDate(2026, 3, 1)
                                  : QDate(2026, 3, 31));
            }
            range.findChild<QPushButton *>("BitBtn1")->click();
            return range.result();
        };
        list.runKey(Qt::Key_F5);
        const GridProbe probe(*list.model());
        // PR0001 and PR0002 fall on the range's ends, so both ends count. PR0003 falls in April
        // and is left out. SS0001 is inside the range but of kind 3, so the filter keeps the
        // list's kind.
        QCOMPARE(probe.rows(), 2);
        QCOMPARE(probe.cell(0, "No."), QStringLiteral("PR0001"));
        QCOMPARE(probe.cell(1, "No."), QStringLiteral("PR0002"));
    }

    void scannedLineWithMaskedCost_data() { TestDatabase::addEngineRows(); }
    void scannedLineWithMaskedCost()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // kUser gets only right 20208. With it the editor masks cost but not totals, as the next
        // two checks require.
        QVERIFY_OK(catalogue::userWith(t.db(), kUser, {20208}));
        CatalogueItem tea;
        tea.barcode = "6901";
        tea.goodsname = "Tea";
        tea.INprice = 2.5;
        QVERIFY_OK(CatalogueBuilder(t.db()).item(tea));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, kUser, 1);
        QVERIFY(editor.openWindow());
        QVERIFY(editor.HideCost());
        QVERIFY(!editor.HideTotal());
        QCOMPARE(editor.numberEdit()->text(), QStringLiteral("PO0001"));
        // Two handlers for two scans: the first scan is given 4, the second 0.
        ui.modalHandlers << quantity("4") << quantity("0");
        editor.scanEdit()->setText("6901");
        editor.scan();
        // A quantity of 0 is no quantity a line may hold.
        editor.scanEdit()->setText("6901");
        editor.scan();
        // Only the 0 gives a message; the first scan of 4 stored its line silently.
        QCOMPARE(ui.messages(), QStringList{StockDocumentTexts::quantityError()});
        // An unknown code leaves no line behind.
        editor.scanEdit()->setText("nothing");
        editor.scan();
        QCOMPARE(ui.lastMessage(), StockDocumentTexts::notFound());
        const GridProbe probe(*editor.model(), editor.grid());
        // One line survives: 4 at the real cost of 2.5, so 4 × 2.5 = 10.00 is shown even though
        // the cost itself reads "***".
        QCOMPARE(probe.rows(), 1);
        QCOMPARE(probe.cell(0, "Cost"), QStringLiteral("***"));
        QCOMPARE(probe.cell(0, "Total"), QStringLiteral("10.00"));
        QCOMPARE(probe.footer("Cost"), QStringLiteral("***"));
        QCOMPARE(probe.footer("Total"), QStringLiteral("10.00"));
        // The database holds the real price 2.5, not the mask.
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve WHERE INprice = "
                                          "2.5 AND InNumber = 4"),
                 1);
        // The export carries the grid as shown: the masked cost stays masked.
        QTemporaryDir dir;
        // The name is given without an extension; the export adds .xlsx, the file read back below.
        ui.fileNames << dir.filePath("lines");
        editor.runKey(Qt::Key_F7);
        auto sheet = XlsxReader::readSheet(dir.filePath("lines.xlsx"));
        QVERIFY_OK(sheet);
        // Column 3 is the cost and column 5 the total. The cost stays masked in the file while the
        // total carries the number 10.
        QCOMPARE(sheet.value().cell(0, 3), QStringLiteral("Cost"));
        QCOMPARE(sheet.value().cell(1, 3), QStringLiteral("***"));
        QCOMPARE(sheet.value().cell(1, 5).toDouble(), 10.0);
        // Changing the quantity of a masked line keeps its stored price.
        editor.grid()->setCurrentRow(0);
        // Opens the line for editing. Only the quantity is changed, and the masked cost shown must
        // not replace the stored 2.5 when the line is saved.
        editor.modifyRow();
        EditGridModel *lines = editor.editModel();
        QVERIFY(lines->isEditing());
        QVERIFY(lines->setData(lines->index(0, lines->columnOf("InNumber")), "6"));
        QVERIFY(editor.saveLine());
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve WHERE INprice = "
                                          "2.5 AND InNumber = 6"),
                 1);
    }

    // A quantity whose line amount leaves the money range is refused by the quantity dialog and
    // by the grid's cell, with the same message; the editing line never shows "NaN".
    void amountPastTheRangeIsRefused_data() { TestDatabase::addEngineRows(); }
    void amountPastTheRangeIsRefused()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        CatalogueItem tea;
        tea.barcode = "6901";
        tea.goodsname = "Tea";
        tea.INprice = 2;
        QVERIFY_OK(CatalogueBuilder(t.db()).item(tea));
        // With a cost of 2 this quantity gives a line amount of 18,000,000,000,000, beyond what a
        // line amount may hold.
        const QString huge = "9000000000000";
        const QString refusal = StockDocumentTexts::amountTooLarge("2", huge);
        ScriptedUi ui;
        {
            // The dialog on its own: done(Accepted) with the huge count must keep it open with the
            // refusal, and with 4 it must close.
            TfrmPurcharQty dialog(ui);
            dialog.setPrice("2");
            dialog.show();
            dialog.edit()->setText(huge);
            dialog.done(QDialog::Accepted);
            QVERIFY(dialog.isVisible());
            QCOMPARE(ui.lastMessage(), refusal);
            dialog.edit()->setText("4");
            dialog.done(QDialog::Accepted);
            QVERIFY(!dialog.isVisible());
        }
        TForm_InPSalve editor(t.dm(), ui, "1", 1);
        QVERIFY(editor.openWindow());
        // The same count through a scan must be refused with the same text, and nothing is stored.
        ui.modalHandlers << quantity(huge);
        editor.scanEdit()->setText("6901");
        editor.scan();
        QCOMPARE(ui.lastMessage(), refusal);
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve"), 0);
        EditGridModel *lines = editor.editModel();
        // The line left open by the refused scan must not show NaN for its amount.
        QVERIFY(!lines->data(lines->index(lines->editRow(), lines->columnOf("Amt")))
                     .toString()
                     .contains("NaN"));
        // The refused line is cancelled before the next scan, so the next scan starts a new line.
        editor.editGrid()->cancel();
        ui.modalHandlers << quantity("4");
        editor.scanEdit()->setText("6901");
        editor.scan();
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve"), 1);
        editor.grid()->setCurrentRow(0);
        editor.modifyRow();
        // The cell takes the huge quantity but leaves the amount empty. Saving is then refused,
        // and the stored line keeps quantity 4.
        QVERIFY(lines->setData(lines->index(0, lines->columnOf("InNumber")), huge));
        QCOMPARE(lines->data(lines->index(0, lines->columnOf("Amt"))).toString(), QString());
        QVERIFY(!editor.saveLine());
        QCOMPARE(ui.lastMessage(), refusal);
        QCOMPARE(
            catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve WHERE InNumber = 4"), 1);
        editor.editGrid()->cancel();
        const GridProbe probe(*editor.model(), editor.grid());
        // 4 × 2 = 8.00: the cancelled edit left the footer at the stored amount.
        QCOMPARE(probe.footer("Total"), QStringLiteral("8.00"));
    }

    void cancelledCountAndEscapeLeaveNoLine()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, "1", 1);
        QVERIFY(editor.openWindow());
        // The window must really be shown and active for the focus checks and key clicks below to
        // go through.
        QVERIFY(xkeys::showActive(editor));
        QLineEdit *scan = editor.scanEdit();
        QCOMPARE(QApplication::focusWidget(), scan);
        const auto lines = [&t] {
            return catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve");
        };
        // The count dialog cancelled (unscripted): no line, nothing to say, the scan box ready.
        scan->setText("6901");
        // Return in the scan box scans. With no handler queued, the count dialog ends cancelled.
        QTest::keyClick(scan, Qt::Key_Return);
        QVERIFY(!editor.lineOpen());
        QCOMPARE(editor.editModel()->rowCount(), 0);
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('|')));
        QCOMPARE(QApplication::focusWidget(), scan);
        // A count of 0 confirmed is a wrong quantity: said, and the line kept to be mended.
        ui.modalHandlers << quantity("0");
        // Count 0 gives the quantity error and leaves the line open for correction.
        scan->setText("6901");
        QTest::keyClick(scan, Qt::Key_Return);
        QCOMPARE(ui.messages(), QStringList{StockDocumentTexts::quantityError()});
        QVERIFY(editor.lineOpen());
        // F12 with a wrong line open must not close the window; it adds exactly one message,
        // making 2.
        QTest::keyClick(scan, Qt::Key_F12);
        QVERIFY(editor.isVisible());
        QCOMPARE(ui.messages().size(), 2);
        // Escape takes the line back; the window stays, and leaves on the next Escape.
        QTest::keyClick(scan, Qt::Key_Escape);
        // The first Escape only drops the open line and returns focus to the scan box, with no new
        // message.
        QVERIFY(!editor.lineOpen());
        QVERIFY(editor.isVisible());
        QCOMPARE(QApplication::focusWidget(), scan);
        QCOMPARE(ui.messages().size(), 2);
        // The second Escape closes the window as rejected. The dropped line was never stored, so
        // no lines remain.
        QTest::keyClick(scan, Qt::Key_Escape);
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(ui.messages().size(), 2);
        QCOMPARE(lines(), 0);
    }

    void tabReachesTheHeadAroundTheLines()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QVERIFY_OK(CatalogueBuilder(t.db()).supplier("Greenfield"));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, "1", 1);
        QVERIFY(editor.openWindow());
        QVERIFY(xkeys::showActive(editor));
        ui.modalHandlers << quantity("2");
        editor.scanEdit()->setText("6901");
        editor.scan();
        QCOMPARE(editor.model()->rowCount(), 1);
        QTableView *view = editor.grid()->view();
        view->setFocus();
        // Tab from the last cell leaves the lines, then walks every box and button of the head.
        editor.editGrid()->setCurrentCell(0, QStringLiteral("Memo"));
        // Tab is pressed at most 20 times, so the test cannot loop forever if focus never returns
        // to the grid.
        QList<QWidget *> walked;
        for (int press = 0; press < 20; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (now == view)
                break;
            walked << now;
        }
        QCOMPARE(QApplication::focusWidget(), view);
        QStringList buttons;
        for (QWidget *w : walked) {
            if (auto *button = qobject_cast<QPushButton *>(w))
                buttons << button->text();
        }
        // The head's walk must include the "Unit" and "..." buttons; on failure every button text
        // reached is listed.
        QVERIFY2(buttons.contains("Unit") && buttons.contains("..."),
                 qPrintable(buttons.join('|')));
        const QList<QWidget *> head{editor.numberEdit(), editor.dateEdit(), editor.supplierBox(),
                                    editor.commentsEdit(), editor.scanEdit()};
        // Each head box must appear after the previous one in the walk. A box never reached gives
        // -1, which also fails.
        qsizetype at = -1;
        for (QWidget *box : head) {
            const qsizetype found = walked.indexOf(box);
            QVERIFY2(found > at, qPrintable(box->objectName()));
            at = found;
        }
        // Ctrl+Tab leaves from any cell, Ctrl+Shift+Tab backwards.
        editor.editGrid()->setCurrentCell(0, QStringLiteral("barcode"));
        // Ctrl+Tab leaves the grid from a middle cell to the first widget walked, and
        // Ctrl+Shift+Tab to the last.
        QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), walked.first());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), walked.last());
        // The supplier chosen by keys goes with the head.
        editor.supplierBox()->setFocus();
        // Down picks Greenfield, the only supplier seeded, by keys alone. Saving the document must
        // store that choice.
        QTest::keyClick(editor.supplierBox(), Qt::Key_Down);
        QVERIFY(editor.saveDocument());
        QCOMPARE(StockDocuments::header(t.db(), editor.DocId).value().supplierName,
                 QStringLiteral("Greenfield"));
        // The editor is closed as accepted before it goes out of scope.
        editor.done(QDialog::Accepted);
    }

    void sharedCodeAsksWhichItem()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        CatalogueBuilder b(t.db());
        CatalogueItem shared;
        shared.barcode = "6901";
        shared.goodsname = "Apples";
        shared.Ypdm = 1;
        QVERIFY_OK(b.item(shared));
        CatalogueItem variant;
        variant.barcode = "6901_1";
        variant.goodsname = "Red apples";
        QVERIFY_OK(b.item(variant));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, "1", 8);
        QVERIFY(editor.openWindow());
        // The choice dialog is answered only for the scanned code 6901, with the variant 6901_1.
        // After it, a count of 2 is queued for the quantity dialog.
        ui.modalHandlers << [](QDialog &dialog) {
            auto &choice = static_cast<TFrm_Select_YiMa &>(dialog);
            if (choice.ScanCode != QLatin1String("6901"))
                return int(QDialog::Rejected);
            choice.SelectedBarcode = "6901_1";
            return int(QDialog::Accepted);
        } << quantity("2");
        editor.scanEdit()->setText("6901");
        editor.scan();
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('|')));
        const GridProbe probe(*editor.model());
        QCOMPARE(probe.rows(), 1);
        QCOMPARE(probe.cell(0, "Barcode"), QStringLiteral("6901_1"));
        QCOMPARE(probe.cell(0, "Description"), QStringLiteral("Red apples"));
    }

    void unitConversionFillsQuantityAndRemark()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        // Every item gets a second unit "box" worth 12 of the first. Two boxes should therefore
        // give quantity 24 and the remark "2box".
        QVERIFY_OK(Sql::run(t.db(), "units", "UPDATE base_table SET unit2 = 'box', beilv = 12"));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, "1", 1);
        QVERIFY(editor.openWindow());
        // Converting before any line has an item must only ask for a barcode.
        editor.convertUnit();
        QCOMPARE(ui.lastMessage(), StockDocumentTexts::enterBarcode());
        editor.newRow();
        EditGridModel *lines = editor.editModel();
        QVERIFY(lines->setData(lines->index(0, lines->columnOf("barcode")), "6901"));
        // The line's item is looked up first, so the conversion knows the item's factor.
        QVERIFY(editor.lookupLine());
        ui.modalHandlers << [](QDialog &dialog) {
            auto &conversion = static_cast<TFrm_DanWeiHuanSuan &>(dialog);
            conversion.countEdit()->setText("2");
            conversion.ok();
            return conversion.result();
        };
        editor.convertUnit();
        QCOMPARE(lines->index(0, lines->columnOf("InNumber")).data().toString(),
                 QStringLiteral("24.00"));
        QCOMPARE(lines->index(0, lines->columnOf("Memo")).data().toString(),
                 QStringLiteral("2box"));
        QVERIFY(editor.saveLine());
        QCOMPARE(catalogue::count(t.db(),
                                  "SELECT COUNT(*) FROM InProduct_Salve WHERE InNumber = 24 "
                                  "AND Memo = '2box'"),
                 1);
    }

    void editorSavesItsHeadWhenItCloses_data() { TestDatabase::addEngineRows(); }
    void editorSavesItsHeadWhenItCloses()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        ScriptedUi ui;
        qlonglong id = 0;
        {
            // The editor lives in its own scope. F12 closes it, and the head is read only after
            // the editor is gone, so what is read is what it saved on closing.
            TForm_InPSalve editor(t.dm(), ui, "1", 4);
            QVERIFY(editor.openWindow());
            QCOMPARE(editor.windowTitle(), QStringLiteral("Stock initial detail"));
            id = editor.DocId;
            editor.dateEdit()->setDate(QDate(2025, 12, 31));
            editor.commentsEdit()->setText("opening stock");
            editor.runKey(Qt::Key_F12);
        }
        auto stored = StockDocuments::header(t.db(), id);
        QVERIFY_OK(stored);
        QCOMPARE(stored.value().date, QDate(2025, 12, 31));
        QCOMPARE(stored.value().memo, QStringLiteral("opening stock"));
        // SI0001 is the first number for kind 4, the kind opened above.
        QCOMPARE(stored.value().number, QStringLiteral("SI0001"));
    }

    void importThroughTheEditor()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QTemporaryDir dir;
        const QString path = dir.filePath("in.xlsx");
        QCOMPARE(writeOneLineWorkbook(path), LXW_NO_ERROR);
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, "1", 1);
        QVERIFY(editor.openWindow());
        ui.fileNames << path;
        editor.runKey(Qt::Key_F6);
        // One line read from the workbook gives the imported(1) message and one row.
        QCOMPARE(ui.lastMessage(), StockDocumentTexts::imported(1));
        QCOMPARE(editor.model()->totalRows(), 1);
    }

    // An old workbook on which the library that reads .xls crashes: F6 says the workbook could not
    // be read and the editor goes on; a sound workbook imports afterwards.
    void crashingOldWorkbookThroughF6()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QTemporaryDir dir;
        const QString damaged = dir.filePath("damaged.xls");
        // The damaged workbook comes from the folder given by SHOPDESK_FUZZ_CORPUS at build time.
        QVERIFY(
            QFile::copy(QStringLiteral(SHOPDESK_FUZZ_CORPUS "/freexl-crash-segv.xls"), damaged));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, "1", 1);
        QVERIFY(editor.openWindow());
        ui.fileNames << damaged;
        editor.runKey(Qt::Key_F6);
        // The message must start with the import error and name the file, and no row is added.
        QVERIFY2(ui.lastMessage().startsWith(StockDocumentTexts::importError()) &&
                     ui.lastMessage().contains(damaged),
                 qPrintable(ui.lastMessage()));
        QCOMPARE(editor.model()->totalRows(), 0);

        const QString sound = dir.filePath("in.xlsx");
        QCOMPARE(writeOneLineWorkbook(sound), LXW_NO_ERROR);
        // A second file name is queued for the second F6, to show the editor still imports after
        // the failed read.
        ui.fileNames << sound;
        editor.runKey(Qt::Key_F6);
        QCOMPARE(ui.lastMessage(), StockDocumentTexts::imported(1));
        QCOMPARE(editor.model()->totalRows(), 1);
    }

    void printedDocumentMasksFigures_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toLatin1();
            QTest::newRow(e + " all rights")
                << engine << QList<int>{20207, 20208} << QStringList{"2.50", "10.00", "Total:10"}
                << QStringList{"***"};
            QTest::newRow(e + " no rights")
                << engine << QList<int>{} << QStringList{"***", "Total:***"}
                << QStringList{"2.50", "10.00", "Total:10"};
        }
    }
    void printedDocumentMasksFigures()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, rights);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Without pdftotext the PDF cannot be read as text, so the test is skipped rather than
        // failed.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(catalogue::userWith(t.db(), kUser, rights));
        QTemporaryDir folder;
        // The print template is copied into a temporary folder made the program folder for this
        // test. The folder is reset at the end.
        QVERIFY(QFile::copy(shippedFolder() + "/jinhuo.html", folder.filePath("jinhuo.html")));
        setProgramFolder(folder.path());
        CatalogueItem tea;
        tea.barcode = "6901";
        tea.goodsname = "Green tea";
        tea.INprice = 2.5;
        QVERIFY_OK(CatalogueBuilder(t.db()).item(tea));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, kUser, 1);
        QVERIFY(editor.openWindow());
        ui.modalHandlers << quantity("4");
        editor.scanEdit()->setText("6901");
        editor.scan();
        editor.commentsEdit()->setText("for the shelf");
        const QString pdf = folder.filePath("doc.pdf");
        const DocumentPrint print(t.db(), editor.currentHeader(), editor.model()->columns());
        const Status written = print.printToPdf(pdf);
        QVERIFY_OK(written);
        const QString text = pdfText(pdf);
        // Besides the row's own figures, every print must show the kind, number, item, the
        // "Notice:" label and the comment typed.
        for (const QString &expected :
             present + QStringList{"Purchase", "PO0001", "Green tea", "Notice:", "for the shelf"})
            QVERIFY2(text.contains(expected), qPrintable(expected + " in:\n" + text));
        for (const QString &hidden : absent)
            QVERIFY2(!text.contains(hidden), qPrintable(hidden + " in:\n" + text));
        // The date as every window shows it.
        const QDate day = editor.currentHeader().date;
        // The date must be printed in DateFormats' user format. Unless that format is ISO, the ISO
        // form must not appear anywhere.
        QVERIFY2(text.contains("Date: " + DateFormats::text(day)), qPrintable(text));
        if (DateFormats::userFormat() != QLatin1String("yyyy-MM-dd"))
            QVERIFY2(!text.contains(day.toString(Qt::ISODate)), qPrintable(text));
        setProgramFolder({});
    }

    void lineReportFiltersBarcodeAndPeriod_data() { TestDatabase::addEngineRows(); }
    void lineReportFiltersBarcodeAndPeriod()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QVERIFY(catalogue::item(t.db(), "6902"));
        CatalogueBuilder b(t.db());
        // Quantities 2 and 3 sum to the footer's 5 when both dates are in the period.
        QVERIFY_OK(b.document("DS0001", 9, QDate(2026, 3, 31), "6901", 2, 1));
        QVERIFY_OK(b.document("DS0002", 9, QDate(2026, 3, 2), "6902", 3, 1));
        ScriptedUi ui;
        TFrm_jinhuo report(t.dm(), ui, "1", 9);
        QCOMPARE(report.windowTitle(), QStringLiteral("Stock delivery summary"));
        QVERIFY(report.openWindow());
        report.runPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        const GridProbe probe(*report.model());
        QCOMPARE(probe.rows(), 2);
        QCOMPARE(probe.footer("Quantity"), QStringLiteral("5"));
        // The second barcode filter replaces the first; the two are not combined, so only 6902
        // remains.
        report.filterBarcode("6901");
        report.filterBarcode("6902");
        QCOMPARE(probe.rows(), 1);
        QCOMPARE(probe.cell(0, "Barcode"), QStringLiteral("6902"));
        // A new period run drops the barcode filter: 31 March holds only DS0001, whose item is
        // 6901.
        report.runPeriod(QDate(2026, 3, 31), QDate(2026, 3, 31));
        QCOMPARE(probe.rows(), 1);
        QCOMPARE(probe.cell(0, "Barcode"), QStringLiteral("6901"));
    }

    void supplierEditorEntersSeveral()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        TFrm_Suppliers list(ui, t.db(), "1");
        QVERIFY(list.openWindow());
        // F3 on an empty list only says there is no data.
        list.runKey(Qt::Key_F3);
        QCOMPARE(ui.lastMessage(), SupplierTexts::noData());
        int saved = 0;
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &edit = static_cast<TFrm_SuppliersEdit &>(dialog);
            edit.box("allName")->setText("Acme");
            // Return in the "beizhu" box saves the entry and leaves the editor open for the next
            // one. The explicit save that follows makes two saves, each with its own message.
            QTest::keyClick(edit.box("beizhu"), Qt::Key_Return);
            edit.box("allName")->setText("Brill");
            edit.save();
            saved = edit.savedCount();
            return int(QDialog::Rejected);
        };
        list.runKey(Qt::Key_F2);
        QCOMPARE(saved, 2);
        QCOMPARE(ui.messages().count(SupplierTexts::saved()), 2);
        const GridProbe probe(*list.model());
        QCOMPARE(probe.rows(), 2);
        QCOMPARE(probe.cell(1, "SupplierName"), QStringLiteral("Brill"));
    }

    void failedSupplierSaveKeepsTheEditorOpen_data() { TestDatabase::addEngineRows(); }
    void failedSupplierSaveKeepsTheEditorOpen()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(CatalogueBuilder(t.db()).supplier("Acme"));
        // Makes UPDATE on the suppliers table fail in this engine, so the save below must fail.
        QVERIFY(catalogue::refuse(t.db(), engine, "suppliers", "UPDATE"));
        ScriptedUi ui;
        TFrm_Suppliers list(ui, t.db(), "1");
        QVERIFY(list.openWindow());
        bool stillOpen = false;
        bool refused = false;
        QString typed;
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &edit = static_cast<TFrm_SuppliersEdit &>(dialog);
            edit.box("allName")->setText("Acme Ltd");
            // A failed save must leave the dialog not accepted and the typed name in its box.
            refused = !edit.save();
            stillOpen = edit.result() != QDialog::Accepted;
            typed = edit.box("allName")->text();
            return int(QDialog::Rejected);
        };
        list.runKey(Qt::Key_F3);
        QVERIFY(refused);
        QVERIFY(stillOpen);
        QCOMPARE(typed, QStringLiteral("Acme Ltd"));
        QVERIFY(!ui.messages().contains(SupplierTexts::saved()));
        QVERIFY(!ui.messages().isEmpty());
        // The grid still shows the old name, since nothing was stored.
        QCOMPARE(GridProbe(*list.model()).cell(0, "SupplierName"), QStringLiteral("Acme"));
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test.
QTEST_MAIN(TstDocumentWindows)
#include "tst_documentwindows.moc"
