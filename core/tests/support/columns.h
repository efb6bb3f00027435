#pragma once

// A list's columns written out one line each, so that a test compares a declaration with a table
// of expected lines and a changed title, format, width, footer or right shows as a failing row:
//
//   "field|title|format|width|footer" then "right" or "centre" where it is aligned so, "export"
//   for a column the export alone carries, and "mask:N" for one masked without right N. The
//   footer is "sum", "text:" and its text, or empty.

#include "core/grid/gridcolumn.h"

#include <QString>
#include <QStringList>

inline QString describedColumn(const GridColumn &c)
{
    QString footer;
    if (c.footer == GridColumn::Footer::Sum)
        footer = QStringLiteral("sum");
    else if (c.footer == GridColumn::Footer::Text)
        footer = QStringLiteral("text:") + c.footerText;
    QStringList parts{c.field, c.title, c.format, QString::number(c.width), footer};
    if (c.alignment & Qt::AlignRight)
        parts << QStringLiteral("right");
    if (c.alignment & Qt::AlignHCenter)
        parts << QStringLiteral("centre");
    if (!c.shown())
        parts << QStringLiteral("export");
    if (c.maskRight != 0)
        parts << QStringLiteral("mask:%1").arg(c.maskRight);
    return parts.join(u'|');
}

inline QStringList describedColumns(const GridColumns &columns)
{
    QStringList lines;
    lines.reserve(columns.size());
    for (const GridColumn &c : columns)
        lines << describedColumn(c);
    return lines;
}
