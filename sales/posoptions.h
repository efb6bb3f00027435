#pragma once

// The "Option.ini" settings the sale screen reads once when it is shown, with the sale screen's
// own defaults (they differ from the options dialog's where the file lacks a key: scale prefix 20
// here, 22 there). A number that cannot be read takes its default.

#include "core/money.h"
#include "core/result.h"

#include <QString>

class IniFile;

// Section MetiageEle: where a scale label keeps its product code and values (1-based, inclusive
// character positions).
struct ScaleLayout
{
    int MgeType = 0; // 0 none, 1 amount, 2 weight, 3 weight and amount, 4 weight and unit price
    int Biaoshi = 20;
    int pd1 = 3;
    int pd2 = 8;
    int pr1 = 9;
    int pr2 = 10;
    int pr3 = 11;
    int pr4 = 12;
    int by1 = 0;
    int by2 = 0;
    int by3 = 0;
    int by4 = 0;
};

// Section Tax. Rates are percents as written in the file (5 percent is 5); r1()..r3() give the
// fractions the arithmetic uses.
struct TaxSettings
{
    Money Tax1Rate;
    Money Tax2Rate;
    Money Tax3Rate;
    int TaxType = 2; // 1 taxes on top of prices; anything else prices include them
    bool Tax3able = false;
    bool TaxCompound = false;
    QString TaxNumber;

    bool onTop() const { return TaxType == 1; }
    Money r1() const;
    Money r2() const;
    Money r3() const;
};

struct PosOptions
{
    // SeleteOPtion
    int XiaoShuWei = 1;
    bool Print = false;
    // other
    QString ComputerMark = QStringLiteral("01");
    int lianwang = 2;
    int HuiZKCK = 0;
    Money HuiZKED = Money::fromInt(1);
    QString ShowPosTitle;
    // SocketInfo
    QString serverIP = QStringLiteral("1");
    QString SFileProt = QStringLiteral("1");
    // Hand
    int GuXian = 0;
    QString GuXianPort = QStringLiteral("COM1");
    int Bosh_bote = 240;
    int LanPos_bote = 960;
    QString PagerStr = QStringLiteral("Ticket58.fr3");
    // Customer
    int ShowPricBox = 0;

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
