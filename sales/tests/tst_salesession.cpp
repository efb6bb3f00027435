/*
 * Drives SaleSession through scanning, quantities, a discounted member, hold and recall, payment,
 * numbering and clearing, with no window, and checks the figures, stored rows, shift rows and
 * receipt each step leaves. The helpers in the anonymous namespace stock the shop, work out the
 * tender figures the till would confirm, and read back stored sale lines and table counts. Each
 * test builds its own TestDatabase, so no state passes between tests. Each test also calls
 * setOptions on a new session before it numbers or enters anything.
 */
#include "core/db/sql.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/checkout.h"
#include "sales/salesession.h"
#include "sales/tender.h"

#include <QDate>
#include <QTest>

namespace {

// The mark becomes part of the sale prefix, so "01" gives "SA01". XiaoShuWei of 1 shows the total
// with one decimal, so 8.58 reads 8.6 in wholeSale.
PosOptions tillOptions(const QString &mark = QStringLiteral("01"))
{
    PosOptions options;
    options.ComputerMark = mark;
    options.XiaoShuWei = 1;
    return options;
}

// Tea 2.50 and milk 1.20, and member V1 of level 3, whose level takes 10 percent off; gives the
// member's id.
Result<qlonglong> stockTheShop(const QSqlDatabase &db)
{
    // Each step stops at the first failure and passes its error on through fail, so the caller's
    // QVERIFY_OK reports the step that broke.
    if (auto tea = addSaleItem(db, "6901", "Tea", 2.5); !tea)
        return fail(tea);
    if (auto milk = addSaleItem(db, "6902", "Milk", 1.2); !milk)
        return fail(milk);
    // A rate of 0.9 makes milk entered for member V1 cost 1.20 × 0.9 = 1.08, and tea 2.50 × 0.9 =
    // 2.25.
    if (auto level = Sql::run(db, "level", "UPDATE CtMemberRule SET Ctzhekou = 0.9 WHERE CtNO = 3");
        !level.ok())
        return fail(level);
    // Sql::insert hands back the generated Auid, which the tests use as the member's id.
    return Sql::insert(db, "member",
                       "INSERT INTO CtMember (CtMemberNO, CtName, CtLevel) VALUES ('V1', 'Ann', 3)",
                       "Auid");
}

// What a confirmed tender hands back for `tendered` against the session's due.
Tender::Figures tender(const SaleSession &sale, const QString &tendered)
{
    // The due is taken as text, so change is measured against the rounded total: 10 against 8.6
    // gives 1.40, not 1.42.
    const QString due = sale.dueText();
    const auto change = Tender::change(tendered, due, QString());
    return {due, tendered, change ? change->text : QString()};
}

// The sale lines stored under a number: count and sum of their amounts, as "count|sum".
QString storedSale(const QSqlDatabase &db, const QString &number)
{
    auto found = Sql::rows(db, "the sale",
                           "SELECT count(*), sum(allprice) FROM sale_table WHERE SaleSeries = :n",
                           {{":n", number}});
    // An error, or no row at all, returns the error text, so the comparison fails and shows the
    // reason.
    if (!found.ok() || found.value().isEmpty())
        return found.error();
    const QVariantList &row = found.value().first();
    // toShortest drops trailing zeros, so a sum of 8.60 compares as "8.6".
    return row.at(0).toString() + u'|' + Money::fromDouble(row.at(1).toDouble()).toShortest();
}

// Returns -1 when the query fails, so a failed query cannot pass for an empty table.
int count(const QSqlDatabase &db, const char *table)
{
    // The table name is spliced into the SQL text, so callers pass only fixed table names.
    return Sql::scalar(db, "count", QStringLiteral("SELECT count(*) FROM %1").arg(table))
        .valueOr(-1)
        .toInt();
}

} // namespace

// Each slot with a _data companion runs once per engine row that TestDatabase adds.
class TstSaleSession : public QObject
{
    Q_OBJECT

private slots:
    // Scan, quantity, member, hold, recall and pay, with the numbers before and after, as the
    // sale screen drives it but without a window.
    void wholeSale_data() { TestDatabase::addEngineRows(); }
    void wholeSale()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const auto member = stockTheShop(t.db());
        QVERIFY_OK(member);
        Session login;
        login.LoginUser = QStringLiteral("1");
        SaleSession sale(t.db(), login, QStringLiteral("S1"));
        sale.setOptions(tillOptions());

