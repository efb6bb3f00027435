#pragma once

// Exact decimal amounts and quantities. Nothing in the till does double arithmetic on money:
// values are held as integers of 10^-9 units, texts are parsed and written with "." whatever the
// locale, and a double from the database is first taken to 15 significant digits.
// Range: about ±9.2e9 units may be multiplied together safely (128-bit intermediate results).

#include <QString>
#include <QVariant>

#include <optional>

class Money
{
public:
    static constexpr int Scale = 9; // decimals held exactly

    enum class Rounding
    {
        HalfAwayFromZero, // the "0.00" rule of amounts
        HalfEven,         // whole-number rounding where a half goes to the even neighbour
    };

    constexpr Money() = default;
    static Money fromInt(qint64 units);
    // "12", "-1.5", ".5", "+3.", "0.125"; blanks around are not accepted (trim first). More than
    // nine decimals are rounded half away from zero. nullopt when not a plain decimal number.
    static std::optional<Money> parse(const QString &text);
    // 15 significant digits, as the database's doubles are meant.
    static Money fromDouble(double value);
    // Null gives zero; numbers through fromDouble; texts through parse (zero when not a number).
    static Money fromVariant(const QVariant &value);

    Money rounded(int decimals, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // Rounded to `decimals` and written with exactly that many ("0.00" gives 2, "0.0" gives 1,
    // "0" gives none); never "-0.00".
    QString toString(int decimals) const;
    // The shortest text: no trailing zeros, no point for whole values ("0.3", "-0.3", "0", "12").
    QString toShortest() const;
    // For binding to REAL / DOUBLE PRECISION columns.
    double toDouble() const;

    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0; }

    Money operator-() const { return fromRaw(-m_raw); }
    Money operator+(Money other) const { return fromRaw(m_raw + other.m_raw); }
    Money operator-(Money other) const { return fromRaw(m_raw - other.m_raw); }
    // The product rounded half away from zero to nine decimals.
    Money operator*(Money other) const;
    Money &operator+=(Money other)
    {
        m_raw += other.m_raw;
        return *this;
    }
    Money &operator-=(Money other)
    {
        m_raw -= other.m_raw;
        return *this;
    }
    // The quotient to nine decimals (half away from zero); nullopt when dividing by zero.
    std::optional<Money> dividedBy(Money divisor) const;

    friend bool operator==(Money a, Money b) { return a.m_raw == b.m_raw; }
    friend auto operator<=>(Money a, Money b) { return a.m_raw <=> b.m_raw; }

    qint64 raw() const { return m_raw; }
    static Money fromRaw(qint64 raw)
    {
        Money m;
        m.m_raw = raw;
        return m;
    }

private:
    qint64 m_raw = 0;
};

// Parses a text and writes it back with two decimals: the "0.00" step of the sale screen.
// nullopt when the text is not a number.
std::optional<QString> format00(const QString &text);
