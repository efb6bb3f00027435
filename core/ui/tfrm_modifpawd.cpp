/*
 * Builds the change-password dialog: three masked fields for the old password and the new one
 * twice, with OK and Cancel. OK hands UserNo and the three texts to Users::changePassword; an
 * error is shown as a warning and the dialog stays open, while a success is announced and, when
 * UserNo is the logged-in user, its value becomes the session's password.
 */
#include "core/ui/tfrm_modifpawd.h"

#include "core/tdm.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrm_modifPaWd::TFrm_modifPaWd(TDM &dm, Ui &ui, Session &session, QWidget *parent)
    : QDialog(parent), UserNo(session.LoginUser), m_ui(ui), m_session(session),
      m_users(dm.MainConn(), dm.secrets.CipherKeyText)
{
    setObjectName(QStringLiteral("Frm_modifPaWd"));
    setWindowTitle(QStringLiteral("Change Password"));
    buildUi();
}

void TFrm_modifPaWd::buildUi()
{
    // Every field is masked and capped at Users::MaxPassword characters, the same cap the lock
    // screen's field has.
    const auto masked = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(Users::MaxPassword);
        return edit;
    };
    m_oldEdit = masked("Edit1");
    m_newEdit = masked("Edit2");
    m_againEdit = masked("Edit3");
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("BitBtn1"));
    // With no default button, Enter in the fields only moves focus; OK needs a click or its &O
    // shortcut.
    m_okButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    m_cancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 14);
    grid->addWidget(new QLabel(QStringLiteral("Old Password"), this), 0, 0);
    grid->addWidget(m_oldEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("New Password"), this), 1, 0);
    grid->addWidget(m_newEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("New Password"), this), 2, 0);
    grid->addWidget(m_againEdit, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 180);

    // Enter walks from the old field to the new one and then to the repeat; in the last field it
    // does nothing.
    connect(m_oldEdit, &QLineEdit::returnPressed, this, [this] { m_newEdit->setFocus(); });
    connect(m_newEdit, &QLineEdit::returnPressed, this, [this] { m_againEdit->setFocus(); });
    connect(m_okButton, &QPushButton::clicked, this, &TFrm_modifPaWd::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_oldEdit->setFocus();
}

void TFrm_modifPaWd::showEvent(QShowEvent *event)
{
    // The size is fixed from the size hint, or the current size where that is larger, and the
    // window is centred on its owner at the first show only.
    if (!m_placed) {
        m_placed = true;
        setFixedSize(sizeHint().expandedTo(size()));
        centreOnOwner(*this);
    }
    QDialog::showEvent(event);
}

void TFrm_modifPaWd::okClicked()
{
    auto changed =
        m_users.changePassword(UserNo, m_oldEdit->text(), m_newEdit->text(), m_againEdit->text());
    // On failure the fields keep their text so the user can correct it.
    if (!changed) {
        m_ui.message(changed.error(), {}, Ui::Icon::Warning);
        return;
    }
    // Changing another user's password leaves the session as it is.
    if (UserNo == m_session.LoginUser)
        m_session.LoginPassword = changed.value();
    m_ui.message(Users::passwordChangedText());
    accept();
}
