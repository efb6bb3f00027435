/*
 * Builds the settings dialog over the option file in the program folder. The constructor builds
 * four tab pages of widgets, then load() fills them from the values in effect; values() reads them
 * back. save() checks those values, reports the first problem and moves focus to its field through
 * m_fieldOfKey, and otherwise writes them into a freshly read file and closes the dialog. buildUi
 * fills m_fieldOfKey only after the page builders have assigned the widget pointers it stores. A
 * separate read-only dialog shows a sample receipt with its variables.
 */
#include "core/office/tform_alloption.h"

#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/ui/maskedbox.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the same widget back, so a widget is created, named and stored in
// one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    return named(new QLineEdit(parent), name);
}

// The items are set once here; a value the option file holds outside them is handled by showText.
QComboBox *listBox(QWidget *parent, const char *name, const QStringList &items, bool editable)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

// Shows the text in an editable box, or picks it from a fixed list (added when missing, so a
// value the file holds is shown as it is).
void showText(QComboBox *box, const QString &text)
{
    // An editable box takes any text, even one not among its items, and its list stays as it was.
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    int index = box->findText(text);
    // Example: a fixed port list without "COM7" gets it appended when the file holds COM7; an
    // empty text leaves the index at -1, so the box shows nothing chosen.
    if (index < 0 && !text.isEmpty()) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// The box's text; a box whose edit holds nothing chosen gives an empty text.
QString textOf(const QComboBox *box)
{
    return box->currentText();
}

// Zero-padded to two digits: 1 gives "01" and 20 gives "20", matching the two-character limit set
// on the box's edit.
QStringList posIds()
{
    QStringList ids;
    for (int i = 1; i <= 20; ++i)
        ids << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return ids;
}

// COM1 to COM4 always come first, then each port location the system reports that is not yet
// listed, in the order reported.
QStringList displayPorts()
{
    QStringList ports = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                         QStringLiteral("COM4")};
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        if (!ports.contains(port.systemLocation()))
            ports << port.systemLocation();
    }
    return ports;
}

} // namespace