        // No earlier sale carries mark 01, so the day's count starts at 00001, and nextNumber also
        // stamps that number on the bill.
        QCOMPARE(sale.nextNumber().value(), QStringLiteral("SA0100001"));
        QCOMPARE(sale.bill().SaleNumber(), QStringLiteral("SA0100001"));

        const EntryResult tea = sale.enter(QStringLiteral("6901"));
        QVERIFY(tea.lineAdded);
        QCOMPARE(tea.displayPrice, QStringLiteral("2.50"));
        // The quantity goes to the line just entered: 3 × 2.50 = 7.50.
        QVERIFY_OK(sale.bill().editQuantity(QStringLiteral("3")));
        QCOMPARE(sale.bill().line(0).total, QStringLiteral("7.50"));
        // Tea was priced before the member was set and stays at 7.50. Only milk, entered after,
        // takes the 10 percent off, so the lines sum to 7.50 + 1.08 = 8.58.
        sale.bill().SetMember(QStringLiteral("V1"), int(member.value()));
        QVERIFY(sale.enter(QStringLiteral("6902")).lineAdded);
        QCOMPARE(sale.bill().line(1).total, QStringLiteral("1.08"));
        QCOMPARE(sale.bill().edtTotal(), QStringLiteral("8.6"));

        // Holding returns a held number and leaves the screen empty with no member, ready for
        // another customer.
        const auto held = sale.hold();
        QVERIFY_OK(held);
        QVERIFY(held.value().startsWith(QStringLiteral("DAN")));
        QVERIFY(sale.bill().isEmpty());
        QVERIFY(!sale.bill().memberSet());

        // Recall restores the lines, the quantity and the member, and remembers which held bill it
        // came from.
        QVERIFY_OK(sale.recall(held.value()));
        QCOMPARE(sale.bill().count(), 2);
        QCOMPARE(sale.bill().line(0).quantity, QStringLiteral("3"));
        QCOMPARE(sale.bill().line(1).total, QStringLiteral("1.08"));
        QCOMPARE(sale.bill().BillMemberNo(), QStringLiteral("V1"));
        QCOMPARE(sale.bill().RecalledBillNo(), held.value());

        // The lines add up to 8.58; the till asks for the total as it shows it.
        QCOMPARE(sale.due(), Money::parse(QStringLiteral("8.6")).value());
        QCOMPARE(sale.dueText(), QStringLiteral("8.6"));
        const Tender::Figures figures = tender(sale, QStringLiteral("10"));
        QCOMPARE(figures.change, QStringLiteral("1.40"));

        // The shift opens only when the first payment posts, not when the session is built.
        QVERIFY(!sale.shiftOpened());
        const auto paid = sale.pay(figures, 2, QString());
        QVERIFY_OK(paid);
        QCOMPARE(paid->posted.saleNumber, QStringLiteral("SA0100001"));
        // Two lines and the 0.02 the rounding of the total added.
        QCOMPARE(paid->posted.rows.size(), 3);
        // The extra row carries the rounding: 8.6 − 8.58 = 0.02, so the stored rows sum to the
        // shown total.
        QCOMPARE(paid->posted.rows.last().allprice, QStringLiteral("0.02"));
        QCOMPARE(storedSale(t.db(), QStringLiteral("SA0100001")), QStringLiteral("3|8.6"));
        QCOMPARE(paid->figures.due, QStringLiteral("8.6"));
        QCOMPARE(paid->figures.tendered, QStringLiteral("10"));
        QCOMPARE(paid->figures.change, QStringLiteral("1.40"));
        // After a post the session numbers the next sale at once, and numberError would hold any
        // failure to do so.
        QCOMPARE(paid->nextNumber, QStringLiteral("SA0100002"));
        QVERIFY(paid->numberError.isEmpty());

        QCOMPARE(sale.bill().SaleNumber(), QStringLiteral("SA0100002"));
        QCOMPARE(sale.bill().LastSaleNumber(), QStringLiteral("SA0100001"));
        // The bill is empty but still shows the total just paid, beside the number it was posted
        // under.
        QCOMPARE(sale.bill().edtTotal(), QStringLiteral("8.6"));
        QVERIFY(sale.bill().isEmpty());
        QVERIFY(!sale.bill().memberSet());
        QVERIFY(sale.bill().RecalledBillNo().isEmpty());
        QVERIFY(sale.shiftOpened());
        QCOMPARE(count(t.db(), "AcrossWork"), 1);
        // The recalled held bill was paid, so nothing is left in the held list.
        QCOMPARE(sale.heldBills().listed().value().size(), 0);

