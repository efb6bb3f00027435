#include "backoffice/birthdays.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/saledate.h"

#include <QSqlRecord>

namespace {

// %1 the member columns, %2 the days' conditions ORed; each page goes by the name and its number.
constexpr SqlStatement kOnDays{"birthdays",
                               "SELECT %1 FROM CtMember WHERE CtAge IS NOT NULL AND (%2)"};

// The condition of a birthday on `day`, its placeholders numbered `n` so that the days of a page
// can be ORed into one statement.
QString birthdayOnDay(const Dialect &dialect, int n, const QDate &day, SqlValues &values)
{
    QString condition = birthdayOnCondition(dialect);
    SqlValues dayValues = birthdayOnValues(day);
    for (auto &[name, value] : dayValues) {
        const QString numbered = name + QString::number(n) + QStringLiteral("_");
        condition.replace(name, numbered);
        values.append({numbered, value});
    }
    return condition;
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

ListDeclaration pageList(const QSqlDatabase &db, Page page, const QDateTime &now)
{
    // Today's page is today; the others run from tomorrow to the day N days ahead, whose midnight
    // is before now + N days.
    const QDate today = now.date();
    const QDate first = page == Page::Today ? today : today.addDays(1);
    const QDate last = page == Page::Today ? today : now.addDays(daysAhead(page)).date();
    const Dialect &dialect = Dialect::of(db);
    QStringList days;
    SqlValues values;
    int n = 0;
    for (QDate day = first; day <= last; day = day.addDays(1))
        days << birthdayOnDay(dialect, n++, day, values);
    const Statement statement(
        QByteArray(kOnDays.name) + '_' + QByteArray::number(int(page)),
        kOnDays.statement().arg(Members::columns(), days.join(QStringLiteral(" OR "))), values);
    // Card numbers are unique where set; the record's id orders the ones without.
    return {
        QStringLiteral("birthdays"),
        pageTitle(page),
        0,
        statement.ordered({{QStringLiteral("CtMemberNO"), false, true}}, {QStringLiteral("Auid")}),
        {
            Column("CtMemberNO", "MemberNO"),
            Column("CtName", "Name"),
            Column("CtSex", "Sex"),
            Column("CtAge", "Birthday"),
            Column("CtTel", "Tel"),
            Column("CtHomeAddr", "HomeAddr"),
        }};
}

Result<QList<Member>> list(const QSqlDatabase &db, Page page, const QDateTime &now)
{
    auto query = pageList(db, page, now).statement.exec(db);
    if (!query.ok())
        return fail(query);
    QList<Member> out;
    while (query.value().next()) {
        QVariantList row;
        for (int i = 0; i < query.value().record().count(); ++i)
            row << query.value().value(i);
        out.append(Members::fromRow(row));
    }
    return out;
}

} // namespace Birthdays
