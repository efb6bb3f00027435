/*
 * Wraps a QSerialPort that is owned for the object's whole life. com_init closes any open line,
 * then opens the resolved device and sets its framing. com_send writes and waits for the bytes to
 * drain, and com_rest, which the destructor also runs, closes the line.
 */
#include "sales/comport.h"

#include <QSerialPort>

namespace {

// Bounds the wait for the operating system to take the bytes, so a stuck line cannot freeze the
// counter.
constexpr int kWriteTimeoutMs = 1000;

} // namespace

ComPort::ComPort(DeviceResolver resolver)
    : m_resolver(std::move(resolver)), m_port(std::make_unique<QSerialPort>())
{}

ComPort::~ComPort()
{
    com_rest();
}

bool ComPort::com_init(int portNumber, int speed)
{
    com_rest();
    if (portNumber < 1 || speed <= 0)
        return false;
    m_port->setPortName(deviceOf(portNumber));
    if (!m_port->open(QIODevice::ReadWrite))
        return false;
    // If any setting fails, the port is closed again, so a false return always leaves the line
    // closed.
    const bool configured =
        m_port->setBaudRate(speed * 10) && m_port->setDataBits(QSerialPort::Data8) &&
        m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop);
    if (!configured)
        m_port->close();
    return configured;
}

void ComPort::com_send(const char *bytes, int length)
{
    if (!m_port->isOpen() || bytes == nullptr || length <= 0)
        return;
    m_port->write(bytes, length);
    // Stops at the first wait that times out or fails, and any bytes not yet sent stay in the
    // port's buffer.
    while (m_port->bytesToWrite() > 0 && m_port->waitForBytesWritten(kWriteTimeoutMs)) {
    }
}

void ComPort::com_rest()
{
    if (m_port->isOpen())
        m_port->close();
}

QString ComPort::deviceOf(int portNumber) const
{
    if (m_resolver)
        return m_resolver(portNumber);
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}
