#pragma once

// The statements of the daily, monthly and period summaries: the sale lines of a period summed
// per item (barcode and goods name; the daily summary also per sale date), over the lines whose
// barcode is in the catalogue. Returns and concession lines count like any other line. An empty
// terminal sums every line; a terminal only the lines of that ComputerNo.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "reports/reportperiod.h"

#include <QString>

enum class SummaryKind
{
    Daily,
    Monthly,
    Period,
};

// The summary of every period and terminal.
const ListDeclaration &saleSummaryList(SummaryKind kind);
// The summary of the period, of one terminal when one is given.
Statement saleSummaryStatement(SummaryKind kind, const ReportPeriod &period,
                               const QString &terminal);
