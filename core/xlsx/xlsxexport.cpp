#include "core/xlsx/xlsxexport.h"

#include "core/grid/rowtexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

// Owns the workbook so that every way out closes it (libxlsxwriter writes the file on close).
class Workbook
{
public:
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
// number, a text that reads as one. A double goes as the grid takes it, to 15 significant digits:
// the binary noise of a product (0.145 * 3 gives 0.43499999999999994) would otherwise be written
// out and rounded by the spreadsheet to the other side of a half (.43 where the grid shows .44).
std::optional<double> numberOf(const QVariant &value, bool numericColumn)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const Money amount = Money::fromDouble(value.toDouble());
        return amount.isValid() ? amount.toDouble() : value.toDouble();
    }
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
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? std::optional(value.toDate().startOfDay()) : std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? std::optional(value.toDateTime()) : std::nullopt;
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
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
};

// A name beside the target for the workbook while it is written; empty when the folder takes no
// new file. Only a name is wanted: the writer creates the file itself.
QString partNameFor(const QString &fileName)
{
    const QFileInfo target(fileName);
    QTemporaryFile part(
        target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!part.open())
        return {};
    return part.fileName();
}

// Closes the workbook and puts it in the target's place.
Status finish(Workbook &book, PartFile &partFile, const QString &fileName)
{
    if (const lxw_error error = book.close(); error != LXW_NO_ERROR)
        return fail(writerText(error));
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        return fail(QStringLiteral("The file %1 cannot be replaced.").arg(fileName));
    if (!QFile::rename(partFile.name, fileName))
        return fail(QStringLiteral("The file %1 cannot be written.").arg(fileName));
    partFile.keep = true;
    return {};
}

// Writes the titles and the rows of one sheet, each cell as the kind of value it holds.
class SheetWriter
{
public:
    SheetWriter(lxw_workbook *book, lxw_worksheet *sheet, RowFormatter formatter)
        : m_sheet(sheet), m_formatter(std::move(formatter))
    {
        m_titleFormat = workbook_add_format(book);
        format_set_bold(m_titleFormat);
        m_dateFormat = workbook_add_format(book);
        format_set_num_format(m_dateFormat, "yyyy-mm-dd");
        m_dateTimeFormat = workbook_add_format(book);
        format_set_num_format(m_dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
        QHash<QString, lxw_format *> formatByText;
        for (qsizetype c = 0; c < m_formatter.size(); ++c) {
            const GridColumn &column = m_formatter.column(c);
            lxw_format *format = nullptr;
            if (column.isNumeric() && !column.masked) {
                format = formatByText.value(column.format);
                if (!format) {
                    format = workbook_add_format(book);
                    const QByteArray code = column.format.toUtf8();
                    format_set_num_format(format, code.constData());
                    formatByText.insert(column.format, format);
                }
            }
            m_formats << format;
        }
    }

    lxw_error writeTitles()
    {
        for (qsizetype c = 0; c < m_formatter.size(); ++c) {
            const GridColumn &column = m_formatter.column(c);
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                 (column.width > 0 ? column.width : 80) / 7.0, nullptr);
            const QByteArray title = column.title.toUtf8();
            if (const lxw_error error = worksheet_write_string(m_sheet, 0, lxw_col_t(c),
                                                               title.constData(), m_titleFormat))
                return error;
        }
        return LXW_NO_ERROR;
    }

    // Writes the query's current row as sheet row `row`; `cut` is set when a text was cut.
    lxw_error writeRow(const QSqlQuery &rows, lxw_row_t row, bool &cut)
    {
        for (qsizetype c = 0; c < m_formatter.size(); ++c) {
            if (const lxw_error error = writeCell(row, c, m_formatter.value(rows, c), cut))
                return error;
        }
        return LXW_NO_ERROR;
    }

private:
    lxw_error writeCell(lxw_row_t row, qsizetype c, const QVariant &value, bool &cut)
    {
        const GridColumn &column = m_formatter.column(c);
        const auto at = lxw_col_t(c);
        if (column.masked)
            return worksheet_write_string(m_sheet, row, at, "***", nullptr);
        if (value.isNull())
            return LXW_NO_ERROR;
        if (const auto number = numberOf(value, column.isNumeric())) {
            // A number goes to the sheet as the double it is, so a spreadsheet computes with
            // it; the grid's format where it has one.
            return worksheet_write_number(m_sheet, row, at, *number, m_formats.at(c));
        }
        if (const auto when = dateOf(value)) {
            lxw_datetime stamp{when->date().year(),   when->date().month(),
                               when->date().day(),    when->time().hour(),
                               when->time().minute(), double(when->time().second())};
            return worksheet_write_datetime(m_sheet, row, at, &stamp,
                                            when->time() == QTime(0, 0) ? m_dateFormat
                                                                        : m_dateTimeFormat);
        }
        QString shown = column.isNumeric() ? value.toString() : column.text(value);
        if (shown.isEmpty())
            return LXW_NO_ERROR;
        if (shown.size() > kMaxCellText) {
            // A longer text would fail the whole export; it is cut and named after.
            qsizetype keep = kMaxCellText;
            if (shown.at(keep - 1).isHighSurrogate())
                --keep;
            shown.truncate(keep);
            cut = true;
        }
        const QByteArray text = shown.toUtf8();
        return worksheet_write_string(m_sheet, row, at, text.constData(), nullptr);
    }

    lxw_worksheet *m_sheet;
    RowFormatter m_formatter;
    QList<lxw_format *> m_formats;
    lxw_format *m_titleFormat = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
};

} // namespace

QString xlsxFilter()
{
    return QStringLiteral("Microsoft Excel (*.xlsx)");
}

QString withXlsxSuffix(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QStringLiteral(".xlsx");
}

QString cutRowsText(const QList<qlonglong> &rows)
{
    if (rows.isEmpty())
        return {};
    QStringList numbers;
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

    PartFile partFile{partNameFor(fileName)};
    if (partFile.name.isEmpty())
        return fail(QStringLiteral("The file %1 cannot be written.").arg(fileName));
    Workbook book(partFile.name, QDir::tempPath());
    if (!book.get())
        return fail(QStringLiteral("The file %1 cannot be written.").arg(fileName));
    const QByteArray sheetName = options.sheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetName.constData());
    if (!sheet)
        return fail(writerText(LXW_ERROR_MEMORY_MALLOC_FAILED));
    SheetWriter writer(book.get(), sheet,
                       RowFormatter(columns, rows.record(), RowFormatter::Columns::Exported));
    if (const lxw_error error = writer.writeTitles())
        return fail(writerText(error));

    const auto cancelled = [&](qlonglong written, bool every) {
        const bool due =
            !every || (options.progressEvery > 0 && written % options.progressEvery == 0);
        return options.progress && due && !options.progress(written, total);
    };
    qlonglong written = 0;
    QList<qlonglong> cutRows;
    while (rows.next()) {
        bool cut = false;
        if (const lxw_error error = writer.writeRow(rows, lxw_row_t(written + 1), cut))
            return fail(writerText(error));
        ++written;
        if (cut)
            cutRows << written + 1;
        if (cancelled(written, true))
            return fail(exportCancelledText(), ErrorKind::Cancelled);
    }
    if (rows.lastError().isValid())
        return Sql::failure(db, statement.name().constData(), rows.lastError());
    if (cancelled(written, false))
        return fail(exportCancelledText(), ErrorKind::Cancelled);
    if (Status placed = finish(book, partFile, fileName); !placed.ok())
        return fail(placed);
    if (options.cutRows)
        *options.cutRows = cutRows;
    return written;
}
