/*
 * The login dialog, built on TvrkNeoForm. The user number starts as "1" and is selected. Enter
 * moves to the password, and Enter there or Login calls LoginCheck::login together with whether
 * the program was started with arguments. A failure shows the error and reselects the password. A
 * success stores the LoggedInUser and accepts. Cancel rejects and leaves loggedIn() empty, which
 * is how callers tell the two apart.
 */
#include "core/ui/tloginform.h"

#include "core/ui/ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLoginForm::TLoginForm(const LoginCheck &check, Ui &ui, bool startedWithParameter, QWidget *parent)
    : TvrkNeoForm(BorderStyle::Dialog, {}, parent), m_check(check), m_ui(ui),
      m_startedWithParameter(startedWithParameter)
{
    setObjectName(QStringLiteral("LoginForm"));
    buildUi();
    // No close box: the only ways out are Login and Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    usePlainFrame();
    setWindowTitle(QStringLiteral("LongIn"));
    // The dialog is frozen at the size it has at this point, so the user cannot resize it.
    setFixedSize(size());
}

void TLoginForm::buildUi()
{
    QWidget *panel = panelBkGnd();
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    m_userNameEdit = new QLineEdit(QStringLiteral("1"), panel);
    m_userNameEdit->setObjectName(QStringLiteral("UserName"));
    m_userNameEdit->setMaxLength(50);
    m_passwordEdit = new QLineEdit(panel);
    m_passwordEdit->setObjectName(QStringLiteral("PassWrod"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setMaxLength(100);
    m_loginButton = new QPushButton(QStringLiteral("Login"), panel);
    m_loginButton->setObjectName(QStringLiteral("FlatButton1"));
    // Neither button is auto-default, so Enter in an edit reaches its returnPressed handler
    // instead of pressing a button.
    m_loginButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), panel);
    m_cancelButton->setObjectName(QStringLiteral("FlatButton2"));
    m_cancelButton->setAutoDefault(false);

    grid->addWidget(new QLabel(QStringLiteral("UserId"), panel), 0, 0);
    grid->addWidget(m_userNameEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password"), panel), 1, 0);
    grid->addWidget(m_passwordEdit, 1, 1, 1, 2);
    grid->addWidget(m_loginButton, 2, 1);
    grid->addWidget(m_cancelButton, 2, 2);
    auto *support = new QLabel(QStringLiteral("Support Access database and SQL server"), panel);
    grid->addWidget(support, 3, 0, 1, 3, Qt::AlignCenter);
    panel->setMinimumSize(300, 150);

    connect(m_userNameEdit, &QLineEdit::returnPressed, this,
            [this] { m_passwordEdit->setFocus(); });
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &TLoginForm::loginClicked);
    connect(m_loginButton, &QPushButton::clicked, this, &TLoginForm::loginClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The number comes first, at the start as at a change of user: a number typed replaces the
    // "1" shown, and Enter twice logs the administrator in.
    m_userNameEdit->setFocus();
    m_userNameEdit->selectAll();
}

void TLoginForm::setChangeUserMode(bool on)
{
    // Only the flag and the caption change; the caller decides what a login in this mode does.
    ChangeUserMode = on;
    setWindowTitle(on ? QStringLiteral("User Change") : QStringLiteral("LongIn"));
}

void TLoginForm::loginClicked()
{
    auto result =
        m_check.login(m_userNameEdit->text(), m_passwordEdit->text(), m_startedWithParameter);
    // The result holds either an error message or the logged-in user.
    if (!result) {
        m_ui.message(result.error(), windowTitle(), Ui::Icon::Warning);
        m_passwordEdit->selectAll();
        m_passwordEdit->setFocus();
        return;
    }
    // m_loggedIn keeps the user of the last success; a failed try never clears it.
    m_loggedIn = result.value();
    accept();
}
