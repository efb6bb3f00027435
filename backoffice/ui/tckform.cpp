/*
 * Shows the stock list. Opening rebuilds the stock work tables under a BusyGuard, then loads the
 * list and the category tree; done empties the tables again. The F-key commands search the grid,
 * export it behind a right check and open the current item's ledger. They also print an inventory
 * sheet, which inventorySheet fills from the statement and columns the grid shows, so the print
 * carries the same rows and masks as the screen.
 */
#include "backoffice/ui/tckform.h"

#include "backoffice/stock.h"
#include "backoffice/stocklevels.h"
#include "backoffice/ui/kindpanel.h"
#include "backoffice/ui/tfrm_kucunzhang.h"
#include "core/grid/rowtexts.h"
#include "core/rights.h"
#include "core/ui/busyguard.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTreeWidget>

TCkForm::TCkForm(Ui &ui, const QSqlDatabase &db, const QString &loginUser, QWidget *parent)
    : TListWindow(ui, db, loginUser, StockLevels::list(), parent)
{
    setObjectName(QStringLiteral("CkForm"));
    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    setCommands({
        {Qt::Key_F5, QStringLiteral("F5-Find Barcode"), 0, true,
         [this] {
             findBarcode();
         }},
        {Qt::Key_F6, QStringLiteral("F6-Find Name"), 0, true,
         [this] {
             findName();
         }},
        {Qt::Key_F8, QStringLiteral("F8-ExportExcel"), 0, true,
         [this] {
             exportStock();
         }},
        {Qt::Key_F9, QStringLiteral("F9-Detail"), 0, true,
         [this] {
             showLedger();
         }},
        {Qt::Key_F10, QStringLiteral("F10-Print inventory"), 0, false,
         [this] {
             printInventory();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
    m_tree = addKindPanel(*this, QStringLiteral("TreeView1"),
                          [this](const QString &kindId) { categoryClicked(kindId); });
}

TCkForm::~TCkForm() = default;

bool TCkForm::openWindow()
{
    {
        BusyGuard busy;
        if (Status rebuilt = RebuildStockTables(db()); !rebuilt) {
            showFailure(rebuilt.error());
            return false;
        }
    }
    if (!openList())
        return false;
    // A tree that fails to fill is reported, but the window still opens on its full list.
    if (Status filled = refillKindPanel(db(), m_tree); !filled)
        showFailure(filled.error());
    return true;
}

void TCkForm::done(int result)
{
    // The figures are this window's alone; nothing later may take them for current.
    if (Status cleared = ClearStockTables(db()); !cleared)
        showFailure(cleared.error());
    // The tables are emptied before the base class closes the dialog, for accept and reject alike;
    // a failure is shown but does not keep the window open.
    TListWindow::done(result);
}

void TCkForm::categoryClicked(const QString &kindId)
{
    // An empty id, or a category whose rows fail to open, falls back to the whole list.
    if (kindId.isEmpty() || !open(StockLevels::rows(kindId)))
        openList();
}

void TCkForm::findBarcode()
{
    const auto text =
        ui().inputText(QStringLiteral("Find Barcode"), QStringLiteral("Input Barcode"));
    if (!text || text->isEmpty())
        return;
    // The search is on the Barcode column only; findName does the same on goodsname.
    if (!grid()->findFirst(QStringLiteral("Barcode"), *text))
        ui().message(QStringLiteral("Barcode not found!"));
}

void TCkForm::findName()
{
    const auto text =
        ui().inputText(QStringLiteral("Find name"), QStringLiteral("Input Description"));
    if (!text || text->isEmpty())
        return;
    if (!grid()->findFirst(QStringLiteral("goodsname"), *text))
        ui().message(QStringLiteral("Description not found!"));
}

void TCkForm::exportStock()
{
    // A failed right check counts as no right, so the export is refused then too.
    if (auto right = CheckRight(db(), loginUser(), StockLevels::exportRight, QStringLiteral("C"));
        !right.ok() || !right.value()) {
        ui().message(QStringLiteral("NotRight"));
        return;
    }
    exportGrid();
}

void TCkForm::showLedger()
{
    const int row = grid()->currentRow();
    // With no current row, as on an empty list, nothing opens.
    if (row < 0)
        return;
    TFrm_Kucunzhang ledger(ui(), db(), loginUser(), this);
    // The barcode comes from the model's raw value for the current row, not from the grid's cell
    // text.
    ledger.setLedgerBarcode(model()->rawValue(row, QStringLiteral("Barcode")).toString());
    if (ledger.openWindow())
        ui().runModal(ledger);
}

Result<TemplateRenderer> TCkForm::inventorySheet(const QSqlDatabase &db, const Statement &statement,
                                                 const GridColumns &columns,
                                                 const QString &templateFile)
{
    TemplateRenderer renderer;
    // Each step returns its failure at once; a sheet comes back only when the template, the rows
    // and the totals have all loaded.
    if (Status loaded = renderer.load(templateFile); !loaded)
        return fail(loaded);
    auto texts = listTexts(db, statement, columns);
    if (!texts)
        return fail(texts);
    renderer.setDataset(QStringLiteral("Stock"), texts.value().fields, texts.value().rows);
    auto totals = footerTexts(db, statement, columns);
    if (!totals)
        return fail(totals);
    // Totals is a single row of column sums under the same field names as Stock, so the template
    // can set each sum under its column.
    renderer.setDataset(QStringLiteral("Totals"), texts.value().fields, {totals.value()});
    return renderer;
}

void TCkForm::printInventory()
{
    auto sheet = inventorySheet(db(), model()->shownStatement(), model()->columns(),
                                StockLevels::printTemplate());
    if (!sheet) {
        showFailure(sheet.error());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("InventoryPreview"));
    // painted holds the outcome of the latest paint request and is read only after the dialog
    // closes.
    Status painted;
    const TemplateRenderer &renderer = sheet.value();
    // The lambda captures painted and renderer by reference; both stay alive because runModal
    // returns before they leave scope.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
            [&](QPrinter *target) { painted = renderer.print(*target); });
    ui().runModal(preview);
    if (!painted)
        showFailure(painted.error());
}
