#pragma once

// Find-first by prefix over a list's whole result, not only the rows a grid has fetched.

#include "core/db/statement.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

// The first row, in the statement's unique order, whose `column` begins with `prefix`, compared
// exactly and with case, "%" and "_" being plain characters; nullopt when no row does. The
// database narrows by a range on the column in code point order (no LIKE), which an index on the
// column serves whatever the list's own order; the prefix is then checked again here. The row
// comes whole, as the statement gives it. `column` is a plain result column name.
Result<std::optional<QVariantList>> findFirstByPrefix(const QSqlDatabase &db,
                                                      const Statement &statement,
                                                      const QString &column, const QString &prefix);
