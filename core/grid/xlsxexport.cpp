/*
 * Writes a list's query result to an .xlsx workbook through libxlsxwriter in constant-memory mode,
 * so rows are streamed in order as they are fetched. exportXlsx runs the statement, counting it
 * first only when progress is wanted. It writes into a hidden ".part" file beside the target: a
 * bold title row, then each row's cells as numbers, dates or text. Only after the workbook closes
 * without error does the part file replace the target. Workbook and PartFile are scope guards, so
 * every early return closes the workbook and then deletes the part file. The remaining functions
 * give the file filter, the suffix and the messages for cut rows and cancellation.
 */
#include "core/grid/xlsxexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

// Owns the workbook so that every way out closes it (libxlsxwriter writes the file on close).
class Workbook
{
public:
    // The encoded names are members because options.tmpdir points into m_tmpdir while the workbook
    // lives; workbook_new_opt may give null, which get() passes on for the caller to check.
    Workbook(const QString &fileName, const QString &tmpdir)
        : m_fileName(QFile::encodeName(fileName)), m_tmpdir(QFile::encodeName(tmpdir))
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(m_fileName.constData(), &options);
    }
    ~Workbook() { close(); }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    // m_book is cleared so that the destructor after an explicit close does nothing; only the
    // first call reports the writer's error.
    lxw_error close()
    {
        if (!m_book)
            return LXW_NO_ERROR;
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error;
    }

private:
    QByteArray m_fileName;
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
};

// The most characters a cell holds.
constexpr qsizetype kMaxCellText = 32767;

// The number a value is: a number read from the database, or, in a column the grid shows as a
// number, a text that reads as one.
std::optional<double> numberOf(const QVariant &value, bool numericColumn)
{
    // A number from the database goes to the sheet as a number whatever the column's kind.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        break;
    }
    if (!numericColumn)
        return std::nullopt;
    if (const auto amount = Money::parse(value.toString().trimmed()); amount && amount->isValid())
        return amount->toDouble();
    return std::nullopt;
}

// The date (and time) a value is: a date read from the database, or a text of the form the
// embedded database keeps dates in ("2024-05-01", "2024-05-01 10:30:00").
std::optional<QDateTime> dateOf(const QVariant &value)
{
    // An invalid date gives no value, so the caller writes it as text.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? std::optional(value.toDate().startOfDay()) : std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? std::optional(value.toDateTime()) : std::nullopt;
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The time, its seconds and a fraction are optional and the fraction is dropped: "2024-05-01
    // 10:30" gives 10:30:00, "2024-05-01" gives midnight. A match such as "2024-02-30" fails
    // isValid() and stays text, as does any year before 1900.
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$)"));
    const auto match = iso.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt());
    if (!date.isValid() || !time.isValid() || date.year() < 1900)
        return std::nullopt;
    return QDateTime(date, time);
}

