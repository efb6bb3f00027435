/*
 * Tests the line-report windows against the line fixture's shop in a SQLite test database, always
 * acting as user 2. Each test fills a Shop with sales and handovers, opens one window, and answers
 * its dialogs through ScriptedUi handlers. A handler must be queued before the key or command that
 * opens its dialog, and handlers are used in the order they were queued. The tests then check row
 * counts, how the filter boxes interact, labels and footers. Export is checked by reading the xlsx
 * back, and print by extracting the text of the PDF with pdftotext.
 */
#include "core/cipher.h"
#include "core/dateformats.h"
#include "core/db/sql.h"
#include "core/office/gridprint.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/gridprobe.h"
#include "core/tests/support/logins.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tmainform.h"
#include "core/xlsx/xlsxreader.h"
#include "reports/tests/linefixture.h"
#include "reports/ui/registerreports.h"
#include "reports/ui/tform_salesalve.h"
#include "reports/ui/tfrm_rpjiaojieban.h"
#include "reports/ui/tfrm_rpsuppliers.h"
#include "reports/ui/tfrmsumgroupbyprod.h"
#include "reports/ui/tsalelinereport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

using linefixture::march;

namespace {

const QString kUser = QStringLiteral("2"); // Alice of the fixture

QString shortDate(const QDate &day)
{
    // Uses the C locale with the configured short format so that the text typed into the date
    // dialog does not depend on the machine's language.
    return QLocale::c().toString(day, DateFormats::fromLocale().ShortDateFmt);
}

// The date-range dialog confirmed with the two days.
std::function<int(QDialog &)> choosePeriod(const QDate &first, const QDate &last)
{
    // Handles exactly one dialog. The cast below requires that the next dialog to open is the date
    // range, so the handler must be queued just before the filter command or key.
    return [first, last](QDialog &dialog) {
        auto &range = static_cast<TForm_selectOption &>(dialog);
        range.FromDateText = shortDate(first);
        range.ToDateText = shortDate(last);
        // Filling ModalOk in addition to returning Accepted lets the form take the same path as a
        // press of its OK button.
        range.ModalOk = QStringLiteral("OK");
        return int(QDialog::Accepted);
    };
}

// Keeps only the modal entries from ui.shown, by their text, which is the window's object name as
// used in the menu data rows. Message boxes and other kinds are dropped.
QStringList modalsShown(const ScriptedUi &ui)
{
    QStringList names;
    for (const auto &shown : ui.shown) {
        if (shown.kind == QLatin1String("modal"))
            names << shown.text;
    }
    return names;
}

QString pdfText(const QString &file)
{
    QProcess pdftotext;
    // The "-" argument sends the text to stdout, and -layout keeps the columns on their lines. If
    // the tool is missing or runs past 30 s, the result is empty and the caller's contains() check
    // fails.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, "-"});
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The window kinds the tests open directly, by a name of the data rows.
std::unique_ptr<TReportWindow> makeWindow(const QString &kind, Ui &ui, TDM &dm)
{
    // The category windows take the whole data module, while all the others take only its main
    // connection.
    const QSqlDatabase db = dm.MainConn();
    if (kind == "income")
        return std::make_unique<TForm_SaleGain>(ui, db, kUser);
    if (kind == "cashier")
        return std::make_unique<TForm_SaleGain1>(ui, db, kUser);
    if (kind == "returns")
        return std::make_unique<TForm_Qty>(ui, db, kUser);
    if (kind == "salesperson")
        return std::make_unique<Tfrm_Rpjinshou>(ui, db, kUser);
    if (kind == "payment")
        return std::make_unique<TfrmRpCashType>(ui, db, kUser);
    if (kind == "member")
        return std::make_unique<TFrm_MemberDetail>(ui, db, kUser);
    if (kind == "category")
        return std::make_unique<TFrmSumGroupbyProd>(dm, ui, kUser);
    if (kind == "categoryincome")
        return std::make_unique<TFrmSaleSumLiren>(dm, ui, kUser);
    if (kind == "purchases")
        return std::make_unique<Tfrm_RpSuppliersCaigou>(ui, db, kUser);
    if (kind == "suppliersales")
        return std::make_unique<Tfrm_RpsupplierSaleAmt>(ui, db, kUser);
    if (kind == "shift")
        return std::make_unique<TFrm_RpJiaojieban>(ui, db, kUser);
    // An unknown kind gives nullptr, which the caller's QVERIFY(w) stops on.
    return nullptr;
}

bool openWindow(TReportWindow &w)
{
    // Tries the four window families in order. Any other class returns false, so the test fails
    // instead of running on an unopened window.
    if (auto *s = qobject_cast<TSaleLineReport *>(&w))
        return s->openWindow();
    if (auto *c = qobject_cast<TCategoryReport *>(&w))
        return c->openWindow();
    if (auto *p = qobject_cast<TSupplierReport *>(&w))
        return p->openWindow();
    if (auto *h = qobject_cast<TFrm_RpJiaojieban *>(&w))
        return h->openWindow();
    return false;
}

QString filterCaption(TReportWindow &w)
{
    // Captions differ between windows (for example "&Filter" and "Filter"), so the first command
    // whose caption contains the word is used. The result is empty when there is none.
    for (const FKeyCommand &command : w.commands()) {
        if (command.caption.contains("Filter"))
            return command.caption;
    }
    return {};
}

// Finds the export command the same way, by the first caption containing "Export".
QString exportCaption(TReportWindow &w)
{
    for (const FKeyCommand &command : w.commands()) {
        if (command.caption.contains("Export"))
            return command.caption;
    }
    return {};
}

struct Shop
{
    // Each test gets its own fresh SQLite database, so no rows carry over from one test to the
    // next.
    Shop() : t(QStringLiteral("sqlite")) {}
    bool fill()
    {
        // The sale lines must be inserted first, because the handovers store the ids of the first
        // and last line they cover.
        auto filled = linefixture::fill(t.db());
        if (!filled.ok())
            return false;
        ids = filled.value();
        return linefixture::handovers(t.db(), ids).ok();
    }
    TestDatabase t;
    QList<qlonglong> ids;
};

} // namespace

// Each slot builds its own Shop or database, so the slots can run in any order.
class TstLineReportWindows : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensBehindRight_data();
    void menuOpensBehindRight();
    void exportAndPrint_data();
    void exportAndPrint();
    void openingPeriodEndsToday();
    void returnsBoxesClearEachOther();
    void cashierBoxesClearEachOther();
    void paymentTypeCombinesWithTerminal();
    void memberBoxesClearEachOther();
    void supplierAllClearsCompany();
    void categoryIncomeDrillsDown();
    void categorySummaryOpensViewerByCategory();
    void categoryDetailExportNeedsRight();
    void shiftDetail();
};

