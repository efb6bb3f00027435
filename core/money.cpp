#include "core/money.h"

#include <QMetaType>

#include <cmath>
#include <limits>

namespace {

constexpr qint64 kOne = 1000000000; // 10^Scale

qint64 pow10(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// n / d rounded half away from zero; d > 0 or d < 0.
__int128 divideRounded(__int128 n, __int128 d)
{
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0)
        r = -r;
    const __int128 absD = d < 0 ? -d : d;
    if (r * 2 >= absD)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

bool fits(__int128 value)
{
    return value <= std::numeric_limits<qint64>::max() &&
           value >= std::numeric_limits<qint64>::min();
}

} // namespace

Money Money::fromInt(qint64 units)
{
    return fromRaw(units * kOne);
}

std::optional<Money> Money::parse(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    __int128 whole = 0;
    int wholeDigits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        whole = whole * 10 + (text[i].unicode() - u'0');
        if (whole > std::numeric_limits<qint64>::max() / kOne)
            return std::nullopt;
        ++wholeDigits;
        ++i;
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            const int digit = text[i].unicode() - u'0';
            if (fractionDigits < Scale)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == Scale)
                roundUp = digit >= 5;
            ++fractionDigits;
            ++i;
        }
    }
    if (i != n || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    if (fractionDigits < Scale)
        fraction *= pow10(Scale - fractionDigits);
    __int128 raw = whole * kOne + fraction + (roundUp ? 1 : 0);
    if (negative)
        raw = -raw;
    if (!fits(raw))
        return std::nullopt;
    return fromRaw(static_cast<qint64>(raw));
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return {};
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e') || text.contains(u'E'))
        text = QString::number(value, 'f', Scale);
    return parse(text).value_or(Money());
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(value.toLongLong());
    case QMetaType::Bool:
        return fromInt(value.toBool() ? 1 : 0);
    default:
        return parse(value.toString().trimmed()).value_or(Money());
    }
}

Money Money::rounded(int decimals, Rounding rounding) const
{
    if (decimals >= Scale)
        return *this;
    if (decimals < 0)
        decimals = 0;
    const qint64 unit = pow10(Scale - decimals);
    qint64 q = m_raw / unit;
    const qint64 rem = m_raw % unit;
    const qint64 absRem = rem < 0 ? -rem : rem;
    const qint64 sign = m_raw < 0 ? -1 : 1;
    if (rounding == Rounding::HalfAwayFromZero) {
        if (absRem * 2 >= unit)
            q += sign;
    } else if (absRem * 2 > unit || (absRem * 2 == unit && (q % 2 != 0))) {
        q += sign;
    }
    return fromRaw(q * unit);
}

QString Money::toString(int decimals) const
{
    if (decimals > Scale)
        decimals = Scale;
    if (decimals < 0)
        decimals = 0;
    const qint64 raw = rounded(decimals).m_raw;
    const qint64 absRaw = raw < 0 ? -raw : raw;
    QString text = QString::number(absRaw / kOne);
    if (decimals > 0) {
        const QString fraction = QString::number(absRaw % kOne).rightJustified(Scale, u'0');
        text += u'.' + fraction.left(decimals);
    }
    if (raw < 0)
        text.prepend(u'-');
    return text;
}

QString Money::toShortest() const
{
    QString text = toString(Scale);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

double Money::toDouble() const
{
    return toString(Scale).toDouble();
}

Money Money::operator*(Money other) const
{
    const __int128 product = divideRounded(static_cast<__int128>(m_raw) * other.m_raw, kOne);
    if (!fits(product)) {
        qWarning("%s:%d: amount out of range", __FILE__, __LINE__);
        return fromRaw(product < 0 ? std::numeric_limits<qint64>::min()
                                   : std::numeric_limits<qint64>::max());
    }
    return fromRaw(static_cast<qint64>(product));
}

std::optional<Money> Money::dividedBy(Money divisor) const
{
    if (divisor.m_raw == 0)
        return std::nullopt;
    const __int128 quotient = divideRounded(static_cast<__int128>(m_raw) * kOne, divisor.m_raw);
    if (!fits(quotient))
        return std::nullopt;
    return fromRaw(static_cast<qint64>(quotient));
}

std::optional<QString> format00(const QString &text)
{
    const auto value = Money::parse(text.trimmed());
    if (!value)
        return std::nullopt;
    return value->toString(2);
}
