#pragma once

// The runner's statement for a data model, which moves back and forth over the rows: prepared,
// bound and failing as every statement of core/db/sql.h does, but not forward-only. A value
// without a name binds to the placeholder at its position.

#include "core/db/sql.h"

namespace Sql {

Result<QSqlQuery> scrollable(const QSqlDatabase &db, const char *name, const QString &statement,
                             const SqlValues &values = {});
inline Result<QSqlQuery> scrollable(const QSqlDatabase &db, const SqlStatement &statement,
                                    const SqlValues &values = {})
{
    return scrollable(db, statement.name, statement.statement(), values);
}

} // namespace Sql