// The flags leave a title bar with a system menu and a close button and no other title-bar
// buttons. buildUi must run before load, which writes into the widgets buildUi creates.
TForm_AllOption::TForm_AllOption(Ui &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(ui)
{
    setObjectName(QStringLiteral("Form_AllOption"));
    setWindowTitle(QStringLiteral("Settings"));
    buildUi();
    load(OptionValues::inEffect(IniFile::inProgramFolder(optionFileName())));
}

// The index into this list is what load() and values() exchange as GuXian, so the order of the
// entries is what the file stores.
const QStringList &TForm_AllOption::displayTypes()
{
    static const QStringList types = {QStringLiteral("NONE"), QStringLiteral("lONGBAO:IC-851A"),
                                      QStringLiteral("BOSH:BS-D808")};
    return types;
}

// MgeType is the index into this list; showScalePanels treats indexes 1 and 2 as the two 13bit
// types, so reordering the list means changing it too.
const QStringList &TForm_AllOption::scaleTypes()
{
    static const QStringList types = {QStringLiteral("NONE"),
                                      QStringLiteral("13bit Only Total price Barcode"),
                                      QStringLiteral("13bit Only weighing Barcode"),
                                      QStringLiteral("18bit weighing+Total price Barcode"),
                                      QStringLiteral("18bit weighing+price Barcode")};
    return types;
}

// Joins the lines with a newline after each one, the last included.
QString TForm_AllOption::taxHelpText()
{
    const QStringList lines = {
        QStringLiteral("· Tax 1 Name - Enter the name of a sales tax that applies in your area. "),
        QStringLiteral("· Tax 1 Rate - Enter the percentage amount of Tax 1 i.e. a tax of five "
                       "percent is entered as 5.000 not .05. "),
        QStringLiteral("· Tax 2 Name - Enter the name of a second sales tax."),
        QStringLiteral("· Tax 2 Rate - Enter the percentage amount of Tax 2. "),
        QStringLiteral("· Tax 2 Compound - Select this if Tax 1 is included in the calculation of "
                       "Tax 2. Normally sales taxes are not themselves taxable, but there are "
                       "still some areas where merchants are required to do this. "),
        QStringLiteral("· Percentage Add-On Charge Name - Enter the name of a percentage add-on "
                       "fee such as a service charge or commission. "),
        QStringLiteral("· Percentage Add-On Charge Rate - Enter the percentage amount of the "
                       "charge."),
        QStringLiteral("· Percentage Add-On Charge Taxable - Select this if the charge is "
                       "taxable."),
        QStringLiteral("· Taxation Type - Select Tax Inclusive if your taxes are normally "
                       "included in the sticker price and Tax Exclusive if they are not."),
        QStringLiteral("· Tax Registration Number - Enter your tax registration number if you are "
                       "required to print it on your invoices and sales slips."),
    };
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text;
}

void TForm_AllOption::buildUi()
{
    m_menu = named(new QMenuBar(this), "MainMenu1");
    m_menu->addAction(QStringLiteral("Exit"), this, &QDialog::reject);
    m_menu->addAction(QStringLiteral("Help"), this, &TForm_AllOption::showReceiptHelp);

    m_pages = named(new QTabWidget(this), "PageControl1");
    // showPage and currentPage cast between Page and the tab index, so the tabs must be added in
    // the Page order.
    m_pages->addTab(buildHardPage(), QStringLiteral("Hard Settings"));
    m_pages->addTab(buildBackupPage(), QStringLiteral("Backup path Settings"));
    m_pages->addTab(buildScalePage(), QStringLiteral("Electronic-scale"));
    m_pages->addTab(buildTaxPage(), QStringLiteral("Taxes"));
    m_pages->setCurrentIndex(0);

    m_saveButton = named(new QPushButton(QStringLiteral("&Save"), this), "SpeedButton1");
    m_cancelButton = named(new QPushButton(QStringLiteral("&Cancel"), this), "SpeedButton2");
    connect(m_saveButton, &QPushButton::clicked, this, &TForm_AllOption::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menu);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // The keys a problem from check() may name, mapped to the widgets focusField selects. Entry i
    // names m_positionEdits[i] as built on the scale page; the object names there differ from
    // these keys in case only (Pd1, Pr1).
    const std::array<const char *, 11> positionKeys = {"Biaoshi", "pd1", "pd2", "pr1", "pr2", "pr3",
                                                       "pr4",     "by1", "by2", "by3", "by4"};
    for (std::size_t i = 0; i < positionKeys.size(); ++i)
        m_fieldOfKey.insert(QLatin1String(positionKeys[i]), m_positionEdits[i]);
    // Keys number the taxes from 1: Tax1Name and Tax1Rate up to Tax3Name and Tax3Rate.
    for (std::size_t i = 0; i < 3; ++i) {
        m_fieldOfKey.insert(QStringLiteral("Tax%1Name").arg(i + 1), m_taxNameEdits[i]);
        m_fieldOfKey.insert(QStringLiteral("Tax%1Rate").arg(i + 1), m_taxRateEdits[i]);
    }
    m_fieldOfKey.insert(QStringLiteral("HuiZKED"), m_huiZKEdit);
    m_fieldOfKey.insert(QStringLiteral("XiaoShuWei"), m_decimalsBox);
    m_fieldOfKey.insert(QStringLiteral("OutMonery"), m_drawerEdit);
    m_fieldOfKey.insert(QStringLiteral("CutPage"), m_cutterEdit);
    m_fieldOfKey.insert(QStringLiteral("PrintPort"), m_printerBox);
    m_fieldOfKey.insert(QStringLiteral("GuXianPort"), m_displayPortBox);
    m_fieldOfKey.insert(QStringLiteral("backpath"), m_backupPathEdit);
    m_fieldOfKey.insert(QStringLiteral("ComputerMark"), m_posIdBox);
    m_fieldOfKey.insert(QStringLiteral("TaxNumber"), m_taxNumberEdit);
}

QWidget *TForm_AllOption::buildHardPage()
{
    auto *page = named(new QWidget, "TabSheet1");

    auto *general = named(new QGroupBox(QStringLiteral("General"), page), "GroupBox1");
    m_frontRBox =
        named(new QCheckBox(QStringLiteral("Pos discount available"), general), "CheckBox1");
    m_printBox = named(new QCheckBox(QStringLiteral("Pos Not print"), general), "CheckBox2");
    m_huiZKBox =
        named(new QCheckBox(QStringLiteral("All merchandise discount for Member"), general),
              "HuizkCheck");
    m_huiZKEdit = lineEdit(general, "HuiZKEdit");
    m_huiZKEdit->setText(QStringLiteral("1"));
    m_huiZKEdit->setToolTip(QStringLiteral("(Example:0.8 is eight Dsit)"));
    // Accepts only digits and dots, empty included; the form of the number is not tested here.
    m_huiZKEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]*")), m_huiZKEdit));
    m_decimalsBox =
        listBox(general, "cboXiaoShuWei", {QStringLiteral("1"), QStringLiteral("2")}, true);
    // Editable, but only the digits 1 and 2 can be typed; an empty text passes too.
    m_decimalsBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[12]*")), m_decimalsBox));
    auto *generalGrid = new QGridLayout(general);
    generalGrid->addWidget(m_frontRBox, 0, 0, 1, 3);
    generalGrid->addWidget(m_printBox, 1, 0, 1, 3);
    generalGrid->addWidget(m_huiZKBox, 2, 0);
    generalGrid->addWidget(new QLabel(QStringLiteral("discount:"), general), 2, 1);
    generalGrid->addWidget(m_huiZKEdit, 2, 2);
    generalGrid->addWidget(new QLabel(QStringLiteral("Print Decimals:"), general), 3, 0);
    generalGrid->addWidget(m_decimalsBox, 3, 1, 1, 2);

    auto *devices = named(new QGroupBox(page), "GroupBox2");
    m_drawerEdit = lineEdit(devices, "Edit1");
    m_cutterEdit = lineEdit(devices, "Edit2");
    m_drawerDefaultButton = named(new QPushButton(QStringLiteral("Default"), devices), "Button1");
    m_cutterDefaultButton = named(new QPushButton(QStringLiteral("Default"), devices), "Button2");
    connect(m_drawerDefaultButton, &QPushButton::clicked, this,
            [this] { m_drawerEdit->setText(OptionValues::drawerDefault()); });
    connect(m_cutterDefaultButton, &QPushButton::clicked, this,
            [this] { m_cutterEdit->setText(OptionValues::cutterDefault()); });
    // Editable, listing the printers Qt reports. editTextChanged fires on each keystroke as well
    // as on a pick, and printerChosen reacts to one exact name only.
    m_printerBox = listBox(devices, "PrintPort", QPrinterInfo::availablePrinterNames(), true);
    connect(m_printerBox, &QComboBox::editTextChanged, this, &TForm_AllOption::printerChosen);
    // Not editable, so its index always stands for an entry of displayTypes(), or -1.
    m_displayTypeBox = listBox(devices, "GuXianComboBox", displayTypes(), false);
    m_displayPortBox = listBox(devices, "GuXianPort", displayPorts(), false);
    auto *deviceGrid = new QGridLayout(devices);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Cash Drawer"), devices), 0, 0);
    deviceGrid->addWidget(m_drawerEdit, 0, 1);
    deviceGrid->addWidget(m_drawerDefaultButton, 0, 2);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Cutter Command:"), devices), 1, 0);
    deviceGrid->addWidget(m_cutterEdit, 1, 1);
    deviceGrid->addWidget(m_cutterDefaultButton, 1, 2);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Printer Driver"), devices), 2, 0);
    deviceGrid->addWidget(m_printerBox, 2, 1, 1, 2);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Pole Display:"), devices), 3, 0);
    deviceGrid->addWidget(m_displayTypeBox, 3, 1, 1, 2);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Dispaly Port:"), devices), 4, 0);
    deviceGrid->addWidget(m_displayPortBox, 4, 1, 1, 2);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(general);
    layout->addWidget(devices);
    layout->addStretch();
    return page;
}

