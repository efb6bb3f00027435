#pragma once

// The password change of the logged-in user. When UserNo is the session's user, the session's
// password follows the change at once, so the lock screen asks for the new one.

#include "core/session.h"
#include "core/users.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDM;
class Ui;

class TFrm_modifPaWd : public QDialog
{
    Q_OBJECT

public:
    // UserNo starts as the session's LoginUser.
    TFrm_modifPaWd(TDM &dm, Ui &ui, Session &session, QWidget *parent = nullptr);

    QString UserNo;

    QLineEdit *oldPasswordEdit() const { return m_oldEdit; }
    QLineEdit *newPasswordEdit() const { return m_newEdit; }
    QLineEdit *newAgainEdit() const { return m_againEdit; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void okClicked();

    Ui &m_ui;
    Session &m_session;
    Users m_users;
    bool m_placed = false;

    QLineEdit *m_oldEdit = nullptr;
    QLineEdit *m_newEdit = nullptr;
    QLineEdit *m_againEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
