/*
 * Tests PoleDisplay in two ways: the bytes it builds for each display type and kind, and what it
 * actually puts on a serial line. It also checks how port text maps to a port number and a device
 * path. Line tests use socat to join a pair of ptys linked inside a per-test temporary directory.
 * The display opens one end, while HeldDevice keeps its own descriptor on that end to read back
 * the line settings. A QSerialPort on the other end reads what was sent. bytesBeforeMarker proves
 * that nothing more arrived after closing, or when there is no display at all.
 */
#include "core/tests/support/verify.h"
#include "sales/comport.h"
#include "sales/poledisplay.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Bounds every wait on socat and on the line to 10 seconds.
constexpr int kDeadlineMs = 10000;

// A failed opening reports kMessageHead, then the port exactly as passed in, then kMessageTail.
// failedOpening compares the whole text.
const QString kMessageHead = QStringLiteral("顾客显示屏,端口:\"");
const QString kMessageTail = QStringLiteral("\"初始化失败!,如果你没接有顾显,请到选项里设置");

// Line settings as the device holds them, read through a descriptor of our own that stays open
// while the display has the device.
struct LineSettings
{
    speed_t speed = 0;
    bool eightDataBits = false;
    bool parity = true;
    bool twoStopBits = true;
};

// Opens the path read-write, non-blocking and without making it a controlling terminal. A failed
// open leaves m_fd negative; isOpen() reports that and the destructor skips the close. Copying is
// deleted so the descriptor is closed only once.
class HeldDevice
{
public:
    explicit HeldDevice(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {}
    ~HeldDevice()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldDevice(const HeldDevice &) = delete;
    HeldDevice &operator=(const HeldDevice &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Reads the output speed, the character size and the parity and stop-bit flags from termios.
    // If tcgetattr fails, the defaults are returned.
    LineSettings settings() const
    {
        termios tio{};
        if (::tcgetattr(m_fd, &tio) != 0)
            return {};
        return {::cfgetospeed(&tio), (tio.c_cflag & CSIZE) == CS8, (tio.c_cflag & PARENB) != 0,
                (tio.c_cflag & CSTOPB) != 0};
    }

private:
    int m_fd;
};

// Reads the far end until `count` bytes came or the deadline passed.
QByteArray readBytes(QSerialPort &peer, qsizetype count)
{
    QByteArray received;
    QDeadlineTimer deadline(kDeadlineMs);
    while (received.size() < count && !deadline.hasExpired()) {
        if (peer.bytesAvailable() > 0 || peer.waitForReadyRead(int(deadline.remainingTime())))
            received += peer.readAll();
    }
    return received;
}

} // namespace

class TstPoleDisplay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandBytes_data();
    void commandBytes();
    void portNumber_data();
    void portNumber();
    void deviceName_data();
    void deviceName();

    void serialDeviceSendsToTheLine();
    void comPortSendsToTheLine_data();
    void comPortSendsToTheLine();
    void failedOpening_data();
    void failedOpening();
    void noDisplaySendsNothing();

private:
    // A pty pair joined by socat: the display opens one end, the test reads the other.
    bool startLine();
    bool openPeer(QSerialPort &peer, const QString &path);
    // Writes a marker from the display's end and reads the far end up to it: whatever came
    // before the marker was sent by the display.
    QByteArray bytesBeforeMarker(QSerialPort &peer);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_socat;
    QString m_displayEnd;
    QString m_peerEnd;
};

void TstPoleDisplay::init()
{
    // Makes a fresh directory for each test function, so that every run gets its own pty links and
    // socat log.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The serial port's lock file is named after the device's file name, so the names must not
    // meet those of another test run at the same time.
    const QString stem = QFileInfo(m_dir->path()).fileName();
    m_displayEnd = m_dir->filePath(stem + QStringLiteral("-display"));
    m_peerEnd = m_dir->filePath(stem + QStringLiteral("-peer"));
}

// Asks socat to end, and kills it if it has not finished within the deadline. The directory with
// its links is removed only after that.
void TstPoleDisplay::cleanup()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(kDeadlineMs)) {
            m_socat.kill();
            m_socat.waitForFinished(kDeadlineMs);
        }
    }
    m_dir.reset();
}