void TstLineReportWindows::menuOpensBehindRight_data()
{
    // A row names the menu action, the right that guards it, and the object name of the window
    // modal that it should open.
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("window");
    QTest::newRow("income") << "IncomeSummary" << 10506 << "Form_SaleGain";
    QTest::newRow("cashier") << "CashierSales" << 10504 << "Form_SaleGain1";
    QTest::newRow("returns") << "ReturnReport" << 10503 << "Form_Qty";
    QTest::newRow("salesperson") << "StaffSales" << 10505 << "frm_Rpjinshou";
    // The salesperson and payment type reports share right 10505.
    QTest::newRow("payment") << "PayableSummary" << 10505 << "frmRpCashType";
    QTest::newRow("member") << "MemberDetail" << 20405 << "Frm_MemberDetail";
    QTest::newRow("category") << "CategorySummary" << 404 << "FrmSumGroupbyProd";
    QTest::newRow("categoryincome") << "CategoryIncome" << 408 << "FrmSaleSumLiren";
    QTest::newRow("purchases") << "SupplierPurchase" << 90111 << "frm_RpSuppliersCaigou";
    QTest::newRow("suppliersales") << "SupplierSale" << 90115 << "frm_RpsupplierSaleAmt";
    QTest::newRow("shift") << "CashierReportQuery" << 90110 << "Frm_RpJiaojieban";
}

