#pragma once

// The item finder: the category tree on the left, the goods of the chosen category and of all
// categories below it on the right. "&Select", a double click or Enter in the list hands back the
// current row's barcode in SelectedBarcode; "&Cancel" leaves it empty. Resizable.

#include "core/goods/finder.h"
#include "core/ui/rowsmodel.h"
#include "core/ui/tfrm_base.h"

#include <QList>

#include <functional>
#include <optional>

class QPushButton;
class QSplitter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TDM;

// The goods list of the finder, read only. It reads one page at first and the next ones as the
// view asks for them (scrolling near the end), so it opens at once on any catalogue.
class FinderGoodsModel : public RowsModel<FinderGoods>
{
public:
    // Reads the page after the given item, or the first page when it is unset.
    using PageSource = std::function<Result<FinderPage>(const std::optional<FinderGoods> &after)>;

    enum Column
    {
        BarcodeColumn,
        GoodsNameColumn,
        UnitColumn,
        SizeColumn,
        ColumnCount
    };

    explicit FinderGoodsModel(QObject *parent = nullptr);

    // Empties the list and reads its first page from source. A failure leaves the list empty.
    Status start(PageSource source);
    // Told the error when a later page cannot be read; the list then stops growing.
    void setFailureHandler(std::function<void(const QString &)> handler);

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    PageSource m_source;
    std::optional<FinderGoods> m_last;
    bool m_atEnd = true;
    std::function<void(const QString &)> m_onFailure;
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
    // How many items the list reads at a time.
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size) { m_pageSize = size; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    GoodsFinder m_finder;
    bool m_loaded = false;
    QTreeWidgetItem *m_movedTo = nullptr; // the node the last move made current
    int m_pageSize = 200;

    QTreeWidget *m_kindTree = nullptr;
    QSplitter *m_splitter = nullptr;
    FinderGoodsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_selectButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