QString writerText(lxw_error error)
{
    return QStringLiteral("The workbook could not be written: %1.")
        .arg(QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

QString xlsxFilter()
{
    return QStringLiteral("Microsoft Excel (*.xlsx)");
}

QString withXlsxSuffix(const QString &fileName)
{
    // An empty name comes back unchanged, and "Book.XLSX" keeps its suffix because the test
    // ignores case.
    if (fileName.isEmpty() || fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QStringLiteral(".xlsx");
}

QString cutRowsText(const QList<qlonglong> &rows)
{
    if (rows.isEmpty())
        return {};
    QStringList numbers;
    // At most 20 row numbers are listed: 23 cut rows give the first 20 and "and 3 more".
    for (qsizetype i = 0; i < rows.size() && i < 20; ++i)
        numbers << QString::number(rows.at(i));
    if (rows.size() > 20)
        numbers << QStringLiteral("and %1 more").arg(rows.size() - 20);
    return QStringLiteral("A text longer than a cell holds (32,767 characters) was cut in row(s) "
                          "%1 of the workbook.")
        .arg(numbers.join(QStringLiteral(", ")));
}

QString exportCancelledText()
{
    return QStringLiteral("The export was cancelled.");
}

Result<qlonglong> exportXlsx(const QSqlDatabase &db, const Statement &statement,
                             const GridColumns &columns, const QString &fileName,
                             const XlsxExportOptions &options)
{
    // total stays -1 when nobody asked for progress, and the count statement is then not run.
    qlonglong total = -1;
    if (options.progress) {
        auto counted = statement.count(db);
        if (!counted.ok())
            return fail(counted);
        total = counted.value();
    }
    auto query = statement.exec(db);
    if (!query.ok())
        return fail(query);
    QSqlQuery &rows = query.value();

    // The unique name comes from QTemporaryFile, whose file is removed when it leaves the block;
    // it sits beside the target so that the final rename stays within that folder.
    const QFileInfo target(fileName);
    QString partName;
    {
        // Only a name is wanted: the writer creates the file itself.
        QTemporaryFile part(
            target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
        if (!part.open())
            return fail(QStringLiteral("The file %1 cannot be written.").arg(fileName));
        partName = part.fileName();
    }
    // Removes the half-written workbook on every way out but success.
    struct PartFile
    {
        QString name;
        bool keep = false;
        ~PartFile()
        {
            if (!keep)
                QFile::remove(name);
        }
    } partFile{partName};

    Workbook book(partName, QDir::tempPath());
    if (!book.get())
        return fail(QStringLiteral("The file %1 cannot be written.").arg(fileName));
    const QByteArray sheetName = options.sheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetName.constData());
    if (!sheet)
        return fail(writerText(LXW_ERROR_MEMORY_MALLOC_FAILED));

    // Every column of the list is exported, shown or not, in the list's order.
    QList<int> exported;
    for (qsizetype i = 0; i < columns.size(); ++i)
        exported << int(i);
    const QSqlRecord record = rows.record();
    QList<int> positions;
    QList<lxw_format *> formats;
    QHash<QString, lxw_format *> formatByText;
    lxw_format *titleFormat = workbook_add_format(book.get());
    format_set_bold(titleFormat);
    // Each column finds its field case-insensitively, -1 when absent, giving empty cells. Numeric
    // columns that are not masked share one lxw_format per distinct format text through
    // formatByText.
    for (int c = 0; c < exported.size(); ++c) {
        const GridColumn &column = columns.at(exported.at(c));
        int position = -1;
        for (int f = 0; f < record.count(); ++f) {
            if (record.fieldName(f).compare(column.field, Qt::CaseInsensitive) == 0) {
                position = f;
                break;
            }
        }
        positions << position;
        lxw_format *format = nullptr;
        if (column.isNumeric() && !column.masked) {
            format = formatByText.value(column.format);
            if (!format) {
                format = workbook_add_format(book.get());
                const QByteArray code = column.format.toUtf8();
                format_set_num_format(format, code.constData());
                formatByText.insert(column.format, format);
            }
        }
        formats << format;
        // The width is divided by 7: a width of 140 gives 20, and a missing width uses 80, about
        // 11.4.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             (column.width > 0 ? column.width : 80) / 7.0, nullptr);
        const QByteArray title = column.title.toUtf8();
        // Row 0 holds the titles; data rows start at 1.
        if (const lxw_error error =
                worksheet_write_string(sheet, 0, lxw_col_t(c), title.constData(), titleFormat))
            return fail(writerText(error));
    }

    lxw_format *dateFormat = workbook_add_format(book.get());
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = workbook_add_format(book.get());
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");

    qlonglong written = 0;
    QList<qlonglong> cutRows;
    while (rows.next()) {
        // written counts finished data rows, so row n of the result lands on sheet row n, under
        // the titles.
        const lxw_row_t row = lxw_row_t(written + 1);
        bool cut = false;
        for (int c = 0; c < exported.size(); ++c) {
            const GridColumn &column = columns.at(exported.at(c));
            const QVariant value = positions.at(c) < 0 ? QVariant() : rows.value(positions.at(c));
            lxw_error error = LXW_NO_ERROR;
            // A masked column writes "***" even for a null value, so the value never reaches the
            // file.
            if (column.masked) {
                error = worksheet_write_string(sheet, row, lxw_col_t(c), "***", nullptr);
            } else if (value.isNull()) {
                // A null value leaves the cell empty rather than writing text.
                continue;
            } else if (const auto number = numberOf(value, column.isNumeric())) {
                // A number goes to the sheet as the double it is, so a spreadsheet computes
                // with it; the grid's format where it has one.
                error = worksheet_write_number(sheet, row, lxw_col_t(c), *number, formats.at(c));
            } else if (const auto when = dateOf(value)) {
                // Only whole seconds reach the sheet; milliseconds of a QDateTime are dropped
                // here.
                lxw_datetime stamp{when->date().year(),   when->date().month(),
                                   when->date().day(),    when->time().hour(),
                                   when->time().minute(), double(when->time().second())};
                // A value at exactly midnight gets the date-only format, even when it came with a
                // time.
                error = worksheet_write_datetime(sheet, row, lxw_col_t(c), &stamp,
                                                 when->time() == QTime(0, 0) ? dateFormat
                                                                             : dateTimeFormat);
            } else {
                // A numeric column whose value read as no number gets its raw text, not the grid's
                // formatted text; an empty text leaves the cell empty.
                QString shown = column.isNumeric() ? value.toString() : column.text(value);
                if (shown.isEmpty())
                    continue;
                if (shown.size() > kMaxCellText) {
                    // A longer text would fail the whole export; it is cut and named after.
                    qsizetype keep = kMaxCellText;
                    // If the last kept unit is a high surrogate, it is dropped as well, so no half
                    // of a pair is written; the cell then holds 32766 units.
                    if (shown.at(keep - 1).isHighSurrogate())
                        --keep;
                    shown.truncate(keep);
                    cut = true;
                }
                const QByteArray text = shown.toUtf8();
                error = worksheet_write_string(sheet, row, lxw_col_t(c), text.constData(), nullptr);
            }
            // Any writer error ends the export; the guards close the workbook and remove the part
            // file.
            if (error != LXW_NO_ERROR)
                return fail(writerText(error));
        }
        // After the increment, written + 1 is the sheet's 1-based row number shown to users: the
        // first data row gives 2, since row 1 holds the titles.
        ++written;
        if (cut)
            cutRows << written + 1;
        // With progressEvery 0 there are no calls during the loop, but the call after it still
        // happens; a false answer cancels and the part file goes.
        if (options.progress && options.progressEvery > 0 && written % options.progressEvery == 0 &&
            !options.progress(written, total))
            return fail(exportCancelledText(), ErrorKind::Cancelled);
    }
    // Checked after the loop because a fetch error also ends next().
    if (rows.lastError().isValid())
        return Sql::failure(db, statement.name().constData(), rows.lastError());
    // The closing call reports the full count; the caller can still cancel here, before anything
    // replaces the target.
    if (options.progress && !options.progress(written, total))
        return fail(exportCancelledText(), ErrorKind::Cancelled);
    // libxlsxwriter assembles and writes the file on close, so its error is checked before the
    // target is touched.
    if (const lxw_error error = book.close(); error != LXW_NO_ERROR)
        return fail(writerText(error));
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        return fail(QStringLiteral("The file %1 cannot be replaced.").arg(fileName));
    if (!QFile::rename(partName, fileName))
        return fail(QStringLiteral("The file %1 cannot be written.").arg(fileName));
    // Set only after the rename, so a failed rename still removes the part file.
    partFile.keep = true;
    if (options.cutRows)
        *options.cutRows = cutRows;
    // The count excludes the title row.
    return written;
}
