/*
 * Asks for the admin password and checks it with Users::checkAdminPassword, using the main
 * connection and the cipher key from TDM. A failed lookup shows a critical message. A wrong
 * password shows a message and keeps the dialog open. The right password sets ResultText to "mrOk"
 * and accepts. Cancel rejects and leaves ResultText empty.
 */
#include "core/ui/tfrmadmincheck.h"

#include "core/tdm.h"
#include "core/ui/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmAdminCheck::TfrmAdminCheck(TDM &dm, Ui &ui, QWidget *parent)
    : TFrm_Base(ui, parent), m_users(dm.MainConn(), dm.secrets.CipherKeyText)
{
    setObjectName(QStringLiteral("frmAdminCheck"));
    setWindowTitle(QStringLiteral("Input Admin Password"));
    buildUi();
}

void TfrmAdminCheck::buildUi()
{
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("Edit1"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // The edit takes no more characters than Users allows for a password.
    m_passwordEdit->setMaxLength(Users::MaxPassword);
    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_okButton->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, Ok is what Enter in the password edit presses.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default off, Cancel does not take over Enter when it has focus.
    m_cancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 14);
    grid->addWidget(new QLabel(QStringLiteral("It need Admin Password"), this), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Admin Password："), this), 1, 0);
    grid->addWidget(m_passwordEdit, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 160);

    connect(m_okButton, &QPushButton::clicked, this, &TfrmAdminCheck::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_passwordEdit->setFocus();
}

void TfrmAdminCheck::okClicked()
{
    // The result carries either a lookup error or a bool that tells whether the password matched.
    auto right = m_users.checkAdminPassword(m_passwordEdit->text());
    if (!right.ok()) {
        ui().message(right.error(), {}, Ui::Icon::Critical);
        return;
    }
    if (!right.value()) {
        ui().message(Users::adminPasswordWrongText());
        // The wrong try is selected, so the next typing replaces it.
        m_passwordEdit->selectAll();
        m_passwordEdit->setFocus();
        return;
    }
    ResultText = QStringLiteral("mrOk");
    accept();
}