void TstLineReportWindows::menuOpensBehindRight()
{
    QFETCH(QString, item);
    QFETCH(int, right);
    QFETCH(QString, window);
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY(t.writeDbIni());
    // The password is stored the way the login compares it, encrypted with the data module's
    // cipher key, so that typeLogin's "pw" is accepted.
    const QString stored = EncryptString("pw", t.dm().secrets.CipherKeyText).value();
    QVERIFY_OK(Sql::run(t.db(), "user",
                        "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                        "VALUES ('2', 'Alice', :p, 0)",
                        {{":p", stored}}));
    ScriptedUi ui;
    // The main form's create() shows the login dialog, which this handler answers as user 2.
    ui.modalHandlers << typeLogin("2", "pw");
    TMainForm form(t.dm(), ui, {});
    registerReports(form);
    QVERIFY(form.create());
    QVERIFY(form.action(item)->isEnabled());
    // Drops the login modal so that only dialogs opened by the menu action are counted.
    ui.shown.clear();
    form.action(item)->trigger();
    // The action stays enabled without the right. The refusal comes only when it is triggered, as
    // a message with no window opened.
    QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
    QVERIFY(modalsShown(ui).isEmpty());
    // After the grant, the same action opens exactly one modal, the report window.
    QVERIFY_OK(grant(t.db(), "2", right));
    form.action(item)->trigger();
    QCOMPARE(modalsShown(ui), QStringList{window});
}

void TstLineReportWindows::exportAndPrint_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    for (const auto &[kind, rows] : QList<QPair<const char *, int>>{{"income", 8},
                                                                    {"cashier", 7},
                                                                    {"returns", 1},
                                                                    {"salesperson", 8},
                                                                    {"payment", 8},
                                                                    {"member", 3},
                                                                    {"category", 4},
                                                                    {"categoryincome", 4},
                                                                    {"purchases", 2},
                                                                    {"suppliersales", 3},
                                                                    {"shift", 3}})
        QTest::newRow(kind) << QString(kind) << rows;
}

// Each window, given March by its date filter, lists the month's rows, exports every one of them
// under the grid's titles, and prints a title with the period.
void TstLineReportWindows::exportAndPrint()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    // Export is refused without right 10502, as categoryDetailExportNeedsRight checks, so the
    // right is granted before the window is driven.
    QVERIFY_OK(grant(shop.t.db(), kUser, 10502));
    ScriptedUi ui;
    auto w = makeWindow(kind, ui, shop.t.dm());
    QVERIFY(w);
    QVERIFY(openWindow(*w));
    // Queued before the filter command, which opens the date dialog that this handler answers.
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QVERIFY(w->runCaption(filterCaption(*w)));
    QCOMPARE(w->model()->totalRows(), qlonglong(rows));
    QCOMPARE(w->firstDay(), march(1));
    QCOMPARE(w->lastDay(), march(31));

    const QString file = QDir(shop.t.folder()).filePath(kind);
    // Answers the save dialog. The export appends ".xlsx" to this name, which is why the read
    // below adds it.
    ui.fileNames << file;
    QVERIFY(w->runCaption(exportCaption(*w)));
    auto sheet = XlsxReader::readSheet(file + ".xlsx");
    QVERIFY_OK(sheet);
    // One header row plus one row for each grid row.
    QCOMPARE(sheet.value().rows.size(), rows + 1);
    QStringList titles;
    for (const GridColumn &column : w->model()->columns())
        titles << column.title;
    // Only the first columns are compared, so a sheet wider than the grid still passes as long as
    // its leading titles match.
    QCOMPARE(sheet.value().rowTexts(0).mid(0, titles.size()), titles);

    QString title = w->printTitle();
    // Supplier reports print their own title, which can carry the chosen company, and the handover
    // list prints its caption alone.
    if (auto *supplier = qobject_cast<TSupplierReport *>(w.get()))
        title = supplier->supplierPrintTitle();
    if (kind == "shift")
        title = w->windowTitle(); // the handover list prints its caption alone
    GridPrintLayout layout;
    layout.title = title;
    const QString pdf = QDir(shop.t.folder()).filePath(kind + ".pdf");
    // Prints from the model's shown statement, so the PDF carries the filter in force and not the
    // window's opening query.
    GridPrint print(shop.t.db(), w->model()->shownStatement(), w->model()->columns(), layout);
    QVERIFY_OK(print.printToPdf(pdf));
    const QString text = pdfText(pdf).simplified();
    QVERIFY2(text.contains(title.simplified()), qPrintable(text.left(300)));
    // The handover title has no period in it, so only the other windows must show both days.
    if (kind != "shift") {
        QVERIFY2(title.contains(shortDate(march(1))) && title.contains(shortDate(march(31))),
                 qPrintable(title));
    }
}

