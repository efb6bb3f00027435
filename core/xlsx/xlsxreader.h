#pragma once

// Reads the cells of a workbook: an .xlsx (a zip of XML parts, read with libzip and
// QXmlStreamReader as streams) or, where a caller allows it, an old binary .xls (through
// FreeXL). Shared, inline, numeric and formula cells (the value saved with the formula) come back
// as texts; numbers as written in the file ("12.5"), the display format given beside them.
//
// A sheet is read a row at a time (SheetRows), so an import keeps only what it makes of each
// row; readSheet gathers a whole sheet for the small ones. Cells are kept sparsely, within the
// format's own bounds (1,048,576 rows, 16,384 columns): a reference past them, a part that
// unpacks past the bounds of a real workbook, or a text larger than any cell can hold is refused
// as a workbook too large or damaged. A cell that cannot be read (a shared text that is not
// there, a formula without a saved value) is an error that names the cell.

#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace XlsxLimits {
constexpr int kRows = 1048576;
constexpr int kColumns = 16384;
} // namespace XlsxLimits

struct XlsxCell
{
    int column = 0; // from 0: A is 0
    QString text;
    int style = 0; // index into the workbook's cell styles
};

// One row: its cells by column, in column order; a missing cell reads as an empty text.
struct XlsxRow
{
    int number = 0; // from 0: row 1 is 0
    QList<XlsxCell> cells;

    QString text(int column) const;
    const XlsxCell *find(int column) const;
    // The texts from column A to the last cell.
    QStringList texts() const;
};

struct XlsxSheet
{
    QString name;
    // rows[r]: row r + 1 of the sheet, every row up to the last with a cell.
    QList<XlsxRow> rows;
    // The number format of each cell style, "" for general.
    QStringList styleFormats;

    QString cell(int row, int column) const;
    // The number format of the cell, "" for general or a missing cell.
    QString format(int row, int column) const;
    QStringList rowTexts(int row) const;
};

// "A" for 0, "XFD" for 16383; and back, nullopt for what is no column within the bounds.
QString xlsxColumnName(int column);
std::optional<int> xlsxColumnNumber(QStringView letters);
// "B12" gives row 11, column 1; nullopt past the bounds or when it is no reference.
struct XlsxPosition
{
    int row = 0;
    int column = 0;
};
std::optional<XlsxPosition> xlsxCellPosition(QStringView reference);

// The rows of one sheet, read in order. Every row number from the first row up to the last row
// with a cell is given, gaps as empty rows.
class SheetRows
{
public:
    enum class OldFormat
    {
        Refuse, // an .xls file is refused as no .xlsx workbook
        Read,   // an .xls file is read through FreeXL
    };
    static Result<std::unique_ptr<SheetRows>> open(const QString &fileName, int sheet = 0,
                                                   OldFormat old = OldFormat::Refuse);
    virtual ~SheetRows();

    // The next row into `row`; false at the end or on a failure, then error() says which.
    virtual bool next(XlsxRow &row) = 0;
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString sheetName() const { return m_sheetName; }
    const QStringList &styleFormats() const { return m_styleFormats; }

protected:
    QString m_error;
    QString m_sheetName;
    QStringList m_styleFormats;
};

class XlsxReader
{
public:
    // The sheets' names in workbook order.
    static Result<QStringList> sheetNames(const QString &fileName);
    // The sheet at `index` (0: the first), whole.
    static Result<XlsxSheet> readSheet(const QString &fileName, int index = 0,
                                       SheetRows::OldFormat old = SheetRows::OldFormat::Refuse);
    // The zip entry that holds the sheet at `index` ("xl/worksheets/sheet1.xml").
    static Result<QString> sheetPart(const QString &fileName, int index = 0);
    // Whether the file is an old binary workbook by its name.
    static bool isOldFormat(const QString &fileName);
};

// The open dialog's filter of an import that reads old .xls workbooks as well.
QString workbookFilter();

// The message texts of a workbook that cannot be read.
namespace XlsxTexts {
QString notWorkbook(const QString &fileName);
QString tooLarge(const QString &fileName, const QString &why);
QString unreadable(const QString &fileName, const QString &why);
} // namespace XlsxTexts
