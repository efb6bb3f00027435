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

#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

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
    // The placeholders of the last call and where they stand: a caller binds the same names
    // every time, so they are looked up once.
    QStringList boundNames;
    std::vector<int> boundIndexes;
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

// The same on PostgreSQL: the hot statements run through libpq on the PGconn under QtSql, prepared
// once on the server (PQprepare) and run with their values sent apart from the text
// (PQexecPrepared), where QtSql's driver writes every value into an EXECUTE statement that the
// server parses anew each time. Values are sent and read back as QtSql's driver sends and reads
// them; a statement with a column this path does not read as the driver does (times, bytes) stays
// on QtSql's path.
struct PgStatement
{
    QByteArray name;     // the server's name of the prepared statement
    QStringList holders; // the named placeholder of each $n, in order
    // The $n positions of each placeholder, made once: a statement of a few thousand values
    // would otherwise compare every value's name with every placeholder at each run.
    QHash<QString, QList<int>> positions;
    std::vector<Oid> parameterTypes;
    std::vector<int> columnTypes; // the QMetaType of each result column, as the driver maps it
    bool readable = true;         // every column read here as the driver reads it
};

// The statements of one session: a reopened connection is another backend, even where libpq
// gives it the same address.
struct PgStatements
{
    const void *connection = nullptr;
    int backend = 0;
    QHash<QString, std::shared_ptr<PgStatement>> prepared;
};

QHash<QString, PgStatements> pgByConnection; // guarded by statementsMutex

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
        // Left on the server: its session ends with the connection they are dropped for, and
        // their names are never used again.
        pgByConnection.remove(connectionName);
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
    pgByConnection.clear();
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
    HeldRows, // every row, made values when read where the engine's result can be kept
    NewId
};

struct Outcome
{
    QList<QVariantList> rows;
    SqlRows held; // Want::HeldRows on a path that keeps the result; else `rows` hold them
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

// What QtSql binds as NULL: besides an empty variant, a null text or bytes and an invalid date.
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

// SQLite copies the text into a buffer it keeps for the parameter, so a short text in plain ASCII
// goes in from the stack, without a QByteArray of its own.
int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    constexpr qsizetype kShort = 256;
    if (text.size() <= kShort) {
        char bytes[kShort];
        const auto *units = text.utf16();
        bool ascii = true;
        for (qsizetype i = 0; ascii && i < text.size(); ++i) {
            ascii = units[i] < 0x80;
            bytes[i] = char(units[i]);
        }
        if (ascii)
            return sqlite3_bind_text(statement, index, bytes, int(text.size()), SQLITE_TRANSIENT);
    }
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()),
                             SQLITE_TRANSIENT);
}

// As QtSql's SQLite driver binds a value.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (boundAsNull(value))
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
    case QMetaType::QString:
        return bindText(statement, index, *static_cast<const QString *>(value.constData()));
    default:
        return bindText(statement, index, value.toString());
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

// libpq as the PostgreSQL driver loaded it. The programs do not link it themselves, so that one
// working on the embedded database never loads it; this path is only taken on a connection of that
// driver, which has it loaded.
struct LibPq
{
    decltype(&::PQbackendPID) PQbackendPID = nullptr;
    decltype(&::PQclear) PQclear = nullptr;
    decltype(&::PQcmdTuples) PQcmdTuples = nullptr;
    decltype(&::PQdescribePrepared) PQdescribePrepared = nullptr;
    decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
    decltype(&::PQexecPrepared) PQexecPrepared = nullptr;
    decltype(&::PQftype) PQftype = nullptr;
    decltype(&::PQgetisnull) PQgetisnull = nullptr;
    decltype(&::PQgetlength) PQgetlength = nullptr;
    decltype(&::PQgetvalue) PQgetvalue = nullptr;
    decltype(&::PQnfields) PQnfields = nullptr;
    decltype(&::PQnparams) PQnparams = nullptr;
    decltype(&::PQntuples) PQntuples = nullptr;
    decltype(&::PQparamtype) PQparamtype = nullptr;
    decltype(&::PQprepare) PQprepare = nullptr;
    decltype(&::PQresultErrorField) PQresultErrorField = nullptr;
    decltype(&::PQresultStatus) PQresultStatus = nullptr;
    decltype(&::PQstatus) PQstatus = nullptr;
    decltype(&::PQtransactionStatus) PQtransactionStatus = nullptr;
    bool loaded = false;
};

