#include "reports/reportperiod.h"

Statement withPeriod(const Statement &statement, const QString &column, const ReportPeriod &period)
{
    return statement.withCondition(
        QStringLiteral("%1 >= :period_first AND %1 <= :period_last").arg(column),
        {{QStringLiteral(":period_first"), sqlDate(period.first)},
         {QStringLiteral(":period_last"), sqlDate(period.last)}});
}
