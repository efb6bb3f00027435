/*
 * Lets a table view edit one row at a time on top of a source model that it only reads.
 * EditGridModel mirrors the source's rows and signals and adds a pending row after the source's
 * rows while inserting. It shows the edited row's cells from a record editor, converts typed text
 * by column kind and remembers refused text per column until it is corrected. EditGridDelegate
 * opens plain line edits and hands Enter, Tab and focus loss to EditGrid. EditGrid opens cells
 * itself, commits the open cell before any move, posts the row when the cursor leaves it and
 * reports refusals through Ui.
 */
#include "core/ui/editgrid.h"

#include "core/db/schema.h"
#include "core/money.h"
#include "core/ui/ui.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

namespace {

// Doubles are shown with 15 significant digits, so a sum stored as 0.30000000000000004 shows as
// "0.3". A null or invalid value shows as empty.
QString plainText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Accepts a QDate, a QDateTime, or text whose first ten characters are an ISO year-month-day. A
// trailing time is ignored, and anything else gives an invalid date.
QDate dateOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    return iso;
}

// Shift is allowed, so capitals and symbols count as typing. Ctrl, Alt or Meta combinations are
// left to shortcuts.
bool isTyping(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

// `rowValues` reads a source row's field values. They are handed to the editor when that row
// starts editing.
EditGridModel::EditGridModel(QAbstractItemModel *source, QStringList fields, RowValues rowValues,
                             QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_fields(std::move(fields)),
      m_rowValues(std::move(rowValues))
{
    connectSource();
}

// The source is flat, so the parent index is dropped and each structural signal is forwarded with
// the same row numbers. A pending insert row sits past the source's rows, so their numbers still
// match.
void EditGridModel::connectSource()
{
    connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { beginResetModel(); });
    connect(m_source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(m_source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
    connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    // Cell changes are re-indexed into this model, so views repaint the same cells.
    connect(m_source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                emit dataChanged(index(from.row(), from.column()), index(to.row(), to.column()),
                                 roles);
            });
    connect(m_source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { emit layoutAboutToBeChanged(); });
    connect(m_source, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
    connect(m_source, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                emit headerDataChanged(orientation, first, last);
            });
}

// A column whose field is not among the grid's fields is ignored. Setting the same field again
// replaces the earlier column.
void EditGridModel::setColumn(const EditColumn &column)
{
    const int at = columnOf(column.field);
    if (at >= 0)
        m_columns.insert(at, column);
}

const EditColumn *EditGridModel::column(int column) const
{
    auto found = m_columns.constFind(column);
    return found == m_columns.constEnd() ? nullptr : &found.value();
}

// Only columns given an EditColumn, and not masked, take typing. Every other column is shown but
// never opened.
bool EditGridModel::isEditable(int column) const
{
    const EditColumn *c = this->column(column);
    return c && !c->masked;
}

// While inserting, the row being edited is the pending row, whose index equals the source's row
// count. After a cancel, `m_editSourceRow` is -1.
int EditGridModel::editRow() const
{
    if (m_inserting)
        return m_source->rowCount();
    return m_editSourceRow;
}

bool EditGridModel::isInserting() const
{
    return m_inserting;
}

// The editor must accept the insert before the row appears. With a source of 5 rows, row 5 is
// announced and `rowCount` becomes 6. The flag is set between begin and end so the view sees the
// new count at `endInsertRows`.
Status EditGridModel::insertRow(const QVariantMap &defaults)
{
    if (!m_editor)
        return fail(QStringLiteral("The grid has no record editor."));
    if (isEditing())
        return fail(QStringLiteral("The row being edited must be saved or cancelled first."));
    if (Status started = m_editor->insert(defaults); !started.ok())
        return started;
    const int at = m_source->rowCount();
    beginInsertRows({}, at, at);
    m_inserting = true;
    endInsertRows();
    return {};
}

Status EditGridModel::editRow(int row)
{
    if (!m_editor)
        return fail(QStringLiteral("The grid has no record editor."));
    if (isEditing()) {
        // Asking again for the row already being edited succeeds without reloading it.
        if (row == editRow())
            return {};
        return fail(QStringLiteral("The row being edited must be saved or cancelled first."));
    }
    if (row < 0 || row >= m_source->rowCount())
        return fail(QStringLiteral("There is no row to edit."));
    // The row's values are read fresh from the source and loaded into the editor. `rowChanged`
    // then repaints the row with its highlight and header mark.
    const Result<QVariantMap> values = m_rowValues(row);
    if (!values.ok())
        return fail(values);
    if (Status started = m_editor->edit(values.value()); !started.ok())
        return started;
    m_editSourceRow = row;
    rowChanged(row);
    return {};
}

Result<qlonglong> EditGridModel::post()
{
    if (!isEditing())
        return fail(QStringLiteral("There is no row being edited."));
    // A refused cell blocks posting, and the first refused column by index is reported.
    if (const int refusedAt = refusedColumn(); refusedAt >= 0)
        return fail(refusal(refusedAt));
    // A row where nothing was typed or refused is dropped, with the Cancelled kind, so callers can
    // tell it from a failure.
    if (!m_modified) {
        cancel();
        return fail(QStringLiteral("Nothing was typed in the row, so it was dropped."),
                    ErrorKind::Cancelled);
    }
    auto posted = m_editor->post();
    // If the editor is still editing after its post, the row was not written. It stays open and is
    // repainted.
    if (m_editor->isEditing()) {
        rowChanged(editRow());
        return posted;
    }
    // Written, or dropped by the editor: the row leaves editing either way.
    cancel();
    return posted;
}

// Clears the refusals and the modified flag. A pending insert row is removed from the view, and an
// edited row just loses its highlight. The range check covers a source that has shrunk meanwhile.
void EditGridModel::cancel()
{
    if (m_editor && m_editor->isEditing())
        m_editor->cancel();
    m_refused.clear();
    m_modified = false;
    if (m_inserting) {
        const int at = m_source->rowCount();
        beginRemoveRows({}, at, at);
        m_inserting = false;
        endRemoveRows();
        return;
    }
    const int row = m_editSourceRow;
    m_editSourceRow = -1;
    if (row >= 0 && row < m_source->rowCount())
        rowChanged(row);
}

QVariant EditGridModel::value(const QString &field) const
{
    return m_editor ? m_editor->value(field) : QVariant();
}

// Lets code set a field of the row being edited. It counts as a modification, clears any refusal
// in that column and repaints the cell.
void EditGridModel::setValue(const QString &field, const QVariant &value)
{
    if (!m_editor || !isEditing())
        return;
    m_editor->setValue(field, value);
    m_modified = true;
    const int at = columnOf(field);
    if (at >= 0) {
        m_refused.remove(at);
        const QModelIndex cell = index(editRow(), at);
        emit dataChanged(cell, cell);
    }
}

// A column's own title wins; otherwise the source's header text names it.
QString EditGridModel::titleOf(int column) const
{
    const EditColumn *c = this->column(column);
    if (c && !c->title.isEmpty())
        return c->title;
    return m_source->headerData(column, Qt::Horizontal).toString();
}

// Turns typed text into the value handed to the editor, by column kind, or returns the message
// that refuses it.
Result<QVariant> EditGridModel::convert(int column, const QString &text) const
{
    const EditColumn *c = this->column(column);
    if (!c)
        return fail(QStringLiteral("The column \"%1\" cannot be typed into.").arg(titleOf(column)));
    const QString trimmed = text.trimmed();
    switch (c->kind) {
    case CellKind::Text:
        // Text is kept untrimmed, and only its length is checked against `maxLength` when one is
        // set.
        if (c->maxLength > 0 && text.size() > c->maxLength)
            return fail(Schema::tooLongText(titleOf(column), c->maxLength));
        return QVariant(text);
    case CellKind::Lookup: {
        // An empty lookup is an empty string, not null. Otherwise the lookup function maps the
        // typed text to the stored value. If there is no function, or it finds nothing, the
        // trimmed text itself is kept.
        if (trimmed.isEmpty())
            return QVariant(QString());
        const std::optional<QString> found = c->lookup ? c->lookup(trimmed) : std::nullopt;
        return QVariant(found ? *found : trimmed);
    }
    case CellKind::Number:
    case CellKind::Money:
        if (trimmed.isEmpty())
            return QVariant();
        // The range is checked before parsing, so an overlong number gets its own message.
        // Accepted numbers and money are passed on as trimmed text.
        if (Money::outOfRange(trimmed))
            return fail(Money::outOfRangeText(trimmed, titleOf(column)));
        if (!Money::parse(trimmed))
            return fail(QStringLiteral("The text \"%1\" in \"%2\" is not a number; write digits, "
                                       "with a \".\" before any decimals.")
                            .arg(text, titleOf(column)));
        return QVariant(trimmed);
    case CellKind::Date: {
        if (trimmed.isEmpty())
            return QVariant();
        // Parsed against the format alone: a day that does not exist is refused, never moved
        // to another day.
        const QDate day = QDate::fromString(trimmed, c->dateFormat);
        if (!day.isValid())
            return fail(QStringLiteral("The text \"%1\" in \"%2\" is not a date; write a day "
                                       "that exists, in the form %3.")
                            .arg(text, titleOf(column), c->dateFormat));
        return QVariant(day);
    }
    }
    // Reached only by a kind the switch does not handle; the text is passed on as typed.
    return QVariant(text);
}

// Formats a stored value for showing or editing. Columns without an EditColumn use the read-only
// formatter when one is set.
QString EditGridModel::textOf(int column, const QVariant &value) const
{
    const EditColumn *c = this->column(column);
    if (!c)
        return m_readOnlyText ? m_readOnlyText(column, value) : plainText(value);
    if (value.isNull() || !value.isValid())
        return {};
    switch (c->kind) {
    case CellKind::Money:
        // Money already held as text is shown as it was typed. Other values are formatted with two
        // decimals.
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        return Money::fromVariant(value).toString(2);
    case CellKind::Date: {
        const QDate day = dateOf(value);
        // A value that does not read as a date is shown raw instead of being emptied.
        return day.isValid() ? day.toString(c->dateFormat) : value.toString();
    }
    default:
        return plainText(value);
    }
}

// Returns the lowest refused column, or -1 when none is refused. With refusals in columns 4 and 2,
// the result is 2.
int EditGridModel::refusedColumn() const
{
    int first = -1;
    for (auto it = m_refused.constBegin(); it != m_refused.constEnd(); ++it) {
        if (first < 0 || it.key() < first)
            first = it.key();
    }
    return first;
}

// The table is flat. A pending insert row adds one row past the source's rows.
int EditGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_source->rowCount() + (m_inserting ? 1 : 0);
}

int EditGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source->columnCount();
}