// Returns false if socat is not on the path, does not start, exits early, or the two links do not
// appear within the deadline. Each end is a raw pty with echo off, linked at the given path. The
// output of -d -d goes merged into socat.log. socat keeps running until cleanup.
bool TstPoleDisplay::startLine()
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty())
        return false;
    const QString options = QStringLiteral("pty,raw,echo=0,link=");
    m_socat.setStandardInputFile(QProcess::nullDevice());
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
    m_socat.setStandardOutputFile(m_dir->filePath(QStringLiteral("socat.log")));
    m_socat.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"), options + m_displayEnd,
                          options + m_peerEnd});
    if (!m_socat.waitForStarted(kDeadlineMs))
        return false;
    QDeadlineTimer deadline(kDeadlineMs);
    // socat makes the links some time after it starts, so the loop polls for both.
    // waitForFinished(50) acts as a 50 ms pause that also notices if socat has exited.
    while (!(QFileInfo::exists(m_displayEnd) && QFileInfo::exists(m_peerEnd))) {
        if (deadline.hasExpired() || m_socat.waitForFinished(50))
            return false;
    }
    return true;
}

bool TstPoleDisplay::openPeer(QSerialPort &peer, const QString &path)
{
    peer.setPortName(path);
    return peer.open(QIODevice::ReadWrite);
}

// Opening the display end fails while the display still holds it. That failure, and a marker that
// never arrives, come back as non-empty texts, so the tests' comparison with an empty array fails
// and shows the reason.
QByteArray TstPoleDisplay::bytesBeforeMarker(QSerialPort &peer)
{
    const QByteArray marker("<end of test>");
    QSerialPort writer;
    if (!openPeer(writer, m_displayEnd))
        return QByteArrayLiteral("the display still holds its end of the line");
    writer.write(marker);
    // Drains the marker into the pty before reading, stopping once every byte is written or a wait
    // fails.
    while (writer.bytesToWrite() > 0 && writer.waitForBytesWritten(kDeadlineMs)) {
    }
    QByteArray received;
    QDeadlineTimer deadline(kDeadlineMs);
    while (!received.endsWith(marker) && !deadline.hasExpired()) {
        if (peer.bytesAvailable() > 0 || peer.waitForReadyRead(int(deadline.remainingTime())))
            received += peer.readAll();
    }
    if (!received.endsWith(marker))
        return QByteArrayLiteral("the marker never arrived");
    return received.chopped(marker.size());
}

// A line test is skipped where socat is missing or fails, but it fails instead when the CI
// environment variable is "true".
#define REQUIRE_LINE()                                                                             \
    do {                                                                                           \
        if (!startLine()) {                                                                        \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL("socat is missing or could not make a pty pair");                            \
            QSKIP("socat is missing or could not make a pty pair");                                \
        }                                                                                          \
    } while (false)

void TstPoleDisplay::commandBytes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    const QString price = QStringLiteral("2.50");
    const QByteArray value = QByteArrayLiteral("\x1bQA2.50\r");
    // For both types, initialise, clear, kind 6 and kind -1 give the same bytes. The rows for
    // kinds 2 to 5 differ between the types.
    for (int type : {1, 2}) {
        const QByteArray prefix = "type " + QByteArray::number(type);
        QTest::newRow(prefix + " initialise") << type << 0 << price << QByteArray("\x0c\x1b\x40");
        QTest::newRow(prefix + " clear") << type << 1 << price << QByteArray("\x0c\x0c");
        QTest::newRow(prefix + " kind 6") << type << 6 << price << QByteArray("\x0c");
        QTest::newRow(prefix + " kind -1") << type << -1 << price << QByteArray("\x0c");
    }
    QTest::newRow("type 1 unit price") << 1 << 2 << price << "\x0c\x1bs3" + value;
    QTest::newRow("type 1 total") << 1 << 3 << price << "\x0c\x1bs2" + value;
    QTest::newRow("type 1 change") << 1 << 4 << price << "\x0c\x1bs4" + value;
    QTest::newRow("type 1 change confirmed") << 1 << 5 << price << "\x0c\x1bs5" + value;
    QTest::newRow("type 2 unit price")
        << 2 << 2 << price << QByteArray::fromHex("0C 1B 73 31 1B 51 41 32 2E 35 30 0D");
    QTest::newRow("type 2 total") << 2 << 3 << price << "\x0c\x1bs2" + value;
    QTest::newRow("type 2 change") << 2 << 4 << price << "\x0c\x1bs3" + value;
    QTest::newRow("type 2 change confirmed") << 2 << 5 << price << "\x0c\x1bs4" + value;
    // Text is encoded as GBK before it goes into the command.
    QTest::newRow("Chinese text in GBK")
        << 1 << 3 << QStringLiteral("合计12.00")
        << QByteArray::fromHex("0C 1B 73 32 1B 51 41 BA CF BC C6 31 32 2E 30 30 0D");
    // Empty text still sends the whole command frame, just with nothing before the closing byte.
    QTest::newRow("empty text") << 2 << 3 << QString() << QByteArray("\x0c\x1bs2\x1bQA\r");
    // Type 0 and the unknown type 3 build no bytes at all.
    QTest::newRow("no display") << 0 << 2 << price << QByteArray();
    QTest::newRow("unknown type") << 3 << 2 << price << QByteArray();
}

