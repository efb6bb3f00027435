#pragma once

// The viewer's find dialog: which column of the sale lines (barcode, goods name or sale number)
// must contain the typed text.

#include "core/ui/tfrm_base.h"
#include "reports/salelines.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmSalvesFilter : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TfrmSalvesFilter(Ui &ui, QWidget *parent = nullptr);

    // The chosen column and the typed text.
    SaleLineFind find() const;

    QRadioButton *nameButton() const { return m_name; }
    QLineEdit *valuesEdit() const { return m_values; }
    QPushButton *okButton() const { return m_ok; }

private:
    QRadioButton *m_barcode = nullptr;
    QRadioButton *m_name = nullptr;
    QRadioButton *m_series = nullptr;
    QLineEdit *m_values = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
