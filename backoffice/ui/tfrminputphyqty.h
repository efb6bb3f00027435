#pragma once

// The count dialog: the quantity found on the shelf, digits and "." only. A blank box counts as
// "0"; the caller takes the count only when the dialog was accepted.

#include "core/ui/tfrm_base.h"

class QLineEdit;

class TfrmInputPhyQty : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TfrmInputPhyQty(Ui &ui, QWidget *parent = nullptr);

    QLineEdit *quantityEdit() const { return m_edit; }
    QString quantity() const;

    void accept() override;

private:
    QLineEdit *m_edit = nullptr;
};