void TstPoleDisplay::commandBytes()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Both sides are compared as spaced hex, so a failure shows which byte differs.
    QCOMPARE(PoleDisplay::commandBytes(type, kind, text).toHex(' '), bytes.toHex(' '));
}

// COM1 to COM4 map to their digit. Anything else falls back to 1: COM7, empty text or a device
// path.
void TstPoleDisplay::portNumber_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::newRow("COM1") << QStringLiteral("COM1") << 1;
    QTest::newRow("COM2") << QStringLiteral("COM2") << 2;
    QTest::newRow("COM3") << QStringLiteral("COM3") << 3;
    QTest::newRow("COM4") << QStringLiteral("COM4") << 4;
    QTest::newRow("COM7") << QStringLiteral("COM7") << 1;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("device path") << QStringLiteral("/dev/ttyS2") << 1;
}

void TstPoleDisplay::portNumber()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    QCOMPARE(PoleDisplay::portNumber(port), number);
}

// COM1 to COM4 map to /dev/ttyS with the COM digit minus one, so COM3 becomes /dev/ttyS2. Any
// other name, including COM7, is used as given.
void TstPoleDisplay::deviceName_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << QStringLiteral("COM1") << QStringLiteral("/dev/ttyS0");
    QTest::newRow("COM3") << QStringLiteral("COM3") << QStringLiteral("/dev/ttyS2");
    QTest::newRow("COM4") << QStringLiteral("COM4") << QStringLiteral("/dev/ttyS3");
    QTest::newRow("COM7 as named") << QStringLiteral("COM7") << QStringLiteral("COM7");
    QTest::newRow("device path") << QStringLiteral("/dev/ttyUSB0")
                                 << QStringLiteral("/dev/ttyUSB0");
}

void TstPoleDisplay::deviceName()
{
    QFETCH(QString, port);
    QFETCH(QString, device);
    QCOMPARE(PoleDisplay::deviceName(port), device);
}

void TstPoleDisplay::serialDeviceSendsToTheLine()
{
    REQUIRE_LINE();
    QSerialPort peer;
    QVERIFY2(openPeer(peer, m_peerEnd), qPrintable(peer.errorString()));
    const HeldDevice held(m_displayEnd);
    QVERIFY(held.isOpen());

    PoleDisplay display;
    // With type 2 and the arguments 240 and 960, the line is set to 2400 baud. With type 1,
    // comPortSendsToTheLine expects 9600 for the same arguments.
    const Status opened = display.OpenDisplay(2, m_displayEnd, 240, 960);
    QVERIFY_OK(opened);
    QVERIFY(display.DisplayReady());
    const LineSettings line = held.settings();
    QCOMPARE(line.speed, speed_t(B2400));
    QVERIFY(line.eightDataBits);
    QVERIFY(!line.parity);
    QVERIFY(!line.twoStopBits);

    display.ShowOnDisplay(PoleDisplay::UnitPrice, QStringLiteral("2.50"));
    display.ShowOnDisplay(PoleDisplay::ConfirmChange, QStringLiteral("7.50"));
    const QByteArray expected = QByteArray::fromHex("0C 1B 73 31 1B 51 41 32 2E 35 30 0D"
                                                    "0C 1B 73 34 1B 51 41 37 2E 35 30 0D");
    QCOMPARE(readBytes(peer, expected.size()).toHex(' '), expected.toHex(' '));

    // After CloseDisplay the display is not ready and ShowOnDisplay sends nothing. Its end of the
    // line must also be free again, or the marker writer cannot open it.
    display.CloseDisplay();
    QVERIFY(!display.DisplayReady());
    display.ShowOnDisplay(PoleDisplay::UnitPrice, QStringLiteral("9.99"));
    QCOMPARE(bytesBeforeMarker(peer), QByteArray());
}

