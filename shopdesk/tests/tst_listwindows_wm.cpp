// Under a real window manager at 1280x1024: every list window the main menu opens shows its
// columns whole (no title and no value of the rows it shows cut short), opens at a size that
// shows them, shows them without scrolling where they fit the screen, and gives its grid the room
// when it is maximized; the small windows with a grid, the dialog titles and the receipt help show
// their texts whole; the categories window takes F2 at once. With SHOPDESK_SCREENSHOTS set to a
// folder, a picture of the screen is left there per window.

#include "backoffice/ui/documentdialogs.h"
#include "backoffice/ui/registerbackoffice.h"
#include "backoffice/ui/tform_goodsbase.h"
#include "backoffice/ui/tfrm_yipinduoma.h"
#include "backoffice/ui/tfrmprnbarcode.h"
#include "core/db/sql.h"
#include "core/office/tform_alloption.h"
#include "core/office/tlistwindow.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/datebox.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"
#include "reports/ui/registerreports.h"
#include "sales/ui/saledialogs.h"
#include "sales/ui/tposform.h"
#include "shopdesk/tests/shopfixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

namespace {

const QString kUser = QStringLiteral("mgr");

#define REQUIRE_WM()                                                                               \
    do {                                                                                           \
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||                             \
            qEnvironmentVariable("SHOPDESK_WM").isEmpty())                                         \
            QSKIP("Needs a window manager: run under scripts/wmrun.");                             \
    } while (false)

// The menu items that open no list: settings, tools, the counter, charts and the program's own.
const QStringList kNoList{
    "Options",     "Backup",      "ClearData",   "ChangePassword", "ChangeUser",  "LogOut",
    "Exit",        "ImportItems", "MemberRules", "PointOfSale",    "SalesReturn", "SalesChart",
    "ReturnChart", "GoodsChart",  "About",       "Help",           "Category"};

bool pressKeys(const QString &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

// What a cell needs around its text, as the item delegate draws it.
int cellPadding(const QTableView &view)
{
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view);
    return 2 * (margin + 1);
}

// The width a cell needs to show `text` whole on one line, or, in a view that wraps its words,
// whether the row's height holds its lines.
bool cellHolds(const QTableView &view, int row, int width, const QString &text)
{
    const QFontMetrics cells(view.font());
    if (cells.horizontalAdvance(text) + cellPadding(view) <= width)
        return true;
    if (!view.wordWrap())
        return false;
    const QRect lines =
        cells.boundingRect(QRect(0, 0, width - cellPadding(view), 10000), Qt::TextWordWrap, text);
    return lines.width() <= width - cellPadding(view) && lines.height() <= view.rowHeight(row);
}

// The rows a grid is looked at by: what the first screens hold.
int rowsLookedAt(const QAbstractItemModel &model)
{
    return qMin(model.rowCount(), 50);
}

// The columns of a grid whose title or a value of its first rows does not fit, as "title:
// reason" texts.
QStringList elidedColumns(const QTableView &view)
{
    QStringList cut;
    const QHeaderView *header = view.horizontalHeader();
    const QAbstractItemModel *model = view.model();
    if (!model)
        return cut;
    const QFontMetrics cells(view.font());
    int last = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!view.isColumnHidden(c))
            last = c;
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view.isColumnHidden(c))
            continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const int width = header->sectionSize(c);
        const bool stretched = c == last && header->stretchLastSection();
        if (header->sectionSizeHint(c) > width && !stretched)
            cut << QStringLiteral("%1: title needs %2, has %3")
                       .arg(title)
                       .arg(header->sectionSizeHint(c))
                       .arg(width);
        for (int r = 0; r < rowsLookedAt(*model); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (!cellHolds(view, r, width, text))
                cut << QStringLiteral("%1: \"%2\" needs %3, has %4")
                           .arg(title, text)
                           .arg(cells.horizontalAdvance(text) + cellPadding(view))
                           .arg(width);
        }
        // The sum under the column, in the footer strip's own labels.
        const auto *grid = qobject_cast<const ShopGrid *>(view.parentWidget());
        const QString footer = grid ? grid->footerText(c) : QString();
        if (!footer.isEmpty() && ShopGrid::textWidth(&view, footer) > width + 3)
            cut << QStringLiteral("%1: footer \"%2\" needs %3, has %4")
                       .arg(title, footer)
                       .arg(ShopGrid::textWidth(&view, footer))
                       .arg(width);
    }
    return cut;
}

