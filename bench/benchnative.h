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

class NativeStatement
{
public:
    NativeStatement(const QSqlDatabase &db, const QString &text)
        : m_sqlite(Dialect::of(db).isSqlite())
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
        if (m_connection && m_error.isEmpty()) {
            const QByteArray deallocate = "DEALLOCATE " + m_name;
            PQclear(PQexec(m_connection, deallocate.constData()));
        }
    }
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QByteArrayList &first() const { return m_first; }
    const QString &error() const { return m_error; }

    // Runs with the values of its placeholders, by name, and reads every column of every row;
    // the number of rows, -1 on a failure (which error() then words). The first row's columns
    // stay readable as text through first().
    // The cells of the first `shownRows` rows are also made the texts a screen shows.
    int run(const SqlValues &values, int shownRows = 0)
    {
        m_first.clear();
        int rows = 0;
        return each(values, [&](const NativeRow &row) {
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
        PGresult *result = PQexecPrepared(m_connection, m_name.constData(), int(pointers.size()),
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
    QStringList m_names;
    QString m_error;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    PGconn *m_connection = nullptr;
    QByteArray m_name;
    QByteArrayList m_first;
};

} // namespace bench
