#pragma once

// What the fuzz targets and the corpus replay test check on one workbook: it is read through
// the row reader and the whole-sheet reader without a crash, and a workbook that is marked
// reads back with the marker in Z1 and every other cell as before (a workbook that cannot be
// marked stays byte for byte as it was). A broken property aborts.

#include "core/xlsx/xlsxpatcher.h"
#include "core/xlsx/xlsxreader.h"

#include <QFile>
#include <QMap>

#include <cstdio>
#include <cstdlib>

namespace workbookchecks {

inline QMap<QString, QString> cellsOf(const XlsxSheet &sheet)
{
    QMap<QString, QString> cells;
    for (const XlsxRow &row : sheet.rows)
        for (const XlsxCell &cell : row.cells)
            cells.insert(xlsxColumnName(cell.column) + QString::number(row.number + 1), cell.text);
    return cells;
}

// The name a file of these bytes is given: an old binary workbook (a compound file) is read as
// ".xls", as the imports that read both choose by the name.
inline QString fileNameFor(const QByteArray &bytes, const QString &stem)
{
    return stem + (bytes.startsWith("\xD0\xCF\x11\xE0") ? QStringLiteral(".xls")
                                                        : QStringLiteral(".xlsx"));
}

inline void broken(const char *what, const QString &fileName)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(fileName));
    std::abort();
}

// Reads the workbook through both readers; for an .xlsx they agree on what they read.
inline void checkReader(const QString &fileName)
{
    auto rows = SheetRows::open(fileName, 0, SheetRows::OldFormat::Read);
    qlonglong streamed = 0;
    if (rows.ok()) {
        XlsxRow row;
        while (rows.value()->next(row))
            streamed += row.cells.size();
    }
    auto sheet = XlsxReader::readSheet(fileName, 0, SheetRows::OldFormat::Read);
    // An old workbook is read by FreeXL in the reader program, and on some damaged files FreeXL
    // reads memory it never wrote (valgrind shows it in its UTF-16 conversion), so two reads of
    // one such file may differ; that cannot be mended here. What holds for them is that neither
    // read reaches this process.
    if (sheet.ok() && !XlsxReader::isOldFormat(fileName)) {
        qlonglong cells = 0;
        for (const XlsxRow &row : sheet.value().rows)
            cells += row.cells.size();
        if (!rows.ok() || rows.value()->failed() || cells != streamed)
            broken("the readers disagree", fileName);
    }
    (void)XlsxReader::sheetNames(fileName);
}

// Marks the workbook (changing the file) and checks what it reads as afterwards.
inline void checkMarker(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray before = file.readAll();
    file.close();
    auto sheet = XlsxReader::readSheet(fileName);
    const Status marked = XlsxPatcher::setText(fileName, 0, 25, QStringLiteral("A123456"));
    if (!marked.ok()) {
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != before)
            broken("a workbook that could not be marked was changed", fileName);
        return;
    }
    if (!sheet.ok())
        return;
    auto after = XlsxReader::readSheet(fileName);
    if (!after.ok())
        broken(qPrintable(QStringLiteral("the marked workbook cannot be read: ") + after.error()),
               fileName);
    QMap<QString, QString> expected = cellsOf(sheet.value());
    expected.insert(QStringLiteral("Z1"), QStringLiteral("A123456"));
    if (cellsOf(after.value()) != expected)
        broken("the marked workbook reads other cells", fileName);
}

} // namespace workbookchecks
