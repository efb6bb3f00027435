/*
 * Implements Money's out-of-line parts: text parsing, conversion from integers, doubles and
 * variants, text and double output, and the multiplication and division paths that need more than
 * 64 bits. parseText is the single parser with three outcomes. parse, outOfRange, fromDouble and
 * fromVariant each map those outcomes in their own way: nullopt, a flag, an invalid Money, or zero
 * for malformed variant text. Wide arithmetic goes through __int128, rounds with divideRounded and
 * passes through fits(), which rejects overflow and the reserved invalid raw value alike.
 * toShortest and format00 are built on toString.
 */
#include "core/money.h"

#include <QMetaType>

#include <cmath>

namespace {

constexpr qint64 kOne = 1000000; // 10^Scale

// constexpr so that the static_assert below checks kOne against Scale at compile time.
constexpr qint64 pow10(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}
static_assert(pow10(Money::Scale) == kOne);

// n / d rounded half away from zero; d != 0.
__int128 divideRounded(__int128 n, __int128 d)
{
    // C++ division truncates toward zero; the remainder's magnitude then decides the step. For -7
    // / 2: q = -3, |r| = 1, 1 * 2 >= 2 and the signs differ, so q becomes -4.
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0)
        r = -r;
    const __int128 absD = d < 0 ? -d : d;
    if (r * 2 >= absD)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

// The invalid raw value (the minimum) is out of range too.
bool fits(__int128 value)
{
    return value <= std::numeric_limits<qint64>::max() &&
           value > std::numeric_limits<qint64>::min();
}

enum class Parsed
{
    Ok,
    Malformed,
    OutOfRange,
};

Parsed parseText(const QString &text, qint64 &out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Past the range the digits are still read, so that a malformed tail stays malformed.
    constexpr __int128 kWholeLimit = std::numeric_limits<qint64>::max() / kOne + 1;
    __int128 whole = 0;
    bool tooLarge = false;
    int wholeDigits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        // Accumulation stops once past the limit, so a very long run of digits cannot overflow the
        // 128-bit value.
        if (!tooLarge) {
            whole = whole * 10 + (text[i].unicode() - u'0');
            tooLarge = whole > kWholeLimit;
        }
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
            // Digits beyond the seventh are read but ignored; only the seventh decides rounding.
            // "0.1234565" gives fraction 123456, and the seventh digit 5 rounds it up to 123457.
            if (fractionDigits < Money::Scale)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == Money::Scale)
                roundUp = digit >= 5;
            ++fractionDigits;
            ++i;
        }
    }
    // Text such as "", "-", "." or "1x" is malformed; "+3." passes because it has a whole digit.
    if (i != n || wholeDigits + fractionDigits == 0)
        return Parsed::Malformed;
    // Tested after the malformed check, so an oversized number with a bad tail reports Malformed.
    if (tooLarge)
        return Parsed::OutOfRange;
    // Pads short fractions to six places: "1.5" gives 5 * 10^5 = 500000.
    if (fractionDigits < Money::Scale)
        fraction *= pow10(Money::Scale - fractionDigits);
    // The round-up is added before the sign is applied, so negative values also round away from
    // zero.
    __int128 raw = whole * kOne + fraction + (roundUp ? 1 : 0);
    if (negative)
        raw = -raw;
    if (!fits(raw))
        return Parsed::OutOfRange;
    out = static_cast<qint64>(raw);
    return Parsed::Ok;
}

} // namespace

Money Money::fromInt(qint64 units)
{
    qint64 raw;
    if (__builtin_mul_overflow(units, kOne, &raw) || raw == kInvalidRaw)
        return invalid();
    return Money(raw);
}

std::optional<Money> Money::parse(const QString &text)
{
    qint64 raw = 0;
    if (parseText(text, raw) != Parsed::Ok)
        return std::nullopt;
    return Money(raw);
}

bool Money::outOfRange(const QString &text)
{
    qint64 raw = 0;
    return parseText(text, raw) == Parsed::OutOfRange;
}

