/*
 * Runs one confirmed entry text through to a new bill line. The steps are to read a scale label,
 * check the bill can take a line, find the item, refuse it without a cost price, price it, apply
 * the label, apply the member level factor, and add the line. An error from any step stops the
 * entry and puts the typed text back in the box. A barcode that is not found, or a line that is
 * added, ends the entry through entryDone.
 */
#include "sales/saleentry.h"

#include "sales/scalebarcode.h"

namespace {

const QString kNotFound = QStringLiteral("Barcode not found!");
const QString kNoCostPrice = QStringLiteral("Cost price Can not Empty!");
const QString kErrorTitle = QStringLiteral("Error");

std::optional<Money> number(const QString &text)
{
    // Trims before parsing, so the number may come with surrounding blanks.
    return Money::parse(text.trimmed());
}

QString notANumber(const QString &text)
{
    return QStringLiteral("\"%1\" is not a valid number.").arg(text);
}

// The entry stops where it is; the box gets back the text as typed, a scale label whole, so that
// Enter tries the same text again (a label's product code alone would sell it at quantity 1).
EntryResult stopped(const QString &message, const QString &typed)
{
    EntryResult r;
    r.message = message;
    r.messageTitle = kErrorTitle;
    r.entryText = typed;
    return r;
}

} // namespace

// today starts as the machine's date and can be replaced after construction.
SaleEntry::SaleEntry(const QSqlDatabase &db, Bill &bill, const PosOptions &options)
    : today([] { return QDate::currentDate(); }), m_db(db), m_bill(bill), m_options(options),
      m_lookup(db)
{}

Result<SaleEntry::Found> SaleEntry::findItem(const QString &boxText, const QString &scanCode)
{
    // Both texts go to the lookup: the trimmed code finds the item, and the box text is the code
    // whose dated prices the lookup reads.
    auto found = m_lookup.findByBarcode(scanCode, boxText, today());
    if (!found.ok())
        return fail(found);
    Found f{found.value(), boxText};
    // The dated prices belong to the code as it stands in the box, or to the item the cashier
    // chose when several share the code.
    if (f.item && f.item->Ypdm == 1 && chooseBarcode) {
        const QString chosen = chooseBarcode(scanCode);
        if (!chosen.isEmpty()) {
            // The chosen code replaces the scanned one in a fresh lookup. If that finds nothing,
            // item is empty and the extra barcodes are tried next.
            auto again = m_lookup.findByBarcode(chosen, chosen.trimmed(), today());
            if (!again.ok())
                return fail(again);
            f.item = again.value();
            if (f.item)
                f.priceCode = f.item->barcode;
        }
    }
    // Extra barcodes are searched only when the main lookup, including any choice, found nothing.
    if (!f.item) {
        auto extra = m_lookup.findByExtraBarcode(scanCode);
        if (!extra.ok())
            return fail(extra);
        f.item = extra.value();
    }
    return f;
}

Result<QString> SaleEntry::unitPrice(const GoodsItem &item, const QString &priceCode)
{
    // An item found by an extra barcode sells at its own price, formatted to two decimals, with no
    // dated or member price.
    if (item.extraBarcode)
        return item.price.toString(2);
    // Reuses the dated price read during the lookup when it was read for this same code, sparing a
    // second query. Otherwise LookupMemberPrice reads it.
    if (item.datedPriceRead && item.datedPriceCode == priceCode)
        return GoodsLookup::memberPriceOf(item, m_bill.memberSet(), item.price);
    return m_lookup.LookupMemberPrice(priceCode, today(), m_bill.memberSet(), item.price);
}

