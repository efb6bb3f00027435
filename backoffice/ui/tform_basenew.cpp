/*
 * Edits one item in a dialog, either a new one or an existing one. The fields mirror an
 * ItemEditor's record: show fills them from it, and collect writes them back before each save,
 * store or barcode change. Return walks the fields in a fixed chain, checking number fields as it
 * goes, with special steps on the barcode, the unit and the last stock field, which saves. Number
 * fields are checked again when the focus leaves them, and a flag keeps the check from running
 * again while its warning is on screen. Side dialogs pick a package unit, add barcodes to the item
 * and change its barcode.
 */
#include "backoffice/ui/tform_basenew.h"

#include "backoffice/categories.h"
#include "backoffice/ui/tfrm_goodsunit.h"
#include "backoffice/ui/tfrm_yipinduoma.h"
#include "backoffice/ui/tfrmbarcodemodify.h"
#include "core/ui/fkeytable.h"
#include "core/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString bundleDescriptionText()
{
    return QStringLiteral("Description can't be empty!");
}
QString bundlePriceText()
{
    return QStringLiteral("Retail Price can't be empty!");
}

} // namespace

// Cost is masked only in Modify mode; a new item always shows its cost plainly, whatever the
// caller passes.
TForm_BaseNew::TForm_BaseNew(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                             ItemEditor::Mode mode, const ItemRecord &record, bool costMasked,
                             QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db), m_loginUser(loginUser), m_editor(db, mode, record),
      m_costMasked(costMasked && mode == ItemEditor::Mode::Modify)
{
    setObjectName(QStringLiteral("Form_BaseNew"));
    setWindowTitle(mode == ItemEditor::Mode::New ? QStringLiteral("New")
                                                 : QStringLiteral("Modify"));
    buildUi();
    // A new item starts at the barcode with Modify off and no Change button. An existing item
    // keeps its barcode and initial stock locked, and Save stays on until a save swaps the two
    // buttons.
    if (mode == ItemEditor::Mode::New) {
        m_modifyButton->setEnabled(false);
        m_changeButton->hide();
    } else {
        m_barcodeEdit->setEnabled(false);
        m_stockEdit->setEnabled(false);
        m_modifyButton->setEnabled(false);
    }
    show(m_editor.record());
    if (mode == ItemEditor::Mode::New)
        m_barcodeEdit->setFocus();
    else
        m_nameEdit->setFocus();
}

QString TForm_BaseNew::helpText()
{
    return QStringLiteral("The produce has more barcode\uFF1AIt has more same barcode\n"
                          "The same barcode has more produces\uFF1AIt has more produces");
}

QString TForm_BaseNew::f1Text()
{
    return QStringLiteral("The produce to more barcode be blank out,Shout Key:Ctrl+Alt+K");
}

