/*
 * Drives the program's start through TMainForm and MainWindowHost with a ScriptedUi, whose
 * modalHandlers answer the modal dialogs shown, one handler each in turn, and whose messages()
 * records the message boxes. Each test builds a TestDatabase for one engine, most write db.ini
 * into its folder, then call create() or start() and check the result, startFailed(), the
 * logged-in session and the messages. A failed start is told apart from a refused login: both make
 * create() return false, but only the first sets startFailed(). The cases cover single-instance
 * locking, bad or non-file settings, missing, damaged and loose secret.ini key files, login
 * rights, log-out and exit, and the category tree built by FillKindTree.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/secretsettings.h"
#include "core/singleinstance.h"
#include "core/tests/support/logins.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/kindtree.h"
#include "core/ui/tloginform.h"
#include "core/ui/tmainform.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// Finds an action by its object name, so renaming an action in the form breaks these lookups;
// callers trigger the result without a null check.
QAction *menuItem(QWidget *form, const char *name)
{
    return form->findChild<QAction *>(QLatin1String(name));
}

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    // Both objects use the same name in one process: while the first holds it, the second's
    // acquire fails.
    void secondCopyIsRefused()
    {
        SingleInstance first(QStringLiteral("tst_startup.instance"));
        QVERIFY(first.acquire());
        SingleInstance second(QStringLiteral("tst_startup.instance"));
        QVERIFY(!second.acquire());
    }

    void loginOpensTheMainWindow_data() { TestDatabase::addEngineRows(); }
    void loginOpensTheMainWindow()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        QString title;
        QString userBox;
        bool masked = false;
        // Records how the login dialog appears before answering it: its title, the user box filled
        // with "1", and a masked, empty password box; then logs in as user 1 with an empty
        // password.
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &login = static_cast<TLoginForm &>(dialog);
            title = login.windowTitle();
            userBox = login.userNameEdit()->text();
            masked = login.passwordEdit()->echoMode() == QLineEdit::Password &&
                     login.passwordEdit()->text().isEmpty();
            return typeLogin("1", "")(dialog);
        };
        // create() shows the login dialog through ui, so the handler above runs inside this call.
        TMainForm form(t.dm(), ui, {});
        QVERIFY(form.create());
        QCOMPARE(title, QStringLiteral("LongIn"));
        QCOMPARE(userBox, QStringLiteral("1"));
        QVERIFY(masked);
        QCOMPARE(form.session().LoginUser, QStringLiteral("1"));
        QCOMPARE(form.session().LoginPassword, QString());
        QCOMPARE(form.userPanel()->text(), QStringLiteral("UserNo. 1"));
        // The window title depends on the engine: SQLite gets the plain title, other engines get
        // the "-SQL SERVER" suffix.
        QCOMPARE(form.windowTitle(), engine == QLatin1String("sqlite")
                                         ? QStringLiteral("Torvel Quillmark POS")
                                         : QStringLiteral("Torvel Quillmark POS -SQL SERVER"));
        QVERIFY(ui.messages().isEmpty());
    }

    // Each bad db.ini ends the start with exactly one message: no file, a Local value that is
    // neither 1 nor 0, a db.ini asking for the local data file that was removed, and a Password
    // that is not hexadecimal.
    void failedStartsEndTheProgram_data()
    {
        QTest::addColumn<QByteArray>("dbIni"); // empty: no file
        QTest::addColumn<QString>("message");
        QTest::newRow("no db.ini") << QByteArray() << TDM::serverErrorText();
        QTest::newRow("Local neither 1 nor 0")
            << QByteArray("[db]\r\nLocal=2\r\n") << TDM::serverErrorText();
        QTest::newRow("embedded file missing")
            << QByteArray("[DB]\r\nlocal=1\r\n") << TDM::accessErrorText();
        QTest::newRow("password not hex") << QByteArray("[db]\r\nLocal=0\r\nPassword=zz12\r\n")
                                          << QStringLiteral("Error: not a Hex String");
    }
    void failedStartsEndTheProgram()
    {
        QFETCH(QByteArray, dbIni);
        QFETCH(QString, message);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // Removes the embedded data file first; the last check proves a failed start does not
        // create it again.
        QFile::remove(t.dataSource());
        if (!dbIni.isEmpty()) {
            QFile file(t.folder() + QStringLiteral("db.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(dbIni);
        }
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        QVERIFY(!form.create());
        QVERIFY(form.startFailed());
        QCOMPARE(ui.messages(), QStringList{message});
        QVERIFY(!form.isVisible());
        QVERIFY(!QFile::exists(t.dataSource()));
    }

    // Each settings file the start reads: a FIFO in its place must not hang the start, nor a
    // device or a huge file fill the memory. The start names the file and ends.
    void settingsThatAreNoFileEndTheStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("db.ini FIFO") << QStringLiteral("db.ini") << true;
        QTest::newRow("db.ini huge") << QStringLiteral("db.ini") << false;
        QTest::newRow("secret.ini FIFO") << SecretSettings::fileName() << true;
        QTest::newRow("Option.ini huge") << QStringLiteral("Option.ini") << false;
        QTest::newRow("AppOpt.ini FIFO") << QStringLiteral("AppOpt.ini") << true;
    }
    void settingsThatAreNoFileEndTheStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, fifo);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The settings file is replaced by a FIFO or by a large file; the start must end with one
        // message naming this full path.
        const QString path = t.folder() + name;
        QFile::remove(path);
        if (fifo) {
            // Opening a FIFO for reading waits until a writer appears, so a start that opened it
            // as usual would hang; mode 0600 is read and write for the owner.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // 200 * 1024 * 1024 = 209715200 bytes.
            QVERIFY(file.resize(qint64(200) * 1024 * 1024));
        }
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        QVERIFY(!form.create());
        QVERIFY(form.startFailed());
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.messages().first().contains(path), qPrintable(ui.messages().first()));
        // Removes the FIFO or large file again.
        QFile::remove(path);
    }

    // The cipher key is made again only for a database without passwords; anything else would
    // lock out the users who have one.
    void missingKeyFile_data()
    {
        // For each engine: an admin with a password must not get a new key, while an empty or NULL
        // password lets the start make one.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("adminPassword"); // "null", "" or a password
        QTest::addColumn<bool>("made");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s/password set", qPrintable(engine)) << engine << "boss" << false;
            QTest::addRow("%s/fresh, empty", qPrintable(engine)) << engine << "" << true;
            QTest::addRow("%s/fresh, NULL", qPrintable(engine)) << engine << "null" << true;
        }
    }
    void missingKeyFile()
    {
        QFETCH(QString, engine);
        QFETCH(QString, adminPassword);
        QFETCH(bool, made);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        const QString secret = t.folder() + "secret.ini";
        QVERIFY(QFile::remove(secret));
        // Sets worker '1''s password: "null" gives a null QString variant, stored as SQL NULL;
        // anything else is stored encrypted with the key "testkey".
        QVERIFY_OK(Sql::run(
            t.db(), "password", "UPDATE worker_table SET password = :p WHERE workername = '1'",
            {{":p", adminPassword == "null"
                        ? QVariant(QMetaType(QMetaType::QString))
                        : QVariant(EncryptString(adminPassword, "testkey").value())}}));
        // Clears the secrets already loaded, so the start must read secret.ini, which was removed
        // above.
        t.dm().secrets = {};
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        TMainForm form(t.dm(), ui, {});
        // Refused case: one missing-key message that names the file's path and mentions Restore,
        // no new file, and the database left closed.
        if (!made) {
            QVERIFY(!form.create());
            QVERIFY(form.startFailed());
            QCOMPARE(ui.messages(), QStringList{SecretSettings::missingText()});
            QVERIFY(ui.lastMessage().contains(secret));
            QVERIFY(ui.lastMessage().contains("Restore"));
            QVERIFY(!QFile::exists(secret));
            QVERIFY(!t.dm().isOpen());
            return;
        }
        QVERIFY(form.create());
        QVERIFY(ui.messages().isEmpty());
        QVERIFY(QFile::exists(secret));
        // Masking off the user bits leaves exactly owner read and write, which is mode 0600.
        QCOMPARE(QFile::permissions(secret) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The new key text is 7 characters, and reading the new file back gives the same key the
        // start holds.
        QCOMPARE(t.dm().secrets.CipherKeyText.size(), 7);
        QCOMPARE(SecretSettings::read().value()->CipherKeyText, t.dm().secrets.CipherKeyText);
    }

    // A key file that is there but holds no key text is called damaged, not missing, and is
    // left as it is for whoever mends it.
    void damagedKeyFile_data()
    {
        // Three kinds of damage per engine: raw bytes, an empty file, and a key written under the
        // wrong section.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("contents");
        const QByteArray garbage = QByteArray::fromHex("8f02ff00504b0304e9c03d1b5b7f");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s/bytes", qPrintable(engine)) << engine << garbage;
            QTest::addRow("%s/empty", qPrintable(engine)) << engine << QByteArray();
            QTest::addRow("%s/other section", qPrintable(engine))
                << engine << QByteArray("[other]\r\nCipherKeyText=testkey\r\n");
        }
    }
    void damagedKeyFile()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, contents);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        // An admin password under "testkey" means no new key may be made, so the start must stop
        // instead.
        QVERIFY_OK(Sql::run(t.db(), "password",
                            "UPDATE worker_table SET password = :p WHERE workername = '1'",
                            {{":p", EncryptString("boss", "testkey").value()}}));
        const QString secret = t.folder() + "secret.ini";
        QVERIFY(t.writeFile("secret.ini", contents));
        // Owner-only permissions keep the loose-permission warning out of this test.
        QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
        t.dm().secrets = {};
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        QVERIFY(!form.create());
        QVERIFY(form.startFailed());
        // Exactly one message, the damaged text; it names the path and says damaged, never
        // missing.
        QCOMPARE(ui.messages(), QStringList{SecretSettings::damagedText()});
        QVERIFY(ui.lastMessage().contains(secret));
        QVERIFY(ui.lastMessage().contains("damaged"));
        QVERIFY(!ui.lastMessage().contains("missing"));
        QVERIFY(!t.dm().isOpen());
        // The file's bytes are left exactly as written.
        QFile kept(secret);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), contents);
    }

    // Without the key the server password of db.ini cannot be read either.
    void missingKeyFileWithAServerPassword()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // A server db.ini whose password is encrypted under "testkey"; with secret.ini removed,
        // the start stops with the missing-key message and does not make a new key file.
        QVERIFY(t.writeFile("db.ini", "[db]\r\nLocal=0\r\nServerName=127.0.0.1:1\r\nPassword=" +
                                          EncryptString("pw", "testkey").value().toLatin1() +
                                          "\r\n"));
        QVERIFY(QFile::remove(t.folder() + "secret.ini"));
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        QVERIFY(!form.create());
        QVERIFY(form.startFailed());
        QCOMPARE(ui.messages(), QStringList{SecretSettings::missingText()});
        QVERIFY(!QFile::exists(t.folder() + "secret.ini"));
    }

    void looseKeyFileIsTightened()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        const QString secret = t.folder() + "secret.ini";
        // Mode 0644: the owner reads and writes, group and others read.
        QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        TMainForm form(t.dm(), ui, {});
        // ignoreMessage also makes the test fail if this warning is not emitted; the start must
        // then succeed with permissions cut to 0600 and the key still read as "testkey".
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("secret\\.ini had mode 0644; tightened to 0600"));
        QVERIFY(form.create());
        QCOMPARE(QFile::permissions(secret) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(t.dm().secrets.CipherKeyText, QStringLiteral("testkey"));
    }

    // A wrong password shows "Password wrong!" and create() returns false without startFailed(),
    // so a refused login is not treated as a broken start; no user stays logged in.
    void wrongPasswordThenCancel()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "nope");
        TMainForm form(t.dm(), ui, {});
        QVERIFY(!form.create());
        QVERIFY(!form.startFailed());
        QCOMPARE(ui.messages(), QStringList{"Password wrong!"});
        QVERIFY(form.session().LoginUser.isEmpty());
    }

    // The cashier login succeeds only when the program gets an argument; here "x".
    void cashierNeedsAParameter_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("no parameter") << QStringList() << false;
        QTest::newRow("parameter x") << QStringList{"x"} << true;
    }
    void cashierNeedsAParameter()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, admitted);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        // Worker 7 has Shuoyinyuan=1 and a password encrypted with the database's own key; without
        // an argument the login ends with "You are not the manager,Logout!", and IsCashier stays
        // false.
        QVERIFY_OK(
            Sql::run(t.db(), "cashier",
                     "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                     "VALUES ('7', 'Till', :p, 1)",
                     {{":p", EncryptString("c", t.dm().secrets.CipherKeyText).value()}}));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("7", "c");
        TMainForm form(t.dm(), ui, arguments);
        QCOMPARE(form.create(), admitted);
        QCOMPARE(form.session().IsCashier, admitted);
        QCOMPARE(ui.messages(),
                 admitted ? QStringList() : QStringList{"You are not the manager,Logout!"});
    }

    // Change user: cancelling keeps user 1; logging in as user 2 switches the session and panel;
    // user 2 then gets "Permission denied!".
    void changeUser()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        const QString key = t.dm().secrets.CipherKeyText;
        QVERIFY_OK(
            Sql::run(t.db(), "user",
                     "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                     "VALUES ('2', 'Clerk', :p, 0)",
                     {{":p", EncryptString("two", key).value()}}));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        TMainForm form(t.dm(), ui, {});
        QVERIFY(form.create());

        QString caption;
        // Records the dialog's title and presses its cancel button; the handler returns the
        // dialog's result.
        ui.modalHandlers << [&](QDialog &dialog) {
            caption = dialog.windowTitle();
            static_cast<TLoginForm &>(dialog).cancelButton()->click();
            return dialog.result();
        };
        menuItem(&form, "actChangeUser")->trigger();
        QCOMPARE(caption, QStringLiteral("User Change"));
        QCOMPARE(form.session().LoginUser, QStringLiteral("1"));
        QCOMPARE(form.userPanel()->text(), QStringLiteral("UserNo. 1"));

        ui.modalHandlers << typeLogin("2", "two");
        menuItem(&form, "actChangeUser")->trigger();
        QCOMPARE(form.session().LoginUser, QStringLiteral("2"));
        // The session keeps the password as encrypted text; the comparison expects EncryptString
        // to give the same text for the same input and key.
        QCOMPARE(form.session().LoginPassword, EncryptString("two", key).value());
        QCOMPARE(form.userPanel()->text(), QStringLiteral("UserNo. 2"));

        // User 2 has no right to change users.
        menuItem(&form, "actChangeUser")->trigger();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
        QCOMPARE(form.session().LoginUser, QStringLiteral("2"));
    }

    // Log-out through MainWindowHost: the old form and its birthday timer must already be
    // destroyed when the new login dialog shows, and finished is emitted only when the program
    // ends.
    void logOutBuildsANewMainWindow()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        MainWindowHost host(t.dm(), ui, {});
        // finished must stay at zero across the log-out and reach one only when the second login
        // is cancelled.
        QSignalSpy finished(&host, &MainWindowHost::finished);
        QVERIFY(host.start());
        // QPointer becomes null when the form is deleted, which lets the test check its
        // destruction.
        QPointer<TMainForm> first = host.mainForm();
        QVERIFY(first->isVisible());

        QPointer<QTimer> birthdayTimer = first->birthdayTimer();
        QVERIFY(birthdayTimer->isActive());

        // db.ini edited while running counts at the next log-out: same database, other spelling.
        QVERIFY(t.writeDbIni("; edited\r\n"));
        bool oldGoneAtLogin = false;
        bool timerGoneAtLogin = false;
        ui.modalHandlers << [&](QDialog &dialog) {
            // Checked inside the new login dialog, so the old form and timer must be gone before
            // the next login, not merely after it.
            oldGoneAtLogin = first.isNull();
            timerGoneAtLogin = birthdayTimer.isNull();
            return typeLogin("1", "")(dialog);
        };
        menuItem(first, "actLogOut")->trigger();
        // QTRY_ macros poll while processing events, so this allows the new form to be built after
        // the action's handler returns.
        QTRY_VERIFY(host.mainForm() != first.data());
        QVERIFY(oldGoneAtLogin);
        QVERIFY(timerGoneAtLogin);
        QVERIFY(host.mainForm()->isVisible());
        QCOMPARE(host.mainForm()->session().LoginUser, QStringLiteral("1"));
        QTRY_VERIFY(first.isNull());
        QCOMPARE(finished.count(), 0);
        // The database stays open across the log-out.
        QVERIFY(t.dm().isOpen());

        // Cancelling the new login ends the program.
        menuItem(host.mainForm(), "actLogOut")->trigger();
        QTRY_COMPARE(finished.count(), 1);
    }

    void closingTheMainWindowEndsTheProgram()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        MainWindowHost host(t.dm(), ui, {});
        QSignalSpy finished(&host, &MainWindowHost::finished);
        QVERIFY(host.start());
        // Exit ends the program by emitting finished once.
        menuItem(host.mainForm(), "actExit")->trigger();
        QTRY_COMPARE(finished.count(), 1);
    }

    void kindTree_data() { TestDatabase::addEngineRows(); }
    void kindTree()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Rows added to ProKind as (selfid, Parentid, NameInfo); the root "(1)Categories" checked
        // below is not inserted here, so it comes from the test database's own rows.
        for (const auto &[id, parent, name] :
             {std::tuple{"101", "1", "Drinks"},
              {"102", "1", "Food"},
              {"101001", "101", "Tea"},
              // A broken chain: 900 and 901 are each other's parent, and 902 its own.
              {"900", "901", "Loop A"},
              {"901", "900", "Loop B"},
              {"902", "902", "Self"}})
            QVERIFY_OK(
                Sql::run(t.db(), "kind",
                         "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES (:a, :b, :c)",
                         {{":a", id}, {":b", parent}, {":c", name}}));
        QTreeWidget tree;
        // Filling from parent "0" gives one expanded top-level item; each item reads "(id)name",
        // children are placed in the order 101, 102, and Tea sits under Drinks.
        QVERIFY(FillKindTree(t.db(), "0", &tree));
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree.topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("(1)Categories"));
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("(101)Drinks"));
        QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("(101001)Tea"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("(102)Food"));
        // KindData reads back the row behind an item; Tea's parent is 101.
        QCOMPARE(KindData(root->child(0)->child(0)).parentid, QStringLiteral("101"));

        tree.setCurrentItem(root->child(1));
        // SelectedKindId gives the id of the current item.
        QCOMPARE(SelectedKindId(&tree), QStringLiteral("102"));

        // A parent without children adds nothing.
        QVERIFY(FillKindTree(t.db(), "102", &tree, root->child(1)));
        QCOMPARE(root->child(1)->childCount(), 0);

        // Cycles end instead of recursing for ever.
        QTreeWidget loops;
        // From "900": 901 (parent 900) is the top item, its child is 900 (parent 901), and that
        // 900 gets no children, because its child would be 901 again.
        QVERIFY(FillKindTree(t.db(), "900", &loops));
        QCOMPARE(loops.topLevelItemCount(), 1);
        QCOMPARE(loops.topLevelItem(0)->text(0), QStringLiteral("(901)Loop B"));
        QCOMPARE(loops.topLevelItem(0)->childCount(), 1);
        QCOMPARE(loops.topLevelItem(0)->child(0)->childCount(), 0);
        QTreeWidget self;
        // 902 is its own parent: filling from 902 gives one item for 902 with no children.
        QVERIFY(FillKindTree(t.db(), "902", &self));
        QCOMPARE(self.topLevelItemCount(), 1);
        QCOMPARE(self.topLevelItem(0)->childCount(), 0);
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
