/*
 * The stock ledger of one barcode. Call `setLedgerBarcode` before `openWindow`, which opens the
 * ledger statement for that barcode; F12 is its only command.
 */
#include "backoffice/ui/tfrm_kucunzhang.h"

#include "backoffice/stocklevels.h"

TFrm_Kucunzhang::TFrm_Kucunzhang(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                 QWidget *parent)
    : TListWindow(ui, db, loginUser, StockLevels::ledgerList(), parent)
{
    setObjectName(QStringLiteral("Frm_Kucunzhang"));
    setCommands({{Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false, [this] {
                      reject();
                  }}});
}

bool TFrm_Kucunzhang::openWindow()
{
    return open(StockLevels::ledger(m_barcode));
}
