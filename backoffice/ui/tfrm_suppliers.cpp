/*
 * Holds the supplier list window and its edit dialog. TFrm_Suppliers starts a SupplierEditor on a
 * new record or on the selected row, runs TFrm_SuppliersEdit modally over it, then cancels
 * whatever is still being edited and refreshes the grid from the database. The dialog makes one
 * line edit per entry of Suppliers::fields(), kept in m_boxes by field name. It copies the
 * editor's values in, and on save copies them back and posts. Enter moves through the fields in
 * list order and saves from the beizhu box.
 */
#include "backoffice/ui/tfrm_suppliers.h"

#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Name to postal code under "Basic", bank to remark under "Other".
const QString kFirstOther = QStringLiteral("kaihuyinheng");

} // namespace

TFrm_SuppliersEdit::TFrm_SuppliersEdit(Ui &ui, SupplierEditor &editor, Mode mode, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_editor(editor), m_mode(mode)
{
    setObjectName(QStringLiteral("Frm_SuppliersEdit"));
    setWindowTitle(mode == Mode::New ? QStringLiteral("New") : QStringLiteral("Modify"));
    auto *basic = new QGroupBox(QStringLiteral("Basic"), this);
    auto *other = new QGroupBox(QStringLiteral("Other"), this);
    auto *basicForm = new QFormLayout(basic);
    auto *otherForm = new QFormLayout(other);
    QFormLayout *form = basicForm;
    // Fields before kFirstOther go under Basic, and it and every later field under Other, so the
    // split follows the order of Suppliers::fields().
    for (const QString &field : Suppliers::fields()) {
        if (field == kFirstOther)
            form = otherForm;
        auto *box = new QLineEdit(this);
        box->setObjectName(field);
        // The filter lets eventFilter see Enter in each box.
        box->installEventFilter(this);
        form->addRow(Suppliers::label(field), box);
        m_boxes.insert(field, box);
    }
    m_saveButton = new QPushButton(QStringLiteral("&Save"), this);
    // With auto-default off, Enter in a box does not click a button; eventFilter handles Enter
    // itself.
    m_saveButton->setAutoDefault(false);
    auto *exitButton = new QPushButton(QStringLiteral("&Exit"), this);
    exitButton->setAutoDefault(false);
    auto *groups = new QHBoxLayout;
    groups->addWidget(basic);
    groups->addWidget(other);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes are filled before focus is set, so the focused box already holds its value.
    showRecord();
    if (mode == Mode::Modify)
        m_boxes.value(QStringLiteral("youbian"))->setFocus();
    else
        m_boxes.value(QStringLiteral("allName"))->setFocus();
}

void TFrm_SuppliersEdit::showRecord()
{
    // Each box shows its field's value as text; a null value shows as empty.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(m_editor.value(it.key()).toString());
}

bool TFrm_SuppliersEdit::save()
{
    // Without a record in editing, the dialog returns false and shows nothing.
    if (!m_editor.isEditing())
        return false;
    // Every box is copied into the editor before one post, so a refused post leaves all of the
    // typed values in place.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        m_editor.setValue(it.key(), it.value()->text());
    auto posted = m_editor.post();
    if (!posted.ok()) {
        // The record stays in editing, so nothing typed is lost and the user can try again.
        m_ui.message(posted.error(), {}, Ui::Icon::Warning);
        return false;
    }
    ++m_saved;
    m_ui.message(SupplierTexts::saved());
    // Modify closes after one save. New starts a fresh record and stays open for the next
    // supplier.
    if (m_mode == Mode::Modify) {
        accept();
        return true;
    }
    // A failed fresh insert is shown, but true is still returned because the post itself
    // succeeded.
    if (Status next = m_editor.insert(); !next.ok())
        m_ui.message(next.error(), {}, Ui::Icon::Warning);
    showRecord();
    m_boxes.value(QStringLiteral("allName"))->setFocus();
    return true;
}

bool TFrm_SuppliersEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in beizhu saves. In any other box it moves focus to the next field in
            // Suppliers::fields(); in the last field focus stays put. Either way the key is
            // consumed.
            if (watched == m_boxes.value(QStringLiteral("beizhu"))) {
                save();
            } else {
                const QStringList &fields = Suppliers::fields();
                // The lookup works because each box's object name was set to its field name.
                const qsizetype at = fields.indexOf(watched->objectName());
                if (at >= 0 && at + 1 < fields.size())
                    m_boxes.value(fields.at(at + 1))->setFocus();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TFrm_Suppliers::TFrm_Suppliers(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                               QWidget *parent)
    : TListWindow(ui, db, loginUser, Suppliers::list(), parent)
{
    setObjectName(QStringLiteral("Frm_Suppliers"));
    setCommands({
        {Qt::Key_F2, QStringLiteral("F2-New"), 0, false,
         [this] {
             newSupplier();
         }},
        {Qt::Key_F3, QStringLiteral("F3-Modify"), 0, false,
         [this] {
             modifySupplier();
         }},
        {Qt::Key_F4, QStringLiteral("F4-Delete"), 0, false,
         [this] {
             deleteSupplier();
         }},
        {Qt::Key_F8, QStringLiteral("F8-Export Excel"), 0, false,
         [this] {
             exportGrid();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
}

bool TFrm_Suppliers::openWindow()
{
    return openList();
}

// Carries auid plus every field, taken as raw values from the grid's current row.
QVariantMap TFrm_Suppliers::currentRecord() const
{
    const int row = grid()->currentRow();
    QVariantMap record;
    record.insert(QStringLiteral("auid"), model()->rawValue(row, QStringLiteral("auid")));
    for (const QString &field : Suppliers::fields())
        record.insert(field, model()->rawValue(row, field));
    return record;
}

void TFrm_Suppliers::runEditor(TFrm_SuppliersEdit::Mode mode)
{
    // The editor lives on this call's stack; the dialog holds only a reference to it.
    SupplierEditor editor(db());
    const Status started =
        mode == TFrm_SuppliersEdit::Mode::New ? editor.insert() : editor.edit(currentRecord());
    if (!started.ok()) {
        showFailure(started.error());
        return;
    }
    // The row is taken before the modal run so that it can be selected again after the refresh.
    const int row = grid()->currentRow();
    TFrm_SuppliersEdit window(ui(), editor, mode, this);
    ui().runModal(window);
    // Drops any record still in editing, such as the fresh one started after a save in New mode,
    // or changes left when the dialog is exited.
    editor.cancel();
    // What is stored, not what was typed: a failed change is not shown as if it were saved.
    if (Status refreshed = model()->refresh(); !refreshed.ok()) {
        showFailure(refreshed.error());
        return;
    }
    if (grid()->isEmpty())
        return;
    // New selects the last row, e.g. row 5 of 6 rows; Modify returns to the row it edited.
    grid()->setCurrentRow(mode == TFrm_SuppliersEdit::Mode::New ? int(model()->totalRows()) - 1
                                                                : row);
}

void TFrm_Suppliers::newSupplier()
{
    runEditor(TFrm_SuppliersEdit::Mode::New);
}

void TFrm_Suppliers::modifySupplier()
{
    if (grid()->isEmpty()) {
        ui().message(SupplierTexts::noData());
        return;
    }
    runEditor(TFrm_SuppliersEdit::Mode::Modify);
}

void TFrm_Suppliers::deleteSupplier()
{
    if (grid()->isEmpty()) {
        ui().message(SupplierTexts::noData());
        return;
    }
    // Any answer other than Yes cancels the delete.
    if (ui().ask(QStringLiteral("Are you sure want to delete?"), QStringLiteral("Warning"),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    const int row = grid()->currentRow();
    const qlonglong id = model()->rawValue(row, QStringLiteral("auid")).toLongLong();
    if (Status removed = Suppliers::remove(db(), id); !removed.ok()) {
        showFailure(removed.error());
        return;
    }
    if (Status refreshed = model()->refresh(); !refreshed.ok()) {
        showFailure(refreshed.error());
        return;
    }
    // The old row index is clamped to the shorter list: deleting row 4 of 5 leaves 4 rows, so
    // min(4, 3) selects row 3.
    if (!grid()->isEmpty())
        grid()->setCurrentRow(std::min<int>(row, int(model()->totalRows()) - 1));
}
