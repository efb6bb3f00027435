/*
 * Drives the sales windows through ScriptedUi, which records the messages and modal dialogs that
 * would be shown and answers them from queued handlers and answers. Access checks are run from the
 * sale screen's key, label and slash codes and from the main-menu actions, trying once without the
 * right and once after granting it. The returns window is walked field by field, and the handover
 * window's query, save-and-print, history and exit paths run with printing swapped through its
 * PrintHandover member and the commit hook. Those swaps check the order "store, then print" and
 * what a failed store or a failed print leaves behind. The last tests render the sheet to PDF and,
 * where a capture queue is set up, send it to a real print queue.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/logins.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/tmainform.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/rawprinter.h"
#include "sales/ui/receiptprinter.h"
#include "sales/ui/registersales.h"
#include "sales/ui/tfrm_jiaojieban.h"
#include "sales/ui/tfrm_jiaojiebanlisi.h"
#include "sales/ui/tfrm_tuihuo.h"
#include "sales/ui/tposform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kEvening(QDate(2024, 1, 31), QTime(18, 30, 5));

// SHOPDESK_BIN_DIR wins when set. Otherwise the ../bin folder next to the test binary is used,
// which is where the jjb.html template is copied from.
QString shippedFolder()
{
    const QString bin = qEnvironmentVariable("SHOPDESK_BIN_DIR");
    return bin.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : bin;
}

// Same as a cashier insert except that Shuoyinyuan is 0; the password is encrypted with the
// database key so login and handover can check it.
Status addUser(TestDatabase &t, const QString &number, const QString &name, const QString &password)
{
    const QString stored = EncryptString(password, t.dm().secrets.CipherKeyText).value();
    return Status::from(
        Sql::run(t.db(), "user",
                 "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                 "VALUES (:w, :n, :p, 0)",
                 {{":w", number}, {":n", name}, {":p", stored}}));
}

// Every item is named plainly "Tea", which is what the returns window shows after a lookup.
Status addItem(TestDatabase &t, const QString &barcode, double price)
{
    return Status::from(addSaleItem(
        t.db(),
        {.barcode = barcode, .goodsname = "Tea", .price = price, .cost = {}, .unit = "box"}));
}

// The worked shift of user 3: 3 units of 10 with a concession of 0.30, 1 unit returned.
Status workedShift(TestDatabase &t)
{
    // The user is created first so that the handover window's cashier box can list Ann.
    if (auto added = addUser(t, "3", "Ann", "pw"); !added)
        return added;
    if (auto added = addItem(t, "T1", 10); !added)
        return added;
    Bill bill;
    NewLine l;
    l.barcode = "T1";
    l.goodsname = "Tea";
    l.unit = "box";
    l.quantity = "3";
    l.price = "10.00";
    if (auto added = bill.addLine(l); !added)
        return fail(added);
    SaleContext context;
    context.user = "3";
    context.computerMark = "01";
    context.concessionText = "0.30";
    context.openShift = true;
    // The sale is posted an hour before kEvening and opens user 3's shift.
    context.now = kEvening.addSecs(-3600);
    if (auto posted = Checkout(t.db()).post(bill, context); !posted)
        return fail(posted);
    // The return is written straight into sale_table as a negated SaleReturn row rather than
    // through SaleReturns. It gives the same figures as the other shift tests: 29.70 sold, 10
    // returned, net 2 and 19.7.
    return Status::from(
        Sql::run(t.db(), "return",
                 "INSERT INTO sale_table (barcode, number, saleprice, allprice, PresonSale, "
                 "Memo, saledate) VALUES ('T1', -1, -10, -10, '3', 'SaleReturn', '2024-01-31')"));
}

// Collects the titles of the modal dialogs shown, in the order they were shown.
QStringList modalsShown(const ScriptedUi &ui)
{
    QStringList names;
    for (const auto &shown : ui.shown) {
        if (shown.kind == QLatin1String("modal"))
            names << shown.text;
    }
    return names;
}

// Extracts the PDF's text with pdftotext in layout mode, writing to standard output. If the
// process does not finish within 30 seconds, the text is empty.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which the callers treat as "nothing received
    // yet".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString testPrinter()
{
    return qEnvironmentVariable("SHOPDESK_TEST_PRINTER");
}

QString capturePath()
{
    return qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE");
}

// Everything the test printer received since `from`, up to a marker job sent now: the queue
// prints in order, so once the marker is there every earlier job is too.
QByteArray receivedSince(qint64 from)
{
    static int count = 0;
    const QByteArray marker = "\x02SHIFTMARK" + QByteArray::number(++count) + "\x03";
    if (!WritePrinterRaw(testPrinter(), marker))
        return "marker refused";
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QByteArray all = readFile(capturePath());
        // The size check keeps an earlier job's bytes from being mistaken for the part before the
        // marker.
        if (all.endsWith(marker) && all.size() >= from + marker.size())
            return all.mid(from, all.size() - from - marker.size());
        QTest::qWait(50);
    }
    return "marker not received";
}

// The sheet lines that carry the worked shift's figures, shared by the window and PDF checks.
const QStringList kWorkedFigures = {
    "Sale Quantity:3.00", "Sale total:29.70", "Return Qiamtity:1.00",
    "Return total:10.00", "Qty  :2",          "Money:19.7"};

} // namespace

class TstShiftWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Clearing LPDEST and PRINTER keeps print jobs from following a default destination taken
        // from the environment.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
    }

    // Each way of opening needs the right in its row; the slash codes are typed into the entry and
    // confirmed with Enter.
    void saleScreenOpensThem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("window");
        QTest::newRow("F11") << "F11" << 106 << "Frm_tuihuo";
        QTest::newRow("label") << "Label7" << 106 << "Frm_tuihuo";
        QTest::newRow("/99") << "/99" << 106 << "Frm_tuihuo";
        QTest::newRow("/56") << "/56" << 90103 << "Frm_jiaojieban";
    }
    void saleScreenOpensThem()
    {
        QFETCH(QString, how);
        QFETCH(int, right);
        QFETCH(QString, window);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        Session session;
        session.LoginUser = "2";
        TPosForm form(t.dm(), ui, session);
        form.show();
        QVERIFY(form.returnsLabel()->isEnabled());
        const auto press = [&]() -> Status {
            if (how == QLatin1String("F11")) {
                QTest::keyClick(form.entryEdit(), Qt::Key_F11);
            } else if (how == QLatin1String("Label7")) {
                QTest::mouseClick(form.returnsLabel(), Qt::LeftButton);
            } else {
                QTest::keyClicks(form.entryEdit(), how);
                QTest::keyClick(form.entryEdit(), Qt::Key_Return);
                // A slash code must be consumed, leaving the entry empty.
                if (!form.entryEdit()->text().isEmpty())
                    return fail(QStringLiteral("The entry still holds \"%1\" after Enter.")
                                    .arg(form.entryEdit()->text()));
            }
            return {};
        };
        QVERIFY_OK(press());
        // Without the right, only "Permission denied!" is shown and no window opens. After the
        // grant, the same press opens the window without a new message.
        QCOMPARE(ui.messages(), QStringList({"Permission denied!"}));
        QVERIFY(modalsShown(ui).isEmpty());
        QVERIFY_OK(grant(t.db(), "2", right));
        QVERIFY_OK(press());
        QCOMPARE(ui.messages().size(), 1);
        QCOMPARE(modalsShown(ui), QStringList({window}));
    }

    void mainMenuOpensThem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("window");
        QTest::newRow("return") << "SalesReturn" << 106 << "Frm_tuihuo";
        QTest::newRow("handover") << "CashierReport" << 90103 << "Frm_jiaojieban";
    }
    void mainMenuOpensThem()
    {
        QFETCH(QString, item);
        QFETCH(int, right);
        QFETCH(QString, window);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The menu actions are checked as enabled before the first trigger; the refusal comes only
        // when the action runs.
        QVERIFY(t.writeDbIni());
        QVERIFY_OK(addUser(t, "2", "Bo", "pw"));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("2", "pw");
        TMainForm form(t.dm(), ui, {});
        registerSales(form);
        QVERIFY(form.create());
        QVERIFY(form.action(item)->isEnabled());
        form.action(item)->trigger();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
        QCOMPARE(modalsShown(ui).count(window), 0);
        QVERIFY_OK(grant(t.db(), "2", right));
        form.action(item)->trigger();
        QCOMPARE(modalsShown(ui).count(window), 1);
    }

    void returnsDateCheckComesFirst()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        TMainForm form(t.dm(), ui, {});
        registerSales(form);
        QVERIFY(form.create());
        // A sale dated after today means the clock went back.
        QVERIFY_OK(Sql::run(t.db(), "later",
                            "INSERT INTO sale_table (barcode, saledate) VALUES "
                            "('T1', :d)",
                            {{":d", sqlDate(QDate::currentDate().addDays(3))}}));
        // Earlier dialogs such as the login are dropped, so only the dialogs opened by the action
        // are compared.
        ui.shown.clear();
        ui.modalHandlers << [](QDialog &) {
            return int(QDialog::Accepted);
        };
        form.action("SalesReturn")->trigger();
        // A sale dated three days ahead makes the date-error dialog appear before the returns
        // window. The accepting handler lets both of them through.
        QCOMPARE(modalsShown(ui), QStringList({"frmErrDateTime", "Frm_tuihuo"}));
    }

    void returnsWindowTakesAnItemBack()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addItem(t, "T1", 10));
        QVERIFY_OK(addUser(t, "5", "Mei", ""));
        ScriptedUi ui;
        Session session;
        session.LoginUser = "3";
        TFrm_tuihuo window(t.dm(), ui, session);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Before any lookup, the tax box holds "0" and the salesperson box is empty.
        QCOMPARE(window.windowTitle(), QStringLiteral("POS return"));
        QCOMPARE(window.taxEdit()->text(), QStringLiteral("0"));
        QVERIFY(window.salespersonBox()->currentText().isEmpty());

        window.barcodeEdit()->setFocus();
        QTest::keyClicks(window.barcodeEdit(), "NOPE");
        QTest::keyClick(window.barcodeEdit(), Qt::Key_Return);
        // An unknown barcode is reported and the box is cleared for the next scan.
        QCOMPARE(ui.lastMessage(), QStringLiteral("Barcode not found!"));
        QVERIFY(window.barcodeEdit()->text().isEmpty());

        QTest::keyClicks(window.barcodeEdit(), "T1");
        QTest::keyClick(window.barcodeEdit(), Qt::Key_Return);
        QCOMPARE(window.descriptionEdit()->text(), QStringLiteral("Tea"));
        QCOMPARE(window.priceEdit()->text(), QStringLiteral("10"));
        // A lookup fills the description, price and tax (now with two decimals) and moves the
        // focus to the price.
        QCOMPARE(window.taxEdit()->text(), QStringLiteral("0.00"));
        QCOMPARE(QApplication::focusWidget(), window.priceEdit());
        // The price box takes digits and the point only.
        QTest::keyClicks(window.priceEdit(), "x");
        QCOMPARE(window.priceEdit()->text(), QStringLiteral("10"));
        QTest::keyClick(window.priceEdit(), Qt::Key_Return);
        // Enter moves from the price to the tax, and End moves from the tax to the quantity.
        QCOMPARE(QApplication::focusWidget(), window.taxEdit());
        QTest::keyClick(window.taxEdit(), Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), window.quantityEdit());

        // Quantity zero is refused before the question.
        QTest::keyClicks(window.quantityEdit(), "0");
        QTest::keyClick(window.quantityEdit(), Qt::Key_F5);
        // A zero quantity is refused before any question is asked, and the box is cleared.
        QCOMPARE(ui.lastMessage(), SaleReturns::notAboveZeroText());
        QVERIFY(window.quantityEdit()->text().isEmpty());

        QTest::keyClicks(window.quantityEdit(), "2");
        QTest::keyClick(window.quantityEdit(), Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() == window.salespersonBox() ||
                QApplication::focusWidget() == window.salespersonBox()->lineEdit());
        window.salespersonBox()->setEditText("Mei");
        QTest::keyClick(window.salespersonBox()->lineEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.saleNumberEdit());

        // No keeps everything as it is.
        QTest::keyClick(window.saleNumberEdit(), Qt::Key_F5);
        // With no Yes queued, the question is declined and nothing is saved.
        QCOMPARE(ui.shown.last().text, QStringLiteral("Are you sure?"));
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM sale_table").value().toInt(), 0);

        ui.answers << Ui::Answer::Yes;
        window.saveButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Sale return succeed!"));
        // The stored line is negated: -2 units and -20, with the salesperson that was typed.
        QCOMPARE(Sql::rows(t.db(), "r", "SELECT number, allprice, jinshouren FROM sale_table")
                     .value()
                     .first(),
                 QVariantList({-2.0, -20.0, "Mei"}));
        QCOMPARE(window.journal()->count(), 8);
        QCOMPARE(window.journal()->item(4)->text(), QStringLiteral("Total:20"));
        QVERIFY(window.barcodeEdit()->text().isEmpty());
        QVERIFY(window.quantityEdit()->text().isEmpty());
        QVERIFY(window.priceEdit()->text().isEmpty());
        QCOMPARE(window.salespersonBox()->currentText(), QStringLiteral("Mei"));
        QCOMPARE(QApplication::focusWidget(), window.barcodeEdit());

        // A member number that is not found is said and journalled.
        window.memberEdit()->setText("V9");
        window.checkButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Member not found!"));
        // The unknown card's line follows the eight lines of the save, at index 8.
        QCOMPARE(window.journal()->item(8)->text(), QStringLiteral("MemberNo.:V9 ,it not found!"));
    }

    void handoverWindowStoresThenPrints_data() { TestDatabase::addEngineRows(); }
    void handoverWindowStoresThenPrints()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        QVERIFY_OK(workedShift(t));
        ScriptedUi ui;
        TFrm_jiaojieban window(t.dm(), ui);
        window.now = [] {
            return kEvening;
        };
        QStringList printed;
        // Printing fails unless the transaction depth is zero, so the sheet can print only after
        // the handover is committed.
        window.PrintHandover = [&](const QString &sheet) {
            // The sheet prints only once the handover is committed.
            if (Transaction::depth(t.db()) != 0)
                return Status::failure("printed inside the transaction");
            printed << sheet;
            return Status();
        };
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Cashier Report"));
        // Save stays disabled until a query succeeds.
        QVERIFY(!window.saveButton()->isEnabled());
        window.cashierBox()->setCurrentIndex(window.cashierBox()->findText("Ann"));
        window.passwordEdit()->setText("wrong");
        window.sectionBox()->setCurrentText("Morning");
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(ui.lastMessage(), QStringLiteral("Password wrong!"));
        window.passwordEdit()->setText("pw");
        QTest::keyClick(&window, Qt::Key_F5);
        // A successful F5 query enables save and disables query; on failure the last message is
        // shown as the reason.
        QVERIFY2(window.saveButton()->isEnabled(), qPrintable(ui.lastMessage()));
        QVERIFY(!window.queryButton()->isEnabled());
        const QString sheet = window.sheet()->toPlainText();
        for (const QString &line : kWorkedFigures)
            QVERIFY2(sheet.contains(line), qPrintable(line));

        QTest::keyClick(&window, Qt::Key_F8);
        // F8 stores the handover and then prints the same sheet twice.
        QCOMPARE(printed, QStringList({sheet, sheet}));
        QCOMPARE(ui.lastMessage(), QStringLiteral("Print completed, Save Ok"));
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM JiaoJieban").value().toInt(), 1);
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT ispass FROM AcrossWork").value().toInt(), 1);
        // The sheet is also written to "3.txt", named after the cashier number, with a newline
        // after its last line.
        QCOMPARE(QString::fromUtf8(readFile(folder.filePath("3.txt"))), sheet + u'\n');

        // Again: two more copies and the file, no second record.
        const qsizetype messages = ui.messages().size();
        window.saveButton()->click();
        QCOMPARE(printed.size(), 4);
        QCOMPARE(ui.messages().size(), messages);
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM JiaoJieban").value().toInt(), 1);

        // The history dialog's answer, 1 or 0, depends on whether its memo shows the net money of
        // the stored report.
        ui.modalHandlers << [](QDialog &dialog) {
            auto &history = static_cast<TFrm_jiaojiebanlisi &>(dialog);
            return history.memo()->toPlainText().contains("Money:19.7") ? 1 : 0;
        };
        window.historyButton()->click();
        QCOMPARE(ui.shown.last().title, QString::fromUtf8("History-UserNO：3"));

        // Exit asks first.
        window.exitButton()->click();
        // Exit asks for confirmation first, and without a Yes the window stays open.
        QCOMPARE(ui.shown.last().text, QStringLiteral("Print is Ok? It will to invalid!"));
        QVERIFY(window.isVisible());
        setProgramFolder({});
    }

    void failedHandoverPrintsNothing_data() { TestDatabase::addEngineRows(); }
    void failedHandoverPrintsNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        QVERIFY_OK(workedShift(t));
        ScriptedUi ui;
        TFrm_jiaojieban window(t.dm(), ui);
        window.now = [] {
            return kEvening;
        };
        int printed = 0;
        window.PrintHandover = [&](const QString &) {
            ++printed;
            return Status();
        };
        // The commit fails, so nothing may be printed or written to the sheet file.
        window.handover().commitHandover = [](Transaction &) {
            return Status::failure("The disk is full.");
        };
        window.cashierBox()->setCurrentIndex(window.cashierBox()->findText("Ann"));
        window.passwordEdit()->setText("pw");
        window.sectionBox()->setCurrentText("Night");
        window.query();
        QVERIFY(window.saveButton()->isEnabled());
        window.saveAndPrint();
        QCOMPARE(ui.lastMessage(), QStringLiteral("The disk is full."));
        QVERIFY(!ui.messages().contains("Print completed, Save Ok"));
        QCOMPARE(printed, 0);
        QVERIFY(!QFileInfo::exists(folder.filePath("3.txt")));
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM JiaoJieban").value().toInt(), 0);
        // The shift stays open, which shows the whole store was rolled back.
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT ispass FROM AcrossWork").value().toInt(), 0);
        setProgramFolder({});
    }

    // A print that fails leaves the handover stored and says that the sheet did not print.
    void handoverStoredThoughThePrintFails_data()
    {
        QTest::addColumn<QString>("engine");
        // The printer named in Option.ini does not exist, the jjb.html template is missing, or the
        // injected print fails on its second copy.
        QTest::addColumn<QString>("failure"); // "no such printer", "no template", "second copy"
        QTest::addColumn<QString>("printError");
        QTest::addColumn<QString>("said");
        const QString noPrinter = QStringLiteral("The printer NoSuchQueue is not installed.");
        for (const QString &engine : TestDatabase::engines()) {
            const auto row = [&](const QString &failure) -> QTestData & {
                return QTest::addRow("%s, %s", qPrintable(engine), qPrintable(failure))
                       << engine << failure;
            };
            row("no such printer") << noPrinter << QStringLiteral("Print failed, Save Ok");
            row("no template") << QString() << QStringLiteral("Print failed, Save Ok");
            row("second copy") << QStringLiteral("The printer is out of paper.")
                               << QStringLiteral("Print failed after 1 of 2 copies, Save Ok");
        }
    }
    void handoverStoredThoughThePrintFails()
    {
        QFETCH(QString, engine);
        QFETCH(QString, failure);
        QFETCH(QString, printError);
        QFETCH(QString, said);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir folder;
        if (failure != QLatin1String("no template"))
            QVERIFY(QFile::copy(shippedFolder() + "/jjb.html", folder.filePath("jjb.html")));
        QFile ini(folder.filePath("Option.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Option.ini points the [Hand] print port at a queue that does not exist. The
        // template-less and second-copy rows keep the same setting.
        ini.write("[Hand]\r\nPrintPort=NoSuchQueue\r\n");
        ini.close();
        setProgramFolder(folder.path());
        QVERIFY_OK(workedShift(t));
        ScriptedUi ui;
        TFrm_jiaojieban window(t.dm(), ui);
        window.now = [] {
            return kEvening;
        };
        int copies = 0;
        if (failure == QLatin1String("second copy")) {
            window.PrintHandover = [&](const QString &) {
                return ++copies == 1 ? Status() : Status::failure("The printer is out of paper.");
            };
        }
        window.cashierBox()->setCurrentIndex(window.cashierBox()->findText("Ann"));
        window.passwordEdit()->setText("pw");
        window.sectionBox()->setCurrentText("Morning");
        window.query();
        QVERIFY2(window.saveButton()->isEnabled(), qPrintable(ui.lastMessage()));
        window.saveAndPrint();

        const QStringList messages = ui.messages();
        QVERIFY2(!messages.contains("Print completed, Save Ok"), qPrintable(messages.join('|')));
        // Exactly two messages appear: the print error first (not compared when the row expects
        // none) and then the summary with a warning icon.
        QCOMPARE(messages.size(), 2);
        if (!printError.isEmpty())
            QCOMPARE(messages.first(), printError);
        QCOMPARE(messages.last(), said);
        // The summary is shown as a warning.
        QCOMPARE(ui.shown.last().icon, Ui::Icon::Warning);
        // The record stands and the shift is closed; the sheet is kept for the history.
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM JiaoJieban").value().toInt(), 1);
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT ispass FROM AcrossWork").value().toInt(), 1);
        QVERIFY(QFileInfo::exists(folder.filePath("3.txt")));
        setProgramFolder({});
    }

    void sheetAsPdfShowsTheFigures()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QTemporaryDir folder;
        QVERIFY(QFile::copy(shippedFolder() + "/jjb.html", folder.filePath("jjb.html")));
        setProgramFolder(folder.path());
        QVERIFY_OK(workedShift(t));
        bool already = false;
        const auto q = Handover(t.db(), t.dm().secrets.CipherKeyText)
                           .query("3", "pw", "Morning", kEvening, "yyyy-MM-dd",
                                  "yyyy-MM-dd HH:mm:ss", already);
        QVERIFY_OK(q);
        ScriptedUi ui;
        const QString pdf = folder.filePath("sheet.pdf");
        // The sheet's lines are joined with newlines and rendered through the copied template into
        // the PDF.
        const Status written = ReceiptPrinter(ui).handoverToPdf(q.value().sheet.join(u'\n'), pdf);
        QVERIFY_OK(written);
        // pdftotext gives a run of blanks as one.
        static const QRegularExpression blanks(QStringLiteral("[ \u00a0]+"));
        const QString text = pdfText(pdf).replace(blanks, QStringLiteral(" "));
        for (QString line : kWorkedFigures + QStringList{"NO:JB20240131183005", "Cashiers:Ann",
                                                         "Notice:No signature will be invalid!"}) {
            line.replace(blanks, QStringLiteral(" "));
            // Each expected line must end with a newline in the extracted text, so it stands at
            // the end of a line and not inside a longer one.
            QVERIFY2(text.contains(line + u'\n'), qPrintable(line + " in:\n" + text));
        }
        setProgramFolder({});
    }

    void sheetReachesTheReceiptQueue()
    {
        // The real-queue check needs both variables. Under CI it fails without them; elsewhere it
        // is skipped.
        if (testPrinter().isEmpty() || capturePath().isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("SHOPDESK_TEST_PRINTER and SHOPDESK_PRINTER_CAPTURE must be set under CI");
            QSKIP("No test printer: run through scripts/test for the private cupsd");
        }
        QTemporaryDir folder;
        QVERIFY(QFile::copy(shippedFolder() + "/jjb.html", folder.filePath("jjb.html")));
        QFile ini(folder.filePath("Option.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The print port is the test queue, and CutPage adds bytes after the document.
        ini.write("[Hand]\r\nPrintPort=" + testPrinter().toUtf8() +
                  "\r\nCutPage=27 74 5 27 105\r\n");
        ini.close();
        setProgramFolder(folder.path());
        ScriptedUi ui;
        // The capture's size before printing marks where this job's bytes begin.
        const qint64 before = QFileInfo(capturePath()).size();
        const Status printed = ReceiptPrinter(ui).PrintHandover("---Cashier Report---\nQty  :2");
        QVERIFY_OK(printed);
        const QByteArray got = receivedSince(before);
        // The received job must start as a PDF, and its tail is compared with the fixed bytes
        // below; the hex dumps show what arrived instead.
        QVERIFY2(got.startsWith("%PDF"), got.left(40).toHex().constData());
        QVERIFY2(got.endsWith(QByteArray::fromHex("1B4A051B69")),
                 got.right(40).toHex().constData());
        // A print that succeeds shows no message.
        QVERIFY(ui.messages().isEmpty());
        setProgramFolder({});
    }
};

// Widgets are created here, so a full application object is needed.
QTEST_MAIN(TstShiftWindows)
#include "tst_shiftwindows.moc"