void TstPoleDisplay::comPortSendsToTheLine_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::newRow("COM3") << QStringLiteral("COM3") << 3;
    QTest::newRow("COM7 is port 1") << QStringLiteral("COM7") << 1;
}

// Type 1 asks the injected opener for a device once, passing the number portNumber gives: 3 for
// COM3 and 1 for COM7. The lambda hands back the display end.
void TstPoleDisplay::comPortSendsToTheLine()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    REQUIRE_LINE();
    QSerialPort peer;
    QVERIFY2(openPeer(peer, m_peerEnd), qPrintable(peer.errorString()));
    const HeldDevice held(m_displayEnd);
    QVERIFY(held.isOpen());

    QList<int> asked;
    PoleDisplay display([&](int portNumber) {
        asked.append(portNumber);
        return m_displayEnd;
    });
    const Status opened = display.OpenDisplay(1, port, 240, 960);
    QVERIFY_OK(opened);
    QCOMPARE(asked, QList<int>{number});
    QVERIFY(display.DisplayReady());
    QCOMPARE(held.settings().speed, speed_t(B9600));

    display.ShowOnDisplay(PoleDisplay::Total, QStringLiteral("12.00"));
    display.ShowOnDisplay(PoleDisplay::ConfirmChange, QStringLiteral("0.50"));
    const QByteArray expected = QByteArray::fromHex("0C 1B 73 32 1B 51 41 31 32 2E 30 30 0D"
                                                    "0C 1B 73 35 1B 51 41 30 2E 35 30 0D");
    QCOMPARE(readBytes(peer, expected.size()).toHex(' '), expected.toHex(' '));

    display.CloseDisplay();
    QVERIFY(!display.DisplayReady());
    display.ShowOnDisplay(PoleDisplay::Total, QStringLiteral("12.00"));
    QCOMPARE(bytesBeforeMarker(peer), QByteArray());
}

void TstPoleDisplay::failedOpening_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("port");
    QTest::newRow("type 1") << 1 << QStringLiteral("COM2");
    QTest::newRow("type 2") << 2 << QStringLiteral("/nonexistent/pole display");
}

// Type 1 gets a path from the opener that does not exist, and type 2 is given one directly. In
// both cases the message carries the port text as passed, and the display stays not ready.
void TstPoleDisplay::failedOpening()
{
    QFETCH(int, type);
    QFETCH(QString, port);
    const QString missing = m_dir->filePath(QStringLiteral("missing"));
    // A copy per call is what the opener hands back; the captured path stays for the asserts.
    PoleDisplay display([&](int) { return missing; }); // NOLINT(performance-no-automatic-move)

    const Status opened = display.OpenDisplay(type, port, 240, 960);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.error(), kMessageHead + port + kMessageTail);
    QVERIFY(!display.DisplayReady());
}

// Type 0 means no display. Opening succeeds without calling the opener, the display never becomes
// ready, and no kind from 0 to 6 puts a byte on the line.
void TstPoleDisplay::noDisplaySendsNothing()
{
    REQUIRE_LINE();
    QSerialPort peer;
    QVERIFY2(openPeer(peer, m_peerEnd), qPrintable(peer.errorString()));

    QList<int> asked;
    PoleDisplay display([&](int portNumber) {
        asked.append(portNumber);
        return m_displayEnd;
    });
    const Status opened = display.OpenDisplay(0, m_displayEnd, 240, 960);
    QVERIFY_OK(opened);
    QVERIFY(!display.DisplayReady());
    for (int kind = 0; kind <= 6; ++kind)
        display.ShowOnDisplay(kind, QStringLiteral("2.50"));
    display.CloseDisplay();

    QVERIFY(asked.isEmpty());
    QCOMPARE(bytesBeforeMarker(peer), QByteArray());
}

QTEST_GUILESS_MAIN(TstPoleDisplay)
#include "tst_poledisplay.moc"
