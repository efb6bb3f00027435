/*
 * Tests TMainForm and MainWindowHost: which menu entries and large buttons exist and are enabled,
 * the rights check before each command, where the login dialog puts the focus, and the opening
 * steps after a login. Those steps cover the unique-index warning, the sale-date check, the
 * configure callback, the cashier's sale screen and the end after the sale screen with parameter
 * "1". Other tests cover the birthday reminder, help, about and the logo. Each test builds its own
 * database, queues handlers in ScriptedUi.modalHandlers in the order the dialogs come up, and
 * reads back the messages ScriptedUi collects. setOpener puts a counter in place of the real
 * windows, so a test can tell whether a command would have opened anything.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/office/officewindows.h"
#include "core/office/tform_alloption.h"
#include "core/saledate.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/logins.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/tfrm_about.h"
#include "core/ui/tfrmerrdatetime.h"
#include "core/ui/thelpwindow.h"
#include "core/ui/tloginform.h"
#include "core/ui/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

// The password is stored encrypted with the database's own cipher key so that the login can match
// it. The cashier flag is written to Shuoyinyuan as 1 or 0, and the name becomes "User " followed
// by the number.
Status addUser(TestDatabase &t, const QString &no, const QString &password, bool cashier)
{
    return Status::from(
        Sql::run(t.db(), "user",
                 "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                 "VALUES (:n, :u, :p, :c)",
                 {{":n", no},
                  {":u", "User " + no},
                  {":p", EncryptString(password, t.dm().secrets.CipherKeyText).value()},
                  {":c", cashier ? 1 : 0}}));
}

// One sale row with barcode '1' on the given day; the date tests use it to move the last sale date
// ahead of, or onto, a chosen day.
Status addSaleOn(TestDatabase &t, const QDate &day)
{
    return Status::from(Sql::run(t.db(), "sale",
                                 "INSERT INTO sale_table (barcode, saledate) VALUES ('1', :d)",
                                 {{":d", sqlDate(day)}}));
}

// Flattens one menu level into text: a separator becomes a dash and an entry with a submenu gets "
// >" after its caption. A whole menu can then be compared in one QCOMPARE.
QStringList captions(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            out << QStringLiteral("—");
        else if (action->menu())
            out << action->text() + QStringLiteral(" >");
        else
            out << action->text();
    }
    return out;
}

} // namespace

class TstMainForm : public QObject
{
    Q_OBJECT

private slots:
    void menusHoldEveryItem()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        // Constructed but not created, so no login is asked for and no handler is queued.
        TMainForm form(t.dm(), ui, {});
        // Nobody sees the window before a user has logged in: it is built afterwards.
        QVERIFY(form.findChildren<QMenuBar *>().isEmpty());
        QVERIFY(form.findChildren<QPushButton *>().isEmpty());
        form.buildUi();
        QStringList tops;
        for (const QAction *top : form.menuBar()->actions())
            tops << top->text();
        QCOMPARE(tops, QStringList(
                           {"&Flie", "&Item", "&Sales", "Inventory", "&Analysis", "&Contact Us"}));
        // Indexes into the menu bar follow the order checked just above.
        const QMenu *file = form.menuBar()->actions().at(0)->menu();
        QCOMPARE(captions(file),
                 QStringList({"&Options", "&Backup", "&Clear Data", "—", "&User",
                              "&Change Password", "&Change User", "LogO&ut", "&Exit"}));
        const QMenu *item = form.menuBar()->actions().at(1)->menu();
        QCOMPARE(captions(item), QStringList({"Add/Modify &items", "&Package unit", "Add &Category",
                                              "Add/Modify &Suppliers", "&Import Item from Excel",
                                              "&Clients >", "Sales &Promotion", "Print Barcode"}));
        // Index 5 is the "&Clients >" entry of the Item menu.
        QCOMPARE(captions(item->actions().at(5)->menu()),
                 QStringList({"Add Clients", "&Rules", "Point &sorting", "&Gifts", "&Detail",
                              "&Birthday prompt"}));
        const QMenu *analysis = form.menuBar()->actions().at(4)->menu();
        QVERIFY(captions(analysis).contains("Summary of Payable "));
        QVERIFY(captions(analysis).contains("Sales detail return "));
        // The Analysis menu holds six separators.
        QCOMPARE(captions(analysis).count(u8"—"), 6);

        // Items whose window the program has open; the rest wait, disabled.
        QStringList enabled;
        // Every entry of the static table must have an action with the same caption, read from
        // UTF-8; the ids of enabled actions are collected in table order.
        for (const MainMenuItem &def : TMainForm::menuItems()) {
            QAction *action = form.action(QString::fromLatin1(def.id));
            QVERIFY(action);
            QCOMPARE(action->text(), QString::fromUtf8(def.caption));
            if (action->isEnabled())
                enabled << QString::fromLatin1(def.id);
        }
        // Before any opener is registered, only these entries work; the rest stay disabled until
        // setOpener gives them one.
        QCOMPARE(enabled, QStringList({"Backup", "ClearData", "User", "ChangePassword",
                                       "ChangeUser", "LogOut", "Exit", "About", "Help"}));
        // The options and the goods import come with the module of the windows.
        registerOfficeWindows(form);
        QVERIFY(form.action("Options")->isEnabled());
        QVERIFY(form.action("ImportItems")->isEnabled());
        // The office windows enable Options and ImportItems but not the sale screen, so the POS
        // button stays disabled.
        QVERIFY(!form.largeButton("POS")->isEnabled());
        QVERIFY(form.largeButton("User")->isEnabled());
        // An empty opener is enough: registering it for PointOfSale enables both the menu action
        // and the large POS button.
        form.setOpener("PointOfSale", [] {});
        QVERIFY(form.action("PointOfSale")->isEnabled());
        QVERIFY(form.largeButton("POS")->isEnabled());
    }

    void rightsGuardCommands()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        // User 2 has no rights granted, so rights-checked commands are refused.
        QVERIFY_OK(addUser(t, "2", "pw", false));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("2", "pw");
        TMainForm form(t.dm(), ui, {});
        int opened = 0;
        form.setOpener("PointOfSale", [&] { ++opened; });
        form.setOpener("Help", [&] { ++opened; });
        QVERIFY(form.create());

        // The menu and the large button are checked separately; each refusal adds its own message,
        // hence the count of 2.
        form.action("PointOfSale")->trigger();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
        form.largeButton("POS")->click();
        QCOMPARE(ui.messages().count("Permission denied!"), 2);
        QCOMPARE(opened, 0);

        // A right ticked while the user is logged in counts at the next command.
        QVERIFY_OK(grant(t.db(), "2", 102));
        form.largeButton("POS")->click();
        QCOMPARE(opened, 1);
        // Items without a rights code open for everyone.
        form.action("Help")->trigger();
        QCOMPARE(opened, 2);
        QCOMPARE(ui.messages().count("Permission denied!"), 2);
    }

    // The login opens on the user number with its "1" selected, at the start as at "&Change
    // User": a cashier taking over types the number, Enter, the password, Enter. At the start the
    // administrator gets in with Enter twice.
    void loginOpensOnTheUserNumber_data()
    {
        QTest::addColumn<bool>("changeUser");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("start-up, Enter twice") << false << ""
                                               << "";
        QTest::newRow("start-up, another number") << false << "2"
                                                  << "pw";
        QTest::newRow("change of user") << true << "2"
                                        << "pw";
    }
    void loginOpensOnTheUserNumber()
    {
        QFETCH(bool, changeUser);
        QFETCH(QString, user);
        QFETCH(QString, password);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        QVERIFY_OK(addUser(t, "2", "pw", false));
        ScriptedUi ui;
        // For a change of user, the first handler logs the administrator in at the start and the
        // second one answers the "&Change User" dialog.
        if (changeUser)
            ui.modalHandlers << typeLogin("1", "");
        QString opening;
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &login = static_cast<TLoginForm &>(dialog);
            login.show();
            if (!QTest::qWaitForWindowActive(&login))
                return int(QDialog::Rejected);
            QWidget *focus = QApplication::focusWidget();
            // Records the user box text and its selected text joined by "|", so "1|1" means the
            // box holds "1" fully selected. With the focus elsewhere, it records that widget's
            // object name for the failure message.
            opening =
                focus == login.userNameEdit()
                    ? login.userNameEdit()->text() + u'|' + login.userNameEdit()->selectedText()
                    : QStringLiteral("focus on ") +
                          (focus ? focus->objectName() : QStringLiteral("nothing"));
            if (focus != login.userNameEdit())
                return int(QDialog::Rejected);
            QTest::keyClicks(login.userNameEdit(), user);
            QTest::keyClick(login.userNameEdit(), Qt::Key_Return);
            // Enter in the user box must move the focus to the password box, or the password would
            // be typed in the wrong place.
            if (QApplication::focusWidget() != login.passwordEdit())
                return int(QDialog::Rejected);
            QTest::keyClicks(login.passwordEdit(), password);
            QTest::keyClick(login.passwordEdit(), Qt::Key_Return);
            return login.result();
        };
        TMainForm form(t.dm(), ui, {});
        QVERIFY(form.create());
        if (changeUser)
            form.action("ChangeUser")->trigger();
        QCOMPARE(opening, QStringLiteral("1|1"));
        QCOMPARE(form.session().LoginUser, user.isEmpty() ? QStringLiteral("1") : user);
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
    }

    void optionsNeedTheirRight()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        QVERIFY_OK(addUser(t, "2", "pw", false));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("2", "pw");
        TMainForm form(t.dm(), ui, {});
        registerOfficeWindows(form);
        QVERIFY(form.create());
        // The caption is checked while the user still lacks the right, so the entry is there for
        // everyone even though it refuses.
        QCOMPARE(form.action("Options")->text(), QStringLiteral("&Options"));
        form.action("Options")->trigger();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));

        // Grants right 10706; the next trigger reaches the settings dialog instead of a refusal.
        QVERIFY_OK(grant(t.db(), "2", 10706));
        QString caption;
        int page = -1;
        ui.modalHandlers << [&](QDialog &dialog) {
            caption = dialog.windowTitle();
            page = int(static_cast<TForm_AllOption &>(dialog).currentPage());
            return int(QDialog::Rejected);
        };
        form.action("Options")->trigger();
        QCOMPARE(caption, QStringLiteral("Settings"));
        QCOMPARE(page, 0);
        // The count stays at 1, so the second trigger was not refused.
        QCOMPARE(ui.messages().count("Permission denied!"), 1);
    }

    // A file whose unique barcode index stored duplicates keep out opens, and the start says
    // once which barcodes keep it out.
    void keptOutIndexIsToldOnceAtTheStart()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        // Dropping the unique index lets two items share barcode 690. The opening steps then
        // report that the index cannot be created: one duplicated value, two rows in all, 690 with
        // 2 rows.
        QVERIFY_OK(Sql::run(t.db(), "kept out", "DROP INDEX ux_base_table_barcode"));
        for (const char *name : {"a", "b"})
            QVERIFY_OK(addSaleItem(t.db(), {.barcode = QStringLiteral("690"),
                                            .goodsname = QString::fromLatin1(name)}));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        TMainForm form(t.dm(), ui, {});
        QVERIFY(form.create());
        // Exactly one message in the whole start, so the kept-out index is told only once.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.messages().front().contains("ux_base_table_barcode of base_table is not there "
                                                "yet: 1 values are held by more than one row, 2 "
                                                "rows in all: 690 (2 rows)"),
                 qPrintable(ui.messages().front()));
    }

    void failingRightsQueryShowsOneBox()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        QVERIFY_OK(addUser(t, "2", "pw", false));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("2", "pw");
        TMainForm form(t.dm(), ui, {});
        int opened = 0;
        form.setOpener("Items", [&] { ++opened; });
        QVERIFY(form.create());
        // The Access table is dropped after the login, so the failure comes from the rights check
        // of the next command. Clearing shown then keeps only the boxes that trigger brings up.
        QVERIFY_OK(Sql::run(t.db(), "drop", "DROP TABLE Access"));
        ui.shown.clear();
        form.action("Items")->trigger();
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY(ui.lastMessage().contains("the rights check"));
        QCOMPARE(opened, 0);
    }

    void dateCheck_data() { TestDatabase::addEngineRows(); }
    void dateCheck()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QDateTime now(QDate(2026, 3, 4), QTime(9, 30));
        // With no sales at all, the date is in order; a sale today is also in order, even at
        // midnight, so only the day is compared.
        QVERIFY(CheckSaleDate(t.db(), now).value().inOrder);
        QVERIFY_OK(addSaleOn(t, now.date()));
        QVERIFY(CheckSaleDate(t.db(), now).value().inOrder);
        QVERIFY(CheckSaleDate(t.db(), QDateTime(now.date(), QTime(0, 0))).value().inOrder);
        // A sale tomorrow puts the clock behind: not in order, a dialog is wanted, and the last
        // sale date is reported.
        QVERIFY_OK(addSaleOn(t, now.date().addDays(1)));
        auto behind = CheckSaleDate(t.db(), now);
        QVERIFY(!behind.value().inOrder);
        QVERIFY(behind.value().showDialog);
        QCOMPARE(behind.value().lastSaleDate, now.date().addDays(1));
        QCOMPARE(saleDateThreshold(), QDate(2119, 1, 11));
        // A sale on the threshold date is out of order too, but asks for no dialog.
        QVERIFY_OK(addSaleOn(t, QDate(2119, 1, 11)));
        auto far = CheckSaleDate(t.db(), now);
        QVERIFY(!far.value().inOrder);
        QVERIFY(!far.value().showDialog);
    }

    void dateDialog()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        // A sale tomorrow makes the opening steps bring up the date dialog.
        QVERIFY_OK(addSaleOn(t, QDate::currentDate().addDays(1)));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        MainWindowHost host(t.dm(), ui, {});
        QVERIFY(host.start());
        TMainForm *form = host.mainForm();
        int opened = 0;
        form->setOpener("PointOfSale", [&] { ++opened; });
        // The opening steps' own date check: go on with the code.
        QString shownDate;
        // The handler is queued after start() has returned and QTRY waits for it, so the date
        // dialog comes up later from the event loop. The wrong code "123" gives "Code is Wrong!"
        // and leaves the dialog open; only the confirmation code continues.
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &errors = static_cast<TfrmErrDateTime &>(dialog);
            shownDate = errors.findChild<QLabel *>("lblSaleDate")->text();
            errors.codeEdit()->setText("123");
            errors.continueButton()->click();
            errors.reject(); // Escape does not close it
            QTest::keyClick(&errors, Qt::Key_Escape);
            errors.codeEdit()->setText(TfrmErrDateTime::confirmationCode());
            errors.continueButton()->click();
            return errors.result();
        };
        QTRY_VERIFY(!shownDate.isEmpty());
        QCOMPARE(ui.messages(), QStringList{"Code is Wrong!"});
        // The date shown is formatted with the C locale and the database's short date format.
        QCOMPARE(shownDate,
                 QLocale::c().toString(QDate::currentDate().addDays(1), t.dm().ShortDateFmt));

        QSignalSpy finished(&host, &MainWindowHost::finished);
        // The rights-free POS command meets the date check again; the exit button ends the host,
        // and the opener is never reached.
        ui.modalHandlers << [](QDialog &dialog) {
            static_cast<TfrmErrDateTime &>(dialog).exitButton()->click();
            return dialog.result();
        };
        form->action("PointOfSale")->trigger();
        QCOMPARE(opened, 0);
        QTRY_COMPARE(finished.count(), 1);
    }

    void tillWithParameterOneEndsAfterTheSaleScreen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ends");
        QTest::newRow("1") << QStringList{"1"} << true;
        QTest::newRow("2") << QStringList{"2"} << false;
        QTest::newRow("none") << QStringList() << false;
    }
    void tillWithParameterOneEndsAfterTheSaleScreen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ends);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        int opened = 0;
        // The configure callback runs once the login is done and registers the opener before the
        // form starts.
        MainWindowHost host(t.dm(), ui, arguments, [&](TMainForm &form) {
            form.setOpener("PointOfSale", [&] { ++opened; });
            return true;
        });
        QSignalSpy finished(&host, &MainWindowHost::finished);
        QVERIFY(host.start());
        host.mainForm()->action("PointOfSale")->trigger();
        QCOMPARE(opened, 1);
        // Gives the queued end time to arrive; only the argument "1" ends the host, and "2" or no
        // argument leave it running.
        QTest::qWait(20);
        QCOMPARE(finished.count(), ends ? 1 : 0);
    }

    // What the program's parts register may take long to load, so it waits for the login, and a
    // part that cannot be had ends the program with status 1.
    void configureRunsAfterTheLogin_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("accepted"); // what configure answers
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("accepted") << true << true << true << 0;
        // A refused configure stops the start, leaves no main form and sets exit status 1.
        QTest::newRow("refused") << true << false << false << 1;
        // With no handler queued the login does not go through, configure never runs, and the exit
        // status stays 0.
        QTest::newRow("login cancelled") << false << true << false << 0;
    }
    void configureRunsAfterTheLogin()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, accepted);
        QFETCH(bool, started);
        QFETCH(int, exitCode);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        if (loggedIn)
            ui.modalHandlers << typeLogin("1", "");
        int configured = 0;
        bool afterLogin = false;
        MainWindowHost host(t.dm(), ui, {}, [&](TMainForm &form) {
            ++configured;
            // True only when the login handler has been used up and the form is not shown yet,
            // which places configure between the login and the showing of the window.
            afterLogin = ui.modalHandlers.isEmpty() && !form.isVisible();
            return accepted;
        });
        QCOMPARE(host.start(), started);
        QCOMPARE(host.exitCode(), exitCode);
        QCOMPARE(configured, loggedIn ? 1 : 0);
        QCOMPARE(afterLogin, loggedIn);
        QCOMPARE(host.mainForm() != nullptr, started);
        if (started)
            QVERIFY(host.mainForm()->isVisible());
    }

    void cashierGetsTheSaleScreenAtOpening()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        QVERIFY_OK(addUser(t, "3", "c", true));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("3", "c");
        int opened = 0;
        // The argument "x" gives the cashier the parameter that the login requires of cashiers.
        MainWindowHost host(t.dm(), ui, {"x"}, [&](TMainForm &form) {
            form.setOpener("PointOfSale", [&] { ++opened; });
            return true;
        });
        QVERIFY(host.start());
        // No right 102 yet: refused at opening, as from the menu.
        QTRY_COMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
        QCOMPARE(opened, 0);

        QVERIFY_OK(grant(t.db(), "3", 102));
        QVERIFY_OK(grant(t.db(), "3", 90114));
        ui.modalHandlers << typeLogin("3", "c");
        // Logging out and in again reruns the opening steps, now with rights 102 and 90114, and
        // the sale screen opens.
        host.mainForm()->action("LogOut")->trigger();
        QTRY_COMPARE(opened, 1);
        // A change of user does not rerun the opening steps.
        ui.modalHandlers << typeLogin("3", "c");
        host.mainForm()->action("ChangeUser")->trigger();
        QTest::qWait(20);
        QCOMPARE(opened, 1);
    }

    void birthdayCount_data() { TestDatabase::addEngineRows(); }
    void birthdayCount()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        int card = 0;
        for (const QDate &born :
             {QDate(1980, 3, 4), QDate(1999, 3, 4), QDate(1980, 4, 3), QDate(1980, 3, 5)})
            QVERIFY_OK(Sql::run(t.db(), "member",
                                "INSERT INTO CtMember (CtMemberNO, CtAge) VALUES (:card, :d)",
                                {{":card", QString::number(++card)}, {":d", sqlDate(born)}}));
        // Members born on 4 March in 1980 and in 1999 both count on 4 March 2026, so the year is
        // ignored. 3 April and 5 March do not match that day, and 3 April 2026 finds only the
        // 1980-04-03 member.
        QCOMPARE(BirthdayMemberCount(t.db(), QDate(2026, 3, 4)).value(), 2);
        QCOMPARE(BirthdayMemberCount(t.db(), QDate(2026, 4, 3)).value(), 1);
        QCOMPARE(BirthdayMemberCount(t.db(), QDate(2026, 1, 1)).value(), 0);
    }

    void birthdayCheckOpensOneWindow()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(Sql::run(t.db(), "member",
                            "INSERT INTO CtMember (CtMemberNO, CtAge) VALUES ('m', :d)",
                            {{":d", sqlDate(QDate::currentDate().addYears(-30))}}));
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        // 600000 ms is the ten-minute interval.
        QCOMPARE(form.birthdayTimer()->interval(), 600000);
        int opened = 0;
        form.setBirthdayOpener([&] {
            ++opened;
            // The ten-minute timer firing while the window is open opens no second one.
            form.birthdayCheck();
        });
        // The opener calls birthdayCheck again while it runs, yet opened stays 1; once it has
        // returned, the next check opens again.
        form.birthdayCheck();
        QCOMPARE(opened, 1);
        form.birthdayCheck();
        QCOMPARE(opened, 2);
        QFile option(t.folder() + "Option.ini");
        QVERIFY(option.open(QIODevice::WriteOnly));
        // With BirthDayWarning=1 under [other] in Option.ini in the test folder, the check opens
        // nothing more.
        option.write("[other]\r\nBirthDayWarning=1\r\n");
        option.close();
        form.birthdayCheck();
        QCOMPARE(opened, 2);
    }

    void birthdayCheckWaitsForModalWindow()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(Sql::run(t.db(), "member",
                         "INSERT INTO CtMember (CtMemberNO, CtAge) VALUES ('m', :d)",
                         {{":d", sqlDate(QDate::currentDate().addYears(-30))}})
                    .ok());
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        int opened = 0;
        form.setBirthdayOpener([&] { ++opened; });
        // An editor being typed in is modal: the check holds back while it is open.
        QDialog editor;
        editor.setModal(true);
        editor.show();
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        // Two checks while a modal dialog is active open nothing and leave the check waiting; 1.5
        // s later still nothing has opened.
        form.birthdayCheck();
        form.birthdayCheck();
        QCOMPARE(opened, 0);
        QVERIFY(form.birthdayWaiting());
        QTest::qWait(1500);
        QCOMPARE(opened, 0);
        editor.hide();
        // Once the modal dialog is hidden, the waiting check opens the window within 5 s, and only
        // once for the two calls, as the second pause confirms.
        QVERIFY(QTest::qWaitFor([&] { return opened == 1; }, 5000));
        QVERIFY(!form.birthdayWaiting());
        QTest::qWait(1500);
        QCOMPARE(opened, 1);
    }

    void helpAboutAndLogo()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Help always answers: its own window, or a message when the file is gone.
        QTest::keyClick(&form, Qt::Key_F1);
        QCOMPARE(ui.messages(),
                 QStringList{TMainForm::helpMissingText(t.folder() + "QuickHelp.html")});
        QVERIFY(t.writeFile("QuickHelp.html", "<html><body>Help</body></html>"));
        QTest::keyClick(&form, Qt::Key_F1);
        form.action("Help")->trigger();
        // Once the file exists, F1 and the Help action each ask ScriptedUi for that file, and
        // neither opens a document.
        QCOMPARE(ui.helpFiles,
                 QStringList({t.folder() + "QuickHelp.html", t.folder() + "QuickHelp.html"}));
        QVERIFY(ui.documents.isEmpty());

        QString version;
        ui.modalHandlers << [&](QDialog &dialog) {
            version = dialog.findChild<QLabel *>("VersionLabel")->text();
            return 0;
        };
        form.action("About")->trigger();
        // The label reads "Version" and three spaces, then the file version text, which must not
        // be empty.
        QCOMPARE(version, QStringLiteral("Version   ") + TFrm_about::FileVersionText());
        QVERIFY(!TFrm_about::FileVersionText().isEmpty());
    }

    void helpWindowShowsTheDeliveredHelp()
    {
        // The delivered help file is looked for in the folder named by SHOPDESK_BIN_DIR.
        const QString file = qEnvironmentVariable("SHOPDESK_BIN_DIR") + "/QuickHelp.html";
        QVERIFY2(QFile::exists(file), qPrintable(file));
        THelpWindow help(file);
        QCOMPARE(help.windowTitle(), QStringLiteral("Torvel Quillmark POS - Quick help"));
        QVERIFY(help.browser()->toPlainText().contains("Starting and logging in"));
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // Escape closes the help window.
        QTest::keyClick(&help, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }

    void badLogoIsReported()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        QFile logo(t.folder() + "MainLogo.jpg");
        QVERIFY(logo.open(QIODevice::WriteOnly));
        // A file that is no picture makes the start report the bad logo.
        logo.write("not a picture");
        logo.close();
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        MainWindowHost host(t.dm(), ui, {});
        QVERIFY(host.start());
        QTRY_COMPARE(ui.lastMessage(),
                     QStringLiteral("The Main pic be Load error,Please use *.jpg picture"));
        // The banner still shows a picture after the bad logo.
        QVERIFY(!host.mainForm()->banner()->pixmap().isNull());
    }
};

// Widgets are used, so this test needs a full GUI application.
QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
