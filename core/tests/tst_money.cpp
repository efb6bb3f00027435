#include "core/money.h"

#include <QTest>

Q_DECLARE_METATYPE(Money::Rounding)

class TstMoney : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("just below half") << "1.00499999" << true << "1.00"
                                         << "1.00499999";
        QTest::newRow("tiny negative") << "-0.001" << true << "0.00"
                                       << "-0.001";
        QTest::newRow("ten decimals round") << "0.0000000015" << true << "0.00"
                                            << "0.000000002";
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
        QTest::newRow("too large") << "99999999999" << false << ""
                                   << "";
    }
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
    void rounding()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(Money::Rounding, rule);
        QFETCH(QString, expected);
        QCOMPARE(Money::parse(text)->rounded(decimals, rule).toShortest(), expected);
    }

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
                 QStringLiteral("0.333333333"));
        QCOMPARE(Money::fromInt(2).dividedBy(Money::fromInt(3))->toShortest(),
                 QStringLiteral("0.666666667"));
        QVERIFY(!Money::fromInt(1).dividedBy(Money()).has_value());
        QCOMPARE((-*Money::parse("4.2")).toString(1), QStringLiteral("-4.2"));
        QVERIFY(*Money::parse("1.10") == *Money::parse("1.1"));
        QVERIFY(*Money::parse("-0.01") < Money());
    }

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
        QTest::newRow("text") << QVariant(QStringLiteral(" 2.50 ")) << "2.5";
        QTest::newRow("bad text") << QVariant(QStringLiteral("x")) << "0";
    }
    void fromDatabaseValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(Money::fromVariant(value).toShortest(), expected);
    }

    void format00Helper()
    {
        QCOMPARE(format00(" 3 ").value(), QStringLiteral("3.00"));
        QVERIFY(!format00("abc").has_value());
        QCOMPARE(Money::parse("2.675")->toDouble(), 2.675);
    }
};

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
