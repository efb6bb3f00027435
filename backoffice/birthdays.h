#pragma once

// The birthday lists: members whose birthday is today, and those whose next birthday comes after
// today and within a week, two weeks or 30 days (across the new year). 29 February counts on
// 28 February in other years; members without a birthday are on no list.

#include "backoffice/members.h"
#include "core/grid/listdeclaration.h"
#include "core/result.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>

namespace Birthdays {

enum class Page
{
    Today,
    Week,
    TwoWeeks,
    Month
};

inline QString notFilledText()
{
    return QStringLiteral("Error,Birthday not fill!");
}
// "Today", "Week", "Tow Week", "Month".
QString pageTitle(Page page);
// 0, 7, 14 and 30 days.
int daysAhead(Page page);

// The page's members by card number, read through the page's list.
Result<QList<Member>> list(const QSqlDatabase &db, Page page, const QDateTime &now);
// The page as its grid shows it: the members whose birthday falls on one of the page's days.
ListDeclaration pageList(const QSqlDatabase &db, Page page, const QDateTime &now);

} // namespace Birthdays
