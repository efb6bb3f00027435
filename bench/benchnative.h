#pragma once

// A bare side's statement through the engine's own C interface on the connection under QtSql (its
// sqlite3 or PGconn handle): prepared once, its values bound, every column of every row read (or
// each row handed to the bare side, which reads the cells it uses).
// Placeholders are written as QtSql's (":name") and numbered for the engine here; a value goes in
// as the runner binds it (a number as a number on SQLite, every value as text on PostgreSQL).

#include "bench/benchdb.h"
#include "core/db/dialect.h"
#include "core/db/sql.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

// One row of a result as the engine holds it, for a bare side that uses its cells: a text as the
// engine gives it (SQLite's text of the value, PostgreSQL's text form) or a number read from it.
class NativeRow
{
public:
    explicit NativeRow(sqlite3_stmt *statement) : m_statement(statement) {}
    NativeRow(const PGresult *result, int row) : m_result(result), m_row(row) {}

    int columns() const
    {
        return m_statement ? sqlite3_column_count(m_statement) : PQnfields(m_result);
    }
    const char *text(int column) const
    {
        if (m_statement)
            return reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return PQgetvalue(m_result, m_row, column);
    }
    int length(int column) const
    {
        return m_statement ? sqlite3_column_bytes(m_statement, column)
                           : PQgetlength(m_result, m_row, column);
    }
    double number(int column) const
    {
        if (m_statement)
            return sqlite3_column_double(m_statement, column);
        return std::strtod(PQgetvalue(m_result, m_row, column), nullptr);
    }

private:
    sqlite3_stmt *m_statement = nullptr;
    const PGresult *m_result = nullptr;
    int m_row = 0;
};

// How PostgreSQL plans a statement: prepared once (after a few runs the server may keep one
// generic plan for every value), or planned anew for the values of each run, as a statement sent
// with its values (PQexecParams) is: a report's statement over a period, run once per opening.
enum class Plan
{
    Once,
    ForValues,
};

