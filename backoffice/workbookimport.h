#pragma once

// What the member and the price import share: the workbook's first sheet, the marker that says a
// workbook was imported before, cell values turned into dates, and the closing step that writes
// the marker into Z1 and renames the file to "Imported-" + its name.

#include "core/db/sql.h"
#include "core/result.h"
#include "core/xlsx/xlsxreader.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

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

// The first sheet; a binary .xls workbook is refused with a request for .xlsx.
Result<XlsxSheet> firstSheet(const QString &fileName);
bool importedBefore(const XlsxSheet &sheet);
// The first sheet for a user with `right`, refused with "Permission denied!" without it and
// with `usedBeforeText` when it carries the marker.
Result<XlsxSheet> openFor(const QSqlDatabase &db, const QString &loginUser, int right,
                          const QString &fileName, const QString &usedBeforeText);
// Whether cells row 1 of `columns` read `titles`, each with blanks around removed except where
// `exact` holds its column.
bool headerMatches(const XlsxSheet &sheet, const QList<int> &columns, const QStringList &titles,
                   const QList<int> &exact = {});
// A date cell: a serial number (days from 30 December 1899, any time of day dropped), a text
// in the user's short date format, or "yyyy-MM-dd". Null for an empty cell; nullopt when the
// text is no date.
std::optional<QDate> cellDate(const XlsxSheet &sheet, int row, int column);

// Writes the marker into Z1, then renames the file; false when the rename failed (the marker is
// in, so the import counts as done).
Result<bool> markImported(const QString &fileName);

// Writes the checked rows with `statement` in one transaction (all or none), then marks the
// workbook and renames it.
Result<ImportCount> writeAll(const QSqlDatabase &db, const char *name, const QString &statement,
                             const QList<SqlValues> &rows, ImportCount count,
                             const QString &fileName);

// "Row 3: ..." for a row error; rows count from 1 as the sheet shows them.
QString rowError(int row, const QString &what);

} // namespace WorkbookImport
