#pragma once

// The user list: every worker_table row, with the commands to add, modify and delete a user and
// to open the user's rights. Each command asks the logged-in user's right first. A password the
// logged-in user gives his own row here becomes the session's password at once.

#include "core/rights.h"
#include "core/session.h"
#include "core/ui/rightcheck.h"
#include "core/users.h"

#include <QDialog>
#include <QList>

#include <optional>

class QPushButton;
class QTableView;
class QueryModel;
class ShopGrid;
class TDM;
class Ui;

class TWorkerForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int NewRight = Right::UserNew;
    static constexpr int ModifyRight = Right::UserModify;
    static constexpr int DeleteRight = Right::UserDelete;
    static constexpr int PermissionRight = Right::UserPermission;

    TWorkerForm(TDM &dm, Ui &ui, Session &session, QWidget *parent = nullptr);

    // Reads the list again; the current row stays on workerName when it is still there.
    void reload(const QString &workerName = {});

    void newUser();
    void modifyUser();
    void deleteUser();
    void permission();

    static QString permissionDeniedText() { return ::permissionDeniedText(); }
    static QString adminNeedsNoRightsText() { return QStringLiteral("Admin no need Setting!"); }
    static QString deleteQuestionText() { return QStringLiteral("Delete, are you sure?"); }

    QTableView *grid() const;
    QueryModel *model() const { return m_model; }
    // The row under the cursor, if any, and any row of the list.
    std::optional<WorkerRow> currentRow() const;
    std::optional<WorkerRow> rowAt(int index) const;
    int currentRowIndex() const;
    void setCurrentRowIndex(int row);

    QPushButton *newButton() const { return m_newButton; }
    QPushButton *modifyButton() const { return m_modifyButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *permissionButton() const { return m_permissionButton; }
    QPushButton *exitButton() const { return m_exitButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    // Asks the right of code; says why when it is refused.
    bool allowed(int code);

    TDM &m_dm;
    Ui &m_ui;
    Session &m_session;
    Users m_users;
    bool m_placed = false;

    QueryModel *m_model = nullptr;
    ShopGrid *m_grid = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_modifyButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_permissionButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
