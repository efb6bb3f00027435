/*
 * Builds and runs the checkout's tender dialog. The caller sets the due with setDue, the tendered
 * amount is typed or filled from the pad, and F2 to F5 pick the pay type. F7 grants a concession
 * and F8 rounds to zero. Each edit of the tendered text, and each concession, recomputes the
 * change through Tender::change from the tendered text, m_due and Concession. A DialogKeys table
 * watches every child, so Return and Enter take the tendered amount and '+' cancels from any box;
 * confirm copies the due, tendered and change texts into the public fields and accepts, while
 * cancel and every reject clear PaymentConfirmed.
 */
#include "sales/ui/tsqform.h"

#include "core/ui/fkeytable.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"
#include "sales/tender.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/tfrmpad.h"
#include "sales/ui/tfrmposcashyouhui.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed by pay type minus one, so PayType 1 is "CASH". The same strings are the captions the
// pay-type buttons are fetched by below, so a caption changed here must stay one string for both.
const char *const PayTypeCaptions[4] = {"CASH", "VISA", "Coupo", "Other"};

// Due and change are only ever written by the code; the cashier types into the tendered box alone.
QLineEdit *amountBox(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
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
}

void TSqForm::buildUi()
{
    QFont amountFont = font();
    // Doubles the dialog's point size, e.g. 9 pt becomes 18 pt, for all three amount boxes and the
    // pay-type label.
    amountFont.setPointSize(amountFont.pointSize() * 2);
    amountFont.setBold(true);

    m_dueEdit = amountBox("Edit2", this);
    m_tenderedEdit = new NumberEdit(this);
    m_tenderedEdit->setObjectName(QStringLiteral("Edit1"));
    m_changeEdit = amountBox("Edit3", this);
    // The cast gives the initializer list one element type, since the tendered box is a
    // NumberEdit.
    for (QLineEdit *edit : {m_dueEdit, static_cast<QLineEdit *>(m_tenderedEdit), m_changeEdit}) {
        edit->setFont(amountFont);
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(220);
    }
    // Enter takes the tendered amount in its box; elsewhere it does nothing (but press a focused
    // button). The payment is cancelled with '+' only.
    const auto enter = [this] {
        if (focusWidget() == m_tenderedEdit)
            tenderedEntered();
    };
    // Key 0 means the pad has a button but no key; after the pad fills the box, focus goes back so
    // Enter takes the amount.
    QList<FKeyCommand> commands{{0, QStringLiteral("<<Pad"), 0, false, [this] {
                                     fillFromPad(m_ui, *m_tenderedEdit, this);
                                     m_tenderedEdit->setFocus();
                                 }}};
    // F2 to F5 are consecutive key codes, so F2+i with pay type i+1 gives F2 for CASH through F5
    // for Other.
    for (int i = 0; i < 4; ++i)
        commands << FKeyCommand{Qt::Key_F2 + i, QString::fromLatin1(PayTypeCaptions[i]), 0, false,
                                [this, i] {
                                    setPayType(i + 1);
                                }};
    commands << FKeyCommand{Qt::Key_F7, QStringLiteral("Concessions"), 0, false,
                            [this] {
                                grantConcession();
                            }}
             << FKeyCommand{Qt::Key_F8, QStringLiteral("To zero"), 0, false,
                            [this] {
                                roundToZero();
                            }}
             << FKeyCommand{0, QStringLiteral("&Ok(Enter)"), 0, false,
                            [this] {
                                confirm();
                            }}
             << FKeyCommand{Qt::Key_Plus, QStringLiteral("&Cancel(+)"), 0, false,
                            [this] {
                                cancel();
                            }}
             << FKeyCommand{Qt::Key_Return, {}, 0, false, enter}
             << FKeyCommand{Qt::Key_Enter, {}, 0, false, enter}
             << FKeyCommand{Qt::Key_Escape, {}, 0, false, {}};
    // Buttons are taken from the table by the caption given in the command list, so each lookup
    // below must repeat that caption exactly.
    auto *table = new DialogKeys(*this, commands);
    m_padButton = table->button(QStringLiteral("<<Pad"));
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
    // The pad button sits in column 1 beside the tendered box, and the paid-by row spans both
    // columns.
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
        m_payTypeButtons[i] = table->button(QString::fromLatin1(PayTypeCaptions[i]), keys);
        addKey(hints[i], m_payTypeButtons[i]);
    }
    m_concessionButton = table->button(QStringLiteral("Concessions"), keys);
    addKey(QStringLiteral("F7- "), m_concessionButton);
    addKey(QStringLiteral("F8-"), table->button(QStringLiteral("To zero"), keys));

    m_okButton = table->button(QStringLiteral("&Ok(Enter)"));
    m_cancelButton = table->button(QStringLiteral("&Cancel(+)"));
    auto *confirmRow = new QHBoxLayout;
    confirmRow->addStretch();
    confirmRow->addWidget(m_okButton);
    confirmRow->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(amounts);
    layout->addWidget(keys);
    layout->addLayout(confirmRow);

    // The change follows every keystroke; while the text is no number, writeChange leaves the
    // change box as it was.
    connect(m_tenderedEdit, &QLineEdit::textChanged, this, [this] { writeChange(); });
    // Key preview: the table sees every key before the control that has the focus (the tendered
    // box would refuse '+').
    for (QWidget *child : findChildren<QWidget *>())
        table->watch(*child);
    m_tenderedEdit->setFocus();
}

