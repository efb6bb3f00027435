#include "backoffice/workbookimport.h"

#include "core/dateformats.h"
#include "core/db/transaction.h"
#include "core/rights.h"
#include "core/xlsx/xlsxpatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WorkbookImport {

Result<XlsxSheet> firstSheet(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return fail(QStringLiteral("The file %1 is an old Excel workbook (.xls); please save it "
                                   "as an .xlsx workbook and import that.")
                        .arg(QFileInfo(fileName).fileName()));
    return XlsxReader::readSheet(fileName, 0);
}

bool importedBefore(const XlsxSheet &sheet)
{
    return sheet.cell(kMarkerRow, kMarkerColumn) == markerText();
}

bool headerMatches(const XlsxSheet &sheet, const QList<int> &columns, const QStringList &titles,
                   const QList<int> &exact)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString text = sheet.cell(0, columns.at(i));
        const QString compared = exact.contains(columns.at(i)) ? text : text.trimmed();
        if (compared != titles.value(i))
            return false;
    }
    return true;
}

Result<XlsxSheet> openFor(const QSqlDatabase &db, const QString &loginUser, int right,
                          const QString &fileName, const QString &usedBeforeText)
{
    auto allowed = CheckRight(db, loginUser, right, QStringLiteral("C"));
    if (!allowed.ok())
        return fail(allowed);
    if (!allowed.value())
        return fail(permissionDeniedText(), ErrorKind::Refused);
    auto sheet = firstSheet(fileName);
    if (!sheet.ok())
        return sheet;
    if (importedBefore(sheet.value()))
        return fail(usedBeforeText, ErrorKind::Refused);
    return sheet;
}

Result<ImportCount> writeAll(const QSqlDatabase &db, const char *name, const QString &statement,
                             const QList<SqlValues> &rows, ImportCount count,
                             const QString &fileName)
{
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return fail(transaction.begun());
    for (const SqlValues &values : rows) {
        auto added = Sql::run(db, name, statement, values);
        if (!added.ok())
            return fail(added);
    }
    if (const Status committed = transaction.commit(); !committed.ok())
        return fail(committed);
    count.added = int(rows.size());
    auto renamed = markImported(fileName);
    if (!renamed.ok())
        return fail(renamed);
    count.renamed = renamed.value();
    return count;
}

std::optional<QDate> cellDate(const XlsxSheet &sheet, int row, int column)
{
    const QString text = sheet.cell(row, column).trimmed();
    if (text.isEmpty())
        return QDate();
    bool isNumber = false;
    const double serial = text.toDouble(&isNumber);
    // A number is a serial date whatever its display format says.
    if (isNumber) {
        if (serial < 1 || serial > 2958465)
            return std::nullopt;
        return QDate(1899, 12, 30).addDays(qint64(serial));
    }
    for (const QString &f : {DateFormats::fromLocale().ShortDateFmt, QStringLiteral("yyyy-MM-dd"),
                             QStringLiteral("yyyy-M-d")}) {
        const QDate date = QDate::fromString(text, f);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

Result<bool> markImported(const QString &fileName)
{
    const Status marked = XlsxPatcher::setText(fileName, kMarkerRow, kMarkerColumn, markerText());
    if (!marked.ok())
        return fail(marked);
    const QFileInfo info(fileName);
    const QString target =
        info.absoluteDir().filePath(QStringLiteral("Imported-") + info.fileName());
    return QFile::rename(fileName, target);
}

QString rowError(int row, const QString &what)
{
    return QStringLiteral("Row %1: %2").arg(row + 1).arg(what);
}

} // namespace WorkbookImport
