#include "sales/ui/tsqform.h"

#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"
#include "sales/tender.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/tfrmpad.h"
#include "sales/ui/tfrmposcashyouhui.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const PayTypeCaptions[4] = {"CASH", "VISA", "Coupo", "Other"};

QLineEdit *amountBox(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

QPushButton *plainButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // Enter is routed by the dialog itself, never by Qt's default-button rule.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TSqForm::TSqForm(Ui &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ui(ui)
{
    setObjectName(QStringLiteral("SqForm"));
    setWindowTitle(QStringLiteral("Total"));
    buildUi();
    // Key preview: the dialog sees every key before the control that has the focus.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void TSqForm::buildUi()
{
    QFont amountFont = font();
    amountFont.setPointSize(amountFont.pointSize() * 2);
    amountFont.setBold(true);

    m_dueEdit = amountBox("Edit2", this);
    m_tenderedEdit = new NumberEdit(this);
    m_tenderedEdit->setObjectName(QStringLiteral("Edit1"));
    m_changeEdit = amountBox("Edit3", this);
    for (QLineEdit *edit : {m_dueEdit, static_cast<QLineEdit *>(m_tenderedEdit), m_changeEdit}) {
        edit->setFont(amountFont);
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(220);
    }
    m_padButton = plainButton(QStringLiteral("<<Pad"), this);
    m_cashTypeLabel = new QLabel(QString::fromLatin1(PayTypeCaptions[0]), this);
    m_cashTypeLabel->setObjectName(QStringLiteral("lblCashType"));
    m_cashTypeLabel->setFont(amountFont);
    m_concessionLabel = new QLabel(this);
    m_concessionLabel->setObjectName(QStringLiteral("lblyouhui"));
    m_concessionLabel->hide();

    auto *amounts = new QGridLayout;
    amounts->setHorizontalSpacing(10);
    amounts->setVerticalSpacing(4);
    amounts->addWidget(new QLabel(QStringLiteral("TOTAL DUE"), this), 0, 0);
    amounts->addWidget(m_dueEdit, 1, 0);
    amounts->addWidget(new QLabel(QStringLiteral("TENDERED"), this), 2, 0);
    amounts->addWidget(m_tenderedEdit, 3, 0);
    amounts->addWidget(m_padButton, 3, 1);
    amounts->addWidget(new QLabel(QStringLiteral("CHANGE"), this), 4, 0);
    amounts->addWidget(m_changeEdit, 5, 0);
    auto *paidBy = new QHBoxLayout;
    paidBy->addWidget(new QLabel(QStringLiteral("PAID BY"), this));
    paidBy->addWidget(m_cashTypeLabel);
    paidBy->addStretch();
    paidBy->addWidget(m_concessionLabel);
    amounts->addLayout(paidBy, 6, 0, 1, 2);

    auto *keys = new QFrame(this);
    keys->setFrameShape(QFrame::StyledPanel);
    auto *keyRow = new QHBoxLayout(keys);
    auto addKey = [&](const QString &hint, QPushButton *button) {
        keyRow->addWidget(new QLabel(hint, keys));
        keyRow->addWidget(button);
    };
    const QString hints[4] = {QStringLiteral("F2-"), QStringLiteral("F3-"), QStringLiteral("F4-"),
                              QStringLiteral("F5-")};
    for (int i = 0; i < 4; ++i) {
        m_payTypeButtons[i] = plainButton(QString::fromLatin1(PayTypeCaptions[i]), keys);
        addKey(hints[i], m_payTypeButtons[i]);
        connect(m_payTypeButtons[i], &QPushButton::clicked, this, [this, i] { setPayType(i + 1); });
    }
    m_concessionButton = plainButton(QStringLiteral("Concessions"), keys);
    addKey(QStringLiteral("F7- "), m_concessionButton);
    m_toZeroButton = plainButton(QStringLiteral("To zero"), keys);
    addKey(QStringLiteral("F8-"), m_toZeroButton);

    m_okButton = plainButton(QStringLiteral("&Ok(Enter)"), this);
    m_cancelButton = plainButton(QStringLiteral("&Cancel(+)"), this);
    auto *confirmRow = new QHBoxLayout;
    confirmRow->addStretch();
    confirmRow->addWidget(m_okButton);
    confirmRow->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(amounts);
    layout->addWidget(keys);
    layout->addLayout(confirmRow);

    connect(m_tenderedEdit, &QLineEdit::textChanged, this, [this] { writeChange(); });
    connect(m_padButton, &QPushButton::clicked, this, [this] {
        fillFromPad(m_ui, *m_tenderedEdit, this);
        m_tenderedEdit->setFocus();
    });
    connect(m_concessionButton, &QPushButton::clicked, this, &TSqForm::grantConcession);
    connect(m_toZeroButton, &QPushButton::clicked, this, &TSqForm::roundToZero);
    connect(m_okButton, &QPushButton::clicked, this, &TSqForm::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &TSqForm::cancel);
    m_tenderedEdit->setFocus();
}

void TSqForm::setDue(const QString &text)
{
    m_due = text;
    m_dueEdit->setText(text);
}

QPushButton *TSqForm::payTypeButton(int payType) const
{
    return payType >= 1 && payType <= 4 ? m_payTypeButtons[payType - 1] : nullptr;
}

void TSqForm::setPayType(int payType)
{
    if (payType < 1 || payType > 4)
        return;
    PayType = payType;
    m_cashTypeLabel->setText(QString::fromLatin1(PayTypeCaptions[payType - 1]));
}

bool TSqForm::writeChange()
{
    const auto change = Tender::change(m_tenderedEdit->text(), m_due, Concession);
    if (!change)
        return false;
    m_changeEdit->setText(change->text);
    return true;
}

void TSqForm::refuseTendered()
{
    m_ui.message(QStringLiteral("Please enter number"));
    m_tenderedEdit->clear();
    m_tenderedEdit->setFocus();
}

void TSqForm::display(int kind, const QString &text)
{
    if (ShowOnDisplay)
        ShowOnDisplay(kind, text);
}

void TSqForm::tenderedEntered()
{
    if (!writeChange()) {
        refuseTendered();
        return;
    }
    display(4, m_changeEdit->text());
    // A second Enter then confirms.
    m_okButton->setFocus();
}

void TSqForm::confirm()
{
    const auto change = Tender::change(m_tenderedEdit->text(), m_due, Concession);
    if (!change) {
        refuseTendered();
        return;
    }
    QString text = change->text;
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    m_changeEdit->setText(text);
    display(5, text);
    if (change->value.isNegative()) {
        m_ui.message(QStringLiteral("Warning, change can not is Negative!"));
        m_tenderedEdit->setFocus();
        return;
    }
    DueText = m_due;
    TenderedText = m_tenderedEdit->text();
    ChangeText = text;
    accept();
}

void TSqForm::cancel()
{
    PaymentConfirmed = false;
    QDialog::reject();
}

void TSqForm::reject()
{
    cancel();
}

void TSqForm::grantConcession()
{
    if (m_tenderedEdit->text().trimmed().isEmpty()) {
        m_ui.message(QStringLiteral("Please enter in tendered"));
        return;
    }
    TFrmPosCashyouhui dialog(m_ui, this);
    const int result = m_ui.runModal(dialog);
    if (result != QDialog::Accepted || dialog.Cancelled)
        return;
    Concession = dialog.amount();
    m_concessionLabel->setText(QStringLiteral("Concessions\n") + Concession);
    m_concessionLabel->show();
    ConcessionText = Concession;
    writeChange();
}

void TSqForm::roundToZero()
{
    if (m_tenderedEdit->text().trimmed().isEmpty()) {
        m_ui.message(QStringLiteral("Please enter in tendered!"));
        return;
    }
    const auto concession = Tender::toZeroConcession(m_due);
    if (!concession) {
        m_ui.message(QStringLiteral("Please enter number"));
        return;
    }
    Concession = *concession;
    m_concessionLabel->setText(QStringLiteral("To zero ") + Concession);
    m_concessionLabel->show();
    ConcessionText = Concession;
    writeChange();
}

bool TSqForm::previewKey(QWidget *target, QKeyEvent &event)
{
    if (event.key() == Qt::Key_Plus) {
        cancel();
        return true;
    }
    switch (event.key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
        setPayType(event.key() - Qt::Key_F2 + 1);
        return true;
    case Qt::Key_F7:
        grantConcession();
        return true;
    case Qt::Key_F8:
        roundToZero();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (target == m_tenderedEdit)
            tenderedEntered();
        else if (auto *button = qobject_cast<QPushButton *>(target))
            button->click();
        return true;
    case Qt::Key_Escape:
        // The payment is cancelled with '+' only.
        return true;
    default:
        return false;
    }
}

bool TSqForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        previewKey(static_cast<QWidget *>(watched), *static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TSqForm::keyPressEvent(QKeyEvent *event)
{
    if (!previewKey(this, *event))
        QDialog::keyPressEvent(event);
}

void TSqForm::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        setFixedSize(size());
        centreOnOwner(*this);
    }
    setPayType(1);
    ConcessionText.clear();
    QDialog::showEvent(event);
    m_tenderedEdit->setFocus();
}
