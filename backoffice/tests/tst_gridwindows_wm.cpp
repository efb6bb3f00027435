// The back office's editable grids under a real window manager, worked through real key strokes
// (xdotool): lines typed in the cells of a stock document, a stocktake sheet and the dated price
// list, and the extra barcodes of an item, each read back from the database; Tab and Ctrl+Tab
// out of a grid to the boxes and buttons around it.

#include "backoffice/ui/documentdialogs.h"
#include "backoffice/ui/tform_inpsalve.h"
#include "backoffice/ui/tform_pan_salve.h"
#include "backoffice/ui/tfrm_memberprice.h"
#include "backoffice/ui/tfrm_yipinduoma.h"
#include "backoffice/ui/tfrminputphyqty.h"
#include "catalogue.h"
#include "core/dateformats.h"
#include "core/db/sql.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/records.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/editgrid.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace {

// Sends the keys through xdotool's key command, so they reach the focused window as real X events
// from the window manager. The result is true only when xdotool exits with 0. The 250 ms wait lets
// focus moves and button shortcuts finish before the caller checks the window.
bool pressKeys(const QString &keys)
{
    const bool done =
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
    // A button's shortcut clicks it a moment later.
    QTest::qWait(250);
    return done;
}

// Types the text one keystroke at a time, 20 ms apart, into whichever widget has focus. Typing
// "6901" is four keystrokes, then a 60 ms wait so the last one is handled. The result is true only
// when xdotool exits with 0.
bool typeText(const QString &text)
{
    const bool done = QProcess::execute(QStringLiteral("xdotool"),
                                        {QStringLiteral("type"), QStringLiteral("--delay"),
                                         QStringLiteral("20"), text}) == 0;
    QTest::qWait(60);
    return done;
}

using xkeys::screenshot;
using xkeys::showActive;

// The count dialog of a scanned line answered with `count`.
std::function<int(QDialog &)> countAnswer(const QString &count)
{
    // The count is captured by value, so the handler stays usable after the caller's string is
    // gone. Only a TfrmPurcharQty is filled and accepted; any other dialog that reaches this
    // handler is answered Rejected.
    return [count](QDialog &dialog) {
        auto *box = qobject_cast<TfrmPurcharQty *>(&dialog);
        if (!box)
            return int(QDialog::Rejected);
        box->edit()->setText(count);
        box->accept();
        return int(QDialog::Accepted);
    };
}

QVariant value(const QSqlDatabase &db, const QString &statement)
{
    auto v = Sql::scalar(db, "probe", statement);
    return v.ok() ? v.value() : QVariant();
}

} // namespace

