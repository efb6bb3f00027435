#include "core/db/sql.h"

#include "core/db/dialect.h"

#include <QSqlDriver>
#include <QSqlError>

namespace {

Result<QSqlQuery> prepareAndRun(const QSqlDatabase &db, const char *name, const QString &statement,
                                const SqlValues &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // PostgreSQL cannot prepare DDL; a statement without values has nothing to bind anyway.
    if (values.isEmpty()) {
        if (!query.exec(statement))
            return fail(Sql::errorText(name, query));
        return query;
    }
    if (!query.prepare(statement))
        return fail(Sql::errorText(name, query));
    for (const auto &[placeholder, value] : values)
        query.bindValue(placeholder, value);
    if (!query.exec())
        return fail(Sql::errorText(name, query));
    return query;
}

} // namespace

namespace Sql {

QString errorText(const char *name, const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    if (detail.isEmpty())
        detail = QStringLiteral("the database did not say why");
    return QStringLiteral("The database refused %1: %2").arg(QString::fromLatin1(name), detail);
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
