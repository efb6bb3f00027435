#pragma once

// The grid of every list window: a table view over a QueryModel with whole-row selection (single
// or extended), export-only columns hidden, column widths from the description, and a footer strip
// under the columns showing each column's sum or fixed text; a "Count: N" label beside it.

#include "core/grid/gridcolumn.h"

#include <QList>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QueryModel;

class ShopGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ShopGrid(QWidget *parent = nullptr);

    // The grid shows `model` (not owned); columns and footer follow its description.
    void setModel(QueryModel *model);
    QueryModel *model() const { return m_model; }
    // The view shows `shown` instead: a model over the grid's own, with its rows and columns in
    // the same places (the editable grid's, which adds the row being typed); nullptr goes back.
    void setShownModel(QAbstractItemModel *shown);
    QTableView *view() const { return m_view; }
    QLabel *countLabel() const { return m_countLabel; }

    void setExtendedSelection(bool extended);
    // The current row, -1 when none; the selected rows, ascending (the current one when the
    // selection is empty but a row is current).
    int currentRow() const;
    QList<int> selectedRows() const;
    void setCurrentRow(int row);

    // The footer strip's text under a column.
    QString footerText(int column) const;
    bool isEmpty() const;

    // Moves to the first row whose field begins with prefix; false when none does (or the
    // find failed, error then set).
    bool findFirst(const QString &field, const QString &prefix, QString *error = nullptr);

private:
    void applyColumns();
    void rebuildFooter();
    void placeFooter();

    QTableView *m_view = nullptr;
    QWidget *m_footer = nullptr;
    QList<QLabel *> m_footerLabels;
    QLabel *m_countLabel = nullptr;
    QueryModel *m_model = nullptr;
};
