/*
 * Answers a view's questions about cells and column titles, using the columns, rows and formatter
 * a subclass supplies. This is why every list model formats its cells alike.
 */
#include "core/ui/listmodel.h"

int ListModel::columnCount(const QModelIndex &parent) const
{
    // Only the invisible root has columns; a cell index has no children.
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GridColumn &column = columns().at(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    // A masked check-box column is shown as text, so it answers DisplayRole and not
    // CheckStateRole.
    const bool check = column.checkBox && !column.masked;
    // Only the roles that show the row read it, so a view asking for others reads no page.
    if (role != RawValueRole && role != (check ? Qt::CheckStateRole : Qt::DisplayRole))
        return {};
    // rowAt may have to read the row and gives nullptr when it cannot, which leaves the cell
    // empty.
    const QVariantList *row = rowAt(index.row());
    if (!row)
        return {};
    const RowFormatter &shown = formatter();
    if (role == RawValueRole)
        return column.masked ? QVariant() : shown.value(*row, index.column());
    if (check)
        return shown.value(*row, index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    return shown.text(*row, index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns().at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns().at(section).alignment);
    return {};
}
