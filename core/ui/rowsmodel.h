#pragma once

// A read-only grid model over a list of plain structs: each column gives its title, how a row
// shows in it and its alignment, or a check box. List windows declare their columns and hand
// over rows; the model does the rest.

#include <QAbstractTableModel>
#include <QList>

#include <functional>

template <typename Row> class RowsModel : public QAbstractTableModel
{
public:
    struct ColumnDef
    {
        QString title;
        std::function<QVariant(const Row &)> text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // Set for a check-box column; the column then shows no text.
        std::function<bool(const Row &)> checked{};
    };

    explicit RowsModel(QList<ColumnDef> columns, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_columns(std::move(columns))
    {}

    void setRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Adds rows at the end, as a model that fetches in pages does.
    void appendRows(QList<Row> rows)
    {
        if (rows.isEmpty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_rows.append(std::move(rows));
        endInsertRows();
    }
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const ColumnDef &column = m_columns.at(index.column());
        const Row &row = m_rows.at(index.row());
        if (column.checked) {
            if (role == Qt::CheckStateRole)
                return column.checked(row) ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment);
        if (role == Qt::DisplayRole && column.text)
            return column.text(row);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= m_columns.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        return m_columns.at(section).title;
    }

private:
    QList<ColumnDef> m_columns;
    QList<Row> m_rows;
};
