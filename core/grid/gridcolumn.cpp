#include "core/grid/gridcolumn.h"

#include "core/dateformats.h"
#include "core/db/sql.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

int formatDecimals(const QString &format)
{
    if (format.isEmpty())
        return -1;
    const qsizetype point = format.indexOf(u'.');
    if (point < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = point + 1;
         i < format.size() && (format.at(i) == u'0' || format.at(i) == u'#'); ++i)
        ++decimals;
    return decimals;
}

QString formatAmount(const Money &value, const QString &format)
{
    if (!value.isValid())
        return {};
    if (format.isEmpty())
        return value.toShortest();
    const bool currency = format.startsWith(u'$');
    const QString digits = currency ? format.mid(1) : format;
    const int decimals = formatDecimals(format);
    QString text = value.rounded(decimals).toString(decimals);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    // "#" before the point writes no digit for a value below one: 0.5 gives ".50".
    if (digits.startsWith(u'#') && text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    QString prefix = negative ? QStringLiteral("-") : QString();
    if (currency)
        prefix += u'$';
    return prefix + text;
}

QString dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    return DateFormats::text(value.date()) + u' ' +
           value.time().toString(QStringLiteral("HH:mm:ss"));
}

namespace {

constexpr int kFooterSumDecimals = 4;

// A number in a display format; a value that is no amount as it is.
QString amountText(const QVariant &value, const QString &format)
{
    std::optional<Money> amount;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        amount = Money::parse(value.toString().trimmed());
    else
        amount = Money::fromVariant(value);
    if (amount && amount->isValid())
        return formatAmount(*amount, format);
    return value.toString();
}

// What the stored-date pattern can match: most texts in a grid are names and codes, which this
// turns away before the pattern is run on every cell of every screen.
bool mayBeStoredDate(const QString &text)
{
    return (text.size() == 10 || text.size() >= 19) && text.at(0) >= u'0' && text.at(0) <= u'9' &&
           text.at(4) == u'-' && text.at(7) == u'-';
}

} // namespace

QString GridColumn::text(const QVariant &value) const
{
    if (masked)
        return QStringLiteral("***");
    if (value.isNull() || !value.isValid())
        return {};
    if (isNumeric())
        return amountText(value, format);
    if (const QDateTime at = dateFormat.isEmpty() ? QDateTime() : readDateTime(value); at.isValid())
        return QLocale::c().toString(at, dateFormat);
    if (value.typeId() == QMetaType::QDate)
        return DateFormats::text(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QString) {
        // The embedded engine hands dates back as the text they are stored in.
        static const QRegularExpression stored(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}:\\d{2})(?:\\.\\d+)?)?$"));
        QString text = value.toString();
        if (!mayBeStoredDate(text))
            return text;
        if (const auto match = stored.match(text); match.hasMatch()) {
            const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
            if (date.isValid())
                return match.captured(2).isEmpty()
                           ? DateFormats::text(date)
                           : DateFormats::text(date) + u' ' + match.captured(2);
        }
        return text;
    }
    if (value.typeId() == QMetaType::Double)
        return Money::fromDouble(value.toDouble()).toShortest();
    return value.toString();
}

QString GridColumn::footerTextFor(const std::optional<Money> &sum) const
{
    switch (footer) {
    case Footer::None:
        return {};
    case Footer::Text:
        return footerText;
    case Footer::Sum:
        if (masked)
            return QStringLiteral("***");
        if (!sum)
            return {};
        // A column shown as stored has no decimals of its own, but the database's sum of its
        // binary fractions carries the noise of every addition (0.1 a million times is not
        // 100000): shown to four places, the figures the rows hold (amounts and weights) stay
        // whole and the noise goes.
        if (format.isEmpty() && sum->isValid())
            return sum->rounded(kFooterSumDecimals).toShortest();
        return formatAmount(*sum, format);
    }
    return {};
}

int columnByTitle(const GridColumns &columns, const QString &title)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).title == title)
            return int(i);
    }
    return -1;
}

int columnByField(const GridColumns &columns, const QString &field)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QStringList summedFields(const GridColumns &columns)
{
    QStringList fields;
    for (const GridColumn &column : columns) {
        if (column.footer == GridColumn::Footer::Sum)
            fields << column.field;
    }
    return fields;
}

QString countText(qlonglong rows)
{
    return QStringLiteral("Count: %1").arg(rows);
}

GridColumn numberAwareColumn(const QString &field, const QString &title, const QString &format)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.format = format;
    if (c.isNumeric())
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}
