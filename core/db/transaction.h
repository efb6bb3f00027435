#pragma once

// The one transaction type: begins when made, commits only when asked, rolls back when it goes out
// of scope uncommitted, so an early return or a failed statement leaves nothing half written.

#include "core/result.h"

#include <QSqlDatabase>

class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Whether the transaction began; a caller that must write atomically checks it first.
    Status begun() const { return m_begun; }
    Status commit();

private:
    QSqlDatabase m_db;
    Status m_begun;
    bool m_open = false;
};
