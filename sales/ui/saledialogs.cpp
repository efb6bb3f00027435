/*
 * Builds the small modal dialogs of the sales counter: number boxes for quantity, price and
 * discount, a member card lookup, a salesperson picker, a line delete prompt and a key help list.
 * Each dialog gets its keys and buttons from DialogKeys, with counterConfirmKeys adding the shared
 * Return/Enter to confirm and F12 to cancel. The buttons are then fetched back by caption and
 * placed in a grid layout. Results reach the caller through public fields set just before accept,
 * such as Cancelled, MemberNo and SalespersonName, or through the delete callback.
 */
#include "sales/ui/saledialogs.h"

#include "core/tdm.h"
#include "core/ui/fkeytable.h"
#include "core/ui/heldlistmodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"
#include "sales/saledialogs.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/tfrmpad.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Replacing the flags with a customised title bar leaves out the close and system-menu buttons, so
// the window can be left only through its own keys.
void dropBorderIcons(QWidget &dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint);
}

} // namespace

// before is taken by value and the shared keys are appended after it, so a dialog's own keys, such
// as the pad button, come first in the list DialogKeys receives. The keypad Enter shares Return's
// action without a caption of its own.
QList<FKeyCommand> counterConfirmKeys(const QString &ok, const std::function<void()> &confirm,
                                      const QString &cancel, const std::function<void()> &reject,
                                      QList<FKeyCommand> before)
{
    before << FKeyCommand{Qt::Key_Return, ok, 0, false, confirm}
           << FKeyCommand{Qt::Key_Enter, {}, 0, false, confirm}
           << FKeyCommand{Qt::Key_F12, cancel, 0, false, reject}
           // Cancelling is F12 on every dialog of the counter; Escape stays inert.
           << FKeyCommand{Qt::Key_Escape, {}, 0, false, {}};
    return before;
}

PosInputDialog::PosInputDialog(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{}

// m_box is stored first because the pad key's action reads it. Buttons are fetched back by
// caption, so the pad, OK and cancel captions must differ. The pad goes right of the box or of the
// trailing label. With a trailing "% " it takes column 3 and the button row spans 4 columns;
// without one it takes column 2 and the row spans 3.
void PosInputDialog::buildUi(const QString &label, QLineEdit *box, const QString &trailing,
                             const QString &okCaption, const QString &cancelCaption)
{
    m_box = box;
    const QString pad = QStringLiteral("<<Pad");
    auto *keys =
        new DialogKeys(*this, counterConfirmKeys(
                                  okCaption, [this] { confirm(); }, cancelCaption,
                                  [this] { reject(); }, {{0, pad, 0, false, [this] {
                                                              fillFromPad(ui(), *m_box, this);
                                                              m_box->setFocus();
                                                          }}}));
    m_padButton = keys->button(pad);
    m_okButton = keys->button(okCaption);
    m_cancelButton = keys->button(cancelCaption);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    grid->addWidget(new QLabel(label, this), 0, 0);
    grid->addWidget(box, 0, 1);
    int column = 2;
    if (!trailing.isEmpty())
        grid->addWidget(new QLabel(trailing, this), 0, column++);
    grid->addWidget(m_padButton, 0, column);
    auto *buttons = new QHBoxLayout;
    // A row inside a grid of unequal spacings gets none of its own: the buttons would touch.
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 1, 0, 1, column + 1);
    grid->setColumnMinimumWidth(1, 140);

    box->setFocus();
}

void PosInputDialog::reject()
{
    // The cancelled hook runs before the base class closes the dialog, whether the cancel came
    // from F12 or from the button.
    cancelled();
    TFrm_Base::reject();
}

void PosInputDialog::showEvent(QShowEvent *event)
{
    TFrm_Base::showEvent(event);
    // The cashier types over the value the caller put in.
    m_box->setFocus();
    m_box->selectAll();
}

// The edit is created here, before a subclass calls buildUi, so each subclass hands m_numberEdit
// over as the box; boxName becomes its object name.
PosNumberDialog::PosNumberDialog(Ui &ui, QWidget *parent, const char *boxName, const QString &text,
                                 bool zeroRefused)
    : PosInputDialog(ui, parent), m_zeroRefused(zeroRefused)
{
    m_numberEdit = new NumberEdit(text, this);
    m_numberEdit->setObjectName(QString::fromLatin1(boxName));
}

