/*
 * The main window. The constructor turns the static menuItems table into actions that stay
 * disabled until setOpener gives them an opener. Menu entries, the six large buttons and F1 all go
 * through runCommand, which checks the sale date and the user's right and then runs the opener.
 * create opens the installation, shows the login, builds the UI and places the window. The first
 * showEvent queues the opening steps. MainWindowHost owns one TMainForm at a time: it replaces it
 * on log-out and emits finished when the window closes or a fresh start fails.
 */
#include "core/ui/tmainform.h"

#include "core/db/schemasteps.h"
#include "core/dbini.h"
#include "core/helpers.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"
#include "core/rights.h"
#include "core/saledate.h"
#include "core/startup.h"
#include "core/tdm.h"
#include "core/ui/banner.h"
#include "core/ui/rightcheck.h"
#include "core/ui/tform_cleardata.h"
#include "core/ui/tfrm_about.h"
#include "core/ui/tfrm_bkdbs.h"
#include "core/ui/tfrm_lockscreen.h"
#include "core/ui/tfrm_modifpawd.h"
#include "core/ui/tfrmerrdatetime.h"
#include "core/ui/tloginform.h"
#include "core/ui/tworkerform.h"
#include "core/ui/ui.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 570;
constexpr int kBannerHeight = Banner::height;
// 600000 ms: the birthday check runs every ten minutes.
constexpr int kBirthdayInterval = 600000;
// How often a birthday check held back by a modal window looks again.
constexpr int kBirthdayRetry = 1000;

// A large button gives its caption, its tooltip, the id of the menu item whose action it follows,
// and its top-left position in the client area.
struct LargeButton
{
    const char *caption;
    const char *hint;
    const char *item;
    int x;
    int y;
};

// Six buttons in two rows of three. Each one is enabled and run through the action of its item id.
const LargeButton kLargeButtons[] = {
    {"POS", "Print ticket", "PointOfSale", 46, 112}, {"Item", "", "Items", 296, 112},
    {"Purchase", "", "PurchaseOrder", 547, 112},     {"Inventory", "", "StockLevels", 46, 312},
    {"Report", "", "SalesSummary", 296, 312},        {"User", "", "User", 547, 312},
};

} // namespace