void TForm_BaseNew::buildUi()
{
    const QString change = QStringLiteral("Change");
    const QString saveCaption = QStringLiteral("&Save");
    const QString cancel = QStringLiteral("&Cance");
    const QString modify = QStringLiteral("&Modify");
    const QString moreName = QStringLiteral("More Name");
    const QString bundleCaption = QStringLiteral("Bundle");
    const QString help = QStringLiteral("?");
    // DialogKeys turns each entry into a command. Entries with a caption get a button, fetched
    // below by that caption, so captions must stay unique. F1, Ctrl+Alt+K and Ctrl+Alt+V are keys
    // only.
    auto *keys = new DialogKeys(*this,
                                {{0, change, 0, false,
                                  [this] {
                                      changeBarcode();
                                  }},
                                 {0, saveCaption, 0, false,
                                  [this] {
                                      save();
                                  }},
                                 {0, cancel, 0, false,
                                  [this] {
                                      reject();
                                  }},
                                 {0, modify, 0, false,
                                  [this] {
                                      // Modify only unlocks Save; the fields stay editable
                                      // throughout.
                                      m_modifyButton->setEnabled(false);
                                      m_saveButton->setEnabled(true);
                                  }},
                                 {Qt::Key_F5, moreName, 0, false,
                                  [this] {
                                      toggleSameBarcode();
                                  }},
                                 {0, bundleCaption, 0, false,
                                  [this] {
                                      bundle();
                                  }},
                                 {0, help, 0, false,
                                  [this] {
                                      m_ui.message(helpText());
                                  }},
                                 {Qt::Key_F1,
                                  {},
                                  0,
                                  false,
                                  [this] {
                                      m_ui.message(f1Text());
                                  }},
                                 {(Qt::CTRL | Qt::ALT | Qt::Key_K).toCombined(),
                                  {},
                                  0,
                                  false,
                                  [this] {
                                      resetSameBarcode();
                                  }},
                                 {(Qt::CTRL | Qt::ALT | Qt::Key_V).toCombined(),
                                  {},
                                  0,
                                  false,
                                  [this] {
                                      // The initial stock row is hidden from the start and only
                                      // this key shows it.
                                      m_stockLabel->show();
                                      m_stockEdit->show();
                                  }}},
                                KeyMatch::Exact);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    // Each plain field gets the event filter and joins the Return chain in the order it is
    // created, so the order of the calls below is the order enterIn follows.
    const auto edit = [this, form](const char *name, const QString &caption) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, field);
        field->installEventFilter(this);
        m_chain << field;
        return field;
    };
    auto *barcodeRow = new QHBoxLayout;
    m_barcodeEdit = new QLineEdit(this);
    m_barcodeEdit->setObjectName(QStringLiteral("edtBarcode"));
    m_barcodeEdit->setMaxLength(ItemEditor::textSize("barcode"));
    m_barcodeEdit->installEventFilter(this);
    // The barcode field leads the chain. The stock field stays out of it, because Return from the
    // minimum stock either moves there or saves.
    m_chain << m_barcodeEdit;
    m_changeButton = keys->button(change);
    barcodeRow->addWidget(m_barcodeEdit);
    barcodeRow->addWidget(m_changeButton);
    form->addRow(QStringLiteral("Barcode"), barcodeRow);
    m_nameEdit = edit("edtGoodsname", QStringLiteral("Description"));
    m_nameEdit->setMaxLength(ItemEditor::textSize("goodsname"));
    m_specEdit = edit("edtGuige", QStringLiteral("Spec"));
    m_specEdit->setMaxLength(ItemEditor::textSize("guige"));
    m_unitEdit = edit("edtUnit", QStringLiteral("Size"));
    m_unitEdit->setMaxLength(ItemEditor::textSize("unit"));
    m_costEdit = edit("edtInprice", QStringLiteral("Cost Price"));
    m_priceEdit = edit("edtPrice", QStringLiteral("Selling Price"));
    m_wholesaleEdit = edit("edtPifajia", QStringLiteral("Wholesale"));
    m_wholesaleEdit->setToolTip(QStringLiteral("Wholesale Price"));
    m_maxStockEdit = edit("edtShangxian", QStringLiteral("Max Stock Qty"));
    m_minStockEdit = edit("edtXiaxian", QStringLiteral("Min Stock Qty"));
    m_stockLabel = new QLabel(QStringLiteral("Init Stock"), this);
    m_stockEdit = new QLineEdit(this);
    m_stockEdit->setObjectName(QStringLiteral("edtNumber"));
    m_stockEdit->installEventFilter(this);
    form->addRow(m_stockLabel, m_stockEdit);
    m_stockLabel->hide();
    m_stockEdit->hide();
    // These are paired by position with ItemEditor::numberFields(), so their order must follow
    // that list. A field beyond the shorter of the two gets no caption and is never checked.
    const QLineEdit *numberEdits[] = {m_costEdit,     m_priceEdit,    m_wholesaleEdit,
                                      m_maxStockEdit, m_minStockEdit, m_stockEdit};
    const auto fields = ItemEditor::numberFields();
    for (size_t i = 0; i < fields.size() && i < std::size(numberEdits); ++i)
        m_numberCaptions.insert(numberEdits[i], QString::fromLatin1(fields[i].caption));
    m_categoryBox = new QComboBox(this);
    m_categoryBox->setObjectName(QStringLiteral("cbProKind"));
    form->addRow(QStringLiteral("Categories"), m_categoryBox);
    auto *taxes = new QHBoxLayout;
    m_tax1Box = new QCheckBox(QStringLiteral("Tax1"), this);
    m_tax2Box = new QCheckBox(QStringLiteral("Tax2"), this);
    taxes->addWidget(m_tax1Box);
    taxes->addWidget(m_tax2Box);
    form->addRow(QStringLiteral("Taxable"), taxes);
    if (m_costMasked) {
        // 42 is the asterisk's code, so masked cost shows as stars.
        m_costEdit->setEchoMode(QLineEdit::Password);
        m_costEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    m_unitEdit->setToolTip(QStringLiteral("Double-click to choose a package unit"));

    m_sameBarcodeLabel = new QLabel(QStringLiteral("Activation same Barcode"), this);
    m_sameBarcodeLabel->hide();
    layout->addWidget(m_sameBarcodeLabel);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_saveButton = keys->button(saveCaption);
    m_cancelButton = keys->button(cancel);
    m_modifyButton = keys->button(modify);
    m_moreNameButton = keys->button(moreName);
    m_moreNameButton->setToolTip(QStringLiteral("The same barcode has  more produce"));
    m_bundleButton = keys->button(bundleCaption);
    m_bundleButton->setToolTip(QStringLiteral("Same Produce has more Barcode"));
    m_helpButton = keys->button(help);
    m_helpButton->setToolTip(QStringLiteral("Help"));
    for (QPushButton *button : {m_saveButton, m_cancelButton, m_modifyButton, m_moreNameButton,
                                m_bundleButton, m_helpButton})
        buttons->addWidget(button);

    // Each combo entry keeps the category id as its data, which show and collect look up. If the
    // categories cannot be read the box stays empty and a warning is shown.
    if (auto kinds = Categories::all(m_db); kinds.ok()) {
        for (const TDataRec &kind : kinds.value())
            m_categoryBox->addItem(kind.Nameinfo, kind.selfid);
    } else {
        m_ui.message(kinds.error(), {}, Ui::Icon::Warning);
    }
}

