#include "sales/saleentry.h"

#include "sales/scalebarcode.h"

namespace {

const QString kNotFound = QStringLiteral("Barcode not found!");
const QString kNoCostPrice = QStringLiteral("Cost price Can not Empty!");
const QString kErrorTitle = QStringLiteral("Error");

std::optional<Money> number(const QString &text)
{
    return Money::parse(text.trimmed());
}

QString notANumber(const QString &text)
{
    return QStringLiteral("\"%1\" is not a valid number.").arg(text);
}

// The entry stops where it is; the box keeps the text it held at that point.
EntryResult stopped(const QString &message, const QString &boxText)
{
    EntryResult r;
    r.message = message;
    r.messageTitle = kErrorTitle;
    r.entryText = boxText;
    return r;
}

} // namespace

SaleEntry::SaleEntry(QSqlDatabase db, Bill &bill, const PosOptions &options)
    : today([] { return QDate::currentDate(); }), m_db(db), m_bill(bill), m_options(options),
      m_lookup(db)
{}

EntryResult SaleEntry::run(const QString &text)
{
    if (text.isEmpty())
        return {};

    const ScaleLabel label = ParseScaleBarcode(text, m_options.scale);
    const QString boxText = label.isLabel() ? label.code : text;
    const QString scanCode = boxText.trimmed();

    auto found = m_lookup.findByBarcode(scanCode);
    if (!found.ok())
        return stopped(found.error(), boxText);
    std::optional<GoodsItem> item = found.value();
    // The dated prices belong to the code as it stands in the box, or to the item the cashier
    // chose when several share the code.
    QString priceCode = boxText;
    if (item && item->Ypdm == 1 && chooseBarcode) {
        const QString chosen = chooseBarcode(scanCode);
        if (!chosen.isEmpty()) {
            auto again = m_lookup.findByBarcode(chosen);
            if (!again.ok())
                return stopped(again.error(), boxText);
            item = again.value();
            if (item)
                priceCode = item->barcode;
        }
    }
    if (!item) {
        auto extra = m_lookup.findByExtraBarcode(scanCode);
        if (!extra.ok())
            return stopped(extra.error(), boxText);
        item = extra.value();
    }
    if (!item) {
        m_bill.entryDone();
        EntryResult r;
        r.message = kNotFound;
        return r;
    }
    if (!item->hasCostPrice()) {
        EntryResult r;
        r.message = kNoCostPrice;
        r.messageTitle = kErrorTitle;
        return r;
    }

    QString price;
    if (item->extraBarcode) {
        price = item->price.toString(2);
    } else {
        auto memberPrice =
            m_lookup.LookupMemberPrice(priceCode, today(), m_bill.memberSet(), item->price);
        if (!memberPrice)
            return stopped(memberPrice.error(), boxText);
        price = memberPrice.value();
    }

    NewLine line;
    line.barcode = item->barcode;
    line.goodsname = item->goodsname;
    line.unit = item->unit;
    line.LineHuanSuan = item->extraBarcode ? item->huanSuan : QStringLiteral("1");
    line.LineStockPrice = item->costPriceText();
    line.tax1 = item->Tax1;
    line.tax2 = item->Tax2;

    if (label.isLabel()) {
        const int type = m_options.scale.MgeType;
        if (type == 4) {
            const auto unitPrice = number(label.ScaleAmount);
            if (!unitPrice)
                return stopped(notANumber(label.ScaleAmount), boxText);
            price = unitPrice->toString(2);
        }
        if (type == 1) {
            const auto amount = number(label.ScaleAmount);
            if (!amount)
                return stopped(notANumber(label.ScaleAmount), boxText);
            const auto quantity = amount->dividedBy(*number(price));
            if (!quantity)
                return stopped(
                    QStringLiteral("Division by zero: the item's price is %1.").arg(price),
                    boxText);
            line.quantity = quantity->toString(2);
        } else {
            const auto weight = number(label.ScaleWeight);
            if (!weight)
                return stopped(notANumber(label.ScaleWeight), boxText);
            line.quantity = weight->toString(2);
        }
        if (type == 1 || type == 3)
            line.amount = label.ScaleAmount;
    }
    line.price = price;

    if (m_bill.memberSet()) {
        auto factor = m_lookup.memberLevelFactor(m_bill.BillMemberId());
        if (factor.ok())
            line.levelFactor = factor.value();
    }

    auto added = m_bill.addLine(line);
    if (!added)
        return stopped(added.error(), boxText);

    EntryResult r;
    r.lineAdded = true;
    r.row = added->row;
    r.memberPriceError = added->memberPriceError;
    r.displayPrice = m_bill.line(r.row).price;
    r.openPriceDialog = m_options.ShowPricBox == 1;
    m_bill.entryDone();
    return r;
}
