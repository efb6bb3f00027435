#include "reports/ui/registerreports.h"

#include "core/ui/tmainform.h"

void registerReports(TMainForm &form)
{
    (void)form;
}
