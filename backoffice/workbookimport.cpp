/*
 * Opens an import workbook's first sheet after a rights check and a check for the import marker,
 * compares its header, turns cells into dates and row errors, and stores the checked rows. A
 * MarkingThread starts making the marked copy as soon as it is constructed. writeAll waits on it
 * through copy() and commits the transaction only when that copy was made. After the commit it
 * puts the marked copy in place and renames the file with the "Imported-" prefix; a failed rename
 * only clears ImportCount::renamed.
 */
#include "backoffice/workbookimport.h"

#include "core/dateformats.h"
#include "core/db/transaction.h"
#include "core/rights.h"
#include "core/xlsx/xlsxpatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WorkbookImport {

QString cancelledText()
{
    return QStringLiteral("The import was cancelled; nothing was stored.");
}

Result<OpenedSheet> firstSheet(const QString &fileName)
{
    if (XlsxReader::isOldFormat(fileName))
        return fail(QStringLiteral("The file %1 is an old Excel workbook (.xls); please save it "
                                   "as an .xlsx workbook and import that.")
                        .arg(QFileInfo(fileName).fileName()));
    auto opened = SheetRows::open(fileName, 0);
    if (!opened.ok())
        return fail(opened.error());
    OpenedSheet sheet{std::move(opened.value()), {}};
    // An empty sheet is not an error: next() returns false without failed(), so the sheet comes
    // back with an empty header.
    if (!sheet.rows->next(sheet.header) && sheet.rows->failed())
        return fail(sheet.rows->error());
    return sheet;
}

bool importedBefore(const XlsxRow &header)
{
    return header.text(kMarkerColumn) == markerText();
}

bool headerMatches(const XlsxRow &header, const QList<int> &columns, const QStringList &titles,
                   const QList<int> &exact)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString text = header.text(columns.at(i));
        // Example: with columns {0, 2} and exact {2}, a cell " Name " in column 0 matches "Name",
        // while column 2 must match its title character for character; titles.value(i) gives an
        // empty string past the end of titles, and an empty column list matches any header.
        const QString compared = exact.contains(columns.at(i)) ? text : text.trimmed();
        if (compared != titles.value(i))
            return false;
    }
    return true;
}

Result<OpenedSheet> openFor(const QSqlDatabase &db, const QString &loginUser, int right,
                            const QString &fileName, const QString &usedBeforeText)
{
    // The right is checked before the file is touched; an error from the check is passed through,
    // while a plain false becomes ErrorKind::Refused.
    auto allowed = CheckRight(db, loginUser, right, QStringLiteral("C"));
    if (!allowed.ok())
        return fail(allowed);
    if (!allowed.value())
        return fail(permissionDeniedText(), ErrorKind::Refused);
    auto sheet = firstSheet(fileName);
    if (!sheet.ok())
        return sheet;
    if (importedBefore(sheet.value().header))
        return fail(usedBeforeText, ErrorKind::Refused);
    return sheet;
}

MarkingThread::MarkingThread(QString fileName) : m_fileName(std::move(fileName))
{
    // m_fileName is set before the thread starts, and the thread writes only m_copy, which copy()
    // reads only after join().
    m_thread = std::thread([this] {
        m_copy.emplace(XlsxPatcher::prepare(m_fileName, kMarkerRow, kMarkerColumn, markerText()));
    });
}

MarkingThread::~MarkingThread()
{
    join();
}

Result<XlsxPatcher::MarkedCopy> &MarkingThread::copy()
{
    join();
    return *m_copy;
}

void MarkingThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

Result<ImportCount> writeAll(const QSqlDatabase &db, const char *name, const QString &statement,
                             qsizetype rows, const std::function<SqlValues(qsizetype)> &valuesOf,
                             ImportCount count, MarkingThread &marking,
                             const ImportProgress &progress)
{
    // A workbook that cannot be marked is refused in the copy's words, whatever else went wrong
    // meanwhile: nothing is stored either way.
    const auto refused = [&marking](const Failure &failure) -> Result<ImportCount> {
        // Waits for the copy; a copy that failed gives its own error in place of the failure
        // passed in.
        if (const auto &marked = marking.copy(); !marked.ok())
            return fail(marked.error());
        return failure;
    };
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return refused(fail(transaction.begun()));
    for (qsizetype i = 0; i < rows; ++i) {
        auto added = Sql::run(db, name, statement, valuesOf(i));
        if (!added.ok())
            return refused(fail(added));
        // With kProgressEvery at 500 and 1,200 rows, progress is called at 500 and 1,000 only; the
        // last 200 rows are written without a call.
        if (progress && (i + 1) % kProgressEvery == 0 && !progress(i + 1, rows))
            return refused(fail(cancelledText()));
    }
    // The copy is awaited after every row is written and before the commit, so a copy that cannot
    // be made returns with the transaction never committed.
    auto &marked = marking.copy();
    if (!marked.ok())
        return fail(marked.error());
    if (const Status committed = transaction.commit(); !committed.ok())
        return fail(committed);
    count.added = int(rows);
    if (const Status placed = marked.value().commit(); !placed.ok())
        return fail(placed);
    const QFileInfo info(marking.fileName());
    count.renamed =
        QFile::rename(marking.fileName(),
                      info.absoluteDir().filePath(QStringLiteral("Imported-") + info.fileName()));
    return count;
}

std::optional<QDate> cellDate(const QString &cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return QDate();
    bool isNumber = false;
    const double serial = text.toDouble(&isNumber);
    // A number is a serial date whatever its display format says.
    if (isNumber) {
        // Inside the range, qint64 truncates the fraction, so 2.75 lands two days after the base
        // date.
        if (serial < 1 || serial > 2958465)
            return std::nullopt;
        return QDate(1899, 12, 30).addDays(qint64(serial));
    }
    // Formats are tried in order, so text that reads in the user's short format wins over the ISO
    // forms; "yyyy-M-d" also takes months and days without leading zeros.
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
    // row counts from 0, so row 0 reads "Row 1: ...".
    return QStringLiteral("Row %1: %2").arg(row + 1).arg(what);
}

} // namespace WorkbookImport
