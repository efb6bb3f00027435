/*
 * Looks up one catalogue item by its barcode or by an extra barcode in BaseDetail, and works out
 * the price that a dated price row gives it. Each lookup runs a named statement through Sql::rows,
 * reads the first row with readItem and fails when a stored amount is outside Money's range; the
 * "0x00" pseudo item is reported as not found. The three-argument findByBarcode fetches the dated
 * price row with the item and keeps it on the item, so memberPriceOf can price it later with no
 * query, while LookupMemberPrice queries the dated prices itself.
 */
#include "core/goods/goodslookup.h"

#include "core/db/sql.h"

namespace {

// ORDER BY id makes the row used, the first, the lowest id when a barcode repeats.
constexpr SqlStatement kItemByBarcode{"itemByBarcode", R"(
SELECT id, barcode, goodsname, unit, INprice, price, Tax1, Tax2, Ypdm
FROM base_table
WHERE barcode = :barcode
ORDER BY id)"};

// The first row valid today, as kValidPrices orders them, fetched with the item.
constexpr SqlStatement kItemWithPrice{"itemWithPrice", R"(
SELECT b.id, b.barcode, b.goodsname, b.unit, b.INprice, b.price, b.Tax1, b.Tax2, b.Ypdm,
       p.TypePrice, p.Tprice, p.Auid
FROM base_table b
LEFT JOIN CtmemberPrice p ON p.Auid = (
    SELECT min(Auid) FROM CtmemberPrice
    WHERE BeginDate <= :fromToday AND EndDate >= :toToday AND Barcode = :priceCode)
WHERE b.barcode = :barcode
ORDER BY b.id)"};

constexpr SqlStatement kItemByExtraBarcode{"itemByExtraBarcode", R"(
SELECT b.id, b.barcode, b.goodsname, d.Danwei, b.INprice, d.xiaojia, b.Tax1, b.Tax2, b.Ypdm,
       d.huanSuan
FROM BaseDetail d
JOIN base_table b ON b.id = d.Mid
WHERE d.Barcode = :barcode
ORDER BY b.id)"};

// The table gives no order of its own; the oldest row decides so the price is the same every
// time.
constexpr SqlStatement kValidPrices{"validPrices", R"(
SELECT TypePrice, Tprice
FROM CtmemberPrice
WHERE BeginDate <= :fromToday AND EndDate >= :toToday AND Barcode = :barcode
ORDER BY Auid)"};

// Joins the member to the rule of its level; the one value read is that rule's factor.
constexpr SqlStatement kLevelFactor{"levelFactor", R"(
SELECT D.Ctzhekou
FROM CtMember M, CtMemberRule D
WHERE M.CtLevel = D.CtNO AND M.Auid = :auid)"};

// The concession line's pseudo item: it stands in the catalogue but is never sold.
const QString kPseudoItem = QStringLiteral("0x00");

bool flag(const QVariant &value)
{
    // Any nonzero integer is true; a null or non-numeric value reads as 0, false.
    return value.toInt() != 0;
}

std::optional<Money> readNumber(const QVariant &value)
{
    // A null value means no factor, told apart from a factor out of range; text is parsed after
    // trimming, any other type converted directly.
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return Money::parse(value.toString().trimmed());
    return Money::fromVariant(value);
}

// A stored amount that Money cannot hold is a damaged row, never a price of zero.
QString outOfRange(const QString &barcode)
{
    return QStringLiteral("An amount of item %1 in the database is out of range.").arg(barcode);
}

bool amountsInRange(const GoodsItem &item)
{
    // INprice stays a QVariant on the item, so its range is checked by converting it here.
    return item.price.isValid() && Money::fromVariant(item.INprice).isValid();
}

// The dated price row decides: types 3 and 2 always, type 1 for a member.
Result<QString> priceFrom(const QString &code, const QVariant &type, const QVariant &tprice,
                          bool memberSet, Money itemPrice)
{
    // No row reads as type 0.
    Money price = itemPrice;
    // A missing row gives an invalid QVariant, which reads as type 0 and keeps the item price;
    // e.g. type 1 without memberSet keeps it too, type 2 takes Tprice.
    const int t = type.toInt();
    if (t == 3 || t == 2 || (t == 1 && memberSet))
        price = Money::fromVariant(tprice);
    // Checked after rounding to two places, the form the text is given in.
    if (!price.rounded(2).isValid())
        return fail(outOfRange(code));
    return price.toString(2);
}

// Positions 0 to 8 are fixed; each item statement lists its columns in this order.
GoodsItem readItem(const QVariantList &r)
{
    GoodsItem item;
    item.id = r.at(0).toLongLong();
    item.barcode = r.at(1).toString();
    item.goodsname = r.at(2).toString();
    item.unit = r.at(3).toString();
    item.INprice = r.at(4);
    item.price = Money::fromVariant(r.at(5));
    item.Tax1 = flag(r.at(6));
    item.Tax2 = flag(r.at(7));
    item.Ypdm = r.at(8).toInt();
    return item;
}

} // namespace

QString GoodsItem::costPriceText() const
{
    return Money::fromVariant(INprice).toShortest();
}

