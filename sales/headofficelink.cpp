#include "sales/headofficelink.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QSqlError>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

constexpr auto kMarkUploaded = R"(UPDATE sale_table SET ShangZhuan = 2 WHERE GuidSign = :guid)";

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

// A bare UPDATE on SQLite reads first and fails at once, without waiting, when another worker
// wrote in between; a transaction that takes the write lock first waits its turn instead.
Status applyAck(const QSqlDatabase &db, const QString &guidSign)
{
    Transaction transaction(db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    auto done = Sql::run(db, "the uploaded sale line", QString::fromUtf8(kMarkUploaded),
                         {{":guid", guidSign}});
    if (!done.ok())
        return fail(done.error());
    return transaction.commit();
}

// Runs on the worker's thread: the connection is made, used and removed there.
void markUploaded(const HeadOfficeLink::DbSettings &settings, const QString &guidSign)
{
    static std::atomic<quint64> workers{0};
    const QString name = QStringLiteral("HeadOfficeAck-%1").arg(++workers);
    // SQLite takes one writer at a time anyway; a hundred workers of one bill polling for its lock
    // outlast the busy timeout and drop their updates, so they queue here instead.
    static std::mutex sqliteWriters;
    std::unique_lock<std::mutex> turn(sqliteWriters, std::defer_lock);
    if (settings.driver == QLatin1String("QSQLITE"))
        turn.lock();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, name);
        db.setDatabaseName(settings.databaseName);
        db.setHostName(settings.hostName);
        db.setPort(settings.port);
        db.setUserName(settings.userName);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.connectOptions);
        if (!db.open()) {
            qWarning("%s:%d: the acknowledgement of %s found no database: %s", __FILE__, __LINE__,
                     qPrintable(guidSign), qPrintable(db.lastError().text()));
        } else {
            if (auto marked = applyAck(db, guidSign); !marked)
                qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(marked.error()));
            Sql::forgetStatements(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

HeadOfficeLink::DbSettings HeadOfficeLink::DbSettings::of(const QSqlDatabase &db)
{
    return {db.driverName(), db.databaseName(), db.hostName(),      db.port(),
            db.userName(),   db.password(),     db.connectOptions()};
}

HeadOfficeLink::HeadOfficeLink(DbSettings settings, int initialState, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_state(initialState == Online ? Online : Offline)
{
    connect(&m_socket, &QAbstractSocket::connected, this, [this] { m_wasConnected = true; });
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &HeadOfficeLink::onError);
    connect(&m_socket, &QIODevice::readyRead, this, &HeadOfficeLink::onReadyRead);
}

HeadOfficeLink::~HeadOfficeLink()
{
    m_socket.disconnect(this);
    m_socket.abort();
    for (QThread *worker : std::as_const(m_workers)) {
        worker->wait();
        delete worker;
    }
}

QString HeadOfficeLink::sqlMarkUploaded()
{
    return QString::fromUtf8(kMarkUploaded);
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

void HeadOfficeLink::onReadyRead()
{
    for (const UploadAck &ack : m_framer.take(m_socket.readAll())) {
        if (ack.type != UploadAck::kReceived)
            continue;
        ++m_acknowledged;
        startWorker(ack.GuidSign);
    }
}

void HeadOfficeLink::startWorker(const QString &guidSign)
{
    QThread *worker = QThread::create(markUploaded, m_settings, guidSign);
    m_workers.append(worker);
    connect(worker, &QThread::finished, this, [this, worker, guidSign] {
        m_workers.removeOne(worker);
        worker->wait();
        delete worker;
        emit ackApplied(guidSign);
    });
    worker->start();
}
