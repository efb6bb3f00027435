#pragma once

// The windows of the sale-line report family: one window shape over the statements of
// reports/salelinereports.h, opening on the current month up to today. A box choice narrows the
// list by one condition; a box whose condition is dropped (by the other box, by its own "ALL" or
// by the "ALL" button) is cleared, so the window never shows a filter that is not in force. The
// payment-type report alone combines its payment box with the terminal.

#include "core/office/treportwindow.h"
#include "reports/salelinereports.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TSaleLineReport : public TReportWindow
{
    Q_OBJECT

public:
    TSaleLineReport(SaleLineReport report, Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                    QWidget *parent = nullptr);

    // Fills the boxes and opens the current month; false (shown) when that fails.
    bool openWindow();

    SaleLineReport report() const { return m_report; }
    const SaleLineFilter &filter() const { return m_filter; }
    // The cashier, operator, salesperson, payment-type or member-name box; null in the income
    // report.
    QComboBox *choiceBox() const { return m_choiceBox; }
    // The POS ID box of the cashier, returns and payment-type reports; null in the others.
    QComboBox *posBox() const;
    QLineEdit *memberNoEdit() const { return m_memberNoEdit; }
    QPushButton *allButton() const { return m_allButton; }

    // The date filter: the date-range dialog, then the chosen period with the filter in force.
    void filterPeriod();
    // What the member report shows at the mouse over its grid: "allSum:" and the amount footer;
    // empty in the other reports and on an empty list.
    QString hoverSumText() const;

protected:
    void reload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBoxes();
    void choiceChanged(const QString &text);
    void posChanged();
    void memberNoEntered();
    void allClicked();
    void clearChoice();
    void clearPos();

    SaleLineReport m_report;
    SaleLineFilter m_filter;
    bool m_opened = false;
    QComboBox *m_choiceBox = nullptr;
    QLineEdit *m_memberNoEdit = nullptr;
    QPushButton *m_allButton = nullptr;
};

// The six members, by the names the main window opens them under.
class TForm_SaleGain : public TSaleLineReport
{
    Q_OBJECT
public:
    TForm_SaleGain(Ui &ui, const QSqlDatabase &db, const QString &user, QWidget *parent = nullptr)
        : TSaleLineReport(SaleLineReport::Income, ui, db, user, parent)
    {}
};

class TForm_SaleGain1 : public TSaleLineReport
{
    Q_OBJECT
public:
    TForm_SaleGain1(Ui &ui, const QSqlDatabase &db, const QString &user, QWidget *parent = nullptr)
        : TSaleLineReport(SaleLineReport::Cashier, ui, db, user, parent)
    {}
};

class TForm_Qty : public TSaleLineReport
{
    Q_OBJECT
public:
    TForm_Qty(Ui &ui, const QSqlDatabase &db, const QString &user, QWidget *parent = nullptr)
        : TSaleLineReport(SaleLineReport::Returns, ui, db, user, parent)
    {}
};

class Tfrm_Rpjinshou : public TSaleLineReport
{
    Q_OBJECT
public:
    Tfrm_Rpjinshou(Ui &ui, const QSqlDatabase &db, const QString &user, QWidget *parent = nullptr)
        : TSaleLineReport(SaleLineReport::Salesperson, ui, db, user, parent)
    {}
};

class TfrmRpCashType : public TSaleLineReport
{
    Q_OBJECT
public:
    TfrmRpCashType(Ui &ui, const QSqlDatabase &db, const QString &user, QWidget *parent = nullptr)
        : TSaleLineReport(SaleLineReport::PaymentType, ui, db, user, parent)
    {}
};

class TFrm_MemberDetail : public TSaleLineReport
{
    Q_OBJECT
public:
    TFrm_MemberDetail(Ui &ui, const QSqlDatabase &db, const QString &user,
                      QWidget *parent = nullptr)
        : TSaleLineReport(SaleLineReport::MemberSales, ui, db, user, parent)
    {}
};
