/*
 * The bill's arithmetic: each change parses its texts into Money, computes on an edited copy of a
 * line, and passes the copy through admit(), which checks that every amount stays in Money's range
 * and returns the bill's new exact total. Only then is the line stored, the cached total replaced
 * and the boxes refreshed through showLineTotals() and addprice(). Edits first ask changeable(),
 * so nothing moves while an unconfirmed sale waits. The discount calls only rewrite
 * DiscountPercent, which the next addLine() reads.
 */
#include "sales/bill.h"

#include "sales/taxes.h"

namespace {

// A percent of 100 leaves a value as it is: percentOf(v, 100) gives v.
const QString kNoDiscount = QStringLiteral("100");
const QString kNoLine = QStringLiteral("Not Item Data");
const QString kOutOfRange =
    QStringLiteral("The amounts would be too large for the till, so the bill is left as it was.");

// nullopt means the text is not a number; surrounding blanks are ignored.
std::optional<Money> number(const QString &text)
{
    return Money::parse(text.trimmed());
}

// Picks the message: a number too large for Money gets the "too large" text, anything else is
// quoted untrimmed as typed.
QString notANumber(const QString &text)
{
    if (Money::outOfRange(text.trimmed()))
        return QStringLiteral("%1 is too large for the till.").arg(text.trimmed());
    return QStringLiteral("\"%1\" is not a valid number.").arg(text);
}

// A discount only lowers a price: more than 100 percent would raise it.
Result<Money> discountPercent(const QString &text)
{
    const auto d = number(text);
    if (!d)
        return fail(notANumber(text));
    // "120" and "-5" fail here; "0" and "100" pass.
    if (d->isNegative() || *d > Money::fromInt(100))
        return fail(QStringLiteral("%1 is not a discount: a discount is a percent from 0 to 100.")
                        .arg(text.trimmed()));
    return *d;
}

Money cents(Money value)
{
    // Two decimals, the precision of every line amount.
    return value.rounded(2);
}

Money percentOf(Money value, Money percent)
{
    const Money hundred = Money::fromInt(100);
    // Example: value 12.50, percent 80 gives 1000.00 / 100 = 10.00; the fallback divides the
    // percent first (0.80 x 12.50).
    const Money exact = (value * percent).dividedBy(hundred).value_or(Money());
    // value x percent can leave the range where the discounted value does not.
    return exact.isValid() ? exact : value * percent.dividedBy(hundred).value_or(Money());
}

} // namespace

QString BillLine::describe(const QString &goodsname, const QString &unit)
{
    // Example: "Milk" and "L" give "Milk    L".
    return goodsname + QStringLiteral("    ") + unit;
}

Bill::Bill(const PosOptions &options) : m_options(options)
{}

Status Bill::changeable() const
{
    // A changed bill could no longer be told apart from the sale that may already be stored, and
    // paying it again would store what was already sold a second time.
    if (m_unconfirmed)
        return fail(QStringLiteral("Whether sale %1 was stored is not known yet. Pay again to "
                                   "look it up; the bill cannot be changed until then.")
                        .arg(m_unconfirmed->saleNumber));
    return {};
}

void Bill::setOptions(const PosOptions &options)
{
    m_options = options;
    // lineAmount() depends on tax.onTop(), so a sum cached under the old options would be wrong.
    m_exactTotal.reset();
    // An empty bill's boxes still show the sale just finished.
    if (!m_lines.isEmpty())
        addprice();
}

void Bill::setCurrentLine(int row)
{
    // An out-of-range row keeps the previous current line.
    if (row >= 0 && row < count())
        m_currentLine = row;
}

BillLine *Bill::current()
{
    if (m_currentLine < 0 || m_currentLine >= count())
        return nullptr;
    return &m_lines[m_currentLine];
}

