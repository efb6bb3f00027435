/*
 * The point-of-sale window. A sale object holds the bill, a BillModel shows the bill's lines in
 * the table, and the five boxes below show its totals and the last payment. Text in the code box
 * goes through enterText, which either runs a command word or hands the text to the sale. One
 * static table, actions(), binds each command to its word, keys, typed character, button and menu
 * item. eventFilter routes key presses from the watched widgets through m_dialogs and then through
 * that table. Work that needs the options waits for the first show in prepareForSale, and closing
 * releases a recalled bill and saves the link's state for the next opening.
 */
#include "sales/ui/tposform.h"

#include "core/helpers.h"
#include "core/office/tform_alloption.h"
#include "core/rights.h"
#include "core/serverlookup.h"
#include "core/tdm.h"
#include "core/ui/rightcheck.h"
#include "core/ui/tfrm_findprod.h"
#include "core/ui/tfrm_lockscreen.h"
#include "core/ui/tfrm_select_yima.h"
#include "core/ui/tfrm_showstate.h"
#include "core/ui/ui.h"
#include "sales/headofficelink.h"
#include "sales/ui/billmodel.h"
#include "sales/ui/receiptprinter.h"
#include "sales/ui/saledialogs.h"
#include "sales/ui/tfrm_guadanshow.h"
#include "sales/ui/tfrm_jiaojieban.h"
#include "sales/ui/tfrm_tuihuo.h"
#include "sales/ui/tfrm_xiaopiao.h"
#include "sales/ui/tsqform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kClockInterval = 10000;
// The link comes up this long after the window opens, when it was up at the last closing; the
// notice of a link failure hides after the second (milliseconds).
constexpr int kLinkStartDelay = 3000;
constexpr int kNoticeTime = 5000;
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A label whose text changes while the window is up. Its text never widens the window: a window
// whose minimum grows once it is mapped resizes itself while the window manager maximises it, and
// now and then ends up un-maximised at its design size.
QLabel *makeStatusLabel(QWidget *parent, const char *name, const QString &text)
{
    QLabel *label = makeLabel(parent, name, text);
    label->setMinimumWidth(1);
    return label;
}

} // namespace

// The receipt printer is handed m_boxes, the same message boxes the window itself uses.
TPosForm::TPosForm(TDM &dm, Ui &ui, Session &session, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_boxes(ui), m_session(session),
      m_sale(dm.MainConn(), session), m_dialogs(ui, *this),
      m_printer(std::make_unique<ReceiptPrinter>(m_boxes))
{
    setObjectName(QStringLiteral("PosForm"));
    setWindowTitle(QStringLiteral("Point of Sale"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    setFont(font);
    // 800 by 570 is the size the window takes when it leaves the maximised state.
    resize(800, 570);
    setWindowState(Qt::WindowMaximized);
    buildUi();
    // A scanned code is never lost to a box of this window: what is typed while one is up goes
    // to the code box once it has closed.
    m_boxes.setCodeBox(m_entryEdit);

    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("TimerSystem"));
    // The clock shows minutes only and is set every 10 seconds, so its minute may lag by up to 10
    // seconds.
    m_clock->setInterval(kClockInterval);
    connect(m_clock, &QTimer::timeout, this, &TPosForm::tick);

    m_linkTimer = new QTimer(this);
    m_linkTimer->setObjectName(QStringLiteral("Timer1"));
    m_linkTimer->setSingleShot(true);
    m_linkTimer->setInterval(kLinkStartDelay);
    // This fires once, kLinkStartDelay after prepareForSale starts it, and goes online only while
    // the link reports Online.
    connect(m_linkTimer, &QTimer::timeout, this, [this] {
        if (m_link && m_link->state() == HeadOfficeLink::Online)
            goOnline();
    });
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setObjectName(QStringLiteral("tishi"));
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(kNoticeTime);
    // showLinkNotice restarts this timer, so a repeated failure keeps the notice up for a full
    // kNoticeTime after the latest one.
    connect(m_noticeTimer, &QTimer::timeout, this, [this] { m_noticeLabel->hide(); });
}

TPosForm::~TPosForm() = default;

void TPosForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTitlePanel(layout);

    // The model reads the sale's bill but shows changes to it only after refresh(), which
    // refreshLines and the clearing methods call.
    m_model = new BillModel(m_sale.bill(), this);
    m_lineList = new QTableView(this);
    m_lineList->setObjectName(QStringLiteral("ListView1"));
    m_lineList->setModel(m_model);
    m_lineList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lineList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lineList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineList->setShowGrid(true);
    m_lineList->verticalHeader()->hide();
    // The titles do not react to clicks.
    m_lineList->horizontalHeader()->setSectionsClickable(false);
    m_lineList->horizontalHeader()->setHighlightSections(false);
    m_lineList->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_lineList, 1);
    // Selecting a row makes it the bill's current line, the one priceEdit and quantityEdit start
    // from. The label counts from 1, so row 0 shows "Current# 1".
    connect(m_lineList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid())
                    return;
                m_sale.bill().setCurrentLine(current.row());
                m_currentLineLabel->setText(QStringLiteral("Current# ") +
                                            QString::number(current.row() + 1));
            });

    // As a child of the table, the notice can be placed over the lines by showLinkNotice; it stays
    // hidden until then.
    m_noticeLabel = makeLabel(m_lineList, "panel_tishi",
                              QStringLiteral("Network can not connect(5 seconds to hide)"));
    m_noticeLabel->setStyleSheet(QStringLiteral("background: #ffffc0; border: 1px solid #808000;"));
    m_noticeLabel->hide();

    buildTotalsPanel(layout);
    buildEntryPanel(layout);
    buildLineMenu();

    // The viewport gets its own filter for its resizes; the table and the code box get theirs for
    // keys.
    m_lineList->installEventFilter(this);
    m_lineList->viewport()->installEventFilter(this);
    m_entryEdit->installEventFilter(this);
}