QVariant EditGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int col = index.column();
    // Rows other than the one being edited come straight from the source. The edit role reads the
    // display text, so an opened cell starts from what was shown.
    if (row != editRow() || !m_editor) {
        if (role == Qt::EditRole)
            return m_source->index(row, col).data(Qt::DisplayRole);
        return m_source->index(row, col).data(role);
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return editedText(row, col, role);
    case Qt::BackgroundRole:
        // The row in editing stands out, a refused cell more so.
        return m_refused.contains(col) ? QColor(255, 200, 200) : QColor(255, 255, 215);
    // An existing row keeps the source's alignment. A pending row has no source row, so number and
    // money columns are right-aligned by their kind.
    case Qt::TextAlignmentRole: {
        if (!m_inserting)
            return m_source->index(row, col).data(role);
        const EditColumn *c = column(col);
        if (c && (c->kind == CellKind::Number || c->kind == CellKind::Money))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    }
    default:
        // A pending row has no source data for any other role.
        return m_inserting ? QVariant() : m_source->index(row, col).data(role);
    }
}

// Gives the text of a cell in the row being edited, either refused text, a masked placeholder, or
// the editor's value formatted for its column.
QVariant EditGridModel::editedText(int row, int col, int role) const
{
    // Refused text stays on show as typed until the user corrects it.
    if (m_refused.contains(col))
        return m_refused.value(col).first;
    const EditColumn *c = column(col);
    // A masked cell shows "***" but opens empty, so the hidden value never reaches the editor.
    if (c && c->masked)
        return role == Qt::DisplayRole ? QStringLiteral("***") : QString();
    const QString field = fieldOf(col);
    // A read-only column whose field the editor does not hold shows the source's text. A pending
    // row has no source row, so it falls through to the editor's value.
    if (!c && !m_editor->values().contains(field) && !m_inserting)
        return m_source->index(row, col).data(Qt::DisplayRole);
    return textOf(col, m_editor->value(field));
}

