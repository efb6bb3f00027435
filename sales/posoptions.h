#pragma once

// The "Option.ini" settings the sale screen reads once when it is shown, with the defaults of the
// one key table (core/optionkeys.h); a default-made value holds those defaults. A number that
// cannot be read takes its default.

#include "core/money.h"
#include "core/optionkeys.h"
#include "core/result.h"

#include <QString>

class IniFile;

// Section MetiageEle: where a scale label keeps its product code and values (1-based, inclusive
// character positions).
struct ScaleLayout
{
    // 0 none, 1 amount, 2 weight, 3 weight and amount, 4 weight and unit price
    int MgeType = Opt::MgeType.fallbackInt();
    int Biaoshi = Opt::Biaoshi.fallbackInt();
    int pd1 = Opt::pd1.fallbackInt();
    int pd2 = Opt::pd2.fallbackInt();
    int pr1 = Opt::pr1.fallbackInt();
    int pr2 = Opt::pr2.fallbackInt();
    int pr3 = Opt::pr3.fallbackInt();
    int pr4 = Opt::pr4.fallbackInt();
    int by1 = Opt::by1.fallbackInt();
    int by2 = Opt::by2.fallbackInt();
    int by3 = Opt::by3.fallbackInt();
    int by4 = Opt::by4.fallbackInt();
};

// Section Tax. Rates are percents as written in the file (5 percent is 5); r1()..r3() give the
// fractions the arithmetic uses.
struct TaxSettings
{
    Money Tax1Rate = Opt::Tax1Rate.fallbackNumber();
    Money Tax2Rate = Opt::Tax2Rate.fallbackNumber();
    Money Tax3Rate = Opt::Tax3Rate.fallbackNumber();
    // 1 taxes on top of prices; anything else prices include them
    int TaxType = Opt::TaxType.fallbackInt();
    bool Tax3able = Opt::Tax3able.fallbackBool();
    bool TaxCompound = Opt::TaxCompound.fallbackBool();
    QString TaxNumber = Opt::TaxNumber.fallbackText();

    bool onTop() const { return TaxType == 1; }
    Money r1() const;
    Money r2() const;
    Money r3() const;
};

struct PosOptions
{
    // SeleteOPtion
    int XiaoShuWei = Opt::XiaoShuWei.fallbackInt();
    bool Print = Opt::Print.fallbackBool();
    // other
    QString ComputerMark = Opt::ComputerMark.fallbackText();
    int lianwang = Opt::lianwang.fallbackInt();
    int HuiZKCK = Opt::HuiZKCK.fallbackInt();
    Money HuiZKED = Opt::HuiZKED.fallbackNumber();
    QString ShowPosTitle = Opt::ShowPosTitle.fallbackText();
    // SocketInfo
    QString serverIP = Opt::serverIP.fallbackText();
    QString SFileProt = Opt::SFileProt.fallbackText();
    // Hand
    int GuXian = Opt::GuXian.fallbackInt();
    QString GuXianPort = Opt::GuXianPort.fallbackText();
    int Bosh_bote = Opt::Bosh_bote.fallbackInt();
    int LanPos_bote = Opt::LanPos_bote.fallbackInt();
    QString PagerStr = Opt::PagerStr.fallbackText();
    // Customer
    int ShowPricBox = Opt::ShowPricBox.fallbackInt();

    TaxSettings tax;
    ScaleLayout scale;

    // Decimals of the bill total: 2 for XiaoShuWei 2, else 1.
    int totalDecimals() const { return XiaoShuWei == 2 ? 2 : 1; }
    // "0.00" or "0.0".
    QString TotalFormat() const;

    // Reads "Option.ini" in the program folder; a missing file gives every default.
    static PosOptions load();
    static PosOptions fromIni(const IniFile &ini);
    // What the sale screen keeps for its next opening, written when it closes: the link state.
    [[nodiscard]] Status saveOnClose() const;
};
