#pragma once

// The main window: the menus and large buttons from which every other window opens, the clock
// and the logged-in user in the status bar, the birthday check and the opening steps. Its
// creation reads "db.ini", connects the data module and asks for a login; at log-out
// MainWindowHost puts a new main window in its place.
//
// Each menu item has an id. An item runs the date check (where it has one), then the rights
// check, then the opener registered for its id with setOpener(); an item whose window the
// program does not have yet stays disabled.

#include "core/login.h"
#include "core/session.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTimer;
class TDM;
class Ui;

struct MainMenuItem
{
    const char *id;
    const char *menu;    // top-level caption
    const char *submenu; // a submenu caption, or nullptr
    const char *caption;
    int right;      // 0: no rights check
    bool dateCheck; // the system-date check runs first
    bool separatorBefore;
};

class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // arguments: the command-line parameters, without the program name.
    TMainForm(TDM &dm, Ui &ui, QStringList arguments, QWidget *parent = nullptr);
    ~TMainForm() override;

    static const QList<MainMenuItem> &menuItems();
    static QString applicationTitle() { return QStringLiteral("Torvel Quillmark POS"); }
    // Names the running application and its version. No display name: on X11 Qt would append it
    // to every window's caption, and captions are exactly what the windows set.
    static void setUpApplication();
    static QString helpMissingText(const QString &file)
    {
        return QStringLiteral("The help file %1 cannot be found.").arg(file);
    }

    // Settings, connection and login, in that order. False when the program is to end: after a
    // failed start (startFailed(), its message shown) or a cancelled login.
    bool create();
    bool startFailed() const { return m_startFailed; }

    // Enables the item (and its large button) and gives it its window.
    void setOpener(const QString &id, std::function<void()> opener);
    QAction *action(const QString &id) const { return m_actions.value(id); }
    // The large button of that caption, the window's widgets built first.
    QPushButton *largeButton(const QString &caption);
    // Builds the window's widgets (menus, banner, large buttons, status bar), once. Nobody sees
    // them before a user has logged in, so create() builds them only then, and a start ends at
    // the login window sooner.
    void buildUi();

    // The command of a menu item: date check, rights check, opener. False when the program is
    // ending (the date check's "&Exit system", or the sale screen of a till started with "1").
    bool runCommand(const QString &id);

    // The rights check of the logged-in user; a failing statement is reported and refuses.
    bool CheckRight(int code, const QString &mode = QStringLiteral("C"));
    // CheckRight, with "Permission denied!" when refused.
    bool CheckRightOrSay(int code);
    // The system-date check; false when the user chose to end the program.
    bool CheckSaleDate();
    // Opens the birthday list when members have their birthday today; while another window of
    // the program is modal it waits, looking again every second, until none is.
    void birthdayCheck();
    bool birthdayWaiting() const { return m_birthdayWaiting; }
    // The window of the birthday check; without one the check does nothing.
    void setBirthdayOpener(std::function<void()> opener) { m_birthdayOpener = std::move(opener); }

    void changeUser();
    void logOut();

    // The logged-in user (LoginUser, LoginPassword, IsCashier).
    Session &session() { return m_session; }
    QLabel *userPanel() const { return m_userPanel; }
    QLabel *banner() const { return m_banner; }
    QTimer *birthdayTimer() const { return m_birthdayTimer; }
    TDM &dm() { return m_dm; }
    Ui &ui() { return m_ui; }
    const QStringList &arguments() const { return m_arguments; }
    bool ending() const { return m_ending; }

signals:
    // The user asked to log out; the host closes and destroys this window once the command has
    // returned, then builds the next one.
    void logoutRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeActions();
    void buildMenus();
    void buildLargeButtons(QWidget *client);
    void setLoggedIn(const LoggedInUser &user);
    void tick();
    void place();
    void runOpeningSteps();
    void loadLogo();
    void endProgram();

    TDM &m_dm;
    Ui &m_ui;
    QStringList m_arguments;
    Session m_session;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_openers;
    QList<QPushButton *> m_largeButtons;
    std::function<void()> m_birthdayOpener;
    QLabel *m_banner = nullptr;
    QLabel *m_clockPanel = nullptr;
    QLabel *m_userPanel = nullptr;
    QTimer *m_clock = nullptr;
    QTimer *m_birthdayTimer = nullptr;
    bool m_built = false;
    bool m_openingDone = false;
    bool m_birthdayOpen = false;
    bool m_birthdayWaiting = false;
    bool m_ending = false;
    bool m_startFailed = false;
};

// Owns the main window: builds it, replaces it at log-out, and ends the program when it closes
// or a new one cannot connect or log in. `configure` runs on every new main window after its
// login, before it shows, to register the windows of the program's other parts (what it loads
// is not waited for before the login window); false from it ends the program with status 1, its
// message shown.
class MainWindowHost : public QObject
{
    Q_OBJECT

public:
    MainWindowHost(TDM &dm, Ui &ui, QStringList arguments,
                   std::function<bool(TMainForm &)> configure = {});
    ~MainWindowHost() override;

    // Builds and shows the first main window; false when the program is to end.
    bool start();
    TMainForm *mainForm() const { return m_form; }
    // The program's exit status once it is to end: 1 after a start (or a log-out's new start)
    // that failed or whose `configure` refused, 0 otherwise.
    int exitCode() const { return m_exitCode; }

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool replace();

    TDM &m_dm;
    Ui &m_ui;
    QStringList m_arguments;
    std::function<bool(TMainForm &)> m_configure;
    TMainForm *m_form = nullptr;
    int m_exitCode = 0;
};
