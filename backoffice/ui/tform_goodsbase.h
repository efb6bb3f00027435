#pragma once

// The goods catalogue browser: the category tree beside the goods grid, the F-key commands, the
// grid's popup menu with the bulk category set and the filters. It opens the item editor on its
// rows and reads them again when the editor closes.

#include "backoffice/itemeditor.h"
#include "core/office/tlistwindow.h"
#include "core/rights.h"

#include <functional>
#include <memory>

class KindCommands;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class TForm_goodsBase : public TListWindow
{
    Q_OBJECT

public:
    static constexpr int itemRight = Right::GoodsNew;
    static constexpr int modifyRight = Right::GoodsModify;
    static constexpr int exportRight = Right::ListExport;
    static constexpr int categoryRight = Right::CategoryAndWholesale;

    TForm_goodsBase(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                    QWidget *parent = nullptr);
    ~TForm_goodsBase() override;

    static QString notFoundText() { return QStringLiteral("Not found"); }

    // The opening steps: the cost right, the pseudo item, the list, the tree, the submenu.
    bool openWindow();

    QTreeWidget *kindTree() const { return m_tree; }
    QMenu *categoryMenu() const { return m_categoryMenu; }
    QPushButton *kindButton(const QString &caption) const;
    bool costHidden() const { return m_costHidden; }

    void newItem();
    void modifyItem();
    void deleteItems();
    void findBarcode();
    void findName();
    void findSku();
    void showAll();
    void categoryClicked(QTreeWidgetItem *node);
    void setCategoryFromMenu(const QString &caption);
    void runKindCommand(const std::function<bool(KindCommands &)> &command);

private:
    void buildTree();
    void buildMenus();
    void fillCategoryMenu();
    void reopen(const Statement &statement);
    bool editAllowed();
    ItemRecord recordOfRow(int row) const;
    void runEditor(ItemEditor::Mode mode, const ItemRecord &record);

    QTreeWidget *m_tree = nullptr;
    QMenu *m_gridMenu = nullptr;
    QMenu *m_categoryMenu = nullptr;
    QList<QPushButton *> m_kindButtons;
    std::unique_ptr<KindCommands> m_kinds;
    bool m_costHidden = false;
};
