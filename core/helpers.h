#pragma once

// Plain functions many windows share: the next document, stocktaking and sale numbers, one string
// of a settings file, a line of a log file, the category rows, and thin statement helpers.
// Every database access runs on the connection the caller passes.

#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlQueryModel;

// Serialises numbering under one series name (a table and prefix) until the caller's transaction
// ends, so two writers never read the same highest number. Outside a transaction it guards only
// the one read. The number helpers below take it themselves; a caller that numbers rows of its
// own (held bills, say) takes it before reading its highest number, inside the writing
// transaction.
Status LockNumbering(const QSqlDatabase &db, const QString &series);

// The next stocktaking sheet number: Prefix + four digits, one past the highest stored.
Result<QString> NextPanSn(const QSqlDatabase &db, const QString &prefix);
// The next stock document number of the type the two-letter prefix names ("PO" 1 ... "DS" 9).
Result<QString> NextInProductSn(const QSqlDatabase &db, const QString &prefix);
// The next sale number of today for Prefix ("SA" + terminal mark): Prefix + five digits, one past
// the highest of today's numbers that are Prefix and five characters, whatever Prefix's size.
// Called inside the sale's transaction, it keeps the number to that transaction until it ends.
Result<QString> NextSaleSeries(const QSqlDatabase &db, const QString &prefix, const QDate &today);
// The sale number that follows `series` (Prefix and five digits), without asking the database.
Result<QString> SaleSeriesAfter(const QString &series, const QString &prefix);
// The document type a number prefix stands for, 0 when it names none.
int DocTypeOfPrefix(const QString &prefix);

// One string of an ini file in the program folder; empty when the file or key is missing.
QString ReadIniStr(const QString &fileName, const QString &section, const QString &key);
Status WriteIniStr(const QString &fileName, const QString &section, const QString &key,
                   const QString &value);

// Appends Line and CR LF to a file in the program folder, creating it when missing.
Status AppendLog(const QString &fileName, const QString &line);

// What a node of the category tree carries.
struct TDataRec
{
    QString selfid;
    QString parentid;
    QString Nameinfo;
};
// The categories directly below a parent, ordered by id.
Result<QList<TDataRec>> KindChildren(const QSqlDatabase &db, const QString &parentId);

// Runs a statement whose named parameters take Values in order; fails with the driver's error.
Status RunSQL(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
// Opens a query or a model on a statement; false on any error.
bool OpenSQLQuery(const QSqlDatabase &db, QSqlQuery &query, const QString &statement,
                  const QVariantList &values = {});
bool OpenSQLDataSet(const QSqlDatabase &db, QSqlQueryModel &model, const QString &statement,
                    const QVariantList &values = {});
// Rows of a table whose key column equals the value; -1 when the statement fails or the table or
// column is not a plain name.
int CountRows(const QSqlDatabase &db, const QString &tableName, const QString &keyColumn,
              const QString &keyValue);
