// The module of the program's windows: what the menus of the main window open.

#include "backoffice/ui/registerbackoffice.h"
#include "core/office/officewindows.h"
#include "reports/ui/registerreports.h"
#include "sales/ui/registersales.h"
#include "shopdesk/windowsmodule.h"

extern "C" Q_DECL_EXPORT void shopdeskRegisterWindows(TMainForm &form)
{
    registerOfficeWindows(form);
    registerSales(form);
    registerBackOffice(form);
    registerReports(form);
}
