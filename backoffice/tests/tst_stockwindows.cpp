/*
 * Drives the back-office stock windows through a scripted UI. ScriptedUi feeds input texts, yes/no
 * answers and modal-dialog handlers, and records each message a window shows. Each test builds an
 * SQLite test database, seeds goods, opens a window with openWindow, then presses its keys, types
 * into its grid or calls its handlers. It checks the model rows, the stored PAN_MAIN and PAN_salve
 * rows, stored options and masked cells. The printing tests write a PDF and read it back as text
 * with pdftotext, page by page, and are skipped when that tool is missing.
 */
#include "backoffice/stock.h"
#include "backoffice/stocklevels.h"
#include "backoffice/tests/stockfixture.h"
#include "backoffice/ui/tckform.h"
#include "backoffice/ui/tform_pan_main.h"
#include "backoffice/ui/tform_pan_salve.h"
#include "backoffice/ui/tfrm_buhuo.h"
#include "backoffice/ui/tfrm_kucunzhang.h"
#include "backoffice/ui/tfrm_stockwarning.h"
#include "backoffice/ui/tfrminputphyqty.h"
#include "core/optionkeys.h"
#include "core/tests/support/gridprobe.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/ui/editgrid.h"

#include "core/office/gridprint.h"
#include "core/tests/support/verify.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include <QTableView>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TstStockWindows : public QObject
{
    Q_OBJECT

private slots:
    void stockWindowListsGoodsAndEmptiesOnClose();
    void stockWindowMasksWithoutRights();
    void inventoryPrintMasksWithoutRights_data();
    void inventoryPrintMasksWithoutRights();
    void inventoryPrintNumbersItsPages();
    void ledgerOpensOnTheCurrentRow();
    void alertKeepsItsStartUpChoice();
    void alertColoursQuantityBySide();
    void replenishmentPrintNumbersItsPages_data();
    void replenishmentPrintNumbersItsPages();
    void countCancelledSavesNoLine();
    void unknownCodeSavesNoLine();
    void sharedCodeCountsTheChosenItem();
    void sharedCodeKeepsTheScannedItemWithoutAChoice();
    void sheetListDeletesWithItsLines();
    void replenishmentShortPrintLeavesColumnsOut();
};

namespace {

// A user the tests create with no rights, granting rights to it only where a test needs them.
const QString kUser = QStringLiteral("7");

// Runs pdftotext in layout mode and returns its standard output. A page above zero limits the text
// to that page through -f and -l. pdftotext ends each page with a form feed, which the page counts
// below rely on. A run that does not finish within 30 s gives an empty text, so the checks on it
// fail.
QString pdfText(const QString &file, int page = 0)
{
    QProcess pdftotext;
    QStringList arguments{"-layout"};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    pdftotext.start("pdftotext", arguments << file << "-");
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Item A with cost 1.75, price 3.5 and a base of 4, plus a sale on the barcode 0x00. With 4 in
// stock, A's cost total is 4 × 1.75 = 7.00 and its retail total is 4 × 3.5 = 14.00.
bool goods(const QSqlDatabase &db)
{
    CatalogueItem a{"A", "Apple"};
    a.INprice = 1.75;
    a.price = 3.5;
    return CatalogueBuilder(db).item(a).ok() && stock::setBase(db, "A", 4) &&
           stock::sale(db, "0x00", -1);
}

// Reads the field from every row the model reports through totalRows, by raw value rather than the
// shown text.
QStringList barcodes(QueryModel *model, const QString &field = "Barcode")
{
    QStringList out;
    for (int row = 0; row < model->totalRows(); ++row)
        out << model->rawValue(row, field).toString();
    return out;
}

} // namespace

void TstStockWindows::stockWindowListsGoodsAndEmptiesOnClose()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    ScriptedUi ui;
    TCkForm w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    // Only A is listed, although 0x00 has a quantity too.
    QCOMPARE(barcodes(w.model()), QStringList{"A"});
    QCOMPARE(GridProbe(*w.model()).masked("Cost Price"), std::optional(false));
    QVERIFY(w.kindTree()->topLevelItemCount() > 0);
    // The pseudo item still counts in the computation.
    QCOMPARE(stock::tmp2Qty(t.db(), "0x00").toDouble(), 1.0);
    // F5 takes its code from the scripted input; ZZ names no item.
    ui.inputs << QString("ZZ");
    QVERIFY(w.runKey(Qt::Key_F5));
    QCOMPARE(ui.lastMessage(), QString("Barcode not found!"));
    // Closing the window empties both work tables it filled.
    w.reject();
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM tmp1"), 0);
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM tmp2"), 0);
}

