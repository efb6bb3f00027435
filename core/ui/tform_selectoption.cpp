/*
 * Two DateBox pickers, both set to today and shown in the caller's short date format. OK commits
 * both pickers, writes their dates as text with the C locale, sets ModalOk and accepts. Cancel and
 * the close button write nothing. The dialog is centred on its owner the first time it is shown.
 */
#include "core/ui/tform_selectoption.h"

#include "core/ui/datebox.h"
#include "core/ui/tfrm_base.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TForm_selectOption::TForm_selectOption(const QString &shortDateFmt, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_shortDateFmt(shortDateFmt)
{
    setWindowTitle(QStringLiteral("Filter"));
    buildUi();
}

void TForm_selectOption::buildUi()
{
    const auto makePicker = [this](const char *name) {
        auto *picker = new DateBox(nullptr, this);
        picker->setObjectName(QString::fromLatin1(name));
        // Both pickers display dates in the same format the result texts use.
        picker->setFormat(m_shortDateFmt);
        picker->setDate(QDate::currentDate());
        return picker;
    };
    m_fromDateEdit = makePicker("DateTimePicker1");
    m_toDateEdit = makePicker("DateTimePicker2");

    m_okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                 QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, OK is what Enter presses anywhere in the dialog.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                     QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("BitBtn2"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("From date"), this), 0, 0);
    fields->addWidget(m_fromDateEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("To date"), this), 1, 0);
    fields->addWidget(m_toDateEdit, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, which matches the fixed-size window
    // hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_okButton, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_selectOption::okClicked()
{
    // If a picker cannot commit its typed text, the dialog stays open. Because of the
    // short-circuit, the to-date is not committed when the from-date fails.
    if (!m_fromDateEdit->commit() || !m_toDateEdit->commit())
        return;
    // The C locale keeps month and day names in the texts the same on any system locale.
    const QLocale c = QLocale::c();
    FromDateText = c.toString(m_fromDateEdit->date(), m_shortDateFmt);
    ToDateText = c.toString(m_toDateEdit->date(), m_shortDateFmt);
    ModalOk = QStringLiteral("OK");
    accept();
}

void TForm_selectOption::showEvent(QShowEvent *event)
{
    // The dialog is centred only once; later shows keep any position the user moved it to.
    if (!m_placed) {
        m_placed = true;
        centreOnOwner(*this);
    }
    QDialog::showEvent(event);
}
