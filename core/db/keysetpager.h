#pragma once

// Reads a list's rows by its unique order (core/db/statement.h), a page at a time from a
// boundary row, never by OFFSET: each read seeks on the order's columns from the boundary's
// values, which both engines answer from an index however far into the list the boundary lies. A
// nullable first column is read as two runs (its NULLs and the rest), so that each run follows a
// plain index on it. The statement must have a unique order; every read refuses one without.

#include "core/db/statement.h"

#include <optional>

class KeysetPager
{
public:
    explicit KeysetPager(Statement statement) : m_statement(std::move(statement)) {}

    // Up to `limit` rows that follow (`forward`) or precede the row whose order values are
    // `boundary` (in ListOrder::columns() order), read by a seek on the order's columns, never by
    // OFFSET; an empty boundary reads from the first (or, backward, the last) row. Rows come in
    // the list's order either way, each made values when it is first read.
    Result<SqlRows> rowsFrom(const QSqlDatabase &db, const QVariantList &boundary, bool forward,
                             int limit) const;
    // Up to `before` rows that precede the row whose order values are `boundary` and up to
    // `after` rows that follow it, each side in the list's order, read in one statement (a second
    // only where a side runs on into the NULLs of a nullable first column). The two counts are
    // written into the statement's text, so a caller passes constants of its own.
    struct Around
    {
        SqlRows before;
        SqlRows after;
    };
    Result<Around> rowsAround(const QSqlDatabase &db, const QVariantList &boundary, int before,
                              int after) const;
    // Up to `after` rows that follow the row whose order values are `boundary`, in the list's
    // order, and how many rows precede that row, counted up to `before`, read in one statement (a
    // second only where a side runs on into the NULLs of a nullable first column). The count is 0
    // when no row follows. The two sizes are written into the statement's text, so a caller
    // passes constants of its own.
    struct Following
    {
        SqlRows rows;
        int before = 0;
    };
    Result<Following> rowsFollowing(const QSqlDatabase &db, const QVariantList &boundary,
                                    int before, int after) const;
    // The order values of the `distance`th row after (or before) the boundary, reading only the
    // order's columns; nullopt when the list ends before it.
    Result<std::optional<QVariantList>> orderValuesAt(const QSqlDatabase &db,
                                                      const QVariantList &boundary, bool forward,
                                                      qlonglong distance) const;
    // How many rows come before the row with these order values.
    Result<qlonglong> rowsBefore(const QSqlDatabase &db, const QVariantList &boundary) const;
    // The first row, in the list's order, among those narrowed by `condition` (written on the
    // result's names, qualified "shop_l."), after the row with order values `after` when given: a
    // range on an indexed column reads only that range. `rangeColumn` names a column that the
    // condition keeps from being NULL (the column it ranges on), or is empty.
    Result<std::optional<QVariantList>> firstWhere(const QSqlDatabase &db, const QString &condition,
                                                   const SqlValues &values,
                                                   const QString &rangeColumn = {},
                                                   const QVariantList &after = {}) const;

private:
    // rowsFrom() from its `firstRun`th run on (0: the run that holds the boundary, which it
    // seeks from; later runs are read from their start).
    Result<SqlRows> readRuns(const QSqlDatabase &db, const QVariantList &boundary, bool forward,
                             qsizetype firstRun, int limit) const;

    Statement m_statement;
};
