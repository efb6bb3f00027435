#pragma once

// The rights editor: the Access rows of one user, with the "Values" flag to tick. A tick is
// written when the row is left or "F5-Save" is pressed; closing the window drops it.

#include "core/rights.h"

#include <QDialog>

class HeldListModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ShopGrid;
class TDM;
class Ui;

class TForm_Access : public QDialog
{
    Q_OBJECT

public:
    // The grid's columns, as AccessRights declares them.
    enum Column
    {
        NoColumn,
        UserNameColumn,
        PermissionNameColumn,
        ValuesColumn
    };

    TForm_Access(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    // Shows the rows of UserNo (a cashier: only the sale-screen codes), creating them first when
    // the user has none.
    void LoadRights(const QString &userNo, bool isCashier);

    const AccessRights &rights() const { return m_rights; }
    QTableView *grid() const;
    QComboBox *userCombo() const { return m_userCombo; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *exitButton() const { return m_exitButton; }

private:
    void buildUi();
    void fillUsers(const QString &userNo);
    void userChosen(int index);
    void currentRowChanged(const QModelIndex &current);
    void controlToggled(int row, bool on);
    // The rights have changed the values of one row.
    void rowChanged(int row);
    void saveClicked();
    void setAll(bool on);
    // Shows the rows held by m_rights with the current row of m_rights selected.
    void refresh();
    void report(const Status &status);

    Ui &m_ui;
    AccessRights m_rights;
    HeldListModel *m_model = nullptr;
    bool m_refreshing = false;

    QLabel *m_titleLabel = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QComboBox *m_userCombo = nullptr;
    QPushButton *m_allSelectButton = nullptr;
    QPushButton *m_allCancelButton = nullptr;
    ShopGrid *m_grid = nullptr;
};
