#pragma once

// Whether the computer's clock stands before the newest sale line: sale numbers, shifts and
// every report need dates that run forward.

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>

struct SaleDateCheck
{
    bool inOrder = true;     // the clock is not before the newest sale
    bool showDialog = false; // out of order and the newest date is a real date
    QDate lastSaleDate;
};

// From this day on a stored sale date is taken as no real date (day 80000 of the old calendar).
QDate saleDateThreshold();
Result<SaleDateCheck> CheckSaleDate(const QSqlDatabase &db, const QDateTime &now);

// Members whose birthday is on `today`: its day and month, and 29 February on 28 February of a
// year without one. The condition binds the values of birthdayOnValues().
QString birthdayOnCondition(const Dialect &dialect);
SqlValues birthdayOnValues(const QDate &today);
// The members whose birthday is on `today`.
Result<int> BirthdayMemberCount(const QSqlDatabase &db, const QDate &today);
