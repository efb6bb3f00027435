#pragma once

// The arithmetic of the tender dialog, without widgets: the change handed back and the
// "to zero" concession. Amounts come in as the texts of the boxes; a text that is not a plain
// decimal number makes the computation give nothing.

#include "core/money.h"

#include <QString>

#include <optional>

namespace Tender {

struct Change
{
    Money value;  // already rounded to two decimals, so its sign is the sign of the text
    QString text; // "0.00"
};

// What a confirmed tender hands back, as shown after the sale and printed on its receipt: the
// due as the sale screen formats its total, the tendered text as typed, the change as "0.00".
struct Figures
{
    QString due;
    QString tendered;
    QString change;
};

// The text of a box read as a number: trimmed, then a plain decimal.
std::optional<Money> readAmount(const QString &text);

// tendered - due + concession; an empty concession counts as 0. Nothing when the tendered text,
// the due text or a non-empty concession is not a number, or the change is out of range.
std::optional<Change> change(const QString &tendered, const QString &due,
                             const QString &concession);

// The concession that makes the due a whole amount: due - round(due), halves to the even
// neighbour, written in its shortest form ("0.3", "-0.3", "0"). Nothing when the due is not a
// number or the rounding leaves the range.
std::optional<QString> toZeroConcession(const QString &due);

} // namespace Tender
