/*
 * Runs every statement for both engines and turns its failure into one error text. run(),
 * scalar(), rows(), heldRows() and insert() go through runCached(), which first reopens a lost
 * connection when no transaction is open. It then takes SqlNative's engine path for a watched
 * connection with values, else a SqlCache prepared copy, else an unprepared prepareAndRun().
 * Failures pass through Sql::failure(), which marks a watched connection lost, and the next
 * reopenIfLost() drops its prepared statements and calls the registered reopener. The table of
 * watched connections is shared across threads under one mutex; the rest are row, LIKE,
 * prefix-range and date-text helpers.
 */
#include "core/db/sql.h"
#include "core/db/sqlscrollable.h"

#include "core/db/dialect.h"
#include "core/db/sqlcache.h"
#include "core/db/sqlnative.h"
#include "core/db/transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <memory>

namespace {

using SqlNative::Outcome;
using SqlNative::Want;

// libpq's words for a connection that is gone: the server stopped or restarted, the network
// dropped, or the backend was ended.
const char *const kLostConnectionWords[] = {
    "server closed the connection",   "terminating connection",
    "no connection to the server",    "could not receive data from server",
    "could not send data to server",  "connection to server",
    "SSL connection has been closed", "the connection to the server was lost",
};

// What is kept per connection name: the reopener its owner registered and whether a failure marked
// the connection lost.
struct Watched
{
    std::function<Status()> reopener;
    // Set by failure() and by a failed reopen; cleared just before the reopener runs.
    bool lost = false;
};

// Guards `watched`, which failure(), setReopener(), reopenIfLost() and isWatched() reach from
// whichever thread uses a connection.
QMutex watchedMutex;
QHash<QString, Watched> watched;

// A closed connection counts as lost; otherwise any listed phrase, matched case-insensitively, in
// the database or driver text. For example "terminating connection due to administrator command"
// matches "terminating connection".
bool looksLost(const QSqlDatabase &db, const QSqlError &error)
{
    // QPSQL closes the connection itself once it sees the server gone; later statements then
    // fail without any text.
    if (!db.isOpen())
        return true;
    const QString words = error.databaseText() + u' ' + error.driverText();
    for (const char *lost : kLostConnectionWords) {
        if (words.contains(QLatin1String(lost), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Takes the database's own text, then the error's whole text, then a fixed phrase, so the message
// never ends in an empty detail.
QString refusedText(const char *name, const QSqlError &error)
{
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    if (detail.isEmpty())
        detail = QStringLiteral("the database did not say why");
    return QStringLiteral("The database refused %1: %2").arg(QString::fromLatin1(name), detail);
}

// Reopening is only tried with no transaction open (depth 0).
bool reopenFirst(const QSqlDatabase &db)
{
    return Transaction::depth(db) == 0;
}

// A pair with an empty placeholder binds by position, one with a name binds by name. For example
// {"", 5} at index 0 binds position 0, and {":id", 5} binds ":id".
void bindAll(QSqlQuery &query, const SqlValues &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto &[placeholder, value] = values[i];
        if (placeholder.isEmpty())
            query.bindValue(int(i), value);
        else
            query.bindValue(placeholder, value);
    }
}

// Forward-only by default, which lets the driver drop rows once they are read; scrollable() passes
// false.
Result<QSqlQuery> prepareAndRun(const QSqlDatabase &db, const char *name, const QString &statement,
                                const SqlValues &values, bool forwardOnly = true)
{
    // Inside a transaction a fresh connection would run the rest of the work outside it.
    if (reopenFirst(db)) {
        if (auto reopened = Sql::reopenIfLost(db); !reopened)
            return fail(reopened);
    }
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    // PostgreSQL cannot prepare DDL; a statement without values has nothing to bind anyway.
    if (values.isEmpty()) {
        if (!query.exec(statement))
            return Sql::failure(db, name, query.lastError());
        return query;
    }
    // Only a statement with values is prepared and bound.
    if (!query.prepare(statement))
        return Sql::failure(db, name, query.lastError());
    bindAll(query, values);
    if (!query.exec())
        return Sql::failure(db, name, query.lastError());
    return query;
}

// Only connections with a registered reopener are watched, and only those take the engine's own
// interface.
bool isWatched(const QSqlDatabase &db)
{
    QMutexLocker lock(&watchedMutex);
    return watched.contains(db.connectionName());
}

// Runs the statement through the engine's own interface when the connection takes that path;
// nothing when it does not.
std::optional<Result<Outcome>> runNative(const QSqlDatabase &db, const char *name,
                                         const QString &statement, const SqlValues &values,
                                         Want want, Sql::Planning planning)
{
    // Statements without values, closed connections and unwatched ones stay on QtSql.
    if (values.isEmpty() || !db.isOpen() || !isWatched(db))
        return std::nullopt;
    if (Dialect::of(db).isSqlite())
        return SqlNative::runSqlite(db, name, statement, values, want);
    return SqlNative::runPostgres(db, name, statement, values, want, planning);
}

// Every row of an executed query. Asked before the first row, the record holds no values to copy.
QList<QVariantList> readAll(QSqlQuery &query)
{
    QList<QVariantList> read;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(query.value(c));
        read.append(std::move(row));
    }
    return read;
}

// Runs the statement through its prepared copy on this connection and hands the executed query
// to `use` before it is made ready for the next call; without values it runs unprepared.
template <typename Use, typename FromOutcome>
auto runCached(const QSqlDatabase &db, const char *name, const QString &statement,
               const SqlValues &values, Use use, Want want, FromOutcome fromOutcome,
               Sql::Planning planning = Sql::Planning::Kept)
    -> decltype(use(std::declval<QSqlQuery &>()))
{
    if (reopenFirst(db)) {
        if (auto reopened = Sql::reopenIfLost(db); !reopened)
            return fail(reopened);
    }
    // A native failure is returned unchanged; a success is turned into the caller's result by
    // fromOutcome.
    if (auto native = runNative(db, name, statement, values, want, planning)) {
        if (!native->ok())
            return fail(*native);
        return fromOutcome(native->value());
    }
    std::shared_ptr<SqlCache::Prepared> prepared;
    // Only statements with values are cached; without values `prepared` stays null and the
    // statement runs unprepared below.
    if (!values.isEmpty()) {
        auto cached = SqlCache::cachedStatement(db, name, statement);
        if (!cached.ok())
            return fail(cached);
        prepared = cached.value();
    }
    if (!prepared) {
        auto query = prepareAndRun(db, name, statement, values);
        if (!query)
            return fail(query);
        return use(query.value());
    }
    QSqlQuery &query = prepared->query;
    // Read before it is set: it tells whether this copy already ran once, and only such a copy
    // gets the retry at the end.
    const bool reused = prepared->reused;
    prepared->reused = true;
    bindAll(query, values);
    // When the copy is reported gone, it is not executed; every statement of the connection is
    // dropped and this one is prepared afresh.
    const bool gone = SqlCache::finalised(db, query);
    if (!gone && query.exec()) {
        // `use` reads the query before release() makes the copy ready for the next call.
        auto used = use(query);
        SqlCache::release(prepared);
        return used;
    }
    if (gone) {
        SqlNative::dropStatements(db.connectionName());
        auto fresh = prepareAndRun(db, name, statement, values);
        if (!fresh)
            return fail(fresh);
        return use(fresh.value());
    }
    // The error is taken from the query before the copy is discarded or released.
    const Failure error = Sql::failure(db, name, query.lastError());
    // PostgreSQL keeps a statement through a failure, and freeing it inside a failed transaction
    // would fail in turn.
    if (Dialect::of(db).isSqlite())
        SqlCache::discard(db, statement);
    else
        SqlCache::release(prepared);
    // No retry on a lost connection: the next statement outside a transaction reopens it through
    // reopenIfLost().
    if (error.kind == ErrorKind::ConnectionLost) {
        SqlNative::dropStatements(db.connectionName());
        return error;
    }
    // A connection closed and opened again may come back at the same address and still look
    // like the one the statement was prepared on; outside a transaction it is tried afresh.
    if (!reused || !reopenFirst(db))
        return error;
    // One retry on a fresh, uncached query; its failure is returned as it is.
    SqlNative::dropStatements(db.connectionName());
    auto again = prepareAndRun(db, name, statement, values);
    if (!again)
        return fail(again);
    return use(again.value());
}

} // namespace

namespace SqlNative {

// The driver's handle is read as a stored pointer only when its type has a pointer's size;
// otherwise, or without a driver, null.
const void *nativeHandle(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void *)))
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// Besides a null QVariant, a null string or byte array, a null date and an invalid date-time or
// time bind as NULL. QVariant(QString()) is NULL here through the QString case; an empty but
// non-null "" is not.
bool boundAsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(value.constData())->isValid();
    default:
        return false;
    }
}