// Only the edit role, on the row being edited and in an editable column, is taken.
bool EditGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() != editRow() ||
        !isEditable(index.column()))
        return false;
    const int col = index.column();
    const QString text = value.toString();
    auto converted = convert(col, text);
    if (!converted.ok()) {
        // A refusal still counts as typing, so posting reports it instead of dropping the row as
        // untouched.
        m_modified = true;
        m_refused.insert(col, {text, converted.error()});
        emit dataChanged(index, index);
        emit refused(converted.error());
        return false;
    }
    m_refused.remove(col);
    m_editor->setValue(fieldOf(col), converted.value());
    m_modified = true;
    emit dataChanged(index, index);
    emit cellChanged(fieldOf(col));
    return true;
}

Qt::ItemFlags EditGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant EditGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row being edited is marked "*" when it is a pending new row and "I" when it is an
        // existing row.
        if (role == Qt::DisplayRole && section == editRow())
            return m_inserting ? QStringLiteral("*") : QStringLiteral("I");
        // The pending row has no source section, so the base class supplies its header.
        if (section >= m_source->rowCount())
            return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_source->headerData(section, orientation, role);
}

// Repaints every cell of the row and its vertical header, so the highlight and the edit mark come
// and go together.
void EditGridModel::rowChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

EditGridDelegate::EditGridDelegate(EditGrid *grid) : QStyledItemDelegate(grid), m_grid(grid)
{}

