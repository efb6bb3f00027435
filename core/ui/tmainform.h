#pragma once

// The main window. Its creation reads "db.ini", connects the data module and asks for a login;
// it holds the logged-in user until a change of user or a log-out, when MainWindowHost puts a new
// main window in its place.

#include "core/login.h"
#include "core/session.h"

#include <QMainWindow>
#include <QStringList>

class QLabel;
class QTimer;
class TDM;
class Ui;

class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // arguments: the command-line parameters, without the program name.
    TMainForm(TDM &dm, Ui &ui, QStringList arguments, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Settings, connection and login, in that order. False when the program is to end.
    bool create();

    // The rights check of the logged-in user; a failing statement is reported and refuses.
    bool CheckRight(int code, const QString &mode = QStringLiteral("C"));
    // CheckRight, with "Permission denied!" when refused.
    bool CheckRightOrSay(int code);

    void changeUser();
    void logOut();

    // The logged-in user (LoginUser, LoginPassword, IsCashier).
    Session &session() { return m_session; }

    QLabel *clockPanel() const { return m_clockPanel; }
    QLabel *userPanel() const { return m_userPanel; }
    TDM &dm() { return m_dm; }
    Ui &ui() { return m_ui; }
    const QStringList &arguments() const { return m_arguments; }

    static QString applicationTitle() { return QStringLiteral("Torvel Quillmark POS"); }

signals:
    // The user asked to log out; the host replaces this window once the command has returned.
    void logoutRequested();

private:
    void buildUi();
    void buildMenus();
    void setLoggedIn(const LoggedInUser &user);
    void tick();
    void place();

    TDM &m_dm;
    Ui &m_ui;
    QStringList m_arguments;
    Session m_session;
    QLabel *m_clockPanel = nullptr;
    QLabel *m_userPanel = nullptr;
    QTimer *m_clock = nullptr;
};

// Owns the main window: builds it, replaces it at log-out, and ends the program when it closes
// or a new one cannot connect or log in.
class MainWindowHost : public QObject
{
    Q_OBJECT

public:
    MainWindowHost(TDM &dm, Ui &ui, QStringList arguments);
    ~MainWindowHost() override;

    // Builds and shows the first main window; false when the program is to end.
    bool start();
    TMainForm *mainForm() const { return m_form; }

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool replace();

    TDM &m_dm;
    Ui &m_ui;
    QStringList m_arguments;
    TMainForm *m_form = nullptr;
};