// Clears both engines' statements and the cache entries of the one connection, since either
// engine's may be held.
void dropStatements(const QString &connectionName)
{
    dropSqliteStatements(connectionName);
    dropPostgresStatements(connectionName);
    SqlCache::dropConnection(connectionName);
}

// The static initializer registers the post routine once per process, however often this is
// called; it frees the cache, then SQLite's, then PostgreSQL's statements when the application
// object is destroyed.
void freeStatementsAtExit()
{
    static const bool registered = [] {
        qAddPostRoutine([] {
            SqlCache::dropAll();
            dropAllSqliteStatements();
            dropAllPostgresStatements();
        });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace SqlNative

// Made once: the values are taken from the source and the row's share of it dropped, so later
// calls return the held list and the source is freed with the last unmade row.
const QVariantList &SqlRow::values() const
{
    if (m_source) {
        m_values = m_source->row(m_row, m_columns);
        m_source.reset();
    }
    return m_values;
}

QVariant SqlRow::value(qsizetype column) const
{
    // A negative column or one past size() gives a null QVariant.
    if (column < 0 || column >= size())
        return {};
    return m_source ? m_source->value(m_row, int(column)) : m_values.at(column);
}

// A row still on its source shrinks its column count, never below 0; a made row drops its last
// value; an empty one is left as it is.
void SqlRow::dropLast()
{
    if (m_source)
        m_columns = std::max(0, m_columns - 1);
    else if (!m_values.isEmpty())
        m_values.removeLast();
}

// Forces every row's values now.
QList<QVariantList> valuesOf(const SqlRows &rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const SqlRow &row : rows)
        values.append(row.values());
    return values;
}

namespace Sql {

QString errorText(const char *name, const QSqlQuery &query)
{
    return refusedText(name, query.lastError());
}

// A lost connection is marked only when it is watched; an unwatched one still gets the
// ConnectionLost kind.
Failure failure(const QSqlDatabase &db, const char *name, const QSqlError &error)
{
    if (looksLost(db, error)) {
        QMutexLocker lock(&watchedMutex);
        if (auto found = watched.find(db.connectionName()); found != watched.end())
            found->lost = true;
        return fail(connectionLostText(), ErrorKind::ConnectionLost);
    }
    return fail(refusedText(name, error));
}

QString connectionLostText()
{
    return QStringLiteral("The connection to the database was lost; trying again.");
}

// Registering again replaces the earlier reopener and clears its lost mark.
void setReopener(const QString &connectionName, std::function<Status()> reopener)
{
    QMutexLocker lock(&watchedMutex);
    if (reopener)
        watched.insert(connectionName, Watched{std::move(reopener), false});
    else
        watched.remove(connectionName);
}

// Nothing to do, and success, when the connection is unwatched, or watched, open and not marked
// lost. The SQLite sweep runs on every call.
Status reopenIfLost(const QSqlDatabase &db)
{
    SqlNative::sweepSqlite(db);
    std::function<Status()> reopener;
    {
        QMutexLocker lock(&watchedMutex);
        auto found = watched.find(db.connectionName());
        if (found == watched.end() || !(found->lost || !db.isOpen()))
            return {};
        // Cleared first: the reopener runs statements of its own on the fresh connection.
        found->lost = false;
        reopener = found->reopener;
    }
    // The fresh session knows none of the old one's prepared statements.
    SqlNative::dropStatements(db.connectionName());
    // A failed reopen marks the connection lost again, so the next statement outside a transaction
    // tries once more.
    if (auto reopened = reopener(); !reopened) {
        QMutexLocker lock(&watchedMutex);
        if (auto found = watched.find(db.connectionName()); found != watched.end())
            found->lost = true;
        qWarning("%s:%d: reopening the database failed: %s", __FILE__, __LINE__,
                 qPrintable(reopened.error()));
        return fail(connectionLostText(), ErrorKind::ConnectionLost);
    }
    return {};
}

// Never cached: the query is handed out, so it is prepared on every call.
Result<QSqlQuery> exec(const QSqlDatabase &db, const char *name, const QString &statement,
                       const SqlValues &values)
{
    return prepareAndRun(db, name, statement, values);
}

// As exec(), but the query can move backwards.
Result<QSqlQuery> scrollable(const QSqlDatabase &db, const char *name, const QString &statement,
                             const SqlValues &values)
{
    return prepareAndRun(db, name, statement, values, false);
}

// Rows touched: numRowsAffected() on QtSql, the engine's change count on the native path.
Result<int> run(const QSqlDatabase &db, const char *name, const QString &statement,
                const SqlValues &values)
{
    return runCached(
        db, name, statement, values,
        [](QSqlQuery &query) -> Result<int> { return query.numRowsAffected(); }, Want::Effect,
        [](const Outcome &outcome) -> Result<int> { return outcome.changes; });
}

// The unused rest of the result is dropped; an empty result or a row without columns gives a null
// QVariant.
Result<QVariant> scalar(const QSqlDatabase &db, const char *name, const QString &statement,
                        const SqlValues &values, Planning planning)
{
    return runCached(
        db, name, statement, values,
        [](QSqlQuery &query) -> Result<QVariant> {
            if (!query.next())
                return QVariant();
            return query.value(0);
        },
        Want::FirstValue,
        [](const Outcome &outcome) -> Result<QVariant> {
            if (outcome.rows.isEmpty() || outcome.rows.constFirst().isEmpty())
                return QVariant();
            return outcome.rows.constFirst().constFirst();
        },
        planning);
}

Result<QList<QVariantList>> rows(const QSqlDatabase &db, const char *name, const QString &statement,
                                 const SqlValues &values, Planning planning)
{
    return runCached(
        db, name, statement, values,
        [](QSqlQuery &query) -> Result<QList<QVariantList>> { return readAll(query); }, Want::Rows,
        [](Outcome &outcome) -> Result<QList<QVariantList>> { return std::move(outcome.rows); },
        planning);
}

// The native outcome may already hold rows made only when read; otherwise each read row is wrapped
// as a made SqlRow.
Result<SqlRows> heldRows(const QSqlDatabase &db, const char *name, const QString &statement,
                         const SqlValues &values, Planning planning)
{
    const auto made = [](QList<QVariantList> &&read) {
        SqlRows rows;
        rows.reserve(read.size());
        for (QVariantList &row : read)
            rows.append(SqlRow(std::move(row)));
        return rows;
    };
    return runCached(
        db, name, statement, values,
        [&made](QSqlQuery &query) -> Result<SqlRows> { return made(readAll(query)); },
        Want::HeldRows,
        [&made](Outcome &outcome) -> Result<SqlRows> {
            if (!outcome.held.isEmpty())
                return std::move(outcome.held);
            return made(std::move(outcome.rows));
        },
        planning);
}

void forgetStatements(const QSqlDatabase &db)
{
    SqlNative::sweepSqlite(db);
    SqlNative::dropStatements(db.connectionName());
}

// The dialect's returning clause is appended to the statement. On SQLite the id is the query's
// last insert id; elsewhere it is the first column of the returned row. A null or non-numeric id
// becomes a failure naming the statement.
Result<qlonglong> insert(const QSqlDatabase &db, const char *name, const QString &statement,
                         const QString &idColumn, const SqlValues &values)
{
    const Dialect dialect = Dialect::of(db);
    const bool sqlite = dialect.isSqlite();
    auto read = runCached(
        db, name, statement + dialect.returningClause(idColumn), values,
        [sqlite](QSqlQuery &query) -> Result<QVariant> {
            if (sqlite)
                return query.lastInsertId();
            if (query.next())
                return query.value(0);
            return QVariant();
        },
        Want::NewId,
        [](const Outcome &outcome) -> Result<QVariant> {
            // As QtSql: no id when the statement inserted nothing ever.
            if (outcome.newId == 0)
                return QVariant();
            return QVariant(outcome.newId);
        });
    if (!read)
        return fail(read);
    const QVariant id = read.value();
    bool ok = false;
    const qlonglong value = id.toLongLong(&ok);
    if (!ok)
        return fail(
            QStringLiteral("The database gave no new id for %1.").arg(QString::fromLatin1(name)));
    return value;
}

// Each backslash, percent sign and underscore gets a backslash before it: "50%_off" becomes
// "50\%\_off".
QString likeEscape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// Raises the last code point by one; a last one at U+10FFFF cannot rise, so it is dropped and the
// one before is raised. "ab" gives "ac", "a" followed by U+10FFFF gives "b", and U+D7FF gives
// U+E000.
QString prefixSuccessor(const QString &prefix)
{
    std::u32string points = prefix.toStdU32String();
    while (!points.empty()) {
        char32_t &last = points.back();
        if (last < 0x10FFFF) {
            ++last;
            // Surrogate code points are no characters: the next one after them is U+E000.
            if (last >= 0xD800 && last <= 0xDFFF)
                last = 0xE000;
            return QString::fromStdU32String(points);
        }
        points.pop_back();
    }
    return {};
}

} // namespace Sql

// An invalid date binds as a null value of string type, so the column gets NULL rather than an
// empty text.
QVariant sqlDate(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd")))
                          : QVariant(QMetaType(QMetaType::QString));
}

// Seconds are kept and milliseconds dropped; an invalid date-time binds as a null string, as
// sqlDate() does.
QVariant sqlDateTime(const QDateTime &dateTime)
{
    return dateTime.isValid() ? QVariant(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                              : QVariant(QMetaType(QMetaType::QString));
}

// A value that is neither QDate nor QDateTime is read as text, and only its first ten characters
// are parsed; text that does not parse gives an invalid date.
QDate readDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

// A 'T' is turned into a space so ISO text parses, the first 19 characters are tried as date and
// time, and failing that the first ten as a date at the start of its day; text that fits neither
// gives an invalid date-time.
QDateTime readDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().replace(u'T', u' ');
    QDateTime parsed = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        parsed = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return parsed;
}