QWidget *TForm_AllOption::buildBackupPage()
{
    auto *page = named(new QWidget, "TabSheet2");
    m_backupPathEdit = lineEdit(page, "backpath");
    m_backupPathButton = named(new QPushButton(QStringLiteral(".."), page), "SpeedButton3");
    connect(m_backupPathButton, &QPushButton::clicked, this, &TForm_AllOption::chooseBackupFolder);
    auto *path = new QHBoxLayout;
    path->addWidget(new QLabel(QStringLiteral("Backup Path:"), page));
    path->addWidget(m_backupPathEdit, 1);
    path->addWidget(m_backupPathButton);

    auto *other = named(new QGroupBox(QStringLiteral("Other Settings"), page), "GroupBox3");
    m_posIdBox = listBox(other, "cboPosId", posIds(), true);
    m_posIdBox->lineEdit()->setMaxLength(2);
    auto *otherRow = new QHBoxLayout(other);
    otherRow->addWidget(new QLabel(QStringLiteral("POS ID"), other));
    otherRow->addWidget(m_posIdBox, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(path);
    layout->addWidget(other);
    layout->addStretch();
    return page;
}

QWidget *TForm_AllOption::buildScalePage()
{
    auto *page = named(new QWidget, "TabSheet3");
    // Shows or hides the second-value panels as the label type changes.
    m_scaleTypeBox = listBox(page, "cboMetiage", scaleTypes(), false);
    connect(m_scaleTypeBox, &QComboBox::currentIndexChanged, this,
            &TForm_AllOption::showScalePanels);

    // Object names of the eleven position edits; index i here is index i in m_positionEdits and in
    // buildUi's key list.
    const std::array<const char *, 11> names = {"Biaoshi", "Pd1", "pd2", "Pr1", "pr2", "pr3",
                                                "pr4",     "by1", "by2", "by3", "by4"};
    for (std::size_t i = 0; i < names.size(); ++i)
        m_positionEdits[i] = lineEdit(page, names[i]);

    auto *grid = new QGridLayout;
    // Puts edits first and first + 1 side by side with a caption and a dash, and gives both to
    // owner, so the edits inside a panel hide along with it.
    const auto pair = [&](QGridLayout *into, int row, const QString &caption, std::size_t first,
                          QWidget *owner) {
        m_positionEdits[first]->setParent(owner);
        m_positionEdits[first + 1]->setParent(owner);
        into->addWidget(new QLabel(caption, owner), row, 0);
        into->addWidget(m_positionEdits[first], row, 1);
        into->addWidget(new QLabel(QStringLiteral("-"), owner), row, 2);
        into->addWidget(m_positionEdits[first + 1], row, 3);
    };
    grid->addWidget(new QLabel(QStringLiteral("Sign:"), page), 0, 0);
    grid->addWidget(m_positionEdits[0], 0, 1);
    // Edits 1 and 2 hold the code span, 3 and 4 the value, 5 and 6 the decimals; 7 to 10 sit in
    // the two panels below.
    pair(grid, 1, QStringLiteral("Code"), 1, page);
    pair(grid, 2, QStringLiteral("Value"), 3, page);
    pair(grid, 3, QStringLiteral("Decimals"), 5, page);

    m_panel8 = named(new QWidget(page), "Panel8");
    auto *panel8 = new QGridLayout(m_panel8);
    panel8->setContentsMargins(0, 0, 0, 0);
    pair(panel8, 0, QStringLiteral("Second value"), 7, m_panel8);
    m_panel9 = named(new QWidget(page), "Panel9");
    auto *panel9 = new QGridLayout(m_panel9);
    panel9->setContentsMargins(0, 0, 0, 0);
    pair(panel9, 0, QStringLiteral("Second decimals"), 9, m_panel9);

    auto *example = named(new QLabel(QStringLiteral("Example (13 digits): 22 000123 01 25 0 — "
                                                    "sign 22, code in positions 3 to 8, value "
                                                    "01 in positions 9 and 10, decimals 25 in "
                                                    "positions 11 and 12, a check digit last."),
                                     page),
                          "Label20");
    example->setWordWrap(true);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_scaleTypeBox);
    layout->addLayout(grid);
    layout->addWidget(m_panel8);
    layout->addWidget(m_panel9);
    layout->addWidget(example);
    layout->addStretch();
    return page;
}

