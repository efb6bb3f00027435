/*
 * Tests the member points account against a scratch database for each engine. Points come from a
 * member's sales total rounded to a whole number, gifts spend usable points and are written as
 * JifenZengsong rows, and the account text, the gift-field flow and the ranking statement are
 * checked. Each test builds its own TestDatabase, adds members and sales through the fixture
 * helpers, then reads the results back through Points or PointGifts. Data functions list one row
 * per engine, except the gift-points parser's, which needs no database.
 */
#include "backoffice/points.h"
#include "backoffice/tests/memberfixture.h"
#include "core/db/sql.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

using namespace memberfixture;

namespace {

// A fixed gift time, so the SendDate read back from the account can be compared exactly.
const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 30));

// Counts every gift row in the table; a refused gift must leave this number unchanged.
int giftCount(const QSqlDatabase &db)
{
    return value(db, "SELECT count(*) FROM JifenZengsong").toInt();
}

} // namespace

class TstPoints : public QObject
{
    Q_OBJECT

private slots:
    // Each engine gets the same five cases, and the totals show the rounding: 150.5 goes to 150
    // and 0.5 to 0 but 1.5 to 2, so a half goes to the even neighbour. A negative sale subtracts,
    // so 300 and -100 give 200, and a member with no sales has 0.
    void pointsAreTheRoundedTotal_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<double>>("sales");
        QTest::addColumn<qlonglong>("points");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " 150.5 to even") << engine << QList<double>{100, 50.5} << 150LL;
            QTest::newRow(e + " 0.5") << engine << QList<double>{0.5} << 0LL;
            QTest::newRow(e + " 1.5") << engine << QList<double>{1.5} << 2LL;
            QTest::newRow(e + " return") << engine << QList<double>{300, -100} << 200LL;
            QTest::newRow(e + " none") << engine << QList<double>{} << 0LL;
        }
    }
    void pointsAreTheRoundedTotal()
    {
        QFETCH(QString, engine);
        QFETCH(QList<double>, sales);
        QFETCH(qlonglong, points);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const qlonglong id = addMember(t.db(), "M1");
        for (double amount : sales)
            QVERIFY(addSale(t.db(), id, amount));
        auto account = Points::account(t.db(), "M1");
        QVERIFY_OK(account);
        QCOMPARE(account.value().all, points);
        // With no gifts booked, usable points equal all points.
        QCOMPARE(account.value().usable(), points);
        // A card that no member holds is expected to read as zero points.
        QCOMPARE(Points::account(t.db(), "NOBODY").value().all, 0LL);
    }

    void giftsSpendUsablePoints_data() { TestDatabase::addEngineRows(); }
    void giftsSpendUsablePoints()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const qlonglong id = addMember(t.db(), "M1");
        QVERIFY(addSale(t.db(), id, 100));
        // A gift of 50 from 100 points leaves 50 usable, so the next request for 51 is over the
        // limit, while a request for exactly the usable 50 is still accepted and empties the
        // account.
        QVERIFY_OK(Points::give(t.db(), "M1", 50, "Mug", kNow));
        auto account = Points::account(t.db(), "M1").value();
        QCOMPARE(account.used, 50LL);
        QCOMPARE(account.usable(), 50LL);
        // Both refused calls and the gift for an unknown card add no row, so only the two accepted
        // gifts are counted at the end.
        QCOMPARE(Points::give(t.db(), "M1", 51, "Mug", kNow).error(), Points::notEnoughText());
        QCOMPARE(Points::give(t.db(), "M1", 51, "Mug", kNow).kind(), ErrorKind::Refused);
        QVERIFY_OK(Points::give(t.db(), "M1", 50, "Mug", kNow));
        QCOMPARE(Points::account(t.db(), "M1").value().usable(), 0LL);
        QCOMPARE(Points::give(t.db(), "GHOST", 1, "Mug", kNow).error(),
                 QStringLiteral("No member has the card GHOST."));
        QCOMPARE(giftCount(t.db()), 2);
    }

    void accountText_data() { TestDatabase::addEngineRows(); }
    void accountText()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const qlonglong id = addMember(t.db(), "M1");
        QVERIFY(addSale(t.db(), id, 120));
        // The text is split into lines and checked by position: a rule of 62 '=' first, the three
        // totals next, and a rule of 63 '*' last.
        const QStringList before =
            Points::accountText(Points::account(t.db(), "M1").value()).split('\n');
        QCOMPARE(before.at(0), QString(62, '='));
        QCOMPARE(before.at(1), QStringLiteral("All point: 120"));
        QCOMPARE(before.at(2), QStringLiteral("Used point: 0"));
        QCOMPARE(before.at(3), QStringLiteral("Usable point: 120"));
        // Without gifts, the twelfth text line holds a placeholder. After one gift, the same line
        // holds the gift's card, points and item, and the line count does not change.
        QCOMPARE(before.at(11), QStringLiteral(">>Not Data"));
        QCOMPARE(before.last(), QString(63, '*'));
        QVERIFY_OK(Points::give(t.db(), "M1", 50, "Mug", kNow));
        const PointsAccount after = Points::account(t.db(), "M1").value();
        const QStringList lines = Points::accountText(after).split('\n');
        QCOMPARE(lines.at(2), QStringLiteral("Used point: 50"));
        // 120 points minus the 50 used leaves 70 usable.
        QCOMPARE(lines.at(3), QStringLiteral("Usable point: 70"));
        QCOMPARE(lines.at(9), QStringLiteral("Used Detail"));
        QCOMPARE(lines.size(), before.size());
        QVERIFY2(lines.at(11).endsWith(QStringLiteral("     M1     50     Mug")),
                 qPrintable(lines.at(11)));
        QCOMPARE(after.gifts.first().SendDate, kNow);
        // usableText has no space after the colon, unlike the lines of the account text.
        QCOMPARE(Points::usableText(70), QStringLiteral("Usable point:70"));
    }

    void giftGoesOnTheCardInTheField_data() { TestDatabase::addEngineRows(); }
    void giftGoesOnTheCardInTheField()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(addSale(t.db(), addMember(t.db(), "RICH"), 500));
        QVERIFY(addSale(t.db(), addMember(t.db(), "POOR"), 10));
        PointGifts gifts(t.db());
        // query loads RICH first. The later offer for POOR is checked against POOR's own 10
        // points, and last() then reports POOR.
        QVERIFY_OK(gifts.query("RICH"));
        // The field now names another card: the offer is for that card and its own points.
        QCOMPARE(gifts.offer("POOR", "50").error(), Points::notEnoughText());
        QCOMPARE(gifts.offer("POOR", "50").kind(), ErrorKind::Refused);
        QCOMPARE(gifts.last().card, QStringLiteral("POOR"));
        auto offer = gifts.offer("RICH", "50");
        QVERIFY_OK(offer);
        QCOMPARE(offer.value().card, QStringLiteral("RICH"));
        QVERIFY(Points::giftQuestion(offer.value().card, offer.value().points).contains("RICH"));
        QVERIFY_OK(gifts.book(offer.value(), "Mug", kNow));
        // 500 points minus the 50 booked leaves 450.
        QCOMPARE(gifts.last().usable(), 450LL);
        QCOMPARE(
            value(t.db(), "SELECT count(*) FROM JifenZengsong WHERE MemberNo = 'RICH'").toInt(), 1);
    }

    void giftPointsAreWholeAndPositive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Surrounding spaces are accepted. Zero, negatives, fractions, words and empty text are
        // refused.
        QTest::newRow("whole") << " 12 " << true;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("fraction") << "1.5" << false;
        QTest::newRow("text") << "ten" << false;
        QTest::newRow("empty") << "" << false;
    }
    void giftPointsAreWholeAndPositive()
    {
        QFETCH(QString, text);
        QTEST(Points::giftPoints(text).ok(), "accepted");
    }

    void rankingByTotal_data() { TestDatabase::addEngineRows(); }
    void rankingByTotal()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(addSale(t.db(), addMember(t.db(), "LOW"), 800));
        QVERIFY(addSale(t.db(), addMember(t.db(), "HIGH"), 1200));
        // NONE has no sales and is left out, so only two rows come back, with the larger total
        // first.
        addMember(t.db(), "NONE");
        const Statement ranking = Points::rankingStatement();
        auto rows = records(t.db(), ranking, ranking.page(t.db(), 0, 10));
        QVERIFY_OK(rows);
        QCOMPARE(rows.value().size(), 2);
        QCOMPARE(rows.value().at(0).value("CtMemberNO").toString(), QStringLiteral("HIGH"));
        QCOMPARE(rows.value().at(1).value("CtMemberNO").toString(), QStringLiteral("LOW"));
    }
};

QTEST_GUILESS_MAIN(TstPoints)
#include "tst_points.moc"
