#pragma once

// What the options dialog shows and saves, without widgets. inEffect() gives the values the
// program works with: where a key is missing the reader's default, so that what is shown is what
// the counter does until the next save. save() checks every value first and writes nothing when
// one is bad; otherwise every key goes to the file in one save.

#include "core/money.h"
#include "core/result.h"

#include <QString>

#include <array>
#include <optional>

class IniFile;
struct OptionKey;

struct OptionValues
{
    // Hard Settings
    bool FrontR = false;
    bool Print = false;
    bool HuiZKCK = false;
    QString HuiZKED;
    QString XiaoShuWei;
    QString OutMonery;
    QString CutPage;
    QString PrintPort;
    int GuXian = 0; // index in "NONE", "lONGBAO:IC-851A", "BOSH:BS-D808"; -1 none of them
    QString GuXianPort;
    // Backup path Settings
    QString backpath;
    QString ComputerMark;
    // Electronic-scale: the list index and the eleven positions in the order of positionKeys()
    int MgeType = 0;
    std::array<QString, 11> positions;
    // Taxes: tax 1, tax 2, the add-on charge
    std::array<QString, 3> taxNames;
    std::array<QString, 3> taxRates; // as the "00.000" mask shows them; empty is 0
    QString TaxNumber;
    bool taxInclusive = true;
    bool TaxCompound = false;
    bool Tax3able = false;

    struct Problem
    {
        QString key;  // the ini key of the field
        QString text; // the message, naming the field
    };

    static OptionValues inEffect(const IniFile &ini);
    // Biaoshi, pd1, pd2, pr1 to pr4, by1 to by4.
    static const std::array<const OptionKey *, 11> &positionKeys();
    static const std::array<const OptionKey *, 3> &taxNameKeys();
    static const std::array<const OptionKey *, 3> &taxRateKeys();
    // "05.000" for 5.
    static QString rateText(Money percent);
    // A terminal mark "01" to "20".
    static bool isPosId(const QString &text);
    // The "backup" folder beside the program.
    static QString defaultBackupFolder();
    static QString drawerDefault();
    static QString cutterDefault() { return QStringLiteral("27 74 5 27 105"); }
    static QString scaleProblemText()
    {
        return QStringLiteral("There are no electronic scales filled out correctly!");
    }

    // The first bad value, in the order of the pages.
    std::optional<Problem> check() const;
    // Nothing is written when check() finds a problem (its text is the failure) or the file
    // cannot be written.
    [[nodiscard]] Status save(IniFile &ini) const;
};