const LibPq &pq()
{
    static const LibPq library = [] {
        LibPq found;
        void *handle = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            return found;
        found.PQbackendPID =
            reinterpret_cast<decltype(&::PQbackendPID)>(dlsym(handle, "PQbackendPID"));
        found.PQclear = reinterpret_cast<decltype(&::PQclear)>(dlsym(handle, "PQclear"));
        found.PQcmdTuples =
            reinterpret_cast<decltype(&::PQcmdTuples)>(dlsym(handle, "PQcmdTuples"));
        found.PQdescribePrepared =
            reinterpret_cast<decltype(&::PQdescribePrepared)>(dlsym(handle, "PQdescribePrepared"));
        found.PQerrorMessage =
            reinterpret_cast<decltype(&::PQerrorMessage)>(dlsym(handle, "PQerrorMessage"));
        found.PQexecPrepared =
            reinterpret_cast<decltype(&::PQexecPrepared)>(dlsym(handle, "PQexecPrepared"));
        found.PQftype = reinterpret_cast<decltype(&::PQftype)>(dlsym(handle, "PQftype"));
        found.PQgetisnull =
            reinterpret_cast<decltype(&::PQgetisnull)>(dlsym(handle, "PQgetisnull"));
        found.PQgetlength =
            reinterpret_cast<decltype(&::PQgetlength)>(dlsym(handle, "PQgetlength"));
        found.PQgetvalue = reinterpret_cast<decltype(&::PQgetvalue)>(dlsym(handle, "PQgetvalue"));
        found.PQnfields = reinterpret_cast<decltype(&::PQnfields)>(dlsym(handle, "PQnfields"));
        found.PQnparams = reinterpret_cast<decltype(&::PQnparams)>(dlsym(handle, "PQnparams"));
        found.PQntuples = reinterpret_cast<decltype(&::PQntuples)>(dlsym(handle, "PQntuples"));
        found.PQparamtype =
            reinterpret_cast<decltype(&::PQparamtype)>(dlsym(handle, "PQparamtype"));
        found.PQprepare = reinterpret_cast<decltype(&::PQprepare)>(dlsym(handle, "PQprepare"));
        found.PQresultErrorField =
            reinterpret_cast<decltype(&::PQresultErrorField)>(dlsym(handle, "PQresultErrorField"));
        found.PQresultStatus =
            reinterpret_cast<decltype(&::PQresultStatus)>(dlsym(handle, "PQresultStatus"));
        found.PQstatus = reinterpret_cast<decltype(&::PQstatus)>(dlsym(handle, "PQstatus"));
        found.PQtransactionStatus = reinterpret_cast<decltype(&::PQtransactionStatus)>(
            dlsym(handle, "PQtransactionStatus"));
        found.loaded = found.PQbackendPID && found.PQclear && found.PQcmdTuples &&
                       found.PQdescribePrepared && found.PQerrorMessage && found.PQexecPrepared &&
                       found.PQftype && found.PQgetisnull && found.PQgetlength &&
                       found.PQgetvalue && found.PQnfields && found.PQnparams && found.PQntuples &&
                       found.PQparamtype && found.PQprepare && found.PQresultErrorField &&
                       found.PQresultStatus && found.PQstatus && found.PQtransactionStatus;
        return found;
    }();
    return library;
}

// PostgreSQL's type oids (pg_type.dat) that the driver reads other than as text.
enum PgType : Oid
{
    PgBool = 16,
    PgBytea = 17,
    PgInt8 = 20,
    PgInt2 = 21,
    PgInt4 = 23,
    PgRegproc = 24,
    PgOid = 26,
    PgXid = 28,
    PgCid = 29,
    PgFloat4 = 700,
    PgFloat8 = 701,
    PgDate = 1082,
    PgTime = 1083,
    PgTimestamp = 1114,
    PgTimestampTz = 1184,
    PgTimeTz = 1266,
    PgNumeric = 1700,
};

// The QMetaType the driver gives a column of this type; Void for one read here otherwise.
int pgColumnType(Oid type)
{
    switch (type) {
    case PgBool:
        return QMetaType::Bool;
    case PgInt8:
        return QMetaType::LongLong;
    case PgInt2:
    case PgInt4:
    case PgOid:
    case PgRegproc:
    case PgXid:
    case PgCid:
        return QMetaType::Int;
    case PgNumeric:
    case PgFloat4:
    case PgFloat8:
        return QMetaType::Double;
    case PgDate:
        return QMetaType::QDate;
    case PgTime:
    case PgTimeTz:
    case PgTimestamp:
    case PgTimestampTz:
    case PgBytea:
        return QMetaType::Void;
    default:
        return QMetaType::QString;
    }
}

