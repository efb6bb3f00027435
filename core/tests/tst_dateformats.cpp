/*
 * Tests DateFormats::derive, which turns a short date format into two more: MonthFirstFmt with the
 * day fixed to 1, and YearFirstFmt with day and month fixed to 1, each keeping its field width and
 * separators. A format with no day part yields neither form, and one with no month yields only the
 * month-first form. The tests also format a date with a derived format and read it back with the
 * short format, which must land on the first of the month or year. They check too that the
 * locale's short format has a four-digit year.
 */
#include "core/dateformats.h"

#include <QDate>
#include <QLocale>
#include <QTest>

class TstDateFormats : public QObject
{
    Q_OBJECT

private slots:
    void derive_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("monthFirst");
        QTest::addColumn<QString>("yearFirst");
        QTest::newRow("M/d/yyyy") << "M/d/yyyy"
                                  << "M/1/yyyy"
                                  << "1/1/yyyy";
        // A two-digit day becomes 01, so the text still fits the short format's field width.
        QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy"
                                    << "01/MM/yyyy"
                                    << "01/01/yyyy";
        QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd"
                                    << "yyyy-MM-01"
                                    << "yyyy-01-01";
        QTest::newRow("d.M.yyyy") << "d.M.yyyy"
                                  << "1.M.yyyy"
                                  << "1.1.yyyy";
        QTest::newRow("yyyy/M/d") << "yyyy/M/d"
                                  << "yyyy/M/1"
                                  << "yyyy/1/1";
        // With no day part there is nothing to fix to the first, so both derived formats are
        // empty.
        QTest::newRow("no day part") << "MM/yyyy"
                                     << ""
                                     << "";
        QTest::newRow("no month part") << "dd/yyyy"
                                       << "01/yyyy"
                                       << "";
    }
    void derive()
    {
        QFETCH(QString, format);
        QFETCH(QString, monthFirst);
        QFETCH(QString, yearFirst);
        const DateFormats f = DateFormats::derive(format);
        QCOMPARE(f.ShortDateFmt, format);
        QCOMPARE(f.MonthFirstFmt, monthFirst);
        QCOMPARE(f.YearFirstFmt, yearFirst);
    }

    void firstDaysComeBack()
    {
        const DateFormats f = DateFormats::derive(QStringLiteral("yyyy/M/d"));
        const QDate day(2024, 3, 15);
        const QLocale c = QLocale::c();
        // Formatting 15 March 2024 with yyyy/M/1 gives 2024/3/1, which reads back under yyyy/M/d
        // as 1 March; yyyy/1/1 gives 1 January.
        QCOMPARE(c.toDate(c.toString(day, f.MonthFirstFmt), f.ShortDateFmt), QDate(2024, 3, 1));
        QCOMPARE(c.toDate(c.toString(day, f.YearFirstFmt), f.ShortDateFmt), QDate(2024, 1, 1));
    }

    void localeFormatIsUsable()
    {
        // Whatever the machine's locale, the format holds a four-digit year and no month names.
        const QString format = DateFormats::localeShortFormat();
        QVERIFY2(format.contains(QLatin1String("yyyy")), qPrintable(format));
        QVERIFY(!format.contains(QLatin1String("MMM")));
    }
};

QTEST_GUILESS_MAIN(TstDateFormats)
#include "tst_dateformats.moc"
