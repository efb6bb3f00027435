#pragma once

// The database's tables, created from the script of each engine (shipped as resources), and the
// per-connection work tables.

#include "core/db/dialect.h"
#include "core/result.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

namespace Schema {

QString script(Engine engine);
// A script's statements: each ends with ';' at the end of a line; comment lines are dropped.
QStringList statements(const QString &script);
// The number of characters a text column holds as the schema declares it (VARCHAR(10) gives 10),
// for the inputs that write it: SQLite does not enforce sizes. 0 for a column of any length and
// for a name the schema does not hold. Table and column match without case.
int columnSize(const QString &table, const QString &column);
// The refusal of a text longer than the `size` characters its field's column holds.
QString tooLongText(const QString &field, int size);
// That refusal for `text`, typed into the field `field`, when it is longer than `table`.`column`
// holds; empty when it fits (or the column takes any length).
QString lengthRefusal(const QString &table, const QString &column, const QString &text,
                      const QString &field);
// The identifiers an SQL text writes, string literals and comments left out, by their lower-case
// form: each spelling once, in the order of first appearance.
QHash<QString, QStringList> identifierSpellings(const QString &sql);
// The spellings under which the schema declares each name of its tables, views and columns
// ("Tax1" for "tax1"), by the lower-case form. PostgreSQL gives a result's names in lower case,
// so this is where a reader of a row finds the name the schema gave a column.
const QHash<QString, QStringList> &declaredSpellings();
// Creates every table, index and seed row in one transaction, stamped with the current version.
Status apply(const QSqlDatabase &db, Engine engine);
// Writes a new embedded database file (which must not hold tables yet) on a connection of its own.
Status createSqliteFile(const QString &path);
// The stock computation's work tables live per connection, so terminals never see each other's.
Status createWorkTables(const QSqlDatabase &db);

} // namespace Schema
