/*
 * The replenishment list window: a TListWindow over `Replenishment::list()`, with a supplier combo
 * and a category tree above the grid and a function-key command table. Choosing a supplier or
 * clicking a category reopens the list with a narrowed statement. F5 and F6 search the shown rows,
 * F8 exports, and F10 and Shift+F10 preview a print built from the statement the model currently
 * shows, so a print follows the current narrowing. `openWindow` has to run after construction to
 * load the rows and fill the tree.
 */
#include "backoffice/ui/tfrm_buhuo.h"

#include "backoffice/stocklevels.h"
#include "backoffice/ui/kindpanel.h"
#include "core/office/gridprint.h"
#include "core/rights.h"
#include "core/ui/busyguard.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrm_buhuo::TFrm_buhuo(Ui &ui, const QSqlDatabase &db, const QString &loginUser, QWidget *parent)
    : TListWindow(ui, db, loginUser, Replenishment::list(), parent)
{
    setObjectName(QStringLiteral("Frm_buhuo"));
    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    setCommands({
        {Qt::Key_F5, QStringLiteral("F5-Find Barcode"), 0, true,
         [this] {
             findBarcode();
         }},
        {Qt::Key_F6, QStringLiteral("F6-Find name"), 0, true,
         [this] {
             findName();
         }},
        {Qt::Key_F8, QStringLiteral("F8-ExportExcel"), StockLevels::exportRight, true,
         [this] {
             exportGrid();
         }},
        // Both prints are named after F10: the short one has it, the whole one Shift with it.
        {Qt::Key_F10, QStringLiteral("F10-Print 1"), 0, false,
         [this] {
             print(true);
         }},
        {(Qt::SHIFT | Qt::Key_F10).toCombined(), QStringLiteral("F10-Print 2"), 0, false,
         [this] {
             print(false);
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Suppliers"), this));
    m_suppliers = new QComboBox(this);
    m_suppliers->setObjectName(QStringLiteral("GysComBox"));
    m_suppliers->setEditable(false);
    row->addWidget(m_suppliers, 1);
    topLayout()->addLayout(row);
    m_tree = addKindPanel(*this, QStringLiteral("TreeView1"),
                          [this](const QString &kindId) { categoryClicked(kindId); });
    // Supplier choices are read once, here; a failure is shown but the window still builds, with
    // an empty combo.
    auto choices = Replenishment::supplierChoices(db);
    if (choices.ok())
        m_suppliers->addItems(choices.value());
    else
        showFailure(choices.error());
    // `activated` is emitted only when the user picks an entry, so `addItems` above does not
    // reopen the list.
    connect(m_suppliers, &QComboBox::activated, this,
            [this](int index) { supplierChosen(m_suppliers->itemText(index)); });
}

bool TFrm_buhuo::openWindow()
{
    // One busy window over the rows and the category tree.
    BusyGuard busy;
    if (!openList())
        return false;
    // A failed tree fill is reported but does not fail the window: the rows are already open, so
    // the result is still true.
    if (Status filled = refillKindPanel(db(), m_tree); !filled)
        showFailure(filled.error());
    return true;
}

void TFrm_buhuo::supplierChosen(const QString &name)
{
    // The all-suppliers entry goes back to the whole list instead of being looked up as a supplier
    // name.
    open(name == Replenishment::allSuppliers() ? Replenishment::all()
                                               : Replenishment::ofSupplier(name));
}

void TFrm_buhuo::categoryClicked(const QString &kindId)
{
    open(Replenishment::ofCategory(kindId));
}

void TFrm_buhuo::findBarcode()
{
    const auto text = ui().inputText(QStringLiteral("Find"), QStringLiteral("Enter barcode"));
    // A cancelled or empty prompt searches nothing; a miss is reported with a message.
    if (!text || text->isEmpty())
        return;
    if (!grid()->findFirst(QStringLiteral("Barcode"), *text))
        ui().message(QStringLiteral("Not found!"));
}

void TFrm_buhuo::findName()
{
    const auto text =
        ui().inputText(QStringLiteral("Find"), QStringLiteral("Enter Description name"));
    if (!text || text->isEmpty())
        return;
    if (!grid()->findFirst(QStringLiteral("goodsname"), *text))
        ui().message(QStringLiteral("Not found"));
}

GridPrintLayout TFrm_buhuo::printLayout(bool shortPrint)
{
    // `m_printLine` keeps the supplier named by the last short print with a non-empty box. A long
    // print, or a short one with an empty box, reuses that stored line, so a supplier X printed
    // earlier stays as the subtitle.
    if (shortPrint && !m_suppliers->currentText().isEmpty())
        m_printLine = m_suppliers->currentText();
    GridPrintLayout layout;
    layout.title = QStringLiteral("Consult Stock Order");
    layout.subtitle = m_printLine;
    return layout;
}

GridColumns TFrm_buhuo::printColumns(bool shortPrint) const
{
    // The whole print keeps the model's columns as they are.
    GridColumns columns = model()->columns();
    if (!shortPrint)
        return columns;
    // Each field in `shortPrintHides` is kept for export only; a field not found among the columns
    // (index below 0) is skipped.
    for (const QString &field : Replenishment::shortPrintHides()) {
        if (const int at = columnByField(columns, field); at >= 0)
            columns[at].visibility = GridColumn::Visibility::ExportOnly;
    }
    return columns;
}

void TFrm_buhuo::print(bool shortPrint)
{
    const GridPrint print(db(), model()->shownStatement(), printColumns(shortPrint),
                          printLayout(shortPrint));
    if (Status previewed = print.preview(ui(), this); !previewed)
        showFailure(previewed.error());
}