void TForm_BaseNew::show(const ItemRecord &r)
{
    m_barcodeEdit->setText(r.barcode);
    m_nameEdit->setText(r.goodsname);
    m_specEdit->setText(r.guige);
    m_unitEdit->setText(r.unit);
    m_costEdit->setText(r.INprice);
    m_priceEdit->setText(r.price);
    m_wholesaleEdit->setText(r.pifajia);
    m_maxStockEdit->setText(r.shangxian);
    m_minStockEdit->setText(r.xiaxian);
    m_stockEdit->setText(r.number);
    // findData gives -1 for an id not in the box, which leaves no category selected.
    m_categoryBox->setCurrentIndex(m_categoryBox->findData(r.ProKindId));
    m_tax1Box->setChecked(r.Tax1);
    m_tax2Box->setChecked(r.Tax2);
}

void TForm_BaseNew::collect()
{
    ItemRecord &r = m_editor.record();
    // Only the barcode is trimmed; the other texts go to the record as typed.
    r.barcode = m_barcodeEdit->text().trimmed();
    r.goodsname = m_nameEdit->text();
    r.guige = m_specEdit->text();
    r.unit = m_unitEdit->text();
    r.INprice = m_costEdit->text();
    r.price = m_priceEdit->text();
    r.pifajia = m_wholesaleEdit->text();
    r.shangxian = m_maxStockEdit->text();
    r.xiaxian = m_minStockEdit->text();
    r.number = m_stockEdit->text();
    // With no category chosen the record keeps the id it had.
    if (m_categoryBox->currentIndex() >= 0)
        r.ProKindId = m_categoryBox->currentData().toString();
    r.Tax1 = m_tax1Box->isChecked();
    r.Tax2 = m_tax2Box->isChecked();
}

bool TForm_BaseNew::save()
{
    // A proposed variant sits in the record already; the disabled field shows it.
    collect();
    if (Status saved = m_editor.save(); !saved) {
        m_ui.message(saved.error(), {}, Ui::Icon::Warning);
        return false;
    }
    ++m_saved;
    // The fields are refilled from the record, which the save may have changed.
    show(m_editor.record());
    m_ui.message(ItemTexts::saved());
    m_sameBarcodeLabel->hide();
    // A new item leaves the barcode open for the next entry; a modified one locks Save until
    // Modify is pressed again.
    if (m_editor.mode() == ItemEditor::Mode::New) {
        m_barcodeEdit->setEnabled(true);
        m_barcodeEdit->setFocus();
    } else {
        m_modifyButton->setEnabled(true);
        m_saveButton->setEnabled(false);
    }
    return true;
}

void TForm_BaseNew::enterBarcode()
{
    auto entered = m_editor.enterBarcode(m_barcodeEdit->text());
    if (!entered.ok()) {
        m_ui.message(entered.error(), {}, Ui::Icon::Warning);
        return;
    }
    // When the editor proposes another barcode, the record already holds it; the field shows it
    // and is locked, so the proposal is what gets saved.
    if (entered.value().proposed) {
        m_barcodeEdit->setText(m_editor.record().barcode);
        m_barcodeEdit->setEnabled(false);
    }
    m_nameEdit->setFocus();
}

void TForm_BaseNew::enterUnit()
{
    // The typed text is first resolved to a package unit name through the database; the focus
    // moves on only if that name is taken.
    if (takeUnit(ItemEditor::unitNameOf(m_db, m_unitEdit->text())))
        m_costEdit->setFocus();
}

bool TForm_BaseNew::takeUnit(const QString &name)
{
    // The field would cut a longer name to its length without a word.
    if (const QString refusal = ItemEditor::unitRefusal(name); !refusal.isEmpty()) {
        m_ui.message(refusal, {}, Ui::Icon::Warning);
        return false;
    }
    m_unitEdit->setText(name);
    return true;
}

