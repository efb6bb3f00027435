#pragma once

// The column descriptions of the report grids, written one per line: field, title, width in
// pixels, display format, footer. A column with a format is a number and sits on the right.

#include "core/grid/gridcolumn.h"

inline GridColumn reportColumn(const char *field, const char *title, int width,
                               const char *format = "",
                               GridColumn::Footer footer = GridColumn::Footer::None,
                               const char *footerText = "")
{
    GridColumn c = numberAwareColumn(QString::fromLatin1(field), QString::fromLatin1(title),
                                     QString::fromLatin1(format));
    c.width = width;
    c.footer = footer;
    c.footerText = QString::fromLatin1(footerText);
    return c;
}
