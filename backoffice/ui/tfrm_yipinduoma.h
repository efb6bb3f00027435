#pragma once

// The extra barcodes of one item: further barcodes with their unit, unit factor and retail
// price, edited in the grid's cells. Each row is stored as it is posted: by leaving it, by Enter
// past its last cell, or by "&Save" (Alt+S), which first takes the cell being typed.

#include "backoffice/units.h"
#include "core/ui/tfrm_base.h"

#include <QSqlDatabase>

#include <memory>

class EditGrid;
class EditGridModel;
class HeldListModel;
class QTableView;
class ShopGrid;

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
    ~TFrm_YiPinDuoMa() override;

    QTableView *table() const;
    EditGrid *editGrid() const { return m_grid; }
    // The rows as stored.
    QList<ExtraBarcode> rows() const;

    void newRow();
    void modifyRow();
    // Posts the row being appended or edited; false when it was refused (shown).
    bool saveRows();
    void deleteRow();

    void done(int result) override;

private:
    void showRows(int current);

    Ui &m_ui;
    QSqlDatabase m_db;
    qlonglong m_itemId;
    std::unique_ptr<ExtraBarcodeEditor> m_editor;
    HeldListModel *m_rows = nullptr;
    EditGridModel *m_model = nullptr;
    EditGrid *m_grid = nullptr;
    ShopGrid *m_table = nullptr;
};
