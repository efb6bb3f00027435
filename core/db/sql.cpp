#include "core/db/sql.h"
#include "core/db/sqlscrollable.h"

#include "core/db/dialect.h"
#include "core/db/transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <memory>

namespace {

// libpq's words for a connection that is gone: the server stopped or restarted, the network
// dropped, or the backend was ended.
const char *const kLostConnectionWords[] = {
    "server closed the connection",   "terminating connection",
    "no connection to the server",    "could not receive data from server",
    "could not send data to server",  "connection to server",
    "SSL connection has been closed", "the connection to the server was lost",
};

struct Watched
{
    std::function<Status()> reopener;
    bool lost = false;
};

QMutex watchedMutex;
QHash<QString, Watched> watched;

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

QString refusedText(const char *name, const QSqlError &error)
{
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    if (detail.isEmpty())
        detail = QStringLiteral("the database did not say why");
    return QStringLiteral("The database refused %1: %2").arg(QString::fromLatin1(name), detail);
}

bool reopenFirst(const QSqlDatabase &db)
{
    return Transaction::depth(db) == 0;
}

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
    if (!query.prepare(statement))
        return Sql::failure(db, name, query.lastError());
    bindAll(query, values);
    if (!query.exec())
        return Sql::failure(db, name, query.lastError());
    return query;
}

// A statement prepared once on one physical connection. `busy` keeps a statement that runs
// inside another's reading (or on a second thread) from being re-executed under it.
struct Prepared
{
    QSqlQuery query;
    bool busy = false;
    bool reused = false;
};

// The statements of one named connection, valid while the same driver holds the same native
// handle: a closed and reopened connection knows none of them (PostgreSQL forgets them with the
// session, SQLite finalises them on close).
struct Statements
{
    const QSqlDriver *driver = nullptr;
    const void *handle = nullptr;
    QHash<QString, std::shared_ptr<Prepared>> prepared;
};

QMutex statementsMutex;
QHash<QString, Statements> statementsByConnection;

// The hot statements of a data module's connection on SQLite run through the engine's own
// interface on the handle under QtSql: prepared once, values bound straight from the QVariants and
// every row read at once, without QtSql's per-statement work (its record of column names and
// types, its value vectors). Values are bound and read as QtSql's driver binds and reads them, so
// callers see the same QVariant types either way. Only connections whose owner registered a
// reopener take this path: their owner frees the statements before it closes them.
struct NativeStatement
{
    sqlite3_stmt *statement = nullptr;
    bool busy = false;
    NativeStatement() = default;
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;
    ~NativeStatement() { sqlite3_finalize(statement); }
};

struct NativeStatements
{
    sqlite3 *handle = nullptr;
    QHash<QString, std::shared_ptr<NativeStatement>> prepared;
};

QHash<QString, NativeStatements> nativeByConnection; // guarded by statementsMutex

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

// Dropped outside the lock: freeing a PostgreSQL statement talks to the server.
void dropStatements(const QString &connectionName)
{
    QHash<QString, std::shared_ptr<Prepared>> dropped;
    NativeStatements droppedNative;
    {
        QMutexLocker lock(&statementsMutex);
        droppedNative = nativeByConnection.take(connectionName);
        auto found = statementsByConnection.find(connectionName);
        if (found == statementsByConnection.end())
            return;
        dropped.swap(found->prepared);
        statementsByConnection.erase(found);
    }
}

// SQLite refuses to close a handle that still has statements, and QtSql then forgets the handle
// all the same: a connection closed without forgetStatements() leaves its handle open, with any
// transaction and lock it held, and only its statements' owner can free it.
void freeHandle(NativeStatements &orphan)
{
    const bool held = !orphan.prepared.isEmpty();
    orphan.prepared.clear();
    if (held && orphan.handle && sqlite3_close(orphan.handle) != SQLITE_OK)
        qWarning("%s:%d: a closed connection's database handle stays open: %s", __FILE__, __LINE__,
                 sqlite3_errmsg(orphan.handle));
}

// Frees the statements of a handle the connection no longer holds (closed or opened afresh
// behind the runner's back), and the handle with them.
void sweepNative(const QSqlDatabase &db)
{
    NativeStatements orphan;
    {
        QMutexLocker lock(&statementsMutex);
        auto found = nativeByConnection.find(db.connectionName());
        if (found == nativeByConnection.end())
            return;
        const void *current = db.isOpen() ? nativeHandle(db) : nullptr;
        if (found->handle == current)
            return;
        orphan = std::move(*found);
        nativeByConnection.erase(found);
    }
    freeHandle(orphan);
}

