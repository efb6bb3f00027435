#pragma once

// The two small dialogs of the stock document editor: the quantity asked after each scan and the
// conversion of a count in the item's second unit into base units.

#include "core/ui/tfrm_base.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// "Input Quantity": digits and "." only; a blank box reads "0" however the dialog closes. With
// the line's price given, a quantity whose line amount leaves the money range is refused with a
// message and the dialog stays open.
class TfrmPurcharQty : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TfrmPurcharQty(Ui &ui, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString quantity() const;
    void setPrice(const QString &price) { m_price = price; }

    void done(int result) override;

private:
    QLineEdit *m_edit = nullptr;
    QString m_price;
};

// "Change Unit of rate": Rate times the count typed, "0.00", handed back in ResultQty with the
// count in SecondQty; both stay empty when the dialog is closed without a result.
class TFrm_DanWeiHuanSuan : public TFrm_Base
{
    Q_OBJECT

public:
    TFrm_DanWeiHuanSuan(Ui &ui, const QString &baseUnit, const QString &secondUnit,
                        const QString &rate, QWidget *parent = nullptr);

    QString ResultQty;
    QString SecondQty;

    QLineEdit *countEdit() const { return m_countEdit; }
    void ok();
    // The result of a rate and a count as the dialog shows it; empty when either is no number.
    static QString converted(const QString &rate, const QString &count);

private:
    QString m_rate;
    QLineEdit *m_countEdit = nullptr;
    QLineEdit *m_resultEdit = nullptr;
};