bool isPgInteger(Oid type)
{
    return type == PgInt2 || type == PgInt4 || type == PgInt8;
}

// A column value as the driver reads it from its text. A text equal to `aboveText`, the text of
// `above` (the same column's value in the row before), is that value shared; `aboveText` becomes
// this value's text, or empty when it is none.
QVariant pgValue(const PGresult *result, int row, int column, int type,
                 std::optional<QByteArrayView> &aboveText, const QVariant *above)
{
    const int length = pq().PQgetlength(result, row, column);
    if (length == 0 && pq().PQgetisnull(result, row, column)) {
        aboveText.reset();
        return QVariant(QMetaType(type));
    }
    const char *text = pq().PQgetvalue(result, row, column);
    if (type == QMetaType::QString) {
        const QByteArrayView own(text, length);
        const bool same = above && aboveText && *aboveText == own;
        aboveText = own;
        return same ? *above : QVariant(QString::fromUtf8(own));
    }
    switch (type) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::Int:
        return QVariant(int(std::strtol(text, nullptr, 10)));
    case QMetaType::LongLong: {
        const QByteArray digits = QByteArray::fromRawData(text, length);
        if (text[0] == '-')
            return QVariant(digits.toLongLong());
        return QVariant(digits.toULongLong());
    }
    case QMetaType::Double: {
        if (qstricmp(text, "NaN") == 0)
            return QVariant(qQNaN());
        if (qstricmp(text, "Infinity") == 0)
            return QVariant(qInf());
        if (qstricmp(text, "-Infinity") == 0)
            return QVariant(-qInf());
        // Correctly rounded, as the driver's own reading is, without its slower general path;
        // a text the quick reading does not take whole goes that way after all.
        double number = 0;
        const auto [end, error] = std::from_chars(text, text + length, number);
        if (error == std::errc() && end == text + length)
            return QVariant(number);
        bool ok = false;
        number = QByteArray::fromRawData(text, length).toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// The text of a value as the driver writes it into the statement; false for a value whose text
// this path does not write as the driver does.
bool pgText(const QVariant &value, Oid parameterType, QByteArray &text)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        text = static_cast<const QString *>(value.constData())->toUtf8();
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        text = QByteArray::number(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        text = QByteArray::number(value.toULongLong());
        return true;
    case QMetaType::Bool:
        text = value.toBool() ? "true" : "false";
        return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (qIsInf(number)) {
            text = number < 0 ? "-Infinity" : "Infinity";
            return true;
        }
        // The driver writes a number that the server rounds to the integer column.
        if (isPgInteger(parameterType) && std::isfinite(number) && std::fabs(number) < 9.0e18) {
            text = QByteArray::number(qlonglong(std::llround(number)));
            return true;
        }
        text = value.toString().toLatin1();
        return true;
    }
    case QMetaType::QDate:
        text = static_cast<const QDate *>(value.constData())->toString(Qt::ISODate).toLatin1();
        return true;
    default:
        return false;
    }
}

// As the driver words a failure: its message, then the SQLSTATE in parentheses.
QSqlError pgError(PGconn *connection, const PGresult *result, const char *what)
{
    QString message = QString::fromUtf8(pq().PQerrorMessage(connection));
    QString code;
    if (result) {
        code = QString::fromLatin1(pq().PQresultErrorField(result, PG_DIAG_SQLSTATE));
        message += QStringLiteral("(%1)").arg(code);
    }
    // A session libpq has given up on is a lost connection, whatever its last words were.
    if (pq().PQstatus(connection) == CONNECTION_BAD)
        message = QStringLiteral("no connection to the server: ") + message;
    return QSqlError(QStringLiteral("QPSQL: ") + QLatin1String(what), message,
                     QSqlError::StatementError, code);
}

