#pragma once

// The barcode choice: after a code shared by several items was scanned, lists every item whose
// barcode begins with ScanCode (set by the caller before showing) and hands back the chosen
// item's barcode in SelectedBarcode. F8, "F8-Select", a double click or Enter chooses the current
// row; F12 leaves SelectedBarcode empty. The first row is current when the dialog shows.

#include "core/goods/finder.h"
#include "core/ui/tfrm_base.h"

#include <QList>
#include <QSqlDatabase>

class QPushButton;
class QTableView;
class QueryModel;
class ShopGrid;
class TDM;

// The items sharing the scanned code, read only.
class TFrm_Select_YiMa : public TFrm_Base
{
    Q_OBJECT

public:
    TFrm_Select_YiMa(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    QString ScanCode;
    QString SelectedBarcode;

    QTableView *grid() const;
    QueryModel *model() const { return m_model; }
    QPushButton *selectButton() const { return m_selectButton; }
    QPushButton *exitButton() const { return m_exitButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void load();
    void selectClicked();
    void exitClicked();

    QSqlDatabase m_db;
    bool m_loaded = false;

    QueryModel *m_model = nullptr;
    ShopGrid *m_grid = nullptr;
    QPushButton *m_selectButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