// A report opens on the month up to today: sales of its first day and of today are listed, one of
// tomorrow is not.
void TstLineReportWindows::openingPeriodEndsToday()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    // The three extra Cola lines fall on the month's first day, today and tomorrow. On the first
    // of a month the first two share a day, and the expected count is still 2.
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    for (const QDate &day : {monthStart, today, today.addDays(1)}) {
        QVERIFY_OK(
            linefixture::run(shop.t.db(),
                             "INSERT INTO sale_table (barcode, goodsname, number, saleprice, "
                             "allprice, saledate, Memo, PresonSale, ComputerNo) VALUES "
                             "('6902', 'Cola', 1, 3, 3, :d, 'Retail Sale', '2', '01')",
                             {{":d", sqlDate(day)}}));
    }
    ScriptedUi ui;
    TForm_SaleGain w(ui, shop.t.db(), kUser);
    QVERIFY(w.openWindow());
    QCOMPARE(w.firstDay(), monthStart);
    QCOMPARE(w.model()->totalRows(), 2LL); // the first day and today, not tomorrow
    const QString format = DateFormats::fromLocale().ShortDateFmt;
    // The opening label is checked with a space after "Date:". The one set by the filter, below,
    // is compared without that space.
    QCOMPARE(w.dateLabel()->text(),
             "Date: " + QDate(today.year(), today.month(), 1).toString(format) + " <--> " +
                 today.toString(format));
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QVERIFY(w.runCaption("Filter"));
    QCOMPARE(w.dateLabel()->text(),
             "Date:" + march(1).toString(format) + " <--> " + march(31).toString(format));
}

// A choice in one box drops the other box's condition, and so clears that box; "ALL" clears both.
void TstLineReportWindows::returnsBoxesClearEachOther()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TForm_Qty w(ui, shop.t.db(), kUser);
    QVERIFY(w.openWindow());
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QVERIFY(w.runCaption("Filter"));
    QCOMPARE(w.choiceBox()->itemText(0), QString("ALL"));
    w.choiceBox()->setCurrentText("Bob");
    QCOMPARE(w.model()->totalRows(), 0LL);
    w.posBox()->setCurrentText("03");
    QCOMPARE(w.filter().box, SaleLineFilter::Box::Terminal);
    QCOMPARE(w.model()->totalRows(), 1LL);
    QVERIFY(w.choiceBox()->currentText().isEmpty());
    // Alice replaces the terminal condition, and the terminal box is emptied.
    w.choiceBox()->setCurrentText("Alice");
    QCOMPARE(w.filter().box, SaleLineFilter::Box::Cashier);
    QCOMPARE(w.model()->totalRows(), 1LL);
    QVERIFY(w.posBox()->currentText().isEmpty());
    w.posBox()->setCurrentText("01");
    QCOMPARE(w.model()->totalRows(), 0LL);
    // "ALL" clears both boxes and leaves only the period.
    w.allButton()->click();
    QCOMPARE(w.filter().box, SaleLineFilter::Box::None);
    QCOMPARE(w.model()->totalRows(), 1LL);
    QVERIFY(w.choiceBox()->currentText().isEmpty());
    QVERIFY(w.posBox()->currentText().isEmpty());
    // Typing narrows as typed so far.
    w.choiceBox()->setEditText("Ali");
    // "Ali" matches no cashier exactly, so a half-typed name already filters everything out.
    QCOMPARE(w.model()->totalRows(), 0LL);
    w.choiceBox()->setEditText("Alice");
    QCOMPARE(w.model()->totalRows(), 1LL);
}