void TstStockWindows::stockWindowMasksWithoutRights()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    // kUser exists but has no rights granted.
    QVERIFY_OK(CatalogueBuilder(t.db()).user(kUser));
    ScriptedUi ui;
    TCkForm w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    const GridProbe probe(*w.model());
    QCOMPARE(probe.masked("Cost Price"), std::optional(true));
    QCOMPARE(probe.masked("Total"), std::optional(true));
    // A masked cell shows ***, while the retail total 4 × 3.5 = 14.00 stays visible.
    QCOMPARE(probe.cell(0, "Total"), QString("***"));
    QCOMPARE(probe.cell(0, "Retail Total"), QString("14.00"));
    // F8 is refused for this user with the NotRight message.
    QVERIFY(w.runKey(Qt::Key_F8));
    QCOMPARE(ui.lastMessage(), QString("NotRight"));
}

void TstStockWindows::inventoryPrintMasksWithoutRights_data()
{
    QTest::addColumn<bool>("rights");
    QTest::newRow("without the rights") << false;
    QTest::newRow("with the rights") << true;
}

void TstStockWindows::inventoryPrintMasksWithoutRights()
{
    QFETCH(bool, rights);
    // The PDF can only be checked as text, so without pdftotext the test is skipped.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    QVERIFY_OK(CatalogueBuilder(t.db()).user(kUser));
    if (rights) {
        QVERIFY_OK(CatalogueBuilder(t.db()).grant(kUser, StockLevels::costRight));
        QVERIFY_OK(CatalogueBuilder(t.db()).grant(kUser, StockLevels::totalRight));
    }
    ScriptedUi ui;
    TCkForm w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    // The sheet prints through the template under dist; QFINDTESTDATA gives an empty path when it
    // is not found.
    const QString shipped = QFINDTESTDATA("../../dist/pandiandan.html");
    QVERIFY(!shipped.isEmpty());
    // The sheet is built from the statement and columns the window currently shows.
    auto sheet =
        TCkForm::inventorySheet(t.db(), w.model()->shownStatement(), w.model()->columns(), shipped);
    QVERIFY_OK(sheet);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("inventory.pdf"));
    QVERIFY_OK(sheet.value().print(printer));
    const QString text = pdfText(dir.filePath("inventory.pdf"));
    QVERIFY2(text.contains("Apple"), qPrintable(text));
    // Cost 1.75 and total 7.00 (row and sum) only with the rights; the retail total always.
    QCOMPARE(text.contains("1.75"), rights);
    QCOMPARE(text.contains("7.00"), rights);
    // The masked cells print as *** only when the rights are missing.
    QCOMPARE(text.contains("***"), !rights);
    QVERIFY(text.contains("14.00"));
}

// The count sheet of a stock longer than a page: each page numbered and under the table's head,
// every item printed once.
void TstStockWindows::inventoryPrintNumbersItsPages()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    // Ninety items are enough to run past one page.
    QVERIFY_OK(CatalogueBuilder(t.db()).items(90));
    ScriptedUi ui;
    TCkForm w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    QCOMPARE(w.model()->totalRows(), 90);
    const QString shipped = QFINDTESTDATA("../../dist/pandiandan.html");
    QVERIFY(!shipped.isEmpty());
    auto sheet =
        TCkForm::inventorySheet(t.db(), w.model()->shownStatement(), w.model()->columns(), shipped);
    QVERIFY_OK(sheet);
    QTemporaryDir dir;
    const QString file = dir.filePath("inventory.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QVERIFY_OK(sheet.value().print(printer));
    const QString whole = pdfText(file);
    // Each form feed ends a page, so their count is the page count.
    const int pages = int(whole.count(QChar(u'\f')));
    QVERIFY2(pages >= 2, qPrintable(whole));
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(file, page);
        QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)),
                 qPrintable(text));
        // The table's head words are on every page, not only the first.
        QVERIFY2(text.contains("Description") && text.contains("Counted"), qPrintable(text));
    }
    // The count of "Item " must equal the 90 items: none dropped, and none repeated at a page
    // break.
    QCOMPARE(whole.count("Item "), 90);
}