// The text with QtSql's named placeholders as PostgreSQL's numbered ones, each occurrence a
// number of its own, found as QtSql finds them (outside quotes, not after a second colon).
QByteArray pgNumbered(const QString &text, QStringList &holders)
{
    const auto isNameChar = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_';
    };
    QString numbered;
    numbered.reserve(text.size() + 16);
    QChar closingQuote;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (!closingQuote.isNull()) {
            if (c == closingQuote)
                closingQuote = QChar();
            numbered += c;
            ++i;
        } else if (c == u':' && (i == 0 || text.at(i - 1) != u':') && i + 1 < n &&
                   isNameChar(text.at(i + 1))) {
            qsizetype end = i + 2;
            while (end < n && isNameChar(text.at(end)))
                ++end;
            holders.append(text.mid(i, end - i));
            numbered += u'$' + QString::number(holders.size());
            i = end;
        } else {
            if (c == u'\'' || c == u'"')
                closingQuote = c;
            numbered += c;
            ++i;
        }
    }
    return numbered.toUtf8();
}

// The session's prepared statement for this text, prepared (and described) now when it is not.
Result<std::shared_ptr<PgStatement>> pgStatement(const QSqlDatabase &db, PGconn *connection,
                                                 const char *name, const QString &statement)
{
    const int backend = pq().PQbackendPID(connection);
    {
        QMutexLocker lock(&statementsMutex);
        PgStatements &session = pgByConnection[db.connectionName()];
        if (session.connection != connection || session.backend != backend) {
            session.prepared.clear();
            session.connection = connection;
            session.backend = backend;
        }
        if (auto found = session.prepared.constFind(statement); found != session.prepared.cend())
            return *found;
    }
    static std::atomic<qulonglong> serial{0};
    auto fresh = std::make_shared<PgStatement>();
    fresh->name = "shop_stmt_" + QByteArray::number(++serial);
    const QByteArray text = pgNumbered(statement, fresh->holders);
    fresh->positions.reserve(fresh->holders.size());
    for (qsizetype p = 0; p < fresh->holders.size(); ++p)
        fresh->positions[fresh->holders.at(p)].append(int(p));
    PGresult *prepared = pq().PQprepare(connection, fresh->name.constData(), text.constData(),
                                        int(fresh->holders.size()), nullptr);
    if (pq().PQresultStatus(prepared) != PGRES_COMMAND_OK) {
        const QSqlError error = pgError(connection, prepared, "Unable to prepare statement");
        pq().PQclear(prepared);
        return Sql::failure(db, name, error);
    }
    pq().PQclear(prepared);
    PGresult *described = pq().PQdescribePrepared(connection, fresh->name.constData());
    if (pq().PQresultStatus(described) != PGRES_COMMAND_OK) {
        const QSqlError error = pgError(connection, described, "Unable to prepare statement");
        pq().PQclear(described);
        return Sql::failure(db, name, error);
    }
    for (int p = 0; p < pq().PQnparams(described); ++p)
        fresh->parameterTypes.push_back(pq().PQparamtype(described, p));
    for (int c = 0; c < pq().PQnfields(described); ++c) {
        const int type = pgColumnType(pq().PQftype(described, c));
        fresh->readable = fresh->readable && type != QMetaType::Void;
        fresh->columnTypes.push_back(type);
    }
    pq().PQclear(described);
    QMutexLocker lock(&statementsMutex);
    PgStatements &session = pgByConnection[db.connectionName()];
    if (session.connection == connection && session.backend == backend)
        session.prepared.insert(statement, fresh);
    return fresh;
}

void forgetPgStatement(const QSqlDatabase &db, const QString &statement)
{
    QMutexLocker lock(&statementsMutex);
    if (auto found = pgByConnection.find(db.connectionName()); found != pgByConnection.end())
        found->prepared.remove(statement);
}

constexpr auto kNoSuchStatement = "26000";

// Whether every value has a text form the server reads (the rest are left to QtSql).
bool pgTakesValues(const SqlValues &values)
{
    for (const auto &[placeholder, value] : values) {
        Q_UNUSED(placeholder);
        QByteArray ignored;
        if (!boundAsNull(value) && value.typeId() != QMetaType::QString &&
            !pgText(value, 0, ignored))
            return false;
    }
    return true;
}

