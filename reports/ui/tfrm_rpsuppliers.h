#pragma once

// The supplier reports: the purchase-order lines of a period, and the sales of goods bought on
// purchase orders with the margin per purchase price; both for all suppliers or the one chosen in
// the "Company" box. They open on the current month up to today.

#include "core/office/treportwindow.h"
#include "reports/supplierreports.h"

#include <optional>

class QComboBox;
class QPushButton;

class TSupplierReport : public TReportWindow
{
    Q_OBJECT

public:
    TSupplierReport(SupplierReport report, Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                    QWidget *parent = nullptr);

    bool openWindow();
    SupplierReport report() const { return m_report; }
    QComboBox *companyBox() const { return m_companyBox; }
    QPushButton *allButton() const { return m_allButton; }
    std::optional<qlonglong> supplier() const { return m_supplier; }
    const QString &periodText() const { return m_periodText; }
    QString supplierPrintTitle() const;

    void filterPeriod();
    void showAll();
    void print();

protected:
    void reload() override;

private:
    void companyChosen(int index);

    SupplierReport m_report;
    bool m_opened = false;
    std::optional<qlonglong> m_supplier;
    QString m_periodText;
    QComboBox *m_companyBox = nullptr;
    QPushButton *m_allButton = nullptr;
};

class Tfrm_RpSuppliersCaigou : public TSupplierReport
{
    Q_OBJECT
public:
    Tfrm_RpSuppliersCaigou(Ui &ui, const QSqlDatabase &db, const QString &user,
                           QWidget *parent = nullptr)
        : TSupplierReport(SupplierReport::Purchases, ui, db, user, parent)
    {}
};

class Tfrm_RpsupplierSaleAmt : public TSupplierReport
{
    Q_OBJECT
public:
    Tfrm_RpsupplierSaleAmt(Ui &ui, const QSqlDatabase &db, const QString &user,
                           QWidget *parent = nullptr)
        : TSupplierReport(SupplierReport::Sales, ui, db, user, parent)
    {}
};
