#pragma once

// The lock screen: black, borderless, on top of every window and maximized, until the logged-in
// user's password is typed and Enter pressed. Escape, the window manager's close and any other
// way out are refused. isShown() tells other windows not to pop up over it.

#include "core/session.h"

#include <QDialog>
#include <QList>
#include <QSize>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class TDM;
class Ui;

class TFrm_lockScreen : public QDialog
{
    Q_OBJECT

public:
    static constexpr int StepPixels = 10;
    static constexpr int StepMilliseconds = 300;
    static constexpr int RightMargin = 100;

    TFrm_lockScreen(Ui &ui, Session &session, TDM &dm, QWidget *parent = nullptr);
    ~TFrm_lockScreen() override;

    // Whether any lock screen is on the screen now.
    static bool isShown();

    // Places the parts for a screen of this size; showing does it for the real screen.
    void layoutFor(QSize screen);
    // One move of the banner: 10 pixels right, back to the left edge past the screen width less
    // 100 pixels.
    void step();
    bool isUnlocked() const { return m_unlocked; }

    QLabel *bannerLabel() const { return m_banner; }
    QLabel *userLabel() const { return m_userLabel; }
    QLabel *hintLabel() const { return m_hint; }
    QGroupBox *passwordGroup() const { return m_group; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QTimer *timer() const { return m_timer; }

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void passwordEntered();

    Session &m_session;
    TDM &m_dm;
    bool m_unlocked = false;
    int m_screenWidth = 0;

    QLabel *m_banner = nullptr;
    QLabel *m_locked = nullptr;
    QGroupBox *m_group = nullptr;
    QLabel *m_userLabel = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLabel *m_hint = nullptr;
    QTimer *m_timer = nullptr;

    static QList<TFrm_lockScreen *> s_instances;
};
