#pragma once

// The grid of every list window: a table view over a list model (a QueryModel, or a
// HeldListModel for rows the window holds) with whole-row selection (single
// or extended), export-only columns hidden, column widths from the description, and a footer strip
// under the columns showing each column's sum or fixed text; a "Count: N" label beside it. Tab
// and Shift+Tab leave a grid that only shows rows for the next widget of its window.
//
// Widths in a description are the original's pixels; the grid scales them by its font's average
// character width against the original's, and never makes a column narrower than its title, a
// typical value of its kind (a 13-digit code, an amount, a date) or the first rows it shows (up
// to a limit). When the scaled widths would not fit the view, the columns give back what they
// hold beyond that, so all of them show where they can. A column the user has resized keeps its
// width.

#include "core/grid/gridcolumn.h"

#include <QAbstractItemView>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QTableView;
class ListModel;

class ShopGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ShopGrid(QWidget *parent = nullptr);

    // The grid shows `model` (not owned); columns and footer follow its description.
    void setModel(ListModel *model);
    ListModel *model() const { return m_model; }
    // The view shows `shown` instead: a model over the grid's own, with its rows and columns in
    // the same places (the editable grid's, which adds the row being typed); nullptr goes back.
    void setShownModel(QAbstractItemModel *shown);
    QTableView *view() const { return m_view; }
    QLabel *countLabel() const { return m_countLabel; }

    void setExtendedSelection(bool extended);
    // The look of a grid a row is picked from or edited in: no footer strip, count or row
    // numbers, and the last column takes the width left.
    void setPickerLook();
    // The current row, -1 when none; the selected rows, ascending (the current one when the
    // selection is empty but a row is current).
    int currentRow() const;
    QList<int> selectedRows() const;
    void setCurrentRow(int row);

    // The footer strip's text under a column.
    QString footerText(int column) const;
    bool isEmpty() const;

    // Moves to the first row whose field begins with prefix; false when none does (or the
    // find failed, error then set). Both finds are the database's: a QueryModel's.
    bool findFirst(const QString &field, const QString &prefix, QString *error = nullptr);
    // Moves to the row whose key (the list's key columns) is `key`; false when the list has no
    // such row (or the read failed, error then set).
    bool placeOnKey(const QVariant &key, QString *error = nullptr);

    // What a column needs to show its title, a value of its kind and the rows held now whole.
    int neededWidth(int column) const;
    // The width the grid gives a column when the view has the room: its need, or the scaled
    // width of its description when that is wider.
    int fittedWidth(int column) const;
    // What a cell needs besides its text's advance: the delegate's margins and the grid line.
    int cellPadding() const;
    // The width of every shown column, the row header and the frame: what the grid needs to
    // show all its columns without scrolling.
    int columnsWidth() const;

    // The text a column of this kind typically holds, for sizing.
    static QString typicalText(const GridColumn &column);
    // The original's pixel width `designWidth` in this grid's font, and in any font.
    int scaledWidth(int designWidth) const;
    static int scaledWidth(const QFont &font, int designWidth);
    // The width a cell needs to show `text` whole in a view's font.
    static int textWidth(const QWidget *view, const QString &text);
    // What a column of any view needs for its title and the values of its first rows, each value
    // up to a limit of width.
    static int valuesWidth(const QTableView *view, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrentRow(int row, QAbstractItemView::ScrollHint hint);
    int userSizedWidth() const;
    void applyColumns();
    void fitColumns();
    void rebuildFooter();
    void placeFooter();

    QTableView *m_view = nullptr;
    QWidget *m_footer = nullptr;
    QList<QLabel *> m_footerLabels;
    QLabel *m_countLabel = nullptr;
    ListModel *m_model = nullptr;
    QPointer<QAbstractItemModel> m_shown;
    QList<bool> m_userSized;
    bool m_sizing = false;
};
