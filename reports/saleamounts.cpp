#include "reports/saleamounts.h"

namespace {

// Four blanks stand between the name and the unit of every description the counter writes. A
// description shorter than the unit and its blanks cannot end with them on either engine, so the
// first test needs no guard; the packs are looked for only when it fails.
constexpr auto kOwnUnit =
    R"(substr(%1.goodsname, length(%1.goodsname) - length(%2.unit) - 3) = '    ' || %2.unit)";

// A column of the line's pack: the item's packing unit whose name ends the description.
constexpr auto kPack = R"((SELECT max(pack.%3) FROM BaseDetail pack
        WHERE pack.Mid = %2.id AND pack.huanSuan > 0
        AND pack.Danwei <> COALESCE(%2.unit, '')
        AND length(%1.goodsname) >= length(pack.Danwei) + 4
        AND substr(%1.goodsname, length(%1.goodsname) - length(pack.Danwei) - 3)
            = '    ' || pack.Danwei))";

QString ownUnit(const QString &line, const QString &item)
{
    return QString::fromLatin1(kOwnUnit).arg(line, item);
}

QString pack(const QString &line, const QString &item, const QString &column)
{
    return QString::fromLatin1(kPack).arg(line, item, column);
}

} // namespace

QString packSizeSql(const QString &line, const QString &item)
{
    return QStringLiteral("CASE WHEN %1 THEN 1 ELSE COALESCE(%2, 1) END")
        .arg(ownUnit(line, item), pack(line, item, QStringLiteral("huanSuan")));
}

QString packUnitSql(const QString &line, const QString &item, const QString &otherwise)
{
    return QStringLiteral("CASE WHEN %1 THEN %3 ELSE COALESCE(%2, %3) END")
        .arg(ownUnit(line, item), pack(line, item, QStringLiteral("Danwei")), otherwise);
}

QString soldQuantitySql(const QString &line, const QString &item)
{
    return QStringLiteral("%1.number / %2").arg(line, packSizeSql(line, item));
}

QString grossAmountSql(const QString &line, const QString &item)
{
    return QStringLiteral("CASE WHEN %1.Memo = 'SaleReturn' THEN -1 ELSE 1 END * %1.number * "
                          "%1.saleprice / %2")
        .arg(line, packSizeSql(line, item));
}

QString packJoinSql(const QString &line, const QString &item, const QString &pack)
{
    // One row per item and pack name, the largest size, so that two packs of one name cannot
    // double a line. DISTINCT rather than GROUP BY: PostgreSQL sees through DISTINCT to the
    // statistics of BaseDetail.Mid, but guesses 200 items behind a GROUP BY, prices five packs a
    // line and walks the lines item by item through the barcode index, several times slower.
    return QStringLiteral(
               "LEFT JOIN (SELECT DISTINCT Mid, Danwei, huanSuan FROM BaseDetail shop_one "
               "WHERE huanSuan > 0 AND Danwei NOT LIKE '%    %' AND NOT EXISTS (SELECT 1 "
               "FROM BaseDetail shop_larger WHERE shop_larger.Mid = shop_one.Mid "
               "AND shop_larger.Danwei = shop_one.Danwei "
               "AND shop_larger.huanSuan > shop_one.huanSuan)) %3 "
               "ON %3.Mid = %2.id AND %3.Danwei <> COALESCE(%2.unit, '') "
               "AND length(%1.goodsname) >= length(%3.Danwei) + 4 "
               "AND substr(%1.goodsname, length(%1.goodsname) - length(%3.Danwei) - 3) "
               "= '    ' || %3.Danwei AND CASE WHEN %4 THEN 0 ELSE 1 END = 1")
        .arg(line, item, pack, ownUnit(line, item));
}

QString packJoinedSize(const QString &pack)
{
    return QStringLiteral("COALESCE(%1.huanSuan, 1)").arg(pack);
}

QString soldQuantityJoinedSql(const QString &line, const QString &pack)
{
    return QStringLiteral("%1.number / %2").arg(line, packJoinedSize(pack));
}

QString grossAmountJoinedSql(const QString &line, const QString &pack)
{
    return QStringLiteral("CASE WHEN %1.Memo = 'SaleReturn' THEN -1 ELSE 1 END * %1.number * "
                          "%1.saleprice / %2")
        .arg(line, packJoinedSize(pack));
}
