#pragma once

// Exact decimal amounts and quantities. Nothing in the till does double arithmetic on money:
// values are held as integers of 10^-6 units, texts are parsed and written with "." whatever the
// locale, and a double from the database is first taken to 15 significant digits.
//
// Range: ±9223372036854.775807, enough for a chain's yearly totals. A result that would leave
// the range is never wrapped or clamped: it is an invalid Money, which every further operation
// passes on (like a NaN) and which the boundaries test with isValid() before they show or store
// a value. Comparisons are meaningful between valid values only.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>
#include <optional>

class Money
{
public:
    static constexpr int Scale = 6; // decimals held exactly

    enum class Rounding
    {
        HalfAwayFromZero, // the "0.00" rule of amounts
        HalfEven,         // whole-number rounding where a half goes to the even neighbour
    };

    constexpr Money() = default;
    static constexpr Money invalid() { return Money(kInvalidRaw); }
    // The largest amount held; -max() is the smallest.
    static constexpr Money max() { return Money(std::numeric_limits<qint64>::max()); }

    // Invalid when units * 10^Scale leaves the range.
    static Money fromInt(qint64 units);
    // "12", "-1.5", ".5", "+3.", "0.125"; blanks around are not accepted (trim first). More than
    // six decimals are rounded half away from zero. nullopt when the text is not a plain decimal
    // number or its value is out of range (outOfRange tells the two apart).
    static std::optional<Money> parse(const QString &text);
    // True when the text is a plain decimal number whose value the range cannot hold.
    static bool outOfRange(const QString &text);
    // The refusal of such a text typed into the field `field`.
    static QString outOfRangeText(const QString &text, const QString &field);
    // 15 significant digits, as the database's doubles are meant. Invalid for infinities, NaN
    // and values out of range.
    static Money fromDouble(double value);
    // Null gives zero; numbers through fromDouble; texts through parse (zero when not a number).
    // A stored value out of range gives an invalid Money: readers must test isValid().
    static Money fromVariant(const QVariant &value);

    bool isValid() const { return m_raw != kInvalidRaw; }

    // Invalid when rounding up next to the limit leaves the range.
    Money rounded(int decimals, Rounding rounding = Rounding::HalfAwayFromZero) const
    {
        // Constant units let the compiler divide by multiplication: rounding is on every line.
        switch (decimals) {
        case 0:
            return roundedTo<1000000>(rounding);
        case 1:
            return roundedTo<100000>(rounding);
        case 2:
            return roundedTo<10000>(rounding);
        case 3:
            return roundedTo<1000>(rounding);
        case 4:
            return roundedTo<100>(rounding);
        case 5:
            return roundedTo<10>(rounding);
        default:
            return decimals < 0 ? roundedTo<1000000>(rounding) : *this;
        }
    }
    // Rounded to `decimals` and written with exactly that many ("0.00" gives 2, "0.0" gives 1,
    // "0" gives none); never "-0.00". An invalid Money is written "NaN", which no parse accepts.
    QString toString(int decimals) const;
    // The shortest text: no trailing zeros, no point for whole values ("0.3", "-0.3", "0", "12").
    QString toShortest() const;
    // For binding to REAL / DOUBLE PRECISION columns; NaN when invalid.
    double toDouble() const;

    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0 && isValid(); }

    Money operator-() const { return isValid() ? Money(-m_raw) : invalid(); }
    Money operator+(Money other) const
    {
        qint64 sum;
        const bool overflow = __builtin_add_overflow(m_raw, other.m_raw, &sum);
        return __builtin_expect(overflow | !isValid() | !other.isValid(), 0) ? invalid()
                                                                             : Money(sum);
    }
    Money operator-(Money other) const
    {
        qint64 difference;
        const bool overflow = __builtin_sub_overflow(m_raw, other.m_raw, &difference);
        return __builtin_expect(overflow | !isValid() | !other.isValid(), 0) ? invalid()
                                                                             : Money(difference);
    }
    // The product rounded half away from zero to six decimals.
    Money operator*(Money other) const
    {
        qint64 product;
        const bool overflow = __builtin_mul_overflow(m_raw, other.m_raw, &product);
        if (__builtin_expect(overflow | !isValid() | !other.isValid(), 0))
            return multipliedWide(m_raw, other.m_raw);
        // |product / 10^6| stays far inside the range, so only the rounding is left.
        const qint64 q = product / kOneRaw;
        const qint64 r = product - q * kOneRaw;
        return Money(q + (r >= kOneRaw / 2) - (r <= -kOneRaw / 2));
    }
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    // The quotient to six decimals (half away from zero); nullopt when dividing by zero, invalid
    // when the quotient leaves the range or either side is invalid.
    std::optional<Money> dividedBy(Money divisor) const;

    friend bool operator==(Money a, Money b) { return a.m_raw == b.m_raw; }
    friend auto operator<=>(Money a, Money b) { return a.m_raw <=> b.m_raw; }

    qint64 raw() const { return m_raw; }
    static Money fromRaw(qint64 raw) { return Money(raw); }

private:
    // The one value no operation can produce, so that the valid range is symmetric.
    static constexpr qint64 kInvalidRaw = std::numeric_limits<qint64>::min();

    static constexpr qint64 kOneRaw = 1000000; // 10^Scale

    explicit constexpr Money(qint64 raw) : m_raw(raw) {}
    // The product through 128 bits, for factors whose raw product leaves 64 bits (or invalid).
    static Money multipliedWide(qint64 a, qint64 b);

    template <qint64 Unit> Money roundedTo(Rounding rounding) const
    {
        const qint64 rem = m_raw % Unit;
        qint64 step = 0;
        if (rounding == Rounding::HalfAwayFromZero) {
            if (rem * 2 >= Unit)
                step = Unit;
            else if (rem * 2 <= -Unit)
                step = -Unit;
        } else {
            const bool odd = (m_raw / Unit) % 2 != 0;
            if (rem * 2 > Unit || (rem * 2 == Unit && odd))
                step = Unit;
            else if (rem * 2 < -Unit || (rem * 2 == -Unit && odd))
                step = -Unit;
        }
        // Rounding up next to the limit can leave the range; the invalid value stays invalid.
        qint64 raw;
        const bool overflow = __builtin_add_overflow(m_raw - rem, step, &raw);
        const bool bad = overflow | (m_raw == kInvalidRaw) | (raw == kInvalidRaw);
        return __builtin_expect(bad, 0) ? invalid() : Money(raw);
    }

    qint64 m_raw = 0;
};

// Parses a text and writes it back with two decimals: the "0.00" step of the sale screen.
// nullopt when the text is not a number or out of range.
std::optional<QString> format00(const QString &text);