void dropAllStatements()
{
    QHash<QString, Statements> dropped;
    QHash<QString, NativeStatements> droppedNative;
    QMutexLocker lock(&statementsMutex);
    dropped.swap(statementsByConnection);
    droppedNative.swap(nativeByConnection);
    lock.unlock();
    for (auto entry = droppedNative.begin(); entry != droppedNative.end(); ++entry) {
        const QSqlDatabase db = QSqlDatabase::contains(entry.key())
                                    ? QSqlDatabase::database(entry.key(), false)
                                    : QSqlDatabase();
        const void *current = db.isOpen() ? nativeHandle(db) : nullptr;
        if (entry->handle != current)
            freeHandle(*entry);
    }
}

// What a statement gave back, read whole before its engine statement is made ready again.
enum class Want
{
    Effect,
    FirstValue,
    Rows,
    NewId
};

struct Outcome
{
    QList<QVariantList> rows;
    int changes = 0;
    qlonglong newId = 0;
};

bool isWatched(const QSqlDatabase &db)
{
    QMutexLocker lock(&watchedMutex);
    return watched.contains(db.connectionName());
}

QSqlError sqliteError(sqlite3 *handle, const char *what)
{
    return QSqlError(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(handle)),
                     QSqlError::StatementError, QString::number(sqlite3_extended_errcode(handle)));
}

// As QtSql's SQLite driver binds a value.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime: {
        const QByteArray text = value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QByteArray text = value.toTime().toString(u"hh:mm:ss.zzz").toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    }
}

// As QtSql's SQLite driver reads a column.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    }
}

// The engine's statement for this text on this handle, prepared now when it is not; null when
// it is in use already (a statement run inside another's reading).
Result<std::shared_ptr<NativeStatement>> nativeStatement(const QSqlDatabase &db, sqlite3 *handle,
                                                         const char *name, const QString &statement)
{
    // Statements of a handle that is gone are freed below, outside the lock.
    NativeStatements orphan;
    {
        QMutexLocker lock(&statementsMutex);
        NativeStatements &connection = nativeByConnection[db.connectionName()];
        if (connection.handle != handle) {
            orphan.handle = connection.handle;
            orphan.prepared.swap(connection.prepared);
            connection.handle = handle;
        }
        if (auto found = connection.prepared.find(statement); found != connection.prepared.end()) {
            if ((*found)->busy)
                return std::shared_ptr<NativeStatement>();
            (*found)->busy = true;
            return *found;
        }
    }
    freeHandle(orphan);
    auto fresh = std::make_shared<NativeStatement>();
    const QByteArray text = statement.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &fresh->statement,
                           nullptr) != SQLITE_OK)
        return Sql::failure(db, name, sqliteError(handle, "Unable to execute statement"));
    fresh->busy = true;
    // Freed while the connections are still open, not among the static destructors.
    static const bool freedAtExit = [] {
        qAddPostRoutine(dropAllStatements);
        return true;
    }();
    Q_UNUSED(freedAtExit);
    QMutexLocker lock(&statementsMutex);
    nativeByConnection[db.connectionName()].prepared.insert(statement, fresh);
    return fresh;
}

