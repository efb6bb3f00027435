#pragma once

// A menu shown as a row of flat tool buttons, one per top-level item of a QMenuBar; each button
// drops down that item's submenu. The bar does not own the menu; it empties itself when the menu
// is destroyed.

#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

class QToolButton;

class TMenuBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TMenuBar(QWidget *parent = nullptr);

    // Setting the current menu again keeps the buttons; nullptr leaves the bar empty.
    void setMenu(QMenuBar *menu);
    QMenuBar *menu() const { return m_menu; }

    // In the order of the menu's top-level items.
    QList<QToolButton *> buttons() const { return m_buttons; }

protected:
    // Flat: the bar sits on its host's picture and draws no panel of its own.
    void paintEvent(QPaintEvent *event) override;

private:
    void clearButtons();
    void buildButtons();

    QPointer<QMenuBar> m_menu;
    QList<QToolButton *> m_buttons;
    QList<QAction *> m_buttonActions;
};
