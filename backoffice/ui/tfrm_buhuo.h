#pragma once

// The replenishment list: every item's stock with its values, the lowest stock first, narrowed
// by a supplier (the items its purchase orders brought in) or by a category. Cost and total are
// masked for a user without their rights, in the print and the export too.

#include "core/office/tlistwindow.h"

class QComboBox;
class QTreeWidget;

class TFrm_buhuo : public TListWindow
{
    Q_OBJECT

public:
    TFrm_buhuo(Ui &ui, const QSqlDatabase &db, const QString &loginUser, QWidget *parent = nullptr);

    bool openWindow();
    QComboBox *supplierBox() const { return m_suppliers; }
    QTreeWidget *kindTree() const { return m_tree; }
    // The line "F10-Print 1" last put above the grid; empty before.
    const QString &printLine() const { return m_printLine; }

    void supplierChosen(const QString &name);
    void categoryClicked(const QString &kindId);
    void findBarcode();
    void findName();
    // The print layout and columns of "F10-Print 1" (short) and "F10-Print 2" (all columns).
    GridPrintLayout printLayout(bool shortPrint);
    GridColumns printColumns(bool shortPrint) const;

private:
    void print(bool shortPrint);

    QComboBox *m_suppliers = nullptr;
    QTreeWidget *m_tree = nullptr;
    QString m_printLine;
};