void PosNumberDialog::confirm()
{
    // NotANumber selects the text for retyping, while Zero only refocuses. Cancelled is cleared
    // only on acceptance, so every other path leaves it as it was.
    switch (SaleInput::checkNumber(m_numberEdit->text(), m_zeroRefused)) {
    case SaleInput::Check::NotANumber:
        ui().message(QStringLiteral("Please Enter number"));
        m_numberEdit->setFocus();
        m_numberEdit->selectAll();
        return;
    case SaleInput::Check::Zero:
        ui().message(QStringLiteral("Quantity is zero! Dont try it!"));
        m_numberEdit->setFocus();
        return;
    case SaleInput::Check::NotAPercent: // only the discount box asks for percents
    case SaleInput::Check::Ok:
        Cancelled = false;
        accept();
        return;
    }
}

// Starts empty and refuses zero. The price box starts at "1" and the discount box at "100", and
// both let zero through.
TfrmPosInputQty::TfrmPosInputQty(Ui &ui, QWidget *parent)
    : PosNumberDialog(ui, parent, "edtQty", QString(), true)
{
    setObjectName(QStringLiteral("frmPosInputQty"));
    setWindowTitle(QStringLiteral("Input Quantity"));
    buildUi(QStringLiteral("Quantity"), m_numberEdit, {}, QStringLiteral("&Ok-CR"),
            QStringLiteral("&Cancel-F12"));
}

TFrmPosPriceInput::TFrmPosPriceInput(Ui &ui, QWidget *parent)
    : PosNumberDialog(ui, parent, "edtPrice", QStringLiteral("1"), false)
{
    setObjectName(QStringLiteral("FrmPosPriceInput"));
    setWindowTitle(QStringLiteral("Input Pice"));
    dropBorderIcons(*this);
    buildUi(QStringLiteral("Price"), m_numberEdit, {}, QStringLiteral("Ok-CR"),
            QStringLiteral("Cancel-F12"));
}

TFrm_PosZhekouInput::TFrm_PosZhekouInput(Ui &ui, QWidget *parent)
    : PosNumberDialog(ui, parent, "edtZhekou", QStringLiteral("100"), false)
{
    setObjectName(QStringLiteral("Frm_PosZhekouInput"));
    dropBorderIcons(*this);
    buildUi(QStringLiteral("Discount"), m_numberEdit, QStringLiteral("% "), QStringLiteral("Ok-CR"),
            QStringLiteral("Cancel-F12"));
    // The caption follows Mode from construction on. A later change goes through setMode or is
    // picked up at showEvent.
    updateCaption();
}

// The percent check runs first. Text that passes it still goes through PosNumberDialog::confirm
// for the number and zero checks.
void TFrm_PosZhekouInput::confirm()
{
    // More than 100 percent would raise the price instead of lowering it.
    if (SaleInput::checkPercent(m_numberEdit->text()) == SaleInput::Check::NotAPercent) {
        ui().message(QStringLiteral("A discount is a percent from 0 to 100."));
        m_numberEdit->setFocus();
        m_numberEdit->selectAll();
        return;
    }
    PosNumberDialog::confirm();
}

void TFrm_PosZhekouInput::setMode(int mode)
{
    Mode = mode;
    updateCaption();
}

void TFrm_PosZhekouInput::showEvent(QShowEvent *event)
{
    // Mode is a public field the caller may have set directly.
    updateCaption();
    PosNumberDialog::showEvent(event);
}

// Modes 2 and 3 have captions of their own; any other value, 1 included, gets the plain
// "Discount".
void TFrm_PosZhekouInput::updateCaption()
{
    switch (Mode) {
    case 2:
        setWindowTitle(QStringLiteral("All Discount"));
        break;
    case 3:
        setWindowTitle(QStringLiteral("Lock Discount"));
        break;
    default:
        setWindowTitle(QStringLiteral("Discount"));
        break;
    }
}