QString Money::outOfRangeText(const QString &text, const QString &field)
{
    return QStringLiteral("The number %1 in \"%2\" is too large: an amount lies between -%3 and "
                          "%3.")
        .arg(text, field, max().toShortest());
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return invalid();
    // Most amounts are the double nearest a decimal of at most Scale places and 15 digits: that
    // decimal is what the text below would give (15 digits survive a double), read without it.
    const double scaled = std::nearbyint(value * double(kOne));
    // For 0.1, scaled is 100000 and 100000 / 1e6 == 0.1, so no text is built.
    if (std::fabs(scaled) < 1e15 && scaled / double(kOne) == value)
        return Money(qint64(scaled));
    QString text = QString::number(value, 'g', 15);
    // Large or tiny magnitudes come out of 'g' in exponent form, which parseText rejects, so they
    // are written again in fixed notation.
    if (text.contains(u'e') || text.contains(u'E'))
        text = QString::number(value, 'f', Scale);
    qint64 raw = 0;
    switch (parseText(text, raw)) {
    case Parsed::Ok:
        return Money(raw);
    case Parsed::Malformed:
    case Parsed::OutOfRange:
        break;
    }
    return invalid();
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
        return fromInt(value.toLongLong());
    case QMetaType::ULongLong:
        // toLongLong would wrap values above the signed maximum, so those are refused first.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return invalid();
        return fromInt(value.toLongLong());
    case QMetaType::Bool:
        return fromInt(value.toBool() ? 1 : 0);
    default: {
        qint64 raw = 0;
        switch (parseText(value.toString().trimmed(), raw)) {
        case Parsed::Ok:
            return Money(raw);
        case Parsed::Malformed:
            // Text that is not a number reads as zero, while a number out of range gives invalid.
            return {};
        case Parsed::OutOfRange:
            break;
        }
        return invalid();
    }
    }
}

QString Money::toString(int decimals) const
{
    if (decimals > Scale)
        decimals = Scale;
    if (decimals < 0)
        decimals = 0;
    // Rounding first means a value that rounds to zero has raw 0, so no minus sign is written.
    const Money value = rounded(decimals);
    if (!value.isValid())
        return QStringLiteral("NaN");
    // Written backwards into a buffer: every bill line and every total comes through here.
    const qint64 raw = value.m_raw;
    quint64 rest = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    char digits[32];
    char *end = digits + sizeof digits;
    char *p = end;
    quint64 fraction = rest % quint64(kOne);
    // Drops the digits beyond `decimals`. Raw 1234567 at two decimals rounds to 1230000; fraction
    // 230000 shrinks to 23, and the result is "1.23".
    for (int i = decimals; i < Scale; ++i)
        fraction /= 10;
    for (int i = 0; i < decimals; ++i) {
        *--p = char('0' + fraction % 10);
        fraction /= 10;
    }
    if (decimals > 0)
        *--p = '.';
    quint64 whole = rest / quint64(kOne);
    // do/while writes at least one digit, so a zero whole part still prints "0".
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (raw < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString Money::toShortest() const
{
    QString text = toString(Scale);
    // Zeros are stripped only after a point, so whole digits such as the zeros of "100" survive.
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
    if (!isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // Below 2^53 both operands are exact, so the quotient is the double nearest the decimal, as
    // reading its text would give.
    constexpr qint64 kExact = qint64(1) << 53;
    if (m_raw > -kExact && m_raw < kExact)
        return double(m_raw) / double(kOne);
    // Beyond 2^53 the raw value is not exact as a double, so the full decimal text is converted
    // instead.
    return toString(Scale).toDouble();
}

Money Money::multipliedWide(qint64 a, qint64 b)
{
    if (a == kInvalidRaw || b == kInvalidRaw)
        return invalid();
    // The raw product is in 10^-12 units; dividing by kOne with rounding returns it to 10^-6
    // units.
    const __int128 product = divideRounded(static_cast<__int128>(a) * b, kOne);
    return fits(product) ? Money(static_cast<qint64>(product)) : invalid();
}

std::optional<Money> Money::dividedBy(Money divisor) const
{
    // Division by zero is reported before validity, so an invalid dividend over zero still gives
    // nullopt.
    if (divisor.m_raw == 0)
        return std::nullopt;
    if (!isValid() || !divisor.isValid())
        return invalid();
    // The dividend is scaled by kOne so the quotient lands in 10^-6 units. For 1 / 3: 10^12 / (3 *
    // 10^6) is 333333.33, which rounds to 333333, i.e. 0.333333.
    const __int128 quotient = divideRounded(static_cast<__int128>(m_raw) * kOne, divisor.m_raw);
    return fits(quotient) ? Money(static_cast<qint64>(quotient)) : invalid();
}

std::optional<QString> format00(const QString &text)
{
    // Unlike parse, surrounding blanks are accepted here because the text is trimmed first.
    const auto value = Money::parse(text.trimmed());
    if (!value)
        return std::nullopt;
    const Money rounded = value->rounded(2);
    // Rounding up beside the range limit can give invalid, which is refused like bad text.
    if (!rounded.isValid())
        return std::nullopt;
    return rounded.toString(2);
}
