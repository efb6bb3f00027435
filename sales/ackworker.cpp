#include "sales/ackworker.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>

#include <atomic>
#include <chrono>

namespace {

// The GUIDs of a batch go as one bound text, a JSON array, that the engine unpacks into rows: one
// statement text serves a batch of any size.
constexpr auto kMarkUploadedSqlite = R"(UPDATE sale_table SET ShangZhuan = 2
WHERE GuidSign IN (SELECT value FROM json_each(:guids)))";
constexpr auto kMarkUploadedPostgres = R"(UPDATE sale_table SET ShangZhuan = 2
WHERE GuidSign IN (SELECT json_array_elements_text(CAST(:guids AS json))))";

// How long the worker waits before it tries a batch again when the database could not be
// reached, and before it opens its connection again after it could not.
constexpr auto kRetryPause = std::chrono::milliseconds(500);

} // namespace

AckWorker::AckWorker(ConnectionSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_thread([this] { run(); })
{}

AckWorker::~AckWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString AckWorker::sqlMarkUploaded(const QSqlDatabase &db)
{
    return QString::fromUtf8(Dialect::of(db).isSqlite() ? kMarkUploadedSqlite
                                                        : kMarkUploadedPostgres);
}

QString AckWorker::guidList(const QStringList &guidSigns)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(guidSigns)).toJson(QJsonDocument::Compact));
}

void AckWorker::add(const QString &guidSign)
{
    add(QStringList{guidSign});
}

void AckWorker::add(const QStringList &guidSigns)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const QString &guidSign : guidSigns) {
            if (m_queued.contains(guidSign))
                continue;
            m_queued.insert(guidSign);
            m_queue.push_back(guidSign);
        }
    }
    m_wake.notify_one();
}

qsizetype AckWorker::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return qsizetype(m_queue.size()) + m_inFlight;
}

bool AckWorker::comparable(const QString &guidSign)
{
    return !guidSign.contains(QChar(u'\0'));
}

AckWorker::Outcome AckWorker::apply(const QSqlDatabase &db, const QStringList &batch)
{
    QStringList guids;
    guids.reserve(batch.size());
    for (const QString &guidSign : batch) {
        if (comparable(guidSign))
            guids.append(guidSign);
    }
    if (guids.isEmpty())
        return Outcome::Applied;
    // On SQLite the transaction takes the write lock first, so a busy file is waited for
    // (the busy timeout) instead of failing at the first read.
    Transaction transaction(db);
    if (auto begun = transaction.begun(); !begun) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(begun.error()));
        return Outcome::Unreached;
    }
    auto done = Sql::run(db, "the uploaded sale lines", sqlMarkUploaded(db),
                         {{QStringLiteral(":guids"), guidList(guids)}});
    if (!done.ok()) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(done.error()));
        return done.kind() == ErrorKind::ConnectionLost ? Outcome::Unreached : Outcome::Refused;
    }
    if (auto committed = transaction.commit(); !committed) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(committed.error()));
        return Outcome::Unreached;
    }
    return Outcome::Applied;
}

bool AckWorker::applySplitting(const QSqlDatabase &db, QStringList &batch, QStringList &done)
{
    // Halves of a refused batch are tried in their place until each part is applied or is one
    // acknowledgement, which the database then refuses alone.
    std::deque<QStringList> parts{batch};
    while (!parts.empty()) {
        QStringList part = std::move(parts.front());
        parts.pop_front();
        const Outcome outcome = apply(db, part);
        if (outcome == Outcome::Unreached) {
            batch = part;
            for (const QStringList &rest : parts)
                batch += rest;
            return false;
        }
        if (outcome == Outcome::Applied || part.size() == 1) {
            if (outcome == Outcome::Refused)
                qWarning("%s:%d: an acknowledgement the database refuses is left out", __FILE__,
                         __LINE__);
            done += part;
            continue;
        }
        const qsizetype half = part.size() / 2;
        parts.push_front(part.mid(half));
        parts.push_front(part.first(half));
    }
    batch.clear();
    return true;
}

bool AckWorker::waitForWork(const QStringList &batch)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock,
                [this, &batch] { return m_stopping || !m_queue.empty() || !batch.isEmpty(); });
    return !m_queue.empty() || !batch.isEmpty();
}

bool AckWorker::takeBatch(QStringList &batch, bool &stopping)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    stopping = m_stopping;
    while (!m_queue.empty() && batch.size() < kBatch) {
        batch.append(m_queue.front());
        m_queued.remove(m_queue.front());
        m_queue.pop_front();
    }
    m_inFlight = batch.size();
    return !batch.isEmpty();
}

Status AckWorker::applyQueued(const QSqlDatabase &db, QStringList &batch, bool &stopping)
{
    while (true) {
        if (batch.isEmpty() && !takeBatch(batch, stopping))
            return {}; // stopping, and nothing left
        QStringList done;
        const bool whole = applySplitting(db, batch, done);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_inFlight = batch.size();
        }
        if (!done.isEmpty())
            QMetaObject::invokeMethod(this, [this, done] { emit applied(done); });
        if (!whole)
            return fail(QStringLiteral("the database could not be reached"));
    }
}

bool AckWorker::waitToRetry(bool stopping)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (stopping || m_stopping) {
        // Closing, and the database could not be reached once more: what is left keeps
        // ShangZhuan 1.
        m_queue.clear();
        m_queued.clear();
        m_inFlight = 0;
        return false;
    }
    m_wake.wait_for(lock, kRetryPause, [this] { return m_stopping; });
    return true;
}

void AckWorker::run()
{
    static std::atomic<quint64> workers{0};
    const QString name = QStringLiteral("HeadOfficeAck-%1").arg(++workers);
    QStringList batch;
    // The connection is made, used and removed on this thread; it is opened when the first
    // acknowledgement comes and kept until the end, or opened again after a failure.
    while (waitForWork(batch)) {
        bool stopping = false;
        const Status worked = m_settings.with(
            name, [&](const QSqlDatabase &db) { return applyQueued(db, batch, stopping); });
        if (worked.ok())
            return;
        qWarning("%s:%d: acknowledgements wait for the database: %s", __FILE__, __LINE__,
                 qPrintable(worked.error()));
        if (!waitToRetry(stopping))
            return;
    }
}