void TstStockWindows::ledgerOpensOnTheCurrentRow()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    ScriptedUi ui;
    TCkForm w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    // F9 opens the ledger for the current row, so a row must be current first.
    w.grid()->setCurrentRow(0);
    QString barcode;
    qlonglong rows = -1;
    QString footer;
    // The handler reads the ledger while it is open and then rejects it; any other dialog is
    // rejected unread.
    ui.modalHandlers << [&](QDialog &dialog) {
        auto *ledger = qobject_cast<TFrm_Kucunzhang *>(&dialog);
        if (ledger) {
            barcode = ledger->ledgerBarcode();
            rows = ledger->model()->totalRows();
            footer = ledger->model()->footerText(5);
        }
        return int(QDialog::Rejected);
    };
    QVERIFY(w.runKey(Qt::Key_F9));
    // An empty message list means the ledger opened without complaint.
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join("\n")));
    QCOMPARE(barcode, QString("A"));
    QCOMPARE(rows, 1);
    // Column 5's footer reads 4.00, A's base quantity.
    QCOMPARE(footer, QString("4.00"));
}

void TstStockWindows::alertKeepsItsStartUpChoice()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    // A gets a limit of 2 and an unset second limit, which is enough to put A on the alert list.
    QVERIFY(stock::setLimits(t.db(), "A", 2, QVariant(QMetaType(QMetaType::Double))));
    ScriptedUi ui;
    {
        TFrm_StockWarning w(ui, t.db(), "1");
        QVERIFY(w.openWindow());
        QCOMPARE(barcodes(w.model(), "barcode"), QStringList{"A"});
        // No key yet: the box is ticked, and closing says "don't show".
        QVERIFY(w.dontShowBox()->isChecked());
        w.reject();
        // Closing with the box ticked stores 0.
        QCOMPARE(readOptionText(Opt::StockWarning), QString("0"));
    }
    {
        TFrm_StockWarning w(ui, t.db(), "1");
        QVERIFY(w.openWindow());
        // A stored 0 opens the box ticked again; unticking it and closing stores 1.
        QVERIFY(w.dontShowBox()->isChecked());
        w.dontShowBox()->setChecked(false);
        w.reject();
        QCOMPARE(readOptionText(Opt::StockWarning), QString("1"));
    }
    TFrm_StockWarning w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    // A stored 1 opens the box unticked.
    QVERIFY(!w.dontShowBox()->isChecked());
}

// Items whose limits are unset (NULL or 0), set and kept, and crossed on either side: the alert
// lists the crossed ones, and colours each "Quantity" by its side as the legend says.
void TstStockWindows::alertColoursQuantityBySide()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    // noLimit is the unset value used in the tuples below.
    const QVariant none = stock::noLimit();
    // Read each tuple as barcode, quantity, max and min. A and B have no limits set. C's 7 lies
    // inside 5 to 10. D's 11 is above 10. E's 4 is below 5. F, whose max of 0 counts as unset, is
    // below its min of 3.
    QVERIFY(stock::limitedItems(db, {{"A", 500, none, none},
                                     {"B", -3, 0, 0},
                                     {"C", 7, 10, 5},
                                     {"D", 11, 10, 5},
                                     {"E", 4, 10, 5},
                                     {"F", 2, 0, 3}}));
    ScriptedUi ui;
    TFrm_StockWarning w(ui, db, "1");
    QVERIFY(w.openWindow());
    // Only the crossed items are listed, in the order D, E, F. B's -3 is left out because limits
    // of 0 count as unset.
    QCOMPARE(barcodes(w.model(), "barcode"), QStringList({"D", "E", "F"}));
    const QColor above = TFrm_StockWarning::colourOf(StockAlert::Side::Above);
    const QColor below = TFrm_StockWarning::colourOf(StockAlert::Side::Below);
    QVERIFY(above != below);
    // Row 0 (D) gets the colour for above; rows 1 and 2 (E and F) get the colour for below.
    QCOMPARE(w.quantityColour(0), above);
    QCOMPARE(w.quantityColour(1), below);
    QCOMPARE(w.quantityColour(2), below);
    // The legend names both colours and quotes the limit columns' headings.
    QVERIFY(w.legendLabel()->text().contains(above.name()));
    QVERIFY(w.legendLabel()->text().contains(below.name()));
    QVERIFY(w.legendLabel()->text().contains("above its \"Max limit\""));
    QVERIFY(w.legendLabel()->text().contains("below its \"Min limit\""));
    // The grid paints the quantity cells through the window's colours.
    const int quantity = columnByField(w.model()->columns(), "Qty");
    QVERIFY(w.grid()->view()->itemDelegateForColumn(quantity));
    // Column 0 keeps the grid's default painting.
    QVERIFY(!w.grid()->view()->itemDelegateForColumn(0));
    // An unset limit shows empty.
    QCOMPARE(GridProbe(*w.model()).cell(2, "Max limit"), QString());
}