        QVERIFY(sale.lastReceipt().has_value());
        const ReceiptData &receipt = *sale.lastReceipt();
        QCOMPARE(receipt.saleNumber, QStringLiteral("SA0100001"));
        // The receipt lists only the two goods lines; the rounding row is stored but not printed.
        QCOMPARE(receipt.rows.size(), 2);
        QCOMPARE(receipt.rows.at(0).number, QStringLiteral("3"));
        QCOMPARE(receipt.rows.at(1).allprice, Money::parse(QStringLiteral("1.08")).value());
        QCOMPARE(receipt.total, QStringLiteral("8.6"));
        QCOMPARE(receipt.tendered, QStringLiteral("10"));
        QCOMPARE(receipt.change, QStringLiteral("1.40"));
        QCOMPARE(receipt.user, QStringLiteral("1"));
        QCOMPARE(receipt.lineTaxes, QList<QString>({"0.00", "0.00"}));

        // The next code the cashier types clears the tendered and change of the sale just paid.
        QCOMPARE(sale.tenderFigures().change, QStringLiteral("1.40"));
        // A new entry on the code field clears the tender figures the paid sale left behind.
        sale.entryChanged();
        QVERIFY(sale.tenderFigures().tendered.isEmpty());
        QVERIFY(sale.tenderFigures().change.isEmpty());

