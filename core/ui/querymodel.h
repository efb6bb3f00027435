#pragma once

// A read-only grid model over a statement that never holds the whole result: the database counts
// the rows and sums the footer columns, and the rows are read a page at a time when a view asks
// for them, a bounded number of pages being kept. Cells show as the column description formats
// them (masked columns "***"). Sorting reorders the statement in the database. One thread: the
// connection's.

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/result.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

#include <optional>

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The raw value of a cell, for code that needs more than its text.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    QueryModel(const QSqlDatabase &db, GridColumns columns, QObject *parent = nullptr);

    // Opens the list on `statement`: counts, sums, and drops every page read before.
    Status setStatement(const Statement &statement);
    // Reads the same statement again (after a change to its rows), keeping the order.
    Status refresh();
    const Statement &statement() const { return m_base; }
    // The statement as the grid shows it (the chosen order applied).
    const Statement &shownStatement() const { return m_shown; }

    const GridColumns &columns() const { return m_columns; }
    // Replaces the description (a list that gains a column) and reads the statement again; the
    // grid showing the model is to be given it again for the new widths.
    Status setColumns(GridColumns columns);
    void setColumnMasked(const QString &field, bool masked);
    void setColumnTitle(const QString &field, const QString &title);

    qlonglong totalRows() const { return m_total; }
    // The footer's text of a column: its sum, its fixed text, or empty.
    QString footerText(int column) const;
    std::optional<Money> sum(const QString &field) const;

    // A cell or a row by field, read through the page cache; an invalid QVariant past the end.
    QVariant rawValue(int row, const QString &field) const;
    QVariantMap rowValues(int row) const;
    // Where the first row whose field begins with prefix sits in the whole result; nullopt
    // when none does.
    Result<std::optional<qlonglong>> findFirst(const QString &field, const QString &prefix) const;

    // How many rows the model holds now, for tests: never the whole of a long list.
    int heldRows() const;
    // The last failure of a page read (data() cannot report one); empty when none.
    const QString &lastError() const { return m_lastError; }
    static constexpr int pageSize = 256;
    static constexpr int maxPages = 16;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // After every setStatement(), refresh() and sort(): the count and the footer changed.
    void totalsChanged();

private:
    Status reread();
    Status readFieldNames();
    const QList<QVariantList> *pageOf(int row) const;

    QSqlDatabase m_db;
    GridColumns m_columns;
    QList<int> m_fieldIndex; // result position of each column's field, -1 when missing
    Statement m_base;
    Statement m_shown;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    qlonglong m_total = 0;
    QHash<QString, Money> m_sums;
    QStringList m_resultFields;
    mutable QHash<qlonglong, QList<QVariantList>> m_pages;
    mutable QList<qlonglong> m_pageOrder; // least recently used first
    mutable QString m_lastError;
};
