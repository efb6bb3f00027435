#include "core/ui/busyguard.h"

#include "core/ui/tfrm_showstate.h"

namespace {
int depth = 0;
}

BusyGuard::BusyGuard() : m_shows(Frm_ShowState == nullptr)
{
    ++depth;
    if (m_shows)
        ShowBusy();
}

BusyGuard::~BusyGuard()
{
    --depth;
    // Only the guard that showed the window takes it down: one begun inside a modal window that
    // interrupted outer work must not leave its window above that modal window.
    if (m_shows)
        HideBusy();
}

bool BusyGuard::active()
{
    return depth > 0;
}
