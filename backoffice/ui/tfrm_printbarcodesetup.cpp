/*
 * Builds the label layout settings dialog and moves its values between the option file and the
 * widgets. buildUi registers each editable field through addField, which pairs an OptionKey with a
 * line edit (for the type, font and size, the combo box's own line edit), so m_fields is the one
 * list that the constructor reads into, save writes out and restoreDefaults resets. fieldOf
 * matches a field by the key's address, so only the very OptionKey objects given to addField are
 * found. save stops at the first failure and shows it; only a full save reports success and closes
 * the dialog.
 */
#include "backoffice/ui/tfrm_printbarcodesetup.h"

#include "backoffice/labels/labelsymbology.h"
#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/ui/ui.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each caption is a new parentless label; the layout it is added to reparents it into the group
// box.
QLabel *caption(const char *text)
{
    return new QLabel(QString::fromUtf8(text));
}

} // namespace

TFrm_PrintBarcodeSetup::TFrm_PrintBarcodeSetup(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("Frm_PrintBarcodeSetup"));
    setWindowTitle(QStringLiteral("Setting"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildUi();
    // Values are read only after buildUi has filled m_fields. A combo box shows the stored text in
    // its line edit even when that text matches none of its items.
    const IniFile ini = IniFile::inProgramFolder(appOptionFileName());
    for (const Field &field : m_fields)
        field.edit->setText(ini.readString(field.key->sectionName(), field.key->keyName()));
}

// With a box, the box is made editable so that it owns a line edit, and that edit becomes the
// field. NoInsert keeps typed text out of the item list. Without a box, a standalone edit is
// created. The field keeps the key's address, so the key must outlive the dialog.
QLineEdit *TFrm_PrintBarcodeSetup::addField(const OptionKey &key, const char *objectName,
                                            QComboBox *box)
{
    QLineEdit *edit = nullptr;
    if (box) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setObjectName(QString::fromLatin1(objectName));
        edit = box->lineEdit();
    } else {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(objectName));
    }
    m_fields.append({&key, edit});
    return edit;
}

