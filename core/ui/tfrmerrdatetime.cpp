/*
 * Warns that the system date stands before the last sale and shows both dates. It offers two ways
 * out: typing the confirmation code shown in the dialog and continuing, which gives Accepted, or
 * "&Exit system", which gives ExitSystem. Every other way to close is blocked. reject() does
 * nothing, and closeEvent ignores every close until one of the two buttons has set m_closing, so
 * the caller only ever sees one of these two results.
 */
#include "core/ui/tfrmerrdatetime.h"

#include "core/ui/ui.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmErrDateTime::TfrmErrDateTime(Ui &ui, const QString &lastSaleDate, const QString &systemDate,
                                 QWidget *parent)
    : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("frmErrDateTime"));
    setWindowTitle(QStringLiteral("Date Error,Tillora"));
    // CustomizeWindowHint with only the title hint leaves the title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *layout = new QVBoxLayout(this);
    auto *warning = new QLabel(QStringLiteral("Warning!system date is error!"), this);
    QFont big = warning->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    warning->setFont(big);
    warning->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(warning);

    auto *dates = new QGridLayout;
    auto *saleDate = new QLabel(lastSaleDate, this);
    saleDate->setObjectName(QStringLiteral("lblSaleDate"));
    auto *sysDate = new QLabel(systemDate, this);
    sysDate->setObjectName(QStringLiteral("lblSystemDate"));
    dates->addWidget(new QLabel(QStringLiteral("Last Sale Date:"), this), 0, 0);
    dates->addWidget(saleDate, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("System Time Now:"), this), 1, 0);
    dates->addWidget(sysDate, 1, 1);
    layout->addLayout(dates);

    layout->addWidget(new QLabel(
        QStringLiteral("1.If you want to continue to use, but overlooked errors"), this));
    // The code the user must type is shown right in this label.
    layout->addWidget(new QLabel(QStringLiteral("Please Input code:") + confirmationCode(), this));
    layout->addWidget(new QLabel(
        QStringLiteral("2. if you wish to Modify System Time, First exit system and to"), this));
    layout->addWidget(new QLabel(QStringLiteral("click on the task bar clock."), this));
    layout->addWidget(new QLabel(QStringLiteral("(Wrong reasons: the date go backsliding)"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("Recommendations: exit system and Modify time"), this));

    auto *codeRow = new QHBoxLayout;
    m_codeEdit = new QLineEdit(this);
    m_codeEdit->setObjectName(QStringLiteral("edtCheckNumber"));
    m_codeEdit->setMaxLength(40);
    codeRow->addWidget(new QLabel(QStringLiteral("Code:"), this));
    codeRow->addWidget(m_codeEdit, 1);
    layout->addLayout(codeRow);

    auto *buttons = new QHBoxLayout;
    m_continueButton = new QPushButton(QStringLiteral("&Continue"), this);
    m_continueButton->setObjectName(QStringLiteral("Button1"));
    m_exitButton = new QPushButton(QStringLiteral("&Exit system"), this);
    m_exitButton->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(m_continueButton);
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);

    connect(m_continueButton, &QPushButton::clicked, this, &TfrmErrDateTime::continueClicked);
    // Enter in the code edit runs the same check as the Continue button.
    connect(m_codeEdit, &QLineEdit::returnPressed, this, &TfrmErrDateTime::continueClicked);
    connect(m_exitButton, &QPushButton::clicked, this, [this] {
        // m_closing is set before done(), so closeEvent lets the dialog go instead of ignoring the
        // close.
        m_closing = true;
        done(ExitSystem);
    });
}

void TfrmErrDateTime::continueClicked()
{
    // The comparison is exact, with no trimming, so an empty edit or extra spaces count as wrong.
    if (m_codeEdit->text() != confirmationCode()) {
        ui().message(QStringLiteral("Code is Wrong!"), windowTitle(), Ui::Icon::Warning);
        m_codeEdit->setFocus();
        return;
    }
    m_closing = true;
    accept();
}

// The empty body makes Escape and any other reject request leave the dialog open.
void TfrmErrDateTime::reject()
{}

void TfrmErrDateTime::closeEvent(QCloseEvent *event)
{
    // A close from the title bar or the system (for example Alt+F4) is ignored until a button has
    // set m_closing.
    if (!m_closing)
        event->ignore();
    else
        TFrm_Base::closeEvent(event);
}