        // The next sale takes the number shown and opens no second shift.
        QVERIFY(sale.enter(QStringLiteral("6901")).lineAdded);
        // 2.50 needs no rounding at one decimal, so tendering 2.5 gives no change and adds no
        // rounding row.
        const auto second = sale.pay(tender(sale, QStringLiteral("2.5")), 1, QString());
        QVERIFY_OK(second);
        QCOMPARE(second->posted.saleNumber, QStringLiteral("SA0100002"));
        QCOMPARE(second->nextNumber, QStringLiteral("SA0100003"));
        QCOMPARE(count(t.db(), "AcrossWork"), 1);
        // The first sale's three rows plus the second's one make four.
        QCOMPARE(count(t.db(), "sale_table"), 4);
    }

    // A post the database refuses writes nothing and leaves the bill whole, to be paid again.
    void failedPostKeepsTheBill_data() { TestDatabase::addEngineRows(); }
    void failedPostKeepsTheBill()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const auto member = stockTheShop(t.db());
        QVERIFY_OK(member);
        Session login;
        login.LoginUser = QStringLiteral("1");
        SaleSession sale(t.db(), login, QStringLiteral("S1"));
        sale.setOptions(tillOptions());
        // The number is assigned first, so the refused post and the retry can both be checked
        // against SA0100001.
        QVERIFY_OK(sale.nextNumber());
        sale.bill().SetMember(QStringLiteral("V1"), int(member.value()));
        sale.bill().setSalesperson(QStringLiteral("Mira"));
        QVERIFY(sale.enter(QStringLiteral("6901")).lineAdded);
        QVERIFY(sale.enter(QStringLiteral("6902")).lineAdded);

        // Renamed rather than dropped: the stock views depend on the table.
        QVERIFY_OK(Sql::run(t.db(), "gone", "ALTER TABLE sale_table RENAME TO sale_table_gone"));
        // The third argument is the concession of 0.1. Due is 2.25 + 1.08 = 3.33, shown as 3.3.
        const auto refused = sale.pay(tender(sale, QStringLiteral("5")), 1, QStringLiteral("0.1"));
        QVERIFY(!refused.ok());
        // The caller gets the fixed failure text from Checkout rather than the database's own
        // message.
        QCOMPARE(refused.error(), Checkout::failureText());
        QCOMPARE(sale.bill().count(), 2);
        QCOMPARE(sale.bill().line(0).total, QStringLiteral("2.25"));
        QCOMPARE(sale.bill().line(1).total, QStringLiteral("1.08"));
        QCOMPARE(sale.bill().BillMemberNo(), QStringLiteral("V1"));
        QCOMPARE(sale.bill().BillSalesperson(), QStringLiteral("Mira"));
        QCOMPARE(sale.bill().SaleNumber(), QStringLiteral("SA0100001"));
        // No sale was posted, so there is no last number, no receipt and no shift row.
        QVERIFY(sale.bill().LastSaleNumber().isEmpty());
        QVERIFY(!sale.lastReceipt().has_value());
        QVERIFY(sale.tenderFigures().tendered.isEmpty());
        QVERIFY(!sale.shiftOpened());
        QCOMPARE(count(t.db(), "AcrossWork"), 0);

        QVERIFY_OK(Sql::run(t.db(), "back", "ALTER TABLE sale_table_gone RENAME TO sale_table"));
        // The retry posts under the same number, because the failed post did not advance it.
        const auto paid = sale.pay(tender(sale, QStringLiteral("5")), 1, QStringLiteral("0.1"));
        QVERIFY_OK(paid);
        QCOMPARE(paid->posted.saleNumber, QStringLiteral("SA0100001"));
        // The lines' 3.33, the 0.03 of the rounding to 3.3 and the concession of 0.1.
        QCOMPARE(storedSale(t.db(), QStringLiteral("SA0100001")), QStringLiteral("3|3.2"));
        QVERIFY(sale.shiftOpened());
    }

    // Every number of a till begins with "SA" and its mark and counts the day's sales of that
    // mark only.
    void numbers_data() { TestDatabase::addEngineRows(); }
    void numbers()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "6901", "Tea", 2.5));
        CatalogueBuilder shop(t.db());
        const QDate today = QDate::currentDate();
        // Mark 07 today stands at 00004 and mark 08 at 00009; the 00010 of mark 07 is yesterday's
        // and must not count.
        QVERIFY_OK(shop.saleLine("6901", 1, 2.5, today, "SA0700004"));
        QVERIFY_OK(shop.saleLine("6901", 1, 2.5, today, "SA0800009"));
        QVERIFY_OK(shop.saleLine("6901", 1, 2.5, today.addDays(-1), "SA0700010"));
        Session login;
        login.LoginUser = QStringLiteral("1");
        SaleSession sale(t.db(), login, QStringLiteral("S1"));
        sale.setOptions(tillOptions(QStringLiteral("07")));
        QCOMPARE(sale.salePrefix(), QStringLiteral("SA07"));
        QCOMPARE(sale.salePrefix(), SalePrefix(QStringLiteral("07")));
        // Only today's sales of mark 07 count, so the next number is 00004 + 1.
        QCOMPARE(sale.nextNumber().value(), QStringLiteral("SA0700005"));
        sale.setOptions(tillOptions(QStringLiteral("08")));
        // Changing the mark renumbers the open bill from that mark's own count: 00009 + 1.
        QCOMPARE(sale.nextNumber().value(), QStringLiteral("SA0800010"));
        QCOMPARE(sale.bill().SaleNumber(), QStringLiteral("SA0800010"));
    }

    // Nothing to pay or hold: the window shows the text and nothing is written.
    void emptyBill()
    {
        // This test has no _data rows, so it runs once, on sqlite.
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        Session login;
        SaleSession sale(t.db(), login, QStringLiteral("S1"));
        sale.setOptions(tillOptions());
        // Paying and holding an empty bill both fail with InvalidInput, each carrying the text the
        // window shows.
        const Status ready = sale.readyToPay();
        QVERIFY(!ready.ok());
        QCOMPARE(ready.kind(), ErrorKind::InvalidInput);
        QCOMPARE(ready.error(), QStringLiteral("No Data!,please input Stock code and Enter"));
        const auto held = sale.hold();
        QVERIFY(!held.ok());
        QCOMPARE(held.kind(), ErrorKind::InvalidInput);
        QCOMPARE(held.error(), QStringLiteral("No Data"));
        // The failed hold writes no held bill row.
        QCOMPARE(count(t.db(), "GuadanMain"), 0);
    }

    // "/07" on a recalled bill: the screen is empty and the bill waits in the held list again.
    void clearLeavesTheRecalledBillHeld_data() { TestDatabase::addEngineRows(); }
    void clearLeavesTheRecalledBillHeld()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(stockTheShop(t.db()));
        Session login;
        login.LoginUser = QStringLiteral("1");
        SaleSession sale(t.db(), login, QStringLiteral("S1"));
        sale.setOptions(tillOptions());
        QVERIFY(sale.enter(QStringLiteral("6901")).lineAdded);
        const auto held = sale.hold();
        QVERIFY_OK(held);
        QVERIFY_OK(sale.recall(held.value()));
        // Clearing a recalled bill returns it to the held list instead of deleting it.
        QVERIFY_OK(sale.clear());
        QVERIFY(sale.bill().isEmpty());
        QVERIFY(sale.bill().RecalledBillNo().isEmpty());
        // Another screen may take it now.
        SaleSession other(t.db(), login, QStringLiteral("S2"));
        other.setOptions(tillOptions());
        QVERIFY_OK(other.recall(held.value()));
        QCOMPARE(other.bill().count(), 1);
        // Holding, recalling and clearing never post a sale.
        QCOMPARE(count(t.db(), "sale_table"), 0);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSaleSession)
#include "tst_salesession.moc"
