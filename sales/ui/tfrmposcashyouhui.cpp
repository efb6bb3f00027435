#include "sales/ui/tfrmposcashyouhui.h"

#include "core/ui/ui.h"
#include "sales/tender.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/tfrmpad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TFrmPosCashyouhui::TFrmPosCashyouhui(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("FrmPosCashyouhui"));
    setWindowTitle(QStringLiteral("Concessions  Price"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildUi();

    m_moveTimer = new QTimer(this);
    m_moveTimer->setObjectName(QStringLiteral("Timer1"));
    m_moveTimer->setInterval(100);
    connect(m_moveTimer, &QTimer::timeout, this, &TFrmPosCashyouhui::stepAside);
    m_moveTimer->start();
}

void TFrmPosCashyouhui::buildUi()
{
    m_priceEdit = new NumberEdit(this);
    m_priceEdit->setObjectName(QStringLiteral("edtPrice"));
    m_padButton = new QPushButton(QStringLiteral("<<Pad"), this);
    m_padButton->setAutoDefault(false);
    m_okButton = new QPushButton(QStringLiteral("Ok-CR"), this);
    m_okButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel-F12"), this);
    m_cancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Concessions "), this), 0, 0);
    grid->addWidget(m_priceEdit, 0, 1);
    grid->addWidget(m_padButton, 0, 2);
    auto *buttons = new QHBoxLayout;
    // A row inside a grid of unequal spacings gets none of its own: the buttons would touch.
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 120);

    connect(m_padButton, &QPushButton::clicked, this,
            [this] { fillFromPad(ui(), *m_priceEdit, this); });
    connect(m_okButton, &QPushButton::clicked, this, &TFrmPosCashyouhui::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &TFrmPosCashyouhui::reject);
    m_priceEdit->setFocus();
}

QString TFrmPosCashyouhui::amount() const
{
    return m_priceEdit->text();
}

void TFrmPosCashyouhui::okClicked()
{
    if (!Tender::readAmount(m_priceEdit->text())) {
        ui().message(QStringLiteral("Please enter number"));
        m_priceEdit->setFocus();
        m_priceEdit->selectAll();
        return;
    }
    accept();
}

void TFrmPosCashyouhui::reject()
{
    Cancelled = true;
    TFrm_Base::reject();
}

void TFrmPosCashyouhui::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            okClicked();
        return;
    case Qt::Key_F12:
        reject();
        return;
    case Qt::Key_Escape:
        // Cancelling is F12 on every dialog of the counter; Escape stays inert.
        return;
    default:
        TFrm_Base::keyPressEvent(event);
    }
}

void TFrmPosCashyouhui::showEvent(QShowEvent *event)
{
    TFrm_Base::showEvent(event);
    m_priceEdit->setFocus();
}

void TFrmPosCashyouhui::stepAside()
{
    m_moveTimer->stop();
    move(x() + 200, y());
}