void TstStockWindows::replenishmentPrintNumbersItsPages_data()
{
    // The rows are named after the two print entries; the first prints the short column set.
    QTest::addColumn<bool>("shortPrint");
    QTest::newRow("F10-Print 1") << true;
    QTest::newRow("F10-Print 2") << false;
}

// A list longer than a page prints on two, each with its number in the footer.
void TstStockWindows::replenishmentPrintNumbersItsPages()
{
    QFETCH(bool, shortPrint);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    // Seventy items fill more than one page but no more than two.
    QVERIFY_OK(CatalogueBuilder(t.db()).items(70));
    ScriptedUi ui;
    TFrm_buhuo w(ui, t.db(), "1");
    QVERIFY(w.openWindow());
    QCOMPARE(w.model()->totalRows(), 70);
    QTemporaryDir dir;
    const QString file = dir.filePath("buhuo.pdf");
    // The print uses the window's shown statement, with the columns and layout chosen for the
    // short or the full form.
    const GridPrint print(t.db(), w.model()->shownStatement(), w.printColumns(shortPrint),
                          w.printLayout(shortPrint));
    QVERIFY_OK(print.printToPdf(file));
    const QString whole = pdfText(file);
    // Exactly two form feeds mean two pages.
    QCOMPARE(whole.count(QChar(u'\f')), 2);
    const QString first = pdfText(file, 1);
    const QString second = pdfText(file, 2);
    QVERIFY2(first.contains("Page 1 of 2"), qPrintable(first));
    // Each page's text holds only its own number.
    QVERIFY2(!first.contains("Page 2 of 2"), qPrintable(first));
    QVERIFY2(second.contains("Page 2 of 2"), qPrintable(second));
    // The title appears on the first page.
    QVERIFY(first.contains("Consult Stock Order"));
    // The head of the table repeats; every item is printed once.
    QVERIFY(first.contains("Description") && second.contains("Description"));
    QCOMPARE(whole.count("Item "), 70);
    // The full print has a Retail total column that the short print leaves out.
    QCOMPARE(first.contains("Retail total"), !shortPrint);
}

void TstStockWindows::countCancelledSavesNoLine()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    ScriptedUi ui;
    // Id 0 opens a new sheet, which draws SA0001 in the empty database.
    TForm_Pan_Salve sheet(ui, t.db(), 0);
    QVERIFY(sheet.openWindow());
    QCOMPARE(sheet.numberEdit()->text(), QString("SA0001"));
    // The count dialog is cancelled, so the scan must store nothing and keep the typed code.
    ui.modalHandlers << [](QDialog &) {
        return int(QDialog::Rejected);
    };
    sheet.scanEdit()->setText("A");
    sheet.scan();
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_salve"), 0);
    QCOMPARE(sheet.lines().size(), 0);
    QCOMPARE(sheet.scanEdit()->text(), QString("A"));
    // This handler types 1 into the count dialog and accepts it; any other dialog is rejected.
    ui.modalHandlers << [](QDialog &dialog) {
        auto *count = qobject_cast<TfrmInputPhyQty *>(&dialog);
        if (!count)
            return int(QDialog::Rejected);
        count->quantityEdit()->setText("1");
        count->accept();
        return int(QDialog::Accepted);
    };
    sheet.scan();
    QCOMPARE(sheet.lines().size(), 1);
    QVERIFY(sheet.scanEdit()->text().isEmpty());
    // Counted 1 against a book of 4 stores 1 - 4 = -3, and the scan field is cleared for the next
    // code.
    QCOMPARE(catalogue::count(t.db(), "SELECT Diff_Number FROM PAN_salve"), -3);
    // Changing the count in the grid stores the new difference as the line is posted.
    EditGridModel *grid = sheet.editModel();
    QVERIFY_OK(grid->editRow(0));
    // Changing the count to 6 and posting recomputes the difference as 6 - 4 = 2, shown with two
    // decimals.
    QVERIFY(grid->setData(grid->index(0, TForm_Pan_Salve::CountedColumn), "6"));
    QVERIFY(sheet.editGrid()->post());
    QCOMPARE(catalogue::count(t.db(), "SELECT Diff_Number FROM PAN_salve"), 2);
    QCOMPARE(grid->index(0, TForm_Pan_Salve::DiffColumn).data().toString(), QString("2.00"));
    // A stored line whose count is taken away stays in editing, and says so.
    QVERIFY_OK(grid->editRow(0));
    QVERIFY(grid->setData(grid->index(0, TForm_Pan_Salve::CountedColumn), ""));
    QVERIFY(!sheet.editGrid()->post());
    QCOMPARE(ui.lastMessage(), QString("Please input \"Physical Qty\" in grid"));
    QVERIFY(grid->isEditing());
    // Enter in the count asks for a number and stays there.
    sheet.editGrid()->setCurrentCell(0, "Fact_Number");
    sheet.editGrid()->enter();
    QCOMPARE(ui.lastMessage(), QString("Please Input Quantity in Grid"));
    QCOMPARE(sheet.lineGrid()->currentIndex().column(), int(TForm_Pan_Salve::CountedColumn));
    // Cancelling the edit leaves the stored difference of 2.
    sheet.editGrid()->cancel();
    QCOMPARE(catalogue::count(t.db(), "SELECT Diff_Number FROM PAN_salve"), 2);
}

