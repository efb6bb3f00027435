// Runs the built program in a prepared program folder, unattended (messages go to standard error
// and the login is cancelled at once), and checks how each start ends; and loads the module of the
// program's windows as the program does after a login.

#include "core/cipher.h"
#include "core/secretsettings.h"
#include "core/tdm.h"
#include "core/tests/support/logins.h"
#include "core/tests/support/otheruser.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/ui/tmainform.h"
#include "shopdesk/windowsmodule.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts the built program in a throwaway copy of its folder, with chosen files, keys and
// permissions, and checks the exit code, the standard error text and what becomes of secret.ini.
// startEnds is driven row by row by startEnds_data. secondStartIsRefused starts two copies and
// checks that the second is turned away by the lock of the first. windowsModuleLoads runs the
// login and main form in this process, with the windows module either present or absent. kKey is
// both the cipher key written to secret.ini and the key used to encrypt the admin password stored
// in the database, so the program can read back what the test stored.
constexpr auto kKey = "testkey";

// Returns a loopback port that had a listener only while this function ran; the server is
// destroyed on return, which gives the "server down" row a port with the listener closed.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

QByteArray secretIni()
{
    // Builds secret.ini with CRLF line ends; its CipherKeyText is kKey, the same key
    // setAdminPassword encrypts with.
    return QByteArray("[secret]\r\nCipherKeyText=") + kKey + "\r\nAccessDbPassword=abc\r\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only when the open works and every byte is written; a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Stores the password, encrypted with kKey, for the worker named '1'; returns true only when
// exactly one row changed.
bool setAdminPassword(const QString &database, const QString &password)
{
    // A named connection keeps this edit apart from any default connection in the test process.
    const QString name = QStringLiteral("tst_program.prepare");
    bool done = false;
    {
        // The inner scope destroys this handle before removeDatabase runs, because Qt warns when a
        // connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE worker_table SET password = :p "
                                         "WHERE workername = '1'"));
            query.bindValue(QStringLiteral(":p"), EncryptString(password, kKey).value());
            done = query.exec() && query.numRowsAffected() == 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// Hands the folder to the user the program then runs as.
} // namespace

