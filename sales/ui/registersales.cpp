// The sales counter's windows on the main window's menu.
//
//   TPosForm         the sale screen
//   TFrm_tuihuo      the returns of sold items
//   TFrm_jiaojieban  the cashier's shift handover

#include "sales/ui/registersales.h"

#include "core/ui/tmainform.h"
#include "core/ui/ui.h"
#include "sales/ui/tfrm_jiaojieban.h"
#include "sales/ui/tfrm_tuihuo.h"
#include "sales/ui/tposform.h"

void registerSales(TMainForm &form)
{
    form.setOpener(QStringLiteral("PointOfSale"), [&form] {
        TPosForm pos(form.dm(), form.ui(), form.session(), &form);
        form.ui().runModal(pos);
    });
    form.setOpener(QStringLiteral("SalesReturn"), [&form] {
        TFrm_tuihuo returns(form.dm(), form.ui(), form.session(), &form);
        form.ui().runModal(returns);
    });
    form.setOpener(QStringLiteral("CashierReport"), [&form] {
        TFrm_jiaojieban handover(form.dm(), form.ui(), &form);
        form.ui().runModal(handover);
    });
}
