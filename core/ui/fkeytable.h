#pragma once

// A window's F-key table: each command binds a key to its action and, where it has a button, to
// the button's caption, so a key and its button cannot drift apart. The list windows run their
// table with their own checks (rights, rows); the small dialogs hand theirs to DialogKeys.
// User-interface thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QPushButton;
class QWidget;

struct FKeyCommand
{
    // The key of a command whose caption names a function key that the window keeps for
    // nothing: its button is reached by Tab alone.
    static constexpr int buttonOnly = -1;

    // A Qt::Key (with modifiers), 0 for a button without a key. A caption that names a function
    // key ("F5-Filter Date") answers that key, or Shift with it when another command has it.
    int key = 0;
    QString caption;
    int right = 0; // 0: no rights check
    bool needsRows = false;
    std::function<void()> action;
};

// How a table matches a pressed key: `Exact` wants the modifiers the command names; with
// `AnyModifiers` a command bound to a bare key also answers it with Shift, Ctrl or the keypad's
// mark held, unless another command is bound to that very combination.
enum class KeyMatch
{
    Exact,
    AnyModifiers
};

// The command of `commands` bound to `key` (a Qt::Key with its modifiers), nullptr when none.
const FKeyCommand *boundCommand(const QList<FKeyCommand> &commands, int key,
                                KeyMatch match = KeyMatch::Exact);

// What is wrong with the keys of a command table, one text per command: a caption naming a
// function key its command does not answer, or a key bound twice. Empty when none is.
QStringList keyFaults(const QList<FKeyCommand> &commands);

// Runs a dialog's table on the keys that reach the dialog (pressed on it, or passed on by a child
// that does not take them) before the dialog's own handling, so that a bound Escape or Enter
// never acts as QDialog would. A key the table does not bind goes on as before; a command without
// an action keeps its key from doing anything. Where the table binds Enter, Enter on a focused
// button presses that button instead. The table's rights and rows marks are not used here.
class DialogKeys : public QObject
{
public:
    // Made a child of `dialog`.
    DialogKeys(QWidget &dialog, QList<FKeyCommand> commands,
               KeyMatch match = KeyMatch::AnyModifiers);

    // The table also sees the keys of `child` before the child does: for a child that would take
    // a bound key for itself (a grid takes Enter, a box that moves the focus on every key).
    void watch(QWidget &child);

    const QList<FKeyCommand> &commands() const { return m_commands; }
    // The button of the command with this caption, nullptr when none: it shows the caption and
    // runs the command's action when clicked, and never becomes the dialog's default button. It is
    // made on the first call, a child of `parent` (the dialog when none), so that it takes its
    // place in the focus chain where the dialog lays it out.
    QPushButton *button(const QString &caption, QWidget *parent = nullptr);
    // Runs the command bound to `key`; false when none is.
    bool runKey(int key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_dialog;
    QList<FKeyCommand> m_commands;
    QList<QPushButton *> m_buttons; // one per command, nullptr until asked for
    KeyMatch m_match;
};
