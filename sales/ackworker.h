#pragma once

// Marks acknowledged sale lines uploaded (ShangZhuan 2) on one worker thread with one database
// connection of its own, however fast acknowledgements arrive: add() queues a GUID (a GUID
// already queued is not queued twice), and the worker applies what is queued in batches, one
// UPDATE per batch. A batch that fails because the database cannot be reached is tried again, so
// no acknowledgement is lost meanwhile; one that the database refuses for what it holds is split
// until only the refused acknowledgement is left out. add(), pending() and the signals belong to
// the thread that made the object; the destructor applies what is still queued, then ends the
// thread.

#include "core/db/connectionsettings.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

class AckWorker : public QObject
{
    Q_OBJECT

public:
    // At most this many GUIDs go into one UPDATE.
    static constexpr int kBatch = 1000;

    explicit AckWorker(ConnectionSettings settings, QObject *parent = nullptr);
    ~AckWorker() override;
    AckWorker(const AckWorker &) = delete;
    AckWorker &operator=(const AckWorker &) = delete;

    void add(const QString &guidSign);
    // The acknowledgements of one read at once: the worker is woken once for them all.
    void add(const QStringList &guidSigns);
    // Queued or being applied.
    qsizetype pending() const;

    // The UPDATE of one batch, and the one value it binds as :guids.
    static QString sqlMarkUploaded(const QSqlDatabase &db);
    static QString guidList(const QStringList &guidSigns);
    // Whether the text can equal a GuidSign as the database compares it. A NUL character is in
    // no GuidSign, and neither engine's unpacking of the bound list keeps it: PostgreSQL refuses
    // the list, SQLite ends the text there (and would match the text before it). Such a text
    // marks nothing and is not sent.
    static bool comparable(const QString &guidSign);

signals:
    // The GUIDs of one batch, applied (a GUID that matches no line changes nothing).
    void applied(const QStringList &guidSigns);

private:
    void run();
    // Until there is work: false when stopping with nothing queued and no batch left.
    bool waitForWork(const QStringList &batch);
    // Fills an empty batch from the queue once there is work or the object is stopping (noted
    // in `stopping`); false when stopping with nothing queued.
    bool takeBatch(QStringList &batch, bool &stopping);
    // Applies batches on one connection until stopping with nothing queued, or until the
    // database cannot be reached (what is left of the batch is kept for the next attempt).
    Status applyQueued(const QSqlDatabase &db, QStringList &batch, bool &stopping);
    // After the database could not be reached: drops what is queued when closing (false), else
    // waits a pause (true).
    bool waitToRetry(bool stopping);
    enum class Outcome
    {
        Applied,
        Refused,  // the database refused the statement for the values it was given
        Unreached // no transaction, a lost connection or a failed commit: try again later
    };
    // One attempt at one batch.
    Outcome apply(const QSqlDatabase &db, const QStringList &batch);
    // Applies the batch, split where refused; what was applied or left out goes to `done`. False
    // when the database could not be reached: `batch` then holds what is still to apply.
    bool applySplitting(const QSqlDatabase &db, QStringList &batch, QStringList &done);

    ConnectionSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_queue;
    QSet<QString> m_queued;
    qsizetype m_inFlight = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
