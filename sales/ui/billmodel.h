#pragma once

// The line list of the sale screen: one row per bill line, all cells texts.

#include <QAbstractTableModel>

class Bill;

class BillModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Number,
        StockCode,
        Description,
        Quantity,
        PriceEach,
        LineTotal,
        ColumnCount
    };

    explicit BillModel(const Bill &bill, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The bill changed: rows added, removed or edited.
    void refresh();

    // Design widths at a list width of 792 pixels.
    static int designWidth(int column);

private:
    const Bill &m_bill;
};