TfrmPOSinputVIP::TfrmPOSinputVIP(TDM &dm, Ui &ui, QWidget *parent)
    : PosInputDialog(ui, parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPOSinputVIP"));
    setWindowTitle(QStringLiteral("Input VIP"));
    // A plain line edit rather than a NumberEdit, so card numbers with letters can be typed.
    auto *box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("edtVip"));
    box->setMaxLength(50); // CtMemberNO is text(50)
    buildUi(QStringLiteral("VIP#"), box, {}, QStringLiteral("&Ok-CR"),
            QStringLiteral("&Cancel-F12"));
}

void TfrmPOSinputVIP::confirm()
{
    // There are three outcomes. A query error is shown as critical and keeps the dialog open. No
    // matching card refocuses the box. A found card fills MemberNo, MemberAuid and ModalOk, which
    // the caller reads after the dialog returns.
    auto card = FindMemberCard(m_dm.MainConn(), m_box->text());
    if (!card.ok()) {
        ui().message(card.error(), {}, Ui::Icon::Critical);
        return;
    }
    if (!card.value()) {
        ui().message(QStringLiteral("ClientNo. not found!"));
        m_box->setFocus();
        return;
    }
    MemberNo = card.value()->CtMemberNO;
    MemberAuid = card.value()->Auid;
    ModalOk = QStringLiteral("OK");
    accept();
}

// A plain QDialog rather than TFrm_Base, so it keeps its own Ui reference and handles its first
// show itself.
Tfrm_jinshouren::Tfrm_jinshouren(TDM &dm, Ui &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_dm(dm), m_ui(ui)
{
    setObjectName(QStringLiteral("frm_jinshouren"));
    buildUi();
}

void Tfrm_jinshouren::buildUi()
{
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox->setEditable(true);
    // Typed names are not added to the list, and MaxName caps their length.
    m_comboBox->setInsertPolicy(QComboBox::NoInsert);
    m_comboBox->lineEdit()->setMaxLength(MaxName);
    m_comboBox->setMinimumWidth(180);
    const QString ok = QStringLiteral("Ok");
    const QString cancel = QStringLiteral("Cancel(F12)");
    auto *keys =
        new DialogKeys(*this, counterConfirmKeys(
                                  ok, [this] { confirm(); }, cancel, [this] { reject(); }));
    m_okButton = keys->button(ok);
    m_cancelButton = keys->button(cancel);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setVerticalSpacing(12);
    grid->addWidget(new QLabel(QStringLiteral("Salesperson"), this), 0, 0);
    grid->addWidget(m_comboBox, 0, 1);
    auto *buttons = new QHBoxLayout;
    // A row inside a grid of unequal spacings gets none of its own: the buttons would touch.
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 1, 0, 1, 2);

    m_comboBox->setFocus();
}

// The fixed first entry is added before the query, so it stays even when the query fails. The
// index and edit text are then cleared so the box opens blank.
void Tfrm_jinshouren::loadNames()
{
    m_comboBox->clear();
    m_comboBox->addItem(QStringLiteral("无经手人"));
    auto names = SalespersonNames(m_dm.MainConn());
    if (!names)
        m_ui.message(names.error(), {}, Ui::Icon::Critical);
    else
        m_comboBox->addItems(names.value());
    m_comboBox->setCurrentIndex(-1);
    m_comboBox->clearEditText();
}

void Tfrm_jinshouren::confirm()
{
    // Whatever text is in the box is taken, including a name not in the list or an empty box.
    SalespersonName = m_comboBox->currentText();
    accept();
}

void Tfrm_jinshouren::showEvent(QShowEvent *event)
{
    // Names are loaded, the size fixed and the dialog centred on the first show only, so showing
    // the same dialog again keeps the names and size it had.
    if (!m_shown) {
        m_shown = true;
        loadNames();
        setFixedSize(size());
        centreOnOwner(*this);
    }
    QDialog::showEvent(event);
    m_comboBox->setFocus();
}

