#pragma once

// The base of the small modal dialogs: a fixed single frame, at least as wide as its title needs,
// centred on its owner when it is first shown, and the shared yes/no confirmation through the Ui
// seam.

#include <QDialog>

class Ui;

// Centres a window on its owner's window, or on its screen when it has none.
void centreOnOwner(QWidget &window);
// Gives a list window the frame of a main window: it can be resized, minimized and maximized.
void setListWindowFlags(QWidget &window);
// The width a window needs for the window manager to show its title whole beside the icon and
// buttons of the title bar.
int titleBarWidth(const QWidget &window);

class TFrm_Base : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_Base(Ui &ui, QWidget *parent = nullptr);

    // True when the user answers Yes to text.
    bool AskConfirm(const QString &text);

protected:
    Ui &ui() { return m_ui; }
    // A list window among the dialogs: it can be resized and maximized, and keeps its size.
    void setSizeable();
    void showEvent(QShowEvent *event) override;

private:
    Ui &m_ui;
    bool m_placed = false;
    bool m_sizeable = false;
};
