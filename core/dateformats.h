#pragma once

// The user's short date format and the two formats derived from it that give the first day of a
// month and of a year when a date is formatted with them. Formats use Qt's date notation, which
// agrees with the Windows one for d, dd, M, MM, yy and yyyy.

#include <QDate>
#include <QString>

struct DateFormats
{
    QString ShortDateFmt;
    QString MonthFirstFmt;
    QString YearFirstFmt;

    static DateFormats derive(const QString &shortDateFmt);
    // From the system locale; a lone "yy" becomes "yyyy", and a format that cannot be read or
    // that names months in words falls back to "M/d/yyyy".
    static DateFormats fromLocale();
    static QString localeShortFormat();
    // localeShortFormat(), read once for the program's run: every date shown and typed uses it.
    static const QString &userFormat();
    // A date in the user's format; empty for a null date.
    static QString text(const QDate &date);
};
