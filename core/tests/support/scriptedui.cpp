/*
 * Logs each dialog the program would show into `shown` with its kind, title and text, and answers
 * from queues the test fills: answers, inputs, fileNames and modalHandlers, each taken from the
 * front. An empty queue gives the declining answer: No, no text, an empty name, or Rejected.
 * Opened documents and help files are also kept in lists of their own.
 */
#include "core/tests/support/scriptedui.h"

#include <QDialog>

void ScriptedUi::message(const QString &text, const QString &title, Icon icon)
{
    shown.append({QStringLiteral("message"), title, text, icon});
}

Ui::Answer ScriptedUi::ask(const QString &text, const QString &title, Buttons, Icon icon)
{
    shown.append({QStringLiteral("ask"), title, text, icon});
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

std::optional<QString> ScriptedUi::inputText(const QString &title, const QString &label,
                                             const QString &)
{
    shown.append({QStringLiteral("input"), title, label});
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

QString ScriptedUi::openFileName(const QString &caption, const QString &filter, const QString &)
{
    shown.append({QStringLiteral("open"), caption, filter});
    // Open, save and folder pickers share one fileNames queue, so a test lists the names in the
    // order the dialogs come.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedUi::saveFileName(const QString &caption, const QString &filter, const QString &)
{
    shown.append({QStringLiteral("save"), caption, filter});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedUi::existingFolder(const QString &caption, const QString &folder)
{
    shown.append({QStringLiteral("folder"), caption, folder});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

bool ScriptedUi::openDocument(const QUrl &url)
{
    shown.append({QStringLiteral("document"), {}, url.toString()});
    documents.append(url);
    // Reports success without opening anything.
    return true;
}

void ScriptedUi::showHelp(const QString &file)
{
    shown.append({QStringLiteral("help"), {}, file});
    helpFiles.append(file);
}

int ScriptedUi::runModal(QDialog &dialog)
{
    // The dialog is logged before its handler runs, so it shows in `shown` even when no handler is
    // queued.
    shown.append({QStringLiteral("modal"), dialog.windowTitle(), dialog.objectName()});
    if (modalHandlers.isEmpty())
        return QDialog::Rejected;
    auto handler = modalHandlers.takeFirst();
    // The handler's return value becomes the dialog's result.
    return handler(dialog);
}

QStringList ScriptedUi::messages() const
{
    QStringList texts;
    for (const Shown &s : shown) {
        // Only plain messages are gathered; questions asked with ask are left out.
        if (s.kind == QLatin1String("message"))
            texts << s.text;
    }
    return texts;
}

QString ScriptedUi::lastMessage() const
{
    const QStringList texts = messages();
    return texts.isEmpty() ? QString() : texts.last();
}
