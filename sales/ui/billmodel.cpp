/*
 * Presents a Bill's lines as a flat table for a Qt view: one row per line, one column per entry of
 * the static column list. Each cell is looked up by its column's field name, and numeric columns
 * are formatted by the column itself. The model keeps only a reference to the bill, so the bill
 * must outlive it. It sends no change signals of its own, so whoever edits the bill calls refresh
 * afterwards.
 */
#include "sales/ui/billmodel.h"

#include "core/grid/listdeclaration.h"
#include "sales/bill.h"

namespace {

// A cell of line `row` by its column's field.
QString lineValue(const BillLine &line, int row, const QString &field)
{
    // The line number is derived from the row, not stored: row 0 shows "1". An unknown field gives
    // an empty string.
    if (field == QLatin1String("number"))
        return QString::number(row + 1);
    if (field == QLatin1String("barcode"))
        return line.barcode;
    if (field == QLatin1String("description"))
        return line.description;
    if (field == QLatin1String("quantity"))
        return line.quantity;
    if (field == QLatin1String("price"))
        return line.price;
    if (field == QLatin1String("total"))
        return line.total;
    return {};
}

} // namespace

BillModel::BillModel(const Bill &bill, QObject *parent) : QAbstractTableModel(parent), m_bill(bill)
{}

const GridColumns &BillModel::columns()
{
    // Built once on first use and shared by every model. The list order is the column index used
    // by columnCount, data and headerData.
    static const GridColumns columns{
        Column("number", "#").width(50),
        Column("barcode", "Stock Code").width(150),
        Column("description", "Description").width(250),
        // Kept as the cashier typed it ("2", "1.5"), so not held to a number of decimals.
        Column("quantity", "Quantity").width(100).alignRight(),
        Column("price", "Price Each").format("0.00").width(120),
        Column("total", "Line Total").format("0.00").width(120),
    };
    return columns;
}

int BillModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_bill.count();
}

int BillModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant BillModel::data(const QModelIndex &index, int role) const
{
    // Rows at or past the bill's count give an empty value, which covers a bill that shrank before
    // refresh was called.
    if (!index.isValid() || index.row() >= m_bill.count() || index.column() >= columns().size())
        return {};
    const GridColumn &column = columns().at(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant(column.alignment);
    if (role != Qt::DisplayRole)
        return {};
    const QString value = lineValue(m_bill.line(index.row()), index.row(), column.field);
    // Codes and names are shown as they were scanned and typed, never read as dates.
    return column.isNumeric() ? column.text(value) : value;
}

QVariant BillModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return columns().at(section).title;
}

void BillModel::refresh()
{
    // A reset makes every attached view re-read rowCount and data, and it invalidates any index a
    // view was holding.
    beginResetModel();
    endResetModel();
}
