#pragma once

// The editable grid of the back office: a list whose rows are edited in their cells, one row at
// a time, through a RecordEditor. EditGridModel lays the record being edited over the rows of a
// list model (a QueryModel, or rows the window holds), turns each typed text into its column's
// value or refuses it, and appends the row being inserted after the list's rows. EditGrid wires
// it to a table view: keys start a cell's editing, Enter commits the cell and moves where the
// window says, leaving the row posts it, Escape drops the cell and then the row, and
// commitPending() gives every save path (key, button, menu, closing) the cell still being typed.
// A key typed over a cell that only shows a value goes to the next cell of the row that takes
// it, or is refused with a beep. Tab past the last cell (Shift+Tab before the first), or Ctrl+Tab
// (Ctrl+Shift+Tab) from any cell, takes the cell's text and passes the focus on to the window's
// next (previous) control, so the boxes and buttons around the grid are reached by keys.
// The window may veto a row entering insert or edit state. One thread: the user interface's.

#include "core/grid/recordeditor.h"
#include "core/result.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariantMap>

#include <functional>
#include <optional>

class QKeyEvent;
class QTableView;
class Ui;

enum class CellKind
{
    Text,
    Number, // a decimal number written with "."; empty is null
    Money,  // a decimal number written with "."; empty is null; shown with two decimals
    Date,   // a day written in the column's date format; empty is null
    Lookup, // a text the column's lookup turns into what is stored (a unit number into its name)
};

struct EditColumn
{
    QString field;
    CellKind kind = CellKind::Text;
    // The title the refusal names; the source's column title when empty.
    QString title{};
    QString dateFormat{}; // Date: the format typed and shown
    // Lookup: the stored text for what was typed; the typed text when it gives nullopt.
    std::function<std::optional<QString>(const QString &typed)> lookup{};
    bool masked = false; // shows "***" and cannot be typed into
    int maxLength = 0;   // 0: any
};

class EditGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The row `row` of the source by field, as an edit of it starts; a failure (the row read
    // again and gone, say) refuses the edit with its text.
    using RowValues = std::function<Result<QVariantMap>(int row)>;

    // `fields` names the source's columns in order; only the columns given by setColumn() can
    // be typed into.
    EditGridModel(QAbstractItemModel *source, QStringList fields, RowValues rowValues,
                  QObject *parent = nullptr);

    void setEditor(RecordEditor *editor) { m_editor = editor; }
    // How a value of a column that cannot be typed into shows in the row being edited (the
    // list's own column format); as it is when not given.
    void setReadOnlyText(std::function<QString(int column, const QVariant &value)> text)
    {
        m_readOnlyText = std::move(text);
    }
    RecordEditor *editor() const { return m_editor; }
    void setColumn(const EditColumn &column);
    const EditColumn *column(int column) const;
    int columnOf(const QString &field) const { return int(m_fields.indexOf(field)); }
    QString fieldOf(int column) const { return m_fields.value(column); }
    bool isEditable(int column) const;

    // The row being edited (the appended one while inserting); -1 when none.
    int editRow() const;
    bool isInserting() const;
    bool isEditing() const { return editRow() >= 0; }
    // Whether anything was typed into, or set in, the row being edited.
    bool isModified() const { return m_modified; }
    // Starts a new row after the last one, from `defaults`.
    Status insertRow(const QVariantMap &defaults = {});
    // Starts editing the source's row `row`.
    Status editRow(int row);
    // Writes the record (refused while a cell holds a text it could not take); the appended row
    // goes either way once the editor is no longer editing. A row nothing was typed or set in
    // is left as it was (an appended one goes) without a word: a failure with no text.
    Result<qlonglong> post();
    // Drops the record and the texts refused.
    void cancel();

    // The value of a field of the record being edited; sets it as the window fills a row.
    QVariant value(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);

    // What a typed text becomes in `column`, or why it cannot.
    Result<QVariant> convert(int column, const QString &text) const;
    // The text a value shows in `column` while its row is being edited.
    QString textOf(int column, const QVariant &value) const;
    // The first cell of the row being edited that holds a text it refused, and why; -1 none.
    int refusedColumn() const;
    QString refusal(int column) const { return m_refused.value(column).second; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // A cell of the record took a typed value.
    void cellChanged(const QString &field);
    // A typed text was refused (its text kept in the cell) with `message`.
    void refused(const QString &message);

private:
    void connectSource();
    void rowChanged(int row);
    QString titleOf(int column) const;
    // What a cell of the row being edited shows (DisplayRole) or opens with (EditRole).
    QVariant editedText(int row, int col, int role) const;

    QAbstractItemModel *m_source;
    QStringList m_fields;
    RowValues m_rowValues;
    RecordEditor *m_editor = nullptr;
    std::function<QString(int, const QVariant &)> m_readOnlyText;
    QHash<int, EditColumn> m_columns;
    bool m_inserting = false;
    bool m_modified = false;
    int m_editSourceRow = -1; // the source row being edited; -1 when inserting or none
    // Texts the record's cells could not take, by column, with why.
    QHash<int, QPair<QString, QString>> m_refused;
};

class EditGrid;

// One line editor per cell; Enter goes to the grid rather than to the view, so the editor is
// committed and closed once, by the grid.
class EditGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit EditGridDelegate(EditGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    QWidget *openEditor() const { return m_open; }
    QModelIndex openIndex() const { return m_openIndex; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    EditGrid *m_grid;
    mutable QPointer<QWidget> m_open;
    mutable QPersistentModelIndex m_openIndex;
};

class EditGrid : public QObject
{
    Q_OBJECT

public:
    enum class RowAction
    {
        Insert,
        Edit
    };
    // Where Enter takes the cursor from a cell of the row being edited.
    struct EnterStep
    {
        enum class Kind
        {
            NextColumn, // the next shown column; from the last one, a new row
            Column,     // the column of `field`
            NewRow,     // a new row after the last, at its first column
            NextRow,    // the first column of the next row; a new row from the last one
            Stay,
        };
        Kind kind = Kind::NextColumn;
        QString field{};
    };
    using EnterHandler = std::function<EnterStep(int row, const QString &field)>;
    // False vetoes the action; the window has said why.
    using RowGuard = std::function<bool(RowAction action, int row)>;

    EditGrid(Ui &ui, QTableView *view, EditGridModel *model, QObject *parent = nullptr);

    EditGridModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    EditGridDelegate *delegate() const { return m_delegate; }
    void setEnterHandler(EnterHandler handler) { m_enter = std::move(handler); }
    void setRowGuard(RowGuard guard) { m_guard = std::move(guard); }

    // Appends a row (the row being edited is posted first) and puts the cursor in its first
    // editable cell; false when refused or vetoed.
    bool appendRow();
    // Puts the current row into editing; true when it is (or already was).
    bool editCurrentRow();
    // Closes the open cell editor taking its text; false when the text was refused (shown, the
    // editor left open on it) or a closed cell still holds a refused text (shown, reopened).
    bool commitPending();
    // commitPending(), then posts the row being edited; true when no row is left in editing
    // unsaved. A refusal is shown; a row the editor dropped leaves the grid.
    bool post();
    // Drops the open cell editor and the row being edited.
    void cancel();
    // Enter: commits the cell and moves on as the window's handler says.
    void enter();
    // Moves the cursor to a cell of the row being edited (or any row).
    void setCurrentCell(int row, const QString &field);
    // Opens the cell editor at the current cell; false when its row cannot be edited.
    bool editCurrentCell();

signals:
    // A row was written: the identity of an insert (or the rows an update touched).
    void posted(qlonglong idOrRows, bool inserted);
    // A typed key no cell could take; the grid has beeped.
    void keyRefused();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    friend class EditGridDelegate;
    bool startRow(int row);
    // A key pressed in the view; true when the grid took it.
    bool keyPressed(const QKeyEvent *key);
    // A printable key over the current cell: opens it and types the key into it.
    void typeIntoCell(const QKeyEvent *key);
    // Tab and Shift+Tab, with or without Ctrl, in the view or in the open cell; true when taken.
    bool tabPressed(const QKeyEvent *key, bool inEditor);
    // Whether Tab (forward) or Shift+Tab leaves the grid from the current cell.
    bool atEdge(bool forward) const;
    // Takes the open cell's text and gives the focus to the next control of the window outside
    // the grid; the cell keeps the focus when its text is refused.
    void leave(bool forward);
    bool closeEditor(bool revert);
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void showRefusal(const QString &message);
    int firstEditableColumn() const;
    int nextShownColumn(int column) const;
    int previousShownColumn(int column) const;
    // The first shown column after `column` that can be typed into; -1 when none.
    int nextEditableColumn(int column) const;
    void refuseKey();

    Ui &m_ui;
    QTableView *m_view;
    EditGridModel *m_model;
    EditGridDelegate *m_delegate;
    EnterHandler m_enter;
    RowGuard m_guard;
    bool m_committing = false;
    bool m_moving = false;
    QString m_pendingMessage;
};
