/*
 * Holds the options dialog's fields as texts and flags. inEffect() loads them from an IniFile,
 * check() validates them, and save() writes them back. inEffect() fills each field the way its
 * reader sees it, so a missing key shows the reader's default. check() returns the first problem
 * it finds, with the key's name and a message that quotes the field's caption. save() runs check()
 * first and writes nothing when it fails. The three static key arrays are paired by index with the
 * positions, taxNames and taxRates arrays.
 */
#include "core/optionvalues.h"

#include "core/inifile.h"
#include "core/optionkeys.h"

#include <QHash>

#include <algorithm>

namespace {

// What the user sees beside each field, for the messages that name one.
QString caption(const OptionKey &key)
{
    // Keyed by key name, so rows that share a key, such as OutMonery, share a caption. A key
    // missing from the table is shown under its own name.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("HuiZKED"), QStringLiteral("discount:")},
        {QStringLiteral("XiaoShuWei"), QStringLiteral("Print Decimals:")},
        {QStringLiteral("OutMonery"), QStringLiteral("Cash Drawer")},
        {QStringLiteral("CutPage"), QStringLiteral("Cutter Command:")},
        {QStringLiteral("PrintPort"), QStringLiteral("Printer Driver")},
        {QStringLiteral("GuXianPort"), QStringLiteral("Dispaly Port:")},
        {QStringLiteral("backpath"), QStringLiteral("Backup Path:")},
        {QStringLiteral("ComputerMark"), QStringLiteral("POS ID")},
        {QStringLiteral("Biaoshi"), QStringLiteral("Sign:")},
        {QStringLiteral("pd1"), QStringLiteral("Code from")},
        {QStringLiteral("pd2"), QStringLiteral("Code to")},
        {QStringLiteral("pr1"), QStringLiteral("Value from")},
        {QStringLiteral("pr2"), QStringLiteral("Value to")},
        {QStringLiteral("pr3"), QStringLiteral("Decimals from")},
        {QStringLiteral("pr4"), QStringLiteral("Decimals to")},
        {QStringLiteral("by1"), QStringLiteral("Second value from")},
        {QStringLiteral("by2"), QStringLiteral("Second value to")},
        {QStringLiteral("by3"), QStringLiteral("Second decimals from")},
        {QStringLiteral("by4"), QStringLiteral("Second decimals to")},
        {QStringLiteral("Tax1Name"), QStringLiteral("Tax 1 Name")},
        {QStringLiteral("Tax2Name"), QStringLiteral("Tax 2 Name")},
        {QStringLiteral("Tax3Name"), QStringLiteral("Percentage Add-On Charge Name")},
        {QStringLiteral("Tax1Rate"), QStringLiteral("Tax 1 Rate")},
        {QStringLiteral("Tax2Rate"), QStringLiteral("Tax 2 Rate")},
        {QStringLiteral("Tax3Rate"), QStringLiteral("Percentage Add-On Charge Rate")},
        {QStringLiteral("TaxNumber"), QStringLiteral("Tax Registration Number")},
    };
    // The caption is returned in double quotes, for example "Tax 1 Rate" for Tax1Rate.
    return u'"' + captions.value(key.keyName(), key.keyName()) + u'"';
}

// The dialog loads texts as they stand; a missing key shows the reader's default.
QString shown(const IniFile &ini, const OptionKey &key)
{
    return optionText(ini, key);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A rate edit whose mask holds no digit is an empty rate.
QString rateValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only a text with at least one digit counts as a rate, so a mask left as bare separators
    // becomes empty. "05.000" is kept as it stands after trimming.
    return std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); })
               ? trimmed
               : QString();
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

const std::array<const OptionKey *, 11> &OptionValues::positionKeys()
{
    using namespace Opt;
    static const std::array<const OptionKey *, 11> keys = {&Biaoshi, &pd1, &pd2, &pr1, &pr2, &pr3,
                                                           &pr4,     &by1, &by2, &by3, &by4};
    return keys;
}

const std::array<const OptionKey *, 3> &OptionValues::taxNameKeys()
{
    static const std::array<const OptionKey *, 3> keys = {&Opt::Tax1Name, &Opt::Tax2Name,
                                                          &Opt::Tax3Name};
    return keys;
}

const std::array<const OptionKey *, 3> &OptionValues::taxRateKeys()
{
    static const std::array<const OptionKey *, 3> keys = {&Opt::Tax1Rate, &Opt::Tax2Rate,
                                                          &Opt::Tax3Rate};
    return keys;
}

QString OptionValues::rateText(Money percent)
{
    // rightJustified pads on the left with zeros up to six characters, so "5.000" becomes
    // "05.000"; a longer text is not cut.
    return percent.toString(3).rightJustified(6, u'0');
}