Result<AddedLine> Bill::addLine(const NewLine &input)
{
    if (auto open = changeable(); !open)
        return fail(open);
    // Every input is parsed before anything is computed, so a bad value leaves the bill untouched.
    const auto q = number(input.quantity);
    if (!q)
        return fail(notANumber(input.quantity));
    const auto p = number(input.price);
    if (!p)
        return fail(notANumber(input.price));
    const auto d = discountPercent(m_discountPercent);
    if (!d)
        return fail(d);
    std::optional<Money> amount;
    if (input.amount) {
        amount = number(*input.amount);
        if (!amount)
            return fail(notANumber(*input.amount));
    }

    const Money price = cents(*p);
    // Example: quantity 2, price 3.499 rounded to 3.50, discount 90 gives 2 x 3.50 x 90 / 100 =
    // 6.30.
    Money L = percentOf(*q * price, *d);
    if (m_options.HuiZKCK == 1 && memberSet())
        L = L * m_options.HuiZKED;
    L = cents(L);

    AddedLine added;
    if (memberSet()) {
        // A missing level factor still adds the line, at the price without it, and only flags
        // memberPriceError.
        if (input.levelFactor)
            L = cents(L * *input.levelFactor);
        else
            added.memberPriceError = true;
    }
    // A scale amount overrides the discount and member factors computed above.
    if (amount)
        L = cents(*amount);

    BillLine line;
    line.barcode = input.barcode;
    line.goodsname = input.goodsname;
    line.unit = input.unit;
    line.description = BillLine::describe(input.goodsname, input.unit);
    line.quantity = input.quantity;
    line.price = price.toString(2);
    line.total = L.toString(2);
    line.LineHuanSuan = input.LineHuanSuan;
    line.LineStockPrice = input.LineStockPrice;
    line.tax1 = input.tax1;
    line.tax2 = input.tax2;
    // The tax is computed from the final line total.
    line.LineTaxs = computeLineTax(L, line.tax1, line.tax2, m_options.tax).taxs;
    auto fits = admit(line, std::nullopt);
    if (!fits)
        return fail(fits);

    m_lines.append(line);
    // admit() already summed the bill with this line, so the cache takes its result instead of
    // adding the lines up again.
    m_exactTotal = fits.value();
    m_currentLine = count() - 1;
    added.row = m_currentLine;
    showLineTotals(line);
    addprice();
    return added;
}

Status Bill::restoreLines(const QList<BillLine> &lines)
{
    if (auto open = changeable(); !open)
        return open;
    // All cells of all lines are checked before m_lines is replaced, so a held bill is restored
    // whole or not at all.
    for (const BillLine &line : lines) {
        for (const QString *cell : {&line.quantity, &line.price, &line.total, &line.LineTaxs}) {
            if (!number(*cell))
                return fail(notANumber(*cell));
        }
    }
    if (!totalOf(lines).rounded(m_options.totalDecimals()).isValid())
        return fail(kOutOfRange);
    m_lines = lines;
    // The lines were replaced wholesale; addprice() refills the cache by summing them.
    m_exactTotal.reset();
    m_currentLine = count() - 1;
    addprice();
    return {};
}

bool Bill::DeleteLine(int n)
{
    // n is 1-based; 0, a negative n or one past the last line is refused.
    if (n < 1 || n > count() || m_unconfirmed)
        return false;
    m_lines.removeAt(n - 1);
    m_exactTotal.reset();
    if (m_lines.isEmpty()) {
        m_currentLine = -1;
        // showLineTotals() has no line to run on, so the boxes are zeroed here.
        m_edtSubTotal = Money().toString(2);
        m_edtTaxs = Money().toString(2);
    } else {
        m_currentLine = std::max(m_currentLine - 1, 0);
    }
    addprice();
    return true;
}