// Runs the statement through the engine's own interface when the connection takes that path;
// nothing when it does not.
std::optional<Result<Outcome>> runNative(const QSqlDatabase &db, const char *name,
                                         const QString &statement, const SqlValues &values,
                                         Want want)
{
    if (values.isEmpty() || !db.isOpen() || !Dialect::of(db).isSqlite() || !isWatched(db))
        return std::nullopt;
    auto *handle = static_cast<sqlite3 *>(const_cast<void *>(nativeHandle(db)));
    if (!handle)
        return std::nullopt;
    auto prepared = nativeStatement(db, handle, name, statement);
    if (!prepared.ok())
        return Result<Outcome>(fail(prepared));
    if (!prepared.value())
        return std::nullopt;
    const std::shared_ptr<NativeStatement> held = prepared.value();
    sqlite3_stmt *s = held->statement;
    const auto done = [&held, s] {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        QMutexLocker lock(&statementsMutex);
        held->busy = false;
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto &[placeholder, value] = values[i];
        const int index = placeholder.isEmpty()
                              ? int(i) + 1
                              : sqlite3_bind_parameter_index(s, placeholder.toUtf8().constData());
        // A value the statement has no placeholder for is left out, as QtSql leaves it.
        if (index == 0)
            continue;
        if (bindValue(s, index, value) != SQLITE_OK) {
            const QSqlError error = sqliteError(handle, "Unable to bind parameters");
            done();
            return Result<Outcome>(Sql::failure(db, name, error));
        }
    }
    Outcome outcome;
    const int columns = sqlite3_column_count(s);
    for (;;) {
        const int stepped = sqlite3_step(s);
        if (stepped == SQLITE_DONE)
            break;
        if (stepped != SQLITE_ROW) {
            const QSqlError error = sqliteError(handle, "Unable to fetch row");
            done();
            return Result<Outcome>(Sql::failure(db, name, error));
        }
        if (want == Want::Rows || (want == Want::FirstValue && outcome.rows.isEmpty())) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(columnValue(s, c));
            outcome.rows.append(std::move(row));
        }
        if (want == Want::FirstValue)
            break;
    }
    outcome.changes = sqlite3_changes(handle);
    outcome.newId = sqlite3_last_insert_rowid(handle);
    done();
    return Result<Outcome>(std::move(outcome));
}

// The statement prepared on this very connection, prepared now when it is not; null when it
// cannot be reused (already running, or the connection is not open).
Result<std::shared_ptr<Prepared>> cachedStatement(const QSqlDatabase &db, const char *name,
                                                  const QString &statement)
{
    if (!db.isOpen())
        return std::shared_ptr<Prepared>();
    const void *handle = nativeHandle(db);
    // Keyed by the text alone: one text is one statement whatever the caller calls it, and the
    // name only words the errors.
    const QString &key = statement;
    std::shared_ptr<Prepared> found;
    bool stale = false;
    {
        QMutexLocker lock(&statementsMutex);
        auto connection = statementsByConnection.find(db.connectionName());
        if (connection != statementsByConnection.end()) {
            if (connection->driver != db.driver() || connection->handle != handle || !handle) {
                stale = true;
            } else if (auto entry = connection->prepared.find(key);
                       entry != connection->prepared.end()) {
                if ((*entry)->busy)
                    return std::shared_ptr<Prepared>();
                (*entry)->busy = true;
                found = *entry;
            }
        }
    }
    if (stale)
        dropStatements(db.connectionName());
    if (found)
        return found;
    if (!handle)
        return std::shared_ptr<Prepared>();
    auto fresh = std::make_shared<Prepared>(Prepared{QSqlQuery(db), true, false});
    fresh->query.setForwardOnly(true);
    if (!fresh->query.prepare(statement))
        return Sql::failure(db, name, fresh->query.lastError());
    // Freed while the drivers are still loaded, not among the static destructors.
    static const bool freedAtExit = [] {
        qAddPostRoutine(dropAllStatements);
        return true;
    }();
    Q_UNUSED(freedAtExit);
    QMutexLocker lock(&statementsMutex);
    Statements &connection = statementsByConnection[db.connectionName()];
    if (connection.prepared.isEmpty()) {
        connection.driver = db.driver();
        connection.handle = handle;
    }
    connection.prepared.insert(key, fresh);
    return fresh;
}

void release(const std::shared_ptr<Prepared> &prepared)
{
    prepared->query.finish();
    QMutexLocker lock(&statementsMutex);
    prepared->busy = false;
}

// A statement that failed is prepared afresh next time: SQLite finalises it on some errors.
void discard(const QSqlDatabase &db, const QString &statement)
{
    std::shared_ptr<Prepared> dropped;
    QMutexLocker lock(&statementsMutex);
    auto connection = statementsByConnection.find(db.connectionName());
    if (connection != statementsByConnection.end())
        dropped = connection->prepared.take(statement);
    if (dropped)
        dropped->busy = false;
    lock.unlock();
}

// SQLite finalises a connection's statements when it closes; the query cannot tell otherwise.
bool finalised(const QSqlDatabase &db, const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result || !Dialect::of(db).isSqlite())
        return false;
    const QVariant handle = result->handle();
    return !handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void *)) ||
           !*static_cast<void *const *>(handle.constData());
}

