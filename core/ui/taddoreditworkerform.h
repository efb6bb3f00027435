#pragma once

// The add and modify dialog of the user list. "&Save" runs the save checks and shows the first
// refusal while the dialog stays open; when they pass the dialog accepts and the opener stores
// input(). Cancelling in any way stores nothing.

#include "core/ui/tvrkneoform.h"
#include "core/users.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Ui;

class TAddorEditWorkerForm : public TvrkNeoForm
{
    Q_OBJECT

public:
    TAddorEditWorkerForm(const Users &users, Ui &ui, QWidget *parent = nullptr);

    // "New user": no number chosen yet, everything empty.
    void setNewMode();
    // "Modify User": the row's values with both password edits empty; the number cannot change,
    // nor the administrator's name.
    void setModifyMode(const WorkerRow &row);

    bool isModifyMode() const { return m_editingId.has_value(); }
    std::optional<qlonglong> editingId() const { return m_editingId; }
    UserInput input() const;

    QComboBox *numberBox() const { return m_numberBox; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *memoEdit() const { return m_memoEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QLineEdit *passwordAgainEdit() const { return m_passwordAgainEdit; }
    QCheckBox *cashierBox() const { return m_cashierBox; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void saveClicked();

    const Users &m_users;
    Ui &m_ui;
    std::optional<qlonglong> m_editingId;

    QComboBox *m_numberBox = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_memoEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_passwordAgainEdit = nullptr;
    QCheckBox *m_cashierBox = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