// The deletion itself is left to deleteLine, which gets the entered line number and reports
// whether it succeeded; it may be empty.
TForm_Sale_delete::TForm_Sale_delete(Ui &ui, std::function<bool(int)> deleteLine, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ui(ui), m_deleteLine(std::move(deleteLine))
{
    setObjectName(QStringLiteral("Form_Sale_delete"));
    setWindowTitle(QStringLiteral("Delete"));
    buildUi();
}

void TForm_Sale_delete::buildUi()
{
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("Edit1"));
    const QString pad = QStringLiteral("<<Pad");
    const QString ok = QStringLiteral("Enter");
    const QString cancel = QStringLiteral("F12-Cancel");
    auto *keys = new DialogKeys(*this, counterConfirmKeys(
                                           ok, [this] { confirm(); }, cancel, [this] { reject(); },
                                           {{0, pad, 0, false,
                                             [this] {
                                                 fillFromPad(m_ui, *m_lineEdit, this);
                                                 m_lineEdit->setFocus();
                                             }},
                                            {Qt::Key_F7, {}, 0, false, [this] {
                                                 confirm();
                                             }}}));
    m_padButton = keys->button(pad);
    m_okButton = keys->button(ok);
    m_cancelButton = keys->button(cancel);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Are you sure want to delete?"), this), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Input Line No."), this), 1, 0, 1, 2);
    grid->addWidget(m_lineEdit, 2, 0);
    grid->addWidget(m_padButton, 2, 1);
    auto *buttons = new QHBoxLayout;
    // A row inside a grid of unequal spacings gets none of its own: the buttons would touch.
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 3, 0, 1, 2);

    m_lineEdit->setFocus();
}

void TForm_Sale_delete::confirm()
{
    // A blank box just keeps the dialog open. Otherwise the dialog always closes with accept,
    // after a message if the text was not a line number, the deletion was refused or there was no
    // callback.
    if (m_lineEdit->text().trimmed().isEmpty())
        return;
    const auto line = SaleInput::lineNumber(m_lineEdit->text());
    if (!line)
        m_ui.message(QStringLiteral("Please Enter number!"));
    else if (!m_deleteLine || !m_deleteLine(*line))
        m_ui.message(QStringLiteral("Warning! Create mistaked!"));
    accept();
}

void TForm_Sale_delete::showEvent(QShowEvent *event)
{
    // The size is fixed and the position set on the first show only; later shows refocus the box
    // and select its text.
    if (!m_placed) {
        m_placed = true;
        setFixedSize(size());
        centreOnOwner(*this);
    }
    QDialog::showEvent(event);
    m_lineEdit->setFocus();
    m_lineEdit->selectAll();
}

TFrmPosHelp::TFrmPosHelp(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("FrmPosHelp"));
    setWindowTitle(QStringLiteral("Help"));
    buildUi();
}

void TFrmPosHelp::buildUi()
{
    // Columns and rows come from PosHelp and are set once, when the dialog is built.
    m_model = new HeldListModel(PosHelp::columns(), this);
    m_model->setRows(PosHelp::rows());
    m_grid = new ShopGrid(this);
    m_grid->view()->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setPickerLook();
    m_grid->setModel(m_model);
    // A comment longer than its column goes on in the row's next line.
    m_grid->view()->setWordWrap(true);
    // Rows never shrink below the default height and grow to fit wrapped text.
    m_grid->view()->verticalHeader()->setMinimumSectionSize(
        m_grid->view()->verticalHeader()->defaultSectionSize());
    m_grid->view()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every row in sight, one of them on two lines.
    const QTableView *view = m_grid->view();
    // The height is the header, one default row more than the model holds, and both frame edges.
    // With 10 rows of 30 pixels, a 25-pixel header and a 1-pixel frame that is 25 + 11 × 30 + 2 =
    // 357.
    m_grid->setMinimumSize(m_grid->columnsWidth(),
                           view->horizontalHeader()->sizeHint().height() +
                               (m_model->rowCount() + 1) *
                                   view->verticalHeader()->defaultSectionSize() +
                               2 * view->frameWidth());
    m_grid->setCurrentRow(0);

    const QString exit = QStringLiteral("Exit-F12");
    // F12 is the only key bound; the help list has no confirm.
    auto *keys = new DialogKeys(*this, {{Qt::Key_F12, exit, 0, false, [this] {
                                             reject();
                                         }}});
    m_exitButton = keys->button(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    // A row inside a grid of unequal spacings gets none of its own: the buttons would touch.
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);
}

QTableView *TFrmPosHelp::grid() const
{
    // Returns the inner table view, not the ShopGrid wrapper.
    return m_grid->view();
}
