/*
 * Computes the tender dialog's figures with Money from the boxes' texts. Every text goes through
 * readAmount, so blanks around it are ignored and text that does not parse gives nullopt, never
 * zero.
 */
#include "sales/tender.h"

namespace Tender {

std::optional<Money> readAmount(const QString &text)
{
    return Money::parse(text.trimmed());
}

std::optional<Change> change(const QString &tendered, const QString &due, const QString &concession)
{
    const auto paid = readAmount(tendered);
    const auto owed = readAmount(due);
    if (!paid || !owed)
        return std::nullopt;
    Money granted;
    if (!concession.trimmed().isEmpty()) {
        const auto value = readAmount(concession);
        if (!value)
            return std::nullopt;
        granted = *value;
    }
    // For example, tendered 20, due 18.75 and concession 0.25 give 1.50.
    const Money exact = *paid - *owed + granted;
    if (!exact.rounded(2).isValid())
        return std::nullopt;
    return Change{exact.rounded(2), exact.toString(2)};
}

std::optional<QString> toZeroConcession(const QString &due)
{
    const auto owed = readAmount(due);
    if (!owed)
        return std::nullopt;
    // For example, a due of 12.70 rounds to 13 and gives -0.3; 12.5 rounds to the even 12 and
    // gives 0.5.
    const Money concession = *owed - owed->rounded(0, Money::Rounding::HalfEven);
    if (!concession.isValid())
        return std::nullopt;
    return concession.toShortest();
}

} // namespace Tender