// Every cell opens in a frameless line edit, limited to the column's length. A date column shows
// its format as the placeholder.
QWidget *EditGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (const EditColumn *c = m_grid->model()->column(index.column())) {
        if (c->maxLength > 0)
            editor->setMaxLength(c->maxLength);
        if (c->kind == CellKind::Date)
            editor->setPlaceholderText(c->dateFormat);
    }
    // Only one editor is remembered, with a persistent index. The grid uses it to commit or close
    // the open cell.
    m_open = editor;
    m_openIndex = index;
    return editor;
}

void EditGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void EditGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

// Forgets the open editor only when that editor is the one being destroyed.
void EditGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_open) {
        m_open = nullptr;
        m_openIndex = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool EditGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && object == m_open) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The view would commit Enter later, by a queued call on an editor that may be gone
            // by then; the grid commits it now.
            m_grid->enter();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // When the grid does not take the Tab, the delegate's own handling moves to the next
            // cell.
            if (m_grid->tabPressed(key, true))
                return true;
            break;
        default:
            break;
        }
    }
    // The cell stays open when the focus leaves it (for a button, a box): whatever takes the
    // focus commits it through the grid, once, and a refusal is told there. The delegate's own
    // filter would commit it here, so the event goes on unfiltered.
    if (event->type() == QEvent::FocusOut && object == m_open)
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

// Edit triggers are turned off, so cells open only through the grid's own key and double-click
// handling. Both the view and its viewport are filtered, the first for keys and the second for
// mouse clicks.
EditGrid::EditGrid(Ui &ui, QTableView *view, EditGridModel *model, QObject *parent)
    : QObject(parent), m_ui(ui), m_view(view), m_model(model),
      m_delegate(new EditGridDelegate(this))
{
    if (m_view->model() != m_model)
        m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EditGrid::currentChanged);
    // During `commitPending`, the message is only stored and shown there. Otherwise it is shown
    // after the current event, unless something has shown or cleared it by then.
    connect(m_model, &EditGridModel::refused, this, [this](const QString &message) {
        m_pendingMessage = message;
        if (m_committing)
            return;
        // A cell closed by the focus leaving it: the box waits until the event that closed it
        // is over.
        QTimer::singleShot(0, this, [this] {
            if (!m_pendingMessage.isEmpty())
                showRefusal(m_pendingMessage);
        });
    });
}

void EditGrid::showRefusal(const QString &message)
{
    m_pendingMessage.clear();
    m_ui.message(message, {}, Ui::Icon::Warning);
}

// Falls back to the first shown column when no shown column is editable, and returns -1 when every
// column is hidden.
int EditGrid::firstEditableColumn() const
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!m_view->isColumnHidden(c) && m_model->isEditable(c))
            return c;
    }
    // The fallback walks shown columns from the left.
    return nextShownColumn(-1);
}

int EditGrid::nextShownColumn(int column) const
{
    for (int c = column + 1; c < m_model->columnCount(); ++c) {
        if (!m_view->isColumnHidden(c))
            return c;
    }
    return -1;
}

