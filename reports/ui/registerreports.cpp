// The reports on the main window's menu.
//
//   TPrintForm               the day's sales summed per item
//   TMonthForm               the month's sales summed per item
//   TYearForm                a period's sales summed per item
//   TFrm_SaleChart           a bar per item of the quantity sold, or returned, in a period
//   TFrm_DanPinChart         the daily quantity sold of one barcode
//   TForm_SaleSalve          single sale lines of a day, a month or a period
//   TForm_SaleGain           the sale lines with their profit
//   TForm_SaleGain1          the sale lines by cashier and terminal
//   TForm_Qty                the returned lines
//   Tfrm_Rpjinshou           the sale lines by salesperson
//   TfrmRpCashType           the sale lines by payment type
//   TFrm_MemberDetail        the sale lines by member
//   TFrmSumGroupbyProd       the sales summed per category
//   TFrmSaleSumLiren         the income summed per category
//   Tfrm_RpSuppliersCaigou   the purchase-order lines by supplier
//   Tfrm_RpsupplierSaleAmt   the sales of goods bought from a supplier, with their margin
//   TFrm_RpJiaojieban        the stored shift handovers and their sale lines

#include "reports/ui/registerreports.h"

#include "core/tdm.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"
#include "reports/reportdates.h"
#include "reports/ui/tform_salesalve.h"
#include "reports/ui/tfrm_rpjiaojieban.h"
#include "reports/ui/tfrm_rpsuppliers.h"
#include "reports/ui/tfrm_salechart.h"
#include "reports/ui/tfrmsumgroupbyprod.h"
#include "reports/ui/tsalelinereport.h"
#include "reports/ui/tsalesummary.h"

namespace {

void openSaleLines(TMainForm &form, int mode, const QDate &first, const QDate &last)
{
    TForm_SaleSalve viewer(form.dm(), form.ui(), form.session().LoginUser, &form);
    viewer.ViewMode = mode;
    viewer.OpenByPeriod(SaleLineQuery::allTerminals(), first, last);
    form.ui().runModal(viewer);
}

template <typename Summary> void openSummary(TMainForm &form)
{
    Summary summary(form.dm(), form.ui(), form.session().LoginUser, &form);
    if (summary.openWindow())
        form.ui().runModal(summary);
}

// A report window on the shared connection for one modal showing, once it has opened.
template <typename Window> void openReport(TMainForm &form)
{
    Window window(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
    if (window.openWindow())
        form.ui().runModal(window);
}

} // namespace

void registerReports(TMainForm &form)
{
    form.setOpener(QStringLiteral("DailySummary"), [&form] { openSummary<TPrintForm>(form); });
    form.setOpener(QStringLiteral("MonthlySummary"), [&form] { openSummary<TMonthForm>(form); });
    form.setOpener(QStringLiteral("SalesSummary"), [&form] { openSummary<TYearForm>(form); });
    for (const bool refund : {false, true}) {
        form.setOpener(refund ? QStringLiteral("ReturnChart") : QStringLiteral("SalesChart"),
                       [&form, refund] {
                           TFrm_SaleChart chart(form.ui(), form.dm().MainConn(), &form);
                           chart.RefundMode = refund;
                           if (chart.openWindow())
                               form.ui().runModal(chart);
                       });
    }
    form.setOpener(QStringLiteral("GoodsChart"), [&form] {
        TFrm_DanPinChart chart(form.ui(), form.dm().MainConn(), &form);
        chart.openWindow();
        form.ui().runModal(chart);
    });
    form.setOpener(QStringLiteral("DailyDetail"), [&form] {
        const QDate today = QDate::currentDate();
        openSaleLines(form, TForm_SaleSalve::ModeDaily, today, today);
    });
    form.setOpener(QStringLiteral("MonthlyDetail"), [&form] {
        const QDate today = QDate::currentDate();
        openSaleLines(form, TForm_SaleSalve::ModeMonthly, monthStart(today), today);
    });
    form.setOpener(QStringLiteral("SalesDetail"), [&form] {
        const QDate today = QDate::currentDate();
        openSaleLines(form, TForm_SaleSalve::ModeAll, monthStart(today), today);
    });
    form.setOpener(QStringLiteral("IncomeSummary"), [&form] { openReport<TForm_SaleGain>(form); });
    form.setOpener(QStringLiteral("CashierSales"), [&form] { openReport<TForm_SaleGain1>(form); });
    form.setOpener(QStringLiteral("ReturnReport"), [&form] { openReport<TForm_Qty>(form); });
    form.setOpener(QStringLiteral("StaffSales"), [&form] { openReport<Tfrm_Rpjinshou>(form); });
    form.setOpener(QStringLiteral("PayableSummary"), [&form] { openReport<TfrmRpCashType>(form); });
    form.setOpener(QStringLiteral("MemberDetail"),
                   [&form] { openReport<TFrm_MemberDetail>(form); });
    form.setOpener(QStringLiteral("CategorySummary"),
                   [&form] { openSummary<TFrmSumGroupbyProd>(form); });
    form.setOpener(QStringLiteral("CategoryIncome"),
                   [&form] { openSummary<TFrmSaleSumLiren>(form); });
    form.setOpener(QStringLiteral("SupplierPurchase"),
                   [&form] { openReport<Tfrm_RpSuppliersCaigou>(form); });
    form.setOpener(QStringLiteral("SupplierSale"),
                   [&form] { openReport<Tfrm_RpsupplierSaleAmt>(form); });
    form.setOpener(QStringLiteral("CashierReportQuery"),
                   [&form] { openReport<TFrm_RpJiaojieban>(form); });
}