// Built once, as a function-local static. The table order is the menu-bar order: a menu is created
// when its caption first appears, and items are added in table order.
const QList<MainMenuItem> &TMainForm::menuItems()
{
    static const QList<MainMenuItem> items = {
        {"Options", "&Flie", nullptr, "&Options", Right::Options, false, false},
        {"Backup", "&Flie", nullptr, "&Backup", Right::Backup, false, false},
        {"ClearData", "&Flie", nullptr, "&Clear Data", Right::ClearData, false, false},
        {"User", "&Flie", nullptr, "&User", Right::Users, false, true},
        {"ChangePassword", "&Flie", nullptr, "&Change Password", Right::ChangePassword, false,
         false},
        {"ChangeUser", "&Flie", nullptr, "&Change User", Right::ChangeUser, false, false},
        {"LogOut", "&Flie", nullptr, "LogO&ut", 0, false, false},
        {"Exit", "&Flie", nullptr, "&Exit", 0, false, false},
        {"Items", "&Item", nullptr, "Add/Modify &items", Right::Items, false, false},
        {"PackageUnit", "&Item", nullptr, "&Package unit", Right::PackageUnit, false, false},
        {"Category", "&Item", nullptr, "Add &Category", Right::CategoryAndWholesale, false, false},
        {"Suppliers", "&Item", nullptr, "Add/Modify &Suppliers", Right::Suppliers, false, false},
        {"ImportItems", "&Item", nullptr, "&Import Item from Excel", Right::ImportItems, false,
         false},
        {"AddClients", "&Item", "&Clients", "Add Clients", Right::AddClients, false, false},
        {"MemberRules", "&Item", "&Clients", "&Rules", Right::MemberRules, false, false},
        {"PointSorting", "&Item", "&Clients", "Point &sorting", Right::PointSorting, false, false},
        {"Gifts", "&Item", "&Clients", "&Gifts", Right::Gifts, false, false},
        {"MemberDetail", "&Item", "&Clients", "&Detail", Right::MemberDetail, false, false},
        {"BirthdayPrompt", "&Item", "&Clients", "&Birthday prompt", Right::BirthdayPrompt, false,
         false},
        {"Promotion", "&Item", nullptr, "Sales &Promotion", Right::Promotion, false, false},
        {"PrintBarcode", "&Item", nullptr, "Print Barcode", 0, false, false},
        {"PointOfSale", "&Sales", nullptr, "&Point of Sale", Right::PointOfSale, true, false},
        {"SalesReturn", "&Sales", nullptr, "POS Sales &return", Right::SalesReturn, true, false},
        {"Wholesale", "&Sales", nullptr, "Wholesale", Right::CategoryAndWholesale, true, true},
        {"WholesaleReturn", "&Sales", nullptr, "Wholesale Return", Right::WholesaleReturn, false,
         false},
        {"CashierReport", "&Sales", nullptr, "Cashier Report", Right::CashierReport, false, true},
        {"StockInitial", "Inventory", nullptr, "Stock initial", Right::StockInitial, false, false},
        {"PurchaseOrder", "Inventory", nullptr, "Purchase Order", Right::PurchaseOrder, false,
         true},
        {"ReturnPurchase", "Inventory", nullptr, "Return purchase", Right::ReturnPurchase, false,
         false},
        {"DamagedGoods", "Inventory", nullptr, "Damaged goods", Right::DamagedGoods, false, false},
        {"StockLevels", "Inventory", nullptr, "Inventory(Stock Levels)", Right::StockLevels, false,
         false},
        {"StockAdjust", "Inventory", nullptr, "Stock Qty Adjustments", Right::StockAdjustments,
         false, false},
        {"ReceivedStock", "Inventory", nullptr, "Received of Stock", Right::ReceivedStock, false,
         true},
        {"DeliveryStock", "Inventory", nullptr, "Delivery of Stock", Right::DeliveryStock, false,
         false},
        {"ConsultPurchase", "Inventory", nullptr, "Consul&t by Purchase Order",
         Right::ConsultPurchase, false, true},
        {"InventoryAlert", "Inventory", nullptr, "Inventory Alert", 0, false, false},
        {"DailySummary", "&Analysis", nullptr, "Daily Sales summary", Right::DailySummary, false,
         false},
        {"MonthlySummary", "&Analysis", nullptr, "Monthly Sales summary", Right::MonthlySummary,
         false, false},
        {"SalesSummary", "&Analysis", nullptr, "Sales summary Report", Right::SalesSummary, false,
         false},
        {"CategorySummary", "&Analysis", nullptr, "Category summary", Right::CategorySummary, false,
         false},
        {"DailyDetail", "&Analysis", nullptr, "Daily Sales Detail", Right::DailyDetail, false,
         true},
        {"MonthlyDetail", "&Analysis", nullptr, "Monthly Sales Detail", Right::MonthlyDetail, false,
         false},
        {"SalesDetail", "&Analysis", nullptr, "Sales Detail", Right::SalesDetail, false, false},
        {"ReturnReport", "&Analysis", nullptr, "POS Sales Return", Right::ReturnReport, false,
         true},
        {"CashierSales", "&Analysis", nullptr, "Summary Cashier Sales", Right::CashierSales, false,
         false},
        {"StaffSales", "&Analysis", nullptr, "Summary Staff Sales", Right::StaffSales, false,
         false},
        {"PayableSummary", "&Analysis", nullptr, "Summary of Payable ", Right::StaffSales, false,
         false},
        {"IncomeSummary", "&Analysis", nullptr, "Summary POS Sales income", Right::IncomeSummary,
         false, false},
        {"CategoryIncome", "&Analysis", nullptr, "Category Sales income", Right::CategoryIncome,
         false, false},
        {"PurchaseDetail", "&Analysis", nullptr, "Purchase detail", Right::PurchaseDetail, false,
         true},
        {"PurchaseReturnDetail", "&Analysis", nullptr, "Purchase return",
         Right::PurchaseReturnReport, false, false},
        {"DeliveryDetail", "&Analysis", nullptr, "Delivery detail", Right::DeliveryDetail, false,
         false},
        {"RejectedDetail", "&Analysis", nullptr, "Rejected detail", Right::RejectedDetail, false,
         false},
        {"WholesaleDetail", "&Analysis", nullptr, "Sales detail Report", Right::WholesaleReport,
         false, false},
        {"WholesaleReturnDetail", "&Analysis", nullptr, "Sales detail return ",
         Right::WholesaleReturnReport, false, false},
        {"ReceivedSummary", "&Analysis", nullptr, "Summary Item received ", Right::ReceivedSummary,
         false, false},
        {"DeliverySummary", "&Analysis", nullptr, "Summary Stock delivery", Right::DeliverySummary,
         false, false},
        {"CashierReportQuery", "&Analysis", nullptr, "Cashier Report Query",
         Right::CashierReportQuery, false, true},
        {"SupplierPurchase", "&Analysis", nullptr, "Supplier Purchase total",
         Right::SupplierPurchase, false, true},
        {"SupplierSale", "&Analysis", nullptr, "Supplier Sale Total ", Right::SupplierSale, false,
         false},
        {"SalesChart", "&Analysis", nullptr, "Sales chart", Right::SalesSummary, false, true},
        {"ReturnChart", "&Analysis", nullptr, "Sales return chart", Right::SalesSummary, false,
         false},
        {"GoodsChart", "&Analysis", nullptr, "Goods Sales chart", Right::SalesSummary, false,
         false},
        {"About", "&Contact Us", nullptr, "&About Me", 0, false, false},
        {"Help", "&Contact Us", nullptr, "Help &Online", 0, false, false},
    };
    return items;
}

