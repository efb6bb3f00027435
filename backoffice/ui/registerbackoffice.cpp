// The back office's windows on the main window's menu (the members' windows: registermembers.cpp).
//
//   TForm_goodsBase     the goods catalogue: category tree, goods grid and the item editor
//   TFrm_GoodsUnit      the package units
//   TFrm_ProdKing       the category tree, three levels deep
//   TFrmPrnBarCode      barcode labels: a print list of goods, printed through a preview
//   TCkForm             the stock of every item, at cost and at retail price
//   TForm_Pan_main      the stocktake sheets (TFrm_Select_YiMa picks one item of a shared code)
//   TFrm_StockWarning   the items whose stock lies outside their limits
//   TFrm_buhuo          the replenishment list, lowest stock first, by supplier or category
//   TFrm_Suppliers      the supplier register
//   TForm_InProductM    the stock documents of one kind, opening the document editor
//   TFrm_jinhuo         the line report of one kind of stock document over a period

#include "backoffice/ui/registerbackoffice.h"

#include "backoffice/ui/registermembers.h"
#include "backoffice/ui/tckform.h"
#include "backoffice/ui/tform_goodsbase.h"
#include "backoffice/ui/tform_inproductm.h"
#include "backoffice/ui/tform_pan_main.h"
#include "backoffice/ui/tfrm_buhuo.h"
#include "backoffice/ui/tfrm_goodsunit.h"
#include "backoffice/ui/tfrm_jinhuo.h"
#include "backoffice/ui/tfrm_prodking.h"
#include "backoffice/ui/tfrm_stockwarning.h"
#include "backoffice/ui/tfrm_suppliers.h"
#include "backoffice/ui/tfrmprnbarcode.h"
#include "core/tdm.h"
#include "core/ui/tfrm_select_yima.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"

namespace {

// The goods catalogue: items, package units, categories and barcode labels.
void registerGoods(TMainForm &form)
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
    form.setOpener(QStringLiteral("PrintBarcode"), [&form] {
        TFrmPrnBarCode labels(form.ui(), form.dm().MainConn(), &form);
        if (!labels.openWindow())
            return;
        labels.LoadPrintSettings();
        form.ui().runModal(labels);
    });
}

// The stock: levels, stocktake sheets, the alert and the purchase advice.
void registerStock(TMainForm &form)
{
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

// The suppliers, the stock documents by kind and their line reports.
void registerDocuments(TMainForm &form)
{
    form.setOpener(QStringLiteral("Suppliers"), [&form] {
        TFrm_Suppliers suppliers(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (suppliers.openWindow())
            form.ui().runModal(suppliers);
    });
    // The document lists of the kinds that have one, and the line reports, by menu item.
    const QList<QPair<const char *, int>> lists{
        {"PurchaseOrder", 1}, {"DamagedGoods", 3},    {"StockInitial", 4},  {"ReturnPurchase", 5},
        {"Wholesale", 6},     {"WholesaleReturn", 7}, {"ReceivedStock", 8}, {"DeliveryStock", 9}};
    for (const auto &[id, type] : lists) {
        form.setOpener(QString::fromLatin1(id), [&form, type = type] {
            TForm_InProductM list(form.dm(), form.ui(), form.session().LoginUser, type, &form);
            if (list.openWindow())
                form.ui().runModal(list);
        });
    }
    const QList<QPair<const char *, int>> reports{
        {"PurchaseDetail", 1},  {"PurchaseReturnDetail", 5}, {"DeliveryDetail", 2},
        {"RejectedDetail", 3},  {"WholesaleDetail", 6},      {"WholesaleReturnDetail", 7},
        {"ReceivedSummary", 8}, {"DeliverySummary", 9}};
    for (const auto &[id, type] : reports) {
        form.setOpener(QString::fromLatin1(id), [&form, type = type] {
            TFrm_jinhuo report(form.dm(), form.ui(), form.session().LoginUser, type, &form);
            if (report.openWindow())
                form.ui().runModal(report);
        });
    }
}

} // namespace

void registerBackOffice(TMainForm &form)
{
    registerGoods(form);
    registerMembers(form);
    registerStock(form);
    registerDocuments(form);
}