void Bill::retax(BillLine &line, Money oldBase, Money newBase) const
{
    // The tax follows the edit in proportion to the changed price or quantity, from the tax the
    // line had; a line that had no base to scale from keeps no tax.
    if (oldBase.isZero()) {
        line.LineTaxs = Money().toString(2);
        return;
    }
    // Lines on the bill hold numeric cells, since admit() or restoreLines() checked them, so the
    // dereference relies on that.
    const Money oldTax = *number(line.LineTaxs);
    // Example: tax 1.00 on price 5.00, new price 7.50 gives 1.00 x 7.50 / 5.00 = 1.50.
    Money scaled = (oldTax * newBase).dividedBy(oldBase).value_or(Money());
    // The product can leave the range where the scaled tax does not.
    if (!scaled.isValid())
        scaled = oldTax * newBase.dividedBy(oldBase).value_or(Money());
    line.LineTaxs = cents(scaled).toString(2);
}

Status Bill::editPrice(const QString &typedPrice)
{
    if (auto open = changeable(); !open)
        return open;
    BillLine *line = current();
    if (!line)
        return fail(kNoLine);
    const auto typed = number(typedPrice);
    if (!typed)
        return fail(notANumber(typedPrice));
    const Money q = *number(line->quantity);
    const Money oldPrice = *number(line->price);
    const Money price = cents(*typed);
    // The edit is built on a copy and copied over the line only after admit() accepts it.
    BillLine edited = *line;
    edited.price = price.toString(2);
    // Rebuilt as quantity x price, so a discount, member factor or scale amount the line had is
    // dropped.
    edited.total = cents(q * price).toString(2);
    retax(edited, oldPrice, price);
    auto fits = admit(edited, m_currentLine);
    if (!fits)
        return fail(fits);
    *line = edited;
    m_exactTotal = fits.value();
    showLineTotals(*line);
    addprice();
    return {};
}

Status Bill::applyLineDiscount(const QString &percent)
{
    if (auto open = changeable(); !open)
        return open;
    const BillLine *line = current();
    if (!line)
        return fail(kNoLine);
    const auto d = discountPercent(percent);
    if (!d)
        return fail(d);
    // Example: price 10.00 at 85 percent becomes an edited price of 8.50, and editPrice() scales
    // the tax by 8.50/10.00.
    return editPrice(cents(percentOf(*number(line->price), *d)).toString(2));
}

Status Bill::editQuantity(const QString &typedQuantity)
{
    if (auto open = changeable(); !open)
        return open;
    BillLine *line = current();
    if (!line)
        return fail(kNoLine);
    const auto typed = number(typedQuantity);
    if (!typed)
        return fail(notANumber(typedQuantity));
    const Money oldQuantity = *number(line->quantity);
    const Money price = *number(line->price);
    BillLine edited = *line;
    // The quantity text is stored as typed, not normalised.
    edited.quantity = typedQuantity;
    edited.total = cents(*typed * price).toString(2);
    retax(edited, oldQuantity, *typed);
    auto fits = admit(edited, m_currentLine);
    if (!fits)
        return fail(fits);
    *line = edited;
    m_exactTotal = fits.value();
    showLineTotals(*line);
    addprice();
    return {};
}

void Bill::showLineTotals(const BillLine &line)
{
    const Money L = *number(line.total);
    const Money T = *number(line.LineTaxs);
    m_edtTaxs = T.toString(2);
    // With taxes included in prices the subtotal leaves the tax out: a total of 11.00 with tax
    // 1.00 shows 10.00.
    m_edtSubTotal = (m_options.tax.onTop() ? L : L - T).toString(2);
}

Money Bill::lineAmount(const BillLine &line) const
{
    // An unparsable text gives an invalid Money that carries through the sums, so admit() and
    // restoreLines() can reject it.
    const Money total = number(line.total).value_or(Money::invalid());
    if (!m_options.tax.onTop())
        return total;
    return total + number(line.LineTaxs).value_or(Money::invalid());
}

Money Bill::totalOf(const QList<BillLine> &lines) const
{
    Money total;
    for (const BillLine &line : lines)
        total += lineAmount(line);
    return total;
}

Money Bill::exactTotal() const
{
    // Filled on first use after any reset; mutable so this const getter can cache.
    if (!m_exactTotal)
        m_exactTotal = totalOf(m_lines);
    return *m_exactTotal;
}

