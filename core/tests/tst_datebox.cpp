// The date box reads a typed date in its format's order and never turns it into another one: a
// date that does not exist is refused with a message and the text stays.

#include "core/tests/support/scriptedui.h"
#include "core/ui/datebox.h"

#include <QSignalSpy>
#include <QTest>

// Drives DateBox both through its static parse and as a widget whose ScriptedUi records every
// message the box would show.
class TstDateBox : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("wanted"); // null: empty; invalid (0,0,0 made): refused
        QTest::addColumn<bool>("refused");

        // A null QDate: refused rows never compare it, so it matters only for the blank row, where
        // a null date is the expected result.
        const QDate none;
        QTest::newRow("day first, leap day") << "dd.MM.yyyy"
                                             << "29.02.1988" << QDate(1988, 2, 29) << false;
        // Slashes are accepted in a dotted format along with a one-digit month, and they give the
        // same leap day.
        QTest::newRow("day first, slashes") << "dd.MM.yyyy"
                                            << "29/2/1988" << QDate(1988, 2, 29) << false;
        QTest::newRow("day first, no leap day") << "dd.MM.yyyy"
                                                << "29.02.2026" << none << true;
        // Eight digits with no separators are split in the format's order: 29, 02, 1988.
        QTest::newRow("day first, digits only") << "dd.MM.yyyy"
                                                << "29021988" << QDate(1988, 2, 29) << false;
        QTest::newRow("month first") << "M/d/yyyy"
                                     << "2/29/1988" << QDate(1988, 2, 29) << false;
        // In month-first order 29 would be the month, so the text is refused and never swapped
        // into 2/29.
        QTest::newRow("month first, day first typed") << "M/d/yyyy"
                                                      << "29/2/1988" << none << true;
        // With no year typed, the year passed to parse is used, but 31 February exists in no year,
        // so the text is refused.
        QTest::newRow("month first, no year, no such day") << "M/d/yyyy"
                                                           << "02/31" << none << true;
        // The wanted year follows the clock, matching the year the test passes to parse.
        QTest::newRow("month first, no year")
            << "M/d/yyyy"
            << "02/03" << QDate(QDate::currentDate().year(), 2, 3) << false;
        QTest::newRow("iso") << "yyyy-MM-dd"
                             << "1988-02-29" << QDate(1988, 2, 29) << false;
        // Two-digit years: 24 lands in the 2000s and 88 in the 1900s.
        QTest::newRow("two-digit year, this century") << "dd.MM.yyyy"
                                                      << "1.3.24" << QDate(2024, 3, 1) << false;
        QTest::newRow("two-digit year, last century") << "dd.MM.yyyy"
                                                      << "1.3.88" << QDate(1988, 3, 1) << false;
        // A three-digit year is refused rather than padded.
        QTest::newRow("three-digit year") << "dd.MM.yyyy"
                                          << "1.3.198" << none << true;
        QTest::newRow("month 13") << "dd.MM.yyyy"
                                  << "1.13.1988" << none << true;
        QTest::newRow("day 0") << "dd.MM.yyyy"
                               << "0.3.1988" << none << true;
        QTest::newRow("letters") << "dd.MM.yyyy"
                                 << "1 Mar 1988" << none << true;
        // A fourth part makes the text refused.
        QTest::newRow("four parts") << "dd.MM.yyyy"
                                    << "1.3.1988.4" << none << true;
        // Blank text is no refusal: it reads as an empty date.
        QTest::newRow("blank") << "dd.MM.yyyy"
                               << "  " << none << false;
    }
    void parse()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QDate, wanted);
        QFETCH(bool, refused);
        const auto read = DateBox::parse(typed, format, QDate::currentDate().year());
        // A refusal is an empty optional, while an accepted blank is a present null date.
        QCOMPARE(!read.has_value(), refused);
        if (read)
            QCOMPARE(*read, wanted);
    }

    void refusalKeepsTheText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::newRow("no 31 February") << "M/d/yyyy"
                                        << "02/31";
        QTest::newRow("no 29 February 2026") << "dd.MM.yyyy"
                                             << "29.02.2026";
        QTest::newRow("not a date") << "dd.MM.yyyy"
                                    << "soon";
    }
    void refusalKeepsTheText()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        ScriptedUi ui;
        DateBox box(&ui);
        box.setFormat(format);
        // A known date is set first so the test can show that a refusal leaves it unchanged.
        box.setDate(QDate(2026, 12, 16));
        QSignalSpy changed(&box, &DateBox::dateChanged);
        box.setText(typed);
        // The failed commit must rewrite nothing: the text, the date and the signal count below
        // all stay as they were.
        QVERIFY(!box.commit());
        QCOMPARE(box.text(), typed);
        QCOMPARE(box.date(), QDate(2026, 12, 16));
        QCOMPARE(changed.count(), 0);
        // Exactly one message, and it quotes both the typed text and the format, so the user sees
        // which order is expected.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.lastMessage().contains(typed), qPrintable(ui.lastMessage()));
        QVERIFY2(ui.lastMessage().contains(format), qPrintable(ui.lastMessage()));
    }

    void acceptedDateIsShownInTheFormat()
    {
        ScriptedUi ui;
        DateBox box(&ui);
        box.setFormat(QStringLiteral("dd.MM.yyyy"));
        QSignalSpy changed(&box, &DateBox::dateChanged);
        // Typed with slashes and a one-digit month, the accepted date is rewritten in the box's
        // own format as 29.02.1988, and dateChanged fires once.
        box.setText(QStringLiteral("29/2/1988"));
        QVERIFY(box.commit());
        QCOMPARE(box.date(), QDate(1988, 2, 29));
        QCOMPARE(box.text(), QStringLiteral("29.02.1988"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(ui.messages().isEmpty());
    }

    void emptyOnlyWhereAllowed()
    {
        ScriptedUi ui;
        DateBox birthday(&ui);
        // With empty allowed, a new box starts blank, and committing it keeps a null date without
        // any message.
        birthday.setEmptyAllowed(true);
        QVERIFY(birthday.text().isEmpty());
        QVERIFY(birthday.date().isNull());
        QVERIFY(birthday.commit());
        QVERIFY(birthday.date().isNull());
        birthday.setDate(QDate(1988, 2, 29));
        // Clear then commit takes the box back to null, dropping the date set just before.
        birthday.clear();
        QVERIFY(birthday.commit());
        QVERIFY(birthday.date().isNull());
        QVERIFY(ui.messages().isEmpty());

        // A second box on the same ui keeps the default and refuses an empty commit, keeping its
        // last date; the count of 1 is its message alone, since the first box raised none.
        DateBox required(&ui);
        required.setDate(QDate(2026, 1, 5));
        required.clear();
        QVERIFY(!required.commit());
        QCOMPARE(required.date(), QDate(2026, 1, 5));
        QCOMPARE(ui.messages().size(), 1);
    }

    void keysMoveTheDate()
    {
        ScriptedUi ui;
        DateBox box(&ui);
        box.setFormat(QStringLiteral("M/d/yyyy"));
        box.setDate(QDate(2026, 2, 28));
        // Up and Down step one day and PageDown one month back: 28 Feb 2026 plus a day is 1 Mar, a
        // month back is 1 Feb, and a day back is 31 Jan.
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(box.date(), QDate(2026, 3, 1));
        QTest::keyClick(&box, Qt::Key_PageDown);
        QCOMPARE(box.date(), QDate(2026, 2, 1));
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.date(), QDate(2026, 1, 31));
        // The text follows each step in the M/d/yyyy format, without leading zeros.
        QCOMPARE(box.text(), QStringLiteral("1/31/2026"));
    }
};

// A full application, since these tests create widgets and send them keys.
QTEST_MAIN(TstDateBox)
#include "tst_datebox.moc"