void TstLineReportWindows::cashierBoxesClearEachOther()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TForm_SaleGain1 w(ui, shop.t.db(), kUser);
    QVERIFY(w.openWindow());
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QVERIFY(w.runCaption("Filter"));
    // The seven March rows that this report shows.
    QCOMPARE(w.model()->totalRows(), 7LL);
    w.posBox()->setCurrentText("03");
    QCOMPARE(w.model()->totalRows(), 3LL);
    w.choiceBox()->setCurrentText("Bob");
    // Choosing a cashier drops the terminal condition and clears its box.
    QVERIFY(w.posBox()->currentText().isEmpty());
    QCOMPARE(w.model()->totalRows(), 3LL); // lines 2, 4 and 11
    GridProbe probe(*w.model());
    QCOMPARE(probe.cell(0, "Cashier"), QString("Bob"));
    QCOMPARE(probe.footer("SubTotal"), QString("33.70"));
    w.allButton()->click();
    QCOMPARE(w.model()->totalRows(), 7LL);
    QVERIFY(w.choiceBox()->currentText().isEmpty());
}

// Visa then terminal 03 lists the Visa lines of 03; "ALL" then lists the Visa lines of every
// terminal and clears the terminal box, the payment type staying in force.
void TstLineReportWindows::paymentTypeCombinesWithTerminal()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TfrmRpCashType w(ui, shop.t.db(), kUser);
    QVERIFY(w.openWindow());
    // The window opens with the payment box on "ALL" and no terminal chosen.
    QCOMPARE(w.choiceBox()->currentText(), QString("ALL"));
    QVERIFY(w.posBox()->currentText().isEmpty());
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QVERIFY(w.runCaption("Filter"));
    w.choiceBox()->setCurrentText("Visa");
    QCOMPARE(w.model()->totalRows(), 4LL);
    w.posBox()->setCurrentText("03");
    // Of those lines, 2, 4 and 9 are on terminal 03. The payment condition stays when a terminal
    // is added.
    QCOMPARE(w.model()->totalRows(), 3LL);
    GridProbe probe(*w.model());
    QCOMPARE(probe.cell(0, "Payment Type"), QString("Visa"));
    // Here "ALL" clears only the terminal box, and the payment type stays in force.
    w.allButton()->click();
    QVERIFY(w.posBox()->currentText().isEmpty());
    QCOMPARE(w.choiceBox()->currentText(), QString("Visa"));
    QCOMPARE(w.model()->totalRows(), 4LL);
    w.choiceBox()->setCurrentText("ALL");
    // Choosing "ALL" in the payment box lists every March line that stores a payment type.
    QCOMPARE(w.model()->totalRows(), 8LL);
}

void TstLineReportWindows::memberBoxesClearEachOther()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TFrm_MemberDetail w(ui, shop.t.db(), kUser);
    QVERIFY(w.openWindow());
    QVERIFY(w.dateLabel()->text().startsWith("Data: "));
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QVERIFY(w.runCaption("&Filter"));
    QCOMPARE(w.dateLabel()->text(),
             "Date: " + march(1).toString(DateFormats::fromLocale().ShortDateFmt) + " To " +
                 march(31).toString(DateFormats::fromLocale().ShortDateFmt));
    QCOMPARE(w.choiceBox()->itemText(0), QString("All"));
    QCOMPARE(w.choiceBox()->itemText(1), QString("Ann"));
    w.choiceBox()->setCurrentText("Ann");
    QCOMPARE(w.model()->totalRows(), 2LL);
    w.memberNoEdit()->setText("M002");
    QTest::keyClick(w.memberNoEdit(), Qt::Key_Return);
    QCOMPARE(w.model()->totalRows(), 1LL);
    QVERIFY(w.choiceBox()->currentText().isEmpty());
    w.choiceBox()->setCurrentText("All");
    QCOMPARE(w.model()->totalRows(), 3LL);
    QVERIFY(w.memberNoEdit()->text().isEmpty());
    // 16.00 is 10.00 + 5.00 + 1.00, the amounts of those three lines.
    QCOMPARE(w.hoverSumText(), QString("allSum:$16.00"));
}

void TstLineReportWindows::supplierAllClearsCompany()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    Tfrm_RpsupplierSaleAmt w(ui, shop.t.db(), kUser);
    QVERIFY(w.openWindow());
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QVERIFY(w.runCaption("Filter"));
    QCOMPARE(w.model()->totalRows(), 3LL);
    w.companyBox()->setCurrentText("Brill");
    QCOMPARE(w.model()->totalRows(), 1LL);
    // The chosen company is appended to the print title in this form.
    QVERIFY(w.supplierPrintTitle().endsWith(" ,Company: Brill"));
    // A new period keeps the supplier.
    ui.modalHandlers << choosePeriod(march(15), march(15));
    // The new period is answered by the queued dialog, and the company choice survives the filter.
    QVERIFY(w.runCaption("Filter"));
    QCOMPARE(w.model()->totalRows(), 1LL);
    QVERIFY(w.runCaption("ALL"));
    QVERIFY(w.companyBox()->currentText().isEmpty());
    QCOMPARE(w.model()->totalRows(), 2LL);
    QVERIFY(!w.supplierPrintTitle().contains(" ,Company: "));
}

