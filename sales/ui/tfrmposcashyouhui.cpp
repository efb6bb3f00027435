/*
 * The concession dialog behind the tender screen. DialogKeys builds the pad, OK and cancel buttons
 * together with their keys. okClicked lets the dialog close only once Tender::readAmount accepts
 * the box, and every way out through reject marks the dialog Cancelled. A repeating 100 ms timer
 * started in the constructor stops itself on its first timeout and makes the one move aside.
 */
#include "sales/ui/tfrmposcashyouhui.h"

#include "core/ui/ui.h"
#include "sales/tender.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/saledialogs.h"
#include "sales/ui/tfrmpad.h"

#include <QGridLayout>
#include <QHBoxLayout>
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
    const QString pad = QStringLiteral("<<Pad");
    const QString ok = QStringLiteral("Ok-CR");
    const QString cancel = QStringLiteral("Cancel-F12");
    auto *keys =
        new DialogKeys(*this, counterConfirmKeys(
                                  ok, [this] { okClicked(); }, cancel, [this] { reject(); },
                                  {{0, pad, 0, false, [this] {
                                        // The pad writes into the box only on OK; the amount is
                                        // still checked by okClicked.
                                        fillFromPad(ui(), *m_priceEdit, this);
                                    }}}));
    // The buttons are found again by their captions, so these must be the same strings handed to
    // counterConfirmKeys.
    m_padButton = keys->button(pad);
    m_okButton = keys->button(ok);
    m_cancelButton = keys->button(cancel);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Concessions "), this), 0, 0);
    grid->addWidget(m_priceEdit, 0, 1);
    grid->addWidget(m_padButton, 0, 2);
    auto *buttons = new QHBoxLayout;
    // A row inside a grid of unequal spacings gets none of its own: the buttons would touch.
    buttons->setSpacing(8);
    // The stretch pushes OK and Cancel to the right edge of the row.
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 120);

    m_priceEdit->setFocus();
}

QString TFrmPosCashyouhui::amount() const
{
    return m_priceEdit->text();
}

void TFrmPosCashyouhui::okClicked()
{
    // The dialog stays open with the text selected, so the next typing replaces the wrong amount.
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
    // Cancelled is set before the base closes the dialog, so callers see it whichever way reject
    // was reached.
    Cancelled = true;
    TFrm_Base::reject();
}

void TFrmPosCashyouhui::showEvent(QShowEvent *event)
{
    TFrm_Base::showEvent(event);
    // The focus goes to the box after the base's show handling, on every show.
    m_priceEdit->setFocus();
}

void TFrmPosCashyouhui::stepAside()
{
    // Stopping on the first timeout makes the move happen only once.
    m_moveTimer->stop();
    move(x() + 200, y());
}
