#pragma once

// The ordered upgrade steps of the database and the schema version they define. A database is
// of version N when it holds the first N steps; a new database made from the schema scripts holds
// them all and is stamped with currentVersion() (see Schema::apply). The version lives in SQLite's
// user_version and, on PostgreSQL, in the one row of SchemaVersion.
//
// Whether a step is already there is asked of the catalogue, never guessed from a failed
// statement: a locked, read-only or damaged file then shows its own error.

#include "core/db/dialect.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <span>

namespace SchemaSteps {

// What the catalogue must show for a step to count as present.
enum class Kind
{
    Table,
    Column, // every column named in `names` (comma-separated)
    Index,
    View,
    CodeCollation // PostgreSQL: `names` of `table` in the "C" collation; SQLite orders bytes anyway
};

struct Step
{
    const char *doneLabel;    // the memo line's head when the step ran
    const char *presentLabel; // the memo line's head when it was there, or failed
    Kind kind;
    const char *table;
    const char *names;
    // Statements of each engine, each ending with ';' at a line end; run in one transaction.
    // Empty where the engine has nothing to change.
    const char *sqlite;
    const char *postgres;
    // Runs on every run, also when the step was present, so an interrupted run is mended later.
    const char *repair = nullptr;
    const char *repairLabel = nullptr;
    // A unique index that rows already stored can keep out: the query lists each value held
    // more than once (the value as text, its row count). While such rows are there the step
    // fails, says which, and is tried again on every run; it does not hold back the version,
    // so the shop still opens its file.
    const char *duplicates = nullptr;
};

std::span<const Step> steps();
// The number of steps: the version of a database made by this build.
int currentVersion();

// Whether the catalogue shows the step; a failure is the error reading it.
Result<bool> isPresent(const QSqlDatabase &db, const Step &step);
// Runs the step's statements of the connection's engine in one transaction.
Status apply(const QSqlDatabase &db, const Step &step);
// Runs the step's repair; gives the number of rows it mended (0 when it has none).
Result<int> repair(const QSqlDatabase &db, const Step &step);

// The values that keep the step's unique index out, as a sentence; empty when there are none.
Result<QString> duplicatesText(const QSqlDatabase &db, const Step &step);
// What keeps unique indexes of the file out (duplicatesText() of each missing step with a
// duplicates query), one sentence a step; empty when nothing does.
QString keptOutNotice(const QSqlDatabase &db);

// Runs every step in order, each by itself: a present step is reported and left alone, a failed
// one is reported with its error and the run goes on. Then, when every step is there, stamps the
// current version (never lowering a newer one); a unique index kept out by duplicate rows does
// not hold the stamp back (but the run is not complete). `line` receives one memo line per step
// (two when a step's repair mends rows after it). Gives whether every step is there.
bool upgrade(const QSqlDatabase &db, const std::function<void(const QString &)> &line);
QString doneText(const char *label);
QString presentText(const char *label);
QString failedText(const char *label, const QString &error);

// The version the database is stamped with; 0 when it carries none.
Result<int> storedVersion(const QSqlDatabase &db);
// Writes the version; inside the caller's transaction when one is open.
Status stampVersion(const QSqlDatabase &db, int version);

// Refuses a database whose version this build cannot work on: an embedded file of an older
// version (which Harrowmend brings up to date) or any database of a newer one. `where` names it.
Status checkVersion(const QSqlDatabase &db, const QString &where);
QString olderText(const QString &where, int stored);
QString newerText(const QString &where, int stored);

} // namespace SchemaSteps
