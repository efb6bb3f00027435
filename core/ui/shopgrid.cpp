#include "core/ui/shopgrid.h"

#include "core/ui/querymodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

ShopGrid::ShopGrid(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("DBGridEh1"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_view, 1);
    m_footer = new QWidget(this);
    m_footer->setFixedHeight(22);
    layout->addWidget(m_footer);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("LabCount"));
    layout->addWidget(m_countLabel);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { placeFooter(); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { placeFooter(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeFooter(); });
}

void ShopGrid::setModel(QueryModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_view->setModel(model);
    if (!model)
        return;
    applyColumns();
    connect(model, &QueryModel::totalsChanged, this, [this] { rebuildFooter(); });
    rebuildFooter();
}

void ShopGrid::setShownModel(QAbstractItemModel *shown)
{
    m_view->setModel(shown ? shown : m_model);
    applyColumns();
}

void ShopGrid::applyColumns()
{
    if (!m_model)
        return;
    const GridColumns &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        m_view->setColumnHidden(c, !columns.at(c).shown());
        m_view->setColumnWidth(c, columns.at(c).width);
    }
}

void ShopGrid::setExtendedSelection(bool extended)
{
    m_view->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

int ShopGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> ShopGrid::selectedRows() const
{
    QList<int> rows;
    if (QItemSelectionModel *selection = m_view->selectionModel()) {
        for (const QItemSelectionRange &range : selection->selection()) {
            for (int r = range.top(); r <= range.bottom(); ++r) {
                if (!rows.contains(r))
                    rows << r;
            }
        }
    }
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ShopGrid::setCurrentRow(int row)
{
    const QAbstractItemModel *shown = m_view->model();
    if (!shown || row < 0 || row >= shown->rowCount())
        return;
    int column = 0;
    while (column < shown->columnCount() && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex index = shown->index(row, column);
    m_view->setCurrentIndex(index);
    m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

QString ShopGrid::footerText(int column) const
{
    if (column < 0 || column >= m_footerLabels.size())
        return {};
    return m_footerLabels.at(column)->text();
}

bool ShopGrid::isEmpty() const
{
    return !m_model || m_model->rowCount() == 0;
}

bool ShopGrid::findFirst(const QString &field, const QString &prefix, QString *error)
{
    if (!m_model)
        return false;
    auto found = m_model->findFirst(field, prefix);
    if (!found.ok()) {
        if (error)
            *error = found.error();
        return false;
    }
    if (!found.value())
        return false;
    setCurrentRow(int(*found.value()));
    return true;
}

void ShopGrid::rebuildFooter()
{
    qDeleteAll(m_footerLabels);
    m_footerLabels.clear();
    if (!m_model)
        return;
    const GridColumns &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        auto *label = new QLabel(m_model->footerText(c), m_footer);
        label->setAlignment(columns.at(c).alignment);
        label->setVisible(columns.at(c).shown());
        m_footerLabels << label;
    }
    m_countLabel->setText(countText(m_model->totalRows()));
    placeFooter();
}

void ShopGrid::placeFooter()
{
    const QHeaderView *header = m_view->horizontalHeader();
    const int left = m_view->frameWidth() + m_view->verticalHeader()->width();
    for (int c = 0; c < m_footerLabels.size(); ++c) {
        QLabel *label = m_footerLabels.at(c);
        if (m_view->isColumnHidden(c)) {
            label->hide();
            continue;
        }
        label->setGeometry(left + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                           m_footer->height());
        label->show();
    }
}
