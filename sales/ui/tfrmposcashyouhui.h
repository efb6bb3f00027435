#pragma once

// Asks the tender dialog for a concession amount. Enter or "Ok-CR" close it once the box holds a
// number; "Cancel-F12", F12 or closing it otherwise sets Cancelled. Shortly after it is created
// it steps aside once, 200 pixels to the right, so the amounts of the tender dialog stay in view.

#include "core/ui/tfrm_base.h"
#include "sales/ui/numberedit.h"

class QPushButton;
class QTimer;

class TFrmPosCashyouhui : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TFrmPosCashyouhui(Ui &ui, QWidget *parent = nullptr);

    bool Cancelled = false;

    QString amount() const;
    NumberEdit *priceEdit() const { return m_priceEdit; }
    QPushButton *padButton() const { return m_padButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QTimer *moveTimer() const { return m_moveTimer; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void okClicked();
    void stepAside();

    NumberEdit *m_priceEdit = nullptr;
    QPushButton *m_padButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer *m_moveTimer = nullptr;
};