void TPosForm::buildTitlePanel(QVBoxLayout *layout)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("TitlePanel"));
    panel->setFixedHeight(73);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x33, 0x66));
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);

    auto *title = new QWidget(panel);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(30);
    titleFont.setBold(true);
    // The shadow is created first and placed 2 pixels right of and below the white title. It lies
    // beneath the title because a later sibling paints on top.
    m_titleShadowLabel = makeLabel(title, "Label3", QStringLiteral("RETAIL TILLORA"));
    m_titleShadowLabel->setFont(titleFont);
    m_titleShadowLabel->setStyleSheet(QStringLiteral("color: fuchsia"));
    m_titleShadowLabel->move(12, 20);
    m_titleLabel = makeLabel(title, "Label1", QStringLiteral("RETAIL TILLORA"));
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white"));
    m_titleLabel->move(10, 18);
    // As wide as the title and its shadow, leaving the rest of the panel to the status texts.
    title->setFixedWidth(m_titleShadowLabel->sizeHint().width() + 16);

    // Three short rows rather than two long ones: at the window's normal size (800 pixels and
    // its frame) two rows of these texts do not fit beside the title.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    m_saleNumberLabel = makeStatusLabel(panel, "lblDanHao", QString());
    m_clockLabel = makeStatusLabel(panel, "lblSystemTime", QString());
    m_salespersonLabel = makeStatusLabel(panel, "JinshouLable", QStringLiteral("SALESPERSON:"));
    m_memberLabel = makeStatusLabel(panel, "MemberNOLable", QStringLiteral("CLIENT(VIP)#:"));
    m_linkStateLabel =
        makeStatusLabel(panel, "Label_lianwang", QStringLiteral("SERVICE STATE:DISCON"));
    grid->addWidget(m_saleNumberLabel, 0, 0);
    grid->addWidget(m_clockLabel, 0, 1);
    grid->addWidget(m_salespersonLabel, 1, 0);
    grid->addWidget(m_linkStateLabel, 1, 1);
    grid->addWidget(m_memberLabel, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 8, 0);
    row->addWidget(title);
    row->addLayout(grid, 1);
    layout->addWidget(panel);
}

void TPosForm::buildTotalsPanel(QVBoxLayout *layout)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("TotalsPanel"));
    panel->setFixedHeight(100);
    auto *row = new QHBoxLayout(panel);
    // Each entry holds a reference to one member pointer, so the loop below fills m_subtotalBox
    // through m_changeBox directly.
    const struct
    {
        const char *name;
        const char *caption;
        QLineEdit *&edit;
    } boxes[] = {{"edtSubTotal", "SUBTOTAL", m_subtotalBox},
                 {"edtTaxs", "TAXES", m_taxesBox},
                 {"edtTotal", "TOTAL", m_totalBox},
                 {"Edit5", "TENDERED", m_tenderedBox},
                 {"Edit6", "CHANGE", m_changeBox}};
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPixelSize(28);
    boxFont.setBold(true);
    for (const auto &box : boxes) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(box.caption), panel));
        auto *edit = new QLineEdit(panel);
        box.edit = edit;
        edit->setObjectName(QLatin1String(box.name));
        // Read-only and never focused, these boxes leave keys with the code box and the window's
        // filter.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignRight);
        edit->setFont(boxFont);
        column->addWidget(edit);
        row->addLayout(column);
    }
    layout->addWidget(panel);
}

void TPosForm::buildEntryPanel(QVBoxLayout *layout)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("EntryPanel"));
    panel->setFixedHeight(150);
    auto *grid = new QGridLayout(panel);

    m_entryCaptionLabel = makeStatusLabel(panel, "Label2", QStringLiteral("Code"));
    grid->addWidget(m_entryCaptionLabel, 0, 0);
    m_entryEdit = new QLineEdit(panel);
    m_entryEdit->setObjectName(QStringLiteral("Edit1"));
    QFont entryFont(QStringLiteral("Arial"));
    entryFont.setPixelSize(37);
    entryFont.setBold(true);
    m_entryEdit->setFont(entryFont);
    m_entryEdit->setMaxLength(100);
    grid->addWidget(m_entryEdit, 0, 1, 1, 3);
    // Any change to the code box drops the tendered and change figures of the previous payment.
    connect(m_entryEdit, &QLineEdit::textChanged, this, [this] {
        m_sale.entryChanged();
        m_tenderedBox->clear();
        m_changeBox->clear();
    });
    m_hintLabel =
        makeStatusLabel(panel, "HintLable", QStringLiteral("Please Input barcode and Enter."));
    // Two lines where one does not fit at the window's normal size.
    m_hintLabel->setWordWrap(true);
    grid->addWidget(m_hintLabel, 0, 4, 1, 3);
    m_currentLineLabel = makeStatusLabel(panel, "lblCut", QStringLiteral("Current#"));
    grid->addWidget(m_currentLineLabel, 0, 7);

    // Buttons come only from table entries that have a Button. Its role indexes m_buttons, and its
    // row and column place it in this grid.
    for (const Action &action : actions()) {
        if (!action.button)
            continue;
        const Button &def = *action.button;
        auto *button = new QPushButton(QString::fromUtf8(def.caption), panel);
        m_buttons[std::size_t(def.role)] = button;
        button->setObjectName(QLatin1String(def.name));
        // Without focus, the buttons never take keys away from the code box; their commands stay
        // reachable by key through the table.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, action.run);
        grid->addWidget(button, def.row, def.column);
    }
    // The one command here without a key of its own, so Tab reaches it (and Enter or Space runs
    // it); the window still sees the keys typed while it has the focus.
    m_setTaxButton = new QPushButton(QStringLiteral("Set Tax"), panel);
    m_setTaxButton->setObjectName(QStringLiteral("Label5"));
    m_setTaxButton->setFocusPolicy(Qt::TabFocus);
    // The filter lets handleKey see keys while this button has the focus.
    m_setTaxButton->installEventFilter(this);
    connect(m_setTaxButton, &QPushButton::clicked, this, &TPosForm::setTax);
    grid->addWidget(m_setTaxButton, 2, 6);
    m_returnsLabel = makeLabel(panel, "Label7", QStringLiteral("F11-Return"));
    m_returnsLabel->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so eventFilter runs saleReturns on its left-button release.
    m_returnsLabel->installEventFilter(this);
    grid->addWidget(m_returnsLabel, 2, 7);
    layout->addWidget(panel);
}