bool OptionValues::isPosId(const QString &text)
{
    // Two digits, as the sale numbers count after "SA" and the mark: a mark of another size
    // would read its counter from a neighbour's numbers.
    const auto digit = [](QChar c) {
        return c >= u'0' && c <= u'9';
    };
    // Exactly two ASCII digits are required, so "1", "001" and " 5" are all refused.
    if (text.size() != 2 || !digit(text[0]) || !digit(text[1]))
        return false;
    const int id = text.toInt();
    // "00" and "21" have the right form but are outside 01 to 20.
    return id >= 1 && id <= 20;
}

QString OptionValues::defaultBackupFolder()
{
    return optionFolder(IniFile(QString()), Opt::backpath);
}

OptionValues OptionValues::inEffect(const IniFile &ini)
{
    OptionValues v;
    v.FrontR = optionBool(ini, Opt::FrontR);
    v.Print = optionBool(ini, Opt::Print);
    v.XiaoShuWei = shown(ini, Opt::XiaoShuWei);
    // A missing key shows the dialog row's default, the command bytes without the leading
    // backquote.
    v.OutMonery = shown(ini, Opt::OutMoneryOfDialog);
    v.CutPage = shown(ini, Opt::CutPage);
    v.PrintPort = shown(ini, Opt::PrintPort);
    const int display = optionInt(ini, Opt::GuXian);
    // -1 marks a stored value outside 0 to 2. save() writes GuXian only for 0 to 2, so such a
    // value stays in the file as it was.
    v.GuXian = display >= 0 && display <= 2 ? display : -1;
    v.GuXianPort = shown(ini, Opt::GuXianPort);
    // A present backpath key is shown as its raw text, even when empty or relative. A missing key
    // shows the full default folder path.
    v.backpath = ini.hasKey(Opt::backpath.sectionName(), Opt::backpath.keyName())
                     ? shown(ini, Opt::backpath)
                     : optionFolder(ini, Opt::backpath);
    // The sale screen gives the discount to every item only for 1.
    v.HuiZKCK = optionInt(ini, Opt::HuiZKCK) == 1;
    v.HuiZKED = shown(ini, Opt::HuiZKED);
    v.ComputerMark = shown(ini, Opt::ComputerMark);

    v.MgeType = optionInt(ini, Opt::MgeType);
    for (std::size_t i = 0; i < v.positions.size(); ++i)
        v.positions[i] = shown(ini, *positionKeys()[i]);

    for (std::size_t i = 0; i < v.taxNames.size(); ++i) {
        v.taxNames[i] = shown(ini, *taxNameKeys()[i]);
        const OptionKey &rate = *taxRateKeys()[i];
        // The mask shows only its own form; a blank rate stays blank (and counts as 0).
        const bool blank = ini.hasKey(rate.sectionName(), rate.keyName()) &&
                           ini.readString(rate.sectionName(), rate.keyName()).isEmpty();
        v.taxRates[i] = blank ? QString() : rateText(optionNumber(ini, rate));
    }
    v.TaxNumber = shown(ini, Opt::TaxNumber);
    // The sale screen adds taxes on top only for 1.
    v.taxInclusive = optionInt(ini, Opt::TaxType) != 1;
    v.TaxCompound = optionBool(ini, Opt::TaxCompound);
    v.Tax3able = optionBool(ini, Opt::Tax3able);
    return v;
}

