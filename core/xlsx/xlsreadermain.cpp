// The reader of old binary .xls workbooks, a program of its own. FreeXL, which reads them, can
// crash or run out of bounds on a damaged file, and the project cannot mend it; here its crash
// ends only this program, which the till started for one sheet, under limits of memory and time.
// It writes the sheet to its standard output as XlsStream records; the caller checks all of it.
//
//   xlsreader FILE SHEET     SHEET counts from 0

#include "core/descriptorio.h"
#include "core/xlsx/xlsformulas.h"
#include "core/xlsx/xlsstream.h"

#include <QFile>
#include <QLocale>

#include <freexl.h>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SHOPDESK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHOPDESK_ASAN 1
#endif
#endif

namespace {

using XlsStream::Failure;

#ifndef SHOPDESK_ASAN
// Far more than a full old sheet (65,536 rows of 256 cells) takes.
constexpr rlim_t kMemoryLimit = rlim_t(2) << 30;
#endif
constexpr rlim_t kSecondsLimit = 120;
constexpr qsizetype kFlushAt = qsizetype(256) << 10;

QString cellName(unsigned int row, unsigned short column)
{
    QString letters;
    for (int c = int(column) + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters + QString::number(qint64(row) + 1);
}

// Writes what is gathered; the caller's end of the pipe gone ends the program.
void flush(QByteArray &out)
{
    if (!writeAll(STDOUT_FILENO, out))
        std::_Exit(3);
    out.clear();
}

class Reader
{
public:
    explicit Reader(QByteArray &out) : m_out(out) {}
    ~Reader()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    int read(const QString &fileName, int sheet)
    {
        if (freexl_open(QFile::encodeName(fileName).constData(), &m_handle) != FREEXL_OK) {
            m_handle = nullptr;
            return failed(Failure::NotWorkbook, {});
        }
        unsigned int sheets = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
            return failed(Failure::NotWorkbook, {});
        if (sheet < 0 || unsigned(sheet) >= sheets)
            return failed(Failure::NoSheet, QString::number(sheet + 1));
        const char *name = nullptr;
        QString sheetName;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(sheet), &name) ==
                FREEXL_OK &&
            name)
            sheetName = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) !=
                FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            return failed(Failure::Unreadable, QStringLiteral("its sheet is damaged"));
        if (rows > unsigned(XlsxLimits::kRows) || columns > unsigned(XlsxLimits::kColumns))
            return failed(Failure::TooLarge,
                          QStringLiteral("its sheet is past the bounds of a sheet"));
        // FreeXL reads a formula cell as an empty one; its saved value is read apart.
        QFile file(fileName);
        uchar *mapped = file.open(QIODevice::ReadOnly) ? file.map(0, file.size()) : nullptr;
        if (!mapped)
            return failed(Failure::Unreadable, file.errorString());
        auto formulas = xlsFormulaCells(
            QByteArrayView(reinterpret_cast<const char *>(mapped), file.size()), sheetName);
        file.unmap(mapped);
        if (!formulas.ok())
            return failed(Failure::Unreadable, formulas.error());
        m_formulas = std::move(formulas.value());

        XlsStream::putSheetName(m_out, sheetName);
        XlsxRow row;
        for (unsigned int r = 0; r < rows; ++r) {
            if (const int status = readRow(r, columns, row); status != 0)
                return status;
            XlsStream::putRow(m_out, row);
            if (m_out.size() >= kFlushAt)
                flush(m_out);
        }
        XlsStream::putDone(m_out);
        return 0;
    }

private:
    int failed(Failure failure, const QString &detail)
    {
        XlsStream::putFailure(m_out, failure, detail);
        return 1;
    }

    int readRow(unsigned int r, unsigned short columns, XlsxRow &row)
    {
        row.number = int(r);
        row.cells.clear();
        while (m_formula < m_formulas.size() && m_formulas[m_formula].row < int(r))
            ++m_formula;
        for (unsigned short c = 0; c < columns; ++c) {
            const XlsFormulaCell *formula = nullptr;
            while (m_formula < m_formulas.size() && m_formulas[m_formula].row == int(r) &&
                   m_formulas[m_formula].column < c)
                ++m_formula;
            if (m_formula < m_formulas.size() && m_formulas[m_formula].row == int(r) &&
                m_formulas[m_formula].column == c)
                formula = &m_formulas[m_formula];
            FreeXL_CellValue value;
            if (freexl_get_cell_value(m_handle, r, c, &value) != FREEXL_OK)
                return failed(Failure::Unreadable,
                              QStringLiteral("the cell %1 cannot be read").arg(cellName(r, c)));
            XlsxCell cell;
            cell.column = c;
            switch (value.type) {
            case FREEXL_CELL_NULL:
                if (!formula)
                    continue;
                if (!formula->readable)
                    return failed(Failure::Unreadable,
                                  QStringLiteral("the cell %1 holds a formula whose saved value "
                                                 "cannot be read")
                                      .arg(cellName(r, c)));
                cell.text = formula->text;
                break;
            case FREEXL_CELL_INT:
                cell.text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.text =
                    QString::number(value.value.double_value, 'g', QLocale::FloatingPointShortest);
                break;
            default:
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            }
            row.cells.append(std::move(cell));
        }
        return 0;
    }

    QByteArray &m_out;
    const void *m_handle = nullptr;
    std::vector<XlsFormulaCell> m_formulas;
    size_t m_formula = 0;
};

void setLimit(int resource, rlim_t value)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? value : std::min(value, limit.rlim_max);
    ::setrlimit(resource, &limit);
}

} // namespace

int main(int argc, char *argv[])
{
    // Ends with the program that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 3)
        return 2;
#ifndef SHOPDESK_ASAN
    // AddressSanitizer maps far more than any limit; its own checks stand in for this one there.
    setLimit(RLIMIT_AS, kMemoryLimit);
#endif
    setLimit(RLIMIT_CPU, kSecondsLimit);
    setLimit(RLIMIT_CORE, 0);
    bool isNumber = false;
    const int sheet = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
    if (!isNumber)
        return 2;
    QByteArray out;
    int status = 0;
    {
        Reader reader(out);
        status = reader.read(QString::fromLocal8Bit(argv[1]), sheet);
    }
    flush(out);
    return status;
}
