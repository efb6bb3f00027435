/*
 * Shows the goods catalogue as a list window over the goods list, with the category tree in a
 * panel to the left of the grid, F-key commands, and a grid popup menu that holds filter views and
 * a "Category set to" submenu. openWindow has to run before the window is used: it makes sure the
 * pseudo item exists, opens the list, reads whether the cost column is masked, and fills the tree
 * and then the submenu from that tree. New and Modify open TForm_BaseNew modally over an
 * ItemRecord. When it closes, the model is refreshed and the grid goes back to the item it was on.
 * Each tree command goes through KindCommands after a category right check.
 */
#include "backoffice/ui/tform_goodsbase.h"

#include "backoffice/goodslist.h"
#include "backoffice/ui/kindcommands.h"
#include "backoffice/ui/tform_basenew.h"
#include "core/office/gridprint.h"
#include "core/rights.h"
#include "core/ui/busyguard.h"
#include "core/ui/keynavigation.h"
#include "core/ui/kindtree.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

GridPrintLayout printLayout()
{
    GridPrintLayout layout;
    layout.title = QStringLiteral("Item list");
    return layout;
}

// A NULL column gives an empty string without going through Money, so an unset price or stock
// limit stays blank in the ItemRecord.
QString moneyText(const QVariant &value)
{
    return value.isNull() ? QString() : Money::fromVariant(value).toShortest();
}

} // namespace

