#pragma once

// The first day of the month and of the year a report opens on: the day written with the
// month-start (or year-start) format and read back in the short date format, so that a format
// that cannot give it falls back to the calendar's own first day.

#include "core/dateformats.h"

#include <QDate>

inline QDate readBackFirstDay(const QDate &day, const QString &firstFmt, const QString &shortFmt,
                              const QDate &fallback)
{
    const QDate first = QDate::fromString(day.toString(firstFmt), shortFmt);
    return first.isValid() ? first : fallback;
}

inline QDate monthStart(const QDate &day, const DateFormats &formats = DateFormats::fromLocale())
{
    return readBackFirstDay(day, formats.MonthFirstFmt, formats.ShortDateFmt,
                            QDate(day.year(), day.month(), 1));
}

inline QDate yearStart(const QDate &day, const DateFormats &formats = DateFormats::fromLocale())
{
    return readBackFirstDay(day, formats.YearFirstFmt, formats.ShortDateFmt,
                            QDate(day.year(), 1, 1));
}