void TFrm_PrintBarcodeSetup::buildUi()
{
    using namespace AppOpt;
    m_fontBox = new QComboBox(this);
    // The font list comes from the fonts installed on the system.
    m_fontBox->addItems(QFontDatabase::families());
    m_sizeBox = new QComboBox(this);
    for (const char *size : {"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "22", "24",
                             "26", "28", "36", "48", "72", "82", "90"})
        m_sizeBox->addItem(QString::fromLatin1(size));
    m_typeBox = new QComboBox(this);
    // CODE39 is listed ahead of the symbologies from LabelSymbologies::all(). A stored type is
    // shown as text either way, because the field is the box's line edit.
    m_typeBox->addItem(QStringLiteral("CODE39"));
    for (const LabelSymbology &symbology : LabelSymbologies::all())
        m_typeBox->addItem(symbology.nameText());

    // In the order of the file's keys, which is the order "&OK" writes them in.
    QLineEdit *pageW = addField(PageW, "edtPageW");
    QLineEdit *pageH = addField(PageH, "edtPageH");
    QLineEdit *pageL = addField(PageL, "edtPageL");
    QLineEdit *pageT = addField(PageT, "edtPageT");
    QLineEdit *columns = addField(Lanshu, "edtLanshu");
    QLineEdit *pitch = addField(LanJu, "edtLanJu");
    // The type, font and size fields get no local pointer, because their combo boxes, not the
    // edits, are placed in the layout.
    addField(BcType, "cbbBcType", m_typeBox);
    QLineEdit *barHeight = addField(BarcodeH, "edtBarcodeH");
    QLineEdit *ratio = addField(BarcodeRatio, "edtBarcodeRatio");
    ratio->setToolTip(QStringLiteral("建议只填写：1、2、3"));
    QLineEdit *zoom = addField(BarcodeZoon, "edtBarcodeZoon");
    zoom->setToolTip(QStringLiteral("放大倍数，1是不放大，2是放大2倍。"));
    QLineEdit *title = addField(taitou, "edtTaitou");
    QLineEdit *gap = addField(rowju, "edtRowju");
    addField(ziti, "cbbZiti", m_fontBox);
    addField(zihao, "cbbZihao", m_sizeBox);
    QLineEdit *lineWidth = addField(RowX, "edtRowX");
    QLineEdit *lineHeight = addField(RowY, "edtRowY");

    // Each group pairs a caption with its edit, and where there is one, a unit caption in the
    // third column.
    auto *page = new QGroupBox(QStringLiteral("Page"), this);
    auto *pageGrid = new QGridLayout(page);
    pageGrid->addWidget(caption("Width"), 0, 0);
    pageGrid->addWidget(pageW, 0, 1);
    pageGrid->addWidget(caption("cm"), 0, 2);
    pageGrid->addWidget(caption("High"), 1, 0);
    pageGrid->addWidget(pageH, 1, 1);
    pageGrid->addWidget(caption("cm"), 1, 2);
    pageGrid->addWidget(caption("Left margin"), 2, 0);
    pageGrid->addWidget(pageL, 2, 1);
    pageGrid->addWidget(caption("mm"), 2, 2);
    pageGrid->addWidget(caption("Top margin"), 3, 0);
    pageGrid->addWidget(pageT, 3, 1);
    pageGrid->addWidget(caption("mm"), 3, 2);

    auto *layoutBox = new QGroupBox(QStringLiteral("Columns"), this);
    auto *layoutGrid = new QGridLayout(layoutBox);
    layoutGrid->addWidget(caption("Columns"), 0, 0);
    layoutGrid->addWidget(columns, 0, 1);
    layoutGrid->addWidget(caption("Col Width"), 1, 0);
    layoutGrid->addWidget(pitch, 1, 1);
    layoutGrid->addWidget(caption("Row width"), 2, 0);
    layoutGrid->addWidget(gap, 2, 1);
    layoutGrid->addWidget(caption("Title"), 3, 0);
    layoutGrid->addWidget(title, 3, 1);

    auto *textBox = new QGroupBox(QStringLiteral("Text"), this);
    auto *textGrid = new QGridLayout(textBox);
    textGrid->addWidget(caption("Font"), 0, 0);
    textGrid->addWidget(m_fontBox, 0, 1, 1, 2);
    textGrid->addWidget(caption("Size"), 1, 0);
    textGrid->addWidget(m_sizeBox, 1, 1, 1, 2);
    textGrid->addWidget(caption("Width"), 2, 0);
    textGrid->addWidget(lineWidth, 2, 1);
    textGrid->addWidget(caption("px"), 2, 2);
    textGrid->addWidget(caption("High"), 3, 0);
    textGrid->addWidget(lineHeight, 3, 1);
    textGrid->addWidget(caption("px"), 3, 2);

    auto *barBox = new QGroupBox(QStringLiteral("Barcode"), this);
    auto *barGrid = new QGridLayout(barBox);
    barGrid->addWidget(caption("BarcoeType"), 0, 0);
    barGrid->addWidget(m_typeBox, 0, 1, 1, 3);
    barGrid->addWidget(caption("High/Bold/Zoom"), 1, 0);
    barGrid->addWidget(barHeight, 1, 1);
    barGrid->addWidget(ratio, 1, 2);
    barGrid->addWidget(zoom, 1, 3);

    // The buttons get object names, like the fields; Cancel rejects without writing anything.
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("btnOK"));
    m_defaultButton = new QPushButton(QStringLiteral("Default"), this);
    m_defaultButton->setObjectName(QStringLiteral("btnDefault"));
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    connect(m_okButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_defaultButton, &QPushButton::clicked, this, [this] { restoreDefaults(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *groups = new QGridLayout;
    groups->addWidget(page, 0, 0);
    groups->addWidget(layoutBox, 0, 1);
    groups->addWidget(textBox, 1, 0);
    groups->addWidget(barBox, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_defaultButton);
    buttons->addWidget(m_cancelButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addLayout(buttons);
}

// Compares addresses, not names. A key never given to addField yields nullptr, which fieldText
// turns into an empty string and setFieldText ignores.
const TFrm_PrintBarcodeSetup::Field *TFrm_PrintBarcodeSetup::fieldOf(const OptionKey &key) const
{
    for (const Field &field : m_fields) {
        if (field.key == &key)
            return &field;
    }
    return nullptr;
}

QString TFrm_PrintBarcodeSetup::fieldText(const OptionKey &key) const
{
    const Field *field = fieldOf(key);
    return field ? field->edit->text() : QString();
}

void TFrm_PrintBarcodeSetup::setFieldText(const OptionKey &key, const QString &text)
{
    if (const Field *field = fieldOf(key))
        field->edit->setText(text);
}

void TFrm_PrintBarcodeSetup::save()
{
    // Each field's trimmed text is set in m_fields order. The first key that is refused shows its
    // error and returns before ini.save is reached, and the dialog stays open.
    IniFile ini = IniFile::inProgramFolder(appOptionFileName());
    for (const Field &field : m_fields) {
        const Status set = ini.setString(field.key->sectionName(), field.key->keyName(),
                                         field.edit->text().trimmed());
        if (!set.ok()) {
            ui().message(set.error(), {}, Ui::Icon::Warning);
            return;
        }
    }
    if (const Status saved = ini.save(); !saved.ok()) {
        ui().message(saved.error(), {}, Ui::Icon::Warning);
        return;
    }
    // Only after every key is set and the file is saved is the success text shown and the dialog
    // accepted.
    ui().message(savedText());
    accept();
}

void TFrm_PrintBarcodeSetup::restoreDefaults()
{
    // Any answer other than Yes leaves every field as it is.
    if (ui().ask(defaultQuestion(), QStringLiteral("确认"), Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    for (const Field &field : m_fields) {
        // taitou keeps its typed text; every other field takes its key's fallbackText. Nothing is
        // written until "&OK".
        if (field.key != &AppOpt::taitou)
            field.edit->setText(field.key->fallbackText());
    }
}
