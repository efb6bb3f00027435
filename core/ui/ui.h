#pragma once

// The one seam between the program and the person at the screen: every message box, question,
// input box, file chooser, shell-opened document and modal window goes through a Ui, so tests can
// script the answers and nothing blocks. WidgetUi is the real one; tests use ScriptedUi.

#include <QString>
#include <QUrl>

#include <optional>

class QDialog;
class QWidget;

class Ui
{
public:
    enum class Icon
    {
        Information,
        Warning,
        Critical,
        Question,
        None // a box without an icon
    };
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No
    };

    virtual ~Ui() = default;

    // A box with an OK button. An empty title means the application's title.
    virtual void message(const QString &text, const QString &title = {},
                         Icon icon = Icon::Information) = 0;
    virtual Answer ask(const QString &text, const QString &title, Buttons buttons,
                       Icon icon = Icon::Question) = 0;
    // A line of text; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString &title, const QString &label,
                                             const QString &initial = {}) = 0;
    // Empty when cancelled.
    virtual QString openFileName(const QString &caption, const QString &filter,
                                 const QString &folder = {}) = 0;
    virtual QString saveFileName(const QString &caption, const QString &filter,
                                 const QString &folder = {}) = 0;
    // A folder, starting at the given one (new folders may be made there); empty when cancelled,
    // which is all a Ui without a chooser does.
    virtual QString existingFolder(const QString &caption, const QString &folder)
    {
        (void)caption;
        (void)folder;
        return {};
    }
    virtual bool openDocument(const QUrl &url) = 0;
    // Shows an HTML help file of the program in the program's own help window, modally.
    virtual void showHelp(const QString &file) = 0;
    // Runs the dialog modally and returns its result code (QDialog::Accepted / Rejected / done()).
    virtual int runModal(QDialog &dialog) = 0;

    bool confirm(const QString &text, const QString &title)
    {
        return ask(text, title, Buttons::YesNo) == Answer::Yes;
    }
};

class WidgetUi : public Ui
{
public:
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
};

// For runs with nobody at the screen (SHOPDESK_UNATTENDED=1): every message goes to the log
// (standard error) instead of a box, questions are answered No or Cancel, input boxes and file
// choosers are cancelled, documents are not opened and modal windows are rejected at once. A
// start-up therefore ends at its first message or at the login, with its exit status.
class LogUi : public Ui
{
public:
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
};
