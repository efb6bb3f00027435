#pragma once

// A read-only grid model over a statement that never holds the whole result: the database counts
// the rows and sums the footer columns, and the rows are read a page at a time when a view asks
// for them, a bounded window of rows being kept. Cells show as the column description formats
// them (masked columns "***"). Sorting reorders the statement in the database. One thread: the
// connection's.
//
// The statement must have a unique order (its sort columns, then its key): pages are read by a
// seek from the key of the row next to them, never by OFFSET, so a row is shown once however the
// list is scrolled. A find, or a row asked for by its key, places the window on that row without
// counting the rows before it: its position is then an estimate (the scroll bar's place) until
// the window meets either end of the list, when the rows are moved to their exact positions.
//
// A picker over a list of any length opens it growing instead: uncounted, on its first page,
// the next pages read as the view scrolls to the end (Qt's fetchMore), each by a seek from the
// last row read. Such a list holds every row it has read, has no footer, and counts only the
// rows read so far; finds by prefix or key are for counted lists.
//
// A page that cannot be read (the server connection lost, say) shows its rows empty and is
// reported once through pageFailed(), after the view's reading is over; the view is then told to
// read the rows again, which reopens a lost connection. A page that fails again at once is
// reported and the list reads no more pages until it is opened or read again.

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/grid/rowtexts.h"
#include "core/result.h"
#include "core/ui/listmodel.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

#include <optional>

class QueryModel : public ListModel
{
    Q_OBJECT

public:
    QueryModel(const QSqlDatabase &db, GridColumns columns, QObject *parent = nullptr);

    // Opens the list on `statement`: counts, sums, and drops every page read before.
    Status setStatement(const Statement &statement);
    // Opens the list growing on `statement`, reading its first `pageRows` rows now.
    Status setGrowingStatement(const Statement &statement, int pageRows);
    bool isGrowing() const { return m_growPage > 0; }
    // Reads the same statement again (after a change to its rows), keeping the order.
    Status refresh();
    const Statement &statement() const { return m_base; }
    // The statement as the grid shows it (the chosen order applied).
    const Statement &shownStatement() const { return m_shown; }

    const GridColumns &columns() const override { return m_columns; }
    // Replaces the description (a list that gains a column) and reads the statement again; the
    // grid showing the model is to be given it again for the new widths.
    Status setColumns(GridColumns columns);
    void setColumnMasked(const QString &field, bool masked);
    void setColumnTitle(const QString &field, const QString &title);

    qlonglong totalRows() const override { return m_total; }
    // The footer's text of a column: its sum, its fixed text, or empty.
    QString footerText(int column) const override;
    std::optional<Money> sum(const QString &field) const;

    // A cell or a row by field, read through the page cache; an invalid QVariant past the end.
    QVariant rawValue(int row, const QString &field) const override;
    // A row by field: each field under its lower-case name and under every spelling the
    // statement, the schema and the description give it, the same on both engines.
    QVariantMap rowValues(int row) const override;
    // Places the window on the first row, in the list's order, whose field begins with prefix
    // (an index range on the field) and gives its row; nullopt when none does. The window then
    // starts at that row, which a view shows at its top.
    Result<std::optional<qlonglong>> findFirst(const QString &field, const QString &prefix);
    // Places the window on the row whose key (the statement's key columns, in order) is `key`
    // and gives its row; nullopt when the list has no such row.
    Result<std::optional<qlonglong>> rowOfKey(const QVariantList &key);
    Result<std::optional<qlonglong>> rowOfKey(const QVariant &key)
    {
        return rowOfKey(QVariantList{key});
    }
    // Whether rows are at their exact positions (false after a find far from both ends).
    bool positionsExact() const { return m_exact; }

    // How many rows the model holds now, for tests: never the whole of a long list.
    int heldRows() const;
    // The last failure of a page read (data() cannot report one); empty when none.
    const QString &lastError() const { return m_lastError; }
    static constexpr int pageSize = 256;
    static constexpr int maxPages = 16;
    int rowCount(const QModelIndex &parent = {}) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // A growing list's next page.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A page read, or the read of the list in a new order, failed with `error` (for a lost
    // connection, Sql::connectionLostText()). A growing list then stops growing and keeps the
    // rows it has.
    void pageFailed(const QString &error);

protected:
    const QVariantList *rowAt(qlonglong row) const override;
    const RowFormatter &formatter() const override { return m_formatter; }

private:
    Status reread();
    Status readFirstPage();
    Status readFieldNames();
    bool readAround(qlonglong row) const;
    bool extend(bool forward, qlonglong rows) const;
    bool jumpTo(qlonglong row) const;
    void trim(bool keepEnd) const;
    QVariantList orderValues(const SqlRow &row) const;
    // Where a placed row stands in the rows read with it.
    enum class Placement
    {
        Around, // a screen's worth before it, for a view that shows it where it was
        AtTop,  // none before it (only counted), for a view that shows it at its top
    };
    Result<std::optional<qlonglong>> placeOn(const QVariantList &row, Placement placement);
    qlonglong windowRowOf(const QVariantList &row) const;
    void queueShift(qlonglong delta, bool exact) const;
    // A page read that failed: no page is read until the failure was reported.
    void pageReadFailed(const QString &error) const;
    void reportFailure();
    void applyShift();
    void placeColumns();

    QSqlDatabase m_db;
    GridColumns m_columns;
    RowFormatter m_formatter; // the columns placed on the result's fields
    Statement m_base;
    Statement m_shown;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    qlonglong m_total = 0;
    int m_growPage = 0;      // the page of a growing list; 0 for a counted one
    bool m_fetching = false; // the view is being told of a change: no page is read meanwhile
    QHash<QString, Money> m_sums;
    QStringList m_resultFields;          // lower case
    QList<QStringList> m_fieldSpellings; // the other spellings of each result field
    QList<int> m_orderIndex;             // result position of each order column
    QList<int> m_keyIndex;               // result position of each key column
    // The window: consecutive rows of the list from view row m_first on.
    // Each made values when the view or a seek first reads it.
    mutable SqlRows m_rows;
    mutable qlonglong m_first = 0;
    mutable bool m_exact = true;
    mutable bool m_atStart = false; // the window's first row is the list's first
    mutable bool m_atEnd = false;   // the window's last row is the list's last
    mutable qlonglong m_pendingShift = 0;
    mutable bool m_pendingExact = false;
    mutable bool m_shiftQueued = false;
    mutable QString m_lastError;
    mutable QString m_pendingFailure; // a failed read's error, waiting to be reported
    mutable bool m_readsHeld = false; // a failure waits to be reported, or failed twice
    mutable int m_failuresInARow = 0; // failed page reads since the last that succeeded
    mutable bool m_failureQueued = false;
};

class Ui;
// Shows every failed page read of `model` through `ui`, as the window's other failures are.
void reportPageFailures(QueryModel &model, Ui &ui);
