#pragma once

// What the shared grid (ShopGrid) shows: a list's declared columns over its rows, with the count
// and the footer of the whole list. QueryModel reads the rows from the database a page at a time;
// HeldListModel shows rows the window holds (a list edited before it is stored, fixed texts).
// Both show a cell as its column formats it, so a list looks the same whichever holds its rows.

#include "core/grid/gridcolumn.h"
#include "core/grid/rowtexts.h"

#include <QAbstractTableModel>
#include <QVariantMap>

class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The raw value of a cell, for code that needs more than its text.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    virtual const GridColumns &columns() const = 0;
    // The rows of the whole list (the count under the grid).
    virtual qlonglong totalRows() const = 0;
    // The footer's text of a column: its sum, its fixed text, or empty.
    virtual QString footerText(int column) const = 0;
    // A cell or a row by field; an invalid QVariant past the end.
    virtual QVariant rawValue(int row, const QString &field) const = 0;
    virtual QVariantMap rowValues(int row) const = 0;

    // A cell as its column formats it: the shown text, the tick of a check-box column, the
    // raw value (RawValueRole, nothing when masked) and the alignment; the titles likewise.
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The count or the footer changed (the list was opened, read again or sorted).
    void totalsChanged();

protected:
    // The row at a position, read when needed; nullptr when it cannot be had.
    virtual const QVariantList *rowAt(qlonglong row) const = 0;
    // The columns placed on the rows' fields.
    virtual const RowFormatter &formatter() const = 0;
};
