#pragma once

// Every key of "Option.ini" that the program reads or writes, with its section, its type and the
// default of each reader. A key whose readers fall back to different values has one row per
// reader (PagerStr of the sale screen and of the printer settings, say); every other reader shares
// the key's one row. Readers go through optionText() and the like, so no reader keeps a default
// of its own and the options dialog can show what the counter does while a key is missing.
//
// Booleans are written "1" and "0" and read as true for any non-zero whole number; a text that
// does not convert to the row's type (or lies outside its range) gives the row's default.

#include "core/money.h"
#include "core/result.h"

#include <QList>
#include <QString>

class IniFile;

enum class OptionType
{
    Text,
    Boolean,
    Integer,
    Number, // a decimal number, read exactly through Money
    Folder  // a text; a relative folder lies in the program folder
};

struct OptionKey
{
    const char *section;
    const char *key;
    OptionType type;
    const char *fallback;
    const char *reader;
    // A reader that takes an empty value as missing.
    bool blankIsMissing = false;
    // Numbers only: the accepted range, "" for an open end; low is excluded when lowExcluded.
    const char *low = "";
    const char *high = "";
    bool lowExcluded = false;

    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(key); }
    QString fallbackText() const { return QString::fromUtf8(fallback); }
    int fallbackInt() const { return fallbackText().toInt(); }
    bool fallbackBool() const { return fallbackInt() != 0; }
    Money fallbackNumber() const { return Money::parse(fallbackText()).value_or(Money()); }
    // Whether a number lies in the range (always true without one).
    bool inRange(Money value) const;
};

