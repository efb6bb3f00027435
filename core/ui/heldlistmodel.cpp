/*
 * Keeps a window's rows in memory as value lists ordered by m_fields and lets the base list model
 * show them through rowAt() and the formatter. setRows() resets the whole model and setRow()
 * updates one row. Both signal totalsChanged() so footers are summed again. A tick is never
 * stored: setData() only emits checkToggled(), and the window answers with setRow().
 */
#include "core/ui/heldlistmodel.h"

// Value i of each row then belongs to column i.
HeldListModel::HeldListModel(const GridColumns &columns, QObject *parent)
    : HeldListModel(columns, fieldsOf(columns), parent)
{}

HeldListModel::HeldListModel(GridColumns columns, QStringList fields, QObject *parent)
    : ListModel(parent), m_columns(std::move(columns)), m_fields(std::move(fields)),
      m_formatter(m_columns, m_fields, RowFormatter::Columns::All),
      m_checkable(m_columns.size(), false)
{}

QStringList HeldListModel::fieldsOf(const GridColumns &columns)
{
    QStringList fields;
    fields.reserve(columns.size());
    for (const GridColumn &column : columns)
        fields << column.field;
    return fields;
}

void HeldListModel::setRows(QList<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit totalsChanged();
}

void HeldListModel::setRow(int row, QVariantList values)
{
    // A row out of range is ignored, with no signal.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = std::move(values);
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    emit totalsChanged();
}

void HeldListModel::setCheckable(const QString &field, bool checkable)
{
    const int column = columnByField(m_columns, field);
    if (column >= 0)
        m_checkable[column] = checkable;
}

QString HeldListModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &description = m_columns.at(column);
    // Only Sum footers look at the rows. Each row's value for the column goes through the
    // formatter and Money: rows of 2.50 and 1.25 give 3.75.
    if (description.footer != GridColumn::Footer::Sum)
        return description.footerTextFor(std::nullopt);
    Money sum = Money::fromInt(0);
    for (const QVariantList &row : m_rows)
        sum += Money::fromVariant(m_formatter.value(row, column));
    return description.footerTextFor(sum);
}

QVariant HeldListModel::rawValue(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // Fields match without regard to case, and the first match wins. A row shorter than the fields
    // gives an empty QVariant.
    for (qsizetype at = 0; at < m_fields.size(); ++at) {
        if (m_fields.at(at).compare(field, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).value(at);
    }
    return {};
}

QVariantMap HeldListModel::rowValues(int row) const
{
    QVariantMap values;
    if (row < 0 || row >= m_rows.size())
        return values;
    // Keys are the field names as given. Where two fields share a name, the later value replaces
    // the earlier.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        values.insert(m_fields.at(i), m_rows.at(row).value(i));
    return values;
}

int HeldListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const QVariantList *HeldListModel::rowAt(qlonglong row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

bool HeldListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only a check state on a checkable column of a held row is taken. The model changes nothing
    // and returns true so the view accepts the click.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size() ||
        !m_checkable.value(index.column()))
        return false;
    emit checkToggled(index.row(), m_columns.at(index.column()).field,
                      value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags HeldListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A masked column never shows a check box, even when set checkable.
    if (m_checkable.value(index.column()) && !m_columns.at(index.column()).masked)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}
