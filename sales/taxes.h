#pragma once

// The tax of one bill line from its line total, the item's tax flags and the Tax settings.
// Tax 2 and tax 3 of an item that does not carry tax 1 are computed as if rate 1 were 0.

#include "core/money.h"
#include "sales/posoptions.h"

#include <QString>

struct LineTax
{
    Money T;          // T1 + T2 + T3, rounded to cents
    QString taxs;     // T as "0.00": LineTaxs and edtTaxs
    QString subtotal; // edtSubTotal, "0.00": L with taxes on top, L - T when prices include them
};

// L is the line total as it stands in the line ("0.00").
LineTax computeLineTax(Money L, bool tax1, bool tax2, const TaxSettings &tax);
