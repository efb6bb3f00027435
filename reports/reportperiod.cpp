#include "reports/reportperiod.h"

Statement withPeriod(const Statement &statement, const QString &column, const ReportPeriod &period)
{
    // A day and two years of lines want different plans, which a plan kept for every period
    // cannot both be.
    return statement
        .withCondition(QStringLiteral("%1 >= :period_first AND %1 <= :period_last").arg(column),
                       {{QStringLiteral(":period_first"), sqlDate(period.first)},
                        {QStringLiteral(":period_last"), sqlDate(period.last)}})
        .plannedEachRun();
}
