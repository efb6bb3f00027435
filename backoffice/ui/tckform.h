#pragma once

// The stock window: every item's stock with its values at cost and at retail price, computed
// afresh into the connection's work tables each time it opens and emptied when it closes. Cost
// and total are masked for a user without their rights, on the screen, in the print and in the
// export alike.

#include "core/office/templaterenderer.h"
#include "core/office/tlistwindow.h"

class QTreeWidget;

class TCkForm : public TListWindow
{
    Q_OBJECT

public:
    TCkForm(Ui &ui, const QSqlDatabase &db, const QString &loginUser, QWidget *parent = nullptr);
    ~TCkForm() override;

    // Masks, rebuild under the busy window, rows, tree; false when the stock cannot be had.
    bool openWindow();
    QTreeWidget *kindTree() const { return m_tree; }

    void findBarcode();
    void findName();
    void exportStock();
    void showLedger();
    void printInventory();
    void categoryClicked(const QString &kindId);

    // The inventory sheet of the rows of `statement` as `columns` show them (masked cells
    // "***"), with the column sums; loaded from the template file.
    static Result<TemplateRenderer> inventorySheet(const QSqlDatabase &db,
                                                   const Statement &statement,
                                                   const GridColumns &columns,
                                                   const QString &templateFile);

    void done(int result) override;

private:
    QTreeWidget *m_tree = nullptr;
};