void TstLineReportWindows::categoryIncomeDrillsDown()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TFrmSaleSumLiren w(shop.t.dm(), ui, kUser);
    QVERIFY(w.openWindow());
    // This window opens on the current year up to today.
    QCOMPARE(w.firstDay(), QDate(QDate::currentDate().year(), 1, 1));
    QCOMPARE(w.lastDay(), QDate::currentDate());
    // Queued for the date dialog that F5 opens. 2025 holds no fixture sales, so the summary is
    // empty.
    ui.modalHandlers << choosePeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.model()->totalRows(), 0LL);
    // F7 on an empty summary opens a detail with no lines.
    qlonglong detailRows = -1;
    QString detailTitle;
    // The detail modal is read inside the handler and then rejected. Results go out through
    // captured variables because QCOMPARE cannot run in a lambda that returns int.
    ui.modalHandlers << [&](QDialog &dialog) {
        auto &detail = static_cast<TfrmSaleSumLirenDetail &>(dialog);
        detailRows = detail.model()->totalRows();
        return int(QDialog::Rejected);
    };
    QTest::keyClick(&w, Qt::Key_F7);
    QCOMPARE(detailRows, 0LL);
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.model()->totalRows(), 4LL);
    // Finds category 101 (Drinks) by its raw id, whatever order the grid sorted the rows into.
    for (int row = 0; row < 4; ++row) {
        if (w.model()->rawValue(row, "selfId").toString() == "101")
            w.grid()->setCurrentRow(row);
    }
    QCOMPARE(w.currentCategory(), QString("101"));
    ui.modalHandlers << [&](QDialog &dialog) {
        auto &detail = static_cast<TfrmSaleSumLirenDetail &>(dialog);
        detailRows = detail.model()->totalRows();
        detailTitle = detail.windowTitle();
        GridProbe probe(*detail.model());
        if (probe.footer("Profit") != "$4.00" || probe.footer("Total") != "$20.00")
            detailRows = -2;
        return int(QDialog::Rejected);
    };
    QTest::keyClick(&w, Qt::Key_F7);
    QCOMPARE(detailTitle, QString("Sale Detail Income"));
    QCOMPARE(detailRows, 2LL);
}

// F7 opens the sale-line viewer on the current row's category for the period in force; a new
// opening by category drops the terminal choice and clears its box.
void TstLineReportWindows::categorySummaryOpensViewerByCategory()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TFrmSumGroupbyProd w(shop.t.dm(), ui, kUser);
    QVERIFY(w.openWindow());
    // The F7 command must exist before it is driven by key.
    QCOMPARE(w.commandButton("F7-Sales Details") != nullptr, true);
    ui.modalHandlers << choosePeriod(march(1), march(31));
    QTest::keyClick(&w, Qt::Key_F5);
    // Selects the Drinks row by raw id rather than by position.
    for (int row = 0; row < w.model()->totalRows(); ++row) {
        if (w.model()->rawValue(row, "selfId").toString() == "101")
            w.grid()->setCurrentRow(row);
    }
    int mode = -1;
    qlonglong lines = -1;
    qlonglong afterTerminal = -1;
    QString title;
    QString boxAfterReopening = "unset";
    ui.modalHandlers << [&](QDialog &dialog) {
        auto &viewer = static_cast<TForm_SaleSalve &>(dialog);
        mode = viewer.ViewMode;
        title = viewer.windowTitle();
        lines = viewer.model()->totalRows();
        viewer.posBox()->setCurrentText("01");
        afterTerminal = viewer.model()->totalRows();
        // The viewer's own date filter opens another date dialog while this handler is still
        // running. Prepending the handler makes it the next one used.
        ui.modalHandlers.prepend(choosePeriod(march(1), march(31)));
        viewer.dateFilter();
        boxAfterReopening = viewer.posBox()->currentText();
        return int(QDialog::Rejected);
    };
    QTest::keyClick(&w, Qt::Key_F7);
    QCOMPARE(mode, int(TForm_SaleSalve::ModeByCategory));
    QCOMPARE(title, TForm_SaleSalve::captionOf(TForm_SaleSalve::ModeByCategory));
    QCOMPARE(lines, 2LL); // the Cola and its return; the Tea is in a subcategory
    QCOMPARE(afterTerminal, 0LL);
    // Reopening by date empties the terminal box that was set above.
    QCOMPARE(boxAfterReopening, QString());
}

