#pragma once

// The stock ledger of one barcode: every movement with its date, type and signed quantity; the
// footer adds them up to the barcode's stock.

#include "core/office/tlistwindow.h"

class TFrm_Kucunzhang : public TListWindow
{
    Q_OBJECT

public:
    TFrm_Kucunzhang(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                    QWidget *parent = nullptr);

    void setLedgerBarcode(const QString &barcode) { m_barcode = barcode; }
    const QString &ledgerBarcode() const { return m_barcode; }
    bool openWindow();

private:
    QString m_barcode;
};
