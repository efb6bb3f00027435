/*
 * A modal keypad. Each digit or point button appends its caption to a display box, DEL drops the
 * last character, and OK or Cancel set Accepted before closing the dialog. fillFromPad runs one
 * keypad and copies number() into the target only when Accepted is true.
 */
#include "sales/ui/tfrmpad.h"

#include "core/ui/ui.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmPad::TfrmPad(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("frmPad"));
    setWindowTitle(QStringLiteral("Enter the Amount"));
    buildUi();
}

void TfrmPad::buildUi()
{
    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(QStringLiteral("edtNumber"));
    // Disabled, the display takes no typing or pasting; only the buttons below change it.
    m_numberEdit->setEnabled(false);
    m_numberEdit->setAlignment(Qt::AlignRight);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(6);
    grid->addWidget(m_numberEdit, 0, 0, 1, 3);

    const QStringList keys = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("0"), QStringLiteral(".")};
    // The keys go three to a row, starting at row 1. "7" (i=0) lands at row 1, column 0; "0" (i=9)
    // at row 4, column 0; "." (i=10) at row 4, column 1. That leaves column 2 of row 4 to DEL.
    for (int i = 0; i < keys.size(); ++i) {
        auto *button = new QPushButton(keys.at(i), this);
        button->setMinimumSize(56, 44);
        // The lambda captures the button itself, so keyClicked appends that button's own caption.
        connect(button, &QPushButton::clicked, this, [this, button] { keyClicked(*button); });
        grid->addWidget(button, 1 + i / 3, i % 3);
        m_keyButtons.append(button);
    }
    m_deleteButton = new QPushButton(QStringLiteral("&DEL"), this);
    m_deleteButton->setMinimumSize(56, 44);
    grid->addWidget(m_deleteButton, 4, 2);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    grid->addWidget(m_cancelButton, 5, 0, 1, 2);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    grid->addWidget(m_okButton, 5, 2);

    connect(m_deleteButton, &QPushButton::clicked, this, &TfrmPad::deleteClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        Accepted = false;
        reject();
    });
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        Accepted = true;
        accept();
    });
}

QString TfrmPad::number() const
{
    return m_numberEdit->text();
}

void TfrmPad::keyClicked(const QPushButton &button)
{
    m_numberEdit->setText(m_numberEdit->text() + button.text());
}

void TfrmPad::deleteClicked()
{
    QString text = m_numberEdit->text();
    // DEL on an empty display does nothing.
    if (!text.isEmpty()) {
        text.chop(1);
        m_numberEdit->setText(text);
    }
}

bool fillFromPad(Ui &ui, QLineEdit &target, QWidget *parent)
{
    TfrmPad pad(ui, parent);
    ui.runModal(pad);
    // Any close other than OK leaves Accepted false, so the target keeps its text.
    if (!pad.Accepted)
        return false;
    target.setText(pad.number());
    return true;
}
