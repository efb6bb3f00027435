#pragma once

// Workbooks made part by part for the reader's and the marker's tests: a minimal .xlsx around a
// sheet's XML (and shared texts when given), and the cells a workbook reads as, for comparing a
// workbook before and after it was marked.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

using WorkbookPart = std::pair<QString, QByteArray>;

// The parts of a one-sheet workbook; `sharedStrings` empty: no shared-text part.
QList<WorkbookPart> workbookParts(const QByteArray &sheetXml, const QByteArray &sharedStrings = {});
// Writes the parts, in order, deflated (or stored when `stored`).
bool writeZip(const QString &fileName, const QList<WorkbookPart> &parts, bool stored = false);
// A sheet part: the XML head, `sheetData` inside <sheetData>, the tail.
QByteArray sheetXml(const QByteArray &sheetData);
// Every cell of the first sheet by its name ("B3"), or the reader's error as the only key "!".
QMap<QString, QString> cellsOf(const QString &fileName);
