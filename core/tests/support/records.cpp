/*
 * Turns query results into QSqlRecords for tests. The first overload runs a statement and copies
 * each row's record. The other two run `statement` only to learn its fields, then name rows the
 * caller has already read, by position.
 */
#include "core/tests/support/records.h"

Result<QList<QSqlRecord>> records(const QSqlDatabase &db, const QString &statement,
                                  const SqlValues &values)
{
    auto query = Sql::exec(db, "test records", statement, values);
    if (!query.ok())
        return fail(query);
    QSqlQuery &rows = query.value();
    QList<QSqlRecord> read;
    while (rows.next())
        read.append(rows.record());
    return read;
}

Result<QList<QSqlRecord>> records(const QSqlDatabase &db, const Statement &statement,
                                  const Result<QList<QVariantList>> &rows)
{
    // An error from reading the rows is passed on before any query runs.
    if (!rows.ok())
        return fail(rows);
    auto query = statement.exec(db);
    if (!query.ok())
        return fail(query);
    // The executed query's record gives the field names even when no row is fetched.
    const QSqlRecord fields = query.value().record();
    QList<QSqlRecord> named;
    named.reserve(rows.value().size());
    for (const QVariantList &row : rows.value()) {
        // A single row whose length differs from the field count, say 3 values for 4 fields, fails
        // the whole list.
        if (row.size() != fields.count())
            return fail(QStringLiteral("a row of %1 values for the %2 fields of %3")
                            .arg(row.size())
                            .arg(fields.count())
                            .arg(QString::fromUtf8(statement.name())));
        QSqlRecord record = fields;
        for (int i = 0; i < fields.count(); ++i)
            record.setValue(i, row.at(i));
        named.append(record);
    }
    return named;
}

Result<QList<QSqlRecord>> records(const QSqlDatabase &db, const Statement &statement,
                                  const Result<SqlRows> &rows)
{
    if (!rows.ok())
        return fail(rows);
    // valuesOf turns the rows into value lists, and the overload above does the naming.
    return records(db, statement, Result<QList<QVariantList>>(valuesOf(rows.value())));
}
