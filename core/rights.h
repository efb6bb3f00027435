#pragma once

// Whether the logged-in user may use a command: user "1" may do everything; anyone else needs the
// Access row of that user and rights code with the flag of the mode. Read on every call, so a
// change in the rights editor counts at once.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

// "C" open or use, "N" new, "E" edit, "D" delete.
Result<bool> CheckRight(const QSqlDatabase &db, const QString &loginUser, int code,
                        const QString &mode);
