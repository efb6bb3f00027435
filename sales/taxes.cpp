#include "sales/taxes.h"

namespace {

Money cents(Money value)
{
    return value.rounded(2);
}

} // namespace

LineTax computeLineTax(Money L, bool tax1, bool tax2, const TaxSettings &tax)
{
    // An item without tax 1 takes no part of rate 1 into its other taxes.
    const Money r1 = tax1 ? tax.r1() : Money();
    const Money r2 = tax.r2();
    const Money r3 = tax.r3();
    const Money one = Money::fromInt(1);

    Money t1;
    Money t2;
    Money t3;
    if (tax.onTop()) {
        if (tax1)
            t1 = L * r1;
        if (tax2)
            t2 = tax.TaxCompound ? L * (one + r1) * r2 : L * r2;
        if (tax.Tax3able)
            t3 = L * r3;
    } else {
        // A rate of -100 % would divide by zero; such a file is treated as carrying no tax 1.
        const Money net = L.dividedBy(one + r1).value_or(L);
        if (tax1)
            t1 = L - net;
        if (tax2)
            t2 = tax.TaxCompound ? L * r2 : net * r2;
        if (tax.Tax3able)
            t3 = net * r3;
    }

    LineTax result;
    result.T = cents(t1 + t2 + t3);
    result.taxs = result.T.toString(2);
    result.subtotal = (tax.onTop() ? L : L - result.T).toString(2);
    return result;
}