// Each slot builds its own database and catalogue, opens one window, drives it only through
// xdotool keys, and checks both the widgets and the stored rows. Slots begin with REQUIRE_WM and
// REQUIRE_DB.
class TstGridWindowsWm : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every slot: a Qt warning whose text matches "does not belong to this view" fails
    // that slot.
    void init() { QTest::failOnWarning(QRegularExpression("does not belong to this view")); }

    // Three document lines are entered by keys alone, then saved, and the stored lines are read
    // back in entry order.
    void documentOfThreeLinesTypedInTheGrid()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        CatalogueBuilder b(t.db());
        QVERIFY_OK(b.item({"6901", "Apples", "pcs", 1.5, 3}));
        QVERIFY_OK(b.item({"6902", "Pears", "pcs", 2.25, 4}));
        QVERIFY_OK(b.item({"6903", "Plums", "kg", 4, 7}));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, QStringLiteral("1"), 1);
        QVERIFY(editor.openWindow());
        editor.resize(1000, 600);
        QVERIFY(showActive(editor));
        // The editor starts with focus in the scan box, as documentHeadReachedByKeys checks, so
        // the grid is focused by hand for keys to reach the lines.
        editor.grid()->view()->setFocus();
        const QStringList codes{"6901", "6902", "6903"};
        const QStringList quantities{"2", "5", "1.5"};
        for (int line = 0; line < 3; ++line) {
            // F2 opens only the first line; after that, the last Enter of each stored line has
            // already begun the next.
            if (line == 0)
                QVERIFY(pressKeys("F2"));
            // Barcode, Enter (the lookup lands on the price), Enter, quantity, Enter (to the
            // total), Enter (to the remark), Enter past the remark: the line is stored and the
            // next one begins.
            QVERIFY(typeText(codes.at(line)));
            QVERIFY(pressKeys("Return"));
            // After the barcode's Enter the lookup has moved the cursor to the price column, so
            // the following Enter passes the price unchanged.
            QCOMPARE(editor.editModel()->fieldOf(editor.grid()->view()->currentIndex().column()),
                     QString("INprice"));
            QVERIFY(pressKeys("Return"));
            QVERIFY(typeText(quantities.at(line)));
            QVERIFY(pressKeys("Return"));
            QVERIFY(pressKeys("Return"));
            // On the last line F5 replaces the final Enter, so no fourth line is begun. The checks
            // below expect three stored lines and none left open.
            if (line == 2) {
                screenshot("document-lines");
                QVERIFY(pressKeys("F5"));
            } else {
                QVERIFY(pressKeys("Return"));
            }
        }
        // ScriptedUi collects every message box, so an empty list means no step was refused, and
        // any message becomes the failure text.
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
        QVERIFY(!editor.lineOpen());
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct_Salve WHERE InPid = :d",
                                  {{":d", editor.DocId}}),
                 3);
        // The rows are formatted with QString::arg on doubles, so a price of 4 reads "4" and a
        // quantity of 1.5 reads "1.5", giving "6903 Plums 4 1.5".
        const QStringList expected{"6901 Apples 1.5 2", "6902 Pears 2.25 5", "6903 Plums 4 1.5"};
        auto rows = records(t.db(),
                            "SELECT barcode, goodsname, INprice, InNumber FROM InProduct_Salve "
                            "WHERE InPid = :d ORDER BY SalveID",
                            {{":d", editor.DocId}});
        QVERIFY_OK(rows);
        QStringList stored;
        for (const QSqlRecord &row : rows.value())
            stored << QStringLiteral("%1 %2 %3 %4")
                          .arg(row.value("barcode").toString(), row.value("goodsname").toString())
                          .arg(row.value("INprice").toDouble())
                          .arg(row.value("InNumber").toDouble());
        QCOMPARE(stored, expected);
        editor.done(QDialog::Accepted);
    }

    // A counted line is kept, and a line whose code finds no item is dropped on save after a
    // question.
    void stocktakeLineLeftEmptyAsks()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(CatalogueBuilder(t.db()).item({"A", "Apples"}));
        ScriptedUi ui;
        TForm_Pan_Salve sheet(ui, t.db(), 0);
        QVERIFY(sheet.openWindow());
        QVERIFY(showActive(sheet));
        sheet.lineGrid()->setFocus();
        // A counted line: its count asked, then changed in the grid.
        ui.modalHandlers << [](QDialog &dialog) {
            auto *count = qobject_cast<TfrmInputPhyQty *>(&dialog);
            if (!count)
                return int(QDialog::Rejected);
            count->quantityEdit()->setText("3");
            count->accept();
            return int(QDialog::Accepted);
        };
        // F2 begins a line. Code "A" and Enter find Apples, ask the count, and store the line at
        // once, with the cursor left on Fact_Number.
        QVERIFY(pressKeys("F2"));
        QVERIFY(typeText("A"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_salve"), 1);
        QCOMPARE(sheet.editModel()->fieldOf(sheet.lineGrid()->currentIndex().column()),
                 QString("Fact_Number"));
        // The 7 typed over the asked count shows in the difference column as "7.00", with two
        // decimals.
        QVERIFY(typeText("7"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(sheet.editModel()->index(0, TForm_Pan_Salve::DiffColumn).data().toString(),
                 QString("7.00"));
        // A line whose code names nothing, left without a count.
        QVERIFY(pressKeys("F2"));
        QVERIFY(typeText("NOPE"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(ui.lastMessage(), QString("Not found!"));
        screenshot("stocktake-sheet");
        // F5 meets the empty last line and asks about it. Afterwards editing has ended and only
        // the counted line remains in the sheet and the table.
        QVERIFY(pressKeys("F5"));
        QCOMPARE(ui.lastMessage(), QString("Error,last row is empty. want to delete it"));
        QVERIFY(!sheet.editModel()->isEditing());
        QCOMPARE(sheet.lines().size(), 1);
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM PAN_salve"), 1);
        // catalogue::count reads the single value the query returns, here the stored count of 7.
        QCOMPARE(catalogue::count(t.db(), "SELECT Fact_Number FROM PAN_salve"), 7);
        sheet.done(QDialog::Accepted);
    }

    // Dated prices are typed into the price grid: a valid row is stored, an impossible date is
    // refused, and Tab or Ctrl+Tab moves focus out of the grid.
    void priceRowsTypedRefusedAndLeftByTab()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(CatalogueBuilder(t.db()).item({"6901", "Apples", "pcs", 1.5, 3}));
        ScriptedUi ui;
        Tfrm_MemberPrice prices(ui, t.db(), QStringLiteral("1"));
        QVERIFY(prices.openWindow());
        QVERIFY(showActive(prices));
        QTableView *view = prices.grid()->view();
        view->setFocus();
        // Dates are typed in the window's own format, so the grid can parse them back.
        const QString format = prices.dateFormat();
        // The && chain stops at the first keystroke that fails.
        const auto typeBarcode = [](const QString &code) {
            return typeText(code) && pressKeys("Return");
        };
        // The price and the dates after the barcode's Enter, the end date left in its cell.
        const auto typeDatedPrice = [format](const QString &price, const QDate &from,
                                             const QDate &to) {
            // No Enter follows the end date, so each caller picks the key that ends the row:
            // Return, or Ctrl+Tab.
            return typeText(price) && pressKeys("Return") && typeText(from.toString(format)) &&
                   pressKeys("Return") && typeText(to.toString(format));
        };
        // True when focus is on the view itself or on a child of it, such as an open cell editor.
        const auto inGrid = [view] {
            QWidget *focused = QApplication::focusWidget();
            return focused == view || view->isAncestorOf(focused);
        };
        QVERIFY(pressKeys("Insert"));
        QVERIFY(typeBarcode("6901"));
        // Enter stops on the retail price, which is only shown: the price typed there goes to the
        // price cell beside it.
        QCOMPARE(prices.editModel()->fieldOf(view->currentIndex().column()), QString("SalePrice"));
        // The barcode lookup has also filled the product name of the row being edited.
        QCOMPARE(
            prices.editModel()
                ->index(prices.editModel()->editRow(), prices.editModel()->columnOf("ProductName"))
                .data()
                .toString(),
            QString("Apples"));
        // Price 2.75, valid from 1 to 31 March 2026.
        QVERIFY(typeDatedPrice("2.75", QDate(2026, 3, 1), QDate(2026, 3, 31)));
        QVERIFY(pressKeys("Return"));
        // End Date's Enter stored the row and began the next.
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM CtmemberPrice WHERE Barcode = "
                                          "'6901' AND TypePrice = 1"),
                 1);
        QCOMPARE(value(t.db(), "SELECT Tprice FROM CtmemberPrice").toDouble(), 2.75);
        QCOMPARE(readDate(value(t.db(), "SELECT EndDate FROM CtmemberPrice")), QDate(2026, 3, 31));
        // Storing the row already began the next one, so the second barcode needs no Insert.
        QVERIFY(prices.editModel()->isInserting());

        // 31.02.2026 is typed literally, not through the format, and February has no 31st, so the
        // end-date Enter is refused with a message that quotes the text.
        QVERIFY(typeBarcode("6901"));
        QVERIFY(typeText("2.50"));
        QVERIFY(pressKeys("Return"));
        QVERIFY(typeText("31.02.2026"));
        QVERIFY(pressKeys("Return"));
        QVERIFY(ui.lastMessage().contains("31.02.2026"));
        QVERIFY(ui.lastMessage().contains("is not a date"));
        // The row stays in editing with the text, and nothing more is stored.
        QVERIFY(prices.editModel()->isInserting());
        // The refused text is still in the open cell editor, ready to correct.
        auto *cell = qobject_cast<QLineEdit *>(prices.editGrid()->delegate()->openEditor());
        QVERIFY(cell);
        QCOMPARE(cell->text(), QString("31.02.2026"));
        screenshot("member-prices");
        // F5 does not store the row while its date is invalid: the row stays in insert mode and
        // the table still holds one row.
        QVERIFY(pressKeys("F5"));
        QVERIFY(prices.editModel()->isInserting());
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM CtmemberPrice"), 1);
        // After both Escapes the model is no longer editing, so the refused row was not kept.
        QVERIFY(pressKeys("Escape"));
        QVERIFY(pressKeys("Escape"));
        QVERIFY(!prices.editModel()->isEditing());

        // Ctrl+Tab takes the end date still being typed and leaves the grid for the controls.
        const int messages = int(ui.messages().size());
        QVERIFY(pressKeys("Insert"));
        QVERIFY(typeBarcode("6901"));
        QVERIFY(typeDatedPrice("4.40", QDate(2026, 5, 1), QDate(2026, 5, 31)));
        // Ctrl+Tab is pressed while the end date is still in its editor. The model holds 31 May
        // afterwards, so leaving the grid took the typed value, and focus lands on a push button.
        QVERIFY(pressKeys("ctrl+Tab"));
        QVERIFY(!inGrid());
        QVERIFY(qobject_cast<QPushButton *>(QApplication::focusWidget()));
        QCOMPARE(prices.editModel()->value("EndDate").toDate(), QDate(2026, 5, 31));
        screenshot("member-prices-tab-out");
        QVERIFY(pressKeys("F5"));
        QCOMPARE(int(ui.messages().size()), messages);
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM CtmemberPrice WHERE Tprice = 4.4"),
                 1);
        // Back into the grid with Shift+Tab, and out again with Tab from its last cell.
        QVERIFY(pressKeys("shift+Tab"));
        QCOMPARE(QApplication::focusWidget(), view);
        // Ctrl+End moves to the last cell, the memo, where Tab leaves the grid instead of moving
        // to another cell.
        QVERIFY(pressKeys("ctrl+End"));
        QCOMPARE(prices.editModel()->fieldOf(view->currentIndex().column()), QString("Ctmemo"));
        QVERIFY(pressKeys("Tab"));
        QVERIFY(!inGrid());
        prices.done(QDialog::Accepted);
    }

    // Focus is moved by Tab from the scan box through the lines to the supplier box and the
    // comments, and the head is saved by F5.
    void documentHeadReachedByKeys()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(CatalogueBuilder(t.db()).item({"6901", "Apples", "pcs", 1.5, 3}));
        QVERIFY_OK(CatalogueBuilder(t.db()).supplier("Greenfield"));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, QStringLiteral("1"), 1);
        QVERIFY(editor.openWindow());
        QVERIFY(showActive(editor));
        QCOMPARE(QApplication::focusWidget(), editor.scanEdit());
        // Scanning 6901 asks a count, answered 3, and adds one line.
        ui.modalHandlers << countAnswer("3");
        QVERIFY(typeText("6901"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(editor.model()->rowCount(), 1);
        // From the scan box into the lines, to their last cell, and on out of them to the head.
        QTableView *view = editor.grid()->view();
        // Presses Tab at most 16 times until the target has focus. The result is false if a key
        // fails or the target is never reached, and the cap ends the loop either way.
        const auto tabTo = [](QWidget *target) {
            for (int press = 0; press < 16 && QApplication::focusWidget() != target; ++press) {
                if (!pressKeys("Tab"))
                    return false;
            }
            return QApplication::focusWidget() == target;
        };
        QVERIFY(tabTo(view));
        // From the last cell, the next Tab leaves the lines rather than moving between cells.
        QVERIFY(pressKeys("ctrl+End"));
        QVERIFY(tabTo(editor.supplierBox()));
        // Down in the supplier box picks Greenfield, the only supplier built.
        QVERIFY(pressKeys("Down"));
        QCOMPARE(editor.supplierBox()->currentText(), QString("Greenfield"));
        QVERIFY(tabTo(editor.commentsEdit()));
        QVERIFY(typeText("by keys"));
        screenshot("document-editor");
        QVERIFY(pressKeys("F5"));
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
        // The head is read back from the database by the document's id, so it proves F5 stored the
        // supplier and the memo.
        auto head = StockDocuments::header(t.db(), editor.DocId);
        QVERIFY_OK(head);
        QCOMPARE(head.value().supplierName, QString("Greenfield"));
        QCOMPARE(head.value().memo, QString("by keys"));
        // Escape after the save closes the editor.
        QVERIFY(pressKeys("Escape"));
        QVERIFY(!editor.isVisible());
    }

    // Ctrl+D opens the unit conversion of the line once, wherever the focus is: the scan box,
    // the lines, a cell being typed, the comments.
    void ctrlDConvertsTheUnitFromEveryPlace()
    {
        // Ctrl+D must open the unit conversion exactly once from each of four focus places.
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(CatalogueBuilder(t.db()).item({"6901", "Apples", "pcs", 1.5, 3}));
        // With no WHERE the update gives every item a second unit, "box", with beilv 12.
        QVERIFY_OK(Sql::run(t.db(), "units", "UPDATE base_table SET unit2 = 'box', beilv = 12"));
        ScriptedUi ui;
        TForm_InPSalve editor(t.dm(), ui, QStringLiteral("1"), 1);
        QVERIFY(editor.openWindow());
        editor.resize(1000, 600);
        QVERIFY(showActive(editor));
        int conversions = 0;
        ui.modalHandlers << countAnswer("2");
        QVERIFY(typeText("6901"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(editor.model()->rowCount(), 1);
        // Counts only TFrm_DanWeiHuanSuan dialogs and rejects every dialog, so nothing on the line
        // changes between places.
        const auto conversion = [&conversions](QDialog &dialog) {
            if (dynamic_cast<TFrm_DanWeiHuanSuan *>(&dialog))
                ++conversions;
            return int(QDialog::Rejected);
        };
        QTableView *view = editor.grid()->view();
        // The places run in order and build on each other: "cell being typed" types into the
        // InNumber cell chosen by "lines", which opens an editor and takes focus off the view.
        const QList<std::pair<QString, std::function<bool()>>> places{
            {"scan box",
             [&] {
                 return editor.scanEdit()->hasFocus();
             }},
            {"lines",
             [&] {
                 view->setFocus();
                 view->setCurrentIndex(
                     view->model()->index(0, editor.editModel()->columnOf("InNumber")));
                 return QTest::qWaitFor([&] { return view->hasFocus(); });
             }},
            {"cell being typed",
             [&] {
                 return typeText("5") &&
                        QTest::qWaitFor([&] { return QApplication::focusWidget() != view; });
             }},
            {"comments",
             [&] {
                 editor.commentsEdit()->setFocus();
                 return QTest::qWaitFor([&] { return editor.commentsEdit()->hasFocus(); });
             }},
        };
        for (int at = 0; at < places.size(); ++at) {
            QVERIFY2(places.at(at).second(), qPrintable(places.at(at).first));
            // Each round gets two handlers, so a second dialog from the same Ctrl+D is answered
            // and counted rather than left unanswered. The count must rise by exactly one per
            // place, e.g. 3 after the third place.
            ui.modalHandlers = {conversion, conversion};
            QVERIFY(pressKeys("ctrl+d"));
            QVERIFY2(conversions == at + 1, qPrintable(QStringLiteral("%1: %2 conversions")
                                                           .arg(places.at(at).first)
                                                           .arg(conversions - at)));
        }
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
        // The cell edit opened by typing 5 is cancelled before the window closes.
        editor.editGrid()->cancel();
        editor.done(QDialog::Accepted);
    }

    // An extra barcode row is typed, bad values are refused, and Alt+S saves from a cell still
    // being edited.
    void extraBarcodeSavedWithAltS()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        auto id = CatalogueBuilder(t.db()).item({"6901", "Apples"});
        QVERIFY_OK(id);
        // Unit number 3 is named Box, so typing 3 in the unit cell can turn into that name.
        QVERIFY_OK(
            Sql::run(t.db(), "unit", "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (3, 'Box')"));
        ScriptedUi ui;
        TFrm_YiPinDuoMa window(ui, t.db(), id.value());
        QVERIFY(showActive(window));
        QVERIFY(pressKeys("alt+n"));
        QVERIFY(typeText("16901"));
        QVERIFY(pressKeys("Return"));
        QVERIFY(typeText("3"));
        QVERIFY(pressKeys("Return"));
        // The unit's number became its name on the first Enter, and the cursor moved on.
        QCOMPARE(window.table()->currentIndex().column(), int(TFrm_YiPinDuoMa::RateColumn));
        QCOMPARE(window.table()->model()->index(0, TFrm_YiPinDuoMa::UnitColumn).data().toString(),
                 QString("Box"));
        // "abc" in the rate cell is refused with a message quoting it, and the cursor stays in
        // that cell.
        QVERIFY(typeText("abc"));
        QVERIFY(pressKeys("Return"));
        QVERIFY(ui.lastMessage().contains("\"abc\""));
        QCOMPARE(window.table()->currentIndex().column(), int(TFrm_YiPinDuoMa::RateColumn));
        // Ctrl+A selects the cell's text, so the typed value replaces the refused one.
        QVERIFY(pressKeys("ctrl+a"));
        QVERIFY(typeText("6"));
        QVERIFY(pressKeys("Return"));
        // "1,5" with a comma is refused by Alt+S, and nothing reaches BaseDetail.
        QVERIFY(typeText("1,5"));
        QVERIFY(pressKeys("alt+s"));
        QVERIFY(ui.lastMessage().contains("\"1,5\""));
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM BaseDetail"), 0);
        QVERIFY(pressKeys("ctrl+a"));
        // The price typed and saved at once with Alt+S, the cell still being edited.
        QVERIFY(typeText("6.50"));
        screenshot("extra-barcodes");
        QVERIFY(pressKeys("alt+s"));
        QCOMPARE(catalogue::count(t.db(),
                                  "SELECT COUNT(*) FROM BaseDetail WHERE Mid = :m AND "
                                  "Barcode = '16901' AND Danwei = 'Box'",
                                  {{":m", id.value()}}),
                 1);
        // The stored row holds the price 6.50 typed last and the rate 6 typed before it.
        QCOMPARE(value(t.db(), "SELECT xiaojia FROM BaseDetail").toDouble(), 6.5);
        QCOMPARE(value(t.db(), "SELECT huanSuan FROM BaseDetail").toDouble(), 6.0);
        QVERIFY(!window.editGrid()->model()->isEditing());
        // The grid shows the list as stored, one row.
        QCOMPARE(window.rows().size(), 1);
        QCOMPARE(window.table()->model()->rowCount(), 1);
        QCOMPARE(
            window.table()->model()->index(0, TFrm_YiPinDuoMa::BarcodeColumn).data().toString(),
            QString("16901"));
        QCOMPARE(window.table()->model()->index(0, TFrm_YiPinDuoMa::UnitColumn).data().toString(),
                 QString("Box"));
        window.done(QDialog::Accepted);
    }
};

// QTEST_MAIN provides main, with the application object that the windows and focus checks need.
QTEST_MAIN(TstGridWindowsWm)
#include "tst_gridwindows_wm.moc"