// The category detail's export asks for the summaries' export right.
void TstLineReportWindows::categoryDetailExportNeedsRight()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TfrmSaleSumLirenDetail detail(ui, shop.t.db(), kUser);
    QVERIFY(detail.OpenCategoryLines("101", march(1), march(31)));
    const QString file = QDir(shop.t.folder()).filePath("lines");
    ui.fileNames << file;
    // Without right 10502 the export is refused with a message, and no file is written.
    QVERIFY(!detail.runCaption("Export"));
    QCOMPARE(ui.lastMessage(), QString("Permission denied!"));
    QVERIFY(!QFile::exists(file + ".xlsx"));
    QVERIFY_OK(grant(shop.t.db(), kUser, 10502));
    QVERIFY(detail.runCaption("Export"));
    auto sheet = XlsxReader::readSheet(file + ".xlsx");
    QVERIFY_OK(sheet);
    // One header row plus the two lines. Column 9 is where this export puts its stock column.
    QCOMPARE(sheet.value().rows.size(), 3);
    QCOMPARE(sheet.value().cell(0, 9), QString("Stock Levels"));
}

// F6 without a current row, or on a handover without stored ids, says so and opens nothing;
// on a handover it opens that cashier's lines of the handover's range.
void TstLineReportWindows::shiftDetail()
{
    Shop shop;
    REQUIRE_DB(shop.t);
    QVERIFY(shop.fill());
    ScriptedUi ui;
    TFrm_RpJiaojieban w(ui, shop.t.db(), kUser);
    QVERIFY(w.openWindow());
    // The handover window opens on a period that shows no handovers.
    QCOMPARE(w.model()->totalRows(), 0LL);
    // F6 with no current row only shows a message.
    QTest::keyClick(&w, Qt::Key_F6);
    QCOMPARE(ui.lastMessage(), ShiftReports::noCurrentRowText());
    QVERIFY(modalsShown(ui).isEmpty());

    ui.modalHandlers << choosePeriod(march(1), march(31));
    QTest::keyClick(&w, Qt::Key_F5);
    // JJ1 to JJ4 are dated in March and JJ5 in April, and three handovers are listed.
    QCOMPARE(w.model()->totalRows(), 3LL);
    ui.shown.clear();
    GridProbe probe(*w.model());
    // JJ4 stores no first or last line id, so F6 on it gives a message instead of a detail.
    QCOMPARE(probe.cell(1, "No."), QString("JJ4"));
    w.grid()->setCurrentRow(1);
    QTest::keyClick(&w, Qt::Key_F6);
    QCOMPARE(ui.lastMessage(), ShiftReports::noStoredIdsText());
    QVERIFY(modalsShown(ui).isEmpty());

    // Row 0 is the handover whose detail is opened next.
    w.grid()->setCurrentRow(0);
    QStringList memos;
    ui.modalHandlers << [&](QDialog &dialog) {
        auto &detail = static_cast<TFrm_JiaojieMingxi &>(dialog);
        GridProbe lines(*detail.model());
        for (int row = 0; row < lines.rows(); ++row)
            memos << lines.cell(row, "Remark");
        return int(QDialog::Rejected);
    };
    QTest::keyClick(&w, Qt::Key_F6);
    QCOMPARE(modalsShown(ui), QStringList{"Frm_JiaojieMingxi"});
    QCOMPARE(memos, (QStringList{"Retail Sale", "SaleReturn", "Rounding", "Retail Sale"}));
    QCOMPARE(probe.footer("Total"), QString("44.00"));
}

// Runs the slots under a QApplication, as the window tests require.
QTEST_MAIN(TstLineReportWindows)
#include "tst_linereportwindows.moc"
