#pragma once

// The item finder: the category tree on the left, the goods of the chosen category and of all
// categories below it on the right. "&Select", a double click or Enter in the list hands back the
// current row's barcode in SelectedBarcode; "&Cancel" leaves it empty. Resizable.

#include "core/ui/rowsmodel.h"
#include "core/ui/tfrm_base.h"
#include "sales/finder.h"

#include <QList>

class QPushButton;
class QSplitter;
class QTableView;
class QTreeWidget;
class TDM;

// The goods list of the finder, read only.
class FinderGoodsModel : public RowsModel<FinderGoods>
{
public:
    enum Column
    {
        BarcodeColumn,
        GoodsNameColumn,
        UnitColumn,
        SizeColumn,
        ColumnCount
    };

    explicit FinderGoodsModel(QObject *parent = nullptr);
};

class TFrm_FindProd : public TFrm_Base
{
    Q_OBJECT

public:
    TFrm_FindProd(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    QString SelectedBarcode;

    QTreeWidget *kindTree() const { return m_kindTree; }
    QTableView *grid() const { return m_grid; }
    FinderGoodsModel *model() const { return m_model; }
    QPushButton *selectButton() const { return m_selectButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void load();
    // Lists every item; a failure is reported and leaves the list empty.
    void showAllGoods();
    void showRows(QList<FinderGoods> rows);
    void kindChosen();
    void selectClicked();

    TDM &m_dm;
    GoodsFinder m_finder;
    bool m_loaded = false;

    QTreeWidget *m_kindTree = nullptr;
    QSplitter *m_splitter = nullptr;
    FinderGoodsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_selectButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
