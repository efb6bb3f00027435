#include "sales/headofficelink.h"

#include "sales/ackworker.h"

#include <QSignalBlocker>

namespace {

// Bounds what the socket reads ahead of the link: a flood waits in the kernel's buffers.
constexpr qint64 kReadBuffer = qint64(64) * 1024;

// The error numbers the head office's people know the failures by.
int errorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return 10053;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    default:
        return int(error);
    }
}

QString errorText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("Disconnect the server network accident.");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("Server connectivity outtime.");
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Server can not connect.");
    default:
        return {};
    }
}

} // namespace

HeadOfficeLink::HeadOfficeLink(DbSettings settings, int initialState, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_state(initialState == Online ? Online : Offline)
{
    connect(&m_socket, &QAbstractSocket::connected, this, [this] { m_wasConnected = true; });
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &HeadOfficeLink::onError);
    connect(&m_socket, &QIODevice::readyRead, this, &HeadOfficeLink::onReadyRead);
    m_socket.setReadBufferSize(kReadBuffer);
}

HeadOfficeLink::~HeadOfficeLink()
{
    m_socket.disconnect(this);
    takeArrived(true);
    m_socket.abort();
    m_acks.reset();
}

qsizetype HeadOfficeLink::pendingAcks() const
{
    return m_acks ? m_acks->pending() : 0;
}

bool HeadOfficeLink::isActive() const
{
    return m_socket.state() != QAbstractSocket::UnconnectedState;
}

bool HeadOfficeLink::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

std::optional<quint16> HeadOfficeLink::portOf(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

void HeadOfficeLink::setLabel(const QString &text)
{
    m_label = text;
    emit labelChanged(text);
}

void HeadOfficeLink::goOnline(const QString &address, const QString &portText)
{
    if (isActive())
        return;
    const std::optional<quint16> port = portOf(portText);
    if (!port) {
        m_state = Offline;
        return;
    }
    goneOffline();
    m_socket.connectToHost(address, *port);
    m_state = Online;
    setLabel(onlineText());
}

void HeadOfficeLink::goOffline()
{
    takeArrived(true);
    m_socket.abort();
    goneOffline();
    m_state = Offline;
    setLabel(offlineText());
}

void HeadOfficeLink::goneOffline()
{
    // Lines sold while the link is down are not sent later, and a half acknowledgement of an
    // earlier connection is no start for the next one.
    m_wasConnected = false;
    m_queue.clear();
    m_framer.clear();
}

void HeadOfficeLink::onError(QAbstractSocket::SocketError error)
{
    const bool wasConnected = m_wasConnected;
    const QString detail = m_socket.errorString();
    takeArrived(false);
    m_socket.abort();
    goneOffline();
    m_state = Offline;
    setLabel(failedText());
    emit noticeWanted();
    // A connect that failed is told by the label and the notice alone.
    if (!wasConnected)
        return;
    if (const QString text = errorText(error); !text.isEmpty())
        emit message(text);
    emit message(QStringLiteral("The head-office link failed with socket error %1: %2")
                     .arg(errorNumber(error))
                     .arg(detail));
}

int HeadOfficeLink::beginBatch()
{
    return ++m_lastBatch;
}

void HeadOfficeLink::QueueSaleRecord(int batch, const SaleUploadRecord &record)
{
    if (!isConnected())
        return;
    m_queue.append({batch, record.encode()});
}

void HeadOfficeLink::dropBatch(int batch)
{
    m_queue.removeIf([batch](const Queued &queued) { return queued.batch == batch; });
}

void HeadOfficeLink::SendQueuedRecords()
{
    if (!isConnected())
        return;
    // The socket sends from its buffer as the event loop runs; events are not run from here, so
    // that no key reaches the sale screen halfway through a checkout. Acknowledgements that come
    // in meanwhile wait in the receive buffer.
    for (const Queued &queued : std::as_const(m_queue)) {
        if (m_socket.write(queued.bytes) != queued.bytes.size())
            qWarning("%s:%d: a sale record was not sent: %s", __FILE__, __LINE__,
                     qPrintable(m_socket.errorString()));
    }
    m_queue.clear();
    m_socket.flush();
}

void HeadOfficeLink::takeArrived(bool fromSystem)
{
    if (fromSystem && isConnected()) {
        // What the system has received for the socket and not handed to it yet; the link is
        // being closed, so an error found meanwhile tells nothing.
        const QSignalBlocker quiet(m_socket);
        (void)m_socket.waitForReadyRead(0);
    }
    readAcks(false);
}

void HeadOfficeLink::onReadyRead()
{
    readAcks(true);
}

void HeadOfficeLink::readAcks(bool bounded)
{
    // Past the bound, the rest stays in the socket until the worker caught up (onApplied()).
    while ((!bounded || pendingAcks() < kMostWaiting) && m_socket.bytesAvailable() > 0) {
        const QByteArray bytes = m_socket.read(qint64(UploadAck::kSize) * 64);
        QStringList received;
        for (const UploadAck &ack : m_framer.take(bytes)) {
            if (ack.type == UploadAck::kReceived)
                received << ack.GuidSign;
        }
        if (received.isEmpty())
            continue;
        m_acknowledged += int(received.size());
        if (!m_acks) {
            m_acks = std::make_unique<AckWorker>(m_settings);
            connect(m_acks.get(), &AckWorker::applied, this, &HeadOfficeLink::onApplied);
        }
        m_acks->add(received);
    }
}

void HeadOfficeLink::onApplied(const QStringList &guidSigns)
{
    for (const QString &guidSign : guidSigns)
        emit ackApplied(guidSign);
    if (m_socket.bytesAvailable() > 0)
        onReadyRead();
}
