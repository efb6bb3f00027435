#pragma once

// Whether the computer's clock stands before the newest sale line: sale numbers, shifts and
// every report need dates that run forward.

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

// The members whose birthday falls on the day and month of `today`.
Result<int> BirthdayMemberCount(const QSqlDatabase &db, const QDate &today);
