#include "backoffice/ui/registerbackoffice.h"

#include "backoffice/ui/registermembers.h"
#include "backoffice/ui/tform_goodsbase.h"
#include "backoffice/ui/tfrm_goodsunit.h"
#include "backoffice/ui/tfrm_prodking.h"
#include "core/tdm.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"

void registerBackOffice(TMainForm &form)
{
    form.setOpener(QStringLiteral("Items"), [&form] {
        TForm_goodsBase goods(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (goods.openWindow())
            form.ui().runModal(goods);
    });
    form.setOpener(QStringLiteral("PackageUnit"), [&form] {
        TFrm_GoodsUnit units(form.ui(), form.dm().MainConn(), form.session().LoginUser,
                             TFrm_GoodsUnit::Mode::Manage, &form);
        if (units.openList())
            form.ui().runModal(units);
    });
    form.setOpener(QStringLiteral("Category"), [&form] {
        TFrm_ProdKing kinds(form.ui(), form.dm().MainConn(), &form);
        if (kinds.openWindow())
            form.ui().runModal(kinds);
    });
    registerMembers(form);
}