// m_due is the due that every change computation and confirm read; DueText is filled only on
// confirm.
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
    // Out-of-range types are ignored, leaving both PayType and the label unchanged.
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
    // The box is emptied so the cashier starts the amount over.
    m_ui.message(QStringLiteral("Please enter number"));
    m_tenderedEdit->clear();
    m_tenderedEdit->setFocus();
}

void TSqForm::display(int kind, const QString &text)
{
    // ShowOnDisplay may be left empty by the caller; then nothing is sent.
    if (ShowOnDisplay)
        ShowOnDisplay(kind, text);
}

void TSqForm::tenderedEntered()
{
    if (!writeChange()) {
        refuseTendered();
        return;
    }
    // Kind 4 shows the change as soon as the tendered amount is taken, before any confirm.
    display(4, m_changeEdit->text());
    // A second Enter then confirms.
    m_okButton->setFocus();
}

void TSqForm::confirm()
{
    // The change is recomputed here rather than read from the box, since the box keeps a stale
    // value when the text is no number.
    const auto change = Tender::change(m_tenderedEdit->text(), m_due, Concession);
    if (!change) {
        refuseTendered();
        return;
    }
    QString text = change->text;
    // A whole change such as "5" is shown and stored as "5.0".
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    m_changeEdit->setText(text);
    // The display gets the change even when it is negative and the dialog then stays open.
    display(5, text);
    // A negative change means too little was tendered; the dialog stays open with focus on the
    // tendered box.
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
    // Clearing this tells the caller that no payment was taken once the dialog has closed.
    PaymentConfirmed = false;
    QDialog::reject();
}

void TSqForm::reject()
{
    // Any reject, including one from the window's own close, goes through cancel and so clears
    // PaymentConfirmed.
    cancel();
}

void TSqForm::grantConcession()
{
    // Both concession and rounding need a tendered amount first, because they end by recomputing
    // the change from it.
    if (m_tenderedEdit->text().trimmed().isEmpty()) {
        m_ui.message(QStringLiteral("Please enter in tendered"));
        return;
    }
    TFrmPosCashyouhui dialog(m_ui, this);
    const int result = m_ui.runModal(dialog);
    // Both a rejected dialog and one flagged Cancelled leave the earlier concession in place.
    if (result != QDialog::Accepted || dialog.Cancelled)
        return;
    // A new concession replaces any earlier one rather than adding to it.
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
    // The rounding concession depends on the due alone; the tendered amount only has to be
    // present.
    const auto concession = Tender::toZeroConcession(m_due);
    // No concession comes back when the due is not a number.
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

void TSqForm::showEvent(QShowEvent *event)
{
    // The size is fixed and the dialog centred only on its first showing, once the layout has
    // given it a size.
    if (!m_placed) {
        m_placed = true;
        setFixedSize(size());
        centreOnOwner(*this);
    }
    // Each showing starts again at CASH with ConcessionText empty.
    setPayType(1);
    ConcessionText.clear();
    QDialog::showEvent(event);
    m_tenderedEdit->setFocus();
}
