#include "core/ui/shopgrid.h"

#include "core/dateformats.h"
#include "core/ui/querymodel.h"

#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The widths lists give were made for the original's 12-pixel SimSun, whose letters and digits
// are all 6 pixels wide.
constexpr double kDesignCharWidth = 6.0;
// A column fitted to its values grows no wider than this many characters of letters and digits,
// so one long name does not push the other columns off the screen.
constexpr int kFitLimitChars = 36;
// The rows looked at when a column is fitted to its values.
constexpr int kFitRows = 50;

bool nameHas(const GridColumn &column, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        const QString word = QString::fromLatin1(part);
        if (column.field.contains(word, Qt::CaseInsensitive) ||
            column.title.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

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
    // A grid that only shows rows moves by its arrow and page keys; Tab and Shift+Tab go on to
    // the boxes and buttons of its window.
    m_view->setTabKeyNavigation(false);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_view, 1);
    m_footer = new QWidget(this);
    m_footer->setFixedHeight(22);
    layout->addWidget(m_footer);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("LabCount"));
    layout->addWidget(m_countLabel);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_sizing && column >= 0 && column < m_userSized.size())
            m_userSized[column] = true;
        placeFooter();
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { placeFooter(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeFooter(); });
    m_view->viewport()->installEventFilter(this);
}

bool ShopGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The room the view has decides how far the columns give up their design widths.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void ShopGrid::setModel(ListModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_view->setModel(model);
    if (!model)
        return;
    applyColumns();
    connect(model, &ListModel::totalsChanged, this, [this] {
        fitColumns();
        rebuildFooter();
    });
    rebuildFooter();
}

void ShopGrid::setShownModel(QAbstractItemModel *shown)
{
    if (m_shown)
        disconnect(m_shown, nullptr, this, nullptr);
    m_shown = shown;
    m_view->setModel(shown ? shown : m_model);
    // A model shown instead is the editable grid's, whose cells keep Tab as a table view has it.
    m_view->setTabKeyNavigation(shown != nullptr && shown != m_model);
    // A value typed into a row (a unit's name looked up from its number) is fitted at once.
    if (shown) {
        connect(shown, &QAbstractItemModel::dataChanged, this, [this] { fitColumns(); });
        connect(shown, &QAbstractItemModel::rowsInserted, this, [this] { fitColumns(); });
    }
    applyColumns();
}

void ShopGrid::applyColumns()
{
    if (!m_model)
        return;
    const GridColumns &columns = m_model->columns();
    m_userSized = QList<bool>(columns.size(), false);
    for (int c = 0; c < columns.size(); ++c)
        m_view->setColumnHidden(c, !columns.at(c).shown());
    fitColumns();
}

QString ShopGrid::typicalText(const GridColumn &column)
{
    if (column.isNumeric())
        return formatAmount(Money::fromInt(99999),
                            column.format.isEmpty() ? QStringLiteral("0.00") : column.format);
    if (nameHas(column, {"time"}))
        return QDate(2026, 12, 28).toString(DateFormats::localeShortFormat()) +
               QStringLiteral(" 23:59:59");
    if (nameHas(column, {"date", "day", "birth"}))
        return QDate(2026, 12, 28).toString(DateFormats::localeShortFormat());
    if (nameHas(column, {"barcode", "code", "card"}))
        return QStringLiteral("6901234567890");
    for (const char *unit : {"unit", "Danwei", "UnitName"}) {
        if (column.field.compare(QLatin1String(unit), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Carton");
    }
    return {};
}

int ShopGrid::scaledWidth(const QFont &font, int designWidth)
{
    // The mean advance of the letters and digits: the font's own average width is weighted
    // towards lower-case letters, while codes and names are made of all three.
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const double charWidth =
        QFontMetricsF(font).horizontalAdvance(alphabet) / double(alphabet.size());
    return qRound(designWidth * charWidth / kDesignCharWidth);
}

int ShopGrid::scaledWidth(int designWidth) const
{
    return scaledWidth(m_view->font(), designWidth);
}

int ShopGrid::textWidth(const QWidget *view, const QString &text)
{
    // The item delegate keeps the focus frame's margin and one pixel on each side of the text;
    // one more pixel for the grid line and two to spare.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
    return view->fontMetrics().horizontalAdvance(text) + 2 * (margin + 1) + 3;
}

int ShopGrid::cellPadding() const
{
    return textWidth(m_view, QString());
}

int ShopGrid::valuesWidth(const QTableView *view, int column)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return 0;
    const int limit = scaledWidth(view->font(), qRound(kDesignCharWidth * kFitLimitChars));
    int width = view->horizontalHeader()->sectionSizeHint(column);
    // The first page is read for the screen anyway.
    const int rows = qMin(model->rowCount(), kFitRows);
    for (int r = 0; r < rows; ++r)
        width =
            qMax(width, qMin(limit, textWidth(view, model->index(r, column).data().toString())));
    return width;
}

int ShopGrid::neededWidth(int column) const
{
    if (!m_model || column < 0 || column >= m_model->columns().size())
        return 0;
    int width = valuesWidth(m_view, column);
    const QString typical = typicalText(m_model->columns().at(column));
    if (!typical.isEmpty())
        width = qMax(width, textWidth(m_view, typical));
    // A sum under the column is shown whole too, not cut or run into its neighbour's.
    if (const QString footer = m_model->footerText(column); !footer.isEmpty())
        width = qMax(width, textWidth(m_footer, footer));
    return width;
}

int ShopGrid::fittedWidth(int column) const
{
    if (!m_model || column < 0 || column >= m_model->columns().size())
        return 0;
    const GridColumn &description = m_model->columns().at(column);
    return qMax(neededWidth(column), scaledWidth(description.width));
}

int ShopGrid::columnsWidth() const
{
    int width = 2 * m_view->frameWidth() + m_view->verticalHeader()->sizeHint().width() +
                m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    const QHeaderView *header = m_view->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (!m_view->isColumnHidden(c))
            width += header->sectionSize(c);
    }
    return width;
}

