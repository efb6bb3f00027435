#pragma once

// The one place that runs statements: every statement is prepared, its values bound by name, and
// a failure comes back as an error text naming the statement and quoting the driver.
// Dates go in through sqlDate()/sqlDateTime() so both engines store and compare the same text.
//
// It is also the one place that recognises a lost server connection: the failure then has the kind
// ErrorKind::ConnectionLost and reads connectionLostText(), and the next statement outside a
// transaction first reopens the connection through the reopener its owner registered (the data
// module does so for its connection).

#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// Named values in binding order: {":barcode", code}, ...
using SqlValues = QList<QPair<QString, QVariant>>;

// A statement declared once, at the top of its .cpp, with the name its errors and its prepared
// copy go by, so no call retypes the name:
//   constexpr SqlStatement kFind{"the item", R"(SELECT goodsname FROM base_table WHERE id = :id)"};
//   auto found = Sql::scalar(db, kFind, {{":id", id}});
struct SqlStatement
{
    const char *name;
    const char *text;

    QString statement() const { return QString::fromUtf8(text); }
};

// The engine's result that rows made values only when read come from (the runner's own).
class SqlRowSource;

// One row a statement read. On a server its values are made from the engine's text the first
// time they are read, so a list that reads a page and shows a screen of it makes only the
// screen's; a row read another way holds its values from the start. Either way they are the
// values rows() gives. Copies share the result they came from, which is freed with the last row
// that was not yet made; a row belongs to the thread that read it.
class SqlRow
{
public:
    SqlRow() = default;
    SqlRow(QVariantList values) : m_values(std::move(values)) {}
    SqlRow(std::shared_ptr<const SqlRowSource> source, int row, int columns)
        : m_source(std::move(source)), m_row(row), m_columns(columns)
    {}

    const QVariantList &values() const;
    // One value, made alone while the row's are not made; null past the last column.
    QVariant value(qsizetype column) const;
    qsizetype size() const { return m_source ? m_columns : m_values.size(); }
    // The row without its last value, a column the statement added for its own use.
    void dropLast();

private:
    mutable std::shared_ptr<const SqlRowSource> m_source;
    int m_row = 0;
    int m_columns = 0;
    mutable QVariantList m_values;
};

using SqlRows = QList<SqlRow>;

// The values of every row, made now.
QList<QVariantList> valuesOf(const SqlRows &rows);

namespace Sql {

// How a server plans a prepared statement. Kept: PostgreSQL settles on one plan for every value
// after a few runs, which saves the planning of a till's short statements. EachRun: planned anew
// for the values of each run, for a statement whose values decide its plan, such as a report's
// period, where the kept plan guesses at the range's size (a month of lines read through an
// index, alone, instead of in parallel) and costs more than the planning saves. SQLite plans a
// statement once either way.
enum class Planning
{
    Kept,
    EachRun
};

// run(), scalar(), rows() and insert() prepare a statement with values once per connection and
// reuse it; a connection that was closed and opened again prepares afresh. exec() hands its query
// out, so it prepares every time.

// Runs a statement that may return rows; the query is positioned before the first row.
Result<QSqlQuery> exec(const QSqlDatabase &db, const char *name, const QString &statement,
                       const SqlValues &values = {});
// Runs a statement for its effect; gives the number of rows it touched.
Result<int> run(const QSqlDatabase &db, const char *name, const QString &statement,
                const SqlValues &values = {});
// The first column of the first row; a null QVariant when there is no row.
Result<QVariant> scalar(const QSqlDatabase &db, const char *name, const QString &statement,
                        const SqlValues &values = {}, Planning planning = Planning::Kept);
// Every row of a short result, read at once: the column values of each row in order.
Result<QList<QVariantList>> rows(const QSqlDatabase &db, const char *name, const QString &statement,
                                 const SqlValues &values = {}, Planning planning = Planning::Kept);
// Every row of a result, each made values when it is first read (see SqlRow): for a page of
// which only part is shown.
Result<SqlRows> heldRows(const QSqlDatabase &db, const char *name, const QString &statement,
                         const SqlValues &values = {}, Planning planning = Planning::Kept);
// An INSERT that gives back the new identity value of idColumn.
Result<qlonglong> insert(const QSqlDatabase &db, const char *name, const QString &statement,
                         const QString &idColumn, const SqlValues &values = {});

// The same, for a statement declared with its name.
inline Result<QSqlQuery> exec(const QSqlDatabase &db, const SqlStatement &statement,
                              const SqlValues &values = {})
{
    return exec(db, statement.name, statement.statement(), values);
}
inline Result<int> run(const QSqlDatabase &db, const SqlStatement &statement,
                       const SqlValues &values = {})
{
    return run(db, statement.name, statement.statement(), values);
}
inline Result<QVariant> scalar(const QSqlDatabase &db, const SqlStatement &statement,
                               const SqlValues &values = {})
{
    return scalar(db, statement.name, statement.statement(), values);
}
inline Result<QList<QVariantList>> rows(const QSqlDatabase &db, const SqlStatement &statement,
                                        const SqlValues &values = {})
{
    return rows(db, statement.name, statement.statement(), values);
}
inline Result<qlonglong> insert(const QSqlDatabase &db, const SqlStatement &statement,
                                const QString &idColumn, const SqlValues &values = {})
{
    return insert(db, statement.name, statement.statement(), idColumn, values);
}

QString errorText(const char *name, const QSqlQuery &query);
// A failure on `db`: of the kind ConnectionLost with connectionLostText() when the connection is
// gone (and the connection is then marked for reopening), otherwise the statement's name and the
// driver's words.
Failure failure(const QSqlDatabase &db, const char *name, const QSqlError &error);

// Frees the statements prepared on `db`; due before the connection closes or reopens.
void forgetStatements(const QSqlDatabase &db);

// What a caller shows when the server connection broke; the next action reopens it.
QString connectionLostText();

// Registers how the named connection is reopened after it was lost; an empty function forgets it.
// The reopener runs on the thread that uses the connection, never inside a transaction.
void setReopener(const QString &connectionName, std::function<Status()> reopener);
// Reopens `db` when it was lost and has a reopener; nothing to do is success.
Status reopenIfLost(const QSqlDatabase &db);

// A LIKE pattern that matches typed text literally; use with "LIKE :p ESCAPE '\'".
QString likeEscape(const QString &text);
// The least text above every text that begins with `prefix`, in code point order (SQLite's binary
// order and PostgreSQL's "C" order on UTF-8): "col >= prefix AND col < successor" is then the
// prefix as an index range. Null when no text is above them all (an empty prefix, or one of only
// the highest code point), where the range has no upper end.
QString prefixSuccessor(const QString &prefix);

} // namespace Sql

// 'yyyy-MM-dd' and 'yyyy-MM-dd HH:mm:ss': what DATE and TIMESTAMP columns hold on SQLite and what
// PostgreSQL reads as such.
QVariant sqlDate(const QDate &date);
QVariant sqlDateTime(const QDateTime &dateTime);
// A date read back from either engine (QDate from PostgreSQL, text from SQLite).
QDate readDate(const QVariant &value);
QDateTime readDateTime(const QVariant &value);
