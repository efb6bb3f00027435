#include "core/ui/tmenubar.h"

#include <QAction>
#include <QMenuBar>
#include <QToolButton>

TMenuBar::TMenuBar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TMenuBar::setMenu(QMenuBar *menu)
{
    if (menu == m_menu)
        return;
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    clearButtons();
    m_menu = menu;
    if (!m_menu)
        return;
    // A destroyed menu takes its actions with it; the buttons must not outlive them.
    connect(m_menu, &QObject::destroyed, this, [this] { clearButtons(); });
    buildButtons();
}

void TMenuBar::paintEvent(QPaintEvent *)
{}

void TMenuBar::clearButtons()
{
    // Deleting the widget action deletes the button it holds; last first, as they were added.
    while (!m_buttonActions.isEmpty()) {
        QAction *holder = m_buttonActions.takeLast();
        m_buttons.removeLast();
        removeAction(holder);
        delete holder;
    }
}

void TMenuBar::buildButtons()
{
    const QList<QAction *> items = m_menu->actions();
    for (QAction *item : items) {
        if (item->isSeparator())
            continue;
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setDefaultAction(item);
        // setDefaultAction may pick another popup mode for an action with a menu.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(toolButtonStyle());
        m_buttonActions.append(addWidget(button));
        m_buttons.append(button);
    }
}