void TstStockWindows::unknownCodeSavesNoLine()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    ScriptedUi ui;
    TForm_Pan_Salve sheet(ui, t.db(), 0);
    QVERIFY(sheet.openWindow());
    // newLine adds an editable row, which is row 0 on this new sheet.
    sheet.newLine();
    EditGridModel *grid = sheet.editModel();
    QVERIFY(grid->setData(grid->index(0, TForm_Pan_Salve::BarcodeColumn), "NOPE"));
    // Enter on the barcode looks the code up; NOPE names no item.
    sheet.editGrid()->enter();
    QCOMPARE(ui.lastMessage(), QString("Not found!"));
    // The counted quantity typed into the unfound line stores nothing either: the line goes.
    QVERIFY(grid->setData(grid->index(0, TForm_Pan_Salve::CountedColumn), "5"));
    QVERIFY(!sheet.editGrid()->post());
    // Posting refuses the unfound line and asks about deleting it.
    QCOMPARE(ui.lastMessage(), QString("Error,last row is empty. want to delete it"));
    // The row is dropped from editing, and PAN_salve stays empty.
    QVERIFY(!grid->isEditing());
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_salve"), 0);
    // Scanning the same unknown code stores nothing either.
    sheet.scanEdit()->setText("NOPE");
    sheet.scan();
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_salve"), 0);
}

void TstStockWindows::sharedCodeCountsTheChosenItem()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    CatalogueItem shared{"S1", "Shared"};
    // With Ypdm set to 1, scanning S1 goes through the barcode chooser, as asked shows below.
    shared.Ypdm = 1;
    QVERIFY_OK(CatalogueBuilder(t.db()).item(shared));
    ScriptedUi ui;
    TForm_Pan_Salve sheet(ui, t.db(), 0);
    QStringList asked;
    // The chooser records each code it is asked about and answers with A.
    sheet.setBarcodeChooser([&](const QString &code) {
        asked << code;
        return QString("A");
    });
    QVERIFY(sheet.openWindow());
    // The count dialog is accepted untouched.
    ui.modalHandlers << [](QDialog &dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    };
    sheet.scanEdit()->setText("S1");
    sheet.scan();
    QCOMPARE(asked, QStringList{"S1"});
    QCOMPARE(sheet.lines().size(), 1);
    // The line is for the chosen A, with A's book of 4 and the untouched count stored as 0.
    QCOMPARE(sheet.lines().first().barcode, QString("A"));
    QCOMPARE(sheet.lines().first().Old_Number.toDouble(), 4.0);
    QCOMPARE(sheet.lines().first().Fact_Number, QString("0"));
}

