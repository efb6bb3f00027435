#pragma once

// The rows of a short result as records, so that a test names the field it checks instead of
// counting columns. A record finds a field whatever its case: PostgreSQL gives unquoted names in
// lower case ("inprice" for INprice).

#include "core/db/sql.h"
#include "core/result.h"

#include <QList>
#include <QSqlRecord>

Result<QList<QSqlRecord>> records(const QSqlDatabase &db, const QString &statement,
                                  const SqlValues &values = {});
