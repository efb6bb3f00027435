#pragma once

// The date-range dialog as the report windows use it: the two chosen days, or nothing when the
// dialog was cancelled (or gave a text that is not a date in the short date format).

#include "reports/reportperiod.h"

#include <optional>

class QWidget;
class Ui;

std::optional<ReportPeriod> AskReportPeriod(Ui &ui, QWidget *parent);
