/*
 * Reads and writes the option rows declared in the header. Each reader takes a row's section and
 * key from an IniFile and falls back to the row's own default when the key is missing, when it is
 * empty for rows marked blankIsMissing, or when it does not parse or is out of range. The two key
 * lists give every row in a fixed order. The read* helpers and writeOption build a new IniFile for
 * the program folder's "Option.ini" on each call.
 */
#include "core/optionkeys.h"

#include "core/inifile.h"
#include "core/programfolder.h"

#include <QDir>

namespace {

IniFile optionFile()
{
    return IniFile::inProgramFolder(optionFileName());
}

// A null or empty bound is an open end. A bound that Money cannot parse also gives nullopt, so
// that end is open too.
std::optional<Money> bound(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    return Money::parse(QString::fromLatin1(text));
}

} // namespace

bool OptionKey::inRange(Money value) const
{
    // An invalid Money is never in range, even for a row with no bounds.
    if (!value.isValid())
        return false;
    if (const auto lowest = bound(low)) {
        // With lowExcluded the low bound itself is refused. For HuiZKED (low "0", excluded) 0 is
        // out and 0.01 is in. The high bound is inclusive, so 1 is accepted.
        if (lowExcluded ? value <= *lowest : value < *lowest)
            return false;
    }
    if (const auto highest = bound(high)) {
        if (value > *highest)
            return false;
    }
    return true;
}

const QList<const OptionKey *> &allOptionKeys()
{
    using namespace Opt;
    // Built once on first use. Rows that share a key, such as the three for Hand/OutMonery, each
    // appear, so the list holds rows rather than distinct keys.
    static const QList<const OptionKey *> keys = {
        &FrontR,
        &Print,
        &XiaoShuWei,
        &OutMonery,
        &OutMoneryOnRequest,
        &OutMoneryOfDialog,
        &CutPage,
        &PrintPort,
        &GuXian,
        &GuXianPort,
        &Bosh_bote,
        &LanPos_bote,
        &PagerStr,
        &PagerStrOfSettings,
        &backpath,
        &HuiZKCK,
        &HuiZKED,
        &ComputerMark,
        &ComputerMarkOfReturns,
        &lianwang,
        &ShowPosTitle,
        &StockWarning,
        &BirthDayWarning,
        &ZengSongDianshu,
        &ZengsongWupin,
        &MgeType,
        &Biaoshi,
        &pd1,
        &pd2,
        &pr1,
        &pr2,
        &pr3,
        &pr4,
        &by1,
        &by2,
        &by3,
        &by4,
        &Tax1Name,
        &Tax2Name,
        &Tax3Name,
        &Tax1Rate,
        &Tax2Rate,
        &Tax3Rate,
        &TaxNumber,
        &TaxType,
        &TaxCompound,
        &Tax3able,
        &serverIP,
        &SFileProt,
        &YiMing,
        &Server,
        &NetType,
        &ShowPricBox,
        &LabelPrice,
        &LabelMebprice,
        &Labelguige,
        &LabelShopName,
    };
    return keys;
}

const QList<const OptionKey *> &allAppOptionKeys()
{
    using namespace AppOpt;
    static const QList<const OptionKey *> keys = {
        &PageW,        &PageH,       &PageL,  &PageT, &Lanshu, &LanJu, &BcType, &BarcodeH,
        &BarcodeRatio, &BarcodeZoon, &taitou, &rowju, &ziti,   &zihao, &RowX,   &RowY,
    };
    return keys;
}

QString appOptionFileName()
{
    return QStringLiteral("AppOpt.ini");
}

QString optionFileName()
{
    return QStringLiteral("Option.ini");
}

QString optionText(const IniFile &ini, const OptionKey &key)
{
    // A missing key gives the row's default. A key that is present but empty gives "" unless
    // blankIsMissing is set: with "ComputerMark=" the ComputerMark row reads "" while
    // ComputerMarkOfReturns reads "01".
    if (!ini.hasKey(key.sectionName(), key.keyName()))
        return key.fallbackText();
    const QString text = ini.readString(key.sectionName(), key.keyName());
    return text.isEmpty() && key.blankIsMissing ? key.fallbackText() : text;
}

int optionInt(const IniFile &ini, const OptionKey &key)
{
    // The integer default is the row's fallback text converted by toInt().
    return ini.readInteger(key.sectionName(), key.keyName(), key.fallbackInt());
}

bool optionBool(const IniFile &ini, const OptionKey &key)
{
    return optionInt(ini, key) != 0;
}

Money optionNumber(const IniFile &ini, const OptionKey &key)
{
    // The text is trimmed before parsing, so " 0.8 " reads as 0.8. A text that does not parse, or
    // lies out of range, gives the default: HuiZKED "1.5" reads as 1.
    const auto value = Money::parse(ini.readString(key.sectionName(), key.keyName()).trimmed());
    return value && key.inRange(*value) ? *value : key.fallbackNumber();
}

QString optionFolder(const IniFile &ini, const OptionKey &key)
{
    const QString text = optionText(ini, key);
    // Unlike optionText, an empty value present in the file also gives the default, so "backpath="
    // means "backup". A relative folder resolves against the program folder; an absolute one stays
    // as it is, and cleanPath removes "." and ".." segments.
    const QString folder = text.isEmpty() ? key.fallbackText() : text;
    return QDir::cleanPath(QDir(programFolder()).absoluteFilePath(folder));
}

QString readOptionText(const OptionKey &key)
{
    return optionText(optionFile(), key);
}

bool readOptionBool(const OptionKey &key)
{
    return optionBool(optionFile(), key);
}

QString readOptionFolder(const OptionKey &key)
{
    return optionFolder(optionFile(), key);
}

Status writeOption(const OptionKey &key, const QString &value)
{
    // The file object is built here and the write's Status is passed back to the caller, who must
    // check it.
    IniFile ini = optionFile();
    return ini.writeString(key.sectionName(), key.keyName(), value);
}
