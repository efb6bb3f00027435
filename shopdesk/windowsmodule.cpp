/*
 * Registers the module's windows on the main form. The first successful registerOn resolves the
 * entry and keeps it for later calls. A failed resolve shows a critical message and is tried again
 * on the next call.
 */
#include "shopdesk/windowsmodule.h"

#include "core/ui/ui.h"

WindowsModule::WindowsModule(const QString &path) : m_library(path)
{}

bool WindowsModule::registerOn(TMainForm &form, Ui &ui)
{
    if (!m_register) {
        m_register =
            reinterpret_cast<decltype(m_register)>(m_library.resolve("shopdeskRegisterWindows"));
        if (!m_register) {
            ui.message(loadErrorText(m_library.fileName(), m_library.errorString()), QString(),
                       Ui::Icon::Critical);
            return false;
        }
    }
    m_register(form);
    return true;
}
