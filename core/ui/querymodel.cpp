#include "core/ui/querymodel.h"

#include "core/grid/prefixfind.h"

#include <QSqlQuery>
#include <QSqlRecord>

QueryModel::QueryModel(const QSqlDatabase &db, GridColumns columns, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_columns(std::move(columns))
{
    m_fieldIndex.fill(-1, m_columns.size());
}

Status QueryModel::setStatement(const Statement &statement)
{
    m_base = statement;
    m_sortColumn = -1;
    m_shown = statement;
    return reread();
}

Status QueryModel::setColumns(GridColumns columns)
{
    m_columns = std::move(columns);
    m_fieldIndex.fill(-1, m_columns.size());
    return reread();
}

Status QueryModel::refresh()
{
    return reread();
}

Status QueryModel::reread()
{
    beginResetModel();
    m_pages.clear();
    m_pageOrder.clear();
    m_lastError.clear();
    m_total = 0;
    m_sums.clear();
    m_resultFields.clear();
    Status status;
    if (!m_shown.isEmpty()) {
        // The base statement: the order does not change a count or a sum.
        const QStringList fields = summedFields(m_columns);
        auto totals = statementTotals(m_db, m_base, fields);
        if (!totals.ok()) {
            status = Status::failure(totals.error());
        } else {
            m_total = totals.value().rows;
            for (qsizetype i = 0; i < fields.size(); ++i)
                m_sums.insert(fields.at(i).toLower(), totals.value().sums.at(i));
            status = readFieldNames();
        }
    }
    if (!status.ok()) {
        m_total = 0;
        m_lastError = status.error();
    }
    endResetModel();
    emit totalsChanged();
    return status;
}

// The result's field names, which a page read does not give: a query for no rows has them.
Status QueryModel::readFieldNames()
{
    m_fieldIndex.fill(-1, m_columns.size());
    auto query = m_shown.withCondition(QStringLiteral("1 = 0")).exec(m_db);
    if (!query.ok())
        return Status::failure(query.error());
    const QSqlRecord record = query.value().record();
    for (int i = 0; i < record.count(); ++i)
        m_resultFields << record.fieldName(i).toLower();
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        m_fieldIndex[c] = int(m_resultFields.indexOf(m_columns.at(c).field.toLower()));
    return {};
}

void QueryModel::setColumnMasked(const QString &field, bool masked)
{
    const int column = columnByField(m_columns, field);
    if (column < 0 || m_columns[column].masked == masked)
        return;
    m_columns[column].masked = masked;
    if (m_total > 0)
        emit dataChanged(index(0, column), index(int(m_total - 1), column));
    emit totalsChanged();
}

void QueryModel::setColumnTitle(const QString &field, const QString &title)
{
    const int column = columnByField(m_columns, field);
    if (column < 0 || m_columns[column].title == title)
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString QueryModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &description = m_columns.at(column);
    return description.footerTextFor(sum(description.field));
}

std::optional<Money> QueryModel::sum(const QString &field) const
{
    const auto found = m_sums.constFind(field.toLower());
    if (found == m_sums.constEnd())
        return std::nullopt;
    return *found;
}

const QList<QVariantList> *QueryModel::pageOf(int row) const
{
    if (row < 0 || row >= m_total)
        return nullptr;
    const qlonglong page = row / pageSize;
    if (auto found = m_pages.constFind(page); found != m_pages.constEnd()) {
        m_pageOrder.removeOne(page);
        m_pageOrder.append(page);
        return &*found;
    }
    auto read = m_shown.page(m_db, page * pageSize, pageSize);
    if (!read.ok()) {
        m_lastError = read.error();
        return nullptr;
    }
    while (m_pageOrder.size() >= maxPages)
        m_pages.remove(m_pageOrder.takeFirst());
    m_pageOrder.append(page);
    return &*m_pages.insert(page, read.value());
}

QVariant QueryModel::rawValue(int row, const QString &field) const
{
    const QList<QVariantList> *page = pageOf(row);
    if (!page)
        return {};
    const qsizetype position = m_resultFields.indexOf(field.toLower());
    const qsizetype inPage = row % pageSize;
    if (position < 0 || inPage >= page->size())
        return {};
    return page->at(inPage).value(position);
}

QVariantMap QueryModel::rowValues(int row) const
{
    QVariantMap values;
    const QList<QVariantList> *page = pageOf(row);
    const qsizetype inPage = row % pageSize;
    if (!page || inPage >= page->size())
        return values;
    const QVariantList &cells = page->at(inPage);
    for (qsizetype i = 0; i < m_resultFields.size() && i < cells.size(); ++i)
        values.insert(m_resultFields.at(i), cells.at(i));
    // The description's own spelling of each field as well, since PostgreSQL lowers names.
    for (const GridColumn &column : m_columns) {
        const qsizetype i = m_resultFields.indexOf(column.field.toLower());
        if (i >= 0 && i < cells.size())
            values.insert(column.field, cells.at(i));
    }
    return values;
}

Result<std::optional<qlonglong>> QueryModel::findFirst(const QString &field,
                                                       const QString &prefix) const
{
    return findFirstByPrefix(m_db, m_shown, field, prefix);
}

int QueryModel::heldRows() const
{
    int held = 0;
    for (const auto &page : m_pages)
        held += int(page.size());
    return held;
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_total);
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GridColumn &column = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    if (role != Qt::DisplayRole && role != RawValueRole)
        return {};
    const QList<QVariantList> *page = pageOf(index.row());
    const qsizetype inPage = index.row() % pageSize;
    if (!page || inPage >= page->size())
        return {};
    const int position = m_fieldIndex.value(index.column(), -1);
    const QVariant value = position < 0 ? QVariant() : page->at(inPage).value(position);
    if (role == RawValueRole)
        return column.masked ? QVariant() : value;
    return column.text(value);
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment);
    return {};
}

void QueryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_base.isEmpty())
        return;
    auto ordered = m_base.orderedBy(m_columns.at(column).field, order == Qt::DescendingOrder);
    if (!ordered.ok()) {
        m_lastError = ordered.error();
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    m_shown = ordered.value();
    (void)reread();
}