Result<Money> Bill::admit(const BillLine &line, std::optional<int> replacing) const
{
    // The quantity in base units is what the checkout stores.
    for (const QString *cell : {&line.price, &line.total, &line.LineTaxs}) {
        if (!number(*cell))
            return fail(kOutOfRange);
    }
    const auto q = number(line.quantity);
    const auto factor = number(line.LineHuanSuan);
    // A HuanSuan that is not a number skips the base-unit check.
    if (!q || (factor && !(*q * *factor).isValid()))
        return fail(kOutOfRange);
    const Money amount = lineAmount(line);
    if (!amount.isValid())
        return fail(kOutOfRange);
    Money total = exactTotal() + amount;
    // An edit replaces a line, so the old line's share is taken out of the sum.
    if (replacing)
        total -= lineAmount(m_lines.at(*replacing));
    // The total must still fit once rounded to the total format, since that is what addprice()
    // writes.
    if (!total.rounded(m_options.totalDecimals()).isValid())
        return fail(kOutOfRange);
    return total;
}

void Bill::addprice()
{
    m_edtTotal = exactTotal().toString(m_options.totalDecimals());
}

void Bill::SetMember(const QString &cardNumber, int memberId)
{
    m_memberNo = cardNumber;
    m_memberId = memberId;
}

void Bill::clearMember()
{
    m_memberNo.clear();
    m_memberId = 0;
}

void Bill::setSalesperson(const QString &name)
{
    m_salesperson = name.left(20);
}

void Bill::clearSalesperson()
{
    m_salesperson.clear();
}

Status Bill::confirmBillDiscount(const QString &percent)
{
    if (auto d = discountPercent(percent); !d)
        return fail(d);
    // The trimmed text is kept, not the parsed value, because DiscountPercent stays a text.
    m_billPercent = percent.trimmed();
    m_discountPercent = m_billPercent;
    m_billDiscountOn = true;
    return {};
}

void Bill::cancelBillDiscount()
{
    // DiscountPercent stays for the next line; entryDone then gives the other discount's back.
    m_billDiscountOn = false;
}

void Bill::endBillDiscount()
{
    m_billDiscountOn = false;
    // Ending the bill discount hands back the locked percent if that one is on, else no discount.
    m_discountPercent = m_lockedDiscountOn ? m_lockedPercent : kNoDiscount;
}

Status Bill::confirmLockedDiscount(const QString &percent)
{
    if (auto d = discountPercent(percent); !d)
        return fail(d);
    m_lockedPercent = percent.trimmed();
    m_discountPercent = m_lockedPercent;
    m_lockedDiscountOn = true;
    return {};
}

void Bill::cancelLockedDiscount()
{
    m_lockedDiscountOn = false;
}

void Bill::entryDone()
{
    // With both discounts on, the one confirmed last stays; a cancelled one has served its one
    // more line.
    if (m_billDiscountOn && m_lockedDiscountOn)
        return;
    // Example: bill discount on, locked off gives the bill percent; both off gives "100".
    m_discountPercent = m_billDiscountOn     ? m_billPercent
                        : m_lockedDiscountOn ? m_lockedPercent
                                             : kNoDiscount;
}

void Bill::clearLines()
{
    m_lines.clear();
    m_exactTotal.reset();
    m_currentLine = -1;
}

void Bill::clearScreen()
{
    // Unlike finishSale(), clearing is refused while a sale is unconfirmed, and the total boxes
    // are left as they are.
    if (m_unconfirmed) {
        qWarning("%s:%d: the screen was not cleared: sale %s is not confirmed yet", __FILE__,
                 __LINE__, qPrintable(m_unconfirmed->saleNumber));
        return;
    }
    clearLines();
    clearMember();
    clearSalesperson();
    m_recalledBillNo.clear();
    endBillDiscount();
}

void Bill::finishSale()
{
    // The sale is confirmed, so the unconfirmed record goes first; RecalledBillNo is left for
    // closing the recalled bill.
    m_unconfirmed.reset();
    clearLines();
    clearMember();
    clearSalesperson();
    endBillDiscount();
}
