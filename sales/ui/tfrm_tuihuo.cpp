/*
 * Runs the sale return window. The constructor builds a SaleReturns for the login user, with the
 * terminal mark and the tax settings, and fills the salesperson box from the users. One event
 * filter chains the boxes by Enter. Enter on the barcode looks the item up and fills description,
 * price and tax. Enter then moves from price to tax, from quantity to salesperson and from
 * salesperson to sale number, and Enter on the member number checks the member. save gathers the
 * boxes into a ReturnEntry, makes sure the barcode shown is the one looked up, checks the entry,
 * asks the cashier, then stores it and appends the journal lines SaleReturns returns.
 */
#include "sales/ui/tfrm_tuihuo.h"

#include "core/session.h"
#include "core/tdm.h"
#include "core/ui/fkeytable.h"
#include "core/ui/ui.h"
#include "core/users.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The terminal mark and the tax settings, read once per opening.
SaleReturns returnsOf(const QSqlDatabase &db, const QString &user)
{
    // Options are loaded at each opening; an empty ComputerMark falls back to "01".
    const PosOptions options = PosOptions::load();
    const QString mark =
        options.ComputerMark.isEmpty() ? QStringLiteral("01") : options.ComputerMark;
    return SaleReturns(db, user, mark, options.tax);
}

bool isEnter(int key)
{
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isTab(int key)
{
    // Backtab is the key Shift+Tab gives, so both directions count.
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TFrm_tuihuo::TFrm_tuihuo(TDM &dm, Ui &ui, const Session &session, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_returns(returnsOf(dm.MainConn(), session.LoginUser))
{
    setObjectName(QStringLiteral("Frm_tuihuo"));
    setWindowTitle(QStringLiteral("POS return"));
    buildUi();
    const auto users = Users(dm.MainConn(), dm.secrets.CipherKeyText).list();
    if (users.ok()) {
        for (const WorkerRow &row : users.value())
            m_salespersonBox->addItem(row.userName);
    } else {
        m_ui.message(users.error(), {}, Ui::Icon::Critical);
    }
    m_salespersonBox->setCurrentIndex(-1);
    // The editable box would otherwise show text, so its edit text is cleared and the salesperson
    // starts empty.
    m_salespersonBox->setEditText({});
}

void TFrm_tuihuo::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Sale Refund"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(heading);

    const QString saveCaption = QStringLiteral("&Save-F5");
    const QString exitCaption = QStringLiteral("&Exit-F12");
    const QString checkCaption = QStringLiteral("Check");
    auto *keys = new DialogKeys(*this, {{Qt::Key_F5, saveCaption, 0, false,
                                         [this] {
                                             save();
                                         }},
                                        {Qt::Key_F12, exitCaption, 0, false,
                                         [this] {
                                             reject();
                                         }},
                                        {0, checkCaption, 0, false, [this] {
                                             CheckReturnMember();
                                         }}});
    // The boxes' own keys (Enter moving on, the price's filter, the tax handing its keys to the
    // quantity) come after the table's, so F5 and F12 work in every box.
    const auto watchKeys = [this, keys](QWidget *box) {
        box->installEventFilter(this);
        keys->watch(*box);
    };

    auto *body = new QHBoxLayout;
    auto *form = new QFormLayout;
    // Each line edit made here goes through the dialog's filter and the key table.
    const auto edit = [this, &watchKeys](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        watchKeys(e);
        return e;
    };
    m_barcodeEdit = edit("FlatEdit1");
    m_descriptionEdit = edit("DBEdit1");
    // The description is filled only by a lookup and is skipped by Tab; save stays silent while it
    // is empty.
    m_descriptionEdit->setReadOnly(true);
    m_descriptionEdit->setFocusPolicy(Qt::NoFocus);
    m_priceEdit = edit("FlatEdit3");
    m_taxEdit = edit("fedtTax");
    // The tax starts at "0" until a lookup fills it.
    m_taxEdit->setText(QStringLiteral("0"));
    m_quantityEdit = edit("FlatEdit2");
    m_salespersonBox = new QComboBox(this);
    m_salespersonBox->setObjectName(QStringLiteral("jsr"));
    m_salespersonBox->setEditable(true);
    watchKeys(m_salespersonBox);
    // While the cashier types, key presses go to the combo box's own line edit, so it is watched
    // as well as the box.
    watchKeys(m_salespersonBox->lineEdit());
    m_saleNumberEdit = edit("fedtSaleSeries");
    m_memberEdit = edit("FlatEdit4");
    m_memberCheckBox = new QCheckBox(QStringLiteral("Member of"), this);
    m_memberCheckBox->setObjectName(QStringLiteral("CheckBox1"));
    m_checkButton = keys->button(checkCaption);
    m_checkButton->setObjectName(QStringLiteral("Button1"));

    form->addRow(QStringLiteral("Barcode"), m_barcodeEdit);
    form->addRow(QStringLiteral("Description"), m_descriptionEdit);
    form->addRow(QStringLiteral("RetailPrice"), m_priceEdit);
    form->addRow(QStringLiteral("Tax"), m_taxEdit);
    form->addRow(QStringLiteral("Quantity"), m_quantityEdit);
    form->addRow(QStringLiteral("Salesperson"), m_salespersonBox);
    form->addRow(QStringLiteral("SaleNo. "), m_saleNumberEdit);
    auto *member = new QHBoxLayout;
    member->addWidget(m_memberEdit);
    member->addWidget(m_memberCheckBox);
    member->addWidget(m_checkButton);
    form->addRow(QStringLiteral("MemberNo."), member);
    body->addLayout(form);

    m_journal = new QListWidget(this);
    m_journal->setObjectName(QStringLiteral("ListBox1"));
    // Wide enough for the journal's lines beside the scroll bar, so none is cut.
    m_journal->setMinimumWidth(m_journal->fontMetrics().horizontalAdvance(
                                   SaleReturns::journalHeading() + QStringLiteral("    ")) +
                               m_journal->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                               2 * m_journal->frameWidth());
    body->addWidget(m_journal, 1);
    layout->addLayout(body);

    auto *buttons = new QHBoxLayout;
    m_saveButton = keys->button(saveCaption);
    m_saveButton->setObjectName(QStringLiteral("FlatButton1"));
    m_exitButton = keys->button(exitCaption);
    m_exitButton->setObjectName(QStringLiteral("FlatButton2"));
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);

    // Ticking the box moves the focus to the member number; unticking does nothing.
    connect(m_memberCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_memberEdit->setFocus();
    });
    m_barcodeEdit->setFocus();
}

