/*
 * Keeps, per connection name, a count of open Transaction objects and a flag that an inner one
 * ended uncommitted, in one hash shared by every connection and guarded by one mutex. Only the
 * first Transaction on a connection begins a database transaction, through the dialect's own begin
 * text when it has one or through Qt otherwise; later ones only raise the count. close() lowers
 * the count and drops the entry at zero, and the outermost object's commit() or destructor then
 * commits or rolls back.
 */
#include "core/db/transaction.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QtGlobal>

namespace {

// Per connection name: how many transactions are open and whether an inner one gave up.
struct Nesting
{
    // Counts the open Transaction objects on the connection, the outermost one included.
    int depth = 0;
    // Set by an inner Transaction destroyed uncommitted; only the outermost commit() reads it.
    bool doomed = false;
};

QMutex nestingMutex;
QHash<QString, Nesting> nesting;

} // namespace

int Transaction::depth(const QSqlDatabase &db)
{
    QMutexLocker lock(&nestingMutex);
    // value() gives a default Nesting for an unknown name, so a connection with nothing open reads
    // 0 without gaining an entry.
    return nesting.value(db.connectionName()).depth;
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    {
        QMutexLocker lock(&nestingMutex);
        Nesting &state = nesting[m_db.connectionName()];
        // Joining: an inner object only raises the count and leaves m_outermost false, so its
        // commit saves nothing.
        if (state.depth > 0) {
            ++state.depth;
            m_open = true;
            return;
        }
    }
    // A failure here is kept in m_begun with the object left closed, so a later commit() returns
    // that same failure.
    if (auto reopened = Sql::reopenIfLost(m_db); !reopened) {
        m_begun = Status::from(reopened);
        return;
    }
    // Qt's QSQLITE begins a deferred transaction, which cannot wait for the write lock once it
    // has read; the busy timeout only helps a transaction that asks for the lock up front.
    const QString begin = Dialect::of(m_db).beginTransaction();
    bool began = false;
    // An empty text means the dialect has no begin statement of its own, and Qt's transaction() is
    // used.
    if (begin.isEmpty()) {
        began = m_db.transaction();
        if (!began) {
            const Failure error = Sql::failure(m_db, "the transaction", m_db.lastError());
            // A lost connection keeps its own kind so callers can tell it apart; any other error
            // is reworded.
            m_begun = error.kind == ErrorKind::ConnectionLost
                          ? Status(error)
                          : Status::failure(
                                QStringLiteral("The database could not begin a transaction: %1")
                                    .arg(error.error));
        }
    } else {
        auto done = Sql::run(m_db, "the transaction", begin);
        began = done.ok();
        if (!began)
            m_begun = Status::from(done);
    }
    if (!began)
        return;
    QMutexLocker lock(&nestingMutex);
    // Written only after the begin succeeded: depth 1 for this object, doomed cleared.
    nesting[m_db.connectionName()] = Nesting{1, false};
    m_open = true;
    m_outermost = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    // Still open here means never committed; the flag is set before close() lowers the count,
    // while the outer object still holds the entry.
    if (!m_outermost) {
        {
            QMutexLocker lock(&nestingMutex);
            nesting[m_db.connectionName()].doomed = true;
        }
        close();
        return;
    }
    close();
    // Closed first, so the entry is gone before the rollback; a closed connection is not rolled
    // back, and a failed rollback can only be logged.
    if (m_db.isOpen() && !m_db.rollback())
        qWarning("%s:%d: rollback failed: %s", __FILE__, __LINE__,
                 qPrintable(m_db.lastError().text()));
}

void Transaction::close()
{
    m_open = false;
    QMutexLocker lock(&nestingMutex);
    auto found = nesting.find(m_db.connectionName());
    if (found == nesting.end())
        return;
    // Erasing at zero lets depth() read 0 and the next Transaction begin anew.
    if (--found->depth <= 0)
        nesting.erase(found);
}

Status Transaction::commit()
{
    // Never begun: the begin failure is returned; begun but already committed or closed: a fixed
    // failure.
    if (!m_open)
        return m_begun.ok() ? Status::failure(QStringLiteral("The transaction is already closed."))
                            : m_begun;
    if (!m_outermost) {
        close();
        return {};
    }
    bool doomed = false;
    {
        QMutexLocker lock(&nestingMutex);
        // Read before close(), which erases the entry when the outermost object takes depth from 1
        // to 0.
        doomed = nesting.value(m_db.connectionName()).doomed;
    }
    close();
    if (doomed) {
        m_db.rollback();
        return fail(QStringLiteral("A step of the work failed, so none of it was saved."));
    }
    // After a failed commit the connection is rolled back if still open, so it is not left inside
    // a transaction.
    if (!m_db.commit()) {
        const Failure error = Sql::failure(m_db, "the commit", m_db.lastError());
        if (m_db.isOpen())
            m_db.rollback();
        if (error.kind == ErrorKind::ConnectionLost)
            return error;
        return fail(QStringLiteral("The database could not save the changes: %1").arg(error.error));
    }
    return {};
}
