#include "core/office/officewindows.h"

#include "core/office/importitems.h"
#include "core/office/tform_alloption.h"
#include "core/tdm.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"

void registerOfficeWindows(TMainForm &form)
{
    form.setOpener(QStringLiteral("Options"), [&form] {
        TForm_AllOption options(form.ui(), &form);
        form.ui().runModal(options);
    });
    form.setOpener(QStringLiteral("ImportItems"),
                   [&form] { ImportItemsFromWorkbook(form.ui(), form.dm().MainConn()); });
}
