#pragma once

// The saved values of the formula cells of one sheet of an old binary workbook (.xls, BIFF8),
// which FreeXL reads as empty cells. The file is read as the compound file it is (its directory,
// allocation tables and the "Workbook" stream), every chain and size checked against the file's
// own length, then the sheet's FORMULA records (and the STRING records after them) are taken in
// file order.

#include "core/result.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

struct XlsFormulaCell
{
    int row = 0;          // from 0
    int column = 0;       // from 0
    bool readable = true; // false: a saved value of a kind this reader does not know
    QString text;         // the value as a cell text: a number, "1"/"0", a text, "#DIV/0!"
};

// The formula cells of the worksheet named `sheetName` (FreeXL's name for it), ordered by row,
// then column. Fails with why, for a file FreeXL read but this reader cannot.
Result<std::vector<XlsFormulaCell>> xlsFormulaCells(QByteArrayView file, const QString &sheetName);
