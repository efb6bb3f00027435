#pragma once

// What the member and the price import share: the workbook's first sheet read a row at a time,
// the marker that says a workbook was imported before, cell values turned into dates, and the
// closing step that writes the marker into Z1 and renames the file to "Imported-" + its name.
// The rows are stored only together with a marked copy of the workbook: one that cannot be marked
// (a read-only folder) is refused with nothing stored, so it cannot be stored twice.

#include "core/db/sql.h"
#include "core/result.h"
#include "core/xlsx/xlsxpatcher.h"
#include "core/xlsx/xlsxreader.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

// What an import did: rows read (the count its message gives), added and skipped.
struct ImportCount
{
    int read = 0;
    int added = 0;
    int skipped = 0;
    bool renamed = true; // false: the marker is in, but "Imported-" + name was taken
};

namespace WorkbookImport {

inline QString markerText()
{
    return QStringLiteral("A123456");
}
constexpr int kMarkerRow = 0;
constexpr int kMarkerColumn = 25; // Z

// Called with the rows done and the total (-1 while it is not known) every few hundred rows;
// false cancels the import (nothing is stored then).
using ImportProgress = std::function<bool(qlonglong done, qlonglong total)>;
QString cancelledText();

// The first sheet, opened, with its first row read; a binary .xls workbook is refused with a
// request for .xlsx, as the marker cannot be written into one.
struct OpenedSheet
{
    std::unique_ptr<SheetRows> rows;
    XlsxRow header;
};
Result<OpenedSheet> firstSheet(const QString &fileName);
bool importedBefore(const XlsxRow &header);
// The first sheet for a user with `right`, refused with "Permission denied!" without it and
// with `usedBeforeText` when it carries the marker.
Result<OpenedSheet> openFor(const QSqlDatabase &db, const QString &loginUser, int right,
                            const QString &fileName, const QString &usedBeforeText);
// Whether cells of row 1 of `columns` read `titles`, each with blanks around removed except
// where `exact` holds its column.
bool headerMatches(const XlsxRow &header, const QList<int> &columns, const QStringList &titles,
                   const QList<int> &exact = {});
// A date cell: a serial number (days from 30 December 1899, any time of day dropped), a text
// in the user's short date format, or "yyyy-MM-dd". Null for an empty cell; nullopt when the
// text is no date.
std::optional<QDate> cellDate(const QString &cell);

// Writes the marker into Z1, then renames the file; false when the rename failed (the marker is
// in, so the import counts as done).
Result<bool> markImported(const QString &fileName);

// The marked copy of a workbook, made on a thread of its own from the moment this is made, while
// the caller reads and stores the rows on its connection's thread; that thread touches only
// files. Joined when destroyed, so no way out of an import leaves a copy half written; a copy
// not committed is removed.
class MarkingThread
{
public:
    explicit MarkingThread(QString fileName);
    ~MarkingThread();
    MarkingThread(const MarkingThread &) = delete;
    MarkingThread &operator=(const MarkingThread &) = delete;

    // Waits for the copy.
    Result<XlsxPatcher::MarkedCopy> &copy();
    const QString &fileName() const { return m_fileName; }

private:
    void join();

    QString m_fileName;
    std::optional<Result<XlsxPatcher::MarkedCopy>> m_copy;
    std::thread m_thread;
};

// Writes the `rows` checked rows (the values of row i given by `valuesOf`) with `statement` in one
// transaction, and commits only when `marking` made its copy too (a cancel, a failed row or a copy
// that cannot be made stores nothing and leaves the workbook as it was); then puts the marked copy
// in place and renames it. A copy that cannot be made is the error given, whatever else failed.
Result<ImportCount> writeAll(const QSqlDatabase &db, const char *name, const QString &statement,
                             qsizetype rows, const std::function<SqlValues(qsizetype)> &valuesOf,
                             ImportCount count, MarkingThread &marking,
                             const ImportProgress &progress = {});
// Rows between two calls of the progress.
constexpr int kProgressEvery = 500;

// "Row 3: ..." for a row error; rows count from 1 as the sheet shows them.
QString rowError(int row, const QString &what);

} // namespace WorkbookImport