void TstStockWindows::sharedCodeKeepsTheScannedItemWithoutAChoice()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    CatalogueItem shared{"S1", "Shared"};
    shared.Ypdm = 1;
    QVERIFY_OK(CatalogueBuilder(t.db()).item(shared));
    ScriptedUi ui;
    TForm_Pan_Salve sheet(ui, t.db(), 0);
    // A chooser that answers with an empty code makes no choice.
    sheet.setBarcodeChooser([](const QString &) { return QString(); });
    QVERIFY(sheet.openWindow());
    ui.modalHandlers << [](QDialog &dialog) {
        auto *count = qobject_cast<TfrmInputPhyQty *>(&dialog);
        if (!count)
            return int(QDialog::Rejected);
        count->quantityEdit()->setText("2");
        count->accept();
        return int(QDialog::Accepted);
    };
    sheet.scanEdit()->setText("S1");
    sheet.scan();
    // No choice is not a failed lookup: the line stays on S1 itself, counted 2, and is stored.
    QVERIFY(!ui.messages().contains("Not found!"));
    QCOMPARE(sheet.lines().size(), 1);
    QCOMPARE(sheet.lines().first().barcode, QString("S1"));
    QCOMPARE(sheet.lines().first().Fact_Number, QString("2"));
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_salve WHERE barcode = 'S1'"), 1);
}

void TstStockWindows::sheetListDeletesWithItsLines()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    QVERIFY(stock::stocktake(t.db(), "SA0001", "A", -1));
    QVERIFY_OK(CatalogueBuilder(t.db()).user(kUser));
    ScriptedUi ui;
    TForm_Pan_main w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    // F4 is refused while kUser lacks the right.
    QVERIFY(!w.runKey(Qt::Key_F4));
    QCOMPARE(ui.lastMessage(), QString("Permission denied!"));
    // After the grant, F4 deletes the current row once the scripted Yes confirms it.
    QVERIFY_OK(CatalogueBuilder(t.db()).grant(kUser, 10803));
    w.grid()->setCurrentRow(0);
    ui.answers << Ui::Answer::Yes;
    QVERIFY(w.runKey(Qt::Key_F4));
    // The header and its line go together.
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_MAIN"), 0);
    QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_salve"), 0);
}

void TstStockWindows::replenishmentShortPrintLeavesColumnsOut()
{
    TestDatabase t("sqlite");
    REQUIRE_DB(t);
    QVERIFY(goods(t.db()));
    QVERIFY_OK(CatalogueBuilder(t.db()).supplier("North"));
    QVERIFY_OK(CatalogueBuilder(t.db()).user(kUser));
    ScriptedUi ui;
    TFrm_buhuo w(ui, t.db(), kUser);
    QVERIFY(w.openWindow());
    // The supplier box holds ALL ahead of the one supplier, North.
    QCOMPARE(w.supplierBox()->count(), 2);
    QCOMPARE(w.supplierBox()->itemText(0), QString("ALL"));
    QCOMPARE(barcodes(w.model()), QStringList{"A"});
    QCOMPARE(GridProbe(*w.model()).masked("Cost Price"), std::optional(true));
    QCOMPARE(GridProbe(*w.model()).masked("Total"), std::optional(true));
    // For kUser without rights the print line is empty, and cost and total are masked in the grid.
    QVERIFY(w.printLine().isEmpty());
    // The short print shows five fields; the full one has eight columns, and both carry ALL as
    // their subtitle.
    const GridColumns shortColumns = w.printColumns(true);
    QCOMPARE(w.printLayout(true).subtitle, QString("ALL"));
    QStringList shown;
    for (const GridColumn &column : shortColumns) {
        if (column.shown())
            shown << column.field;
    }
    QCOMPARE(shown, QStringList({"Barcode", "goodsname", "unit", "Qty", "InPrice"}));
    QCOMPARE(w.printColumns(false).size(), 8);
    QCOMPARE(w.printLayout(false).subtitle, QString("ALL"));
    // The grid on screen keeps every column shown; only the short print hides some.
    for (const GridColumn &column : w.model()->columns())
        QVERIFY(column.shown());
    // The supplier's list has none of its items yet.
    w.supplierChosen("North");
    QCOMPARE(w.model()->totalRows(), 0);
    // A click on category 1 brings A's row back.
    w.categoryClicked("1");
    QCOMPARE(w.model()->totalRows(), 1);
}

// Windows are built, so the test needs a full application object.
QTEST_MAIN(TstStockWindows)
#include "tst_stockwindows.moc"
