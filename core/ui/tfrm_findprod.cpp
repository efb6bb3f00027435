#include "core/ui/tfrm_findprod.h"

#include "core/tdm.h"
#include "core/ui/kindtree.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

FinderGoodsModel::FinderGoodsModel(QObject *parent)
    : RowsModel({{QStringLiteral("Barcode"),
                  [](const FinderGoods &r) {
                      return r.barcode;
                  }},
                 {QStringLiteral("Produce name"),
                  [](const FinderGoods &r) {
                      return r.goodsname;
                  }},
                 {QStringLiteral("Unit"),
                  [](const FinderGoods &r) {
                      return r.unit;
                  }},
                 {QStringLiteral("Size"),
                  [](const FinderGoods &r) {
                      return r.guige;
                  }}},
                parent)
{}

Status FinderGoodsModel::start(PageSource source)
{
    m_source = std::move(source);
    m_last.reset();
    m_atEnd = true;
    setRows({});
    auto page = m_source(m_last);
    if (!page)
        return fail(page);
    m_last = page.value().last;
    m_atEnd = page.value().atEnd;
    appendRows(std::move(page.value().rows));
    return {};
}

void FinderGoodsModel::setFailureHandler(std::function<void(const QString &)> handler)
{
    m_onFailure = std::move(handler);
}

bool FinderGoodsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd && m_source;
}

void FinderGoodsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    auto page = m_source(m_last);
    if (!page) {
        // Asking again on every scroll would repeat the message; the list keeps what it has.
        m_atEnd = true;
        if (m_onFailure)
            m_onFailure(page.error());
        return;
    }
    m_last = page.value().last;
    m_atEnd = page.value().atEnd;
    appendRows(std::move(page.value().rows));
}

TFrm_FindProd::TFrm_FindProd(TDM &dm, Ui &ui, QWidget *parent)
    : TFrm_Base(ui, parent), m_dm(dm), m_finder(dm.MainConn())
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

    m_model = new FinderGoodsModel(this);
    m_model->setFailureHandler(
        [this](const QString &error) { ui().message(error, {}, Ui::Icon::Critical); });
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(FinderGoodsModel::BarcodeColumn,
                           qMax(ShopGrid::scaledWidth(m_grid->font(), 120),
                                ShopGrid::textWidth(m_grid, QStringLiteral("6901234567890"))));
    m_grid->setColumnWidth(FinderGoodsModel::GoodsNameColumn,
                           ShopGrid::scaledWidth(m_grid->font(), 180));
    m_grid->setColumnWidth(
        FinderGoodsModel::UnitColumn,
        ShopGrid::textWidth(m_grid, QStringLiteral("Unit") + QStringLiteral("0000")));
    m_grid->installEventFilter(this);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->addWidget(m_kindTree);
    m_splitter->addWidget(m_grid);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 460});

    m_selectButton = new QPushButton(QStringLiteral("&Select"), this);
    m_selectButton->setObjectName(QStringLiteral("btnSelect"));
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
    int listWidth = ShopGrid::textWidth(m_grid, QStringLiteral("Size") + QStringLiteral("000000"));
    for (int c = 0; c < FinderGoodsModel::SizeColumn; ++c)
        listWidth += m_grid->columnWidth(c);
    m_splitter->setSizes({200, listWidth});
    resize(qMax(680, 200 + listWidth + 40), 440);

    // Enter on a node lists its goods as a click does, so the tree works from the keyboard too.
    // Moving through the tree with the arrow keys lists the node's goods as a click does; a
    // click that made its node current has listed it already.
    connect(m_kindTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> chosen = m_kindTree->selectedItems();
        m_movedTo = chosen.isEmpty() ? nullptr : chosen.first();
        if (m_movedTo && m_loaded)
            kindChosen();
    });
    connect(m_kindTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item != m_movedTo)
            kindChosen();
        m_movedTo = nullptr;
    });
    connect(m_kindTree, &QTreeWidget::itemActivated, this, [this] { kindChosen(); });
    connect(m_grid, &QTableView::doubleClicked, this, &TFrm_FindProd::selectClicked);
    connect(m_selectButton, &QPushButton::clicked, this, &TFrm_FindProd::selectClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        SelectedBarcode.clear();
        reject();
    });
}

void TFrm_FindProd::showEvent(QShowEvent *event)
{
    const bool first = !m_loaded;
    TFrm_Base::showEvent(event);
    if (!first)
        return;
    // The base fixes the size at the first show; this window stays resizable.
    setMinimumSize(360, 240);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    load();
}

void TFrm_FindProd::load()
{
    m_loaded = true;
    showAllGoods();
    m_kindTree->clear();
    if (Status filled = FillKindTree(m_dm.MainConn(), QStringLiteral("0"), m_kindTree); !filled)
        ui().message(filled.error(), {}, Ui::Icon::Critical);
    m_grid->setFocus();
}

void TFrm_FindProd::showAllGoods()
{
    if (Status shown = showGoods({}); !shown)
        ui().message(shown.error(), {}, Ui::Icon::Critical);
}

Status TFrm_FindProd::showGoods(const QString &kindId)
{
    Status started = m_model->start([this, kindId](const std::optional<FinderGoods> &after) {
        return m_finder.goodsPage(kindId, after, m_pageSize);
    });
    if (started && m_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_model->index(0, FinderGoodsModel::BarcodeColumn));
        m_grid->selectRow(0);
    }
    return started;
}

void TFrm_FindProd::kindChosen()
{
    const QString kindId = SelectedKindId(m_kindTree);
    if (!kindId.isEmpty() && showGoods(kindId))
        return;
    showAllGoods();
}

void TFrm_FindProd::selectClicked()
{
    const QModelIndex current = m_grid->currentIndex();
    SelectedBarcode = current.isValid() && current.row() < m_model->rowCount()
                          ? m_model->rows().at(current.row()).barcode
                          : QString();
    accept();
}

bool TFrm_FindProd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            selectClicked();
            return true;
        }
    }
    return TFrm_Base::eventFilter(watched, event);
}
