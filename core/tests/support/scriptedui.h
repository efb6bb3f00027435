#pragma once

// A Ui for tests: records every message and question, answers from queues the test fills, and
// hands modal dialogs to handlers the test queues, so nothing ever blocks.

#include "core/ui/ui.h"

#include <QList>
#include <QStringList>

#include <functional>

class ScriptedUi : public Ui
{
public:
    struct Shown
    {
        QString kind; // "message", "ask", "input", "open", "save", "folder", "document", "help",
                      // "modal"
        QString title;
        QString text;                  // for "open" and "save": the filter
        Icon icon = Icon::Information; // of a "message" or an "ask"
    };

    void message(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    std::optional<QString> inputText(const QString &title, const QString &label,
                                     const QString &initial) override;
    QString openFileName(const QString &caption, const QString &filter,
                         const QString &folder) override;
    QString saveFileName(const QString &caption, const QString &filter,
                         const QString &folder) override;
    QString existingFolder(const QString &caption, const QString &folder) override;
    bool openDocument(const QUrl &url) override;
    void showHelp(const QString &file) override;
    int runModal(QDialog &dialog) override;

    // The texts of the message boxes, in order.
    QStringList messages() const;
    QString lastMessage() const;

    QList<Shown> shown;
    QList<Answer> answers;                // for ask(); an unscripted question gets No
    QList<std::optional<QString>> inputs; // for inputText(); unscripted: cancelled
    QStringList fileNames; // for open/saveFileName() and existingFolder(); unscripted: cancelled
    QList<QUrl> documents; // what openDocument() was asked to open
    QStringList helpFiles; // what showHelp() was asked to show
    // Each modal dialog is handed to the next handler, which works it like a user and returns
    // the result code; with no handler left the dialog is rejected.
    QList<std::function<int(QDialog &)>> modalHandlers;
};
