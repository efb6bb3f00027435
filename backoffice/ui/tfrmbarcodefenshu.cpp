/*
 * Asks for the number of copies and which optional lines a label carries. The four check boxes
 * start from the option file and are written back when Print is pressed. The caller reads
 * copiesText and lines after the dialog is accepted, and print is the only path to accept because
 * reject does nothing.
 */
#include "backoffice/ui/tfrmbarcodefenshu.h"

#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/ui/ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmBarcodeFenshu::TFrmBarcodeFenshu(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("FrmBarcodeFenshu"));
    setWindowTitle(QStringLiteral("Print"));
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar but gives it no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildUi();
    // The order matters: "VIP PRICE" checks "PRICE" as it is set.
    m_priceBox->setChecked(readOptionBool(Opt::LabelPrice));
    m_memberPriceBox->setChecked(readOptionBool(Opt::LabelMebprice));
    m_specBox->setChecked(readOptionBool(Opt::Labelguige));
    m_titleBox->setChecked(readOptionBool(Opt::LabelShopName));
}

void TFrmBarcodeFenshu::buildUi()
{
    // Copies start at "1"; the box takes any text, and the caller checks that it is a whole
    // number.
    m_copiesEdit = new QLineEdit(QStringLiteral("1"), this);
    m_copiesEdit->setObjectName(QStringLiteral("edtFenshu"));
    m_priceBox = new QCheckBox(QStringLiteral("PRICE"), this);
    m_priceBox->setObjectName(QStringLiteral("chkPrice"));
    m_memberPriceBox = new QCheckBox(QStringLiteral("VIP PRICE"), this);
    m_memberPriceBox->setObjectName(QStringLiteral("chkMebprice"));
    m_titleBox = new QCheckBox(QStringLiteral("TITEL"), this);
    m_titleBox->setObjectName(QStringLiteral("chkShopName"));
    m_specBox = new QCheckBox(QStringLiteral("SPEC"), this);
    m_specBox->setObjectName(QStringLiteral("chkGuige"));
    m_printButton = new QPushButton(QStringLiteral("Print"), this);
    m_printButton->setObjectName(QStringLiteral("btnPrint"));
    m_printButton->setDefault(true);
    // Checking VIP PRICE also checks PRICE; unchecking it leaves PRICE as it is, and PRICE can be
    // unchecked while VIP PRICE stays checked.
    connect(m_memberPriceBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            m_priceBox->setChecked(true);
    });
    connect(m_printButton, &QPushButton::clicked, this, [this] { print(); });

    auto *copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Copys"), this));
    copies->addWidget(m_copiesEdit);
    auto *group = new QGroupBox(QStringLiteral("Optional Print"), this);
    auto *boxes = new QVBoxLayout(group);
    for (QCheckBox *box : {m_priceBox, m_memberPriceBox, m_titleBox, m_specBox})
        boxes->addWidget(box);
    auto *main = new QVBoxLayout(this);
    main->addLayout(copies);
    main->addWidget(group);
    main->addWidget(m_printButton, 0, Qt::AlignRight);
}

QString TFrmBarcodeFenshu::copiesText() const
{
    return m_copiesEdit->text();
}

LabelOptions TFrmBarcodeFenshu::lines() const
{
    LabelOptions options;
    options.showPrice = m_priceBox->isChecked();
    options.showMemberPrice = m_memberPriceBox->isChecked();
    options.showSpec = m_specBox->isChecked();
    options.showTitle = m_titleBox->isChecked();
    return options;
}

// Writes each box as "1" or "0" under its option key, then saves the file only if all four were
// set. Whatever the outcome, the dialog is accepted.
void TFrmBarcodeFenshu::print()
{
    IniFile ini = IniFile::inProgramFolder(optionFileName());
    const auto flag = [](const QCheckBox *box) {
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    Status written;
    for (const auto &[key, box] :
         {std::pair{&Opt::LabelPrice, m_priceBox}, std::pair{&Opt::LabelMebprice, m_memberPriceBox},
          std::pair{&Opt::Labelguige, m_specBox}, std::pair{&Opt::LabelShopName, m_titleBox}}) {
        // Once a write fails the remaining writes are skipped, so `written` holds the first error.
        if (written.ok())
            written = ini.setString(key->sectionName(), key->keyName(), flag(box));
    }
    if (written.ok())
        written = ini.save();
    // The labels print all the same; only the choice is not remembered.
    if (!written.ok())
        ui().message(written.error(), {}, Ui::Icon::Warning);
    accept();
}

// With nothing here, exec returns Accepted only through print.
void TFrmBarcodeFenshu::reject()
{
    // Esc and the window manager's close do not leave: "Print" is the only way out.
}
