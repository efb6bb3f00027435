/*
 * Tests Birthdays::list for the Today, Week, TwoWeeks and Month pages, and BirthdayMemberCount,
 * against nine members with fixed birth days plus one with none. The rows show that the later
 * pages leave out today and reach daysAhead days past it inclusively, that they cross the year
 * end, and that a 29 February birthday counts on 28 February only in non-leap years.
 */
#include "backoffice/birthdays.h"
#include "backoffice/tests/memberfixture.h"
#include "core/saledate.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

using namespace memberfixture;

namespace {

// Reduces members to their card numbers for comparison.
QStringList cards(const QList<Member> &members)
{
    QStringList out;
    for (const Member &m : members)
        out << m.CtMemberNO;
    return out;
}

} // namespace

class TstBirthdays : public QObject
{
    Q_OBJECT

private slots:
    void pages_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("today");
        QTest::addColumn<QStringList>("week");
        QTest::addColumn<QStringList>("twoWeeks");
        QTest::addColumn<QStringList>("month");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            // Week reaches 17 March but not 18 March; Month's 30 days reach exactly 9 April.
            QTest::newRow(e + " 10 March")
                << engine << QDateTime(QDate(2026, 3, 10), QTime(9, 0))
                << QStringList{"M0310", "M0310B"} << QStringList{"M0317"}
                << QStringList{"M0317", "M0318"} << QStringList{"M0317", "M0318", "M0409"};
            // 28 December plus seven days crosses into January, so the 2 January birthday is
            // found.
            QTest::newRow(e + " 28 December")
                << engine << QDateTime(QDate(2026, 12, 28), QTime(9, 0)) << QStringList{}
                << QStringList{"M0102"} << QStringList{"M0102"} << QStringList{"M0102"};
            // In 2027, with no 29 February, M0229 shares today with M0228.
            QTest::newRow(e + " 28 February")
                << engine << QDateTime(QDate(2027, 2, 28), QTime(9, 0))
                << QStringList{"M0228", "M0229"} << QStringList{"M0302"}
                << QStringList{"M0302", "M0310", "M0310B"}
                << QStringList{"M0302", "M0310", "M0310B", "M0317", "M0318"};
            // In 2028, M0229 moves to the following day and so into Week.
            QTest::newRow(e + " 28 February, leap year")
                << engine << QDateTime(QDate(2028, 2, 28), QTime(9, 0)) << QStringList{"M0228"}
                << QStringList{"M0229", "M0302"} << QStringList{"M0229", "M0302", "M0310", "M0310B"}
                << QStringList{"M0229", "M0302", "M0310", "M0310B", "M0317", "M0318"};
        }
    }
    void pages()
    {
        QFETCH(QString, engine);
        QFETCH(QDateTime, now);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QList<QPair<QString, QDate>> born{
            {"M0310", QDate(1980, 3, 10)}, {"M0310B", QDate(2001, 3, 10)},
            {"M0317", QDate(1990, 3, 17)}, {"M0318", QDate(1990, 3, 18)},
            {"M0409", QDate(1990, 4, 9)},  {"M0102", QDate(1975, 1, 2)},
            {"M0228", QDate(1970, 2, 28)}, {"M0229", QDate(1996, 2, 29)},
            {"M0302", QDate(1996, 3, 2)}};
        for (const auto &[card, day] : born)
            QVERIFY(addMember(t.db(), card, 3, day) > 0);
        // A member with no birthday must appear on no page.
        QVERIFY(addMember(t.db(), "NOBIRTHDAY", 3) > 0);

        QFETCH(QStringList, today);
        QFETCH(QStringList, week);
        QFETCH(QStringList, twoWeeks);
        QFETCH(QStringList, month);
        const QList<QPair<Birthdays::Page, QStringList>> pages{
            {Birthdays::Page::Today, today},
            {Birthdays::Page::Week, week},
            {Birthdays::Page::TwoWeeks, twoWeeks},
            {Birthdays::Page::Month, month}};
        for (const auto &[page, expected] : pages) {
            auto members = Birthdays::list(t.db(), page, now);
            QVERIFY_OK(members);
            QStringList listed = cards(members.value());
            // Sorted because the order of list() is not what is tested.
            listed.sort();
            QCOMPARE(listed, expected);
        }
        // The count for now's date must agree with the Today page.
        QCOMPARE(BirthdayMemberCount(t.db(), now.date()).value(), int(today.size()));
    }

    void pageTitles()
    {
        QCOMPARE(Birthdays::pageTitle(Birthdays::Page::TwoWeeks), QStringLiteral("Tow Week"));
        // Thirty days ahead, matching the 10 March row that reaches 9 April.
        QCOMPARE(Birthdays::daysAhead(Birthdays::Page::Month), 30);
    }
};

QTEST_GUILESS_MAIN(TstBirthdays)
#include "tst_birthdays.moc"
