#pragma once

// The rights editor: the Access rows of one user, with the "Values" flag to tick. A tick is
// written when the row is left or "F5-Save" is pressed; closing the window drops it.

#include "core/rights.h"

#include <QAbstractTableModel>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TDM;
class Ui;

// The grid's rows, read from the editor's AccessRights; only "Values" is editable.
class AccessRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        No,
        UserName,
        PermissionName,
        Values,
        ColumnCount
    };

    explicit AccessRowsModel(const AccessRights &rights, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rights have changed: all rows, or the values of one row.
    void reload();
    void rowChanged(int row);

signals:
    // The user ticked or unticked "Values" of a row; the editor decides what is kept.
    void controlToggled(int row, bool on);

private:
    const AccessRights &m_rights;
};

class TForm_Access : public QDialog
{
    Q_OBJECT

public:
    TForm_Access(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    // Shows the rows of UserNo (a cashier: only the sale-screen codes), creating them first when
    // the user has none.
    void LoadRights(const QString &userNo, bool isCashier);

    const AccessRights &rights() const { return m_rights; }
    QTableView *grid() const { return m_grid; }
    QComboBox *userCombo() const { return m_userCombo; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    QPushButton *allSelectButton() const { return m_allSelectButton; }
    QPushButton *allCancelButton() const { return m_allCancelButton; }

private:
    void buildUi();
    void fillUsers(const QString &userNo);
    void userChosen(int index);
    void currentRowChanged(const QModelIndex &current);
    void controlToggled(int row, bool on);
    void saveClicked();
    void setAll(bool on);
    // Shows the rows held by m_rights with the current row of m_rights selected.
    void refresh();
    void report(const Status &status);

    Ui &m_ui;
    AccessRights m_rights;
    AccessRowsModel *m_model = nullptr;
    bool m_refreshing = false;

    QLabel *m_titleLabel = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QComboBox *m_userCombo = nullptr;
    QPushButton *m_allSelectButton = nullptr;
    QPushButton *m_allCancelButton = nullptr;
    QTableView *m_grid = nullptr;
};
