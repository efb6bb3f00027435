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
