#include "core/saledate.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"

namespace {

constexpr auto kLastSaleDate = R"(SELECT max(saledate) AS SaleLastDate FROM sale_table)";
constexpr auto kBirthdays = R"(SELECT count(*) FROM CtMember WHERE %1 = :day1 AND %2 = :Month1)";

} // namespace

QDate saleDateThreshold()
{
    return QDate(1899, 12, 30).addDays(80000);
}

Result<SaleDateCheck> CheckSaleDate(const QSqlDatabase &db, const QDateTime &now)
{
    auto last = Sql::scalar(db, "the newest sale date", QString::fromUtf8(kLastSaleDate));
    if (!last)
        return fail(last.error());
    SaleDateCheck check;
    check.lastSaleDate = readDate(last.value());
    if (!check.lastSaleDate.isValid() || now >= check.lastSaleDate.startOfDay())
        return check;
    check.inOrder = false;
    check.showDialog = check.lastSaleDate < saleDateThreshold();
    return check;
}

Result<int> BirthdayMemberCount(const QSqlDatabase &db, const QDate &today)
{
    const Dialect dialect = Dialect::of(db);
    auto count = Sql::scalar(
        db, "the birthday check",
        QString::fromUtf8(kBirthdays)
            .arg(dialect.dayOf(QStringLiteral("CtAge")), dialect.monthOf(QStringLiteral("CtAge"))),
        {{":day1", today.day()}, {":Month1", today.month()}});
    if (!count)
        return fail(count.error());
    return count.value().toInt();
}
