#pragma once

// The rows of a short result as records, so that a test names the field it checks instead of
// counting columns. A record finds a field whatever its case: PostgreSQL gives unquoted names in
// lower case ("inprice" for INprice).

#include "core/db/sql.h"
#include "core/db/statement.h"
#include "core/result.h"

#include <QList>
#include <QSqlRecord>
#include <QVariantList>

Result<QList<QSqlRecord>> records(const QSqlDatabase &db, const QString &statement,
                                  const SqlValues &values = {});

// Rows that a list read by position (a page, a seek from a boundary), named by the fields of
// `statement`'s result, so the test keeps reading them the way the list does:
//
//   auto rows = records(db, list, list.page(db, 0, 10));
//   QCOMPARE(rows->at(0).value("barcode").toString(), QString("690"));
Result<QList<QSqlRecord>> records(const QSqlDatabase &db, const Statement &statement,
                                  const Result<QList<QVariantList>> &rows);
Result<QList<QSqlRecord>> records(const QSqlDatabase &db, const Statement &statement,
                                  const Result<SqlRows> &rows);