TForm_goodsBase::TForm_goodsBase(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                 QWidget *parent)
    : TListWindow(ui, db, loginUser, GoodsList::list(), parent)
{
    setObjectName(QStringLiteral("Form_goodsBase"));
    // Extended selection lets deleteItems and setCategoryFromMenu act on several selected rows at
    // once.
    grid()->setExtendedSelection(true);
    grid()->countLabel()->setObjectName(QStringLiteral("lblRecount"));
    // Each caption here is also the key that commandButton and runCaption use later in this file
    // to find its command.
    setCommands({
        {Qt::Key_F2, QStringLiteral("F2-New"), itemRight, false,
         [this] {
             newItem();
         }},
        {Qt::Key_F3, QStringLiteral("F3-Modify"), modifyRight, true,
         [this] {
             modifyItem();
         }},
        // Deleting takes an item out of the catalogue as surely as editing changes it.
        {Qt::Key_F4, QStringLiteral("F4-Delete"), itemRight, true,
         [this] {
             deleteItems();
         }},
        {Qt::Key_F6, QStringLiteral("F6-Location"), 0, true,
         [this] {
             findBarcode();
         }},
        {Qt::Key_F7, QStringLiteral("F7-Find Name"), 0, true,
         [this] {
             findName();
         }},
        // F7 finds by name; the other find named after it takes Shift with it.
        {(Qt::SHIFT | Qt::Key_F7).toCombined(), QStringLiteral("F7-Find SKU"), 0, true,
         [this] {
             findSku();
         }},
        {Qt::Key_F8, QStringLiteral("F8-To Excel"), exportRight, true,
         [this] {
             exportGrid();
         }},
        {Qt::Key_F9, QStringLiteral("F9-Print"), 0, false,
         [this] {
             printGrid(printLayout());
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
        {0, QStringLiteral("RST"), 0, false,
         [this] {
             showAll();
         }},
    });
    // The tooltips are set by caption after setCommands, so they only attach to commands already
    // registered.
    commandButton(QStringLiteral("F6-Location"))->setToolTip(QStringLiteral("Find Barcode"));
    commandButton(QStringLiteral("F7-Find SKU"))->setToolTip(QStringLiteral("Find Barcode More"));
    commandButton(QStringLiteral("F8-To Excel"))->setToolTip(QStringLiteral("F8-Import to Excel"));
    commandButton(QStringLiteral("RST"))->setToolTip(QStringLiteral("Refresh"));
    buildTree();
    buildMenus();
    // A double-click runs the registered F3 command by its caption instead of calling modifyItem
    // directly.
    connect(grid()->view(), &QTableView::doubleClicked, this,
            [this] { runCaption(QStringLiteral("F3-Modify")); });
}

TForm_goodsBase::~TForm_goodsBase() = default;

void TForm_goodsBase::buildTree()
{
    // This relies on the list window's own layout being a QVBoxLayout that already holds the grid,
    // which is pulled out of it at the end.
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    auto *panel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new QLabel(QStringLiteral("Category"), panel));
    m_tree = new QTreeWidget(panel);
    m_tree->setObjectName(QStringLiteral("ClientList"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    panelLayout->addWidget(m_tree, 1);
    auto *buttons = new QHBoxLayout;
    panelLayout->addLayout(buttons);
    m_kinds = std::make_unique<KindCommands>(ui(), db(), m_tree, Categories::Place::GoodsWindow);
    // Each command is bound both to a panel button and to a tree context-menu action, and both run
    // through runKindCommand. The right check is therefore the same for either route, and the
    // command's bool result is ignored.
    const QList<QPair<QString, std::function<bool(KindCommands &)>>> commands{
        {QStringLiteral("New"),
         [](KindCommands &k) {
             return k.newKind();
         }},
        {QStringLiteral("Edit"),
         [](KindCommands &k) {
             return k.renameKind();
         }},
        {QStringLiteral("Delete"), [](KindCommands &k) {
             return k.deleteKind();
         }}};
    for (const auto &[caption, command] : commands) {
        auto *button = new QPushButton(caption, panel);
        makeTabCommand(*button);
        buttons->addWidget(button);
        // kindButton finds these buttons again by their text.
        m_kindButtons << button;
        connect(button, &QPushButton::clicked, this, [this, command] { runKindCommand(command); });
        auto *action = new QAction(caption, m_tree);
        connect(action, &QAction::triggered, this, [this, command] { runKindCommand(command); });
        m_tree->addAction(action);
    }
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { categoryClicked(node); });

    // The tree goes to the left of the grid.
    outer->removeWidget(grid());
    // The grid gets stretch 1 in the new row, so it takes the width the panel leaves, and the row
    // takes the vertical stretch the grid had.
    auto *row = new QHBoxLayout;
    row->addWidget(panel);
    row->addWidget(grid(), 1);
    outer->addLayout(row, 1);
}

void TForm_goodsBase::buildMenus()
{
    m_gridMenu = new QMenu(this);
    // The submenu starts empty. fillCategoryMenu fills it from the tree once openWindow has loaded
    // the tree.
    m_categoryMenu = m_gridMenu->addMenu(QStringLiteral("Category set to"));
    connect(m_gridMenu->addAction(QStringLiteral("Show Record Count")), &QAction::triggered, this,
            [this] { ui().message(QStringLiteral("Record count:%1.").arg(model()->totalRows())); });
    m_gridMenu->addSeparator();
    using F = GoodsList::Filter;
    // Each filter action replaces the grid's contents with the filtered statement. RST (showAll)
    // brings back the full list.
    const auto filter = [this](const char *caption, F which) {
        connect(m_gridMenu->addAction(QString::fromLatin1(caption)), &QAction::triggered, this,
                [this, which] { reopen(GoodsList::filtered(which).statement()); });
    };
    filter("Show Retail Price is null", F::RetailPriceNull);
    filter("Show Cost Price is null", F::CostPriceNull);
    filter("Show Wholesales Price is null", F::WholesalePriceNull);
    m_gridMenu->addSeparator();
    filter("Show Stock Max Qty is null", F::MaxStockNull);
    filter("Show Stock Min is null", F::MinStockNull);
    m_gridMenu->addSeparator();
    filter("Show Retail price < Cost Price", F::RetailBelowCost);
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid()->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The click point is in viewport coordinates, so it is mapped from the viewport, not from
        // the view, before the popup is placed.
        m_gridMenu->popup(grid()->view()->viewport()->mapToGlobal(at));
    });
}

// This is a linear search on button text. It returns the first match, or nullptr for a caption
// with no button.
QPushButton *TForm_goodsBase::kindButton(const QString &caption) const
{
    for (QPushButton *button : m_kindButtons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

bool TForm_goodsBase::openWindow()
{
    BusyGuard busy;
    // The pseudo item must exist before the list opens. If that step fails, the window reports it
    // and does not open.
    if (Status pseudo = GoodsList::ensurePseudoItem(db()); !pseudo) {
        showFailure(pseudo.error());
        return false;
    }
    if (!openList())
        return false;
    // The item editor masks the cost as the list does.
    m_costHidden =
        model()->columns().at(columnByField(model()->columns(), QStringLiteral("INprice"))).masked;
    // The tree is cleared first, so calling openWindow again does not add nodes twice. A failed
    // fill is reported but does not stop the window from opening.
    m_tree->clear();
    if (Status filled = FillKindTree(db(), QStringLiteral("0"), m_tree); !filled)
        showFailure(filled.error());
    // The submenu is built from the tree's current nodes, so it has to follow the fill.
    fillCategoryMenu();
    return true;
}

void TForm_goodsBase::fillCategoryMenu()
{
    // Clearing the submenu drops the old actions together with their connections before the walk
    // adds new ones.
    m_categoryMenu->clear();
    // Depth first: a node, its subtree, then its next sibling, all as direct items.
    const std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *node) {
        const QString caption = node->text(0);
        connect(m_categoryMenu->addAction(caption), &QAction::triggered, this,
                [this, caption] { setCategoryFromMenu(caption); });
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i));
    };
    // Example: top level A with children A1 and A2, then B, gives the flat submenu A, A1, A2, B.
    // Two nodes with the same caption give two actions that pass the same text to
    // setCategoryFromMenu.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        visit(m_tree->topLevelItem(i));
}

