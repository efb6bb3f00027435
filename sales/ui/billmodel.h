#pragma once

// The line list of the sale screen: one row per bill line, read from the bill as it stands.

#include "core/grid/gridcolumn.h"

#include <QAbstractTableModel>

class Bill;

class BillModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit BillModel(const Bill &bill, QObject *parent = nullptr);

    // The list's columns; a width is the column's share of a list 792 pixels wide.
    static const GridColumns &columns();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The bill changed: rows added, removed or edited.
    void refresh();

private:
    const Bill &m_bill;
};