int EditGrid::previousShownColumn(int column) const
{
    for (int c = column - 1; c >= 0; --c) {
        if (!m_view->isColumnHidden(c))
            return c;
    }
    return -1;
}

// Skips hidden columns as well as those that take no typing.
int EditGrid::nextEditableColumn(int column) const
{
    for (int c = nextShownColumn(column); c >= 0; c = nextShownColumn(c)) {
        if (m_model->isEditable(c))
            return c;
    }
    return -1;
}

void EditGrid::refuseKey()
{
    QApplication::beep();
    emit keyRefused();
}

void EditGrid::setCurrentCell(int row, const QString &field)
{
    const int column = m_model->columnOf(field);
    // An unknown field, or a row outside the grid, leaves the cursor where it is.
    if (row < 0 || row >= m_model->rowCount() || column < 0)
        return;
    m_view->setCurrentIndex(m_model->index(row, column));
    m_view->scrollTo(m_model->index(row, column));
}

// Another row still being edited is posted first, and if that fails the cursor's row is not
// opened. The guard may veto the edit, and an editor refusal is shown.
bool EditGrid::startRow(int row)
{
    if (m_model->isEditing()) {
        if (row == m_model->editRow())
            return true;
        if (!post())
            return false;
    }
    if (row < 0 || row >= m_model->rowCount())
        return false;
    if (m_guard && !m_guard(RowAction::Edit, row))
        return false;
    if (Status started = m_model->editRow(row); !started.ok()) {
        m_ui.message(started.error(), {}, Ui::Icon::Warning);
        return false;
    }
    return true;
}

bool EditGrid::editCurrentRow()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return false;
    return startRow(current.row());
}

// Opens the current cell for typing and starts its row if needed. Returns true only if an editor
// is open when it ends.
bool EditGrid::editCurrentCell()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !m_model->isEditable(current.column()))
        return false;
    // The same cell already open needs nothing more.
    if (m_delegate->openEditor() && m_delegate->openIndex() == current)
        return true;
    // The open cell is committed first, so a refusal there stops the move.
    if (!commitPending() || !startRow(current.row()))
        return false;
    const QModelIndex cell = m_model->index(m_model->editRow(), current.column());
    m_view->setCurrentIndex(cell);
    m_view->edit(cell);
    // The view may decline to open the editor, so the result is read back from the delegate.
    return m_delegate->openEditor() != nullptr;
}

// Returns false when no cell is open.
bool EditGrid::closeEditor(bool revert)
{
    QWidget *editor = m_delegate->openEditor();
    if (!editor)
        return false;
    // The delegate's close signal lets the view tear the editor down. Revert drops the typed text
    // without writing it.
    emit m_delegate->closeEditor(editor, revert ? QAbstractItemDelegate::RevertModelCache
                                                : QAbstractItemDelegate::NoHint);
    return true;
}

// Returns true when there is no open cell, or it was accepted, and no earlier refusal remains in
// the row.
bool EditGrid::commitPending()
{
    if (QWidget *editor = m_delegate->openEditor()) {
        const int column = m_delegate->openIndex().column();
        // The flag keeps the model's refusal handler from queuing a second box for this same
        // commit.
        m_committing = true;
        m_pendingMessage.clear();
        emit m_delegate->commitData(editor);
        m_committing = false;
        // A refused cell is reported and stays open with its text and the focus, so the user can
        // correct it.
        if (!m_model->refusal(column).isEmpty()) {
            showRefusal(m_model->refusal(column));
            if (m_delegate->openEditor())
                m_delegate->openEditor()->setFocus();
            return false;
        }
        closeEditor(false);
        m_view->setFocus();
    }
    // A cell refused earlier, for example one left open while the focus moved away, is reopened
    // and reported before any move.
    if (const int refused = m_model->refusedColumn(); refused >= 0 && m_model->isEditing()) {
        showRefusal(m_model->refusal(refused));
        setCurrentCell(m_model->editRow(), m_model->fieldOf(refused));
        m_view->edit(m_model->index(m_model->editRow(), refused));
        return false;
    }
    return true;
}

