#include "reports/ui/registerreports.h"

#include "core/tdm.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"
#include "reports/ui/tfrm_rpjiaojieban.h"
#include "reports/ui/tfrm_rpsuppliers.h"
#include "reports/ui/tfrmsumgroupbyprod.h"
#include "reports/ui/tsalelinereport.h"

namespace {

// A report window for one modal showing, once it has opened.
template <typename Window> void openReport(TMainForm &form)
{
    Window window(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
    if (window.openWindow())
        form.ui().runModal(window);
}

} // namespace

void registerReports(TMainForm &form)
{
    form.setOpener(QStringLiteral("IncomeSummary"), [&form] { openReport<TForm_SaleGain>(form); });
    form.setOpener(QStringLiteral("CashierSales"), [&form] { openReport<TForm_SaleGain1>(form); });
    form.setOpener(QStringLiteral("ReturnReport"), [&form] { openReport<TForm_Qty>(form); });
    form.setOpener(QStringLiteral("StaffSales"), [&form] { openReport<Tfrm_Rpjinshou>(form); });
    form.setOpener(QStringLiteral("PayableSummary"), [&form] { openReport<TfrmRpCashType>(form); });
    form.setOpener(QStringLiteral("MemberDetail"),
                   [&form] { openReport<TFrm_MemberDetail>(form); });
    form.setOpener(QStringLiteral("CategorySummary"),
                   [&form] { openReport<TFrmSumGroupbyProd>(form); });
    form.setOpener(QStringLiteral("CategoryIncome"),
                   [&form] { openReport<TFrmSaleSumLiren>(form); });
    form.setOpener(QStringLiteral("SupplierPurchase"),
                   [&form] { openReport<Tfrm_RpSuppliersCaigou>(form); });
    form.setOpener(QStringLiteral("SupplierSale"),
                   [&form] { openReport<Tfrm_RpsupplierSaleAmt>(form); });
    form.setOpener(QStringLiteral("CashierReportQuery"),
                   [&form] { openReport<TFrm_RpJiaojieban>(form); });
}
