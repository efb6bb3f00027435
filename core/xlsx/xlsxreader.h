#pragma once

// Reads the cells of an .xlsx workbook (a zip of XML parts, read with libzip and
// QXmlStreamReader): shared, inline and numeric cells of one sheet, as texts by row and column.
// Numbers come back as written in the file ("12.5"); the cell's display format is not applied.

#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>

struct XlsxSheet
{
    QString name;
    // rows[r][c]: row r + 1, column c (A = 0) of the sheet; missing cells are empty texts.
    QList<QStringList> rows;

    QString cell(int row, int column) const;
    // Number formats by cell, "" for general: formats[r][c].
    QList<QStringList> formats;
};

class XlsxReader
{
public:
    // The sheets' names in workbook order.
    static Result<QStringList> sheetNames(const QString &fileName);
    // The sheet at `index` (0: the first).
    static Result<XlsxSheet> readSheet(const QString &fileName, int index = 0);
    // The zip entry that holds the sheet at `index` ("xl/worksheets/sheet1.xml").
    static Result<QString> sheetPart(const QString &fileName, int index = 0);
};
