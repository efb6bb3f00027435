#include "sales/posoptions.h"

#include "core/helpers.h"
#include "core/inifile.h"

namespace {

Money percentToFraction(Money percent)
{
    return percent.dividedBy(Money::fromInt(100)).value_or(Money());
}

// Rates and factors are decimal numbers; a text that is not one gives the default.
Money readMoney(const IniFile &ini, const QString &section, const QString &key, Money fallback)
{
    const QString text = ini.readString(section, key).trimmed();
    return Money::parse(text).value_or(fallback);
}

bool readBool(const IniFile &ini, const QString &section, const QString &key, bool fallback)
{
    return ini.readInteger(section, key, fallback ? 1 : 0) != 0;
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
    return totalDecimals() == 2 ? QStringLiteral("0.00") : QStringLiteral("0.0");
}

PosOptions PosOptions::load()
{
    return fromIni(IniFile::inProgramFolder(QStringLiteral("Option.ini")));
}

PosOptions PosOptions::fromIni(const IniFile &ini)
{
    PosOptions o;
    const QString select = QStringLiteral("SeleteOPtion");
    o.XiaoShuWei = ini.readInteger(select, QStringLiteral("XiaoShuWei"), o.XiaoShuWei);
    o.Print = readBool(ini, select, QStringLiteral("Print"), o.Print);

    const QString other = QStringLiteral("other");
    o.ComputerMark = ini.readString(other, QStringLiteral("ComputerMark"), o.ComputerMark);
    o.lianwang = ini.readInteger(other, QStringLiteral("lianwang"), o.lianwang);
    o.HuiZKCK = ini.readInteger(other, QStringLiteral("HuiZKCK"), o.HuiZKCK);
    o.HuiZKED = readMoney(ini, other, QStringLiteral("HuiZKED"), o.HuiZKED);
    o.ShowPosTitle = ini.readString(other, QStringLiteral("ShowPosTitle"), o.ShowPosTitle);

    const QString socket = QStringLiteral("SocketInfo");
    o.serverIP = ini.readString(socket, QStringLiteral("serverIP"), o.serverIP);
    o.SFileProt = ini.readString(socket, QStringLiteral("SFileProt"), o.SFileProt);

    const QString hand = QStringLiteral("Hand");
    o.GuXian = ini.readInteger(hand, QStringLiteral("GuXian"), o.GuXian);
    o.GuXianPort = ini.readString(hand, QStringLiteral("GuXianPort"), o.GuXianPort);
    o.Bosh_bote = ini.readInteger(hand, QStringLiteral("Bosh_bote"), o.Bosh_bote);
    o.LanPos_bote = ini.readInteger(hand, QStringLiteral("LanPos_bote"), o.LanPos_bote);
    o.PagerStr = ini.readString(hand, QStringLiteral("PagerStr"), o.PagerStr);

    o.ShowPricBox =
        ini.readInteger(QStringLiteral("Customer"), QStringLiteral("ShowPricBox"), o.ShowPricBox);

    const QString tax = QStringLiteral("Tax");
    o.tax.Tax1Rate = readMoney(ini, tax, QStringLiteral("Tax1Rate"), o.tax.Tax1Rate);
    o.tax.Tax2Rate = readMoney(ini, tax, QStringLiteral("Tax2Rate"), o.tax.Tax2Rate);
    o.tax.Tax3Rate = readMoney(ini, tax, QStringLiteral("Tax3Rate"), o.tax.Tax3Rate);
    o.tax.TaxType = ini.readInteger(tax, QStringLiteral("TaxType"), o.tax.TaxType);
    o.tax.Tax3able = readBool(ini, tax, QStringLiteral("Tax3able"), o.tax.Tax3able);
    o.tax.TaxCompound = readBool(ini, tax, QStringLiteral("TaxCompound"), o.tax.TaxCompound);
    o.tax.TaxNumber = ini.readString(tax, QStringLiteral("TaxNumber"), o.tax.TaxNumber);

    const QString scale = QStringLiteral("MetiageEle");
    ScaleLayout &s = o.scale;
    const auto position = [&](const char *key, int &value) {
        value = ini.readInteger(scale, QLatin1String(key), value);
    };
    position("MgeType", s.MgeType);
    position("Biaoshi", s.Biaoshi);
    position("pd1", s.pd1);
    position("pd2", s.pd2);
    position("pr1", s.pr1);
    position("pr2", s.pr2);
    position("pr3", s.pr3);
    position("pr4", s.pr4);
    position("by1", s.by1);
    position("by2", s.by2);
    position("by3", s.by3);
    position("by4", s.by4);
    return o;
}

Status PosOptions::saveOnClose() const
{
    return WriteIniStr(QStringLiteral("Option.ini"), QStringLiteral("other"),
                       QStringLiteral("lianwang"), QString::number(lianwang));
}
