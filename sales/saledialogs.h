#pragma once

// What the small dialogs of the sale screen read from the database or check in their boxes:
// the member card look-up, the salesperson list, the shape of typed values and the help table.

#include "core/grid/gridcolumn.h"
#include "core/money.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct MemberCard
{
    QString CtMemberNO;
    int Auid = 0;
};

// The card whose number is exactly cardNo (not trimmed, case counts); nothing when none is.
Result<std::optional<MemberCard>> FindMemberCard(const QSqlDatabase &db, const QString &cardNo);

// The user names of worker_table in the order the users were created.
Result<QStringList> SalespersonNames(const QSqlDatabase &db);

namespace SaleInput {

enum class Check
{
    Ok,
    NotANumber,
    Zero,
    NotAPercent, // a discount above 100 or below 0
};

// A quantity, price or discount box: the trimmed text as a number; a zero is refused only where
// zeroRefused (the quantity).
Check checkNumber(const QString &text, bool zeroRefused);
// A discount box: a number from 0 to 100.
Check checkPercent(const QString &text);

// The line number of the delete dialog: the trimmed text as a whole number of 1 or more.
std::optional<int> lineNumber(const QString &text);

} // namespace SaleInput

namespace PosHelp {

// The help dialog's table of the sale screen's commands: its three columns and its rows, shown
// as they stand (some rows name keys the sale screen binds differently).
GridColumns columns();
QList<QVariantList> rows();

} // namespace PosHelp
