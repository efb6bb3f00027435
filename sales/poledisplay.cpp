/*
 * Drives the customer pole display through one of two paths chosen at open time: a ComPort for
 * type 1 or a QSerialPort for type 2. OpenDisplay sets m_type and m_ready, and ShowOnDisplay turns
 * each call into a list of byte pieces through commandPieces and sends them one by one.
 * commandBytes builds the same bytes without sending, and CloseDisplay, also run by the destructor
 * and before each open, closes whichever path was opened.
 */
#include "sales/poledisplay.h"

#include <QList>
#include <QSerialPort>
#include <QStringEncoder>
#include <QStringList>

namespace {

constexpr char kFormFeed = 12;
constexpr char kCarriageReturn = 13;
const QByteArray kInitialiseCommand("\x1b@");
const QByteArray kLampCommand("\x1bs");
const QByteArray kValueCommand("\x1bQA");

// These match the type numbers stored in the options.
constexpr int kNoDisplay = 0;
constexpr int kComLibrary = 1;
constexpr int kSerialDevice = 2;

// Bounds the wait for the operating system to take the bytes, so a stuck line cannot freeze the
// counter.
constexpr int kWriteTimeoutMs = 1000;

// The user sees the port name in quotes inside this message.
QString openFailedMessage(const QString &port)
{
    return QStringLiteral("顾客显示屏,端口:\"") + port +
           QStringLiteral("\"初始化失败!,如果你没接有顾显,请到选项里设置");
}

QByteArray toDisplayText(const QString &text)
{
    // With no GBK codec available the text is sent as Latin-1, and characters outside Latin-1 are
    // lost.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid()) {
        qWarning("%s:%d: no GBK encoder, the display gets Latin-1", __FILE__, __LINE__);
        return text.toLatin1();
    }
    return encoder.encode(text);
}

// The display models number their lamps differently; a lamp is lit before each value.
char lampDigit(int type, int kind)
{
    static constexpr char kComLibraryLamps[] = {'3', '2', '4', '5'};
    static constexpr char kSerialDeviceLamps[] = {'1', '2', '3', '4'};
    // Only kinds 2 to 5 reach here, giving indexes 0 to 3: Total lights '2' on both types, while
    // Change lights '4' on type 1 and '3' on type 2.
    const int index = kind - PoleDisplay::UnitPrice;
    return type == kComLibrary ? kComLibraryLamps[index] : kSerialDeviceLamps[index];
}

// Each piece goes out as one send, as the display expects.
QList<QByteArray> commandPieces(int type, int kind, const QString &text)
{
    if (type != kComLibrary && type != kSerialDevice)
        return {};
    // Every command starts with a form feed, so Clear sends two.
    QList<QByteArray> pieces{QByteArray(1, kFormFeed)};
    switch (kind) {
    case PoleDisplay::Initialise:
        pieces.append(kInitialiseCommand);
        break;
    case PoleDisplay::Clear:
        pieces.append(QByteArray(1, kFormFeed));
        break;
    case PoleDisplay::UnitPrice:
    case PoleDisplay::Total:
    case PoleDisplay::Change:
    case PoleDisplay::ConfirmChange:
        pieces.append(kLampCommand + lampDigit(type, kind));
        // For Total "12.50" the value piece is kValueCommand, the GBK bytes of "12.50", then byte
        // 13.
        pieces.append(kValueCommand + toDisplayText(text) + kCarriageReturn);
        break;
    default:
        break;
    }
    return pieces;
}

} // namespace

PoleDisplay::PoleDisplay(ComPort::DeviceResolver comDevice)
    : m_comPort(std::move(comDevice)), m_serial(std::make_unique<QSerialPort>())
{}

PoleDisplay::~PoleDisplay()
{
    CloseDisplay();
}

Status PoleDisplay::OpenDisplay(int type, const QString &port, int boshBote, int lanPosBote)
{
    CloseDisplay();
    m_type = type;
    if (type == kComLibrary) {
        m_ready = m_comPort.com_init(portNumber(port), lanPosBote);
    } else if (type == kSerialDevice) {
        m_serial->setPortName(deviceName(port));
        if (m_serial->open(QIODevice::ReadWrite)) {
            // A stored speed of 960 gives 9600 baud; zero or a negative speed, or any rejected
            // setting, counts as a failure and closes the port again.
            m_ready = boshBote > 0 && m_serial->setBaudRate(boshBote * 10) &&
                      m_serial->setDataBits(QSerialPort::Data8) &&
                      m_serial->setParity(QSerialPort::NoParity) &&
                      m_serial->setStopBits(QSerialPort::OneStop);
            if (!m_ready)
                m_serial->close();
        }
    } else {
        // m_ready stays false from CloseDisplay, so later ShowOnDisplay calls send nothing.
        return {};
    }
    if (!m_ready)
        return fail(openFailedMessage(port));
    return {};
}

void PoleDisplay::CloseDisplay()
{
    // Only the path that was opened is closed, and only when it was ready.
    if (m_ready && m_type == kComLibrary)
        m_comPort.com_rest();
    else if (m_ready && m_type == kSerialDevice)
        m_serial->close();
    m_ready = false;
}

void PoleDisplay::ShowOnDisplay(int kind, const QString &text)
{
    if (!m_ready || m_type == kNoDisplay)
        return;
    for (const QByteArray &piece : commandPieces(m_type, kind, text))
        send(piece);
}

QByteArray PoleDisplay::commandBytes(int type, int kind, const QString &text)
{
    QByteArray bytes;
    for (const QByteArray &piece : commandPieces(type, kind, text))
        bytes += piece;
    return bytes;
}

int PoleDisplay::portNumber(const QString &port)
{
    if (port == QLatin1String("COM2"))
        return 2;
    if (port == QLatin1String("COM3"))
        return 3;
    if (port == QLatin1String("COM4"))
        return 4;
    return 1;
}

QString PoleDisplay::deviceName(const QString &port)
{
    static const QStringList kComNames{QStringLiteral("COM1"), QStringLiteral("COM2"),
                                       QStringLiteral("COM3"), QStringLiteral("COM4")};
    const qsizetype index = kComNames.indexOf(port);
    if (index < 0)
        return port;
    // "COM3" is index 2, giving /dev/ttyS2; any other name is returned unchanged.
    return QStringLiteral("/dev/ttyS%1").arg(index);
}

void PoleDisplay::send(const QByteArray &bytes)
{
    if (m_type == kComLibrary) {
        m_comPort.com_send(bytes.constData(), int(bytes.size()));
        return;
    }
    if (!m_serial->isOpen())
        return;
    m_serial->write(bytes);
    // Waits until the buffer drains or a wait fails, each wait lasting at most kWriteTimeoutMs.
    while (m_serial->bytesToWrite() > 0 && m_serial->waitForBytesWritten(kWriteTimeoutMs)) {
    }
}
