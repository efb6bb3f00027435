#include "sales/scalebarcode.h"

#include "core/optionkeys.h"

#include <QStringList>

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

// The keys of the second value's positions that are not set, or empty when all are.
QStringList unsetSecondValue(const ScaleLayout &layout)
{
    QStringList unset;
    const std::pair<const OptionKey *, int> positions[] = {{&Opt::by1, layout.by1},
                                                           {&Opt::by2, layout.by2},
                                                           {&Opt::by3, layout.by3},
                                                           {&Opt::by4, layout.by4}};
    for (const auto &[key, position] : positions) {
        if (position < 1)
            unset << key->keyName();
    }
    return unset;
}

// "by1", "by1 and by2", "by1, by2 and by3".
QString listed(QStringList names)
{
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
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
    // Reading an unset position as the first character would charge the label's prefix.
    if (Opt::scaleTypeHasSecondValue(type)) {
        if (const QStringList unset = unsetSecondValue(layout); !unset.isEmpty()) {
            label.problem =
                QStringLiteral("Scale labels of type %1 carry a second value, but the settings "
                               "of its positions (%2 in section MetiageEle of %3) are not set. "
                               "Set them on the \"Electronic-scale\" page of \"Settings\".")
                    .arg(type)
                    .arg(listed(unset), optionFileName());
            return label;
        }
    }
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
