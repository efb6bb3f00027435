/*
 * Tests the server-address lookup in three layers: a parser that picks an address out of ping's
 * output, a lookup that runs ping for one host name with an optional time limit and keeps ping's
 * output in the program folder, and ResolveServerIP, which decides from Option.ini whether to look
 * up at all. init points the program folder at one temporary directory and clears Option.ini and
 * the output file Ipinfo.kst before every test. Some tests plant an old output file to show
 * whether ping ran. One data-driven test puts a shell-script ping first on PATH to check the exact
 * arguments and the time limit.
 */
#include "core/programfolder.h"
#include "core/serverlookup.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing output file
// reads as empty and a contains() check on it fails.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and truncated and every byte was written; a short write counts as
// failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// An empty or unparsable text gives a null QHostAddress and so counts as not loopback, which lets
// tests assert !isLoopback on an empty result.
bool isLoopback(const QString &address)
{
    const QHostAddress parsed(address);
    return !parsed.isNull() && parsed.isLoopback();
}

} // namespace

class TstServerLookup : public QObject
{
    Q_OBJECT

private slots:
    // The same temporary directory serves every test, so files an earlier test left are removed
    // here; without this, settingsDecide's check that no output file exists could see a leftover.
    void init()
    {
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path());
        QFile::remove(outputFile());
        QFile::remove(m_dir.filePath("Option.ini"));
    }
    // Clears the program folder once all tests have run, before m_dir removes the directory.
    void cleanupTestCase() { setProgramFolder({}); }

    // Each row pairs raw ping output with the address expected from it: round brackets after a
    // name, square brackets, an address in parentheses nested in parentheses, a first bracketed
    // text too long to be an address followed by a real one, an opening bracket never closed, no
    // address, and no output; the last three give an empty address.
    void addressInOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("address");
        QTest::newRow("linux")
            << QByteArray("PING localhost (127.0.0.1) 56(84) bytes of data.\n64 bytes from "
                          "localhost (127.0.0.1): icmp_seq=1 ttl=64 time=0.5 ms\n")
            << "127.0.0.1";
        QTest::newRow("square brackets")
            << QByteArray("\r\nPinging shop-server [192.168.1.20] with 32 bytes of data:\r\n")
            << "192.168.1.20";
        QTest::newRow("IPv6 beside the name")
            << QByteArray("PING localhost(localhost (::1)) 56 data bytes\n") << "::1";
        QTest::newRow("too long, then a shorter one")
            << QByteArray("[a-text-longer-than-twenty]\nPinging x [10.0.0.1]\n") << "10.0.0.1";
        QTest::newRow("unclosed") << QByteArray("Pinging x [10.0.0.1 with 32 bytes\n") << "";
        QTest::newRow("none") << QByteArray("ping: x: Name or service not known\n") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void addressInOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, address);
        QCOMPARE(addressInPingOutput(output), address);
    }

    void localHostNameResolves()
    {
        const TResultIP found = lookupServerAddress(QStringLiteral("localhost"));
        QCOMPARE(found.host, QStringLiteral("localhost"));
        QVERIFY2(isLoopback(found.address), qPrintable(found.address));
        // The output of ping stays beside the program.
        QVERIFY(readFile(outputFile()).contains(found.address.toLatin1()));
    }

    void unknownNameGivesNoAddress()
    {
        // What an earlier run left is never read as this run's answer.
        QVERIFY(writeFile(outputFile(), "PING old (10.9.9.9) 56(84) bytes of data.\n"));
        const TResultIP found = lookupServerAddress(QStringLiteral("no-such-host.invalid"));
        QCOMPARE(found.host, QStringLiteral("no-such-host.invalid"));
        QCOMPARE(found.address, QString());
        QVERIFY(!readFile(outputFile()).contains("10.9.9.9"));
    }

    // A name starting with '-' is refused before ping runs: the result has no address but keeps
    // the host, and the planted file survives unchanged.
    void optionLikeNameIsRefused()
    {
        QVERIFY(writeFile(outputFile(), "PING old (10.9.9.9) 56(84) bytes of data.\n"));
        const TResultIP found = lookupServerAddress(QStringLiteral("-c"));
        QCOMPARE(found.address, QString());
        QCOMPARE(found.host, QStringLiteral("-c"));
        // ping never ran: its output file is the one left before.
        QVERIFY(readFile(outputFile()).contains("10.9.9.9"));
    }

    // Through a shell, either the ';' or the '$(...)' would create the marker file; ping instead
    // gets the whole text as one host name, which resolves to nothing loopback.
    void shellCharactersReachPingAsOneArgument()
    {
        const QString marker = m_dir.filePath("ran");
        const TResultIP found =
            lookupServerAddress(QStringLiteral("localhost; touch %1 $(touch %1)").arg(marker));
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!isLoopback(found.address));
    }

    // The second argument is the time limit, here 1; the text "Time out..." must never be returned
    // as an address, so the result is either empty or the address asked for.
    void timeLimitEndsTheLookup()
    {
        // Whether the address answers or not, a ping cut off has no address to give.
        const TResultIP found = lookupServerAddress(QStringLiteral("10.255.255.1"), 1);
        QVERIFY(found.address != QStringLiteral("Time out..."));
        QVERIFY(found.address.isEmpty() || found.address == QStringLiteral("10.255.255.1"));
    }

    // A ping of our own first on the PATH, which notes its arguments and answers as told.
    void pingIsRunWithItsArgumentsAndCutOffAtTheLimit_data()
    {
        // behaviour is shell text appended to the fake ping script; address is what the lookup
        // must return for it.
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QString>("address");
        QTest::newRow("answers") << QByteArray("echo 'PING x (10.1.2.3) 56(84) bytes of data.'")
                                 << "10.1.2.3";
        // The address is printed before the sleep, yet the expected result is empty: output of a
        // ping cut off at the limit gives no address. exec lets sleep take over the script's
        // process, so ending that process ends the sleep too.
        QTest::newRow("outlives the limit")
            << QByteArray("echo 'PING x (10.1.2.3) 56(84) bytes of data.'; exec sleep 30") << "";
        // A ping that prints "Time out..." and exits with status 1 gives no address.
        QTest::newRow("times out") << QByteArray("echo 'Time out...'; exit 1") << "";
    }
    void pingIsRunWithItsArgumentsAndCutOffAtTheLimit()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(QString, address);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString arguments = bin.filePath("arguments");
        const QString fake = bin.filePath("ping");
        // The script writes each argument on its own line to the arguments file, then runs the
        // row's behaviour.
        QVERIFY(writeFile(fake, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" +
                                    arguments.toUtf8() + "'\n" + behaviour + "\n"));
        // Execute permission for the owner lets the shell start the script when found on PATH.
        QVERIFY(
            QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Prepending the temporary directory puts the fake ping ahead of the system one; PATH is
        // restored before any check can end the test early.
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        const TResultIP found = lookupServerAddress(QStringLiteral("shop server; x"), 2000);
        qputenv("PATH", path);
        QCOMPARE(found.address, address);
        // Expected arguments: -c 1, -W 5, then "--" to end options, and the host as one argument
        // with its space and semicolon intact.
        QCOMPARE(readFile(arguments), QByteArray("-c\n1\n-W\n5\n--\nshop server; x\n"));
    }

    // Only Server=0 together with NetType=1 in [SocketInfo] leads to a lookup; no section, a
    // section without those keys, Server=1 or NetType=2 all skip it.
    void settingsDecide_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("looksUp");
        QTest::newRow("no section") << QByteArray() << false;
        QTest::newRow("defaults") << QByteArray("[SocketInfo]\r\nYiMing=localhost\r\n") << false;
        QTest::newRow("Server 1")
            << QByteArray("[SocketInfo]\r\nYiMing=localhost\r\nServer=1\r\nNetType=1\r\n") << false;
        QTest::newRow("NetType 2")
            << QByteArray("[SocketInfo]\r\nYiMing=localhost\r\nServer=0\r\nNetType=2\r\n") << false;
        QTest::newRow("looked up")
            << QByteArray("[SocketInfo]\r\nYiMing=localhost\r\nServer=0\r\nNetType=1\r\n") << true;
    }
    void settingsDecide()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, looksUp);
        if (!ini.isEmpty())
            QVERIFY(writeFile(m_dir.filePath("Option.ini"), ini));
        // Even without Option.ini, the host comes back as localhost.
        const TResultIP found = ResolveServerIP();
        QCOMPARE(found.host, QStringLiteral("localhost"));
        // A loopback address and the output file both appear exactly when a lookup ran.
        QCOMPARE(isLoopback(found.address), looksUp);
        QCOMPARE(QFile::exists(outputFile()), looksUp);
    }

private:
    // The file ping's output is kept in, inside the program folder set in init.
    QString outputFile() const { return m_dir.filePath("Ipinfo.kst"); }
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstServerLookup)
#include "tst_serverlookup.moc"