std::optional<OptionValues::Problem> OptionValues::check() const
{
    // Checks run in a fixed order and stop at the first problem, so only one field is reported at
    // a time.
    const std::array<std::pair<const OptionKey *, const QString *>, 7> texts = {{
        {&Opt::XiaoShuWei, &XiaoShuWei},
        {&Opt::OutMonery, &OutMonery},
        {&Opt::CutPage, &CutPage},
        {&Opt::PrintPort, &PrintPort},
        {&Opt::GuXianPort, &GuXianPort},
        {&Opt::backpath, &backpath},
        {&Opt::ComputerMark, &ComputerMark},
    }};
    const auto brokenLine = [](const OptionKey &key) {
        return Problem{
            key.keyName(),
            QStringLiteral("The value of %1 must not hold a line break.").arg(caption(key))};
    };
    for (const auto &[key, text] : texts) {
        if (hasLineBreak(*text))
            return brokenLine(*key);
    }

    // "0.8" and "1" pass; "0", "1.2" and "abc" fail.
    const auto factor = Money::parse(HuiZKED.trimmed());
    if (!factor || !Opt::HuiZKED.inRange(*factor)) {
        return Problem{Opt::HuiZKED.keyName(),
                       QStringLiteral("The member discount %1 must be a number above 0 and at "
                                      "most 1, such as 0.8.")
                           .arg(caption(Opt::HuiZKED))};
    }

    // Trimmed first, so " 05 " passes.
    if (!isPosId(ComputerMark.trimmed())) {
        return Problem{
            Opt::ComputerMark.keyName(),
            QStringLiteral("The %1 must be one of 01 to 20.").arg(caption(Opt::ComputerMark))};
    }

    for (std::size_t i = 0; i < positions.size(); ++i) {
        bool whole = false;
        (void)positions[i].trimmed().toInt(&whole);
        if (!whole) {
            const OptionKey &key = *positionKeys()[i];
            return Problem{
                key.keyName(),
                scaleProblemText() + u'\n' +
                    QStringLiteral("The value of %1 is not a whole number.").arg(caption(key))};
        }
    }

    // For label types 3 and 4, each of by1 to by4 must be 1 or more, so their default of 0 fails.
    // The key's index in positionKeys() locates its value; by1, for example, sits at index 7.
    if (Opt::scaleTypeHasSecondValue(MgeType)) {
        for (const OptionKey *key : {&Opt::by1, &Opt::by2, &Opt::by3, &Opt::by4}) {
            const auto at = std::find(positionKeys().begin(), positionKeys().end(), key);
            if (positions[std::size_t(at - positionKeys().begin())].trimmed().toInt() < 1) {
                return Problem{key->keyName(),
                               scaleProblemText() + u'\n' +
                                   QStringLiteral("The chosen label type reads a second value, so "
                                                  "%1 must be a position of 1 or more.")
                                       .arg(caption(*key))};
            }
        }
    }

    for (std::size_t i = 0; i < taxNames.size(); ++i) {
        if (hasLineBreak(taxNames[i]))
            return brokenLine(*taxNameKeys()[i]);
        const OptionKey &key = *taxRateKeys()[i];
        // A blank rate passes the check and is later written blank.
        const QString rate = rateValue(taxRates[i]);
        if (rate.isEmpty())
            continue;
        const auto percent = Money::parse(rate);
        // "05.000" passes; "100.000" is above 99.999 and "-1" is below 0, so both fail.
        if (!percent || !key.inRange(*percent)) {
            return Problem{
                key.keyName(),
                QStringLiteral("The rate %1 must be a number from 0 to 99.999.").arg(caption(key))};
        }
    }
    if (hasLineBreak(TaxNumber))
        return brokenLine(Opt::TaxNumber);
    return std::nullopt;
}

Status OptionValues::save(IniFile &ini) const
{
    if (const auto problem = check())
        return fail(problem->text);

    // GuXian joins the list only when it is 0 to 2, which leaves a -1 from inEffect() unwritten.
    QList<std::pair<const OptionKey *, QString>> entries = {
        {&Opt::FrontR, flag(FrontR)}, {&Opt::Print, flag(Print)},   {&Opt::OutMonery, OutMonery},
        {&Opt::CutPage, CutPage},     {&Opt::PrintPort, PrintPort},
    };
    if (GuXian >= 0 && GuXian <= 2)
        entries.append({&Opt::GuXian, QString::number(GuXian)});
    entries.append({
        {&Opt::GuXianPort, GuXianPort},
        {&Opt::backpath, backpath},
        {&Opt::HuiZKCK, flag(HuiZKCK)},
        {&Opt::HuiZKED, HuiZKED},
        {&Opt::XiaoShuWei, XiaoShuWei},
        {&Opt::MgeType, QString::number(MgeType)},
    });
    for (std::size_t i = 0; i < positions.size(); ++i)
        entries.append({positionKeys()[i], QString::number(positions[i].trimmed().toInt())});
    for (std::size_t i = 0; i < taxNames.size(); ++i) {
        entries.append({taxNameKeys()[i], taxNames[i]});
        // In the mask's own form, "05.000", however much of the mask was typed.
        const QString rate = rateValue(taxRates[i]);
        // check() above refused any non-empty rate that does not parse, so this parse has a value.
        // An empty rate is written as empty.
        entries.append({taxRateKeys()[i], rate.isEmpty() ? rate : rateText(*Money::parse(rate))});
    }
    entries.append({
        {&Opt::TaxNumber, TaxNumber},
        {&Opt::TaxType, taxInclusive ? QStringLiteral("2") : QStringLiteral("1")},
        {&Opt::TaxCompound, flag(TaxCompound)},
        {&Opt::Tax3able, flag(Tax3able)},
        {&Opt::ComputerMark, ComputerMark},
    });

    // Changes go to a copy, so a refused one leaves the caller's file as it was read.
    IniFile changed = ini;
    for (const auto &[key, value] : entries) {
        // What the boxes hold, without the blanks at either end that the file cannot keep.
        if (Status set = changed.setString(key->sectionName(), key->keyName(), value.trimmed());
            !set.ok())
            return set;
    }
    if (Status saved = changed.save(); !saved.ok())
        return saved;
    // The caller's file is replaced only after the copy has been saved.
    ini = changed;
    return {};
}

QString OptionValues::drawerDefault()
{
    // The default of the dialog's drawer row, without the backquote that the request row carries.
    return Opt::OutMoneryOfDialog.fallbackText();
}