// Commits the open cell, then posts the row. Returns true when no row is left in editing, or the
// row was written.
bool EditGrid::post()
{
    if (!commitPending())
        return false;
    if (!m_model->isEditing())
        return true;
    const bool inserting = m_model->isInserting();
    auto posted = m_model->post();
    if (!posted.ok()) {
        // Cancelled: a blank new row dropped, or a question the user said No to.
        const bool cancelled = posted.kind() == ErrorKind::Cancelled;
        if (!cancelled)
            showRefusal(posted.error());
        // A failure counts as done only when it was a cancellation that ended editing, such as a
        // blank new row being dropped. A "No" answer that keeps the row open returns false.
        return !m_model->isEditing() && cancelled;
    }
    emit this->posted(posted.value(), inserting);
    return true;
}

void EditGrid::cancel()
{
    // The editor is closed with revert before the model cancels, so its text is never written into
    // a row that is gone.
    closeEditor(true);
    m_pendingMessage.clear();
    m_model->cancel();
    m_view->setFocus();
}

// Commits and posts the current row, asks the guard, then adds a pending row and puts the cursor
// on its first editable column.
bool EditGrid::appendRow()
{
    if (!commitPending())
        return false;
    if (m_model->isEditing() && !post())
        return false;
    if (m_guard && !m_guard(RowAction::Insert, -1))
        return false;
    if (Status started = m_model->insertRow(); !started.ok()) {
        m_ui.message(started.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // A grid with no editable shown column leaves the cursor where it was.
    const int column = firstEditableColumn();
    if (column >= 0)
        setCurrentCell(m_model->editRow(), m_model->fieldOf(column));
    m_view->setFocus();
    return true;
}

// Enter outside the row being edited only moves the cursor right. Inside it, the Enter handler
// decides the next step.
void EditGrid::enter()
{
    if (!commitPending())
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    if (!m_model->isEditing() || current.row() != m_model->editRow()) {
        if (const int next = nextShownColumn(current.column()); next >= 0)
            m_view->setCurrentIndex(m_model->index(current.row(), next));
        return;
    }
    const QString field = m_model->fieldOf(current.column());
    const EnterStep step = m_enter ? m_enter(current.row(), field) : EnterStep();
    // The handler may have stored the row (and the list read again).
    const int row = m_model->isEditing() ? m_model->editRow() : m_view->currentIndex().row();
    // The handler may have posted the row, so `row` is read again. It is the row still being
    // edited, or otherwise the current row.
    switch (step.kind) {
    case EnterStep::Kind::Stay:
        return;
    case EnterStep::Kind::NewRow:
        appendRow();
        return;
    case EnterStep::Kind::NextRow:
        // A pending row is always the last row, so Enter on it appends another. Otherwise it moves
        // down to the first editable column, or appends at the bottom.
        if (row + 1 < m_model->rowCount() && !m_model->isInserting()) {
            const int column = firstEditableColumn();
            setCurrentCell(row + 1, m_model->fieldOf(column < 0 ? 0 : column));
        } else {
            appendRow();
        }
        return;
    case EnterStep::Kind::Column:
        setCurrentCell(row, step.field);
        return;
    // Enter past the last shown column starts a new row.
    case EnterStep::Kind::NextColumn: {
        const int next = nextShownColumn(current.column());
        if (next < 0)
            appendRow();
        else
            setCurrentCell(row, m_model->fieldOf(next));
        return;
    }
    }
}

// Fires when the current cell moves. Only a move off the row being edited posts it.
void EditGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // `m_moving` keeps a cursor move made during the post from posting again.
    if (m_moving || !m_model->isEditing())
        return;
    const int editing = m_model->editRow();
    if (previous.row() != editing || current.row() == editing)
        return;
    // Leaving the row posts it; a refused row takes the cursor back.
    m_moving = true;
    const bool posted = post();
    m_moving = false;
    if (!posted && m_model->isEditing()) {
        const int column = previous.column();
        // The view finishes moving the cursor after this signal, so the return to the refused row
        // is queued until after that.
        QTimer::singleShot(0, this, [this, column] {
            if (m_model->isEditing())
                m_view->setCurrentIndex(m_model->index(m_model->editRow(), column));
        });
    }
}

// Returns true when the grid handled the key, so the view never sees it.
bool EditGrid::keyPressed(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a plain Enter, or one from the keypad, is taken. Enter with any other modifier goes
        // on to the view.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        enter();
        return true;
    case Qt::Key_Escape:
        if (!m_model->isEditing())
            return false;
        cancel();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return tabPressed(key, false);
    default:
        if (!isTyping(key))
            return false;
        typeIntoCell(key);
        return true;
    }
}

