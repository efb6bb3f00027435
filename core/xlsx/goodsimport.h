#pragma once

// The goods import: items appended to base_table from a workbook laid out like the goods list
// (sixteen fixed titles in row 1, one item per row below). A barcode the catalogue already holds
// is left alone, as is a row without a barcode; all rows go in one transaction, so a row that a
// column cannot take leaves the catalogue as it was.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct GoodsImportCount
{
    int rows = 0;    // data rows read, skipped ones included
    int added = 0;   // items appended
    int skipped = 0; // rows left alone: barcode known or empty
};

namespace GoodsImportTexts {
inline QString wrongFormat()
{
    return QStringLiteral("Error: Data format is Wrong!");
}
inline QString otherWrong(int row)
{
    return QStringLiteral("Other Wrong!  At Count: %1.").arg(row);
}
// The line under otherWrong() when the database could not take the items: why, and that the
// import left the catalogue as it was.
inline QString notStored(const QString &why)
{
    return QStringLiteral("The items could not be stored, so none of them was added: %1").arg(why);
}
QString succeeded(const GoodsImportCount &count);
inline QString fileUsed()
{
    return QStringLiteral("File be used!,but it is Succeed!");
}
inline QString cancelled()
{
    return QStringLiteral("The import was cancelled; nothing was added.");
}
} // namespace GoodsImportTexts

class GoodsImport
{
public:
    // Row 1 of the workbook, compared after trimming blanks.
    static const QStringList &titles();

    // Called with the rows read so far every few hundred rows; false cancels the import.
    using ImportProgress = std::function<bool(qlonglong rows)>;
    // Reads the first worksheet of the workbook (.xlsx, or an old .xls) and appends its new
    // items. A failure's error is the message to show: a wrong title row, or the row count at the
    // row that failed (with why the workbook could not be read, where that was the failure).
    static Result<GoodsImportCount> importFile(const QSqlDatabase &db, const QString &fileName,
                                               const ImportProgress &progress = {});
    // Marks an imported workbook by putting "Import-" before its file name, in its folder.
    static Status markImported(const QString &fileName);
    static QString importedName(const QString &fileName);
};
