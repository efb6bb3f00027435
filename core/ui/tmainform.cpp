#include "core/ui/tmainform.h"

#include "core/dbini.h"
#include "core/programfolder.h"
#include "core/rights.h"
#include "core/tdm.h"
#include "core/ui/tloginform.h"
#include "core/ui/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 570;

} // namespace

TMainForm::TMainForm(TDM &dm, Ui &ui, QStringList arguments, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_ui(ui), m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(applicationTitle());
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildUi();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildUi()
{
    QFont font(QStringLiteral("Arial"));
    setFont(font);
    resize(kWidth, kHeight);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    client->setPalette(palette);
    setCentralWidget(client);

    m_clockPanel = new QLabel(QStringLiteral("System Date:"), this);
    m_clockPanel->setObjectName(QStringLiteral("ClockPanel"));
    m_clockPanel->setFixedWidth(300);
    m_userPanel = new QLabel(QStringLiteral("LoginName"), this);
    m_userPanel->setObjectName(QStringLiteral("UserPanel"));
    statusBar()->addWidget(m_clockPanel);
    statusBar()->addWidget(m_userPanel, 1);
    statusBar()->setSizeGripEnabled(false);

    buildMenus();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TMainForm::tick);
    m_clock->start();
}

void TMainForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Flie"));
    file->setObjectName(QStringLiteral("MenuFile"));
    QAction *changeUser = file->addAction(QStringLiteral("&Change User"));
    changeUser->setObjectName(QStringLiteral("ChangeUserItem"));
    connect(changeUser, &QAction::triggered, this, &TMainForm::changeUser);
    QAction *logOut = file->addAction(QStringLiteral("LogO&ut"));
    logOut->setObjectName(QStringLiteral("LogOutItem"));
    connect(logOut, &QAction::triggered, this, &TMainForm::logOut);
    QAction *exit = file->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("ExitItem"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void TMainForm::tick()
{
    m_clockPanel->setText(QStringLiteral("System Time：") +
                          QLocale::c().toString(QDateTime::currentDateTime(),
                                                m_dm.ShortDateFmt + QStringLiteral(" hh:mm")));
}

bool TMainForm::create()
{
    auto settings = ReadDbIni(m_dm.secrets.CipherKeyText);
    if (!settings) {
        m_ui.message(settings.error(), QString(), Ui::Icon::Critical);
        return false;
    }
    const DbIniSettings &ini = settings.value();
    if (ini.Local == QLatin1String("0"))
        setWindowTitle(applicationTitle() + QStringLiteral(" -SQL SERVER"));
    m_dm.LocalFlag = ini.Local;

    const QString dataSource = ini.Local == QLatin1String("1")
                                   ? programFile(QStringLiteral("DATA/Torvel.db"))
                                   : ini.ServerName;
    if (auto connected = m_dm.ConnectDatabase(dataSource, ini.DatabaseName, ini.Local, ini.Password,
                                              ini.UserName);
        !connected) {
        m_ui.message(connected.error(), QString(), Ui::Icon::Critical);
        return false;
    }

    const LoginCheck check(m_dm.MainConn(), m_dm.secrets.CipherKeyText);
    // No owner: this window is not shown yet, and the dialog centres on the screen.
    TLoginForm login(check, m_ui, !m_arguments.isEmpty(), nullptr);
    m_ui.runModal(login);
    if (!login.loggedIn())
        return false;
    setLoggedIn(*login.loggedIn());
    place();
    return true;
}

void TMainForm::place()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (area.width() == kWidth) {
        move(0, 0);
        return;
    }
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void TMainForm::setLoggedIn(const LoggedInUser &user)
{
    m_session.LoginUser = user.LoginUser;
    m_session.LoginPassword = user.LoginPassword;
    m_session.IsCashier = user.IsCashier;
    m_userPanel->setText(QStringLiteral("UserNo. ") + m_session.LoginUser);
}

bool TMainForm::CheckRight(int code, const QString &mode)
{
    auto allowed = ::CheckRight(m_dm.MainConn(), m_session.LoginUser, code, mode);
    if (!allowed) {
        m_ui.message(allowed.error(), QString(), Ui::Icon::Critical);
        return false;
    }
    return allowed.value();
}

bool TMainForm::CheckRightOrSay(int code)
{
    if (CheckRight(code))
        return true;
    m_ui.message(QStringLiteral("Permission denied!"));
    return false;
}

void TMainForm::changeUser()
{
    if (!CheckRightOrSay(90114))
        return;
    const LoginCheck check(m_dm.MainConn(), m_dm.secrets.CipherKeyText);
    TLoginForm login(check, m_ui, !m_arguments.isEmpty(), this);
    login.setChangeUserMode(true);
    m_ui.runModal(login);
    if (login.loggedIn())
        setLoggedIn(*login.loggedIn());
}

void TMainForm::logOut()
{
    // Replaced only after this command has returned, so nothing runs on a destroyed window.
    QTimer::singleShot(0, this, [this] { emit logoutRequested(); });
}

MainWindowHost::MainWindowHost(TDM &dm, Ui &ui, QStringList arguments)
    : m_dm(dm), m_ui(ui), m_arguments(std::move(arguments))
{}

MainWindowHost::~MainWindowHost()
{
    delete m_form;
}

bool MainWindowHost::start()
{
    return replace();
}

bool MainWindowHost::replace()
{
    if (m_form) {
        m_form->removeEventFilter(this);
        m_form->hide();
        m_form->deleteLater();
        m_form = nullptr;
    }
    auto *form = new TMainForm(m_dm, m_ui, m_arguments);
    if (!form->create()) {
        delete form;
        return false;
    }
    m_form = form;
    m_form->installEventFilter(this);
    connect(m_form, &TMainForm::logoutRequested, this, [this] {
        if (!replace())
            emit finished();
    });
    m_form->show();
    return true;
}

bool MainWindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::Close) {
        // Closing the main window always succeeds and ends the program.
        QTimer::singleShot(0, this, &MainWindowHost::finished);
    }
    return QObject::eventFilter(watched, event);
}
