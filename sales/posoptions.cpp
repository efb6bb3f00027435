/*
 * Turns the values of "Option.ini" into a PosOptions, reading each key through the shared key
 * table so that missing or unreadable values keep their defaults. It also converts the percent tax
 * rates to fractions and writes back the link state when the screen closes.
 */
#include "sales/posoptions.h"

#include "core/inifile.h"

namespace {

Money percentToFraction(Money percent)
{
    // 5 percent gives 0.05; a failed division gives a default-made Money.
    return percent.dividedBy(Money::fromInt(100)).value_or(Money());
}

} // namespace

Money TaxSettings::r1() const
{
    return percentToFraction(Tax1Rate);
}

Money TaxSettings::r2() const
{
    return percentToFraction(Tax2Rate);
}

Money TaxSettings::r3() const
{
    return percentToFraction(Tax3Rate);
}

QString PosOptions::TotalFormat() const
{
    // XiaoShuWei 2 gives "0.00"; any other value, such as 0 or 3, gives "0.0".
    return totalDecimals() == 2 ? QStringLiteral("0.00") : QStringLiteral("0.0");
}

PosOptions PosOptions::load()
{
    return fromIni(IniFile::inProgramFolder(optionFileName()));
}

PosOptions PosOptions::fromIni(const IniFile &ini)
{
    // Starts from the defaults, then each field is overwritten from its key.
    PosOptions o;
    o.XiaoShuWei = optionInt(ini, Opt::XiaoShuWei);
    o.Print = optionBool(ini, Opt::Print);

    o.ComputerMark = optionText(ini, Opt::ComputerMark);
    o.lianwang = optionInt(ini, Opt::lianwang);
    o.HuiZKCK = optionInt(ini, Opt::HuiZKCK);
    o.HuiZKED = optionNumber(ini, Opt::HuiZKED);
    o.ShowPosTitle = optionText(ini, Opt::ShowPosTitle);

    o.serverIP = optionText(ini, Opt::serverIP);
    o.SFileProt = optionText(ini, Opt::SFileProt);

    o.GuXian = optionInt(ini, Opt::GuXian);
    o.GuXianPort = optionText(ini, Opt::GuXianPort);
    o.Bosh_bote = optionInt(ini, Opt::Bosh_bote);
    o.LanPos_bote = optionInt(ini, Opt::LanPos_bote);
    o.PagerStr = optionText(ini, Opt::PagerStr);

    o.ShowPricBox = optionInt(ini, Opt::ShowPricBox);

    // The Tax section's values go into the nested tax settings.
    TaxSettings &t = o.tax;
    t.Tax1Rate = optionNumber(ini, Opt::Tax1Rate);
    t.Tax2Rate = optionNumber(ini, Opt::Tax2Rate);
    t.Tax3Rate = optionNumber(ini, Opt::Tax3Rate);
    t.TaxType = optionInt(ini, Opt::TaxType);
    t.Tax3able = optionBool(ini, Opt::Tax3able);
    t.TaxCompound = optionBool(ini, Opt::TaxCompound);
    t.TaxNumber = optionText(ini, Opt::TaxNumber);

    // The scale label positions go into the nested scale layout.
    ScaleLayout &s = o.scale;
    s.MgeType = optionInt(ini, Opt::MgeType);
    s.Biaoshi = optionInt(ini, Opt::Biaoshi);
    s.pd1 = optionInt(ini, Opt::pd1);
    s.pd2 = optionInt(ini, Opt::pd2);
    s.pr1 = optionInt(ini, Opt::pr1);
    s.pr2 = optionInt(ini, Opt::pr2);
    s.pr3 = optionInt(ini, Opt::pr3);
    s.pr4 = optionInt(ini, Opt::pr4);
    s.by1 = optionInt(ini, Opt::by1);
    s.by2 = optionInt(ini, Opt::by2);
    s.by3 = optionInt(ini, Opt::by3);
    s.by4 = optionInt(ini, Opt::by4);
    return o;
}

Status PosOptions::saveOnClose() const
{
    // Only lianwang is written; every other option is read-only here.
    return writeOption(Opt::lianwang, QString::number(lianwang));
}
