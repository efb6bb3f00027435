#include "sales/ui/billmodel.h"

#include "sales/bill.h"

namespace {

const char *const kTitles[] = {"#",        "Stock Code", "Description",
                               "Quantity", "Price Each", "Line Total"};
const int kWidths[] = {50, 150, 250, 100, 120, 120};

} // namespace

BillModel::BillModel(const Bill &bill, QObject *parent) : QAbstractTableModel(parent), m_bill(bill)
{}

int BillModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_bill.count();
}

int BillModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_bill.count())
        return {};
    if (role == Qt::TextAlignmentRole) {
        return index.column() >= Quantity ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const BillLine &line = m_bill.line(index.row());
    switch (index.column()) {
    case Number:
        return QString::number(index.row() + 1);
    case StockCode:
        return line.barcode;
    case Description:
        return line.description;
    case Quantity:
        return line.quantity;
    case PriceEach:
        return line.price;
    case LineTotal:
        return line.total;
    default:
        return {};
    }
}

QVariant BillModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(kTitles[section]);
}

void BillModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int BillModel::designWidth(int column)
{
    return column >= 0 && column < ColumnCount ? kWidths[column] : 0;
}
