/*
 * Binds a dialog's function-key commands to key presses and to buttons. DialogKeys filters the key
 * presses of the dialog and of each widget given to watch(), finds the command bound to the
 * combined key through boundCommand() and runs it, consuming the key; unbound keys pass on
 * untouched. Buttons are made on demand by caption, one per command, and run the same action as
 * the key. keyFaults() checks the list at construction and only logs what it finds.
 */
#include "core/ui/fkeytable.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

namespace {

const FKeyCommand *commandWithKey(const QList<FKeyCommand> &commands, int key)
{
    // Only keys above zero are matched, so a command with key 0 or below is never found by key;
    // among duplicates the first in the list wins.
    for (const FKeyCommand &command : commands) {
        if (command.key > 0 && command.key == key)
            return &command;
    }
    return nullptr;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

const FKeyCommand *boundCommand(const QList<FKeyCommand> &commands, int key, KeyMatch match)
{
    if (const FKeyCommand *exact = commandWithKey(commands, key))
        return exact;
    // With no exact match, the modifiers are stripped: Shift+F5 with no Shift+F5 command runs F5's
    // command, unless the match is Exact or the key had no modifiers at all.
    const int bare = key & ~int(Qt::KeyboardModifierMask);
    if (match == KeyMatch::Exact || bare == key)
        return nullptr;
    return commandWithKey(commands, bare);
}

QStringList keyFaults(const QList<FKeyCommand> &commands)
{
    static const QRegularExpression namesKey(QStringLiteral("^&?F([1-9]|1[0-2])(?![0-9])"));
    QStringList faults;
    QList<int> bound;
    for (const FKeyCommand &command : commands) {
        if (command.key > 0) {
            if (bound.contains(command.key))
                faults
                    << QStringLiteral("\"%1\" has a key another command has").arg(command.caption);
            bound << command.key;
        }
        const QRegularExpressionMatch found = namesKey.match(command.caption);
        if (!found.hasMatch() || command.key == FKeyCommand::buttonOnly)
            continue;
        // A caption "F10 Save" captures 10, giving Qt::Key_F10; a key of Shift+F10 still passes
        // the next check, since Shift is masked off there.
        const int namedKey = Qt::Key_F1 + found.captured(1).toInt() - 1;
        if (command.key <= 0 || (command.key & ~int(Qt::ShiftModifier)) != namedKey)
            faults
                << QStringLiteral("\"%1\" does not answer the key it names").arg(command.caption);
    }
    return faults;
}

DialogKeys::DialogKeys(QWidget &dialog, QList<FKeyCommand> commands, KeyMatch match)
    : QObject(&dialog), m_dialog(dialog), m_commands(std::move(commands)), m_match(match)
{
    // m_buttons runs parallel to m_commands by index; button() fills each slot once, on first
    // request.
    m_buttons.resize(m_commands.size());
    dialog.installEventFilter(this);
    for (const QString &fault : keyFaults(m_commands))
        qWarning("%s: %s", qPrintable(dialog.objectName()), qPrintable(fault));
}

void DialogKeys::watch(QWidget &child)
{
    child.installEventFilter(this);
}

QPushButton *DialogKeys::button(const QString &caption, QWidget *parent)
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const FKeyCommand &command = m_commands.at(i);
        if (command.caption != caption)
            continue;
        // A caption shared by two commands always yields the first command's button.
        if (!m_buttons.at(i)) {
            auto *button = new QPushButton(caption, parent ? parent : &m_dialog);
            // Enter is the table's, never Qt's default-button rule.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [action = command.action] {
                if (action)
                    action();
            });
            m_buttons[i] = button;
        }
        return m_buttons.at(i);
    }
    return nullptr;
}

bool DialogKeys::runKey(int key) const
{
    const FKeyCommand *command = boundCommand(m_commands, key, m_match);
    if (!command)
        return false;
    // Enter, with any modifiers, clicks a focused button instead of running the bound command.
    if (isEnter(key & ~int(Qt::KeyboardModifierMask))) {
        if (auto *focused = qobject_cast<QPushButton *>(m_dialog.focusWidget())) {
            focused->click();
            return true;
        }
    }
    if (command->action)
        command->action();
    // The key counts as taken even when the command has no action.
    return true;
}

bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (runKey(key->keyCombination().toCombined())) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