void TMainForm::setUpApplication()
{
    QApplication::setApplicationName(applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(SHOPDESK_VERSION));
    // The program does not end when its last window closes, because the host closes the old main
    // window during a log-out and ends the program itself through finished.
    QApplication::setQuitOnLastWindowClosed(false);
}

TMainForm::TMainForm(TDM &dm, Ui &ui, QStringList arguments, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_ui(ui), m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(applicationTitle());
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    makeActions();
    // The timer starts before any login; birthdayCheck returns at once while no birthday opener is
    // set.
    m_birthdayTimer = new QTimer(this);
    m_birthdayTimer->setInterval(kBirthdayInterval);
    connect(m_birthdayTimer, &QTimer::timeout, this, &TMainForm::birthdayCheck);
    m_birthdayTimer->start();

    // Each setOpener also enables its action. Items that never get an opener stay disabled, and so
    // do their large buttons.
    setOpener(QStringLiteral("User"), [this] {
        TWorkerForm users(m_dm, m_ui, m_session, this);
        m_ui.runModal(users);
    });
    setOpener(QStringLiteral("ChangePassword"), [this] {
        TFrm_modifPaWd change(m_dm, m_ui, m_session, this);
        // UserNo is set before the dialog runs, so the dialog works on the logged-in user.
        change.UserNo = m_session.LoginUser;
        m_ui.runModal(change);
    });
    setOpener(QStringLiteral("Backup"), [this] {
        TFrm_BkDbs backup(m_dm, m_ui, m_session.LoginUser, this);
        m_ui.runModal(backup);
    });
    setOpener(QStringLiteral("ClearData"), [this] {
        TForm_ClearData clear(m_ui, m_dm.MainConn(), this);
        m_ui.runModal(clear);
    });
    setOpener(QStringLiteral("ChangeUser"), [this] { changeUser(); });
    setOpener(QStringLiteral("LogOut"), [this] { logOut(); });
    // close() goes through the host's event filter, which ends the program.
    setOpener(QStringLiteral("Exit"), [this] { close(); });
    setOpener(QStringLiteral("About"), [this] {
        TFrm_about about(this);
        m_ui.runModal(about);
    });
    setOpener(QStringLiteral("Help"), [this] {
        const QString help = programFile(QStringLiteral("QuickHelp.html"));
        // A missing help file is reported with its path instead of opening an empty window.
        if (!QFileInfo::exists(help)) {
            m_ui.message(helpMissingText(help), QString(), Ui::Icon::Warning);
            return;
        }
        m_ui.showHelp(help);
    });
}

