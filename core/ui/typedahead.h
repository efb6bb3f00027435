#pragma once

// Keys typed on after the key that opens a window: a scanner or a fast hand keeps typing, and
// those keys are already on their way to the window that asked. Once a modal window is up, Qt
// drops the keys that still go to the window it blocks before any filter sees them, so they are
// taken in before it is shown: TypedAheadWait runs the pending events until the typing pauses,
// while the caller's filter takes the keys. DialogAfterKey runs a dialog that way and hands it
// the keys taken in, in order, once it is shown.
// User-interface thread only.

#include <QEvent>

#include <memory>
#include <vector>

class QDialog;
class QKeyEvent;
class QTimer;
class QWidget;
class Ui;

class TypedAheadWait
{
public:
    // Returns once the typing has paused for longer than 40 ms, and after 400 ms at the most.
    void wait();
    // A key was taken in meanwhile: the pause starts again. Nothing outside wait().
    void keyTaken();
    bool waiting() const { return m_pause != nullptr; }

private:
    QTimer *m_pause = nullptr;
};

// A press of the same key, to be sent on later.
std::unique_ptr<QKeyEvent> keyPressOf(const QKeyEvent &event);

class DialogAfterKey
{
public:
    // `window` is the one whose keys the dialogs get; they run through `ui`.
    DialogAfterKey(Ui &ui, QWidget &window);
    ~DialogAfterKey();

    // Runs a dialog that a key or a command word of the window asked for; the keys typed on after
    // it reach the dialog once it is shown and has put its focus where it wants it.
    int run(QDialog &dialog);
    // For the window's event filter, with each key press and shortcut check it sees: true when
    // the key was taken, held for a dialog about to open or passed to a dialog up over the window.
    // While held, and while another window is modal over this one, a key is no shortcut here.
    bool take(QKeyEvent &event);

private:
    Ui &m_ui;
    QWidget &m_window;
    TypedAheadWait m_wait;
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
};