// Fills the parameters' texts and the pointers to them (null for a null value) in the
// statement's order; false when a value has no text of the parameter's type.
bool pgParameters(const PgStatement &held, const SqlValues &values, std::vector<QByteArray> &texts,
                  std::vector<const char *> &pointers)
{
    const auto fill = [&](int p, const QVariant &value) {
        if (boundAsNull(value)) {
            pointers[size_t(p)] = nullptr;
            return true;
        }
        const Oid type =
            size_t(p) < held.parameterTypes.size() ? held.parameterTypes[size_t(p)] : Oid(0);
        if (!pgText(value, type, texts[size_t(p)]))
            return false;
        pointers[size_t(p)] = texts[size_t(p)].constData();
        return true;
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto &[placeholder, value] = values[i];
        if (placeholder.isEmpty()) {
            if (i < held.holders.size() && !fill(int(i), value))
                return false;
            continue;
        }
        const auto found = held.positions.constFind(placeholder);
        if (found == held.positions.cend())
            continue;
        for (int p : *found) {
            if (!fill(p, value))
                return false;
        }
    }
    return true;
}

// What a statement that ran returned: the rows wanted, the rows changed and the new id.
Outcome pgOutcome(PGresult *result, const PgStatement &held, Want want)
{
    Outcome outcome;
    const int rows = pq().PQntuples(result);
    const int columns = std::min(pq().PQnfields(result), int(held.columnTypes.size()));
    const int wanted = want == Want::Rows ? rows : std::min(rows, 1);
    outcome.rows.reserve(wanted);
    // A text the row above had in the same column is shared, not decoded again: lists repeat
    // their units, kinds and dates down a page. `above` is empty where that cell was no text.
    std::vector<std::optional<QByteArrayView>> above(static_cast<size_t>(columns));
    for (int r = 0; r < wanted; ++r) {
        QVariantList row(columns);
        QVariant *cells = row.data();
        for (int c = 0; c < columns; ++c) {
            const int type = held.columnTypes[size_t(c)];
            cells[c] = pgValue(result, r, c, type, above[size_t(c)],
                               r > 0 ? &outcome.rows.constLast().at(c) : nullptr);
        }
        outcome.rows.append(std::move(row));
    }
    outcome.changes = std::atoi(pq().PQcmdTuples(result));
    if (want == Want::NewId && !outcome.rows.isEmpty() && !outcome.rows.constFirst().isEmpty())
        outcome.newId = outcome.rows.constFirst().constFirst().toLongLong();
    return outcome;
}

} // namespace

// A PostgreSQL result kept whole, its rows made values one at a time when they are read.
class SqlRowSource
{
public:
    SqlRowSource(PGresult *result, std::vector<int> types)
        : m_result(result), m_types(std::move(types))
    {}
    SqlRowSource(const SqlRowSource &) = delete;
    SqlRowSource &operator=(const SqlRowSource &) = delete;
    ~SqlRowSource() { pq().PQclear(m_result); }

    // The first `columns` values of row `row`, or one value of it, as the runner reads them.
    QVariantList row(int row, int columns) const
    {
        QVariantList values(columns);
        QVariant *cells = values.data();
        for (int c = 0; c < columns; ++c)
            cells[c] = value(row, c);
        return values;
    }
    QVariant value(int row, int column) const
    {
        std::optional<QByteArrayView> unshared;
        return pgValue(m_result, row, column, m_types[size_t(column)], unshared, nullptr);
    }

private:
    PGresult *m_result;
    std::vector<int> m_types;
};