TMainForm::~TMainForm() = default;

void TMainForm::buildUi()
{
    // buildUi is called from create, showEvent and largeButton; only the first call builds
    // anything.
    if (m_built)
        return;
    m_built = true;
    setFont(QFont(QStringLiteral("Arial")));
    setFixedSize(kWidth, kHeight);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    client->setPalette(palette);
    setCentralWidget(client);

    m_banner = new QLabel(client);
    m_banner->setObjectName(QStringLiteral("MainLogo"));
    m_banner->setGeometry(0, 0, kWidth, kBannerHeight);
    m_banner->setScaledContents(true);
    // The delivered banner is shown until loadLogo can replace it with MainLogo.jpg.
    m_banner->setPixmap(Banner::delivered(kWidth));

    m_clockPanel = new QLabel(QStringLiteral("System Date:"), this);
    m_clockPanel->setObjectName(QStringLiteral("ClockPanel"));
    m_clockPanel->setFixedWidth(300);
    m_userPanel = new QLabel(QStringLiteral("LoginName"), this);
    m_userPanel->setObjectName(QStringLiteral("UserPanel"));
    statusBar()->addWidget(m_clockPanel);
    statusBar()->addWidget(m_userPanel, 1);
    statusBar()->setSizeGripEnabled(false);

    // The actions already exist, because the constructor made them, so the menus and buttons can
    // share them.
    buildMenus();
    buildLargeButtons(client);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 goes through runCommand like the menu entry, so it is refused the same way while the
    // program is ending.
    connect(help, &QShortcut::activated, this, [this] { runCommand(QStringLiteral("Help")); });

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TMainForm::tick);
    m_clock->start();
}

void TMainForm::makeActions()
{
    for (const MainMenuItem &item : menuItems()) {
        const QString id = QString::fromLatin1(item.id);
        auto *action = new QAction(QString::fromUtf8(item.caption), this);
        action->setObjectName(QStringLiteral("act") + id);
        // Disabled until setOpener gives the action an opener.
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_actions.insert(id, action);
    }
}

void TMainForm::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Menus are keyed by caption. Submenus are keyed by "menu/submenu", for example
    // "&Item/&Clients", so the same submenu name under two menus stays apart.
    QHash<QString, QMenu *> menus;
    QHash<QString, QMenu *> submenus;
    for (const MainMenuItem &item : menuItems()) {
        const QString menuCaption = QString::fromUtf8(item.menu);
        QMenu *menu = menus.value(menuCaption);
        if (!menu) {
            menu = bar->addMenu(menuCaption);
            menus.insert(menuCaption, menu);
        }
        if (item.separatorBefore)
            menu->addSeparator();
        QMenu *target = menu;
        if (item.submenu) {
            const QString key = menuCaption + u'/' + QString::fromUtf8(item.submenu);
            target = submenus.value(key);
            if (!target) {
                target = menu->addMenu(QString::fromUtf8(item.submenu));
                submenus.insert(key, target);
            }
        }
        // The same QAction serves the menu and any large button, so both share one enabled state.
        target->addAction(m_actions.value(QString::fromLatin1(item.id)));
    }
}