QWidget *TForm_AllOption::buildTaxPage()
{
    auto *page = named(new QWidget, "TabSheet4");
    const std::array<const char *, 3> nameEdits = {"edtTax1", "edtTax2", "edtTax3"};
    const std::array<const char *, 3> rateEdits = {"edtRate1", "edtRate2", "edtRate3"};
    for (std::size_t i = 0; i < 3; ++i) {
        m_taxNameEdits[i] = lineEdit(page, nameEdits[i]);
        m_taxRateEdits[i] = lineEdit(page, rateEdits[i]);
        // The three rate edits share the mask "00.000", the form the tax help gives for a rate,
        // such as 5.000.
        setMaskedInput(*m_taxRateEdits[i], QStringLiteral("00.000"));
    }
    m_compoundBox = named(new QCheckBox(QStringLiteral("Compound"), page), "ckCompound");

    auto *taxes = new QGridLayout;
    taxes->addWidget(new QLabel(QStringLiteral("Name"), page), 0, 1);
    taxes->addWidget(new QLabel(QStringLiteral("Rate"), page), 0, 2);
    taxes->addWidget(new QLabel(QStringLiteral("Tax 1"), page), 1, 0);
    taxes->addWidget(m_taxNameEdits[0], 1, 1);
    taxes->addWidget(m_taxRateEdits[0], 1, 2);
    taxes->addWidget(new QLabel(QStringLiteral("Tax 2"), page), 2, 0);
    taxes->addWidget(m_taxNameEdits[1], 2, 1);
    taxes->addWidget(m_taxRateEdits[1], 2, 2);
    taxes->addWidget(m_compoundBox, 2, 3);

    auto *addOn =
        named(new QGroupBox(QStringLiteral("Percentage Add-On Charge"), page), "GroupBox4");
    // The third name and rate edits belong to the add-on group: the third tax slot is the
    // percentage add-on charge, kept as Tax3Name and Tax3Rate.
    m_taxNameEdits[2]->setParent(addOn);
    m_taxRateEdits[2]->setParent(addOn);
    m_tax3ableBox = named(new QCheckBox(QStringLiteral("Taxable"), addOn), "ckTax3able");
    auto *addOnRow = new QHBoxLayout(addOn);
    addOnRow->addWidget(m_taxNameEdits[2], 1);
    addOnRow->addWidget(m_taxRateEdits[2]);
    addOnRow->addWidget(m_tax3ableBox);

    m_exclusiveButton =
        named(new QRadioButton(QStringLiteral("Tax Exclusive(Norh America)"), page), "rbTaxType1");
    m_inclusiveButton =
        named(new QRadioButton(QStringLiteral("Tax Inclusive(Europ,Pacific)"), page), "rbTaxType2");
    m_inclusiveButton->setChecked(true);
    m_taxNumberEdit = lineEdit(page, "edtTaxNumber");
    m_taxHelpButton = named(new QPushButton(QStringLiteral("?"), page), "SpeedButton4");
    // The help text goes through the same message call as every other notice of the dialog.
    connect(m_taxHelpButton, &QPushButton::clicked, this, [this] { m_ui.message(taxHelpText()); });

    auto *number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("Tax Registration Number"), page));
    number->addWidget(m_taxNumberEdit, 1);
    number->addWidget(m_taxHelpButton);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(taxes);
    layout->addWidget(addOn);
    layout->addWidget(m_exclusiveButton);
    layout->addWidget(m_inclusiveButton);
    layout->addLayout(number);
    layout->addStretch();
    return page;
}