void TPosForm::buildLineMenu()
{
    m_lineMenu = new QMenu(this);
    m_lineMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // Only entries with a menuCaption are added: quantity, price, discount, add item and delete.
    for (const Action &action : actions()) {
        if (action.menuCaption)
            m_lineMenu->addAction(QString::fromUtf8(action.menuCaption), this, action.run);
    }
    // The request's point is in viewport coordinates, hence the mapping through the viewport.
    connect(m_lineList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_lineMenu->popup(m_lineList->viewport()->mapToGlobal(at));
    });
}

QString TPosForm::clockFormat() const
{
    // The date part follows the database's short date format.
    return m_dm.ShortDateFmt + QStringLiteral(" hh:mm");
}

void TPosForm::tick()
{
    // The C locale is used, so any month or day names in the format come out in English.
    m_clockLabel->setText(QStringLiteral("SYSTEM TIME:") +
                          QLocale::c().toString(QDateTime::currentDateTime(), clockFormat()));
}

void TPosForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs once only; later shows do not set the sale up again.
    if (!m_prepared) {
        m_prepared = true;
        prepareForSale();
    }
}

void TPosForm::prepareForSale()
{
    // tick runs at once so the clock label is not empty during the first 10 seconds.
    tick();
    m_clock->start();
    m_sale.setOptions(PosOptions::load());
    // The sale asks through this callback when a scanned code needs a choice.
    m_sale.chooseBarcode = [this](const QString &code) {
        return chooseBarcode(code);
    };
    const PosOptions &options = m_sale.options();
    if (!options.ShowPosTitle.isEmpty()) {
        m_titleLabel->setText(options.ShowPosTitle);
        m_titleShadowLabel->setText(options.ShowPosTitle);
        // The title labels are placed by move, not by a layout, so adjustSize is what gives them
        // the new text's width.
        m_titleLabel->adjustSize();
        m_titleShadowLabel->adjustSize();
    }
    m_receiptTemplate = ReceiptTemplateName(options.PagerStr);
    // A failure to free earlier claims is only a warning, and setup goes on.
    if (auto freed = m_sale.heldBills().freeClaimsOfEarlierRuns(); !freed.ok())
        m_boxes.message(freed.error(), QString(), Ui::Icon::Warning);
    refreshLines();
    NextSaleNumber();
    if (auto opened = m_display.OpenDisplay(options.GuXian, options.GuXianPort, options.Bosh_bote,
                                            options.LanPos_bote);
        !opened)
        m_boxes.message(opened.error(), QString(), Ui::Icon::Warning);
    // The display is initialised even when opening it failed.
    m_display.ShowOnDisplay(PoleDisplay::Initialise, QString());
    m_entryEdit->setFocus();

    // The address from the options is the fallback goOnline keeps when the server lookup finds
    // none.
    m_serverAddress = options.serverIP;
    m_link = std::make_unique<HeadOfficeLink>(HeadOfficeLink::DbSettings::of(m_dm.MainConn()),
                                              options.lianwang);
    // The sale keeps a plain pointer, while the window owns the link through m_link.
    m_sale.link = m_link.get();
    connect(m_link.get(), &HeadOfficeLink::labelChanged, m_linkStateLabel, &QLabel::setText);
    connect(m_link.get(), &HeadOfficeLink::noticeWanted, this, &TPosForm::showLinkNotice);
    connect(m_link.get(), &HeadOfficeLink::message, this, [this](const QString &text) {
        m_boxes.message(text, QStringLiteral("Error"), Ui::Icon::Critical);
    });
    // The link is made last and only started after the delay.
    m_linkTimer->start();
}

void TPosForm::goOnline()
{
    // Before the first show m_link is null, so "/21" does nothing; an already active link is not
    // started twice.
    if (!m_link || m_link->isActive())
        return;
    // ShowBusy and HideBusy bracket only the lookup, which finishes before the link starts.
    ShowBusy();
    const TResultIP found = ResolveServerIP();
    HideBusy();
    // An empty result keeps the previous address, so an address found once stays in use after a
    // later failed lookup.
    if (!found.address.isEmpty())
        m_serverAddress = found.address;
    m_link->goOnline(m_serverAddress, m_sale.options().SFileProt);
}

void TPosForm::showLinkNotice()
{
    // The notice is centred over the table: a 600-pixel table and a 300-pixel notice give x = 150.
    // A notice wider than the table starts at x = 0.
    m_noticeLabel->adjustSize();
    // At the top of the list, under its header: the message box of the same error opens in the
    // middle of the window and would hide the notice there.
    const int top = m_lineList->horizontalHeader()->isVisible()
                        ? m_lineList->horizontalHeader()->height() + 8
                        : 8;
    m_noticeLabel->move(qMax(0, (m_lineList->width() - m_noticeLabel->width()) / 2), top);
    m_noticeLabel->show();
    m_noticeLabel->raise();
    m_noticeTimer->start();
}

