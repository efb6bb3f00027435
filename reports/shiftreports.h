#pragma once

// The stored shift handovers of a period (by date, user number and work time; a handover whose
// user is gone is not listed) and the sale lines of one handover: its cashier's lines whose ids
// lie in the handover's stored range, both ends included. No widgets.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "reports/reportperiod.h"

#include <QVariantMap>

struct ShiftLines
{
    qlonglong firstId = 0;
    qlonglong lastId = 0;
    QString user;
};

namespace ShiftReports {

// The handovers of every day, and the lines of every handover (before one's range is bound).
const ListDeclaration &handoverList();
const ListDeclaration &lineList();
Statement handovers(const ReportPeriod &period);
Statement lines(const ShiftLines &shift);

// The range of a handover row of the list; a failure (worded for the user) when the row is
// missing or the handover has no stored ids.
Result<ShiftLines> shiftOfRow(const QVariantMap &row);
QString noCurrentRowText();
QString noStoredIdsText();

} // namespace ShiftReports