void ShopGrid::fitColumns()
{
    if (!m_model || m_sizing)
        return;
    QList<int> shown;
    QList<int> widths;
    QList<int> spare;
    int total = 0;
    int surplus = 0;
    for (int c = 0; c < m_model->columns().size(); ++c) {
        if (m_view->isColumnHidden(c) || m_userSized.value(c))
            continue;
        const int width = fittedWidth(c);
        const int extra = width - neededWidth(c);
        shown << c;
        widths << width;
        spare << extra;
        total += width;
        surplus += extra;
    }
    // Widths from the original's layout are a wish: where they would push columns out of sight
    // the view has, each gives up its share of what it holds beyond its title and values.
    const int room = m_view->viewport()->width() - userSizedWidth();
    const int excess = qMin(total - room, surplus);
    if (m_view->isVisible() && excess > 0) {
        for (qsizetype i = 0; i < widths.size(); ++i)
            widths[i] -= (excess * spare.at(i) + surplus - 1) / surplus;
    }
    m_sizing = true;
    for (qsizetype i = 0; i < shown.size(); ++i)
        m_view->setColumnWidth(shown.at(i), widths.at(i));
    m_sizing = false;
}

int ShopGrid::userSizedWidth() const
{
    int width = 0;
    for (int c = 0; c < m_userSized.size(); ++c) {
        if (m_userSized.at(c) && !m_view->isColumnHidden(c))
            width += m_view->columnWidth(c);
    }
    return width;
}

void ShopGrid::setExtendedSelection(bool extended)
{
    m_view->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

void ShopGrid::setPickerLook()
{
    m_footer->hide();
    m_countLabel->hide();
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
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
    setCurrentRow(row, QAbstractItemView::EnsureVisible);
}

void ShopGrid::setCurrentRow(int row, QAbstractItemView::ScrollHint hint)
{
    const QAbstractItemModel *shown = m_view->model();
    if (!shown || row < 0 || row >= shown->rowCount())
        return;
    int column = 0;
    while (column < shown->columnCount() && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex index = shown->index(row, column);
    // A row already in sight stays where it is. Asked before the view moves to it: making it
    // current scrolls it into sight already.
    const QRect place = m_view->visualRect(index);
    const QRect sight = m_view->viewport()->rect();
    if (place.isValid() && sight.contains(place.topLeft()) && sight.contains(place.bottomLeft()))
        hint = QAbstractItemView::EnsureVisible;
    m_view->setCurrentIndex(index);
    m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    m_view->scrollTo(index, hint);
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
    auto *queried = qobject_cast<QueryModel *>(m_model);
    if (!queried)
        return false;
    auto found = queried->findFirst(field, prefix);
    if (!found.ok()) {
        if (error)
            *error = found.error();
        return false;
    }
    if (!found.value())
        return false;
    // The model holds the found row and those after it: the view shows them from its top.
    setCurrentRow(int(*found.value()), QAbstractItemView::PositionAtTop);
    return true;
}

bool ShopGrid::placeOnKey(const QVariant &key, QString *error)
{
    auto *queried = qobject_cast<QueryModel *>(m_model);
    if (!queried)
        return false;
    auto found = queried->rowOfKey(key);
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
    fitColumns();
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