// Sends a printable key to a cell, opening it if needed.
void EditGrid::typeIntoCell(const QKeyEvent *key)
{
    // Typing over a cell replaces its text, as the first key of the cell's editing.
    const bool open = m_delegate->openEditor() != nullptr;
    const QModelIndex current = m_view->currentIndex();
    if (!open && current.isValid() && !m_model->isEditable(current.column())) {
        // A shown value takes no key: the key belongs to the cell the user types into next.
        if (const int next = nextEditableColumn(current.column()); next >= 0)
            setCurrentCell(current.row(), m_model->fieldOf(next));
    }
    // A key with no editable cell to land in beeps and emits `keyRefused`.
    const QModelIndex target = m_view->currentIndex();
    if (!target.isValid() || !m_model->isEditable(target.column())) {
        refuseKey();
        return;
    }
    // A refused row or text, or a vetoed row, has been told.
    if (!editCurrentCell())
        return;
    if (auto *line = qobject_cast<QLineEdit *>(m_delegate->openEditor())) {
        // A newly opened cell is selected, so the first key replaces its text. A cell already open
        // keeps its text and cursor.
        if (!open)
            line->selectAll();
        // A copy of the key is sent to the line edit, so the character that opened the cell is
        // also typed into it.
        QKeyEvent typed(key->type(), key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(line, &typed);
    }
}

// With no current cell the grid counts as at its edge. Forward means the last row and last shown
// column; backward means the first row and first shown column.
bool EditGrid::atEdge(bool forward) const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return true;
    if (forward)
        return current.row() >= m_model->rowCount() - 1 && nextShownColumn(current.column()) < 0;
    return current.row() <= 0 && previousShownColumn(current.column()) < 0;
}

bool EditGrid::tabPressed(const QKeyEvent *key, bool inEditor)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool forward = key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
    // Ctrl+Tab, or Tab past either end of the grid, moves the focus out of the grid instead of to
    // another cell.
    if ((modifiers & Qt::ControlModifier) || atEdge(forward)) {
        leave(forward);
        return true;
    }
    // Within the grid the view itself moves the cursor from cell to cell.
    if (!inEditor)
        return false;
    // Forward Tab inside an open cell acts like Enter, so the Enter handler's steps also apply to
    // Tab.
    if (forward) {
        enter();
        return true;
    }
    // Backward Tab commits first. A refusal keeps the cursor and still swallows the key.
    if (!commitPending())
        return true;
    const QModelIndex current = m_view->currentIndex();
    if (const int previous = previousShownColumn(current.column()); previous >= 0) {
        setCurrentCell(current.row(), m_model->fieldOf(previous));
    } else {
        // From the first shown column, Shift+Tab goes to the last shown column of the row above.
        int last = -1;
        for (int c = nextShownColumn(-1); c >= 0; c = nextShownColumn(c))
            last = c;
        setCurrentCell(current.row() - 1, m_model->fieldOf(last));
    }
    return true;
}

// Commits the open cell, then moves the focus to the next control outside the grid in the window's
// Tab order.
void EditGrid::leave(bool forward)
{
    if (!commitPending())
        return;
    // The window's own order of controls, as Tab walks it, skipping the grid and its cells.
    QWidget *window = m_view->window();
    // The walk goes through the focus chain from the view and stops if it comes back around to the
    // view.
    QWidget *next = m_view;
    for (;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (!next || next == m_view)
            return;
        // Skips the window itself, anything inside the grid and widgets from other windows.
        if (next == window || m_view->isAncestorOf(next) || !window->isAncestorOf(next))
            continue;
        // The target must take Tab focus, have no focus proxy and be enabled and visible in the
        // window.
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !next->focusProxy() &&
            next->isEnabled() && next->isVisibleTo(window)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool EditGrid::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_view && event->type() == QEvent::KeyPress &&
        keyPressed(static_cast<const QKeyEvent *>(event)))
        return true;
    // A double click opens the cell under the pointer. A click outside any cell is left to the
    // view.
    if (object == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex at = m_view->indexAt(mouse->position().toPoint());
        if (at.isValid()) {
            m_view->setCurrentIndex(at);
            editCurrentCell();
            return true;
        }
    }
    return QObject::eventFilter(object, event);
}