void TMainForm::buildLargeButtons(QWidget *client)
{
    const QString style = QStringLiteral(
        "QPushButton { border: 1px solid #2f6f2f; border-radius: 6px; font: bold 22px Arial;"
        " color: #0b3d0b; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 white, stop:1 #3cb043); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 white, stop:1 #f2d024); }"
        "QPushButton:disabled { color: #6b7b6b; }");
    for (const LargeButton &def : kLargeButtons) {
        auto *button = new QPushButton(QString::fromLatin1(def.caption), client);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(def.caption));
        button->setGeometry(def.x, def.y, 200, 150);
        button->setToolTip(QString::fromLatin1(def.hint));
        button->setStyleSheet(style);
        button->setFocusPolicy(Qt::NoFocus);
        QAction *action = m_actions.value(QString::fromLatin1(def.item));
        // The button follows its action's enabled state now and on each change. With no action,
        // the button stays disabled and is not connected.
        button->setEnabled(action && action->isEnabled());
        if (action) {
            connect(action, &QAction::changed, button,
                    [button, action] { button->setEnabled(action->isEnabled()); });
            const QString id = QString::fromLatin1(def.item);
            connect(button, &QPushButton::clicked, this, [this, id] { runCommand(id); });
        }
        m_largeButtons.append(button);
    }
}