Result<std::optional<GoodsItem>> GoodsLookup::findByBarcode(const QString &text) const
{
    const QString code = text.trimmed();
    // The pseudo item reads as a barcode with no item, not as a failure.
    if (code == kPseudoItem)
        return std::optional<GoodsItem>();
    // Through the runner's kept statement: exec() would prepare the lookup anew at every scan.
    auto rows = Sql::rows(m_db, kItemByBarcode, {{QStringLiteral(":barcode"), code}});
    if (!rows)
        return fail(rows);
    if (rows.value().isEmpty())
        return std::optional<GoodsItem>();
    // Only the first row, the lowest id, becomes the item.
    const GoodsItem item = readItem(rows.value().constFirst());
    if (!amountsInRange(item))
        return fail(outOfRange(item.barcode));
    return std::optional<GoodsItem>(item);
}

Result<std::optional<GoodsItem>>
GoodsLookup::findByBarcode(const QString &text, const QString &priceCode, const QDate &today) const
{
    const QString code = text.trimmed();
    if (code == kPseudoItem)
        return std::optional<GoodsItem>();
    // Made once: each scan then finds its prepared statement without converting the text.
    static const QString statement = kItemWithPrice.statement();
    // One day bound to both ends: a price row counts when today lies between BeginDate and EndDate
    // inclusive.
    const QVariant day = sqlDate(today);
    auto rows = Sql::rows(m_db, kItemWithPrice.name, statement,
                          {{QStringLiteral(":fromToday"), day},
                           {QStringLiteral(":toToday"), day},
                           {QStringLiteral(":priceCode"), priceCode},
                           {QStringLiteral(":barcode"), code}});
    if (!rows)
        return fail(rows);
    if (rows.value().isEmpty())
        return std::optional<GoodsItem>();
    const QVariantList &r = rows.value().constFirst();
    GoodsItem item = readItem(r);
    if (!amountsInRange(item))
        return fail(outOfRange(item.barcode));
    // Set even when no price row matched, recording that the code and day were looked up.
    item.datedPriceRead = true;
    item.datedPriceCode = priceCode;
    item.datedPriceDay = today;
    // p.Auid is null only when the join found no price row; type and price then stay invalid,
    // which priceFrom reads as type 0.
    if (!r.at(11).isNull()) {
        item.datedPriceType = r.at(9);
        item.datedPrice = r.at(10);
    }
    return std::optional<GoodsItem>(item);
}

Result<QString> GoodsLookup::memberPriceOf(const GoodsItem &item, bool memberSet, Money itemPrice)
{
    // Prices from what findByBarcode stored on the item; the stored code only names the item in an
    // error.
    return priceFrom(item.datedPriceCode, item.datedPriceType, item.datedPrice, memberSet,
                     itemPrice);
}

Result<std::optional<GoodsItem>> GoodsLookup::findByExtraBarcode(const QString &text) const
{
    // Unlike findByBarcode, the pseudo check is on each row's main barcode, not on the scanned
    // text.
    auto rows =
        Sql::rows(m_db, kItemByExtraBarcode, {{QStringLiteral(":barcode"), text.trimmed()}});
    if (!rows)
        return fail(rows);
    // Rows arrive in id order; the first that is not the pseudo item is returned.
    for (const QVariantList &r : rows.value()) {
        if (r.at(1).toString() == kPseudoItem)
            continue;
        GoodsItem item = readItem(r);
        item.extraBarcode = true;
        const Money huanSuan = Money::fromVariant(r.at(9));
        // A conversion factor out of range fails like a price out of range.
        if (!amountsInRange(item) || !huanSuan.isValid())
            return fail(outOfRange(item.barcode));
        item.huanSuan = huanSuan.toShortest();
        return std::optional<GoodsItem>(item);
    }
    return std::optional<GoodsItem>();
}

Result<QString> GoodsLookup::LookupMemberPrice(const QString &code, const QDate &today,
                                               bool memberSet, Money itemPrice) const
{
    auto rows = Sql::rows(m_db, kValidPrices,
                          {{QStringLiteral(":fromToday"), sqlDate(today)},
                           {QStringLiteral(":toToday"), sqlDate(today)},
                           {QStringLiteral(":barcode"), code}});
    if (!rows)
        return fail(rows);
    // With no valid row the invalid types read as 0, so the item price is returned.
    if (rows.value().isEmpty())
        return priceFrom(code, QVariant(), QVariant(), memberSet, itemPrice);
    const QVariantList &first = rows.value().constFirst();
    // The first row by Auid decides.
    return priceFrom(code, first.at(0), first.at(1), memberSet, itemPrice);
}

Result<std::optional<Money>> GoodsLookup::memberLevelFactor(int memberId) const
{
    auto factorOf = Sql::scalar(m_db, kLevelFactor, {{QStringLiteral(":auid"), memberId}});
    if (!factorOf)
        return fail(factorOf);
    const auto factor = readNumber(factorOf.value());
    // A missing factor passes through as success; only a factor present but out of range fails.
    if (factor && !factor->isValid())
        return fail(QStringLiteral("The member level factor in the database is out of range."));
    return factor;
}
