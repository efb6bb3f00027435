/*
 * A one-box dialog for a counted quantity that takes only digits and dots as they are typed; empty
 * text stands for zero, both in quantity() and on accept.
 */
#include "backoffice/ui/tfrminputphyqty.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmInputPhyQty::TfrmInputPhyQty(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("frmInputPhyQty"));
    setWindowTitle(QStringLiteral("Input Physical Qty"));
    auto *layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(QStringLiteral("0"), this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    // Any run of digits and dots is allowed, including none, so a blank box is possible and is
    // handled in quantity() and accept.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_edit));
    // The starting "0" is selected, so the first digit typed replaces it.
    m_edit->selectAll();
    layout->addWidget(m_edit);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmInputPhyQty::accept);
    connect(cancel, &QPushButton::clicked, this, &TfrmInputPhyQty::reject);
}

QString TfrmInputPhyQty::quantity() const
{
    const QString text = m_edit->text().trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

void TfrmInputPhyQty::accept()
{
    // A blank box is written back as "0" before accepting, so quantityEdit() and quantity() agree
    // afterwards.
    if (m_edit->text().trimmed().isEmpty())
        m_edit->setText(QStringLiteral("0"));
    TFrm_Base::accept();
}
