#include "core/ui/busyguard.h"

#include "core/ui/tfrm_showstate.h"

namespace {
int depth = 0;
}

BusyGuard::BusyGuard()
{
    if (depth++ == 0)
        ShowBusy();
}

BusyGuard::~BusyGuard()
{
    if (--depth == 0)
        HideBusy();
}

bool BusyGuard::active()
{
    return depth > 0;
}
