#include "backoffice/ui/registerbackoffice.h"

#include "backoffice/ui/tckform.h"
#include "backoffice/ui/tform_goodsbase.h"
#include "backoffice/ui/tform_pan_main.h"
#include "backoffice/ui/tfrm_buhuo.h"
#include "backoffice/ui/tfrm_goodsunit.h"
#include "backoffice/ui/tfrm_prodking.h"
#include "backoffice/ui/tfrm_stockwarning.h"
#include "core/tdm.h"
#include "core/ui/tfrm_select_yima.h"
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
    form.setOpener(QStringLiteral("StockLevels"), [&form] {
        TCkForm stock(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (stock.openWindow())
            form.ui().runModal(stock);
    });
    form.setOpener(QStringLiteral("StockAdjust"), [&form] {
        TForm_Pan_main sheets(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        sheets.setBarcodeChooser([&form](const QString &code) {
            TFrm_Select_YiMa dialog(form.dm(), form.ui(), &form);
            dialog.ScanCode = code;
            form.ui().runModal(dialog);
            return dialog.SelectedBarcode;
        });
        if (sheets.openWindow())
            form.ui().runModal(sheets);
    });
    form.setOpener(QStringLiteral("InventoryAlert"), [&form] {
        TFrm_StockWarning alert(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (alert.openWindow())
            form.ui().runModal(alert);
    });
    form.setOpener(QStringLiteral("ConsultPurchase"), [&form] {
        TFrm_buhuo list(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (list.openWindow())
            form.ui().runModal(list);
    });
}
