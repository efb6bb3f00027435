/*
 * Builds a settings window with two radio choices, four connection fields, a hidden red "creating"
 * label and OK/Close buttons, and hands all storage work to Fernwick. loadSettings reads the
 * cipher key text and the stored settings into the widgets, keeping the key text in m_keyText so
 * that accept later writes with the same key. accept collects the widgets into a FernwickSettings;
 * for the server choice it first runs Fernwick::prepareServer, whose callback shows or hides the
 * label, and it writes the settings only when that succeeds. Radio toggles re-run updateEnabled,
 * so the four fields are editable only while the server choice is checked.
 */
#include "tools/setup/ui/tfrmmain.h"

#include "core/ui/ui.h"
#include "tools/setup/fernwick.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmMain::TfrmMain(Ui &ui, QWidget *parent) : QWidget(parent), m_ui(ui)
{
    // The widgets exist from construction on, so the accessors never return null once the
    // constructor has finished.
    buildUi();
}

void TfrmMain::buildUi()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Setting Database"));
    m_accessButton = new QRadioButton(QStringLiteral("Access Database"), this);
    m_accessButton->setObjectName(QStringLiteral("rbAccess"));
    m_serverButton = new QRadioButton(QStringLiteral("SQL SERVER Database"), this);
    m_serverButton->setObjectName(QStringLiteral("rbsql"));
    // Each edit is parented to the window, so Qt deletes it along with the window.
    const auto edit = [this](const char *name) {
        auto *line = new QLineEdit(this);
        line->setObjectName(QLatin1String(name));
        return line;
    };
    m_serverEdit = edit("edtIP");
    m_databaseEdit = edit("edtDatabase");
    m_userEdit = edit("edtUser");
    m_passwordEdit = edit("edtPwd");
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("Button1"));
    m_closeButton = new QPushButton(QStringLiteral("&CLOSE"), this);
    m_closeButton->setObjectName(QStringLiteral("Button2"));
    m_creatingLabel = new QLabel(QStringLiteral("Create Dabase, wait..."), this);
    m_creatingLabel->setObjectName(QStringLiteral("Label5"));
    m_creatingLabel->setStyleSheet(QStringLiteral("color: red"));
    // The label stays hidden until prepareServer's callback in accept reports that the database is
    // being created.
    m_creatingLabel->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Server"), m_serverEdit);
    form->addRow(QStringLiteral("Database"), m_databaseEdit);
    form->addRow(QStringLiteral("User"), m_userEdit);
    form->addRow(QStringLiteral("PassWord"), m_passwordEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_accessButton);
    layout->addWidget(m_serverButton);
    layout->addLayout(form);
    layout->addWidget(m_creatingLabel);
    layout->addLayout(buttons);
    // The window manager shortens a caption that its title bar cannot hold beside the buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    // The minimum width is the bold title's width plus 200 pixels, but never less than 360. For
    // example, a title 250 pixels wide gives 450, and any title narrower than 160 pixels gets the
    // floor of 360.
    setMinimumWidth(qMax(360, QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + 200));

    // Both toggles are wired because checking one radio button unchecks the other. updateEnabled
    // reads only the server button, so running it twice for one click gives the same result.
    connect(m_accessButton, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(m_serverButton, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmMain::updateEnabled()
{
    // Before loadSettings checks a button, neither is checked, so the fields start disabled.
    const bool server = m_serverButton->isChecked();
    for (QLineEdit *line : {m_serverEdit, m_databaseEdit, m_userEdit, m_passwordEdit})
        line->setEnabled(server);
}

void TfrmMain::loadSettings()
{
    auto key = Fernwick::cipherKeyText();
    // A failed key is reported, but loading goes on with an empty key text, so readSettings still
    // fills the fields.
    if (!key.ok())
        m_ui.message(key.error(), {}, Ui::Icon::Critical);
    m_keyText = key.valueOr(QString());
    const FernwickSettings settings = Fernwick::readSettings(m_keyText);
    m_serverEdit->setText(settings.ServerName);
    m_databaseEdit->setText(settings.DatabaseName);
    m_userEdit->setText(settings.UserName);
    m_passwordEdit->setText(settings.Password);
    (settings.server() ? m_serverButton : m_accessButton)->setChecked(true);
    updateEnabled();
}

void TfrmMain::accept()
{
    FernwickSettings settings;
    // Local is "0" for the server choice and "1" otherwise; settings.server() is consulted only
    // after it is set.
    settings.Local = m_serverButton->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    settings.ServerName = m_serverEdit->text();
    settings.DatabaseName = m_databaseEdit->text();
    settings.UserName = m_userEdit->text();
    settings.Password = m_passwordEdit->text();
    if (settings.server()) {
        // The wait cursor covers only the blocking prepareServer call. It is restored before any
        // message box is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Fernwick::ServerOutcome outcome =
            Fernwick::prepareServer(settings, [this](bool creating) {
                m_creatingLabel->setVisible(creating);
                // processEvents lets the label's show or hide be painted while prepareServer keeps
                // the event loop from running.
                QApplication::processEvents();
            });
        QApplication::restoreOverrideCursor();
        // Notices are shown even when the outcome failed, and they come before the error.
        for (const QString &notice : outcome.notices)
            m_ui.message(notice);
        if (!outcome.ok()) {
            m_ui.message(outcome.error, {}, Ui::Icon::Critical);
            // On failure nothing is written, so the stored settings stay as they were.
            return;
        }
    }
    // The non-server choice comes straight here. The write uses the key text from loadSettings,
    // which is empty if loadSettings never ran or the key could not be read.
    if (auto written = Fernwick::writeSettings(settings, m_keyText); !written.ok()) {
        m_ui.message(written.error(), {}, Ui::Icon::Critical);
        return;
    }
    m_ui.message(Fernwick::settingOkText());
}