// Writes every widget from v. The printer box is filled under a signal blocker, and
// showScalePanels runs last, once the label type index is in place.
void TForm_AllOption::load(const OptionValues &v)
{
    m_frontRBox->setChecked(v.FrontR);
    m_printBox->setChecked(v.Print);
    showText(m_decimalsBox, v.XiaoShuWei);
    m_drawerEdit->setText(v.OutMonery);
    m_cutterEdit->setText(v.CutPage);
    {
        // Loading is not choosing: the driver tip is for what the user picks or types.
        const QSignalBlocker quiet(m_printerBox);
        showText(m_printerBox, v.PrintPort);
    }
    m_displayTypeBox->setCurrentIndex(v.GuXian);
    showText(m_displayPortBox, v.GuXianPort);
    m_backupPathEdit->setText(v.backpath);
    m_huiZKBox->setChecked(v.HuiZKCK);
    m_huiZKEdit->setText(v.HuiZKED);
    // An out-of-range MgeType is shown as no type, index -1, which values() then returns as -1.
    m_scaleTypeBox->setCurrentIndex(
        v.MgeType >= 0 && v.MgeType < m_scaleTypeBox->count() ? v.MgeType : -1);
    for (std::size_t i = 0; i < v.positions.size(); ++i)
        m_positionEdits[i]->setText(v.positions[i]);
    for (std::size_t i = 0; i < 3; ++i) {
        m_taxNameEdits[i]->setText(v.taxNames[i]);
        m_taxRateEdits[i]->setText(v.taxRates[i]);
    }
    m_taxNumberEdit->setText(v.TaxNumber);
    // Both buttons are set because a checked auto-exclusive radio button ignores
    // setChecked(false); only checking the other button clears it.
    m_inclusiveButton->setChecked(v.taxInclusive);
    m_exclusiveButton->setChecked(!v.taxInclusive);
    m_compoundBox->setChecked(v.TaxCompound);
    m_tax3ableBox->setChecked(v.Tax3able);
    showText(m_posIdBox, v.ComputerMark);
    // Called directly, since setting the index the box already has emits no signal.
    showScalePanels();
}

