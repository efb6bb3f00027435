#pragma once

// Splitting a label printed by an electronic scale into its product code and its values.

#include "sales/posoptions.h"

#include <QString>

struct ScaleLabel
{
    QString code;        // the product code; empty when the text is not a scale label
    QString ScaleAmount; // the label's amount (types 1 and 3) or unit price (type 4), as printed
    QString ScaleWeight; // the label's weight (types 2, 3 and 4), as printed
    // Why the label cannot be read, naming the settings to mend; empty when it can. A label of a
    // type with a second value whose positions are not set keeps only its code.
    QString problem;

    bool isLabel() const { return !code.isEmpty(); }
};

// The values are texts such as "01.25", built from the layout's positions around a "."; they are
// not checked here, so a short label may give "." (the caller refuses what is not a number).
// When the text is not a label all fields are empty.
ScaleLabel ParseScaleBarcode(const QString &text, const ScaleLayout &layout);
