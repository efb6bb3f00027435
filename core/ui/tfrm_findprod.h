#pragma once

// The item finder: the category tree on the left, the goods of the chosen category and of all
// categories below it on the right. "&Select", a double click or Enter in the list hands back the
// current row's barcode in SelectedBarcode; "&Cancel" leaves it empty. Resizable.

#include "core/goods/finder.h"
#include "core/ui/tfrm_base.h"

class QPushButton;
class QSplitter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QueryModel;
class ShopGrid;
class TDM;

// The goods list is read one page at first and the next ones as the view asks for them
// (scrolling near the end), so it opens at once on any catalogue.
class TFrm_FindProd : public TFrm_Base
{
    Q_OBJECT

public:
    TFrm_FindProd(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    QString SelectedBarcode;

    QTreeWidget *kindTree() const { return m_kindTree; }
    QTableView *grid() const;
    QueryModel *model() const { return m_model; }
    QPushButton *selectButton() const { return m_selectButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // How many items the list reads at a time.
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size) { m_pageSize = size; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void load();
    // Lists every item; a failure is reported and leaves the list empty.
    void showAllGoods();
    // Lists the goods of a category (all goods when kindId is empty) from their first page.
    Status showGoods(const QString &kindId);
    void kindChosen();
    void selectClicked();

    TDM &m_dm;
    bool m_loaded = false;
    QTreeWidgetItem *m_movedTo = nullptr; // the node the last move made current
    int m_pageSize = 200;

    QTreeWidget *m_kindTree = nullptr;
    QSplitter *m_splitter = nullptr;
    QueryModel *m_model = nullptr;
    ShopGrid *m_grid = nullptr;
    QPushButton *m_selectButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
