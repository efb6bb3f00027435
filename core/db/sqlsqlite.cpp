#include "core/db/sqlnative.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using SqlNative::boundAsNull;
using SqlNative::nativeHandle;
using SqlNative::Outcome;
using SqlNative::Want;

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

QMutex nativeMutex; // guards the statements and each one's `busy`
QHash<QString, NativeStatements> nativeByConnection;

QSqlError sqliteError(sqlite3 *handle, const char *what)
{
    return QSqlError(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(handle)),
                     QSqlError::StatementError, QString::number(sqlite3_extended_errcode(handle)));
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
        QMutexLocker lock(&nativeMutex);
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
    SqlNative::freeStatementsAtExit();
    QMutexLocker lock(&nativeMutex);
    nativeByConnection[db.connectionName()].prepared.insert(statement, fresh);
    return fresh;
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

} // namespace

namespace SqlNative {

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
        QMutexLocker lock(&nativeMutex);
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

void sweepSqlite(const QSqlDatabase &db)
{
    NativeStatements orphan;
    {
        QMutexLocker lock(&nativeMutex);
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

void dropSqliteStatements(const QString &connectionName)
{
    NativeStatements dropped;
    QMutexLocker lock(&nativeMutex);
    dropped = nativeByConnection.take(connectionName);
    lock.unlock();
}

void dropAllSqliteStatements()
{
    QHash<QString, NativeStatements> dropped;
    QMutexLocker lock(&nativeMutex);
    dropped.swap(nativeByConnection);
    lock.unlock();
    for (auto entry = dropped.begin(); entry != dropped.end(); ++entry) {
        const QSqlDatabase db = QSqlDatabase::contains(entry.key())
                                    ? QSqlDatabase::database(entry.key(), false)
                                    : QSqlDatabase();
        const void *current = db.isOpen() ? nativeHandle(db) : nullptr;
        if (entry->handle != current)
            freeHandle(*entry);
    }
}

} // namespace SqlNative
