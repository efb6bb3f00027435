#include "core/db/sqlnative.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>

#include <dlfcn.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using SqlNative::boundAsNull;
using SqlNative::nativeHandle;
using SqlNative::Outcome;
using SqlNative::Want;

// The same on PostgreSQL: the hot statements run through libpq on the PGconn under QtSql, prepared
// once on the server (PQprepare) and run with their values sent apart from the text
// (PQexecPrepared), where QtSql's driver writes every value into an EXECUTE statement that the
// server parses anew each time. Values are sent and read back as QtSql's driver sends and reads
// them; a statement with a column this path does not read as the driver does (times, bytes) stays
// on QtSql's path.
struct PgStatement
{
    QByteArray name;     // the server's name of the prepared statement
    QByteArray text;     // the statement with $n for its placeholders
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

QMutex pgMutex; // guards the sessions' statements
QHash<QString, PgStatements> pgByConnection;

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
    decltype(&::PQexecParams) PQexecParams = nullptr;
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
        found.PQexecParams =
            reinterpret_cast<decltype(&::PQexecParams)>(dlsym(handle, "PQexecParams"));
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
                       found.PQdescribePrepared && found.PQerrorMessage && found.PQexecParams &&
                       found.PQexecPrepared && found.PQftype && found.PQgetisnull &&
                       found.PQgetlength && found.PQgetvalue && found.PQnfields &&
                       found.PQnparams && found.PQntuples && found.PQparamtype && found.PQprepare &&
                       found.PQresultErrorField && found.PQresultStatus && found.PQstatus &&
                       found.PQtransactionStatus;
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
// The types pgText() writes.
bool pgWritesType(int type)
{
    switch (type) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QDate:
        return true;
    default:
        return false;
    }
}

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
        QMutexLocker lock(&pgMutex);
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
    fresh->text = pgNumbered(statement, fresh->holders);
    const QByteArray &text = fresh->text;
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
    QMutexLocker lock(&pgMutex);
    PgStatements &session = pgByConnection[db.connectionName()];
    if (session.connection == connection && session.backend == backend)
        session.prepared.insert(statement, fresh);
    return fresh;
}

void forgetPgStatement(const QSqlDatabase &db, const QString &statement)
{
    QMutexLocker lock(&pgMutex);
    if (auto found = pgByConnection.find(db.connectionName()); found != pgByConnection.end())
        found->prepared.remove(statement);
}

constexpr auto kNoSuchStatement = "26000";

// Whether every value has a text form the server reads (the rest are left to QtSql): one of the
// types pgText() writes. Told by the type alone, as writing each value out only to find that it
// can be would double the work of every run.
bool pgTakesValues(const SqlValues &values)
{
    for (const auto &[placeholder, value] : values) {
        Q_UNUSED(placeholder);
        if (!boundAsNull(value) && !pgWritesType(value.typeId()))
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

SqlRowSource::SqlRowSource(PGresult *result, std::vector<int> types)
    : m_result(result), m_types(std::move(types))
{}

SqlRowSource::~SqlRowSource()
{
    pq().PQclear(m_result);
}

QVariantList SqlRowSource::row(int row, int columns) const
{
    QVariantList values(columns);
    QVariant *cells = values.data();
    for (int c = 0; c < columns; ++c)
        cells[c] = value(row, c);
    return values;
}

QVariant SqlRowSource::value(int row, int column) const
{
    std::optional<QByteArrayView> unshared;
    return pgValue(m_result, row, column, m_types[size_t(column)], unshared, nullptr);
}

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

// Runs the prepared statement with its values. Planned for these values, the text goes again,
// unnamed, with the types the prepared copy was described with, so that its values and columns
// read as the prepared one's.
PGresult *pgExecute(PGconn *connection, const PgStatement &held,
                    const std::vector<const char *> &pointers, Sql::Planning planning)
{
    const int count = int(pointers.size());
    if (planning == Sql::Planning::EachRun)
        return pq().PQexecParams(connection, held.text.constData(), count,
                                 held.parameterTypes.data(), pointers.data(), nullptr, nullptr, 0);
    return pq().PQexecPrepared(connection, held.name.constData(), count, pointers.data(), nullptr,
                               nullptr, 0);
}

} // namespace

namespace SqlNative {

std::optional<Result<Outcome>> runPostgres(const QSqlDatabase &db, const char *name,
                                           const QString &statement, const SqlValues &values,
                                           Want want, Sql::Planning planning)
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
        PGresult *result = pgExecute(connection, *held, pointers, planning);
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

// Left on the server: their session ends with the connection they are dropped for, and their
// names are never used again.
void dropPostgresStatements(const QString &connectionName)
{
    QMutexLocker lock(&pgMutex);
    pgByConnection.remove(connectionName);
}

void dropAllPostgresStatements()
{
    QMutexLocker lock(&pgMutex);
    pgByConnection.clear();
}

} // namespace SqlNative
