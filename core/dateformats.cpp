/*
 * Builds the short date format and two formats derived from it. derive replaces the day field with
 * a literal 1 or 01, then replaces the month field in that result. localeShortFormat reads the
 * system short format and normalizes it, userFormat keeps it for the run, and text formats dates
 * with it.
 */
#include "core/dateformats.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The test for the part is exact as to case; the replacement finds its first occurrence without
// case, as the original helper did.
QString replaceFirst(const QString &in, const QString &part, const QString &by)
{
    QString result = in;
    const qsizetype at = result.indexOf(part, 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.replace(at, part.size(), by);
    return result;
}

} // namespace

// "dd/MM/yyyy" gives MonthFirstFmt "01/MM/yyyy" and YearFirstFmt "01/01/yyyy". With no 'd' in the
// format MonthFirstFmt stays empty, and YearFirstFmt, being built from it, stays empty as well.
DateFormats DateFormats::derive(const QString &shortDateFmt)
{
    DateFormats f;
    f.ShortDateFmt = shortDateFmt;
    if (shortDateFmt.contains(QLatin1String("dd")))
        f.MonthFirstFmt = replaceFirst(shortDateFmt, QStringLiteral("dd"), QStringLiteral("01"));
    else if (shortDateFmt.contains(u'd'))
        f.MonthFirstFmt = replaceFirst(shortDateFmt, QStringLiteral("d"), QStringLiteral("1"));

    if (shortDateFmt.contains(QLatin1String("MM")))
        f.YearFirstFmt = replaceFirst(f.MonthFirstFmt, QStringLiteral("MM"), QStringLiteral("01"));
    else if (shortDateFmt.contains(u'M'))
        f.YearFirstFmt = replaceFirst(f.MonthFirstFmt, QStringLiteral("M"), QStringLiteral("1"));
    return f;
}

QString DateFormats::localeShortFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Rejects formats with month or day names (MMM, ddd) and any character other than d, M, y,
    // slash, dot, hyphen or space.
    static const QRegularExpression words(QStringLiteral("MMM|ddd|[^dMy/.\\- ]"));
    if (format.isEmpty() || words.match(format).hasMatch())
        return QStringLiteral("M/d/yyyy");
    // The lookarounds match only a yy not inside a longer run of y, so "d.M.yy" becomes "d.M.yyyy"
    // and "yyyy" is left as it is.
    static const QRegularExpression loneYy(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(loneYy, QStringLiteral("yyyy"));
    return format;
}

DateFormats DateFormats::fromLocale()
{
    return derive(localeShortFormat());
}

const QString &DateFormats::userFormat()
{
    // Read on the first call only; a locale change made later in the run is not picked up.
    static const QString format = localeShortFormat();
    return format;
}

QString DateFormats::text(const QDate &date)
{
    return date.isValid() ? date.toString(userFormat()) : QString();
}