// Runs the statement through its prepared copy on this connection and hands the executed query
// to `use` before it is made ready for the next call; without values it runs unprepared.
template <typename Use, typename FromOutcome>
auto runCached(const QSqlDatabase &db, const char *name, const QString &statement,
               const SqlValues &values, Use use, Want want, FromOutcome fromOutcome)
    -> decltype(use(std::declval<QSqlQuery &>()))
{
    if (reopenFirst(db)) {
        if (auto reopened = Sql::reopenIfLost(db); !reopened)
            return fail(reopened);
    }
    if (auto native = runNative(db, name, statement, values, want)) {
        if (!native->ok())
            return fail(*native);
        return fromOutcome(native->value());
    }
    std::shared_ptr<Prepared> prepared;
    if (!values.isEmpty()) {
        auto cached = cachedStatement(db, name, statement);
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
    const bool reused = prepared->reused;
    prepared->reused = true;
    bindAll(query, values);
    const bool gone = finalised(db, query);
    if (!gone && query.exec()) {
        auto used = use(query);
        release(prepared);
        return used;
    }
    if (gone) {
        dropStatements(db.connectionName());
        auto fresh = prepareAndRun(db, name, statement, values);
        if (!fresh)
            return fail(fresh);
        return use(fresh.value());
    }
    const Failure error = Sql::failure(db, name, query.lastError());
    // PostgreSQL keeps a statement through a failure, and freeing it inside a failed transaction
    // would fail in turn.
    if (Dialect::of(db).isSqlite())
        discard(db, statement);
    else
        release(prepared);
    if (error.kind == ErrorKind::ConnectionLost) {
        dropStatements(db.connectionName());
        return error;
    }
    // A connection closed and opened again may come back at the same address and still look
    // like the one the statement was prepared on; outside a transaction it is tried afresh.
    if (!reused || !reopenFirst(db))
        return error;
    dropStatements(db.connectionName());
    auto again = prepareAndRun(db, name, statement, values);
    if (!again)
        return fail(again);
    return use(again.value());
}

} // namespace

namespace Sql {

QString errorText(const char *name, const QSqlQuery &query)
{
    return refusedText(name, query.lastError());
}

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

void setReopener(const QString &connectionName, std::function<Status()> reopener)
{
    QMutexLocker lock(&watchedMutex);
    if (reopener)
        watched.insert(connectionName, Watched{std::move(reopener), false});
    else
        watched.remove(connectionName);
}

Status reopenIfLost(const QSqlDatabase &db)
{
    sweepNative(db);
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
    dropStatements(db.connectionName());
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

Result<QSqlQuery> exec(const QSqlDatabase &db, const char *name, const QString &statement,
                       const SqlValues &values)
{
    return prepareAndRun(db, name, statement, values);
}

Result<QSqlQuery> scrollable(const QSqlDatabase &db, const char *name, const QString &statement,
                             const SqlValues &values)
{
    return prepareAndRun(db, name, statement, values, false);
}

Result<int> run(const QSqlDatabase &db, const char *name, const QString &statement,
                const SqlValues &values)
{
    return runCached(
        db, name, statement, values,
        [](QSqlQuery &query) -> Result<int> { return query.numRowsAffected(); }, Want::Effect,
        [](const Outcome &outcome) -> Result<int> { return outcome.changes; });
}

Result<QVariant> scalar(const QSqlDatabase &db, const char *name, const QString &statement,
                        const SqlValues &values)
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
        });
}

Result<QList<QVariantList>> rows(const QSqlDatabase &db, const char *name, const QString &statement,
                                 const SqlValues &values)
{
    return runCached(
        db, name, statement, values,
        [](QSqlQuery &query) -> Result<QList<QVariantList>> {
            QList<QVariantList> read;
            // Asked before the first row, the record holds no values to copy.
            const int columns = query.record().count();
            while (query.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row.append(query.value(c));
                read.append(std::move(row));
            }
            return read;
        },
        Want::Rows,
        [](Outcome &outcome) -> Result<QList<QVariantList>> { return std::move(outcome.rows); });
}

void forgetStatements(const QSqlDatabase &db)
{
    sweepNative(db);
    dropStatements(db.connectionName());
}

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

QVariant sqlDate(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd")))
                          : QVariant(QMetaType(QMetaType::QString));
}

QVariant sqlDateTime(const QDateTime &dateTime)
{
    return dateTime.isValid() ? QVariant(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                              : QVariant(QMetaType(QMetaType::QString));
}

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
