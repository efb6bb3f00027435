#pragma once

// Find-first by prefix over a list's whole result, not only the rows a grid has fetched.

#include "core/db/statement.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The position (0-based, in the statement's order) of the first row whose `column` begins with
// `prefix`, compared exactly and with case, "%" and "_" being plain characters; nullopt when no
// row does. The database narrows by a range in code point order (no LIKE), the prefix is then
// checked again here. `column` is a plain result column name.
Result<std::optional<qlonglong>> findFirstByPrefix(const QSqlDatabase &db,
                                                   const Statement &statement,
                                                   const QString &column, const QString &prefix);
