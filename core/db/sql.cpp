#include "core/db/sql.h"

#include "core/db/dialect.h"
#include "core/db/transaction.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>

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

Result<QSqlQuery> prepareAndRun(const QSqlDatabase &db, const char *name, const QString &statement,
                                const SqlValues &values)
{
    // Inside a transaction a fresh connection would run the rest of the work outside it.
    if (Transaction::depth(db) == 0) {
        if (auto reopened = Sql::reopenIfLost(db); !reopened)
            return fail(reopened.error());
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // PostgreSQL cannot prepare DDL; a statement without values has nothing to bind anyway.
    if (values.isEmpty()) {
        if (!query.exec(statement))
            return fail(Sql::failureText(db, name, query.lastError()));
        return query;
    }
    if (!query.prepare(statement))
        return fail(Sql::failureText(db, name, query.lastError()));
    for (const auto &[placeholder, value] : values)
        query.bindValue(placeholder, value);
    if (!query.exec())
        return fail(Sql::failureText(db, name, query.lastError()));
    return query;
}

} // namespace

namespace Sql {

QString errorText(const char *name, const QSqlQuery &query)
{
    return refusedText(name, query.lastError());
}

QString failureText(const QSqlDatabase &db, const char *name, const QSqlError &error)
{
    if (looksLost(db, error)) {
        QMutexLocker lock(&watchedMutex);
        if (auto found = watched.find(db.connectionName()); found != watched.end())
            found->lost = true;
        return connectionLostText();
    }
    return refusedText(name, error);
}

QString connectionLostText()
{
    return QStringLiteral("The connection to the database was lost; trying again.");
}

bool isConnectionLost(const QString &errorText)
{
    return errorText == connectionLostText();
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
    if (auto reopened = reopener(); !reopened) {
        QMutexLocker lock(&watchedMutex);
        if (auto found = watched.find(db.connectionName()); found != watched.end())
            found->lost = true;
        qWarning("%s:%d: reopening the database failed: %s", __FILE__, __LINE__,
                 qPrintable(reopened.error()));
        return fail(connectionLostText());
    }
    return {};
}

Result<QSqlQuery> exec(const QSqlDatabase &db, const char *name, const QString &statement,
                       const SqlValues &values)
{
    return prepareAndRun(db, name, statement, values);
}

Result<int> run(const QSqlDatabase &db, const char *name, const QString &statement,
                const SqlValues &values)
{
    auto query = prepareAndRun(db, name, statement, values);
    if (!query)
        return fail(query.error());
    return query.value().numRowsAffected();
}

Result<QVariant> scalar(const QSqlDatabase &db, const char *name, const QString &statement,
                        const SqlValues &values)
{
    auto query = prepareAndRun(db, name, statement, values);
    if (!query)
        return fail(query.error());
    if (!query.value().next())
        return QVariant();
    return query.value().value(0);
}

Result<qlonglong> insert(const QSqlDatabase &db, const char *name, const QString &statement,
                         const QString &idColumn, const SqlValues &values)
{
    const Dialect dialect = Dialect::of(db);
    const bool sqlite = dialect.isSqlite();
    auto query = prepareAndRun(db, name, statement + dialect.returningClause(idColumn), values);
    if (!query)
        return fail(query.error());
    QVariant id;
    if (sqlite)
        id = query.value().lastInsertId();
    else if (query.value().next())
        id = query.value().value(0);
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
