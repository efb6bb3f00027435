#pragma once

// The sale screen's link to the head office: a TCP client that sends each sale line as a
// SaleUploadRecord and, for every acknowledgement, marks that line uploaded (ShangZhuan 2) through
// one worker thread with a database connection of its own (AckWorker), made at the first
// acknowledgement. However fast acknowledgements come, threads, connections and memory stay
// bounded: past a number of acknowledgements waiting for the worker, the link stops reading
// the socket until the worker caught up, so the head office is held back and nothing is dropped;
// what reached the till before the link goes down (offline, an error, the screen closing) is
// still applied.
// Everything but the worker runs on the thread that owns the object (the user-interface thread). No
// widgets: the sale screen shows labelChanged(), noticeWanted() and message() as it sees fit.

#include "core/db/connectionsettings.h"
#include "sales/uploadrecord.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <memory>
#include <optional>

class AckWorker;

class HeadOfficeLink : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        Online = 1,
        Offline = 2
    };

    // What the worker needs to open a connection like the data module's on its own thread.
    using DbSettings = ConnectionSettings;

    // Acknowledgements read and waiting for the worker, at most; the socket's own buffer holds
    // what comes meanwhile.
    static constexpr qsizetype kMostWaiting = 20000;

    HeadOfficeLink(DbSettings settings, int initialState, QObject *parent = nullptr);
    // Applies the acknowledgements that reached the till and are still waiting, then ends the
    // worker.
    ~HeadOfficeLink() override;

    static QString onlineText() { return QStringLiteral("SERVICE STATE:ONLINE"); }
    static QString offlineText() { return QStringLiteral("SERVICE STATE:DISCON"); }
    static QString failedText() { return QStringLiteral("Service state:Discon"); }

    // 1 online, 2 offline: what the sale screen keeps in lianwang.
    int state() const { return m_state; }
    QString labelText() const { return m_label; }
    // Connecting or connected: going online again would drop a working link.
    bool isActive() const;
    bool isConnected() const;

    // The port text as a TCP port: a number from 1 to 65535.
    static std::optional<quint16> portOf(const QString &text);

    // Starts connecting and says online; a port that is no port leaves the link offline and
    // says nothing. Does nothing while connecting or connected.
    void goOnline(const QString &address, const QString &portText);
    void goOffline();

    // The records of one sale are queued under one batch, sent together once the sale is stored
    // or taken out again when it was not. Records are queued only while connected.
    int beginBatch();
    void QueueSaleRecord(int batch, const SaleUploadRecord &record);
    void dropBatch(int batch);
    // Sends every queued record in order and empties the queue; while not connected the queue
    // stays. A failure to send shows only as a socket error later.
    void SendQueuedRecords();
    qsizetype queuedCount() const { return m_queue.size(); }

    // Acknowledgements of type 201 received, and those not applied yet.
    int acknowledged() const { return m_acknowledged; }
    qsizetype pendingAcks() const;

signals:
    void labelChanged(const QString &text);
    // A socket error: the notice that the network is gone.
    void noticeWanted();
    // What the cashier is told of an error of a link that was up.
    void message(const QString &text);
    // The worker applied the acknowledgement of `guidSign`.
    void ackApplied(const QString &guidSign);

private:
    void setLabel(const QString &text);
    void goneOffline();
    void onError(QAbstractSocket::SocketError error);
    void onReadyRead();
    // Reads the acknowledgements in the socket, as far as the bound on waiting ones allows.
    void readAcks(bool bounded);
    // Before the link goes down: every acknowledgement that reached the till is still applied,
    // past the bound (a socket buffer's worth at most); `fromSystem` also takes in what the system
    // holds for a socket that is still connected.
    void takeArrived(bool fromSystem);
    void onApplied(const QStringList &guidSigns);

    struct Queued
    {
        int batch;
        QByteArray bytes;
    };

    DbSettings m_settings;
    int m_state = Offline;
    QString m_label = offlineText();
    QTcpSocket m_socket;
    bool m_wasConnected = false;
    AckFramer m_framer;
    QList<Queued> m_queue;
    int m_lastBatch = 0;
    int m_acknowledged = 0;
    std::unique_ptr<AckWorker> m_acks;
};