namespace {

// The rows of a result that the rows then keep, made values only when they are read.
Outcome pgHeld(PGresult *result, const PgStatement &held)
{
    Outcome outcome;
    const int rows = pq().PQntuples(result);
    const int columns = std::min(pq().PQnfields(result), int(held.columnTypes.size()));
    outcome.changes = std::atoi(pq().PQcmdTuples(result));
    auto source = std::make_shared<const SqlRowSource>(
        result, std::vector<int>(held.columnTypes.begin(), held.columnTypes.begin() + columns));
    outcome.held.reserve(rows);
    for (int r = 0; r < rows; ++r)
        outcome.held.append(SqlRow(source, r, columns));
    return outcome;
}

// What a statement that ran gave, its result freed or, for held rows, kept by them.
Outcome pgFinished(PGresult *result, const PgStatement &held, Want want)
{
    if (want == Want::HeldRows)
        return pgHeld(result, held);
    Outcome outcome = pgOutcome(result, held, want);
    pq().PQclear(result);
    return outcome;
}

std::optional<Result<Outcome>> runPostgres(const QSqlDatabase &db, const char *name,
                                           const QString &statement, const SqlValues &values,
                                           Want want)
{
    if (!pq().loaded)
        return std::nullopt;
    auto *connection = static_cast<PGconn *>(const_cast<void *>(nativeHandle(db)));
    // A query of QtSql's that is still being read holds the session; QtSql then runs this one.
    if (!connection || pq().PQstatus(connection) != CONNECTION_OK ||
        pq().PQtransactionStatus(connection) == PQTRANS_ACTIVE)
        return std::nullopt;
    if (!pgTakesValues(values))
        return std::nullopt;
    for (int attempt = 0;; ++attempt) {
        auto prepared = pgStatement(db, connection, name, statement);
        if (!prepared.ok())
            return Result<Outcome>(fail(prepared));
        const std::shared_ptr<PgStatement> held = prepared.value();
        if (!held->readable)
            return std::nullopt;
        const qsizetype count = held->holders.size();
        std::vector<QByteArray> texts(static_cast<size_t>(count));
        std::vector<const char *> pointers(size_t(count), nullptr);
        if (!pgParameters(*held, values, texts, pointers))
            return std::nullopt;
        PGresult *result = pq().PQexecPrepared(connection, held->name.constData(), int(count),
                                               pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = pq().PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const char *state =
                result ? pq().PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            // Freed behind the runner's back (DEALLOCATE): prepared again once, where a failed
            // statement has not spoilt a transaction.
            if (attempt == 0 && state && qstrcmp(state, kNoSuchStatement) == 0 &&
                pq().PQtransactionStatus(connection) == PQTRANS_IDLE) {
                pq().PQclear(result);
                forgetPgStatement(db, statement);
                continue;
            }
            const QSqlError error = pgError(connection, result, "Unable to create query");
            pq().PQclear(result);
            if (pq().PQstatus(connection) == CONNECTION_BAD)
                forgetPgStatement(db, statement);
            return Result<Outcome>(Sql::failure(db, name, error));
        }
        return Result<Outcome>(pgFinished(result, *held, want));
    }
}

// The statement's parameter index of each value, found again when the values' names are not
// those of the last run.
void matchBoundNames(NativeStatement &held, const SqlValues &values)
{
    bool sameNames = held.boundNames.size() == values.size();
    for (qsizetype i = 0; sameNames && i < values.size(); ++i)
        sameNames = held.boundNames[i] == values[i].first;
    if (sameNames)
        return;
    held.boundNames.clear();
    held.boundIndexes.clear();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &placeholder = values[i].first;
        held.boundNames.append(placeholder);
        held.boundIndexes.push_back(
            placeholder.isEmpty()
                ? int(i) + 1
                : sqlite3_bind_parameter_index(held.statement, placeholder.toUtf8().constData()));
    }
}

std::optional<Result<Outcome>> runSqlite(const QSqlDatabase &db, const char *name,
                                         const QString &statement, const SqlValues &values,
                                         Want want)
{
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
    matchBoundNames(*held, values);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int index = held->boundIndexes[size_t(i)];
        // A value the statement has no placeholder for is left out, as QtSql leaves it.
        if (index == 0)
            continue;
        if (bindValue(s, index, values[i].second) != SQLITE_OK) {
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
        if (want == Want::Rows || want == Want::HeldRows ||
            (want == Want::FirstValue && outcome.rows.isEmpty())) {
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

// Runs the statement through the engine's own interface when the connection takes that path;
// nothing when it does not.
std::optional<Result<Outcome>> runNative(const QSqlDatabase &db, const char *name,
                                         const QString &statement, const SqlValues &values,
                                         Want want)
{
    if (values.isEmpty() || !db.isOpen() || !isWatched(db))
        return std::nullopt;
    if (Dialect::of(db).isSqlite())
        return runSqlite(db, name, statement, values, want);
    return runPostgres(db, name, statement, values, want);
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
    if (column < 0 || column >= size())
        return {};
    return m_source ? m_source->value(m_row, int(column)) : m_values.at(column);
}

void SqlRow::dropLast()
{
    if (m_source)
        m_columns = std::max(0, m_columns - 1);
    else if (!m_values.isEmpty())
        m_values.removeLast();
}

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
        [](QSqlQuery &query) -> Result<QList<QVariantList>> { return readAll(query); }, Want::Rows,
        [](Outcome &outcome) -> Result<QList<QVariantList>> { return std::move(outcome.rows); });
}

Result<SqlRows> heldRows(const QSqlDatabase &db, const char *name, const QString &statement,
                         const SqlValues &values)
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
        });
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
