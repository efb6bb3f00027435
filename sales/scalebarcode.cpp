#include "sales/scalebarcode.h"

namespace {

// Characters first..last, counted from 1 and inclusive; a position below 1 counts as 1 and a
// range that runs past the end takes what is there.
QString characters(const QString &text, int first, int last)
{
    first = std::max(first, 1);
    last = std::max(last, 1);
    if (last < first || first > text.size())
        return {};
    return text.mid(first - 1, last - first + 1);
}

QString value(const QString &text, int whole1, int whole2, int decimals1, int decimals2)
{
    return characters(text, whole1, whole2) + u'.' + characters(text, decimals1, decimals2);
}

} // namespace

ScaleLabel ParseScaleBarcode(const QString &text, const ScaleLayout &layout)
{
    const int type = layout.MgeType;
    if (type < 1 || type > 4)
        return {};
    if (text.left(2) != QString::number(layout.Biaoshi))
        return {};

    ScaleLabel label;
    label.code = characters(text, layout.pd1, layout.pd2);
    if (label.code.isEmpty())
        return {};
    const QString v1 = value(text, layout.pr1, layout.pr2, layout.pr3, layout.pr4);
    const QString v2 = value(text, layout.by1, layout.by2, layout.by3, layout.by4);
    switch (type) {
    case 1:
        label.ScaleAmount = v1;
        break;
    case 2:
        label.ScaleWeight = v1;
        break;
    default: // 3: weight and amount; 4: weight and unit price
        label.ScaleWeight = v1;
        label.ScaleAmount = v2;
        break;
    }
    return label;
}