void TPosForm::NextSaleNumber()
{
    auto number = m_sale.nextNumber();
    // On failure the label keeps the previous number.
    if (!number) {
        m_boxes.message(number.error(), QString(), Ui::Icon::Critical);
        return;
    }
    showSaleNumber(number.value());
}

void TPosForm::showSaleNumber(const QString &number)
{
    // The bill and the title label take the number together.
    m_sale.bill().setSaleNumber(number);
    m_saleNumberLabel->setText(QStringLiteral("# ") + number);
}

void TPosForm::refreshLines()
{
    // With no current line (row < 0), the selection is left as it is. Otherwise, selecting the row
    // fires currentRowChanged, which sets the same line as current again.
    m_model->refresh();
    const int row = bill().CurrentLine();
    if (row >= 0) {
        const QModelIndex index = m_model->index(row, 0);
        m_lineList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        m_lineList->scrollTo(index);
        m_currentLineLabel->setText(QStringLiteral("Current# ") + QString::number(row + 1));
    }
    showTotals();
}

void TPosForm::showTotals()
{
    // Tendered and change are not touched here; only checkout sets them.
    m_subtotalBox->setText(bill().edtSubTotal());
    m_taxesBox->setText(bill().edtTaxs());
    m_totalBox->setText(bill().edtTotal());
}

void TPosForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void TPosForm::fitColumns()
{
    // The viewport's width leaves out the vertical scroll bar once the lines need one; the last
    // column takes what the rounding of the others leaves, so no column runs past the edge.
    const int width = m_lineList->viewport()->width();
    const GridColumns &columns = BillModel::columns();
    const int last = int(columns.size()) - 1;
    int used = 0;
    for (int column = 0; column < last; ++column) {
        // Each column's design width is scaled by width/792, so a column of 100 in a 1188-pixel
        // viewport gets 150.
        const int w = qRound(double(width) * columns.at(column).width / 792.0);
        m_lineList->setColumnWidth(column, w);
        used += w;
    }
    // qMax keeps the last column at 0 if the rounding of the others overshoots.
    m_lineList->setColumnWidth(last, qMax(0, width - used));
}

bool TPosForm::allowed(int code)
{
    // Code 0 passes with no check. Any other code goes to AllowedOrSay with the logged-in user.
    return code == 0 || AllowedOrSay(m_boxes, m_dm.MainConn(), m_session.LoginUser, code);
}

bool TPosForm::needLines()
{
    // An empty bill is refused with a message before the bill is asked whether it can change.
    if (bill().isEmpty()) {
        m_boxes.message(QStringLiteral("Not Item Data"));
        return false;
    }
    const Status open = bill().changeable();
    showError(open);
    return open.ok();
}

void TPosForm::showError(const Status &status)
{
    if (!status)
        m_boxes.message(status.error(), QString(), Ui::Icon::Critical);
}

// The table is static, so actionOfKey can hand out pointers into it. Keys and words are matched
// from the top, and the first matching entry wins. "Delete" has no word, key or button, so only
// the line menu reaches it.
std::span<const TPosForm::Action> TPosForm::actions()
{
    using B = PosButton;
    // The line menu's items stand in the order of the table.
    static const Action table[] = {
        {.character = '*',
         .button = Button{B::Quantity, "SpeedButton9", "Edit Qty(*)", 2, 4},
         .menuCaption = "Quantity Edit",
         .run = &TPosForm::quantityEdit},
        {.keys = {Qt::Key_F2},
         .button = Button{B::Price, "SpeedButton7", "Price(F2)", 1, 1},
         .menuCaption = "Price Edit",
         .run = &TPosForm::priceEdit},
        {.word = "/01",
         .keys = {Qt::Key_F3},
         .button = Button{B::Discount, "SpeedButton2", "Discount(F3)", 1, 2},
         .menuCaption = "Discount",
         .run = &TPosForm::lineDiscount},
        {.button = Button{B::ItemList, "SpeedButton6", "&Item List", 2, 3},
         .menuCaption = "Add Item",
         .run = &TPosForm::itemFinder},
        {.menuCaption = "Delete", .run = &TPosForm::deleteSelectedLine},
        {.keys = {Qt::Key_F10},
         .character = '+',
         .button = Button{B::Pay, "SpeedButton1", "Pay(F10/+)", 1, 0},
         .run = &TPosForm::checkout},
        {.keys = {Qt::Key_F4},
         .button = Button{B::Delete, "SpeedButton3", "Delete(F4)", 1, 3},
         .run = &TPosForm::deleteLineDialog},
        {.keys = {Qt::Key_F5},
         .button = Button{B::Member, "SpeedButton4", "VIP#(F5)", 1, 4},
         .run = &TPosForm::memberCard},
        {.keys = {Qt::Key_F6},
         .button = Button{B::Hold, "SpeedButton5", "Hold(F6)", 1, 5},
         .run = &TPosForm::holdBill},
        {.keys = {Qt::Key_F7},
         .button = Button{B::Recall, "SpeedButton8", "Recall(F7)", 2, 0},
         .run = &TPosForm::recallHeldBill},
        {.keys = {Qt::Key_F8},
         .button = Button{B::Reprint, "SpeedButton11", "RePrint(F8)", 2, 1},
         .run = &TPosForm::reprint},
        // F9 is not bound, whatever the caption says.
        {.word = "/55",
         .button = Button{B::Printer, "SpeedButton12", "Printer(F9)", 2, 2},
         .run = &TPosForm::printerSettings},
        {.keys = {Qt::Key_F1}, .run = &TPosForm::help},
        {.word = "/99", .keys = {Qt::Key_F11}, .run = &TPosForm::saleReturns},
        // Home opens the drawer and still moves the cursor.
        {.word = "/33", .keys = {Qt::Key_Home}, .keyGoesOn = true, .run = &TPosForm::openDrawer},
        {.keys = {Qt::ControlModifier | Qt::AltModifier | Qt::Key_M},
         .run = &TPosForm::toggleFullScreen},
        {.keys = {Qt::Key_Escape}, .run = &TPosForm::closeAsking},
        {.word = "/CLOSE", .run = &TPosForm::closeWithoutAsking},
        {.word = "/02", .run = &TPosForm::billDiscount},
        {.word = "/03", .run = &TPosForm::memberPrompt},
        {.word = "/04", .run = &TPosForm::noMember},
        {.word = "/05", .run = &TPosForm::salesperson},
        {.word = "/06", .run = &TPosForm::noSalesperson},
        {.word = "/07", .run = &TPosForm::clearScreen},
        {.word = "/21", .run = &TPosForm::goOnline},
        {.word = "/22", .run = &TPosForm::goOffline},
        {.word = "/44", .run = &TPosForm::lockScreen},
        {.word = "/56", .run = &TPosForm::handover},
        {.word = "/66", .run = &TPosForm::lockedDiscount},
    };
    return table;
}

