#include "core/goods/cataloguelock.h"

#include "core/helpers.h"

Status LockCatalogue(const QSqlDatabase &db)
{
    // The numbering lock of the name "base_table": an advisory transaction lock on PostgreSQL;
    // SQLite's write transaction holds the whole file already.
    return LockNumbering(db, QStringLiteral("base_table"));
}
