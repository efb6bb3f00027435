#include "backoffice/birthdays.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/saledate.h"

namespace {

const QString kToday = QStringLiteral("SELECT %1 FROM CtMember WHERE %2 ORDER BY CtMemberNO");
const QString kWithBirthday =
    QStringLiteral("SELECT %1 FROM CtMember WHERE CtAge IS NOT NULL ORDER BY CtMemberNO");

QList<Member> membersOf(const QList<QVariantList> &rows)
{
    QList<Member> out;
    out.reserve(rows.size());
    for (const QVariantList &row : rows)
        out.append(Members::fromRow(row));
    return out;
}

} // namespace

namespace Birthdays {

QString pageTitle(Page page)
{
    switch (page) {
    case Page::Today:
        return QStringLiteral("Today");
    case Page::Week:
        return QStringLiteral("Week");
    case Page::TwoWeeks:
        return QStringLiteral("Tow Week");
    case Page::Month:
        return QStringLiteral("Month");
    }
    return {};
}

int daysAhead(Page page)
{
    switch (page) {
    case Page::Today:
        return 0;
    case Page::Week:
        return 7;
    case Page::TwoWeeks:
        return 14;
    case Page::Month:
        return 30;
    }
    return 0;
}

QDate birthdayIn(const QDate &born, int year)
{
    if (born.month() == 2 && born.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, born.month(), born.day());
}

QDate nextBirthday(const QDate &born, const QDate &today)
{
    const QDate thisYear = birthdayIn(born, today.year());
    return thisYear > today ? thisYear : birthdayIn(born, today.year() + 1);
}

Result<QList<Member>> list(const QSqlDatabase &db, Page page, const QDateTime &now)
{
    const QDate today = now.date();
    if (page == Page::Today) {
        auto rows = Sql::rows(db, "birthdays_today",
                              kToday.arg(Members::columns(), birthdayOnCondition(Dialect::of(db))),
                              birthdayOnValues(today));
        if (!rows.ok())
            return fail(rows);
        return membersOf(rows.value());
    }
    // The day exactly N days ahead is in: its midnight is before now + N days.
    const QDate lastDay = now.addDays(daysAhead(page)).date();
    auto rows = Sql::rows(db, "birthdays_ahead", kWithBirthday.arg(Members::columns()));
    if (!rows.ok())
        return fail(rows);
    QList<Member> out;
    for (const Member &m : membersOf(rows.value())) {
        if (m.CtAge.isValid() && nextBirthday(m.CtAge, today) <= lastDay)
            out.append(m);
    }
    return out;
}

} // namespace Birthdays