const TPosForm::Action *TPosForm::actionOfKey(const QKeyEvent &event)
{
    const QString text = event.text();
    for (const Action &action : actions()) {
        // The character test uses the typed text, so a '*' or '+' typed in the code box runs its
        // command and never reaches the box.
        if (action.character && text == QLatin1Char(action.character))
            return &action;
        // Extra modifiers still match, so Shift+F2 runs the price command. A slot whose key is
        // Key_unknown matches nothing.
        for (const QKeyCombination wanted : action.keys) {
            const Qt::KeyboardModifiers needed = wanted.keyboardModifiers();
            if (wanted.key() != Qt::Key_unknown && event.key() == wanted.key() &&
                (event.modifiers() & needed) == needed)
                return &action;
        }
    }
    return nullptr;
}

bool TPosForm::ExecuteCommand(const QString &text)
{
    // Words are compared in upper case, so "/close" closes too.
    const QString upper = text.toUpper();
    for (const Action &action : actions()) {
        if (action.word && upper == QLatin1String(action.word)) {
            (this->*action.run)();
            // False means the text was a command and has been used up; true tells enterText to go
            // on with it as a code.
            return false;
        }
    }
    return true;
}

std::optional<QString> TPosForm::askDiscount(int mode)
{
    TFrm_PosZhekouInput dialog(m_ui, this);
    dialog.setMode(mode);
    runDialogAfterKey(dialog);
    // Cancelled, or any result but Accepted, gives no value. The text is trimmed but not checked
    // here.
    if (dialog.Cancelled || dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.numberEdit()->text().trimmed();
}

void TPosForm::lineDiscount()
{
    if (!allowed(Right::SaleLinePrice) || !needLines())
        return;
    if (const auto percent = askDiscount(1)) {
        // The bill applies the discount; its error is shown and the lines are refreshed either
        // way.
        showError(bill().applyLineDiscount(*percent));
        refreshLines();
    }
}

void TPosForm::billDiscount()
{
    if (!allowed(Right::SaleLinePrice))
        return;
    if (const auto percent = askDiscount(2))
        showError(bill().confirmBillDiscount(*percent));
    else
        bill().cancelBillDiscount();
}

void TPosForm::lockedDiscount()
{
    if (const auto percent = askDiscount(3))
        showError(bill().confirmLockedDiscount(*percent));
    else
        bill().cancelLockedDiscount();
}

void TPosForm::memberPrompt()
{
    // Only the labels change; what the next entry means is up to the sale.
    m_hintLabel->setText(QStringLiteral("Please enter ClientNo."));
    m_entryCaptionLabel->setText(QStringLiteral("ClientNo."));
}

void TPosForm::noMember()
{
    bill().clearMember();
    m_memberLabel->setText(QStringLiteral("CLIENT(VIP)#:"));
    m_hintLabel->setText(QStringLiteral("Please enter barcode"));
}

void TPosForm::salesperson()
{
    Tfrm_jinshouren dialog(m_dm, m_ui, this);
    m_ui.runModal(dialog);
    // The bill takes whatever SalespersonName holds once the dialog has closed.
    bill().setSalesperson(dialog.SalespersonName);
    m_salespersonLabel->setText(QStringLiteral("SALESPERSON:") + bill().BillSalesperson());
}

void TPosForm::noSalesperson()
{
    bill().clearSalesperson();
}

void TPosForm::clearScreen()
{
    // A bill that may not change is left as it is, labels included.
    if (auto open = bill().changeable(); !open) {
        showError(open);
        return;
    }
    // The labels are reset even when clear reports an error.
    showError(m_sale.clear());
    m_salespersonLabel->setText(QStringLiteral("SALESPERSON "));
    m_memberLabel->setText(QStringLiteral("CLIENT(VIP)#:"));
    m_model->refresh();
    m_currentLineLabel->setText(QStringLiteral("Current#"));
}

void TPosForm::lockScreen()
{
    TFrm_lockScreen lock(m_ui, m_session, m_dm, this);
    m_ui.runModal(lock);
}

void TPosForm::handover()
{
    if (!allowed(Right::CashierReport))
        return;
    TFrm_jiaojieban handover(m_dm, m_ui, this);
    m_ui.runModal(handover);
}

void TPosForm::saleReturns()
{
    if (!allowed(Right::SalesReturn))
        return;
    TFrm_tuihuo returns(m_dm, m_ui, m_session, this);
    m_ui.runModal(returns);
}

void TPosForm::goOffline()
{
    if (m_link)
        m_link->goOffline();
}

void TPosForm::enterText(const QString &text)
{
    // The entry works on the settings read when the window is shown.
    if (text.isEmpty() || !m_sale.entry())
        return;
    // Commands are tried first. A command's word is cleared from the box instead of being entered
    // as a code.
    if (!ExecuteCommand(text)) {
        m_entryEdit->clear();
        return;
    }
    // The sale decides what the text is, and the result says what the window must show.
    const EntryResult result = m_sale.enter(text);
    if (result.lineAdded) {
        refreshLines();
        // The pole display shows the price the sale gives for the new line.
        m_display.ShowOnDisplay(PoleDisplay::UnitPrice, result.displayPrice);
    }
    if (result.memberPriceError)
        m_boxes.message(QStringLiteral("Member Price error"), QStringLiteral("Error"),
                        Ui::Icon::Critical);
    if (!result.message.isEmpty())
        m_boxes.message(result.message, result.messageTitle,
                        result.messageTitle == QLatin1String("Error") ? Ui::Icon::Critical
                                                                      : Ui::Icon::Information);
    // The box takes the text the sale leaves for it, which may differ from what was typed.
    m_entryEdit->setText(result.entryText);
    // A code that did not become a line stays selected: the next scan replaces it, and Enter
    // alone tries it again.
    m_entryEdit->selectAll();
    // The price dialog opens only after the box and messages are done.
    if (result.openPriceDialog)
        priceEdit();
}

QString TPosForm::chooseBarcode(const QString &scanCode)
{
    TFrm_Select_YiMa dialog(m_dm, m_ui, this);
    dialog.ScanCode = scanCode;
    m_ui.runModal(dialog);
    return dialog.SelectedBarcode;
}

// n counts from 1, as the callers pass row + 1.
bool TPosForm::DeleteLine(int n)
{
    const bool removed = bill().DeleteLine(n);
    if (removed) {
        refreshLines();
        // The label resets only when the last line is gone; otherwise refreshLines has set it.
        if (bill().isEmpty())
            m_currentLineLabel->setText(QStringLiteral("Current#"));
    }
    return removed;
}

void TPosForm::SetMember(const QString &cardNumber, int memberId)
{
    bill().SetMember(cardNumber, memberId);
    m_memberLabel->setText(QStringLiteral("CLIENT(VIP)#:") + cardNumber);
}

void TPosForm::priceEdit()
{
    if (!allowed(Right::SaleLinePrice) || !needLines())
        return;
    TFrmPosPriceInput dialog(m_ui, this);
    // With no current line, the first line's price is shown; needLines has made sure a line
    // exists.
    const QString price = bill().line(qMax(0, bill().CurrentLine())).price;
    if (!price.isEmpty())
        dialog.numberEdit()->setText(price);
    runDialogAfterKey(dialog);
    if (dialog.Cancelled || dialog.result() != QDialog::Accepted)
        return;
    // The trimmed text goes to the bill unchecked here, and editPrice's refusal is shown.
    showError(bill().editPrice(dialog.numberEdit()->text().trimmed()));
    refreshLines();
}

void TPosForm::quantityEdit()
{
    if (!needLines())
        return;
    TfrmPosInputQty dialog(m_ui, this);
    // As with the price, the first line stands in when none is current.
    const QString quantity = bill().line(qMax(0, bill().CurrentLine())).quantity;
    if (!quantity.isEmpty())
        dialog.numberEdit()->setText(quantity);
    runDialogAfterKey(dialog);
    if (dialog.Cancelled || dialog.result() != QDialog::Accepted)
        return;
    showError(bill().editQuantity(dialog.numberEdit()->text().trimmed()));
    refreshLines();
}

void TPosForm::deleteLineDialog()
{
    if (!allowed(Right::SaleLineDelete) || !needLines())
        return;
    TForm_Sale_delete dialog(
        m_ui, [this](int n) { return DeleteLine(n); }, this);
    const QModelIndex current = m_lineList->selectionModel()->currentIndex();
    // The dialog starts on the selected line, counted from 1, or on the last line when none is
    // selected: 5 lines and no selection give 5.
    const int number = current.isValid() ? current.row() + 1 : bill().count();
    dialog.lineEdit()->setText(QString::number(number));
    runDialogAfterKey(dialog);
}

void TPosForm::deleteSelectedLine()
{
    if (!allowed(Right::SaleLineDelete) || !needLines())
        return;
    const QModelIndexList selected = m_lineList->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // A failed delete of a row the table shows gets a warning.
    if (!DeleteLine(selected.first().row() + 1))
        m_boxes.message(QStringLiteral("Warning! Create mistaked!"));
}

void TPosForm::memberCard()
{
    TfrmPOSinputVIP dialog(m_dm, m_ui, this);
    runDialogAfterKey(dialog);
    // Only a dialog that ends with ModalOk set to "OK" sets a member.
    if (dialog.ModalOk == QLatin1String("OK"))
        SetMember(dialog.MemberNo, dialog.MemberAuid);
}

void TPosForm::itemFinder()
{
    TFrm_FindProd finder(m_dm, m_ui, this);
    m_ui.runModal(finder);
    if (finder.SelectedBarcode.isEmpty())
        return;
    m_entryEdit->setText(finder.SelectedBarcode);
    // The chosen barcode goes through the same path as a code typed and entered.
    enterText(m_entryEdit->text());
}

void TPosForm::help()
{
    TFrmPosHelp dialog(m_ui, this);
    m_ui.runModal(dialog);
}

void TPosForm::checkout()
{
    if (auto ready = m_sale.readyToPay(); !ready) {
        m_boxes.message(ready.error());
        return;
    }
    TSqForm tender(m_ui, this);
    tender.setDue(m_sale.dueText());
    m_display.ShowOnDisplay(PoleDisplay::Total, bill().edtTotal());
    // The tender dialog drives the pole display through this callback, with the display type from
    // the options.
    tender.DisplayType = options().GuXian;
    tender.ShowOnDisplay = [this](int kind, const QString &text) {
        m_display.ShowOnDisplay(kind, text);
    };
    runDialogAfterKey(tender);
    // Nothing is paid unless the tender dialog confirmed a payment and worked out the change.
    if (!tender.PaymentConfirmed || tender.ChangeText.isEmpty())
        return;

    auto paid = m_sale.pay(tender.figures(), tender.PayType, tender.ConcessionText);
    if (!paid) {
        // No receipt, no drawer: the bill stays on screen to be tried again.
        m_boxes.message(paid.error(), QStringLiteral("Warning"), Ui::Icon::Critical);
        return;
    }
    // The boxes show the paid figures, and the bill itself is cleared next.
    m_totalBox->setText(paid->figures.due);
    m_tenderedBox->setText(paid->figures.tendered);
    m_changeBox->setText(paid->figures.change);

    clearAfterSale();
    // A receipt prints only when options().Print is not set. The sale has already been saved
    // either way.
    if (!options().Print) {
        // A till without a receipt printer set prints nothing and says nothing.
        if (auto printed = m_printer->PrintReceipt(ReceiptPrinter::Print, *lastReceipt(),
                                                   m_receiptTemplate, this);
            !printed && printed.kind() != ErrorKind::Cancelled)
            m_boxes.message(
                QStringLiteral("Windwos print error,Please check equipment\nThe sale "
                               "was saved. Press F8 to print its receipt again once the "
                               "printer works, or tick \"Pos Not print\" in the "
                               "options to sell without a receipt."),
                QStringLiteral("Error"), Ui::Icon::Critical);
    }
    // pay also gives the next sale number. When it gives none, its error is shown and the label
    // keeps the old number.
    if (paid->nextNumber.isEmpty())
        m_boxes.message(paid->numberError, QString(), Ui::Icon::Critical);
    else
        showSaleNumber(paid->nextNumber);
}

void TPosForm::holdBill()
{
    auto held = m_sale.hold();
    if (!held) {
        // InvalidInput gets a plain message; any other failure gets a critical warning.
        if (held.kind() == ErrorKind::InvalidInput)
            m_boxes.message(held.error());
        else
            m_boxes.message(held.error(), QStringLiteral("Warning"), Ui::Icon::Critical);
        return;
    }
    m_salespersonLabel->setText(QStringLiteral("SALESPERSON:"));
    // noMember also resets the hint text.
    noMember();
    m_model->refresh();
    m_currentLineLabel->setText(QStringLiteral("Current#"));
    m_boxes.message(QStringLiteral("Push ok!"));
}

void TPosForm::recallHeldBill()
{
    if (auto open = bill().changeable(); !open) {
        showError(open);
        return;
    }
    TFrm_GuadanShow list(heldBills(), m_ui, m_dm.ShortDateFmt + QStringLiteral(" hh:mm:ss"), this);
    runDialogAfterKey(list);
    // "0" or an empty choice means no bill was picked.
    if (list.ChosenBillNo == QLatin1String("0") || list.ChosenBillNo.isEmpty())
        return;
    // On failure, the current bill and labels stay as they were.
    if (auto recalled = m_sale.recall(list.ChosenBillNo); !recalled) {
        m_boxes.message(recalled.error(), QStringLiteral("Warning"), Ui::Icon::Warning);
        return;
    }
    m_salespersonLabel->setText(QStringLiteral("SALESPERSON:") + bill().BillSalesperson());
    m_memberLabel->setText(QStringLiteral("CLIENT(VIP)#:") + bill().BillMemberNo());
    refreshLines();
}

void TPosForm::clearAfterSale()
{
    m_salespersonLabel->setText(QStringLiteral("SALESPERSON:"));
    noMember();
    m_model->refresh();
    m_currentLineLabel->setText(QStringLiteral("Current#"));
    // finishSale keeps the boxes of the finished sale; the entry box is already empty.
    m_subtotalBox->setText(bill().edtSubTotal());
    m_taxesBox->setText(bill().edtTaxs());
}

void TPosForm::reprint()
{
    // There is nothing to reprint before the first sale, or when the last receipt had no rows.
    if (!lastReceipt() || lastReceipt()->rows.isEmpty()) {
        m_boxes.message(QStringLiteral("**No Data**"));
        return;
    }
    if (auto printed =
            m_printer->PrintReceipt(ReceiptPrinter::Print, *lastReceipt(), m_receiptTemplate, this);
        !printed)
        m_boxes.message(QStringLiteral("Windwos print error!,please check drives!"));
    else
        m_boxes.message(QStringLiteral("Print is ok!"));
}

void TPosForm::openDrawer()
{
    // The printer has already told the cashier why the drawer stayed shut; the next key the
    // cashier types is the next code.
    if (const Status opened = m_printer->OpenDrawer(); !opened)
        m_entryEdit->setFocus();
}

void TPosForm::printerSettings()
{
    TFrm_xiaopiao settings(m_ui, this);
    // The callbacks hold settings by reference. They run only from its buttons during runModal,
    // while settings is alive.
    settings.onPreview = [this, &settings]() -> Status {
        // An empty bill gets a message here and a default Status back.
        if (bill().isEmpty()) {
            m_ui.message(
                QStringLiteral("Not Data! step1: Scan barcode in the code, step2: Click here."));
            return {};
        }
        return m_printer->PrintReceipt(ReceiptPrinter::Preview, m_sale.receipt(bill().SaleNumber()),
                                       settings.templateName(), this);
    };
    settings.onDesign = [this, &settings] {
        return m_printer->PrintReceipt(ReceiptPrinter::Design, {}, settings.templateName(), this);
    };
    m_ui.runModal(settings);
    // The template is taken from the dialog after it closes, changed or not, for the next receipt.
    m_receiptTemplate = settings.templateName();
}

void TPosForm::setTax()
{
    if (AllowedOrSay(m_boxes, m_dm.MainConn(), m_session.LoginUser, Right::Options)) {
        TForm_AllOption options(m_ui, this);
        options.showPage(TForm_AllOption::Page::Taxes);
        // Only an accepted options dialog reloads the options.
        if (m_ui.runModal(options) == QDialog::Accepted)
            applyOptions(PosOptions::load());
    }
    // Refused or done, the next key is the next code.
    m_entryEdit->setFocus();
}

void TPosForm::applyOptions(PosOptions options)
{
    const PosOptions &was = m_sale.options();
    // The reloaded link setting is dropped; closing saves the link's own state instead.
    options.lianwang = was.lianwang;
    // The number and the display are redone only when the options behind them changed.
    const bool markChanged = options.ComputerMark != was.ComputerMark;
    const bool displayChanged =
        options.GuXian != was.GuXian || options.GuXianPort != was.GuXianPort ||
        options.Bosh_bote != was.Bosh_bote || options.LanPos_bote != was.LanPos_bote;
    m_sale.setOptions(options);
    // An empty bill has no totals to redo.
    if (!bill().isEmpty())
        showTotals();
    // The number shown is the one the next checkout takes.
    if (markChanged)
        NextSaleNumber();
    if (displayChanged) {
        if (auto opened = m_display.OpenDisplay(options.GuXian, options.GuXianPort,
                                                options.Bosh_bote, options.LanPos_bote);
            !opened)
            m_boxes.message(opened.error(), QString(), Ui::Icon::Warning);
        // As at startup, the display is initialised even when reopening failed.
        m_display.ShowOnDisplay(PoleDisplay::Initialise, QString());
    }
}

void TPosForm::toggleFullScreen()
{
    // The switch goes through the window state, never the window flags: new flags make Qt
    // recreate the native window, which hides it and so ends the modal run that holds the bill.
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
    // raise and activateWindow bring the window back on top so the code box gets the keys.
    raise();
    activateWindow();
    m_entryEdit->setFocus();
}

bool TPosForm::cashierAgreesToClose()
{
    // An empty bill closes without a question; otherwise any answer but No lets it close.
    return bill().isEmpty() ||
           m_boxes.ask(QStringLiteral("Are you sure want to exit?"), QStringLiteral("Warning"),
                       Ui::Buttons::YesNo, Ui::Icon::Warning) != Ui::Answer::No;
}

void TPosForm::closeAsking()
{
    if (cashierAgreesToClose())
        closeWithoutAsking();
}

void TPosForm::closeWithoutAsking()
{
    // m_closeAgreed is true only for the length of close(), so closeEvent skips its question for
    // this call and asks again on any later close.
    m_closeAgreed = true;
    close();
    m_closeAgreed = false;
}

void TPosForm::reject()
{
    // Escape with the focus outside the entry box and the list.
    closeAsking();
}

void TPosForm::closeEvent(QCloseEvent *event)
{
    // The title bar's close button and Alt+F4 ask as Esc does; a bill is never thrown away
    // unasked. "/CLOSE" has asked nothing and closes.
    if (!m_closeAgreed && !cashierAgreesToClose()) {
        event->ignore();
        return;
    }
    // Timers and the display stop first, so nothing fires while the bill is released and saved.
    m_clock->stop();
    m_linkTimer->stop();
    m_noticeTimer->stop();
    m_display.CloseDisplay();
    // Another screen may take the recalled bill now.
    showError(m_sale.release());
    // The next opening links up again when the link is up now.
    if (const Status saved = m_sale.saveOnClose(m_link ? m_link->state() : options().lianwang);
        !saved)
        m_boxes.message(saved.error(), QStringLiteral("Warning"), Ui::Icon::Warning);
    event->accept();
    // done ends the window's modal run with Accepted, whatever way it was closed.
    done(QDialog::Accepted);
}

bool TPosForm::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport narrows when the scroll bar appears, without the window being resized.
    if (event->type() == QEvent::Resize && watched == m_lineList->viewport())
        fitColumns();
    if (event->type() == QEvent::MouseButtonRelease && watched == m_returnsLabel &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        saleReturns();
        return true;
    }
    // m_dialogs sees each key press and shortcut override first, and a key it takes goes no
    // further.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        m_dialogs.take(*static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TPosForm::handleKey(QObject *watched, QKeyEvent *event)
{
    if (const Action *action = actionOfKey(*event)) {
        (this->*action->run)();
        // Returning false for Home lets the key go on to the widget.
        return !action->keyGoesOn;
    }
    const int key = event->key();
    // A code typed or scanned on "Set Tax" belongs to the entry box, not to the button.
    if (watched == m_setTaxButton && key != Qt::Key_Space && !event->text().isEmpty() &&
        event->text().front().isPrint()) {
        m_entryEdit->setFocus(Qt::OtherFocusReason);
        // The clone is sent to the code box and deleted when sendEvent returns. Space is left out
        // so it still presses the button.
        const std::unique_ptr<QKeyEvent> typed(event->clone());
        QCoreApplication::sendEvent(m_entryEdit, typed.get());
        return true;
    }
    // Past this point only Enter and Return are handled.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (watched == m_entryEdit) {
        // Enter in the code box enters its text; enterText ignores an empty box.
        enterText(m_entryEdit->text());
        return true;
    }
    if (watched == m_lineList || watched == m_lineList->viewport()) {
        // Enter on the table sends the cashier back to the code box.
        m_entryEdit->setFocus();
        return true;
    }
    return false;
}
