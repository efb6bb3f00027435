/*
 * Tests for starting a database connection: reading DB.INI with an encrypted password, creating
 * the secret settings file only once, and the errors the data module gives when a connect fails or
 * meets a schema version it does not know. Each test points the program folder at a fresh
 * temporary directory. Qt Test calls cleanup after every test function, and it resets the folder
 * to empty so no test reads files another left behind. Connection tests that need a real database
 * run once per engine row from TestDatabase and are guarded by REQUIRE_DB.
 */
#include "core/cipher.h"
#include "core/db/schemasteps.h"
#include "core/dbini.h"
#include "core/helpers.h"
#include "core/login.h"
#include "core/programfolder.h"
#include "core/secretsettings.h"
#include "core/tests/support/files.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file name is appended straight to `folder` with no separator added, so the folder text must
// already end in one.
Status writeDbIni(const QString &folder, const QByteArray &text)
{
    return writeFile(folder + QStringLiteral("DB.INI"), text);
}

// A port on which nothing listens: bound, then released.
int closedPort()
{
    QTcpServer server;
    // listen() with no port asks the system for any free one; closing the server then leaves that
    // port with no listener, so a connect to it meets no server.
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TstConnect : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function even when a check failed and returned early, so a folder set
    // by one test never leaks into the next.
    void cleanup() { setProgramFolder({}); }

    void readDbIni()
    {
        QTemporaryDir dir;
        setProgramFolder(dir.path());
        const QString key = QStringLiteral("abcdefg");
        // With no DB.INI in the fresh folder the read still succeeds, and its fields come back
        // empty rather than as an error.
        auto missing = ReadDbIni(key);
        QVERIFY_OK(missing);
        QCOMPARE(missing.value().Local, QString());

        // The password is stored as the hex text of its encryption under the same key;
        // lower-casing it checks that ReadDbIni accepts either letter case.
        const QString hex = EncryptString(QStringLiteral("s3cret"), key).value();
        // Lines end in CRLF, and the port stays inside ServerName exactly as written.
        QVERIFY_OK(writeDbIni(programFolder(),
                              "[db]\r\nLocal=0\r\nServerName=shop:5433\r\nDatabaseName=pos\r\n"
                              "UserName=sa\r\nPassword=" +
                                  hex.toLower().toLatin1() + "\r\n"));
        auto read = ReadDbIni(key);
        QVERIFY_OK(read);
        QCOMPARE(read.value().Local, QStringLiteral("0"));
        QCOMPARE(read.value().ServerName, QStringLiteral("shop:5433"));
        QCOMPARE(read.value().DatabaseName, QStringLiteral("pos"));
        QCOMPARE(read.value().UserName, QStringLiteral("sa"));
        QCOMPARE(read.value().Password, QStringLiteral("s3cret"));

        // A password that is not hex fails the whole read with this exact message instead of
        // returning the other fields.
        QVERIFY_OK(writeDbIni(programFolder(), "[db]\r\nLocal=0\r\nPassword=12XY\r\n"));
        auto bad = ReadDbIni(key);
        QVERIFY(!bad.ok());
        QCOMPARE(bad.error(), QStringLiteral("Error: not a Hex String"));
    }

    void secretsAreMadeOnceAndPrivate()
    {
        QTemporaryDir dir;
        setProgramFolder(dir.path());
        // Before create there is no secret.ini: the read succeeds but holds no value, so "not made
        // yet" is told apart from a read error.
        auto none = SecretSettings::read();
        QVERIFY_OK(none);
        QVERIFY(!none.value().has_value());
        auto made = SecretSettings::create();
        QVERIFY_OK(made);
        // Only the shape of the key is checked, not its characters.
        QCOMPARE(made.value().CipherKeyText.size(), 7);
        QVERIFY(made.value().CipherKeyText.at(0).isLower());
        QFile file(dir.filePath(QStringLiteral("secret.ini")));
        // Masking out the owner and user read and write bits must leave nothing: no execute bit
        // and no group or other access.
        QCOMPARE(file.permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        // A second read returns the same key and Access password, so the values were written to
        // the file and not just held in memory.
        auto again = SecretSettings::read();
        QVERIFY(again.ok() && again.value().has_value());
        QCOMPARE(again.value()->CipherKeyText, made.value().CipherKeyText);
        QCOMPARE(again.value()->AccessDbPassword, made.value().AccessDbPassword);
        // A key once made is never made again over it.
        QVERIFY(!SecretSettings::create().ok());
        QCOMPARE(SecretSettings::read().value()->CipherKeyText, made.value().CipherKeyText);
        setProgramFolder({});
    }

    // Each row gives the Local flag, the data source and the expected error text.
    void connectFailures_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        // Local "1" with a file that does not exist: the connect fails with the Access error and,
        // as checked below, must not create the file.
        QTest::newRow("missing file") << "1"
                                      << "DATA/Torvel.db" << TDM::accessErrorText();
        // The 4096 'x' bytes the test writes are not a database, so opening them fails with the
        // same Access error.
        QTest::newRow("not a database") << "1"
                                        << "junk.db" << TDM::accessErrorText();
        // The expected results show an empty or unknown Local value taking the server path and
        // reporting the server error.
        QTest::newRow("no Local") << ""
                                  << "" << TDM::serverErrorText();
        QTest::newRow("other Local") << "2"
                                     << "" << TDM::serverErrorText();
        // Local "0" aimed at a local port with no listener.
        QTest::newRow("server unreachable")
            << "0" << QStringLiteral("127.0.0.1:%1").arg(closedPort()) << TDM::serverErrorText();
    }
    void connectFailures()
    {
        QFETCH(QString, local);
        QFETCH(QString, source);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile junk(dir.filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        TDM dm;
        // A source holding ':' (host:port) or an empty one is used as given; any other name
        // resolves inside the temporary directory, e.g. "junk.db" becomes dir/junk.db.
        const QString path =
            source.contains(u':') || source.isEmpty() ? source : dir.filePath(source);
        auto connected =
            dm.ConnectDatabase(path, QStringLiteral("pos"), local, {}, QStringLiteral("nobody"));
        QVERIFY(!connected.ok());
        QCOMPARE(connected.error(), message);
        // A failed open of a missing embedded file must not leave a new empty file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("DATA/Torvel.db"))));
        // The data module stays closed after every failure in the table.
        QVERIFY(!dm.isOpen());
    }

    void serverMessageNamesTheSetupTool()
    {
        // Pins the exact user-facing text, including the tool name Fernwick, so any change to the
        // wording fails here.
        QCOMPARE(TDM::serverErrorText(),
                 QStringLiteral("Connect to SQL SERVER database error! please to Setting. run "
                                "this file \"Fernwick\""));
    }

    void connectsAndReconnects_data() { TestDatabase::addEngineRows(); }
    void connectsAndReconnects()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The connected module keeps the Local flag it was given, and its dialect reports SQLite
        // exactly when the engine is sqlite.
        QCOMPARE(t.dm().LocalFlag, t.local());
        QCOMPARE(t.dm().dialect().isSqlite(), engine == QLatin1String("sqlite"));
        // A log-out reconnects on the same data module.
        auto again =
            t.dm().ConnectDatabase(t.dataSource(), t.databaseName(), t.local(), {}, t.userName());
        // After the reconnect the data written before is still readable: CountRows finds one
        // worker_table row matching workername "1".
        QVERIFY_OK(again);
        QVERIFY(t.dm().isOpen());
        QCOMPARE(CountRows(t.db(), "worker_table", "workername", "1"), 1);
    }

    // The start refuses a database whose layout this build does not know: an older embedded file
    // until Harrowmend has upgraded it, and a newer database of either engine.
    void aDatabaseOfAnotherVersionIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("message");
        // Four rows per engine, e.g. with current = 5: versions 4, 0, 6 and 5. An empty message
        // means the connect must succeed: server engines accept older versions, sqlite refuses
        // them as older, and every engine refuses a newer one.
        const int current = SchemaSteps::currentVersion();
        for (const QString &engine : TestDatabase::engines()) {
            const bool sqlite = engine == QLatin1String("sqlite");
            QTest::addRow("%s older", qPrintable(engine))
                << engine << current - 1 << (sqlite ? QStringLiteral("older") : QString());
            QTest::addRow("%s first", qPrintable(engine))
                << engine << 0 << (sqlite ? QStringLiteral("older") : QString());
            QTest::addRow("%s newer", qPrintable(engine))
                << engine << current + 1 << QStringLiteral("newer");
            QTest::addRow("%s current", qPrintable(engine)) << engine << current << QString();
        }
    }
    void aDatabaseOfAnotherVersionIsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(int, version);
        QFETCH(QString, message);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Only the recorded version is rewritten; the reconnect below then reads it back on the
        // same module.
        QVERIFY_OK(SchemaSteps::stampVersion(t.db(), version));
        auto again =
            t.dm().ConnectDatabase(t.dataSource(), t.databaseName(), t.local(), {}, t.userName());
        // The error names the file alone for an embedded database (Local "1"), otherwise the
        // database and source, e.g. database pos on source shop:5433 gives "pos on shop:5433".
        const QString where =
            t.local() == QLatin1String("1")
                ? t.dataSource()
                : QStringLiteral("%1 on %2").arg(t.databaseName(), t.dataSource());
        if (message.isEmpty()) {
            QVERIFY_OK(again);
            return;
        }
        // A refused version also leaves the module closed, so nothing runs against a layout it
        // does not know.
        QVERIFY(!again.ok());
        QVERIFY(!t.dm().isOpen());
        if (message == QLatin1String("older")) {
            QCOMPARE(again.error(), SchemaSteps::olderText(where, version));
            // The older text must send the user to Harrowmend by name.
            QVERIFY(again.error().contains(QStringLiteral("Run Harrowmend")));
        } else {
            QCOMPARE(again.error(), SchemaSteps::newerText(where, version));
        }
    }
};

// Runs without a GUI application, since no test here opens a window.
QTEST_GUILESS_MAIN(TstConnect)
#include "tst_connect.moc"
