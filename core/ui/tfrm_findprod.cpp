/*
 * Builds and drives the item finder: a category tree whose chosen node reruns the goods query, and
 * a paged grid whose current row's barcode is handed back in SelectedBarcode. The constructor only
 * builds the widgets; nothing is read from the database until the first show, when load() lists
 * all goods and fills the tree. Every category choice, whether by selection change, click or
 * activation, goes through kindChosen(), which falls back to the full list when the node has no id
 * or its query fails. m_loaded and m_movedTo keep a selection change and the click that caused it
 * from listing the same node twice.
 */
#include "core/ui/tfrm_findprod.h"

#include "core/tdm.h"
#include "core/ui/fkeytable.h"
#include "core/ui/kindtree.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrm_FindProd::TFrm_FindProd(TDM &dm, Ui &ui, QWidget *parent) : TFrm_Base(ui, parent), m_dm(dm)
{
    setObjectName(QStringLiteral("Frm_FindProd"));
    setWindowTitle(QStringLiteral("Find"));
    // A small-captioned window the user may size, unlike the other small dialogs.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    buildUi();
}

void TFrm_FindProd::buildUi()
{
    m_kindTree = new QTreeWidget(this);
    m_kindTree->setObjectName(QStringLiteral("ClientList"));
    m_kindTree->setHeaderHidden(true);
    m_kindTree->setColumnCount(1);
    m_kindTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_kindTree->setSelectionMode(QAbstractItemView::SingleSelection);

    // The columns come from the unfiltered goods list, and showGoods later swaps only the
    // statement; a page that fails to load is reported as a critical message.
    m_model = new QueryModel(m_dm.MainConn(), GoodsFinder::goodsList({}).columns, this);
    connect(m_model, &QueryModel::pageFailed, this,
            [this](const QString &error) { ui().message(error, {}, Ui::Icon::Critical); });
    m_grid = new ShopGrid(this);
    m_grid->view()->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setPickerLook();
    m_grid->setModel(m_model);
    // Enter chooses on the grid only.
    const auto select = [this] {
        selectClicked();
    };
    new DialogKeys(*m_grid->view(),
                   {{Qt::Key_Return, {}, 0, false, select}, {Qt::Key_Enter, {}, 0, false, select}});

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->addWidget(m_kindTree);
    m_splitter->addWidget(m_grid);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // A first split, replaced below once the width of the grid's columns is known.
    m_splitter->setSizes({200, 460});

    m_selectButton = new QPushButton(QStringLiteral("&Select"), this);
    m_selectButton->setObjectName(QStringLiteral("btnSelect"));
    // Neither button becomes the default when focused, so Enter is left to the tree and the grid.
    m_selectButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    m_cancelButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_selectButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(buttons);
    // The tree beside every column of the list, the size column with room for its title.
    const int listWidth =
        m_grid->columnsWidth() + ShopGrid::textWidth(grid(), QStringLiteral("000000"));
    m_splitter->setSizes({200, listWidth});
    // The window is at least 680 wide; otherwise the tree, the list and 40 pixels of margin.
    // Example: columns 500 wide and a size text of 60 give listWidth 560 and a width of max(680,
    // 800) = 800.
    resize(qMax(680, 200 + listWidth + 40), 440);

    // Enter on a node lists its goods as a click does, so the tree works from the keyboard too.
    // Moving through the tree with the arrow keys lists the node's goods as a click does; a
    // click that made its node current has listed it already.
    connect(m_kindTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> chosen = m_kindTree->selectedItems();
        m_movedTo = chosen.isEmpty() ? nullptr : chosen.first();
        // Nothing is listed until load() has started.
        if (m_movedTo && m_loaded)
            kindChosen();
    });
    connect(m_kindTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // A click on the node the selection change just made current was listed there already; a
        // click on the node that was current already lists it again, so a second click on the same
        // node refreshes its list.
        if (item != m_movedTo)
            kindChosen();
        m_movedTo = nullptr;
    });
    connect(m_kindTree, &QTreeWidget::itemActivated, this, [this] { kindChosen(); });
    connect(grid(), &QTableView::doubleClicked, this, &TFrm_FindProd::selectClicked);
    connect(m_selectButton, &QPushButton::clicked, this, &TFrm_FindProd::selectClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // Cancel clears a barcode left by an earlier choice.
        SelectedBarcode.clear();
        reject();
    });
}

void TFrm_FindProd::showEvent(QShowEvent *event)
{
    // m_loaded turns true only in load(), so this marks the first show.
    const bool first = !m_loaded;
    TFrm_Base::showEvent(event);
    if (!first)
        return;
    // The base fixes the size at the first show; this window stays resizable.
    setMinimumSize(360, 240);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Loading waits for the first show, so building the window reads no data.
    load();
}

void TFrm_FindProd::load()
{
    m_loaded = true;
    showAllGoods();
    m_kindTree->clear();
    // A failed fill is reported, and the window stays open with the full list.
    if (Status filled = FillKindTree(m_dm.MainConn(), QStringLiteral("0"), m_kindTree); !filled)
        ui().message(filled.error(), {}, Ui::Icon::Critical);
    grid()->setFocus();
}

QTableView *TFrm_FindProd::grid() const
{
    return m_grid->view();
}

void TFrm_FindProd::showAllGoods()
{
    if (Status shown = showGoods({}); !shown)
        ui().message(shown.error(), {}, Ui::Icon::Critical);
}

Status TFrm_FindProd::showGoods(const QString &kindId)
{
    // Rows arrive m_pageSize at a time; on success the first row is made current so Select has a
    // row to take.
    Status started =
        m_model->setGrowingStatement(GoodsFinder::goodsList(kindId).statement, m_pageSize);
    if (started)
        m_grid->setCurrentRow(0);
    return started;
}

void TFrm_FindProd::kindChosen()
{
    const QString kindId = SelectedKindId(m_kindTree);
    // An empty id (no node selected, or a node without one) or a failed category query shows every
    // item instead.
    if (!kindId.isEmpty() && showGoods(kindId))
        return;
    showAllGoods();
}

void TFrm_FindProd::selectClicked()
{
    const int row = m_grid->currentRow();
    // An empty list or no current row (-1) still accepts the dialog, so an accepted result can
    // carry an empty barcode.
    SelectedBarcode = row >= 0 && row < m_model->rowCount()
                          ? m_model->rawValue(row, QStringLiteral("barcode")).toString()
                          : QString();
    accept();
}
