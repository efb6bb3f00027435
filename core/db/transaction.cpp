#include "core/db/transaction.h"

#include <QSqlError>
#include <QtGlobal>

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (m_db.transaction())
        m_open = true;
    else
        m_begun = Status::failure(QStringLiteral("The database could not begin a transaction: %1")
                                      .arg(m_db.lastError().text()));
}

Transaction::~Transaction()
{
    if (m_open && !m_db.rollback())
        qWarning("%s:%d: rollback failed: %s", __FILE__, __LINE__,
                 qPrintable(m_db.lastError().text()));
}

Status Transaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? Status::failure(QStringLiteral("The transaction is already closed."))
                            : m_begun;
    m_open = false;
    if (!m_db.commit()) {
        const QString error = m_db.lastError().text();
        m_db.rollback();
        return fail(QStringLiteral("The database could not save the changes: %1").arg(error));
    }
    return {};
}
