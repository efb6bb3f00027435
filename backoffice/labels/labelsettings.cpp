/*
 * Converts the label keys of an ini file into LabelSettings through a Reader that notes a value
 * that will not convert instead of stopping at it. convert reads each key in a fixed order. On a
 * bad value each Reader method returns 0 and raises the failed flag, and read then throws the
 * whole set away. defaults runs the same conversion with no file, so every key takes its fallback
 * text.
 */
#include "backoffice/labels/labelsettings.h"

#include "core/inifile.h"
#include "core/money.h"
#include "core/optionkeys.h"

#include <optional>

namespace {

// Lengths beyond this are typing errors, not labels; they would only overflow the layout.
constexpr qint64 kLargestLength = 1000000;

class Reader
{
public:
    // Without a file every key is missing.
    explicit Reader(const IniFile *ini) : m_ini(ini) {}

    bool failed() const { return m_failed; }

    QString text(const OptionKey &key)
    {
        if (!m_ini || !m_ini->hasKey(key.sectionName(), key.keyName()))
            return key.fallbackText();
        return m_ini->readString(key.sectionName(), key.keyName());
    }

    std::optional<Money> decimal(const OptionKey &key)
    {
        // An unparsable or invalid number raises the failed flag and gives nullopt, which the
        // callers below turn into 0.
        const auto value = Money::parse(text(key).trimmed());
        if (!value || !value->isValid())
            return fail<Money>();
        return value;
    }

    // The decimal times ten, made whole with halves to the even neighbour (1.25 gives 12).
    int tenths(const OptionKey &key)
    {
        const auto value = decimal(key);
        // The stored lengths are multiplied by ten before rounding, so a text of 10.4 gives 104.
        return value ? whole(*value * Money::fromInt(10)) : 0;
    }

    // A decimal made whole; empty gives `blank`.
    int rounded(const OptionKey &key, int blank)
    {
        // The blank check runs before decimal, so an empty ratio or zoom takes its given blank
        // value (2 or 1) instead of failing the read.
        if (text(key).trimmed().isEmpty())
            return blank;
        const auto value = decimal(key);
        return value ? whole(*value) : 0;
    }

    int integer(const OptionKey &key)
    {
        bool ok = false;
        // toInt takes only whole numbers, so "9.5" or an empty text fails the read here, unlike
        // the decimal keys.
        const int value = text(key).trimmed().toInt(&ok);
        if (!ok)
            return fail<int>().value_or(0);
        return value;
    }

    double number(const OptionKey &key)
    {
        const auto value = decimal(key);
        return value ? value->toDouble() : 0;
    }

private:
    template <typename T> std::optional<T> fail()
    {
        m_failed = true;
        return std::nullopt;
    }

    int whole(Money value)
    {
        // Rounds half to even, then checks the range: 2000000 units, or a Money that became
        // invalid in the multiplication, fails the read and gives 0 instead of overflowing int.
        const Money rounded = value.rounded(0, Money::Rounding::HalfEven);
        const double units = rounded.toDouble();
        if (!rounded.isValid() || units > kLargestLength || units < -kLargestLength) {
            m_failed = true;
            return 0;
        }
        return int(units);
    }

    const IniFile *m_ini;
    bool m_failed = false;
};

LabelSettings convert(Reader &reader)
{
    using namespace AppOpt;
    LabelSettings settings;
    settings.pageWidthMm = reader.tenths(PageW);
    settings.pageHeightMm = reader.tenths(PageH);
    settings.leftOffset = reader.tenths(PageL);
    settings.topOffset = reader.tenths(PageT);
    settings.columns = reader.integer(Lanshu);
    settings.columnPitch = reader.tenths(LanJu);
    settings.barType = reader.text(BcType);
    settings.barHeight = reader.tenths(BarcodeH);
    settings.barRatio = reader.rounded(BarcodeRatio, 2);
    settings.barZoom = reader.rounded(BarcodeZoon, 1);
    settings.title = reader.text(taitou);
    settings.lineGap = reader.number(rowju);
    settings.fontName = reader.text(ziti);
    settings.fontSize = reader.integer(zihao);
    settings.lineWidth = reader.integer(RowX);
    settings.lineHeight = reader.integer(RowY);
    return settings;
}

} // namespace

LabelSettings LabelSettings::defaults()
{
    // The failed flag is not looked at here; the fallback texts give whatever they convert to.
    Reader reader(nullptr);
    return convert(reader);
}

namespace LabelSettingsFile {

QString readErrorText()
{
    return QStringLiteral("读取打印设置数据时出错，请重新设置");
}

Result<LabelSettings> read(const IniFile &ini)
{
    Reader reader(&ini);
    const LabelSettings settings = convert(reader);
    // One failed key discards every converted value, so a caller never gets a half-read set.
    if (reader.failed())
        return Result<LabelSettings>::failure(readErrorText());
    return settings;
}

Result<LabelSettings> load()
{
    return read(IniFile::inProgramFolder(appOptionFileName()));
}

} // namespace LabelSettingsFile
