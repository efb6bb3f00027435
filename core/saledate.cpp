/*
 * Reads the newest sale date and compares it with the given time, and counts the members born on a
 * given day. CheckSaleDate runs one scalar query and reports out of order only when the clock
 * stands before the start of that date's day. BirthdayMemberCount puts the dialect's condition
 * from birthdayOnCondition into its statement and binds birthdayOnValues, so those two must keep
 * the same four placeholder names.
 */
#include "core/saledate.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"

namespace {

constexpr SqlStatement kLastSaleDate{"the newest sale date",
                                     R"(SELECT max(saledate) AS SaleLastDate FROM sale_table)"};
// The condition is the dialect's form of "born on this day".
constexpr SqlStatement kBirthdays{"the birthday check",
                                  R"(SELECT count(*) FROM CtMember WHERE %1)"};

} // namespace

QDate saleDateThreshold()
{
    return QDate(1899, 12, 30).addDays(80000);
}

Result<SaleDateCheck> CheckSaleDate(const QSqlDatabase &db, const QDateTime &now)
{
    auto last = Sql::scalar(db, kLastSaleDate);
    if (!last)
        return fail(last);
    SaleDateCheck check;
    check.lastSaleDate = readDate(last.value());
    // An empty sale table gives no valid date and counts as in order; a clock at any time on the
    // newest sale's own day is also in order, and only an earlier day is not.
    if (!check.lastSaleDate.isValid() || now >= check.lastSaleDate.startOfDay())
        return check;
    check.inOrder = false;
    // A newest date at or past the threshold is not taken as a real date, so no dialog is asked
    // for.
    check.showDialog = check.lastSaleDate < saleDateThreshold();
    return check;
}

QString birthdayOnCondition(const Dialect &dialect)
{
    const QString day = dialect.dayOf(QStringLiteral("CtAge"));
    const QString month = dialect.monthOf(QStringLiteral("CtAge"));
    return QStringLiteral("((%1 = :day1 AND %2 = :Month1) OR (%1 = :leapDay AND %2 = :leapMonth))")
        .arg(day, month);
}

SqlValues birthdayOnValues(const QDate &today)
{
    // Outside leap years a 29 February birthday is kept on the 28th.
    const bool leapDayMissing =
        today.month() == 2 && today.day() == 28 && !QDate::isLeapYear(today.year());
    // On 28 February of a year without a leap day, :leapDay is 29, so members born on 29 February
    // match too; on every other day it is 0, which no day of a month equals.
    return {{QStringLiteral(":day1"), today.day()},
            {QStringLiteral(":Month1"), today.month()},
            {QStringLiteral(":leapDay"), leapDayMissing ? 29 : 0},
            {QStringLiteral(":leapMonth"), 2}};
}

Result<int> BirthdayMemberCount(const QSqlDatabase &db, const QDate &today)
{
    auto count = Sql::scalar(db, kBirthdays.name,
                             kBirthdays.statement().arg(birthdayOnCondition(Dialect::of(db))),
                             birthdayOnValues(today));
    if (!count)
        return fail(count);
    return count.value().toInt();
}
