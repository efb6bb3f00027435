/*
 * Checks that scanning an item for a member takes the member price in force on the sale day, and
 * that posting the bill adds to the member's points. Each data row runs once for every engine that
 * TestDatabase::engines() lists. Every run seeds one item with a list price of 10, one member and
 * two overlapping member-price rows. It then scans the barcode through SaleEntry, with the entry's
 * clock pinned to the row's day, and posts the bill through Checkout.
 */
#include "backoffice/memberprices.h"
#include "backoffice/members.h"
#include "backoffice/points.h"
#include "core/db/sql.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/saleentry.h"

#include <QTest>

namespace {

const QDate kToday(2024, 5, 15);

// Builds a member-price row for the test item's barcode 690. The result of Money::parse is
// dereferenced without a check, so the amount must be text that Money accepts.
MemberPrice price(const QString &amount, const QDate &first, const QDate &last)
{
    MemberPrice p;
    p.Barcode = QStringLiteral("690");
    p.Tprice = *Money::parse(amount);
    p.BeginDate = first;
    p.EndDate = last;
    return p;
}

} // namespace

// A member price kept in the back office prices the member's line on the sale screen, from its
// first to its last day, and the sale then counts towards the member's points.
class TstMemberPriceSale : public QObject
{
    Q_OBJECT

private slots:
    // Each engine gets four rows. The first and last day of the 7.50 row both expect 7.50, so both
    // ends of the range count. The day after its end falls back to the list price of 10.00. A day
    // inside the range with no member card on the bill also pays 10.00.
    void memberLineTakesTheMemberPrice_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("expected");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " first day") << engine << QDate(2024, 5, 10) << true << "7.50";
            QTest::newRow(e + " last day") << engine << QDate(2024, 5, 20) << true << "7.50";
            QTest::newRow(e + " day after") << engine << QDate(2024, 5, 21) << true << "10.00";
            QTest::newRow(e + " no card") << engine << QDate(2024, 5, 15) << false << "10.00";
        }
    }
    void memberLineTakesTheMemberPrice()
    {
        QFETCH(QString, engine);
        QFETCH(QDate, day);
        QFETCH(bool, member);
        QFETCH(QString, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), {.barcode = "690",
                                        .goodsname = "Tea",
                                        .price = 10,
                                        .cost = 4,
                                        .unit = "box",
                                        .kind = {}}));
        Member m;
        m.CtMemberNO = QStringLiteral("V1");
        m.CtName = QStringLiteral("Ann");
        m.CtSex = QStringLiteral("Woman");
        m.CtAge = QDate(1990, 1, 1);
        m.CtHomeAddr = QStringLiteral("High St");
        m.CtLevel = 3;
        // Members::save returns the new member's id, which SetMember needs further down.
        auto id = Members::save(t.db(), m);
        QVERIFY_OK(id);
        // The first entered of two overlapping rows is the one that counts.
        QVERIFY_OK(
            MemberPrices::save(t.db(), price("7.5", QDate(2024, 5, 10), QDate(2024, 5, 20)), 1));
        // The second row starts partway into the first row's range at 6. The last-day data row
        // lies inside both ranges and still expects 7.50.
        QVERIFY_OK(
            MemberPrices::save(t.db(), price("6", QDate(2024, 5, 15), QDate(2024, 5, 20)), 1));

        PosOptions options;
        Bill bill(options);
        // Without SetMember the bill has no member, so no member price applies and no points are
        // checked.
        if (member)
            bill.SetMember(QStringLiteral("V1"), int(id.value()));
        SaleEntry entry(t.db(), bill, options);
        // Pins the day SaleEntry uses to choose a price row, so the data row's day decides the
        // price rather than the real clock.
        entry.today = [day] {
            return day;
        };
        const EntryResult r = entry.run(QStringLiteral("690"));
        QVERIFY(r.lineAdded);
        QCOMPARE(bill.line(0).price, expected);

        SaleContext context;
        context.user = QStringLiteral("1");
        context.computerMark = QStringLiteral("01");
        context.now = QDateTime(day, QTime(10, 0));
        auto posted = Checkout(t.db()).post(bill, context);
        QVERIFY_OK(posted);
        // After posting, the test expects 8 points for a 7.50 sale and 10 points for a 10.00 sale.
        if (member)
            QCOMPARE(Points::account(t.db(), QStringLiteral("V1")).value().all,
                     expected == QLatin1String("7.50") ? 8LL : 10LL);
    }
};

QTEST_GUILESS_MAIN(TstMemberPriceSale)
#include "tst_memberpricesale.moc"
