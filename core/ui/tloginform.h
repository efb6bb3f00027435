#pragma once

// The login dialog: a user number and a password, checked against worker_table. It serves the
// start-up, a new main window after a log-out, and the change of user.

#include "core/login.h"
#include "core/ui/tvrkneoform.h"

#include <optional>

class QLineEdit;
class QPushButton;
class Ui;

class TLoginForm : public TvrkNeoForm
{
    Q_OBJECT

public:
    TLoginForm(const LoginCheck &check, Ui &ui, bool startedWithParameter,
               QWidget *parent = nullptr);

    // Set by "&Change User": the caption becomes "User Change".
    void setChangeUserMode(bool on);
    bool ChangeUserMode = false;

    // The user of the last successful login, if any.
    const std::optional<LoggedInUser> &loggedIn() const { return m_loggedIn; }

    QLineEdit *userNameEdit() const { return m_userNameEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    void buildUi();
    void loginClicked();

    const LoginCheck &m_check;
    Ui &m_ui;
    bool m_startedWithParameter;
    std::optional<LoggedInUser> m_loggedIn;

    QLineEdit *m_userNameEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