// The width the shown columns of a grid need for their titles and the values of its first rows.
int neededColumnsWidth(const QTableView &view)
{
    const QAbstractItemModel *model = view.model();
    const QFontMetrics cells(view.font());
    int width = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view.isColumnHidden(c))
            continue;
        int column = view.horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < rowsLookedAt(*model); ++r)
            column = qMax(column, cells.horizontalAdvance(model->index(r, c).data().toString()) +
                                      cellPadding(view));
        width += column;
    }
    return width;
}

// What is wrong with a window's title bar: the window manager cuts a title that does not fit
// beside its icon and buttons, each about as wide as the bar is high.
QStringList titleFaults(const QWidget &window)
{
    QFont captionFont = window.font();
    captionFont.setBold(true);
    const int bar = window.geometry().top() - window.frameGeometry().top();
    const int needed = QFontMetrics(captionFont).horizontalAdvance(window.windowTitle()) + 5 * bar;
    if (window.frameGeometry().width() >= needed)
        return {};
    return {QStringLiteral("the title \"%1\" needs %2 pixels, the window has %3")
                .arg(window.windowTitle())
                .arg(needed)
                .arg(window.frameGeometry().width())};
}

// The same once the window manager has framed and sized the window: a slow run (a sanitized
// build) may look before it has.
QStringList settledTitleFaults(const QWidget &window)
{
    (void)QTest::qWaitFor([&] { return titleFaults(window).isEmpty(); }, 3000);
    return titleFaults(window);
}

// Shows a window on its own and waits until it is mapped.
bool shown(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(200);
    return true;
}

QList<QTableView *> shownGrids(QWidget &window)
{
    QList<QTableView *> grids;
    for (QTableView *view : window.findChildren<QTableView *>()) {
        if (view->isVisible() && view->model() && view->model()->columnCount() > 0)
            grids << view;
    }
    return grids;
}

void screenshot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("SHOPDESK_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300);
    window.screen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

struct Checked
{
    QString title;
    QStringList faults;
};

// The label window's print list shows the goods as they are picked: all of them.
void pickEveryLabel(QDialog &dialog)
{
    auto *labels = qobject_cast<TFrmPrnBarCode *>(&dialog);
    if (!labels)
        return;
    QList<int> rows;
    for (int r = 0; r < labels->goodsGrid()->model()->rowCount(); ++r)
        rows << r;
    labels->addRows(rows);
}

// What is wrong with the shown grids of a window at its opening size.
QStringList openingFaults(const QDialog &dialog, const QList<QTableView *> &grids)
{
    QStringList faults;
    const QRect room = dialog.screen()->availableGeometry();
    for (QTableView *grid : grids) {
        faults << elidedColumns(*grid);
        // A window narrower than the screen shows every column without scrolling.
        if (grid->horizontalScrollBar()->maximum() > 0 &&
            dialog.frameGeometry().width() < room.width() - 40)
            faults << QStringLiteral("columns scroll in a window of %1 pixels")
                          .arg(dialog.frameGeometry().width());
        // So does a grid whose columns need no more than its width.
        const int needed = neededColumnsWidth(*grid);
        if (grid->horizontalScrollBar()->maximum() > 0 && needed <= grid->viewport()->width())
            faults << QStringLiteral("columns that need %1 pixels scroll in a grid of %2")
                          .arg(needed)
                          .arg(grid->viewport()->width());
    }
    return faults;
}

// What is wrong with a window that opened maximized: it fills the screen's height and its grids
// have the room.
QStringList maximizedFaults(const QDialog &dialog, const QList<QTableView *> &grids)
{
    QStringList faults;
    const QRect room = dialog.screen()->availableGeometry();
    if (!QTest::qWaitFor([&] { return dialog.frameGeometry().height() >= room.height() - 2; }))
        faults << QStringLiteral("opened maximized but is %1x%2")
                      .arg(dialog.frameGeometry().width())
                      .arg(dialog.frameGeometry().height());
    for (QTableView *grid : grids) {
        if (grid->width() < dialog.width() / 2)
            faults << QStringLiteral("a maximized grid of %1 pixels").arg(grid->width());
    }
    return faults;
}

// Maximizes a window that opened at its normal size: what is wrong when its grid does not grow.
QStringList growingFaults(QDialog &dialog, const QTableView &grid)
{
    const QSize before = grid.size();
    dialog.showMaximized();
    if (QTest::qWaitFor(
            [&] { return grid.width() > before.width() && grid.height() > before.height(); }))
        return {};
    return {QStringLiteral("the grid stays %1x%2 when maximized (%3x%4)")
                .arg(before.width())
                .arg(before.height())
                .arg(grid.width())
                .arg(grid.height())};
}

// Every fault of the windows looked at, each after its window's title.
QStringList faultsOf(const QList<Checked> &checked)
{
    QStringList faults;
    for (const Checked &window : checked) {
        for (const QString &fault : window.faults)
            faults << window.title + QStringLiteral(" - ") + fault;
    }
    return faults;
}

} // namespace

class TstListWindowsWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TMainForm::setUpApplication(); }

    void everyListShowsItsColumns()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(fillShop(t.db(), kUser));
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        form.session().LoginUser = kUser;
        registerBackOffice(form);
        registerReports(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QList<Checked> checked;
        QString id;
        // Each modal window of a menu item comes here: a date range takes the month, a list is
        // looked at, anything else is cancelled.
        const std::function<int(QDialog &)> handler = [&](QDialog &dialog) -> int {
            ui.modalHandlers << handler;
            if (auto *range = qobject_cast<TForm_selectOption *>(&dialog))
                return takeLastMonth(*range);
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog))
                return int(QDialog::Rejected);
            pickEveryLabel(dialog);
            QTest::qWait(200);
            const QList<QTableView *> grids = shownGrids(dialog);
            const bool maximizedAtOpen = dialog.windowState() & Qt::WindowMaximized;
            if (grids.isEmpty() && !maximizedAtOpen) {
                dialog.hide();
                return int(QDialog::Rejected);
            }
            Checked seen{dialog.windowTitle(), {}};
            screenshot(dialog, id);
            seen.faults << openingFaults(dialog, grids);
            if (maximizedAtOpen)
                seen.faults << maximizedFaults(dialog, grids);
            else
                seen.faults << growingFaults(dialog, *grids.first());
            checked << seen;
            dialog.showNormal();
            // The stock ledger opens from the stock window's current row.
            if (id == QLatin1String("StockLevels")) {
                if (auto *stock = qobject_cast<TListWindow *>(&dialog)) {
                    id = QStringLiteral("StockLedger");
                    stock->runKey(Qt::Key_F9);
                    id = QStringLiteral("StockLevels");
                }
            }
            dialog.hide();
            return int(QDialog::Rejected);
        };

        QStringList opened;
        for (const MainMenuItem &item : TMainForm::menuItems()) {
            id = QString::fromLatin1(item.id);
            if (kNoList.contains(id) || !form.action(id) || !form.action(id)->isEnabled())
                continue;
            ui.modalHandlers.clear();
            ui.modalHandlers << handler;
            const qsizetype before = checked.size();
            form.runCommand(id);
            if (checked.size() > before)
                opened << id;
            if (id == QLatin1String("StockLevels") && checked.size() > before + 1)
                opened << QStringLiteral("StockLedger");
        }
        ui.modalHandlers.clear();
        const QStringList faults = faultsOf(checked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The lists of goods, stock, documents, members and the reports were all looked at.
        for (const char *wanted :
             {"Items", "PackageUnit", "Suppliers", "AddClients", "PointSorting", "Gifts",
              "BirthdayPrompt", "Promotion", "PrintBarcode", "PurchaseOrder", "StockLevels",
              "StockAdjust", "InventoryAlert", "DailySummary", "CategorySummary", "DailyDetail",
              "PurchaseDetail", "CashierReportQuery", "SupplierPurchase"})
            QVERIFY2(opened.contains(QString::fromLatin1(wanted)),
                     qPrintable(QStringLiteral("%1 was not looked at (looked at: %2)")
                                    .arg(QString::fromLatin1(wanted), opened.join(u' '))));
    }

    void saleScreenAtNormalSizeShowsWholeTexts()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(fillShop(t.db(), kUser));
        ScriptedUi ui;
        Session session;
        session.LoginUser = kUser;
        TPosForm form(t.dm(), ui, session);
        QStringList cut;
        QSize normal;
        bool finished = false;
        QTimer::singleShot(0, &form, [&] {
            (void)QTest::qWaitFor([&] { return form.isActiveWindow(); }, 5000);
            // Full screen and back: the screen at its normal size.
            for (int i = 0; i < 2; ++i) {
                const bool wasFull = form.isFullScreen();
                pressKeys(QStringLiteral("ctrl+alt+m"));
                (void)QTest::qWaitFor([&] { return form.isFullScreen() != wasFull; }, 3000);
            }
            (void)QTest::qWaitFor([&] { return form.isActiveWindow(); }, 3000);
            QTest::qWait(300);
            for (const char *code : {"6901234567892", "6901234567908"}) {
                QTest::keyClicks(form.entryEdit(), QString::fromLatin1(code));
                QTest::keyClick(form.entryEdit(), Qt::Key_Return);
            }
            QTest::qWait(300);
            normal = form.frameGeometry().size();
            for (QLabel *label : form.findChildren<QLabel *>()) {
                if (!label->isVisible() || label->text().isEmpty() || label->width() <= 1)
                    continue;
                // A label that wraps its text needs the height of its lines at its width.
                const bool fits = label->wordWrap()
                                      ? label->heightForWidth(label->width()) <= label->height()
                                      : label->width() >= label->sizeHint().width();
                if (!fits)
                    cut << QStringLiteral("%1 \"%2\": %3 of %4")
                               .arg(label->objectName(), label->text())
                               .arg(label->width())
                               .arg(label->sizeHint().width());
            }
            screenshot(form, QStringLiteral("SaleScreenNormal"));
            finished = true;
            form.done(QDialog::Rejected);
        });
        form.exec();
        QVERIFY(finished);
        QVERIFY2(normal.width() < 900, qPrintable(QString::number(normal.width())));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // The small windows with a grid show every cell whole: the extra barcodes with their units,
    // the sale screen's help.
    void smallGridsShowTheirCells()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(fillShop(t.db(), kUser));
        QVERIFY(Sql::run(t.db(), "extra_barcodes",
                         "INSERT INTO BaseDetail (Mid, Barcode, Danwei, huanSuan, xiaojia) "
                         "SELECT id, '16901234567899', 'pack of 6', 6, 13.80 FROM base_table "
                         "WHERE barcode = '6901234567892' UNION ALL "
                         "SELECT id, '26901234567896', 'Carton of 24', 24, 52.00 FROM base_table "
                         "WHERE barcode = '6901234567892'")
                    .ok());
        const QVariant item =
            Sql::scalar(t.db(), "item", "SELECT id FROM base_table WHERE barcode = '6901234567892'")
                .valueOr(QVariant());
        ScriptedUi ui;
        QStringList faults;
        TFrm_YiPinDuoMa barcodes(ui, t.db(), item.toLongLong());
        QVERIFY(shown(barcodes));
        QCOMPARE(barcodes.table()->model()->rowCount(), 2);
        screenshot(barcodes, QStringLiteral("ExtraBarcodes"));
        faults << elidedColumns(*barcodes.table()) << settledTitleFaults(barcodes);
        barcodes.hide();

        // The first extra barcode of an item: the unit's number typed becomes its name.
        QVERIFY(Sql::run(t.db(), "unit",
                         "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (1, 'pack of 6')")
                    .ok());
        const QVariant other = Sql::scalar(t.db(), "other item",
                                           "SELECT id FROM base_table "
                                           "WHERE barcode = '6901234567908'")
                                   .valueOr(QVariant());
        TFrm_YiPinDuoMa first(ui, t.db(), other.toLongLong());
        QVERIFY(shown(first));
        first.newRow();
        QAbstractItemModel *typed = first.table()->model();
        QVERIFY(typed->setData(typed->index(0, TFrm_YiPinDuoMa::BarcodeColumn),
                               QStringLiteral("16901234567905")));
        QVERIFY(typed->setData(typed->index(0, TFrm_YiPinDuoMa::UnitColumn), QStringLiteral("1")));
        QCOMPARE(typed->index(0, TFrm_YiPinDuoMa::UnitColumn).data().toString(),
                 QStringLiteral("pack of 6"));
        QTest::qWait(200);
        screenshot(first, QStringLiteral("ExtraBarcodesTyped"));
        faults << elidedColumns(*first.table());
        first.hide();

        TFrmPosHelp help(ui);
        QVERIFY(shown(help));
        screenshot(help, QStringLiteral("SaleScreenHelp"));
        faults << elidedColumns(*help.grid()) << settledTitleFaults(help);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A title the window manager shows is whole: a dialog of the document editor, an input box.
    void titlesShowWhole()
    {
        REQUIRE_WM();
        ScriptedUi scripted;
        QStringList faults;
        TFrm_DanWeiHuanSuan rate(scripted, QStringLiteral("pcs"), QStringLiteral("Carton"),
                                 QStringLiteral("24"));
        QVERIFY(shown(rate));
        screenshot(rate, QStringLiteral("ChangeUnitOfRate"));
        faults << settledTitleFaults(rate);
        rate.hide();

        // The member list's "F6-Find NO" asks through an input box titled by its prompt.
        WidgetUi ui;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            seen = QTest::qWaitFor(
                [] {
                    QWidget *box = QApplication::activeModalWidget();
                    return box && box->isVisible() && box->windowHandle() &&
                           box->windowHandle()->isExposed();
                },
                5000);
            if (QWidget *box = QApplication::activeModalWidget()) {
                QTest::qWait(300);
                screenshot(*box, QStringLiteral("FindMemberNo"));
                faults << settledTitleFaults(*box);
                if (auto *dialog = qobject_cast<QDialog *>(box))
                    dialog->reject();
            }
        });
        QVERIFY(!static_cast<Ui &>(ui).inputText(QStringLiteral("Input MemberNO"), {}).has_value());
        QVERIFY(seen);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The receipt help lays its sample out in columns: each line on one line of a fixed-pitch
    // font, the widest without scrolling.
    void ticketHelpKeepsItsColumns()
    {
        REQUIRE_WM();
        TForm_OptionHelp help;
        QVERIFY(shown(help));
        screenshot(help, QStringLiteral("SmallTicketHelp"));
        const QPlainTextEdit *memo = help.memo();
        QVERIFY(QFontInfo(memo->font()).fixedPitch());
        QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(memo->document()->lineCount(), TForm_OptionHelp::lines().size());
        const QFontMetrics letters(memo->font());
        const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
        for (const QString &line : TForm_OptionHelp::lines())
            QVERIFY2(letters.horizontalAdvance(line) <= room,
                     qPrintable(QStringLiteral("\"%1\" needs %2, has %3")
                                    .arg(line)
                                    .arg(letters.horizontalAdvance(line))
                                    .arg(room)));
        const QStringList titleCut = settledTitleFaults(help);
        QVERIFY2(titleCut.isEmpty(), qPrintable(titleCut.join(u'\n')));
    }

    void keyboardReturnsToTheOpener()
    {
        REQUIRE_WM();
        WidgetUi ui;
        QDialog opener;
        opener.setWindowTitle(QStringLiteral("Opener"));
        auto *edit = new QLineEdit(&opener);
        opener.resize(400, 200);
        opener.show();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        edit->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        // An editor that says "Save succeed!" and closes, as the unit editor does.
        QDialog editor(&opener);
        editor.setWindowTitle(QStringLiteral("Editor"));
        auto *field = new QLineEdit(&editor);
        field->setFocus();
        bool boxSeen = false;
        QTimer::singleShot(0, &editor, [&] {
            (void)QTest::qWaitFor([&] { return editor.isActiveWindow(); }, 5000);
            QTimer::singleShot(0, &editor, [&] {
                boxSeen = QTest::qWaitFor(
                    [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
                    5000);
                QTest::qWait(200);
                pressKeys(QStringLiteral("Return"));
            });
            static_cast<Ui &>(ui).message(QStringLiteral("Save succeed!"));
            editor.accept();
        });
        QCOMPARE(ui.runModal(editor), int(QDialog::Accepted));
        QVERIFY(boxSeen);
        QVERIFY(QTest::qWaitFor([&] { return opener.isActiveWindow() && edit->hasFocus(); }, 3000));
    }

    // "Find Barcode" shows the found row at the top of the grid, from a grid that shows the first
    // screen, where making the row current alone would scroll it in at the bottom.
    void findShowsTheRowAtTheTop()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(CatalogueBuilder(t.db()).items(3000, QStringLiteral("69")));
        ScriptedUi ui;
        TForm_goodsBase window(ui, t.db(), QStringLiteral("1"));
        QVERIFY(window.openWindow());
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView *view = window.grid()->view();
        QCOMPARE(view->rowAt(0), 0);
        ui.inputs << QStringLiteral("69000150");
        QVERIFY(window.runKey(Qt::Key_F6));
        const int found = window.grid()->currentRow();
        QCOMPARE(window.model()->rawValue(found, QStringLiteral("barcode")).toString(),
                 QStringLiteral("690001500"));
        QVERIFY(QTest::qWaitFor([&] { return view->rowAt(0) == found; }, 2000));
        screenshot(window, QStringLiteral("GoodsFind"));
    }

    void categoriesTakeF2WithoutAClick()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(fillShop(t.db(), kUser));
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        form.session().LoginUser = kUser;
        registerBackOffice(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ui.inputs << QStringLiteral("Frozen food");
        int mainCategories = -1;
        bool active = false;
        ui.modalHandlers << [&](QDialog &dialog) {
            dialog.show();
            auto *tree = dialog.findChild<QTreeWidget *>();
            // A dialog over the main window counts as active while the main window still has
            // the focus, so wait for the focus itself to reach the tree.
            active =
                QTest::qWaitForWindowActive(&dialog) && tree != nullptr && QTest::qWaitFor([&] {
                    return QGuiApplication::focusWindow() == dialog.windowHandle() &&
                           QApplication::focusWidget() == tree;
                });
            const int before =
                tree && tree->topLevelItem(0) ? tree->topLevelItem(0)->childCount() : -1;
            // The key comes through the X server to whatever has the focus.
            if (active && pressKeys(QStringLiteral("F2")))
                (void)QTest::qWaitFor(
                    [&] { return tree->topLevelItem(0)->childCount() == before + 1; });
            mainCategories =
                tree && tree->topLevelItem(0) ? tree->topLevelItem(0)->childCount() - before : -1;
            return int(QDialog::Rejected);
        };
        form.runCommand(QStringLiteral("Category"));
        QVERIFY(active);
        QCOMPARE(mainCategories, 1);
        QCOMPARE(Sql::scalar(t.db(), "kind", "SELECT count(*) FROM ProKind WHERE Nameinfo = :n",
                             {{":n", QStringLiteral("Frozen food")}})
                     .valueOr(QVariant(0))
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TstListWindowsWm)
#include "tst_listwindows_wm.moc"
