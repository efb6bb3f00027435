#pragma once

// Clearing groups of tables (trial data before a shop goes live) and compacting the database.
// Each group's statements run in one transaction, so a group is cleared whole or not at all.
// Rows are deleted, never truncated, so identities go on increasing (AUTOINCREMENT on SQLite,
// identity columns on PostgreSQL) and an open shift, a range of sale ids, still finds its sales.

#include "core/db/sql.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct ClearGroup
{
    const char *objectName;
    const char *caption;
    QList<SqlStatement> statements;
    const char *message;
};

namespace ClearDataTexts {
inline QString code()
{
    return QStringLiteral("7302");
}
inline QString codeTitle()
{
    return QStringLiteral("Sign code");
}
inline QString codePrompt()
{
    return QStringLiteral("Input the code");
}
inline QString optimizationSuccess()
{
    return QStringLiteral("Optimization success!");
}
inline QString optimizationMiss()
{
    return QStringLiteral("==Optimization Miss==");
}
} // namespace ClearDataTexts

class ClearData
{
public:
    static const QList<ClearGroup> &groups();

    // Runs the group's statements in one transaction.
    static Status clear(const QSqlDatabase &db, const ClearGroup &group);
    // Compacts the database in place: VACUUM on SQLite, VACUUM (ANALYZE) of the program's
    // tables on PostgreSQL. Never inside a transaction.
    static Status compact(const QSqlDatabase &db);
};