void TForm_BaseNew::toggleSameBarcode()
{
    m_editor.setSameBarcodeMode(!m_editor.sameBarcodeMode());
    m_sameBarcodeLabel->setVisible(m_editor.sameBarcodeMode());
}

void TForm_BaseNew::resetSameBarcode()
{
    if (Status reset = m_editor.resetSameBarcode(m_barcodeEdit->text()); !reset) {
        m_ui.message(reset.error(), {}, Ui::Icon::Warning);
        return;
    }
    m_ui.message(ItemTexts::sameBarcodeReset());
}

void TForm_BaseNew::bundle()
{
    collect();
    // An item needs a description and a price before barcodes can be added. store writes it, and
    // the record's id after that is what the barcode dialog receives.
    if (m_nameEdit->text().isEmpty()) {
        m_ui.message(bundleDescriptionText());
        return;
    }
    if (m_priceEdit->text().trimmed().isEmpty()) {
        m_ui.message(bundlePriceText());
        return;
    }
    if (Status stored = m_editor.store(); !stored) {
        m_ui.message(stored.error(), {}, Ui::Icon::Warning);
        return;
    }
    TFrm_YiPinDuoMa extra(m_ui, m_db, m_editor.record().id, this);
    m_ui.runModal(extra);
}

void TForm_BaseNew::changeBarcode()
{
    collect();
    const ItemRecord &r = m_editor.record();
    // collect runs first so the dialog gets the barcode as it is typed now, trimmed.
    TfrmBarcodeModify dialog(m_ui, m_db, r.id, r.barcode, this);
    // Anything but Accepted leaves the record and the field as they were.
    if (m_ui.runModal(dialog) != QDialog::Accepted)
        return;
    // The dialog changed the item's own row with every line; the field only follows.
    m_editor.record().barcode = dialog.newBarcode();
    m_barcodeEdit->setText(dialog.newBarcode());
}

void TForm_BaseNew::pickUnit()
{
    TFrm_GoodsUnit units(m_ui, m_db, m_loginUser, TFrm_GoodsUnit::Mode::Pick, this);
    if (!units.openList())
        return;
    m_ui.runModal(units);
    // An empty name means the list closed without a pick.
    if (!units.pickedName().isEmpty())
        takeUnit(units.pickedName());
}

bool TForm_BaseNew::refuseNumber(QLineEdit *field)
{
    const auto caption = m_numberCaptions.constFind(field);
    // A field without a caption is not a number field. While a refusal is on screen, further
    // checks are skipped.
    if (caption == m_numberCaptions.constEnd() || m_refusing)
        return false;
    // An empty refusal means the text is accepted.
    const QString refusal = ItemEditor::numberRefusal(*caption, field->text());
    if (refusal.isEmpty())
        return false;
    // The message box and the focus coming back leave other fields; they are not checked then.
    m_refusing = true;
    m_ui.message(refusal, {}, Ui::Icon::Warning);
    field->setFocus();
    field->selectAll();
    m_refusing = false;
    // true tells enterIn not to move on.
    return true;
}

void TForm_BaseNew::enterIn(QLineEdit *field)
{
    if (refuseNumber(field))
        return;
    if (field == m_barcodeEdit) {
        enterBarcode();
        return;
    }
    if (field == m_unitEdit) {
        enterUnit();
        return;
    }
    // The stock field counts only when Ctrl+Alt+V has shown it and it is enabled, which happens
    // only in New mode.
    const bool stockShown = !m_stockEdit->isHidden() && m_stockEdit->isEnabled();
    if (field == m_minStockEdit && stockShown) {
        m_stockEdit->setFocus();
        return;
    }
    // The last field saves. The focus then goes to the barcode if it is open (New mode), otherwise
    // to the name.
    if (field == m_minStockEdit || field == m_stockEdit) {
        save();
        if (m_barcodeEdit->isEnabled())
            m_barcodeEdit->setFocus();
        else
            m_nameEdit->setFocus();
        return;
    }
    // Any other field passes the focus to the one created after it in the chain.
    const qsizetype at = m_chain.indexOf(field);
    if (at >= 0 && at + 1 < m_chain.size())
        m_chain.at(at + 1)->setFocus();
}

bool TForm_BaseNew::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and keypad Enter are consumed here, so they reach neither the field nor the
        // dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enterIn(field);
            return true;
        }
    }
    // Leaving a field by Tab or by click runs the same check as Return, and brings the focus back
    // if the value is refused.
    if (field && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window taking the focus is no leaving of the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            refuseNumber(field);
    }
    // A double-click on the unit field opens the unit list and is consumed.
    if (field == m_unitEdit && event->type() == QEvent::MouseButtonDblClick) {
        pickUnit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
