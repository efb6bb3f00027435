#pragma once

// The tender dialog of the checkout: payment type, amount tendered, concession or rounding to a
// whole amount, and the change. The caller puts the due into it, runs it modally and reads the
// outcome fields afterwards; the dialog itself writes nothing outside. It closes only through a
// confirm with a change of 0 or more, or through cancel ('+' from anywhere in it).

#include "sales/tender.h"
#include "sales/ui/numberedit.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class Ui;

class TSqForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSqForm(Ui &ui, QWidget *parent = nullptr);

    // The amount due as the sale screen formats its total.
    void setDue(const QString &text);

    int PayType = 1;     // 1 CASH, 2 VISA, 3 Coupo, 4 Other
    QString Concession;  // empty: none
    int DisplayType = 0; // the customer display's type, for the caller's ShowOnDisplay
    // What the checkout takes once the dialog has closed.
    bool PaymentConfirmed = true;
    QString ConcessionText;
    QString DueText;
    QString TenderedText;
    QString ChangeText;
    Tender::Figures figures() const { return {DueText, TenderedText, ChangeText}; }
    // Sends a text to the customer display: kind 4 the change after Enter in the tendered box,
    // kind 5 the change on confirm. May be empty.
    std::function<void(int kind, const QString &text)> ShowOnDisplay;

    QLineEdit *dueEdit() const { return m_dueEdit; }
    NumberEdit *tenderedEdit() const { return m_tenderedEdit; }
    QLineEdit *changeEdit() const { return m_changeEdit; }
    QLabel *cashTypeLabel() const { return m_cashTypeLabel; }
    QLabel *concessionLabel() const { return m_concessionLabel; }
    QPushButton *payTypeButton(int payType) const; // 1 to 4
    QPushButton *concessionButton() const { return m_concessionButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *padButton() const { return m_padButton; }

    void setPayType(int payType);
    void tenderedEntered();
    void confirm();
    void cancel();
    void grantConcession();
    void roundToZero();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    // Recomputes the change into the change box; false (and the box untouched) when a text is
    // not a number.
    bool writeChange();
    void refuseTendered();
    void display(int kind, const QString &text);

    Ui &m_ui;
    QString m_due;
    bool m_placed = false;
    QLineEdit *m_dueEdit = nullptr;
    NumberEdit *m_tenderedEdit = nullptr;
    QLineEdit *m_changeEdit = nullptr;
    QLabel *m_cashTypeLabel = nullptr;
    QLabel *m_concessionLabel = nullptr;
    QPushButton *m_payTypeButtons[4] = {};
    QPushButton *m_concessionButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_padButton = nullptr;
};
