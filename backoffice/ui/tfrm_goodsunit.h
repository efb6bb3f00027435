#pragma once

// The package unit list and its record editor. Opened from the main window it keeps the units;
// opened from the item editor it is a picker: a double-click hands back a unit's name, and
// changing the units there needs the right to keep them.

#include "core/office/tlistwindow.h"
#include "core/rights.h"

#include <optional>

class QLineEdit;
class QPushButton;

class TFrm_GoodsUnit : public TListWindow
{
    Q_OBJECT

public:
    enum class Mode
    {
        Manage,
        Pick
    };
    static constexpr int unitRight = Right::PackageUnit;

    TFrm_GoodsUnit(Ui &ui, const QSqlDatabase &db, const QString &loginUser, Mode mode,
                   QWidget *parent = nullptr);

    bool openList();
    // The name of the row double-clicked in pick mode; empty when none was.
    const QString &pickedName() const { return m_picked; }
    void pickRow(int row);

    void newUnit();
    void modifyUnit();
    void deleteUnit();

private:
    void reread();

    Mode m_mode;
    QString m_picked;
};

class TFrm_UnitManagerEdit : public QDialog
{
    Q_OBJECT

public:
    // originalNo empty: a new unit, with the next number proposed.
    TFrm_UnitManagerEdit(Ui &ui, const QSqlDatabase &db, std::optional<int> originalNo,
                         const QString &name, QWidget *parent = nullptr);

    QLineEdit *numberEdit() const { return m_numberEdit; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QPushButton *okButton() const { return m_okButton; }
    int storedCount() const { return m_stored; }
    bool ok();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void proposeNext();

    Ui &m_ui;
    QSqlDatabase m_db;
    std::optional<int> m_originalNo;
    int m_stored = 0;
    QLineEdit *m_numberEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