void TForm_goodsBase::reopen(const Statement &statement)
{
    // The result of open is ignored here. Unlike categoryClicked, a failed filter has no fallback.
    open(statement);
}

void TForm_goodsBase::showAll()
{
    reopen(GoodsList::all().statement());
}

void TForm_goodsBase::categoryClicked(QTreeWidgetItem *node)
{
    // A null node gives an empty kind id. If opening that category fails, the full list is shown
    // instead, with no message from this method.
    const QString kind = node ? KindData(node).selfid : QString();
    if (!open(GoodsList::ofCategory(kind).statement()))
        showAll();
}

bool TForm_goodsBase::editAllowed()
{
    // Putting a stored row into editing asks silently: a refusal abandons the edit unseen.
    auto allowed = CheckRight(db(), loginUser(), itemRight, QStringLiteral("C"));
    // A failed check counts as a refusal, the same as a denied right.
    return allowed.ok() && allowed.value();
}

// The fields come from the model's row values by column name. Money columns pass through
// moneyText, and the tax flags are true for any nonzero value.
ItemRecord TForm_goodsBase::recordOfRow(int row) const
{
    const QVariantMap v = model()->rowValues(row);
    const auto text = [&v](const char *field) {
        return v.value(QString::fromLatin1(field)).toString();
    };
    const auto amount = [&v](const char *field) {
        return moneyText(v.value(QString::fromLatin1(field)));
    };
    ItemRecord r;
    r.id = v.value(QStringLiteral("id")).toLongLong();
    r.barcode = text("barcode");
    r.goodsname = text("goodsname");
    r.guige = text("guige");
    r.unit = text("unit");
    r.INprice = amount("INprice");
    r.price = amount("price");
    r.pifajia = amount("pifajia");
    r.shangxian = amount("shangxian");
    r.xiaxian = amount("xiaxian");
    r.number = amount("number");
    r.ProKindId = text("ProKindId");
    r.Tax1 = v.value(QStringLiteral("Tax1")).toInt() != 0;
    r.Tax2 = v.value(QStringLiteral("Tax2")).toInt() != 0;
    return r;
}

void TForm_goodsBase::runEditor(ItemEditor::Mode mode, const ItemRecord &record)
{
    // The current item's id is taken before the editor runs, because the refresh afterwards can
    // reorder the rows.
    const int row = grid()->currentRow();
    const QVariant current = row >= 0 ? model()->rawValue(row, QStringLiteral("id")) : QVariant();
    TForm_BaseNew editor(ui(), db(), loginUser(), mode, record, m_costHidden, this);
    // The dialog's result is not used. The model is refreshed even after a cancel, so the saves
    // from a series of New items all show up.
    ui().runModal(editor);
    if (Status refreshed = model()->refresh(); !refreshed) {
        showFailure(refreshed.error());
        return;
    }
    // The list stays on the item it was on, wherever the refresh puts it (a changed barcode
    // moves it).
    if (current.isNull())
        return;
    // If the id is no longer found, the grid stays wherever the refresh left it.
    for (int r = 0; r < model()->rowCount(); ++r) {
        if (model()->rawValue(r, QStringLiteral("id")) == current) {
            grid()->setCurrentRow(r);
            return;
        }
    }
}

void TForm_goodsBase::newItem()
{
    // The default category is the selected tree node, then the first top-level node, then the root
    // kind id when the tree is empty.
    QString kind = SelectedKindId(m_tree);
    if (kind.isEmpty())
        kind = m_tree->topLevelItemCount() > 0 ? KindData(m_tree->topLevelItem(0)).selfid
                                               : GoodsList::rootKindId();
    runEditor(ItemEditor::Mode::New, ItemEditor::newRecord(kind));
}