// The mirror of load(): each widget is read back into a fresh OptionValues.
OptionValues TForm_AllOption::values() const
{
    OptionValues v;
    v.FrontR = m_frontRBox->isChecked();
    v.Print = m_printBox->isChecked();
    v.XiaoShuWei = textOf(m_decimalsBox);
    v.OutMonery = m_drawerEdit->text();
    v.CutPage = m_cutterEdit->text();
    v.PrintPort = textOf(m_printerBox);
    // Both the display type and the scale type go back as list indexes, -1 when nothing is chosen.
    v.GuXian = m_displayTypeBox->currentIndex();
    v.GuXianPort = textOf(m_displayPortBox);
    v.backpath = m_backupPathEdit->text();
    v.HuiZKCK = m_huiZKBox->isChecked();
    v.HuiZKED = m_huiZKEdit->text();
    v.MgeType = m_scaleTypeBox->currentIndex();
    for (std::size_t i = 0; i < v.positions.size(); ++i)
        v.positions[i] = m_positionEdits[i]->text();
    for (std::size_t i = 0; i < 3; ++i) {
        v.taxNames[i] = m_taxNameEdits[i]->text();
        v.taxRates[i] = m_taxRateEdits[i]->text();
    }
    v.TaxNumber = m_taxNumberEdit->text();
    v.taxInclusive = m_inclusiveButton->isChecked();
    v.TaxCompound = m_compoundBox->isChecked();
    v.Tax3able = m_tax3ableBox->isChecked();
    v.ComputerMark = textOf(m_posIdBox);
    return v;
}

// The check runs before any file is read. On a failed check or a failed write it returns false and
// the dialog stays open; on success it reports, then accepts.
bool TForm_AllOption::save()
{
    const OptionValues v = values();
    if (const auto problem = v.check()) {
        m_ui.message(problem->text, QString(), Ui::Icon::Warning);
        focusField(problem->key);
        return false;
    }
    // Read anew: the sale screen and other windows write keys of their own meanwhile.
    IniFile ini = IniFile::inProgramFolder(optionFileName());
    if (Status saved = v.save(ini); !saved.ok()) {
        m_ui.message(saved.error(), QString(), Ui::Icon::Critical);
        return false;
    }
    m_ui.message(QStringLiteral("Save Ok!"));
    accept();
    return true;
}

// A key not in the map is ignored. The loop finds the tab whose page contains the widget, through
// any group boxes between, so a field on a hidden tab is brought into view before it takes focus.
void TForm_AllOption::focusField(const QString &key)
{
    QWidget *field = m_fieldOfKey.value(key);
    if (!field)
        return;
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->widget(i)->isAncestorOf(field))
            m_pages->setCurrentIndex(i);
    }
    field->setFocus();
}

void TForm_AllOption::showPage(Page page)
{
    m_pages->setCurrentIndex(int(page));
}

TForm_AllOption::Page TForm_AllOption::currentPage() const
{
    return Page(m_pages->currentIndex());
}