class NativeStatement
{
public:
    NativeStatement(const QSqlDatabase &db, const QString &text, Plan plan = Plan::Once)
        : m_sqlite(Dialect::of(db).isSqlite()), m_planForValues(plan == Plan::ForValues)
    {
        const QVariant handle = db.driver()->handle();
        void *native = *static_cast<void *const *>(handle.constData());
        QString numbered;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u':' && i + 1 < text.size() && text.at(i + 1).isLetter() &&
                (i == 0 || text.at(i - 1) != u':')) {
                qsizetype end = i + 1;
                while (end < text.size() &&
                       (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
                    ++end;
                m_names << text.mid(i, end - i);
                numbered += (m_sqlite ? u'?' : u'$') + QString::number(m_names.size());
                i = end - 1;
            } else {
                numbered += c;
            }
        }
        const QByteArray sql = numbered.toUtf8();
        if (m_sqlite) {
            m_handle = static_cast<sqlite3 *>(native);
            if (sqlite3_prepare_v2(m_handle, sql.constData(), -1, &m_statement, nullptr) !=
                SQLITE_OK)
                m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            return;
        }
        m_connection = static_cast<PGconn *>(native);
        if (m_planForValues) {
            m_text = sql;
            return;
        }
        static std::atomic<int> serial{0};
        m_name = "bench_native_" + QByteArray::number(++serial);
        PGresult *prepared = PQprepare(m_connection, m_name.constData(), sql.constData(),
                                       int(m_names.size()), nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
            m_error = QString::fromUtf8(PQerrorMessage(m_connection));
        PQclear(prepared);
    }
    ~NativeStatement()
    {
        if (m_statement)
            sqlite3_finalize(m_statement);
        if (m_connection && m_error.isEmpty() && !m_name.isEmpty()) {
            const QByteArray deallocate = "DEALLOCATE " + m_name;
            PQclear(PQexec(m_connection, deallocate.constData()));
        }
    }
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QByteArrayList &first() const { return m_first; }
    const QString &error() const { return m_error; }
    // Columns whose values run() adds up over every row it reads, as a footer sums them.
    void sumColumns(const QList<int> &columns) { m_summed = columns; }
    // The sum of the i-th column given to sumColumns() over the rows of the last run.
    double sum(qsizetype i) const { return m_sums.value(i); }

    // Runs with the values of its placeholders, by name, and reads every column of every row;
    // the number of rows, -1 on a failure (which error() then words). The first row's columns
    // stay readable as text through first().
    // The cells of the first `shownRows` rows are also made the texts a screen shows.
    int run(const SqlValues &values, int shownRows = 0)
    {
        m_first.clear();
        m_sums.fill(0, m_summed.size());
        int rows = 0;
        return each(values, [&](const NativeRow &row) {
            for (qsizetype i = 0; i < m_summed.size(); ++i)
                m_sums[i] += row.number(m_summed.at(i));
            for (int c = 0; c < row.columns(); ++c) {
                const char *text = row.text(c);
                const int length = row.length(c);
                benchmark::DoNotOptimize(text);
                if (rows < shownRows)
                    show(text, length);
                if (rows == 0)
                    m_first.append(QByteArray(text, length));
            }
            ++rows;
        });
    }

    // Runs with the values of its placeholders, by name, and hands each row to `row`, which reads
    // the cells it uses; the number of rows, -1 on a failure (which error() then words).
    int each(const SqlValues &values, const std::function<void(const NativeRow &)> &row)
    {
        const std::vector<QVariant> bound = boundValues(values);
        return m_sqlite ? eachSqlite(bound, row) : eachPostgres(bound, row);
    }

    // Runs a statement that writes, with the values of its placeholders in their order; the rows
    // it changed, -1 on a failure.
    qint64 runValues(const std::vector<QVariant> &bound)
    {
        if (m_sqlite) {
            bindSqlite(bound);
            const int stepped = sqlite3_step(m_statement);
            sqlite3_reset(m_statement);
            if (stepped != SQLITE_DONE) {
                m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
                return -1;
            }
            return sqlite3_changes64(m_handle);
        }
        std::vector<QByteArray> texts;
        std::vector<const char *> pointers;
        texts.reserve(bound.size());
        pointers.reserve(bound.size());
        for (const QVariant &value : bound) {
            texts.push_back(value.toString().toUtf8());
            pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
        }
        PGresult *result = PQexecPrepared(m_connection, m_name.constData(), int(pointers.size()),
                                          pointers.data(), nullptr, nullptr, 0);
        qint64 changed = -1;
        if (PQresultStatus(result) == PGRES_COMMAND_OK)
            changed = QByteArray(PQcmdTuples(result)).toLongLong();
        else
            m_error = QString::fromUtf8(PQerrorMessage(m_connection));
        PQclear(result);
        return changed;
    }

private:
    // The values of the placeholders in their order, null where `values` has none.
    std::vector<QVariant> boundValues(const SqlValues &values) const
    {
        std::vector<QVariant> bound(size_t(m_names.size()));
        for (qsizetype p = 0; p < m_names.size(); ++p) {
            for (const auto &[name, value] : values) {
                if (name == m_names[p])
                    bound[size_t(p)] = value;
            }
        }
        return bound;
    }

    void bindSqlite(const std::vector<QVariant> &bound)
    {
        for (size_t p = 0; p < bound.size(); ++p) {
            const QVariant &value = bound[p];
            const int index = int(p) + 1;
            if (value.isNull()) {
                sqlite3_bind_null(m_statement, index);
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                sqlite3_bind_int64(m_statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(m_statement, index, value.toDouble());
                break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
            }
        }
    }

    int eachSqlite(const std::vector<QVariant> &bound,
                   const std::function<void(const NativeRow &)> &row)
    {
        int rows = 0;
        bindSqlite(bound);
        const NativeRow current(m_statement);
        int stepped = SQLITE_ROW;
        while ((stepped = sqlite3_step(m_statement)) == SQLITE_ROW) {
            row(current);
            ++rows;
        }
        if (stepped != SQLITE_DONE) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            rows = -1;
        }
        sqlite3_reset(m_statement);
        return rows;
    }

    int eachPostgres(const std::vector<QVariant> &bound,
                     const std::function<void(const NativeRow &)> &row)
    {
        int rows = 0;
        std::vector<QByteArray> texts;
        std::vector<const char *> pointers;
        texts.reserve(bound.size());
        pointers.reserve(bound.size());
        for (const QVariant &value : bound) {
            texts.push_back(value.toString().toUtf8());
            pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
        }
        PGresult *result =
            m_planForValues ? PQexecParams(m_connection, m_text.constData(), int(pointers.size()),
                                           nullptr, pointers.data(), nullptr, nullptr, 0)
                            : PQexecPrepared(m_connection, m_name.constData(), int(pointers.size()),
                                             pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK) {
            for (; rows < PQntuples(result); ++rows)
                row(NativeRow(result, rows));
        } else if (status != PGRES_COMMAND_OK) {
            m_error = QString::fromUtf8(PQerrorMessage(m_connection));
            rows = -1;
        }
        PQclear(result);
        return rows;
    }

    static void show(const char *text, int length)
    {
        const QString shown = QString::fromUtf8(text, length);
        benchmark::DoNotOptimize(shown.constData());
    }

    bool m_sqlite;
    bool m_planForValues;
    QByteArray m_text; // planned for its values: the text sent with them
    QStringList m_names;
    QString m_error;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    PGconn *m_connection = nullptr;
    QByteArray m_name;
    QByteArrayList m_first;
    QList<int> m_summed;
    QList<double> m_sums;
};

// A statement without values or rows (BEGIN, COMMIT, a lock) straight on the connection's handle;
// false when it failed.
inline bool execNative(const QSqlDatabase &db, const char *statement)
{
    const QVariant handle = db.driver()->handle();
    void *native = *static_cast<void *const *>(handle.constData());
    if (Dialect::of(db).isSqlite())
        return sqlite3_exec(static_cast<sqlite3 *>(native), statement, nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    PGresult *result = PQexec(static_cast<PGconn *>(native), statement);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Rows inserted a batch at a time through the C interface: "HEAD (?, ...), (?, ...) TAIL" with
// `rowsPerBatch` rows, prepared once (a last, shorter batch when flushed), its values bound as
// NativeStatement binds them. The caller holds the transaction.
class BatchInsert
{
public:
    BatchInsert(const QSqlDatabase &db, QString head, int columns, int rowsPerBatch,
                QString tail = {})
        : m_db(db), m_head(std::move(head)), m_tail(std::move(tail)), m_columns(columns),
          m_rowsPerBatch(rowsPerBatch)
    {
        m_pending.reserve(size_t(columns) * size_t(rowsPerBatch));
    }
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    // Adds one row of `columns` values; false when a batch written on the way failed.
    bool add(const QVariantList &row)
    {
        for (const QVariant &value : row)
            m_pending.push_back(value);
        if (m_pending.size() < size_t(m_columns) * size_t(m_rowsPerBatch))
            return true;
        return write(full());
    }
    // Writes the rows still waiting.
    bool flush()
    {
        if (m_pending.empty())
            return true;
        const int rows = int(m_pending.size() / size_t(m_columns));
        NativeStatement last(m_db, text(rows));
        return write(last);
    }
    // The rows the database reported inserted.
    qint64 inserted() const { return m_inserted; }
    const QString &error() const { return m_error; }

private:
    QString text(int rows) const
    {
        QString sql = m_head;
        for (int r = 0; r < rows; ++r) {
            sql += r ? QStringLiteral(", (") : QStringLiteral("(");
            for (int c = 0; c < m_columns; ++c)
                sql += (c ? QStringLiteral(", :v") : QStringLiteral(":v")) +
                       QString::number(r * m_columns + c);
            sql += u')';
        }
        return sql + m_tail;
    }

    NativeStatement &full()
    {
        if (!m_full)
            m_full = std::make_unique<NativeStatement>(m_db, text(m_rowsPerBatch));
        return *m_full;
    }

    bool write(NativeStatement &statement)
    {
        if (!statement.ok()) {
            m_error = statement.error();
            return false;
        }
        const qint64 changed = statement.runValues(m_pending);
        m_pending.clear();
        if (changed < 0) {
            m_error = statement.error();
            return false;
        }
        m_inserted += changed;
        return true;
    }

    QSqlDatabase m_db;
    QString m_head;
    QString m_tail;
    int m_columns;
    int m_rowsPerBatch;
    std::vector<QVariant> m_pending;
    std::unique_ptr<NativeStatement> m_full;
    qint64 m_inserted = 0;
    QString m_error;
};

} // namespace bench