class TstProgram : public QObject
{
    Q_OBJECT

private slots:
    // Each row describes how the folder is prepared and how the start must end; the comments on
    // the columns give the meaning of empty or special values.
    void startEnds_data()
    {
        QTest::addColumn<QByteArray>("dbIni"); // empty: no file
        QTest::addColumn<bool>("database");    // the delivered database is there
        QTest::addColumn<QString>("secret");   // "ok", "missing" or "loose"
        QTest::addColumn<QString>("adminPassword");
        QTest::addColumn<bool>("unwritable"); // the database file is read-only to the program
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // a text standard error must hold; "%1" the folder

        const QByteArray local = "[db]\r\nLocal=1\r\n";
        QTest::newRow("no db.ini") << QByteArray() << true << "ok"
                                   << "" << false << 1 << TDM::serverErrorText();
        QTest::newRow("Local neither 1 nor 0") << QByteArray("[db]\r\nLocal=2\r\n") << true << "ok"
                                               << "" << false << 1 << TDM::serverErrorText();
        QTest::newRow("embedded file missing") << local << false << "ok"
                                               << "" << false << 1 << TDM::accessErrorText();
        QTest::newRow("server down")
            << QStringLiteral("[db]\r\nLocal=0\r\nServerName=127.0.0.1:%1\r\nDatabaseName=x\r\n")
                   .arg(closedPort())
                   .toLatin1()
            << true << "ok"
            << "" << false << 1 << TDM::serverErrorText();
        QTest::newRow("password not hex")
            << QByteArray("[db]\r\nLocal=0\r\nPassword=zz\r\n") << true << "ok"
            << "" << false << 1 << "Error: not a Hex String";
        // The expected text names the database file through %1, which startEnds replaces with the
        // folder path; that path already ends in "/".
        QTest::newRow("database file read-only")
            << local << true << "ok"
            << "" << true << 1 << TDM::unwritableFileText(QStringLiteral("%1DATA/Torvel.db"));
        QTest::newRow("key file missing, a password stored")
            << local << true << "missing"
            << "boss" << false << 1 << QStringLiteral("The file %1secret.ini is missing.");
        // With no key file and no stored password the start still succeeds, and startEnds then
        // expects the program to have created secret.ini with mode 0600.
        QTest::newRow("key file missing, fresh database") << local << true << "missing"
                                                          << "" << false << 0 << "window [LongIn]";
        // A key file readable by others does not stop the start; the program tightens its mode and
        // reports that on standard error.
        QTest::newRow("key file readable by others")
            << local << true << "loose"
            << "" << false << 0 << "secret.ini had mode 0644; tightened to 0600.";
        QTest::newRow("good start, login cancelled") << local << true << "ok"
                                                     << "boss" << false << 0 << "window [LongIn]";
    }
    void startEnds()
    {
        QFETCH(QByteArray, dbIni);
        QFETCH(bool, database);
        QFETCH(QString, secret);
        QFETCH(QString, adminPassword);
        QFETCH(bool, unwritable);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        const QString bin = qEnvironmentVariable("SHOPDESK_BIN_DIR");
        QVERIFY2(QFile::exists(bin + "/Shopdesk"), "SHOPDESK_BIN_DIR names no built program.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + "/";
        QVERIFY(QFile::copy(bin + "/Shopdesk", folder + "Shopdesk"));
        QVERIFY(QDir(folder).mkpath("DATA"));
        if (database) {
            QVERIFY(QFile::copy(bin + "/DATA/Torvel.db", folder + "DATA/Torvel.db"));
            // Owner read and write are set so that setAdminPassword and the program can write the
            // copy, whatever mode the built file carried.
            QVERIFY(QFile::setPermissions(folder + "DATA/Torvel.db",
                                          QFile::ReadOwner | QFile::WriteOwner));
            if (!adminPassword.isEmpty())
                QVERIFY(setAdminPassword(folder + "DATA/Torvel.db", adminPassword));
        }
        if (!dbIni.isEmpty())
            QVERIFY(writeFile(folder + "db.ini", dbIni));
        if (secret != QLatin1String("missing")) {
            QVERIFY(writeFile(folder + "secret.ini", secretIni()));
            QVERIFY(::chmod(QFile::encodeName(folder + "secret.ini").constData(),
                            secret == QLatin1String("loose") ? 0644 : 0600) == 0);
        }
        // A fresh runtime folder per run keeps this start's lock file apart from other runs and
        // from any copy already running.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());

        QProcess program;
        if (unwritable) {
            // Mode 0444 is set here, after setAdminPassword has finished writing the database.
            QVERIFY(::chmod(QFile::encodeName(folder + "DATA/Torvel.db").constData(), 0444) == 0);
            if (::geteuid() == 0) {
                // Root writes any file; the program runs as nobody, who owns the folder and
                // finds there the libraries it cannot reach in the build folder.
                const std::optional<OtherUser> nobody = nobodyUser();
                QVERIFY2(nobody, "No user nobody to run the program as.");
                QVERIFY(copyProgram(bin, QStringLiteral("Shopdesk"), dir.path()));
                QVERIFY(chownTree(dir.path(), *nobody));
                QVERIFY(chownTree(runtime.path(), *nobody));
                startAs(program, *nobody);
            }
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Unattended mode sends message boxes to standard error and cancels the login, so the run
        // ends without any input.
        environment.insert("SHOPDESK_UNATTENDED", "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder);
        program.start(folder + "Shopdesk", {});
        QVERIFY(program.waitForStarted());
        // Allows 60000 ms for the run; the standard error text is read before the checks so that
        // each failure can print it.
        QVERIFY(program.waitForFinished(60000));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == exitCode, qPrintable(errors));
        QVERIFY2(errors.contains(said.contains("%1") ? said.arg(folder) : said),
                 qPrintable(errors));
        // A failed start must stop before the login window is shown.
        if (exitCode != 0)
            QVERIFY2(!errors.contains("window [LongIn]"), qPrintable(errors));

        // The key file: kept when it was there, made only for the fresh database, always private.
        const bool keyExpected = secret != QLatin1String("missing") || exitCode == 0;
        // Example: the "missing" row with exit code 0 expects a new secret.ini, while the
        // "missing" row with exit code 1 expects none.
        QCOMPARE(QFile::exists(folder + "secret.ini"), keyExpected);
        if (keyExpected) {
            struct stat info = {};
            QVERIFY(::stat(QFile::encodeName(folder + "secret.ini").constData(), &info) == 0);
            // Only the permission bits are compared, so the file type bits in st_mode do not
            // matter.
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
        }
    }

    // A second start while a copy runs is refused with the box and a failing status, and the
    // running copy goes on.
    void secondStartIsRefused()
    {
        const QString bin = qEnvironmentVariable("SHOPDESK_BIN_DIR");
        QVERIFY2(QFile::exists(bin + "/Shopdesk"), "SHOPDESK_BIN_DIR names no built program.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + "/";
        QVERIFY(QFile::copy(bin + "/Shopdesk", folder + "Shopdesk"));
        QVERIFY(QDir(folder).mkpath("DATA"));
        QVERIFY(QFile::copy(bin + "/DATA/Torvel.db", folder + "DATA/Torvel.db"));
        QVERIFY(
            QFile::setPermissions(folder + "DATA/Torvel.db", QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(writeFile(folder + "db.ini", "[db]\r\nLocal=1\r\n"));
        QVERIFY(writeFile(folder + "secret.ini", secretIni()));
        QVERIFY(::chmod(QFile::encodeName(folder + "secret.ini").constData(), 0600) == 0);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        // Unattended mode is removed so the first copy stops at its login box and keeps running.
        environment.remove("SHOPDESK_UNATTENDED");

        // The first copy waits in its login box, holding the lock, until the test ends it.
        QProcess first;
        first.setProcessEnvironment(environment);
        first.setWorkingDirectory(folder);
        first.start(folder + "Shopdesk", {});
        QVERIFY(first.waitForStarted());
        // A non-empty lock file in the runtime folder shows that the first copy holds the lock;
        // the second copy is started only after that.
        const QString lock = runtime.path() + "/Application.Title.lock";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(lock).size() > 0, 60000);

        // The second copy runs unattended, so its refusal box is written to standard error instead
        // of waiting for a click.
        environment.insert("SHOPDESK_UNATTENDED", "1");
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(folder);
        second.start(folder + "Shopdesk", {});
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(60000));
        const QString errors = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(errors.contains("System has been running!"), qPrintable(errors));
        QVERIFY2(!errors.contains("window [LongIn]"), qPrintable(errors));
        QVERIFY2(second.exitCode() != 0, qPrintable(errors));

        // The first copy must still be running and still hold its lock after the refusal; it is
        // then killed because nothing else would end it.
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(QFileInfo(lock).size() > 0);
        first.kill();
        QVERIFY(first.waitForFinished(60000));
    }

    // The module in the program folder gives every menu item its window, and those windows run on
    // the program's own data module and Ui (one copy of the core in the process); without the
    // module the start ends after the login with a message and status 1.
    void windowsModuleLoads_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("beside the program") << true;
        QTest::newRow("missing") << false;
    }
    void windowsModuleLoads()
    {
        QFETCH(bool, present);
        const QString bin = qEnvironmentVariable("SHOPDESK_BIN_DIR");
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // When the module is absent the path points into an empty temporary folder, and the check
        // below confirms the setup before the start.
        const QString path = (present ? bin : empty.path()) + "/" + WindowsModule::fileName();
        QCOMPARE(QFile::exists(path), present);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        // Logs in as worker "1" with an empty password.
        ui.modalHandlers << typeLogin("1", "");
        WindowsModule windows(path);
        MainWindowHost host(t.dm(), ui, {},
                            [&](TMainForm &form) { return windows.registerOn(form, ui); });
        // start returns false on the path without the module; the exit code and the single message
        // are then checked.
        QCOMPARE(host.start(), present);
        if (!present) {
            QCOMPARE(host.exitCode(), 1);
            QCOMPARE(ui.messages().size(), 1);
            // Only the start of the message is compared, against the text built with an empty
            // second argument.
            QVERIFY2(ui.lastMessage().startsWith(WindowsModule::loadErrorText(path, QString())),
                     qPrintable(ui.lastMessage()));
            return;
        }
        QVERIFY(ui.messages().isEmpty());
        TMainForm *form = host.mainForm();
        // Every menu item must be enabled once the module has registered its windows.
        for (const MainMenuItem &item : TMainForm::menuItems())
            QVERIFY2(form->action(QString::fromLatin1(item.id))->isEnabled(), item.id);
        // One window of each part: the core's kept out of the login's libraries, the sales
        // counter's, the back office's and the reports'.
        const QList<QPair<QString, QString>> windowsOf{{"Options", "TForm_AllOption"},
                                                       {"CashierReport", "TFrm_jiaojieban"},
                                                       {"Items", "TForm_goodsBase"},
                                                       {"DailySummary", "TPrintForm"}};
        for (const auto &[id, className] : windowsOf) {
            QString opened;
            // A fresh handler for each action records the class of the dialog it opens and rejects
            // the dialog so that trigger returns.
            ui.modalHandlers << [&opened](QDialog &dialog) {
                opened = QString::fromLatin1(dialog.metaObject()->className());
                return int(QDialog::Rejected);
            };
            form->action(id)->trigger();
            QCOMPARE(opened, className);
        }
    }
};

// QTEST_MAIN creates the application object the widget tests need and runs every private slot in
// order.
QTEST_MAIN(TstProgram)
#include "tst_program.moc"
