#include "reports/saleamounts.h"

namespace {

// Four blanks stand between the name and the unit of every description the counter writes. A
// description shorter than the unit and its blanks cannot end with them on either engine, so the
// first test needs no guard; the packs are looked for only when it fails.
constexpr auto kGross =
    R"(CASE WHEN %1.Memo = 'SaleReturn' THEN -1 ELSE 1 END * %1.number * %1.saleprice
    / CASE WHEN substr(%1.goodsname, length(%1.goodsname) - length(%2.unit) - 3)
        = '    ' || %2.unit THEN 1
    ELSE COALESCE((SELECT max(pack.huanSuan) FROM BaseDetail pack
        WHERE pack.Mid = %2.id AND pack.huanSuan > 0
        AND pack.Danwei <> COALESCE(%2.unit, '')
        AND length(%1.goodsname) >= length(pack.Danwei) + 4
        AND substr(%1.goodsname, length(%1.goodsname) - length(pack.Danwei) - 3)
            = '    ' || pack.Danwei), 1) END)";

} // namespace

QString grossAmountSql(const QString &line, const QString &item)
{
    return QString::fromLatin1(kGross).arg(line, item);
}