// Indexes 1 and 2 are the two 13bit types. Example: index 3, an 18bit type, shows both panels;
// index 0 (NONE) and -1 also show them.
void TForm_AllOption::showScalePanels()
{
    // The 13-digit labels have no second value.
    const int type = m_scaleTypeBox->currentIndex();
    const bool thirteen = type == 1 || type == 2;
    m_panel8->setVisible(!thirteen);
    m_panel9->setVisible(!thirteen);
}

// Compared as the whole text, so the tip appears as soon as the text equals that name, picked or
// typed; load() blocks the signal, so a stored value does not raise it.
void TForm_AllOption::printerChosen(const QString &name)
{
    if (name == QLatin1String("Windows drives"))
        m_ui.message(windowsDriverTip());
}

// Starts the folder chooser at the typed path, or at the default backup folder when the edit is
// blank; an empty answer leaves the edit as it was.
void TForm_AllOption::chooseBackupFolder()
{
    const QString current = m_backupPathEdit->text().trimmed();
    const QString start = current.isEmpty() ? OptionValues::defaultBackupFolder() : current;
    const QString chosen = m_ui.existingFolder(QStringLiteral("Backup Path:"), start);
    if (!chosen.isEmpty())
        m_backupPathEdit->setText(chosen);
}

void TForm_AllOption::showReceiptHelp()
{
    TForm_OptionHelp help(this);
    m_ui.runModal(help);
}

TForm_OptionHelp::TForm_OptionHelp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form_OptionHelp"));
    setWindowTitle(QStringLiteral("Small Ticket help"));
    m_memo = named(new QPlainTextEdit(this), "Memo1");
    m_memo->setReadOnly(true);
    // The sample receipt is laid out in columns of characters, as the printer prints them.
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setPlainText(lines().join(u'\n'));
    // Sizes the memo so every sample line fits unwrapped: the widest line's advance, plus the
    // document margin and frame on both sides, plus a scroll bar's width. With 26 lines the height
    // allows 27 line spacings plus the same margins.
    const QFontMetrics letters(m_memo->font());
    int widest = 0;
    for (const QString &line : lines())
        widest = qMax(widest, letters.horizontalAdvance(line));
    const int around = 2 * (int(m_memo->document()->documentMargin()) + m_memo->frameWidth());
    m_memo->setMinimumSize(widest + around +
                               style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_memo),
                           letters.lineSpacing() * int(lines().size() + 1) + around);
    auto *close = named(new QPushButton(QStringLiteral("Close"), this), "Button1");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
}

// Built once; the same list feeds the memo's text and its measured size, so the two stay in step.
const QStringList &TForm_OptionHelp::lines()
{
    static const QStringList text = {
        QStringLiteral("Ticket Title:"),
        QStringLiteral("DateTime:[DATE]"),
        QStringLiteral("Operator:[YUAN]"),
        QStringLiteral("============================================="),
        QStringLiteral("Name           Quantity     Price     Total"),
        QString(),
        QStringLiteral("Ticket Body:"),
        QStringLiteral("[PM]            [SL]       [DJ]       [JE]"),
        QString(),
        QStringLiteral("Ticket Footer:"),
        QStringLiteral("============================================="),
        QStringLiteral("TOTAL:[H]"),
        QStringLiteral("TANDERED:[S]    CHANGE:[L]"),
        QStringLiteral("     THANG YOU"),
        QStringLiteral("   Welcome again next!"),
        QStringLiteral("-------------------------------------------------------------------"),
        QStringLiteral("remark:"),
        QStringLiteral("[DATE]Print DateTime field"),
        QStringLiteral("[YUAN]Print Operator field"),
        QStringLiteral("[PM]Print Produce name field"),
        QStringLiteral("[SL]Print Quantity field"),
        QStringLiteral("[DJ]Print Price field"),
        QStringLiteral("[JE]Print total field"),
        QStringLiteral("[H]Total"),
        QStringLiteral("[S]Tandered"),
        QStringLiteral("[L]Change"),
    };
    return text;
}

// The memo's text as shown, the sample lines joined with newlines.
QString TForm_OptionHelp::memoText() const
{
    return m_memo->toPlainText();
}