bool TFrm_tuihuo::eventFilter(QObject *watched, QEvent *event)
{
    // Every event other than a key press goes to the base filter untouched.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = isEnter(key->key());
    // Enter on the barcode runs the lookup and is swallowed; other keys are typed as usual.
    if (watched == m_barcodeEdit && enter) {
        lookUpBarcode();
        return true;
    }
    if (watched == m_priceEdit) {
        if (enter) {
            m_taxEdit->setFocus();
            return true;
        }
        // Lets through Backspace, Tab, keys that type nothing (arrows, Delete, function keys) and
        // a single digit or "."; "5" is typed, while "a" or "-" is swallowed because the filter
        // returns true.
        const QString text = key->text();
        const bool allowedKey = key->key() == Qt::Key_Backspace || isTab(key->key()) ||
                                text.isEmpty() ||
                                (text.size() == 1 && (text[0].isDigit() || text[0] == u'.'));
        return !allowedKey;
    }
    if (watched == m_taxEdit) {
        // Tab and Shift+Tab move along the boxes' order, which puts the quantity next.
        if (isTab(key->key()))
            return false;
        // The tax comes from the item. A key typed after the price is the quantity's: it moves
        // the focus on and is typed there, never into the tax.
        m_quantityEdit->setFocus();
        // Enter only moves the focus; any other key, such as "3", is sent on to the quantity and
        // typed there.
        if (!enter)
            QCoreApplication::sendEvent(m_quantityEdit, key);
        return true;
    }
    if (watched == m_quantityEdit && enter) {
        m_salespersonBox->setFocus();
        return true;
    }
    // Either the combo box or its line edit may hold the focus, so both are checked.
    if ((watched == m_salespersonBox || watched == m_salespersonBox->lineEdit()) && enter) {
        m_saleNumberEdit->setFocus();
        return true;
    }
    if (watched == m_memberEdit && enter) {
        CheckReturnMember();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_tuihuo::lookUpBarcode()
{
    // A failed lookup is shown as critical and leaves the boxes as they are; no match clears the
    // description and the barcode.
    const auto found = m_returns.lookUp(m_barcodeEdit->text());
    if (!found.ok()) {
        m_ui.message(found.error(), {}, Ui::Icon::Critical);
        return;
    }
    if (!found.value()) {
        m_descriptionEdit->clear();
        m_ui.message(SaleReturns::notFoundText());
        m_barcodeEdit->clear();
        return;
    }
    const ReturnItem &item = *found.value();
    m_descriptionEdit->setText(item.goodsname);
    m_priceEdit->setText(item.price.toShortest());
    // The tax text comes from SaleReturns for the item at its own price.
    m_taxEdit->setText(m_returns.unitTaxText(item, item.price));
    // The focus goes to the price, so the cashier can change it; Enter there moves on to the tax,
    // which hands its keys to the quantity.
    m_priceEdit->setFocus();
}

void TFrm_tuihuo::CheckReturnMember()
{
    // The journal line is added whether or not the member was found; a miss also brings a message.
    const auto check = m_returns.CheckReturnMember(m_memberEdit->text());
    if (!check.ok()) {
        m_ui.message(check.error(), {}, Ui::Icon::Critical);
        return;
    }
    m_journal->addItem(check.value().journal);
    if (!check.value().found)
        m_ui.message(SaleReturns::memberNotFoundText());
}

// Copies the raw texts of the boxes without parsing; SaleReturns checks them.
ReturnEntry TFrm_tuihuo::entryOfBoxes() const
{
    ReturnEntry e;
    e.barcode = m_barcodeEdit->text();
    e.price = m_priceEdit->text();
    e.tax = m_taxEdit->text();
    e.quantity = m_quantityEdit->text();
    e.salesperson = m_salespersonBox->currentText();
    e.saleNumber = m_saleNumberEdit->text();
    e.memberNo = m_memberEdit->text();
    return e;
}

void TFrm_tuihuo::save()
{
    const ReturnEntry e = entryOfBoxes();
    // A barcode of spaces or nothing makes save do nothing, with no message.
    if (e.barcode.trimmed().isEmpty())
        return;
    // A code typed over the found one is looked up as Enter would, and its item, price and tax
    // are shown for the cashier to check before a save stores them.
    if (!m_returns.isLookedUp(e.barcode)) {
        lookUpBarcode();
        return;
    }
    // When canSave refuses or nothing was looked up, save returns without a message.
    if (!m_returns.canSave(e) || m_descriptionEdit->text().isEmpty())
        return;
    if (const Status checked = m_returns.checkEntry(e); !checked) {
        // An InvalidInput error is taken as a bad quantity: a warning, and the quantity is cleared
        // and focused. Any other kind is critical and leaves the boxes as they are.
        const bool quantity = checked.kind() == ErrorKind::InvalidInput;
        m_ui.message(checked.error(), {}, quantity ? Ui::Icon::Warning : Ui::Icon::Critical);
        if (quantity) {
            m_quantityEdit->clear();
            m_quantityEdit->setFocus();
        }
        return;
    }
    // Only Yes goes on to store the return.
    if (m_ui.ask(QStringLiteral("Are you sure?"), QStringLiteral("Warning"), Ui::Buttons::YesNo,
                 Ui::Icon::Warning) != Ui::Answer::Yes)
        return;
    const auto saved = m_returns.save(e);
    if (!saved.ok()) {
        m_ui.message(saved.error(), {}, Ui::Icon::Critical);
        return;
    }
    // Appends the journal lines the save returned.
    m_journal->addItems(saved.value());
    m_ui.message(SaleReturns::succeededText());
    // Only barcode, quantity and price are cleared; description, tax, salesperson, sale number and
    // member number keep their text for the next return.
    m_barcodeEdit->clear();
    m_quantityEdit->clear();
    m_priceEdit->clear();
    m_barcodeEdit->setFocus();
}
