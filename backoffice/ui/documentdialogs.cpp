/*
 * Builds the two stock document dialogs on TFrm_Base. TfrmPurcharQty asks for a quantity and, on
 * every close, checks the line amount from the price given through setPrice. TFrm_DanWeiHuanSuan
 * multiplies a fixed rate by the count typed, shows the product live and hands both texts back
 * through its public fields. Both use numberEdit for their input box.
 */
#include "backoffice/ui/documentdialogs.h"

#include "backoffice/stockdocuments.h"
#include "core/money.h"
#include "core/ui/fkeytable.h"
#include "core/ui/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The pattern accepts the empty string and any number of dots, so the text still has to be parsed
// by whoever reads it.
QLineEdit *numberEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    return edit;
}

} // namespace

TfrmPurcharQty::TfrmPurcharQty(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("frmPurcharQty"));
    setWindowTitle(QStringLiteral("Input Quantity"));
    m_edit = numberEdit(this);
    m_edit->setText(QStringLiteral("0"));
    // Selecting the "0" lets the first keystroke replace it.
    m_edit->selectAll();
    auto *okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel writes "0" before rejecting, so a caller reading quantity() after a cancel gets "0"
    // and not the half-typed text.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        m_edit->setText(QStringLiteral("0"));
        reject();
    });
}

QString TfrmPurcharQty::quantity() const
{
    return m_edit->text();
}

// Every close passes through here, since QDialog's accept and reject both end in done(). That
// includes Cancel and Escape. A blank box becomes "0" first. An out-of-range amount skips the base
// done(), so even a reject leaves the dialog open with the text selected for retyping.
void TfrmPurcharQty::done(int result)
{
    if (m_edit->text().trimmed().isEmpty())
        m_edit->setText(QStringLiteral("0"));
    // However it closes, the caller takes the box's text.
    if (!StockDocuments::amountInRange(m_price, m_edit->text())) {
        ui().message(StockDocumentTexts::amountTooLarge(m_price, m_edit->text()));
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    TFrm_Base::done(result);
}

TFrm_DanWeiHuanSuan::TFrm_DanWeiHuanSuan(Ui &ui, const QString &baseUnit, const QString &secondUnit,
                                         const QString &rate, QWidget *parent)
    : TFrm_Base(ui, parent), m_rate(rate)
{
    setObjectName(QStringLiteral("Frm_DanWeiHuanSuan"));
    setWindowTitle(QStringLiteral("Change Unit of rate"));
    m_countEdit = numberEdit(this);
    auto *rateEdit = new QLineEdit(rate, this);
    rateEdit->setReadOnly(true);
    m_resultEdit = new QLineEdit(this);
    m_resultEdit->setReadOnly(true);
    auto *okButton = new QPushButton(QStringLiteral("Ok-CR"), this);
    const QString close = QStringLiteral("Close-F12");
    // F12 and its "Close-F12" button both reject. The button is looked up by that same label.
    auto *keys = new DialogKeys(*this, {{Qt::Key_F12, close, 0, false, [this] {
                                             reject();
                                         }}});
    QPushButton *closeButton = keys->button(close);
    // Enter stays Qt's here: like the OK button, the focused button is the default one.
    closeButton->setAutoDefault(true);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(secondUnit, this), 0, 0);
    fields->addWidget(m_countEdit, 0, 1);
    fields->addWidget(rateEdit, 1, 1);
    fields->addWidget(new QLabel(baseUnit, this), 2, 0);
    fields->addWidget(m_resultEdit, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The result box follows each edit. When converted() gives an empty string, the last good
    // result stays on screen.
    connect(m_countEdit, &QLineEdit::textChanged, this, [this](const QString &count) {
        const QString result = converted(m_rate, count);
        if (!result.isEmpty())
            m_resultEdit->setText(result);
    });
    connect(m_countEdit, &QLineEdit::returnPressed, this, [this] { ok(); });
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
}

// Both texts must parse to valid Money. The product is rounded to two places, so rate "2.5" and
// count "3" give "7.50". An invalid product also gives an empty string.
QString TFrm_DanWeiHuanSuan::converted(const QString &rate, const QString &count)
{
    const auto r = Money::parse(rate.trimmed());
    const auto c = Money::parse(count.trimmed());
    if (!r || !c || !r->isValid() || !c->isValid())
        return {};
    const Money product = *r * *c;
    return product.isValid() ? product.rounded(2).toString(2) : QString();
}

void TFrm_DanWeiHuanSuan::ok()
{
    // Only an empty count is refused. Any other text is accepted with whatever the result box
    // holds.
    if (m_countEdit->text().isEmpty()) {
        ui().message(StockDocumentTexts::noNumber());
        return;
    }
    // These are set only on this path, so a rejected dialog leaves both fields empty.
    ResultQty = m_resultEdit->text();
    SecondQty = m_countEdit->text();
    accept();
}