QPushButton *TMainForm::largeButton(const QString &caption)
{
    // The UI is built first, so the buttons exist even before the window is shown.
    buildUi();
    for (QPushButton *button : m_largeButtons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

void TMainForm::setOpener(const QString &id, std::function<void()> opener)
{
    QAction *action = m_actions.value(id);
    if (!action) {
        // An unknown id only logs a warning: no opener is stored and no action is enabled.
        qWarning("%s:%d: no menu item %s", __FILE__, __LINE__, qPrintable(id));
        return;
    }
    m_openers.emplace(id, std::move(opener));
    action->setEnabled(true);
}

bool TMainForm::runCommand(const QString &id)
{
    const auto found = std::find_if(menuItems().begin(), menuItems().end(),
                                    [&](const auto &item) { return id == QLatin1String(item.id); });
    // While the program is ending, every command returns false without running. An unknown id
    // otherwise returns true.
    if (found == menuItems().end() || m_ending)
        return !m_ending;
    if (found->dateCheck && !CheckSaleDate())
        return false;
    // A refused right returns true: only this command is skipped, and the caller goes on.
    if (found->right != 0 && !CheckRightOrSay(found->right))
        return true;
    // An id without an opener gives an empty function, and nothing runs.
    const auto opener = m_openers.value(id);
    if (!opener)
        return true;
    opener();
    // When the first argument is "1", the program ends as soon as the Point of Sale window
    // returns.
    if (id == QLatin1String("PointOfSale") && m_arguments.value(0) == QLatin1String("1")) {
        endProgram();
        return false;
    }
    return !m_ending;
}

void TMainForm::endProgram()
{
    // m_ending is set before close(), so runCommand, the birthday check and the opening steps
    // stop.
    m_ending = true;
    close();
}

void TMainForm::tick()
{
    // Refreshed every second by m_clock, using TDM's short date format plus hours and minutes in
    // the C locale.
    m_clockPanel->setText(QStringLiteral("System Time：") +
                          QLocale::c().toString(QDateTime::currentDateTime(),
                                                m_dm.ShortDateFmt + QStringLiteral(" hh:mm")));
}

bool TMainForm::create()
{
    auto settings = OpenInstallation(m_dm);
    if (!settings.ok()) {
        // This flag makes the host end with exit code 1; a cancelled login leaves it unset and
        // gives 0.
        m_startFailed = true;
        m_ui.message(settings.error(), QString(), Ui::Icon::Critical);
        return false;
    }
    // Local "0" selects SQL Server, which the title then shows.
    if (settings.value().Local == QLatin1String("0"))
        setWindowTitle(applicationTitle() + QStringLiteral(" -SQL SERVER"));
    // The shop works on; what keeps its unique indexes out is said once, at the start.
    if (const QString keptOut = SchemaSteps::keptOutNotice(m_dm.MainConn()); !keptOut.isEmpty())
        m_ui.message(keptOut, QString(), Ui::Icon::Warning);

    const LoginCheck check(m_dm.MainConn(), m_dm.secrets.CipherKeyText);
    // No owner: this window is not shown yet, and the dialog centres on the screen.
    TLoginForm login(check, m_ui, !m_arguments.isEmpty(), nullptr);
    m_ui.runModal(login);
    // No user means the login was cancelled.
    if (!login.loggedIn())
        return false;
    buildUi();
    setLoggedIn(*login.loggedIn());
    place();
    return true;
}

void TMainForm::place()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // On a screen exactly 800 pixels wide, the window takes the top-left corner. Otherwise it is
    // centred in the available area: for 1920 by 1040 it moves to (960-400, 520-285) = (560, 235).
    if (screen->geometry().width() == kWidth) {
        move(0, 0);
        return;
    }
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void TMainForm::showEvent(QShowEvent *event)
{
    buildUi();
    QMainWindow::showEvent(event);
    // The opening steps run only once per window, even if the window is hidden and shown again.
    if (m_openingDone)
        return;
    m_openingDone = true;
    // After the window is on screen, as the steps may open windows of their own.
    QTimer::singleShot(0, this, &TMainForm::runOpeningSteps);
}

void TMainForm::runOpeningSteps()
{
    // A cashier goes straight to Point of Sale. When runCommand returns false (the program is
    // ending, or the date dialog chose exit), the other steps are skipped.
    if (m_session.IsCashier && !runCommand(QStringLiteral("PointOfSale")))
        return;
    // The alert's opener is called directly, without runCommand's date and right checks.
    if (readOptionText(Opt::StockWarning) == QLatin1String("1")) {
        if (const auto opener = m_openers.value(QStringLiteral("InventoryAlert")))
            opener();
    }
    if (m_ending)
        return;
    birthdayCheck();
    loadLogo();
    // The result is not needed here, because CheckSaleDate ends the program itself when the user
    // chooses to.
    CheckSaleDate();
}

void TMainForm::loadLogo()
{
    const QString path = programFile(QStringLiteral("MainLogo.jpg"));
    if (!QFileInfo::exists(path))
        return;
    QPixmap logo;
    if (!logo.load(path)) {
        m_ui.message(QStringLiteral("The Main pic be Load error,Please use *.jpg picture"));
        return;
    }
    m_banner->setPixmap(logo);
}

void TMainForm::birthdayCheck()
{
    // One birthday window at a time, and none over the lock screen.
    if (!m_birthdayOpener || m_birthdayOpen || TFrm_lockScreen::isShown() || m_ending)
        return;
    // A BirthDayWarning option of "1" turns the check off.
    if (readOptionText(Opt::BirthDayWarning) == QLatin1String("1"))
        return;
    // Over another modal window (an editor being typed in) the list would take its keys: the
    // check waits until that window has closed.
    if (QApplication::activeModalWidget()) {
        // m_birthdayWaiting keeps just one retry pending; the check tries again every second until
        // no modal window is open.
        if (!m_birthdayWaiting) {
            m_birthdayWaiting = true;
            QTimer::singleShot(kBirthdayRetry, this, [this] {
                m_birthdayWaiting = false;
                birthdayCheck();
            });
        }
        return;
    }
    auto count = BirthdayMemberCount(m_dm.MainConn(), QDate::currentDate());
    if (!count.ok()) {
        m_ui.message(count.error(), QString(), Ui::Icon::Critical);
        return;
    }
    // With no member having a birthday today, no window opens.
    if (count.value() == 0)
        return;
    // m_birthdayOpen stays true while the birthday window runs its own event loop, so a timer tick
    // in that time returns early.
    m_birthdayOpen = true;
    m_birthdayOpener();
    m_birthdayOpen = false;
}

bool TMainForm::CheckSaleDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    auto check = ::CheckSaleDate(m_dm.MainConn(), now);
    // A failed lookup is reported, and the program goes on as if the date were fine.
    if (!check) {
        m_ui.message(check.error(), QString(), Ui::Icon::Critical);
        return true;
    }
    if (!check->showDialog)
        return true;
    const QLocale c = QLocale::c();
    TfrmErrDateTime dialog(m_ui, c.toString(check->lastSaleDate, m_dm.ShortDateFmt),
                           c.toString(now, m_dm.ShortDateFmt), this);
    // Only the exit choice ends the program. Typing the code returns true, and the caller
    // continues.
    if (m_ui.runModal(dialog) == TfrmErrDateTime::ExitSystem) {
        endProgram();
        return false;
    }
    return true;
}

void TMainForm::setLoggedIn(const LoggedInUser &user)
{
    m_session.LoginUser = user.LoginUser;
    m_session.LoginPassword = user.LoginPassword;
    m_session.IsCashier = user.IsCashier;
    // The status bar shows the logged-in user's number.
    m_userPanel->setText(QStringLiteral("UserNo. ") + m_session.LoginUser);
}

bool TMainForm::CheckRight(int code, const QString &mode)
{
    // A lookup error is reported and counts as refused.
    auto allowed = ::CheckRight(m_dm.MainConn(), m_session.LoginUser, code, mode);
    if (!allowed.ok()) {
        m_ui.message(allowed.error(), QString(), Ui::Icon::Critical);
        return false;
    }
    return allowed.value();
}

bool TMainForm::CheckRightOrSay(int code)
{
    return AllowedOrSay(m_ui, m_dm.MainConn(), m_session.LoginUser, code);
}

void TMainForm::changeUser()
{
    const LoginCheck check(m_dm.MainConn(), m_dm.secrets.CipherKeyText);
    TLoginForm login(check, m_ui, !m_arguments.isEmpty(), this);
    login.setChangeUserMode(true);
    m_ui.runModal(login);
    // A cancelled change keeps the current user.
    if (login.loggedIn())
        setLoggedIn(*login.loggedIn());
}

void TMainForm::logOut()
{
    // The host receives this signal queued and replaces the whole window.
    emit logoutRequested();
}

MainWindowHost::MainWindowHost(TDM &dm, Ui &ui, QStringList arguments,
                               std::function<bool(TMainForm &)> configure)
    : m_dm(dm), m_ui(ui), m_arguments(std::move(arguments)), m_configure(std::move(configure))
{}

MainWindowHost::~MainWindowHost()
{
    // The host owns the current form, if there is one.
    delete m_form;
}

bool MainWindowHost::start()
{
    return replace();
}

bool MainWindowHost::replace()
{
    if (m_form) {
        // Gone, timers and all, before the new login opens: nothing of the old window may run
        // while someone else logs in.
        m_form->removeEventFilter(this);
        // The filter is removed first, so closing the old window here does not end the program.
        m_form->close();
        delete m_form;
        m_form = nullptr;
    }
    auto *form = new TMainForm(m_dm, m_ui, m_arguments);
    if (!form->create()) {
        // A failed installation exits with code 1; a cancelled login exits with code 0.
        m_exitCode = form->startFailed() ? 1 : 0;
        delete form;
        return false;
    }
    // The configure hook can refuse the new window, which ends the program with code 1.
    if (m_configure && !m_configure(*form)) {
        m_exitCode = 1;
        delete form;
        return false;
    }
    m_form = form;
    m_form->installEventFilter(this);
    // Queued: the window is replaced once the log-out command has returned, so nothing runs on a
    // destroyed window.
    connect(
        m_form, &TMainForm::logoutRequested, this,
        [this] {
            // When the new login is cancelled or fails, the program ends.
            if (!replace())
                emit finished();
        },
        Qt::QueuedConnection);
    m_form->show();
    return true;
}

bool MainWindowHost::eventFilter(QObject *watched, QEvent *event)
{
    // finished is emitted on the next event-loop pass. The event is still passed on, so the close
    // itself goes ahead.
    if (watched == m_form && event->type() == QEvent::Close) {
        // Closing the main window always succeeds and ends the program.
        QTimer::singleShot(0, this, &MainWindowHost::finished);
    }
    return QObject::eventFilter(watched, event);
}
