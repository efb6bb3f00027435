#pragma once

// Writes a list to an .xlsx workbook as its grid shows it: every column that is shown or
// export-only, in column order, the titles in the first row, masked cells as "***", every number
// as a number cell (with the column's display format where it has one) and every date as a date
// cell, so a spreadsheet computes with them. A text longer than a cell holds (32,767 characters)
// is cut at that length and its row reported. Rows are read from the database and written one at a
// time (libxlsxwriter's constant-memory mode), so a long list costs no more memory than a short
// one. The workbook is written beside the target under a temporary name and renamed only when
// complete: a cancelled or failed export leaves no file, and an existing file is kept until then.

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// The save dialog's filter of an export, and the name it yields: ".xlsx" appended only when the
// chosen name does not end in it already (in any case).
QString xlsxFilter();
QString withXlsxSuffix(const QString &fileName);

struct XlsxExportOptions
{
    QString sheetName = QStringLiteral("Sheet1");
    // Called every `progressEvery` rows with the rows written and the total (-1 when unknown);
    // false cancels the export.
    std::function<bool(qlonglong written, qlonglong total)> progress;
    int progressEvery = 500;
    // Given the sheet's row numbers (from 1, the titles' row) whose texts were cut.
    QList<qlonglong> *cutRows = nullptr;
};

// The message that names the rows whose texts were cut ("" when none).
QString cutRowsText(const QList<qlonglong> &rows);

// The text of a failure that was a cancel: callers show nothing for it.
QString exportCancelledText();

// Exports the rows of `statement` under `columns` to `fileName` (taken as it is). Gives the
// number of data rows written.
Result<qlonglong> exportXlsx(const QSqlDatabase &db, const Statement &statement,
                             const GridColumns &columns, const QString &fileName,
                             const XlsxExportOptions &options = {});
