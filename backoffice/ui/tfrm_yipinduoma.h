#pragma once

// The extra barcodes of one item: further barcodes with their unit, unit factor and retail
// price. The rows are edited in the grid and stored together by "&Save".

#include "backoffice/units.h"
#include "core/ui/tfrm_base.h"

#include <QSqlDatabase>

class QPushButton;
class QTableWidget;

class TFrm_YiPinDuoMa : public TFrm_Base
{
    Q_OBJECT

public:
    enum Column
    {
        BarcodeColumn,
        UnitColumn,
        RateColumn,
        PriceColumn
    };

    TFrm_YiPinDuoMa(Ui &ui, const QSqlDatabase &db, qlonglong itemId, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QList<ExtraBarcode> rows() const;

    void newRow();
    bool saveRows();
    void deleteRow();
    // Enter in the grid: a unit number becomes its name, then the next cell.
    void enterCell();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui &m_ui;
    QSqlDatabase m_db;
    qlonglong m_itemId;
    QTableWidget *m_table = nullptr;
};
