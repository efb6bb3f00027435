#pragma once

// The label layout as the label builder uses it, converted from the texts of "AppOpt.ini".
// Lengths are in layout units of 1/96 inch, except the page size in millimetres.

#include "core/result.h"

#include <QString>

class IniFile;

struct LabelSettings
{
    int pageWidthMm = 0;
    int pageHeightMm = 0;
    int leftOffset = 0;
    int topOffset = 0;
    int columns = 0;
    int columnPitch = 0;
    QString barType;
    int barHeight = 0;
    int barRatio = 2;
    int barZoom = 1;
    QString title;
    double lineGap = 0; // not rounded: a gap of 2.5 units stays 2.5
    QString fontName;
    int fontSize = 0;
    int lineWidth = 0;
    int lineHeight = 0;

    // What the keys' defaults give: a page of 104 mm x 19 mm with three labels.
    static LabelSettings defaults();
};

namespace LabelSettingsFile {

// The message of a value that does not convert.
QString readErrorText();

// Every key converted into a fresh set; a key the file lacks takes its default, so a shop
// without "AppOpt.ini" prints at once. The first value that does not convert fails the whole
// read, so the caller keeps the settings it had.
Result<LabelSettings> read(const IniFile &ini);
// The same, from "AppOpt.ini" in the program folder.
Result<LabelSettings> load();

} // namespace LabelSettingsFile
