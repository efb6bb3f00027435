#pragma once

// The one transaction type: begins when made, commits only when asked, rolls back when it goes out
// of scope uncommitted, so an early return or a failed statement leaves nothing half written.
//
// Transactions nest by joining: one made while another is open on the same connection begins
// nothing and its commit saves nothing; the outermost one decides. An inner one that ends
// uncommitted dooms the outer one, whose commit then rolls everything back and fails, so a failed
// step never leaves the steps before it saved. Writes begin at once (IMMEDIATE on SQLite), so
// two programs sharing one file queue for the write lock instead of failing midway.
// One thread per connection, as Qt's SQL module requires.

#include "core/result.h"

#include <QSqlDatabase>

class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Whether the transaction began; a caller that must write atomically checks it first.
    Status begun() const { return m_begun; }
    Status commit();

    // How many transactions are open on the connection of `db` (0: none).
    static int depth(const QSqlDatabase &db);

private:
    void close();

    QSqlDatabase m_db;
    Status m_begun;
    bool m_open = false;
    bool m_outermost = false;
};
