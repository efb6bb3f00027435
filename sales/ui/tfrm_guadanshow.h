#pragma once

// "Pop Data": the held bills waiting in the list. Enter anywhere, "Select-Enter" or a double
// click hands back the current row's number in ChosenBillNo; F12 or "Cancel-F12" hands back "0",
// as does a choice from an empty list. F8 or "Delete-F8" takes the current bill off the list after
// a confirmation and stays open.

#include "core/ui/querymodel.h"
#include "core/ui/tfrm_base.h"
#include "sales/heldbills.h"

class QPushButton;
class QTableView;
class ShopGrid;

class TFrm_GuadanShow : public TFrm_Base
{
    Q_OBJECT

public:
    TFrm_GuadanShow(HeldBills &heldBills, Ui &ui, const QString &dateFormat,
                    QWidget *parent = nullptr);

    QString ChosenBillNo = QStringLiteral("0");

    QTableView *grid() const;
    QueryModel *model() const { return m_model; }
    QPushButton *selectButton() const { return m_selectButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void selectClicked();
    void deleteClicked();
    void cancelClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void load();
    QString currentNumber() const;

    HeldBills &m_heldBills;
    bool m_loaded = false;
    ListDeclaration m_list;
    QueryModel *m_model = nullptr;
    ShopGrid *m_grid = nullptr;
    QPushButton *m_selectButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
