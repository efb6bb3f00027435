/*
 * Implements the lock screen: a maximized, black, always-on-top dialog with a banner that drifts
 * rightwards on a timer and a password group that unlocks it. Every instance adds itself to
 * s_instances when built and removes itself when destroyed, which is how the static isShown()
 * finds them. reject() is empty, Escape is bound to nothing, and done() and closeEvent() pass
 * through only once m_unlocked is set, so a correct password followed by accept() is the way out.
 * The layout is redone for the real screen at each show; the timer starts in the constructor and
 * stops on unlock.
 */
#include "core/ui/tfrm_lockscreen.h"

#include "core/tdm.h"
#include "core/ui/fkeytable.h"
#include "core/users.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QTimer>

namespace {

// Fixed tops, in pixels, of the banner, the "Locked" line and the password group, and the group's
// size; only horizontal places adapt to the screen.
constexpr int BannerTop = 80;
constexpr int LockedTop = 220;
constexpr int GroupTop = 300;
constexpr int GroupWidth = 420;
constexpr int GroupHeight = 150;
// Where the password group sits on the 1024-pixel screens the window was drawn for.
constexpr int DesignScreenWidth = 1024;
constexpr int DesignGroupLeft = 350;

QSize screenSizeOf(const QWidget &widget)
{
    // Falls back to the primary screen before the widget is placed on one, and to 1024x768 when
    // there is no screen at all.
    QScreen *screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(DesignScreenWidth, 768);
}

} // namespace

QList<TFrm_lockScreen *> TFrm_lockScreen::s_instances;

TFrm_lockScreen::TFrm_lockScreen(Ui &, Session &session, TDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_session(session), m_dm(dm)
{
    s_instances.append(this);
    setObjectName(QStringLiteral("Frm_lockScreen"));
    setWindowState(Qt::WindowMaximized);
    buildUi();
    // Only the password opens the screen: Escape does nothing.
    new DialogKeys(*this, {{Qt::Key_Escape, {}, 0, false, {}}});
    // A first layout for the screen known now; showEvent redoes it for the screen the window opens
    // on.
    layoutFor(screenSizeOf(*this));

    m_timer = new QTimer(this);
    m_timer->setInterval(StepMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &TFrm_lockScreen::step);
    m_timer->start();
}

TFrm_lockScreen::~TFrm_lockScreen()
{
    s_instances.removeAll(this);
}

bool TFrm_lockScreen::isShown()
{
    // Only visible instances count, so a lock screen that is built but hidden, or already
    // accepted, does not hold other windows back.
    for (const TFrm_lockScreen *screen : std::as_const(s_instances)) {
        if (screen->isVisible())
            return true;
    }
    return false;
}

void TFrm_lockScreen::buildUi()
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);

    m_banner = new QLabel(QStringLiteral("--TILLORA--"), this);
    m_banner->setObjectName(QStringLiteral("Label1"));
    QFont bannerFont = m_banner->font();
    bannerFont.setPixelSize(56);
    bannerFont.setBold(true);
    bannerFont.setItalic(true);
    m_banner->setFont(bannerFont);
    m_banner->adjustSize();

    m_locked = new QLabel(QStringLiteral("Locked..."), this);
    m_locked->setObjectName(QStringLiteral("Label2"));
    QFont lockedFont = m_locked->font();
    lockedFont.setPixelSize(24);
    m_locked->setFont(lockedFont);
    // Sized to its text now, so layoutFor can centre it by its width.
    m_locked->adjustSize();

    m_group = new QGroupBox(QStringLiteral("Input Password"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_userLabel = new QLabel(m_session.LoginUser, m_group);
    m_userLabel->setObjectName(QStringLiteral("LabelUser"));
    m_passwordEdit = new QLineEdit(m_group);
    m_passwordEdit->setObjectName(QStringLiteral("Edit1"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setMaxLength(Users::MaxPassword);
    m_hint = new QLabel(QStringLiteral("  (Enter password and press Enter)          "), m_group);
    m_hint->setObjectName(QStringLiteral("Label5"));

    auto *grid = new QGridLayout(m_group);
    grid->addWidget(new QLabel(QStringLiteral("User:"), m_group), 0, 0);
    grid->addWidget(m_userLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), m_group), 1, 0);
    grid->addWidget(m_passwordEdit, 1, 1);
    grid->addWidget(m_hint, 2, 0, 1, 2);
    // The group is sized before layoutFor, since the centring uses its width.
    m_group->resize(GroupWidth, GroupHeight);

    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &TFrm_lockScreen::passwordEntered);
    m_passwordEdit->setFocus();
}

void TFrm_lockScreen::layoutFor(QSize screen)
{
    m_screenWidth = screen.width();
    // The banner keeps its horizontal place, so a relayout does not restart its drift.
    m_banner->move(m_banner->x(), BannerTop);
    m_locked->move((screen.width() - m_locked->width()) / 2, LockedTop);
    // Only on a screen exactly 1024 wide does the group sit at its drawn place, 350; elsewhere it
    // is centred and clamped at 0. Example: on 1920 it goes to (1920 - 420) / 2 = 750, on 800 to
    // 190.
    const int groupLeft = screen.width() == DesignScreenWidth
                              ? DesignGroupLeft
                              : qMax(0, (screen.width() - m_group->width()) / 2);
    m_group->move(groupLeft, GroupTop);
}

void TFrm_lockScreen::step()
{
    // Example on a 1024 screen: the limit is 924, so the banner reaches 920, then 930 is past it
    // and it restarts at 0.
    int left = m_banner->x() + StepPixels;
    if (left > m_screenWidth - RightMargin)
        left = 0;
    m_banner->move(left, m_banner->y());
}

void TFrm_lockScreen::showEvent(QShowEvent *event)
{
    layoutFor(screenSizeOf(*this));
    // The session's user may have changed since construction, so the name is read again at each
    // show.
    m_userLabel->setText(m_session.LoginUser);
    QDialog::showEvent(event);
    m_passwordEdit->setFocus();
}

void TFrm_lockScreen::passwordEntered()
{
    if (Users::unlocks(m_passwordEdit->text(), m_session.LoginPassword,
                       m_dm.secrets.CipherKeyText)) {
        // m_unlocked must be set before accept(), because done() lets the dialog finish only once
        // it is set.
        m_unlocked = true;
        m_timer->stop();
        accept();
        return;
    }
    // A wrong password only empties the field, with no message.
    m_passwordEdit->clear();
}

void TFrm_lockScreen::done(int result)
{
    // Any finish, accept() included, is dropped until the password has matched.
    if (m_unlocked)
        QDialog::done(result);
}

void TFrm_lockScreen::reject()
{
    // Only the password opens the screen.
}

void TFrm_lockScreen::closeEvent(QCloseEvent *event)
{
    if (m_unlocked)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
