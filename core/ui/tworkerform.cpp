/*
 * Shows the user list in a grid fed by a query model, with buttons to add, modify, delete and set
 * permissions. Each action first checks the login user's right through allowed(), then works on
 * the grid's current row. The add and modify dialogs stay open until a save succeeds or the user
 * cancels. Afterwards reload() runs the statement again and puts the current row back, by worker
 * name when one is given and by the old index otherwise. buildUi() must run before reload(),
 * because reload() uses the model that buildUi() creates.
 */
#include "core/ui/tworkerform.h"

#include "core/rights.h"
#include "core/tdm.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/taddoreditworkerform.h"
#include "core/ui/tform_access.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TWorkerForm::TWorkerForm(TDM &dm, Ui &ui, Session &session, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_session(session),
      m_users(dm.MainConn(), dm.secrets.CipherKeyText)
{
    setObjectName(QStringLiteral("WorkerForm"));
    setWindowTitle(QStringLiteral("User Management"));
    buildUi();
    reload();
}

void TWorkerForm::buildUi()
{
    // Auto-default is off, so pressing Enter inside the dialog does not press whichever button has
    // focus.
    const auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_newButton = button(QStringLiteral("F2-New"), "btnNew");
    m_modifyButton = button(QStringLiteral("F3-Modify"), "btnModify");
    m_deleteButton = button(QStringLiteral("F4-delete"), "btnDelete");
    m_saveButton = button(QStringLiteral("F5-Save"), "btnSave");
    m_permissionButton = button(QStringLiteral("F8-Permission"), "btnPermission");
    m_exitButton = button(QStringLiteral("F12-Exit"), "btnExit");
    QPalette red = m_permissionButton->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    m_permissionButton->setPalette(red);

    m_model = new QueryModel(m_dm.MainConn(), Users::userList().columns, this);
    reportPageFailures(*m_model, m_ui);
    m_grid = new ShopGrid(this);
    m_grid->view()->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setPickerLook();
    m_grid->setModel(m_model);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_newButton, m_modifyButton, m_deleteButton, m_saveButton,
                           m_permissionButton, m_exitButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid);
    setListWindowFlags(*this);
    resize(640, 420);

    connect(m_newButton, &QPushButton::clicked, this, &TWorkerForm::newUser);
    connect(m_modifyButton, &QPushButton::clicked, this, &TWorkerForm::modifyUser);
    connect(m_deleteButton, &QPushButton::clicked, this, &TWorkerForm::deleteUser);
    connect(m_permissionButton, &QPushButton::clicked, this, &TWorkerForm::permission);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TWorkerForm::showEvent(QShowEvent *event)
{
    // The window is centred on its owner only at the first show, so later shows keep the position
    // the user gave it.
    if (!m_placed) {
        m_placed = true;
        centreOnOwner(*this);
    }
    QDialog::showEvent(event);
}

void TWorkerForm::reload(const QString &workerName)
{
    // The index is read before the statement runs again, so it still describes the old result.
    const int previous = currentRowIndex();
    if (Status opened = m_model->setStatement(Users::userList().statement); !opened) {
        m_ui.message(opened.error(), {}, Ui::Icon::Critical);
        return;
    }
    int target = -1;
    // When workerName is empty the loop does not run. If several rows share the name, the last one
    // wins, because target is overwritten on each match.
    for (int i = 0; i < m_model->rowCount() && !workerName.isEmpty(); ++i) {
        if (m_model->rawValue(i, QStringLiteral("workername")).toString() == workerName)
            target = i;
    }
    // Falls back to the old index, clamped to the new row count. Example: previous 5 with 3 rows
    // gives qMin(5, 2) = 2. Previous -1 gives 0. With an empty result qMin(0, -1) = -1, which
    // clears the selection.
    if (target < 0)
        target = qMin(qMax(previous, 0), m_model->rowCount() - 1);
    setCurrentRowIndex(target);
}

QTableView *TWorkerForm::grid() const
{
    return m_grid->view();
}

std::optional<WorkerRow> TWorkerForm::rowAt(int index) const
{
    if (index < 0 || index >= m_model->rowCount())
        return std::nullopt;
    return Users::rowOf(m_model->rowValues(index));
}

std::optional<WorkerRow> TWorkerForm::currentRow() const
{
    return rowAt(currentRowIndex());
}