Status SaleEntry::applyScaleLabel(const ScaleLabel &label, NewLine &line) const
{
    // MgeType decides what the label carries. With 4, ScaleAmount sets the unit price and the
    // weight the quantity. With 1, the quantity is amount over price. With 3, the weight is the
    // quantity and the label's amount is kept. Any other value takes only the weight.
    const int type = m_options.scale.MgeType;
    if (type == 4) {
        const auto labelPrice = number(label.ScaleAmount);
        if (!labelPrice)
            return fail(notANumber(label.ScaleAmount));
        line.price = labelPrice->toString(2);
    }
    if (type == 1) {
        const auto amount = number(label.ScaleAmount);
        if (!amount)
            return fail(notANumber(label.ScaleAmount));
        // For example, an amount of 12.50 at a price of 5.00 gives a quantity of 2.50. dividedBy
        // gives nothing when the price is zero.
        const auto quantity = amount->dividedBy(*number(line.price));
        if (!quantity)
            return fail(
                QStringLiteral("Division by zero: the item's price is %1.").arg(line.price));
        line.quantity = quantity->toString(2);
    } else {
        const auto weight = number(label.ScaleWeight);
        if (!weight)
            return fail(notANumber(label.ScaleWeight));
        line.quantity = weight->toString(2);
    }
    // With types 1 and 3 the line carries the amount exactly as printed on the label.
    if (type == 1 || type == 3)
        line.amount = label.ScaleAmount;
    return {};
}

EntryResult SaleEntry::run(const QString &text)
{
    if (text.isEmpty())
        return {};

    const ScaleLabel label = ParseScaleBarcode(text, m_options.scale);
    // For a label only its product code is looked up; the stop paths still restore the whole text.
    const QString boxText = label.isLabel() ? label.code : text;
    if (auto open = m_bill.changeable(); !open)
        return stopped(open.error(), text);
    if (!label.problem.isEmpty())
        return stopped(label.problem, text);

    auto found = findItem(boxText, boxText.trimmed());
    if (!found)
        return stopped(found.error(), text);
    // An item that is not found clears the box and calls entryDone, unlike the errors, which keep
    // the text.
    if (!found->item) {
        m_bill.entryDone();
        EntryResult r;
        r.message = kNotFound;
        return r;
    }
    const GoodsItem &item = *found->item;
    // This refusal shows its message under the error title, but it leaves entryText empty and does
    // not call entryDone.
    if (!item.hasCostPrice()) {
        EntryResult r;
        r.message = kNoCostPrice;
        r.messageTitle = kErrorTitle;
        return r;
    }

    auto price = unitPrice(item, found->priceCode);
    if (!price)
        return stopped(price.error(), text);

    NewLine line;
    line.barcode = item.barcode;
    line.goodsname = item.goodsname;
    line.unit = item.unit;
    // An item from an extra barcode carries its own conversion factor; a main barcode uses 1.
    line.LineHuanSuan = item.extraBarcode ? item.huanSuan : QStringLiteral("1");
    line.LineStockPrice = item.costPriceText();
    line.tax1 = item.Tax1;
    line.tax2 = item.Tax2;
    line.price = price.value();

    // The label is applied after pricing, because type 1 divides by the price and type 4 replaces
    // it.
    if (label.isLabel()) {
        const Status scaled = applyScaleLabel(label, line);
        if (!scaled)
            return stopped(scaled.error(), text);
    }

    if (m_bill.memberSet()) {
        auto factor = m_lookup.memberLevelFactor(m_bill.BillMemberId());
        // A failed level lookup is ignored, and the line keeps its default factor.
        if (factor.ok())
            line.levelFactor = factor.value();
    }

    auto added = m_bill.addLine(line);
    if (!added)
        return stopped(added.error(), text);

    EntryResult r;
    r.lineAdded = true;
    r.row = added->row;
    r.memberPriceError = added->memberPriceError;
    // The pole display shows the price as the bill holds it after addLine, read from the bill's
    // line, not from line.price.
    r.displayPrice = m_bill.line(r.row).price;
    r.openPriceDialog = m_options.ShowPricBox == 1;
    m_bill.entryDone();
    return r;
}