namespace Opt {

// SeleteOPtion
inline constexpr OptionKey FrontR{"SeleteOPtion", "FrontR", OptionType::Boolean, "0", "dialog"};
inline constexpr OptionKey Print{"SeleteOPtion", "Print", OptionType::Boolean, "0", "sale screen"};
inline constexpr OptionKey XiaoShuWei{"SeleteOPtion", "XiaoShuWei", OptionType::Integer, "1",
                                      "sale screen"};

// Hand
// The drawer pulse before a receipt: none until a command is set.
inline constexpr OptionKey OutMonery{"Hand", "OutMonery", OptionType::Text, "", "receipt"};
// The drawer opened on request ("/33"): the backquote clears what came before it, so the
// default sends the five bytes the options dialog offers.
inline constexpr OptionKey OutMoneryOnRequest{"Hand", "OutMonery", OptionType::Text,
                                              "`27 112 0 100 127", "drawer command"};
// The options dialog shows what the drawer command sends.
inline constexpr OptionKey OutMoneryOfDialog{"Hand", "OutMonery", OptionType::Text,
                                             "27 112 0 100 127", "dialog"};
inline constexpr OptionKey CutPage{"Hand", "CutPage", OptionType::Text, "", "receipt"};
// Empty: no receipt, drawer pulse or cut; the shift sheet goes to the CUPS default destination.
inline constexpr OptionKey PrintPort{"Hand", "PrintPort", OptionType::Text, "",
                                     "receipt, drawer, handover"};
inline constexpr OptionKey GuXian{"Hand", "GuXian", OptionType::Integer, "0", "pole display"};
inline constexpr OptionKey GuXianPort{"Hand", "GuXianPort", OptionType::Text, "COM1",
                                      "pole display"};
inline constexpr OptionKey Bosh_bote{"Hand", "Bosh_bote", OptionType::Integer, "240",
                                     "pole display"};
inline constexpr OptionKey LanPos_bote{"Hand", "LanPos_bote", OptionType::Integer, "960",
                                       "pole display"};
inline constexpr OptionKey PagerStr{"Hand", "PagerStr", OptionType::Text, "Ticket58.fr3",
                                    "sale screen"};
// The printer settings window chooses the first template itself when none is set.
inline constexpr OptionKey PagerStrOfSettings{"Hand", "PagerStr", OptionType::Text, "",
                                              "printer settings"};

// other
inline constexpr OptionKey backpath{"other", "backpath", OptionType::Folder, "backup", "backup"};
inline constexpr OptionKey HuiZKCK{"other", "HuiZKCK", OptionType::Integer, "0", "sale screen"};
// A factor of the price: above 0, at most 1.
inline constexpr OptionKey HuiZKED{.section = "other",
                                   .key = "HuiZKED",
                                   .type = OptionType::Number,
                                   .fallback = "1",
                                   .reader = "sale screen",
                                   .low = "0",
                                   .high = "1",
                                   .lowExcluded = true};
inline constexpr OptionKey ComputerMark{"other", "ComputerMark", OptionType::Text, "01",
                                        "sale screen"};
// Returns take an empty mark as missing.
inline constexpr OptionKey ComputerMarkOfReturns{.section = "other",
                                                 .key = "ComputerMark",
                                                 .type = OptionType::Text,
                                                 .fallback = "01",
                                                 .reader = "returns",
                                                 .blankIsMissing = true};
inline constexpr OptionKey lianwang{"other", "lianwang", OptionType::Integer, "2", "link"};
inline constexpr OptionKey ShowPosTitle{"other", "ShowPosTitle", OptionType::Text, "",
                                        "sale screen"};
inline constexpr OptionKey StockWarning{"other", "StockWarning", OptionType::Text, "",
                                        "main window, stock alert"};
inline constexpr OptionKey BirthDayWarning{"other", "BirthDayWarning", OptionType::Text, "",
                                           "main window, birthday list"};
inline constexpr OptionKey ZengSongDianshu{"other", "ZengSongDianshu", OptionType::Text, "",
                                           "point gifts"};
inline constexpr OptionKey ZengsongWupin{"other", "ZengsongWupin", OptionType::Text, "",
                                         "point gifts"};

// MetiageEle: 1-based, inclusive character positions of a scale label.
inline constexpr OptionKey MgeType{"MetiageEle", "MgeType", OptionType::Integer, "0",
                                   "sale screen"};
inline constexpr OptionKey Biaoshi{"MetiageEle", "Biaoshi", OptionType::Integer, "20",
                                   "sale screen"};
inline constexpr OptionKey pd1{"MetiageEle", "pd1", OptionType::Integer, "3", "sale screen"};
inline constexpr OptionKey pd2{"MetiageEle", "pd2", OptionType::Integer, "8", "sale screen"};
inline constexpr OptionKey pr1{"MetiageEle", "pr1", OptionType::Integer, "9", "sale screen"};
inline constexpr OptionKey pr2{"MetiageEle", "pr2", OptionType::Integer, "10", "sale screen"};
inline constexpr OptionKey pr3{"MetiageEle", "pr3", OptionType::Integer, "11", "sale screen"};
inline constexpr OptionKey pr4{"MetiageEle", "pr4", OptionType::Integer, "12", "sale screen"};
inline constexpr OptionKey by1{"MetiageEle", "by1", OptionType::Integer, "0", "sale screen"};
inline constexpr OptionKey by2{"MetiageEle", "by2", OptionType::Integer, "0", "sale screen"};
inline constexpr OptionKey by3{"MetiageEle", "by3", OptionType::Integer, "0", "sale screen"};
inline constexpr OptionKey by4{"MetiageEle", "by4", OptionType::Integer, "0", "sale screen"};
// Label types 3 and 4 carry a second value (an amount, or a unit price) at by1 to by4; a position
// below 1 there is one never set, and such a label cannot be read.
inline constexpr bool scaleTypeHasSecondValue(int type)
{
    return type == 3 || type == 4;
}

// Tax: rates in percent, written in the form "00.000".
inline constexpr OptionKey Tax1Name{"Tax", "Tax1Name", OptionType::Text, "Tax1", "dialog"};
inline constexpr OptionKey Tax2Name{"Tax", "Tax2Name", OptionType::Text, "Tax2", "dialog"};
inline constexpr OptionKey Tax3Name{"Tax", "Tax3Name", OptionType::Text, "Other", "dialog"};
inline constexpr OptionKey Tax1Rate{.section = "Tax",
                                    .key = "Tax1Rate",
                                    .type = OptionType::Number,
                                    .fallback = "0",
                                    .reader = "sale screen, returns",
                                    .low = "0",
                                    .high = "99.999"};
inline constexpr OptionKey Tax2Rate{.section = "Tax",
                                    .key = "Tax2Rate",
                                    .type = OptionType::Number,
                                    .fallback = "0",
                                    .reader = "sale screen, returns",
                                    .low = "0",
                                    .high = "99.999"};
inline constexpr OptionKey Tax3Rate{.section = "Tax",
                                    .key = "Tax3Rate",
                                    .type = OptionType::Number,
                                    .fallback = "0",
                                    .reader = "sale screen",
                                    .low = "0",
                                    .high = "99.999"};
inline constexpr OptionKey TaxNumber{"Tax", "TaxNumber", OptionType::Text, "", "sale screen"};
inline constexpr OptionKey TaxType{"Tax", "TaxType", OptionType::Integer, "2", "sale screen"};
inline constexpr OptionKey TaxCompound{"Tax", "TaxCompound", OptionType::Boolean, "0",
                                       "sale screen"};
inline constexpr OptionKey Tax3able{"Tax", "Tax3able", OptionType::Boolean, "0", "sale screen"};

// SocketInfo: the head-office link; nothing writes it.
inline constexpr OptionKey serverIP{"SocketInfo", "serverIP", OptionType::Text, "1", "link"};
inline constexpr OptionKey SFileProt{"SocketInfo", "SFileProt", OptionType::Text, "1", "link"};
inline constexpr OptionKey YiMing{"SocketInfo", "YiMing", OptionType::Text, "localhost",
                                  "address lookup"};
inline constexpr OptionKey Server{"SocketInfo", "Server", OptionType::Integer, "1",
                                  "address lookup"};
inline constexpr OptionKey NetType{"SocketInfo", "NetType", OptionType::Integer, "2",
                                   "address lookup"};

// Customer
inline constexpr OptionKey ShowPricBox{"Customer", "ShowPricBox", OptionType::Integer, "0",
                                       "sale screen"};

// PrintBarcode: the label copies dialog's check boxes (not AppOpt.ini's PrintBarCode).
inline constexpr OptionKey LabelPrice{"PrintBarcode", "Price", OptionType::Boolean, "0",
                                      "label copies"};
inline constexpr OptionKey LabelMebprice{"PrintBarcode", "Mebprice", OptionType::Boolean, "0",
                                         "label copies"};
inline constexpr OptionKey Labelguige{"PrintBarcode", "guige", OptionType::Boolean, "0",
                                      "label copies"};
inline constexpr OptionKey LabelShopName{"PrintBarcode", "ShopName", OptionType::Boolean, "0",
                                         "label copies"};

} // namespace Opt