int TWorkerForm::currentRowIndex() const
{
    const int row = m_grid->currentRow();
    // A row index past the model's end, as after the result shrank, counts as no row.
    return row < m_model->rowCount() ? row : -1;
}

void TWorkerForm::setCurrentRowIndex(int row)
{
    // Any out-of-range row, including -1, clears the grid's current index instead of moving to a
    // row.
    if (row < 0 || row >= m_model->rowCount()) {
        m_grid->view()->setCurrentIndex({});
        return;
    }
    m_grid->setCurrentRow(row);
}

bool TWorkerForm::allowed(int code)
{
    return AllowedOrSay(m_ui, m_dm.MainConn(), m_session.LoginUser, code);
}

void TWorkerForm::newUser()
{
    if (!allowed(NewRight))
        return;
    TAddorEditWorkerForm dialog(m_users, m_ui, this);
    dialog.setNewMode();
    // A failed write is reported and the dialog comes back with what was typed.
    while (m_ui.runModal(dialog) == QDialog::Accepted) {
        auto saved = m_users.addUser(dialog.input());
        if (saved) {
            reload(saved->workerName);
            return;
        }
        // The error is shown, and the loop runs the same dialog again with its input kept.
        m_ui.message(saved.error(), {}, Ui::Icon::Critical);
    }
}

void TWorkerForm::modifyUser()
{
    if (!allowed(ModifyRight))
        return;
    const std::optional<WorkerRow> current = currentRow();
    if (!current)
        return;
    if (!Users::mayModify(m_session.LoginUser, current->workerName)) {
        m_ui.message(Users::adminRowRefusedText(), {}, Ui::Icon::Warning);
        return;
    }
    const WorkerRow &row = *current;
    TAddorEditWorkerForm dialog(m_users, m_ui, this);
    dialog.setModifyMode(row);
    while (m_ui.runModal(dialog) == QDialog::Accepted) {
        auto saved = m_users.modifyUser(row.id, dialog.input());
        if (saved) {
            // The lock screen compares with the session's password, which must follow the row.
            if (saved->passwordSet && saved->workerName == m_session.LoginUser)
                m_session.LoginPassword = saved->password;
            reload(saved->workerName);
            return;
        }
        m_ui.message(saved.error(), {}, Ui::Icon::Critical);
    }
    // Reached only when the dialog is cancelled. The list is read again and the edited row is
    // selected by its original name.
    reload(row.workerName);
}

void TWorkerForm::deleteUser()
{
    if (!allowed(DeleteRight))
        return;
    const std::optional<WorkerRow> current = currentRow();
    if (!current)
        return;
    if (Users::isAdministrator(current->workerName)) {
        m_ui.message(Users::systemUserText());
        return;
    }
    // The id is taken before the question, so the confirmed deletion always targets the row that
    // was current when asked.
    const qlonglong id = current->id;
    if (m_ui.ask(deleteQuestionText(), QStringLiteral("Warning"), Ui::Buttons::OkCancel,
                 Ui::Icon::Warning) != Ui::Answer::Ok)
        return;
    if (auto done = m_users.deleteUser(id); !done)
        m_ui.message(done.error(), {}, Ui::Icon::Critical);
    // The list is reloaded whether the delete failed or not. Without a name, the old index is
    // clamped. Example: deleting row 4 of 5 leaves 4 rows, so row 3 becomes current.
    reload();
}

void TWorkerForm::permission()
{
    if (!allowed(PermissionRight))
        return;
    int row = currentRowIndex();
    if (row < 0)
        return;
    // The administrator passes every check, so its row stands for the next user's.
    if (Users::isAdministrator(rowAt(row)->workerName)) {
        // The administrator cannot be swapped for a following row when it is the last row or the
        // only one. Example: with 3 rows and the administrator at 0, row 1 is selected and opened
        // instead.
        if (m_model->rowCount() < 2 || row + 1 >= m_model->rowCount()) {
            m_ui.message(adminNeedsNoRightsText());
            return;
        }
        ++row;
        setCurrentRowIndex(row);
    }
    // The dereference is safe here, because row was checked against the row count above or moved
    // only when a following row exists.
    const WorkerRow target = *rowAt(row);
    TForm_Access access(m_dm, m_ui, this);
    access.LoadRights(target.workerName, target.cashier);
    m_ui.runModal(access);
}
