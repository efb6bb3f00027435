#pragma once

// A report's period: its first and last day, both included. Sale dates are stored as dates, so
// the period is bound as two dates and compared with >= and <=; a sale of the last day counts.

#include "core/db/statement.h"

#include <QDate>

struct ReportPeriod
{
    QDate first;
    QDate last;
};

// `statement` narrowed to the period on `column` (a column of the statement's own tables, named
// with its table where the statement joins).
Statement withPeriod(const Statement &statement, const QString &column, const ReportPeriod &period);