// "AppOpt.ini": the label layout. The fallback of each row is the value the settings dialog's
// "Default" proposes; the label window also starts from it where the file lacks the key, so a
// first run prints. The settings dialog itself shows a missing key as an empty field.
namespace AppOpt {

// PrintBarCode
inline constexpr OptionKey PageW{"PrintBarCode", "PageW", OptionType::Number, "10.4", "labels"};
inline constexpr OptionKey PageH{"PrintBarCode", "PageH", OptionType::Number, "1.9", "labels"};
inline constexpr OptionKey PageL{"PrintBarCode", "PageL", OptionType::Number, "1", "labels"};
inline constexpr OptionKey PageT{"PrintBarCode", "PageT", OptionType::Number, "0", "labels"};
inline constexpr OptionKey Lanshu{"PrintBarCode", "Lanshu", OptionType::Integer, "3", "labels"};
inline constexpr OptionKey LanJu{"PrintBarCode", "LanJu", OptionType::Number, "14", "labels"};
inline constexpr OptionKey BcType{"PrintBarCode", "BcType", OptionType::Text, "Code128C", "labels"};
inline constexpr OptionKey BarcodeH{"PrintBarCode", "BarcodeH", OptionType::Number, "4", "labels"};
inline constexpr OptionKey BarcodeRatio{"PrintBarCode", "BarcodeRatio", OptionType::Number, "2",
                                        "labels"};
inline constexpr OptionKey BarcodeZoon{"PrintBarCode", "BarcodeZoon", OptionType::Number, "1",
                                       "labels"};

// PrintBiaoqian
inline constexpr OptionKey taitou{"PrintBiaoqian", "taitou", OptionType::Text, "", "labels"};
inline constexpr OptionKey rowju{"PrintBiaoqian", "rowju", OptionType::Number, "0", "labels"};
inline constexpr OptionKey ziti{"PrintBiaoqian", "ziti", OptionType::Text, "Arial", "labels"};
inline constexpr OptionKey zihao{"PrintBiaoqian", "zihao", OptionType::Integer, "10", "labels"};
inline constexpr OptionKey RowX{"PrintBiaoqian", "RowX", OptionType::Integer, "100", "labels"};
inline constexpr OptionKey RowY{"PrintBiaoqian", "RowY", OptionType::Integer, "16", "labels"};

} // namespace AppOpt

// Every row above, in the order of the file's sections.
const QList<const OptionKey *> &allOptionKeys();

QString optionFileName(); // "Option.ini"

// Every row of AppOpt, in the order of the file's sections.
const QList<const OptionKey *> &allAppOptionKeys();
QString appOptionFileName(); // "AppOpt.ini"

// The value of a key as its reader takes it.
QString optionText(const IniFile &ini, const OptionKey &key);
bool optionBool(const IniFile &ini, const OptionKey &key);
int optionInt(const IniFile &ini, const OptionKey &key);
Money optionNumber(const IniFile &ini, const OptionKey &key);
// A Folder row: an absolute path; a relative value (and the default) inside the program folder.
QString optionFolder(const IniFile &ini, const OptionKey &key);

// The same, read from "Option.ini" in the program folder at the point of use.
QString readOptionText(const OptionKey &key);
bool readOptionBool(const OptionKey &key);
QString readOptionFolder(const OptionKey &key);

// Writes one key to "Option.ini" in the program folder at once (see IniFile::writeString).
[[nodiscard]] Status writeOption(const OptionKey &key, const QString &value);
