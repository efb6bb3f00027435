#pragma once

// The barcode type names a label can be printed in, and the bars of one barcode in a type,
// from libzint. Bars are in modules (the narrow bar's width) across and in fractions of the
// barcode's height down, so the painter only scales them.

#include "core/result.h"

#include <QList>
#include <QRectF>
#include <QString>

struct LabelSymbology
{
    const char *name;        // the settings' name, compared exactly
    const char *description; // what a person calls the symbology
    int zintType;
    // Why the automatic Code 128 stands in, when libzint cannot force what the name asks.
    const char *servedBy = nullptr;
    // Bars and spaces of two widths only: the wide ones follow the settings' ratio.
    bool twoWidths = false;

    QString nameText() const { return QString::fromLatin1(name); }
    QString descriptionText() const { return QString::fromLatin1(description); }
};

namespace LabelSymbologies {

// The 23 names, in the settings dialog's order.
const QList<LabelSymbology> &all();
// The type of a name; any other name (an empty one, "CODE39", "code128c") gives Code 39.
const LabelSymbology &of(const QString &name);

// The wide-to-narrow ratio used for a ratio from the settings: scanners read two-width
// symbologies between 2 and 3, so the ratio is held to that range.
int usedRatio(int ratio);

} // namespace LabelSymbologies

struct BarPattern
{
    QList<QRectF> bars; // x and width in modules, y and height in fractions of the bars' height
    double width = 0;   // modules
};

// The bars of `data` in `symbology`; a failure names the barcode and the symbology.
Result<BarPattern> encodeBars(const LabelSymbology &symbology, const QString &data, int ratio);
