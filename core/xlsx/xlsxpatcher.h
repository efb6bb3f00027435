#pragma once

// Writes one text cell back into an .xlsx workbook: the sheet's XML part is rewritten with the
// cell put in its place (replaced when present), everything else copied as it is. The workbook is
// written to a temporary file beside it and renamed over it, so a failure leaves the original.

#include "core/result.h"

#include <QByteArray>
#include <QString>

namespace XlsxPatcher {

// Row and column count from 0 (A1 is 0, 0), as XlsxSheet::cell does.
Status setText(const QString &fileName, int row, int column, const QString &text, int sheet = 0);
// The sheet XML with the cell put in; nullopt when it cannot be read as XML.
std::optional<QByteArray> patchedSheet(const QByteArray &sheetXml, int row, int column,
                                       const QString &text);

} // namespace XlsxPatcher
