#pragma once

// Asks for the administrator's password before a guarded action. ResultText is "mrOk" once the
// right password was typed; wrong tries keep the dialog open.

#include "core/ui/tfrm_base.h"
#include "core/users.h"

class QLineEdit;
class QPushButton;
class TDM;

class TfrmAdminCheck : public TFrm_Base
{
    Q_OBJECT

public:
    TfrmAdminCheck(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    QString ResultText;

    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    void buildUi();
    void okClicked();

    Users m_users;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