void TForm_goodsBase::modifyItem()
{
    const int row = grid()->currentRow();
    // With no current row or no right, this returns silently.
    if (row < 0 || !editAllowed())
        return;
    runEditor(ItemEditor::Mode::Modify, recordOfRow(row));
}

void TForm_goodsBase::deleteItems()
{
    // The question is asked before the selection is read, so answering Yes with nothing selected
    // does nothing.
    if (ui().ask(GoodsList::deleteQuestion(), QStringLiteral("Delete"), Ui::Buttons::YesNo) !=
        Ui::Answer::Yes)
        return;
    const QList<int> rows = grid()->selectedRows();
    if (rows.isEmpty())
        return;
    QList<qlonglong> ids;
    for (int row : rows)
        ids << model()->rawValue(row, QStringLiteral("id")).toLongLong();
    if (Status deleted = GoodsList::deleteGoods(db(), ids); !deleted) {
        showFailure(deleted.error());
        return;
    }
    if (Status refreshed = model()->refresh(); !refreshed) {
        showFailure(refreshed.error());
        return;
    }
    const int target = GoodsList::rowAfterDelete(rows.last() + 1, int(rows.size()));
    // The target is clamped to the new row count and shifted to a 0-based row. For example, a
    // target of 7 with 5 rows left selects row 4, the last row.
    if (!grid()->isEmpty())
        grid()->setCurrentRow(std::min(target, model()->rowCount()) - 1);
}

void TForm_goodsBase::findBarcode()
{
    const std::optional<QString> text =
        ui().inputText(QStringLiteral("Find Barcode"), QStringLiteral("Please Input your Barcode"));
    if (!text || text->isEmpty())
        return;
    QString error;
    if (!grid()->findFirst(QStringLiteral("barcode"), *text, &error))
        ui().message(error.isEmpty() ? notFoundText() : error);
}

void TForm_goodsBase::findName()
{
    const std::optional<QString> text = ui().inputText(
        QStringLiteral("Find Produce"), QStringLiteral("Please Input your Description"));
    if (!text || text->isEmpty())
        return;
    QString error;
    if (!grid()->findFirst(QStringLiteral("goodsname"), *text, &error))
        ui().message(error.isEmpty() ? notFoundText() : error);
}

void TForm_goodsBase::findSku()
{
    const std::optional<QString> text =
        ui().inputText(QStringLiteral("Find Barcode"), QStringLiteral("Please input your Barcode"));
    if (!text || text->isEmpty())
        return;
    // Unlike the other two finds, this one trims the text and reopens the list with the returned
    // view instead of moving within the current rows.
    auto view = GoodsList::findSku(db(), text->trimmed());
    if (!view.ok()) {
        showFailure(view.error());
        return;
    }
    reopen(view.value().statement());
}

void TForm_goodsBase::setCategoryFromMenu(const QString &caption)
{
    if (!editAllowed())
        return;
    // Only rows the user selected count: a current row alone is no choice to recategorise.
    QList<qlonglong> ids;
    const QModelIndexList selected = grid()->view()->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        ids << model()->rawValue(index.row(), QStringLiteral("id")).toLongLong();
    // Nothing selected: nothing to change and nothing to report.
    if (ids.isEmpty())
        return;
    // The menu passes only the caption, so the kind id is looked up from it here.
    if (Status set = GoodsList::setCategory(db(), ids, GoodsList::kindIdOfCaption(caption)); !set) {
        showFailure(set.error());
        return;
    }
    // Example: with row 9 current and 6 rows after the refresh, row 5 becomes current. A failed
    // refresh is reported, but the success message still follows, because the category was already
    // set.
    const int current = grid()->currentRow();
    if (Status refreshed = model()->refresh(); !refreshed)
        showFailure(refreshed.error());
    if (current >= 0 && !grid()->isEmpty())
        grid()->setCurrentRow(std::min(current, model()->rowCount() - 1));
    ui().message(GoodsList::setOkText(caption));
}

void TForm_goodsBase::runKindCommand(const std::function<bool(KindCommands &)> &command)
{
    // The right is checked with a message before every tree command, whether it comes from a
    // button or the tree menu.
    if (!AllowedOrSay(ui(), db(), loginUser(), categoryRight))
        return;
    command(*m_kinds);
}
