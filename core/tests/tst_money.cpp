/*
 * Tests Money, a fixed-point decimal amount, through Qt Test. The cases cover parsing and text
 * output, both rounding rules, exact arithmetic, and a range limit that shows up as an invalid
 * "NaN" state which later operations keep. They also cover reading doubles, database variants and
 * the free helper format00. Each `_data` slot fills a table of rows, and QTest runs the slot of
 * the same name once per row, fetching the columns with QFETCH.
 */
#include "core/money.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

// Registers the enum with the meta-type system; `addColumn<Money::Rounding>` and `QFETCH` need
// this to carry it in a row.
Q_DECLARE_METATYPE(Money::Rounding)

class TstMoney : public QObject
{
    Q_OBJECT

private slots:
    // Columns are the input text, whether parsing succeeds, the two-decimal text and the shortest
    // text. "largest" parses, but rounding -9223372036854.775807 to two places away from zero
    // gives ...78, which is past the limit, so its two-decimal form is "NaN". "tiny negative"
    // rounds to zero and loses its sign. "seven decimals round" shows the parser itself rounding a
    // seventh decimal: 0.0000015 becomes 0.000002.
    void parseAndFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("shortest");
        QTest::newRow("whole") << "12" << true << "12.00"
                               << "12";
        QTest::newRow("negative") << "-1.5" << true << "-1.50"
                                  << "-1.5";
        QTest::newRow("leading point") << ".5" << true << "0.50"
                                       << "0.5";
        QTest::newRow("trailing point") << "+3." << true << "3.00"
                                        << "3";
        QTest::newRow("half up") << "1.005" << true << "1.01"
                                 << "1.005";
        QTest::newRow("half away below zero") << "-1.005" << true << "-1.01"
                                              << "-1.005";
        QTest::newRow("just below half") << "1.004999" << true << "1.00"
                                         << "1.004999";
        QTest::newRow("tiny negative") << "-0.001" << true << "0.00"
                                       << "-0.001";
        QTest::newRow("seven decimals round") << "0.0000015" << true << "0.00"
                                              << "0.000002";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("point only") << "." << false << ""
                                    << "";
        QTest::newRow("two points") << "1.2.3" << false << ""
                                    << "";
        QTest::newRow("letters") << "12a" << false << ""
                                 << "";
        QTest::newRow("comma") << "1,5" << false << ""
                               << "";
        QTest::newRow("blank") << " 1" << false << ""
                               << "";
        QTest::newRow("a chain's year") << "1000000000000.25" << true << "1000000000000.25"
                                        << "1000000000000.25";
        QTest::newRow("largest") << "-9223372036854.775807" << true << "NaN"
                                 << "-9223372036854.775807";
        QTest::newRow("too large") << "9223372036854.775808" << false << ""
                                   << "";
        QTest::newRow("huge") << "99999999999999999999999999" << false << ""
                              << "";
        QTest::newRow("huge negative") << "-99999999999999999999.5" << false << ""
                                       << "";
    }
    // Invalid rows only check that parse returns an empty optional; their text columns are
    // ignored.
    void parseAndFormat()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, two);
        QFETCH(QString, shortest);
        const auto value = Money::parse(text);
        QCOMPARE(value.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(value->toString(2), two);
        QCOMPARE(value->toShortest(), shortest);
    }

    // Half-even sends exact ties to the even digit: 12.5 becomes 12 and 13.5 becomes 14. 12.51 is
    // not a tie, so it goes up either way. 0.125 at two places shows both rules: 0.12 with
    // half-even and 0.13 away from zero.
    void rounding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<Money::Rounding>("rule");
        QTest::addColumn<QString>("expected");
        const auto even = Money::Rounding::HalfEven;
        const auto away = Money::Rounding::HalfAwayFromZero;
        QTest::newRow("12.5 even") << "12.5" << 0 << even << "12";
        QTest::newRow("13.5 even") << "13.5" << 0 << even << "14";
        QTest::newRow("-12.5 even") << "-12.5" << 0 << even << "-12";
        QTest::newRow("12.51 even") << "12.51" << 0 << even << "13";
        QTest::newRow("2.5 away") << "2.5" << 0 << away << "3";
        QTest::newRow("-2.5 away") << "-2.5" << 0 << away << "-3";
        QTest::newRow("0.125 to two, even") << "0.125" << 2 << even << "0.12";
        QTest::newRow("0.125 to two, away") << "0.125" << 2 << away << "0.13";
        QTest::newRow("3.25 to one") << "3.25" << 1 << away << "3.3";
    }
    // Every row's text parses, so the optional is dereferenced directly.
    void rounding()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(Money::Rounding, rule);
        QFETCH(QString, expected);
        QCOMPARE(Money::parse(text)->rounded(decimals, rule).toShortest(), expected);
    }

    // Sums, products and quotients are checked against exact decimal results. 1/3 gives 0.333333
    // and 2/3 gives 0.666667, so a quotient is rounded at the last held place, not cut off.
    void arithmeticIsExact()
    {
        // 0.1 + 0.2 is 0.3, not 0.30000000000000004.
        QCOMPARE((*Money::parse("0.1") + *Money::parse("0.2")).toShortest(), QStringLiteral("0.3"));
        QCOMPARE((*Money::parse("2.50") * *Money::parse("0.50")).toString(2),
                 QStringLiteral("1.25"));
        QCOMPARE((*Money::parse("1.15") * Money::fromInt(3)).toShortest(), QStringLiteral("3.45"));
        QCOMPARE(Money::parse("110")->dividedBy(*Money::parse("1.1"))->toString(2),
                 QStringLiteral("100.00"));
        QCOMPARE(Money::fromInt(1).dividedBy(Money::fromInt(3))->toShortest(),
                 QStringLiteral("0.333333"));
        QCOMPARE(Money::fromInt(2).dividedBy(Money::fromInt(3))->toShortest(),
                 QStringLiteral("0.666667"));
        // Dividing by a default-constructed Money gives no value rather than an invalid Money.
        QVERIFY(!Money::fromInt(1).dividedBy(Money()).has_value());
        QCOMPARE((-*Money::parse("4.2")).toString(1), QStringLiteral("-4.2"));
        // Equality compares the amount, so trailing zeros in the text make no difference.
        QVERIFY(*Money::parse("1.10") == *Money::parse("1.1"));
        QVERIFY(*Money::parse("-0.01") < Money());
    }

    // Every operation that would leave the range says so instead of wrapping or clamping, and a
    // value that left it stays out through any further operation.
    void overflowIsReported_data()
    {
        // The op column selects the operation in overflowIsReported; the round and compound ops
        // leave b empty.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected"); // shortest text, or "overflow"
        // Treated as the top of the range in the rows below; its negation is the bottom.
        const QString max = QStringLiteral("9223372036854.775807");
        QTest::newRow("sum of two big") << "9000000000000"
                                        << "+"
                                        << "9000000000000"
                                        << "overflow";
        QTest::newRow("sum one unit past") << max << "+"
                                           << "0.000001"
                                           << "overflow";
        QTest::newRow("sum at the limit") << "9223372036854.775806"
                                          << "+"
                                          << "0.000001" << max;
        QTest::newRow("sum of opposites") << max << "+"
                                          << "-" + max << "0";
        QTest::newRow("old limit passes") << "9000000000"
                                          << "+"
                                          << "9000000000"
                                          << "18000000000";
        QTest::newRow("difference below") << "-" + max << "-"
                                          << "0.000001"
                                          << "overflow";
        QTest::newRow("price x 1000") << "99999999.99"
                                      << "*"
                                      << "1000"
                                      << "99999999990";
        QTest::newRow("product too big") << "99999999.99"
                                         << "*"
                                         << "100000"
                                         << "overflow";
        QTest::newRow("wide product") << "10000000"
                                      << "*"
                                      << "100000"
                                      << "1000000000000";
        // The exact product is 9000001500003.0000005, and the seventh-place half rounds away from
        // zero to .000001.
        QTest::newRow("wide product rounds") << "3000000.000001"
                                             << "*"
                                             << "3000000.5"
                                             << "9000001500003.000001";
        // 3100000 × 3000000 = 9.3e12, which is just past the 9.22e12 limit.
        QTest::newRow("wide product too big") << "3100000"
                                              << "*"
                                              << "3000000"
                                              << "overflow";
        QTest::newRow("negative product") << "-5000000"
                                          << "*"
                                          << "2000000"
                                          << "overflow";
        // 0.0000025 is a tie at the last place; here and in the next row it rounds away from zero,
        // to 0.000003 and -0.000003.
        QTest::newRow("small product rounds") << "0.000005"
                                              << "*"
                                              << "0.5"
                                              << "0.000003";
        QTest::newRow("small negative rounds") << "-0.000005"
                                               << "*"
                                               << "0.5"
                                               << "-0.000003";
        QTest::newRow("quotient too big") << max << "/"
                                          << "0.5"
                                          << "overflow";
        QTest::newRow("quotient") << "1"
                                  << "/"
                                  << "8"
                                  << "0.125";
        // Two-place rounding turns .775807 into .78, which passes the limit. The next row fails
        // the same way when rounding down to whole units.
        QTest::newRow("round up at the limit") << max << "round2"
                                               << ""
                                               << "overflow";
        QTest::newRow("round down at the limit") << "-" + max << "round0"
                                                 << ""
                                                 << "overflow";
        QTest::newRow("round near the limit") << "9223372036854.774"
                                              << "round2"
                                              << ""
                                              << "9223372036854.77";
        // x + y already overflows, so subtracting y and negating must not bring the value back
        // into range.
        QTest::newRow("overflow stays") << "9000000000000"
                                        << "+-"
                                        << "9000000000000"
                                        << "overflow";
        // Multiplying an invalid value by zero and then rounding still leaves it invalid.
        QTest::newRow("overflow times zero") << "9000000000000"
                                             << "+*0"
                                             << "9000000000000"
                                             << "overflow";
    }
    void overflowIsReported()
    {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        // Every a and b text in the rows parses, so value() does not throw.
        const Money x = Money::parse(a).value();
        // Rows with an empty b use a default-constructed Money as the second operand.
        const Money y = b.isEmpty() ? Money() : Money::parse(b).value();
        Money result;
        if (op == "+")
            result = x + y;
        else if (op == "-")
            result = x - y;
        else if (op == "*")
            result = x * y;
        else if (op == "/")
            result = x.dividedBy(y).value();
        else if (op == "round2")
            result = x.rounded(2);
        else if (op == "round0")
            result = x.rounded(0);
        else if (op == "+-")
            result = -((x + y) - y);
        else if (op == "+*0")
            result = ((x + y) * Money()).rounded(2);
        // An invalid result writes as "NaN" and converts to a NaN double. isNegative is false even
        // when the overflow was below the range, as in "difference below".
        if (expected == "overflow") {
            QVERIFY(!result.isValid());
            QCOMPARE(result.toString(2), QStringLiteral("NaN"));
            QVERIFY(std::isnan(result.toDouble()));
            QVERIFY(!result.isNegative());
        } else {
            QVERIFY(result.isValid());
            QCOMPARE(result.toShortest(), expected);
        }
        // The compound forms report the same way.
        Money sum = x;
        // The check runs on every row whatever its op, so += must mark invalidity exactly when +
        // does.
        sum += y;
        QCOMPARE(sum.isValid(), (x + y).isValid());
    }

    // outOfRange is true only for well-formed numbers beyond the limit; malformed text reports
    // false even when it has many digits.
    void outOfRangeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("outOfRange");
        QTest::newRow("huge") << "123456789012345678901234567890" << true;
        QTest::newRow("huge with decimals") << "-10000000000000.5" << true;
        QTest::newRow("one past the limit") << "9223372036854.775808" << true;
        QTest::newRow("limit") << "9223372036854.775807" << false;
        QTest::newRow("huge but malformed") << "123456789012345678901234567890x" << false;
        QTest::newRow("plain") << "12.5" << false;
    }
    void outOfRangeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, outOfRange);
        QCOMPARE(Money::outOfRange(text), outOfRange);
        if (outOfRange) {
            QVERIFY(!Money::parse(text).has_value());
            // An out-of-range text is refused both by parse and by the two-decimal helper.
            QVERIFY(!format00(text).has_value());
        }
    }

    void fromIntAndDoubleCheckTheRange()
    {
        QCOMPARE(Money::fromInt(9000000000000).toShortest(), QStringLiteral("9000000000000"));
        QVERIFY(!Money::fromInt(10000000000000).isValid());
        QVERIFY(!Money::fromInt(-10000000000000).isValid());
        QVERIFY(!Money::fromDouble(1e13).isValid());
        QVERIFY(!Money::fromDouble(std::numeric_limits<double>::infinity()).isValid());
        QVERIFY(!Money::fromDouble(std::nan("")).isValid());
        QCOMPARE(Money::fromDouble(-2.5e12).toShortest(), QStringLiteral("-2500000000000"));
        // The text is in range, but two-place rounding of .775 gives .78, which is past the limit,
        // so the helper gives no value.
        QVERIFY(!format00("9223372036854.775").has_value());
    }

    // A double is read as its 15-digit text says, whatever path the reading takes: decimals of
    // every length and size up to the range, their neighbours one step either way, values that
    // need more places than are held, and random bit patterns.
    void fromDoubleReadsAsItsText()
    {
        // Builds the expected result from the double's 15-significant-digit text. Exponent forms
        // are rewritten in fixed notation with Scale decimals so that parse can read them, and
        // text that parse rejects counts as "NaN".
        const auto byText = [](double value) {
            QString text = QString::number(value, 'g', 15);
            if (text.contains(u'e') || text.contains(u'E'))
                text = QString::number(value, 'f', Money::Scale);
            const std::optional<Money> parsed = Money::parse(text);
            return parsed ? parsed->toString(Money::Scale) : QStringLiteral("NaN");
        };
        // Hand-picked cases include negative zero, binary noise such as 0.1 + 0.2, subnormals and
        // values beyond the range such as 1e13.
        QList<double> values{0.0,    -0.0,   0.1,          0.1 + 0.2,        1.005,
                             1.5e-5, 5e-7,   4.9999999e-7, 123456789.123456, 999999999.999999,
                             1e9,    1e10,   1e13,         -2.5e12,          0.30000000000000004,
                             2.675,  1e-300, 5e-324,       1234567890123.45, 9.2e12};
        // A fixed seed makes the xorshift sequence, and so every run, repeat.
        quint64 state = 0x9E3779B97F4A7C15ULL;
        const auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        // For each place count from 0 to 8, each value is below 10^places and has `places`
        // decimals. Counts of seven and eight are more than the six kept. Each decimal is added
        // with its negation and its nearest doubles toward zero and away from zero.
        for (int places = 0; places <= 8; ++places) {
            for (int i = 0; i < 2000; ++i) {
                const double whole =
                    double(next() % 1000000000000ULL) / std::pow(10.0, 12 - places);
                const double decimal =
                    std::round(whole * std::pow(10.0, places)) / std::pow(10.0, places);
                values << decimal << -decimal << std::nextafter(decimal, 0.0)
                       << std::nextafter(decimal, 1e300);
            }
        }
        // Raw 64-bit patterns reach infinities, NaNs and huge exponents. The second value is a
        // 53-bit integer scaled by 2^-k, with k from 0 to 59, giving dense binary fractions.
        for (int i = 0; i < 20000; ++i) {
            const quint64 bits = next();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            values << value << std::ldexp(double(bits >> 11), -int(next() % 60));
        }
        for (const double value : values) {
            const Money read = Money::fromDouble(value);
            const QString got =
                read.isValid() ? read.toString(Money::Scale) : QStringLiteral("NaN");
            // Non-finite inputs have no text to compare with, so they only need to read as
            // invalid.
            if (!std::isfinite(value)) {
                QCOMPARE(got, QStringLiteral("NaN"));
                continue;
            }
            // The failure message prints the double at 17 digits so the exact input can be
            // reproduced.
            if (got != byText(value))
                QFAIL(qPrintable(QStringLiteral("%1 read as %2, its text as %3")
                                     .arg(QString::number(value, 'g', 17), got, byText(value))));
        }
    }

    // A null variant and unreadable text both read as a valid zero. Numbers or numeric text past
    // the range read as invalid.
    void fromDatabaseValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "0";
        QTest::newRow("double 0.1") << QVariant(0.1) << "0.1";
        QTest::newRow("double sum") << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("double 1.005") << QVariant(1.005) << "1.005";
        QTest::newRow("tiny double") << QVariant(1.5e-5) << "0.000015";
        QTest::newRow("integer") << QVariant(qlonglong(42)) << "42";
        // Unlike parse, the variant path accepts text with surrounding blanks.
        QTest::newRow("text") << QVariant(QStringLiteral(" 2.50 ")) << "2.5";
        QTest::newRow("bad text") << QVariant(QStringLiteral("x")) << "0";
        // A stored amount past the old limit of about 9.2e9 reads back whole.
        QTest::newRow("ten billion") << QVariant(1e10) << "10000000000";
        QTest::newRow("a year of a chain") << QVariant(1234567890123.45) << "1234567890123.45";
        QTest::newRow("big integer") << QVariant(qlonglong(5000000000000)) << "5000000000000";
        QTest::newRow("double out of range") << QVariant(1e13) << "NaN";
        QTest::newRow("integer out of range") << QVariant(qlonglong(1) << 60) << "NaN";
        QTest::newRow("unsigned out of range") << QVariant(~0ULL) << "NaN";
        QTest::newRow("text out of range")
            << QVariant(QStringLiteral("99999999999999999")) << "NaN";
    }
    void fromDatabaseValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const Money read = Money::fromVariant(value);
        // Only rows expecting "NaN" should be invalid; "bad text" yields a valid zero.
        QCOMPARE(read.isValid(), expected != "NaN");
        QCOMPARE(read.toShortest(), expected);
    }

    void format00Helper()
    {
        // The helper trims blanks and writes two decimals.
        QCOMPARE(format00(" 3 ").value(), QStringLiteral("3.00"));
        QVERIFY(!format00("abc").has_value());
        QCOMPARE(Money::parse("2.675")->toDouble(), 2.675);
    }

    // Doubles and texts are written without going through each other; both must still be the
    // value's nearest double and its exact decimals, at either end of the range too.
    void doublesAndTextsMatchTheDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("cents") << "2.50";
        QTest::newRow("negative fraction") << "-0.000001";
        QTest::newRow("six decimals") << "1234.567891";
        QTest::newRow("not a binary fraction") << "0.1";
        QTest::newRow("just under 2^53 raw") << "9007199254.740991";
        QTest::newRow("above 2^53 raw") << "9007199254.740993";
        QTest::newRow("largest") << "9223372036854.775807";
        QTest::newRow("smallest") << "-9223372036854.775807";
    }
    void doublesAndTextsMatchTheDecimals()
    {
        QFETCH(QString, text);
        const Money value = *Money::parse(text);
        QCOMPARE(value.toDouble(), text.toDouble());
        const QString fraction = text.contains(u'.') ? text.mid(text.indexOf(u'.') + 1) : QString();
        // For each decimal count, the text is either "NaN", when rounding leaves the range, or
        // reads back as the rounded value with exactly that many decimals and no point at zero.
        for (int decimals = 0; decimals <= Money::Scale; ++decimals) {
            const QString written = value.toString(decimals);
            if (!value.rounded(decimals).isValid()) {
                QCOMPARE(written, QStringLiteral("NaN"));
                continue;
            }
            QCOMPARE(Money::parse(written), std::optional<Money>(value.rounded(decimals)));
            if (decimals == 0)
                QVERIFY(!written.contains(u'.'));
            else
                QCOMPARE(written.size() - written.indexOf(u'.') - 1, decimals);
        }
        // At full scale, the text is the input padded with zeros. For example, "0" becomes "0."
        // followed by Scale zeros.
        QCOMPARE(value.toString(Money::Scale),
                 text.section(u'.', 0, 0) + u'.' + fraction.leftJustified(Money::Scale, u'0'));
    }
};

// Builds main on a non-GUI application object. The moc include compiles the meta-object code for
// the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
