#pragma once

// The windows of the sales counter, the back office and the reports live in a module beside the
// program (libshopdesk_windows.so), loaded once a user has logged in: the login window waits
// only for the libraries that it needs itself.

#include <QLibrary>
#include <QString>

class TMainForm;
class Ui;

// The module's one entry: registers every window of the three parts on the main window.
extern "C" void shopdeskRegisterWindows(TMainForm &form);

class WindowsModule
{
public:
    static QString fileName() { return QStringLiteral("libshopdesk_windows.so"); }
    static QString loadErrorText(const QString &path, const QString &reason)
    {
        return QStringLiteral("The windows of the program cannot be loaded from %1: %2")
            .arg(path, reason);
    }

    explicit WindowsModule(const QString &path);

    // Registers the windows on `form`, loading the module the first time. False, the message
    // shown through `ui`, when the module cannot be loaded.
    bool registerOn(TMainForm &form, Ui &ui);

private:
    QLibrary m_library;
    decltype(&shopdeskRegisterWindows) m_register = nullptr;
};
