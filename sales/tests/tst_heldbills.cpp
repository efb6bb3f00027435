/*
 * Tests of held bills. Holding a bill writes one GuadanMain head row and one GuadanDetail row per
 * line under a number built from the clock and a random suffix, then empties the bill; recalling
 * puts the lines back on a screen's bill and stamps the head row with that screen's sign so no
 * other screen can take it. Most tests build a TestDatabase per engine row, fill a Bill through
 * the helpers below, and swap HeldBills' now, randomSuffix and afterLine hooks to fix the number
 * or force a failure part-way. The last two run two threads on connections of their own to race
 * holds and recalls.
 */
#include "core/db/sql.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/heldbills.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>

namespace {

// The fixed clock behind every expected number: 2024-01-31 18:30:05 gives the prefix
// "DAN20240131183005", and the suffix is appended after it, so suffix 7 gives
// "DAN202401311830057".
const QDateTime kHeldAt(QDate(2024, 1, 31), QTime(18, 30, 5));

// Every amount is passed as text. The name is "Item " + barcode, the unit is "pcs", the stock
// price is "0.75", tax1 is on, and the quantity defaults to "1".
NewLine item(const QString &barcode, const QString &price, const QString &quantity = "1")
{
    NewLine line;
    line.barcode = barcode;
    line.goodsname = QStringLiteral("Item ") + barcode;
    line.unit = QStringLiteral("pcs");
    line.price = price;
    line.quantity = quantity;
    line.LineStockPrice = QStringLiteral("0.75");
    line.tax1 = true;
    return line;
}

// Tax1Rate 10 with TaxType 1; since item() turns tax1 on, LineTaxs is part of what a hold and
// recall must carry back.
PosOptions taxedOptions()
{
    PosOptions options;
    options.tax.Tax1Rate = Money::fromInt(10);
    options.tax.TaxType = 1;
    return options;
}

// A bill of three lines with a salesperson and a member.
Bill threeLines(TestDatabase &t)
{
    // The results of addLine are dropped; the lines stay in the order A1, B2, C3, which later
    // tests compare by barcode. A1 is 1.25 x 2, B2 is 3 x 1, C3 is 0.5 x 1.5.
    Bill bill(taxedOptions());
    (void)bill.addLine(item("A1", "1.25", "2"));
    (void)bill.addLine(item("B2", "3"));
    (void)bill.addLine(item("C3", "0.5", "1.5"));
    bill.setSalesperson(QStringLiteral("Mira"));
    // Sql::insert gives back the new row's Auid, and that becomes the member id; value() is read
    // without a check, so the insert is taken to succeed.
    auto member = Sql::insert(t.db(), "member",
                              "INSERT INTO CtMember (CtMemberNO, CtName, CtLevel) VALUES "
                              "('M77', 'Kim', 3)",
                              "Auid");
    // Both the card number and the id are set, because the recall test checks that each one comes
    // back.
    bill.SetMember(QStringLiteral("M77"), int(member.value()));
    return bill;
}

// The clock and the suffix are fixed so the number is known in advance: with the default 7 the
// number is "DAN202401311830057". The sign names the screen that claims a recalled bill.
HeldBills heldBills(TestDatabase &t, const QString &sign, int suffix = 7)
{
    HeldBills held(t.db(), sign);
    held.now = [] {
        return kHeldAt;
    };
    held.randomSuffix = [suffix] {
        return suffix;
    };
    return held;
}

// Every value is turned into text, so one expected list holds whatever value types each engine's
// driver returns.
QList<QStringList> rows(const QSqlDatabase &db, const QString &statement)
{
    QList<QStringList> result;
    const auto found = Sql::rows(db, "rows", statement);
    for (const QVariantList &row : found.value()) {
        QStringList texts;
        for (const QVariant &value : row)
            texts << value.toString();
        result << texts;
    }
    return result;
}

// A snapshot of both tables, head rows first, with a NULL ScreenSign shown as "-"; tests compare
// it before and after an operation to show that nothing changed.
QList<QStringList> heldTables(const QSqlDatabase &db)
{
    return rows(db, "SELECT Danhao, Can, coalesce(ScreenSign, '-') FROM GuadanMain ORDER BY auid") +
           rows(db, "SELECT Danhao, barcode, GoodNames, Danwei FROM GuadanDetail ORDER BY auid");
}

// Each line becomes one "|"-joined text of eight fields, so a whole bill compares as a single
// list, including stock price, conversion and tax.
QStringList lineTexts(const Bill &bill)
{
    QStringList texts;
    for (const BillLine &line : bill.lines())
        texts << QStringList{line.barcode, line.description,  line.quantity,       line.price,
                             line.total,   line.LineHuanSuan, line.LineStockPrice, line.LineTaxs}
                     .join(u'|');
    return texts;
}

// A fixed user, computer mark and time for Checkout::post, half an hour after the holds.
SaleContext saleContext()
{
    SaleContext context;
    context.user = QStringLiteral("1");
    context.computerMark = QStringLiteral("01");
    context.now = QDateTime(QDate(2024, 1, 31), QTime(19, 0, 0));
    return context;
}

// Runs `work` on two threads at once, each with a connection of its own to the test's database
// and its own name; gives back what they report as errors.
QStringList
onTwoCounters(TestDatabase &t,
              const std::function<QStringList(const QSqlDatabase &, const QString &)> &work)
{
    // The main connection's settings are copied because each thread needs a connection of its own;
    // a QSqlDatabase connection may only be used on the thread that made it.
    const QSqlDatabase main = t.db();
    const QString driver = main.driverName();
    const QString database = main.databaseName();
    const QString host = main.hostName();
    const int port = main.port();
    const QString user = main.userName();
    const QString options = main.connectOptions();
    QStringList errors;
    // Both threads append to errors, so this mutex guards it.
    QMutex errorsMutex;
    // Each thread arrives here after opening its connection and waits for the other, so the two
    // calls of work start together and really overlap.
    std::latch start(2);
    const auto counter = [&](const QString &name) {
        QStringList found;
        {
            // This inner block destroys the db handle before removeDatabase, which Qt expects so
            // the connection is not still in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
            db.setDatabaseName(database);
            db.setHostName(host);
            db.setPort(port);
            db.setUserName(user);
            db.setConnectOptions(options);
            const bool open = db.open();
            start.arrive_and_wait();
            // If the connection fails to open, the driver's error text becomes this thread's only
            // error.
            found = open ? work(db, name) : QStringList{db.lastError().text()};
            Sql::forgetStatements(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QMutexLocker lock(&errorsMutex);
        errors << found;
    };
    // The threads capture counter and the locals by reference; that holds because both threads are
    // waited on before this function returns.
    std::unique_ptr<QThread> one(QThread::create([&] { counter(QStringLiteral("counter-one")); }));
    std::unique_ptr<QThread> two(QThread::create([&] { counter(QStringLiteral("counter-two")); }));
    one->start();
    two->start();
    // Each wait is up to 120000 ms; on a timeout a message joins the errors.
    if (!one->wait(120000) || !two->wait(120000))
        errors << QStringLiteral("a counter did not finish");
    return errors;
}

} // namespace

// Qt Test runs every private slot as a test; a slot ending in _data supplies the rows that its
// partner reads with QFETCH.
class TstHeldBills : public QObject
{
    Q_OBJECT

private slots:
    // The suffix is written in decimal with no padding, so the length varies: 0 gives "...050" and
    // 999 gives "...05999".
    void numberFromClockAndSuffix_data()
    {
        QTest::addColumn<int>("suffix");
        QTest::addColumn<QString>("number");
        QTest::newRow("7") << 7 << "DAN202401311830057";
        QTest::newRow("0") << 0 << "DAN202401311830050";
        QTest::newRow("999") << 999 << "DAN20240131183005999";
    }
    void numberFromClockAndSuffix()
    {
        QFETCH(int, suffix);
        QFETCH(QString, number);
        QCOMPARE(HeldBills::billNumber(kHeldAt, suffix), number);
    }

    // One row per engine, read by the test as the "engine" column.
    void holdWritesOneBillAndClearsTheScreen_data() { TestDatabase::addEngineRows(); }
    void holdWritesOneBillAndClearsTheScreen()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        // A 90 discount is confirmed first, so the test can check that a hold ends it and
        // DiscountPercent goes back to "100".
        QVERIFY_OK(bill.confirmBillDiscount("90"));
        HeldBills held = heldBills(t, "S1");
        auto number = held.HoldBill(bill);
        QVERIFY_OK(number);
        QCOMPARE(number.value(), QStringLiteral("DAN202401311830057"));
        QVERIFY(bill.isEmpty());
        QVERIFY(bill.BillSalesperson().isEmpty());
        QVERIFY(!bill.memberSet());
        // The bill discount ends with the bill, as at a checkout.
        QVERIFY(!bill.BillDiscountOn());
        QCOMPARE(bill.DiscountPercent(), QStringLiteral("100"));
        // A fresh hold makes exactly one head row, with Can set to 1.
        QCOMPARE(rows(t.db(), "SELECT Danhao, Can FROM GuadanMain"),
                 QList<QStringList>({{"DAN202401311830057", "1"}}));
        // DanDate comes from the now hook, not from the real clock.
        QCOMPARE(
            readDateTime(Sql::scalar(t.db(), "date", "SELECT DanDate FROM GuadanMain").value()),
            kHeldAt);
        // One detail row for each of the three lines.
        QCOMPARE(rows(t.db(), "SELECT barcode, GoodNames, Danwei, shuliang, Danjia, Xiaoji, "
                              "JingShou, MemberNO FROM GuadanDetail ORDER BY auid")
                     .size(),
                 3);
        // The first row is A1: Danwei holds its quantity "2", JingShou the salesperson and
        // MemberNO the card.
        QCOMPARE(rows(t.db(), "SELECT Danwei, JingShou, MemberNO FROM GuadanDetail ORDER BY auid")
                     .first(),
                 QStringList({"2", "Mira", "M77"}));
    }

    void holdOfAnEmptyBill_data() { TestDatabase::addEngineRows(); }
    void holdOfAnEmptyBill()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        HeldBills held = heldBills(t, "S1");
        // An empty bill is refused with "No Data" before anything is written, so both tables stay
        // empty.
        QCOMPARE(held.HoldBill(bill).error(), QStringLiteral("No Data"));
        QVERIFY(heldTables(t.db()).isEmpty());
    }

    // Hold then recall: the same lines, in order, with the same texts and totals; the last line
    // is current and the next line is number n + 1.
    void recallGivesTheHeldBillBack_data() { TestDatabase::addEngineRows(); }
    void recallGivesTheHeldBillBack()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        // These are captured before the hold, because the hold empties the bill.
        const QStringList before = lineTexts(bill);
        const QString total = bill.edtTotal();
        const int memberId = bill.BillMemberId();
        HeldBills held = heldBills(t, "S1");
        const QString number = held.HoldBill(bill).value();
        QCOMPARE(bill.edtTotal(), total); // the boxes keep their values

        // The screen already shows Z9; recall replaces it, so after the recall lineTexts equal the
        // held three lines with no Z9.
        Bill screen(taxedOptions());
        (void)screen.addLine(item("Z9", "9"));
        const Status recalled = held.RecallHeldBill(screen, number);
        QVERIFY_OK(recalled);
        QCOMPARE(lineTexts(screen), before);
        QCOMPARE(screen.edtTotal(), total);
        // Lines count from zero, so 2 is the last of the three recalled lines.
        QCOMPARE(screen.CurrentLine(), 2);
        QCOMPARE(screen.RecalledBillNo(), number);
        QCOMPARE(screen.BillSalesperson(), QStringLiteral("Mira"));
        QCOMPARE(screen.BillMemberNo(), QStringLiteral("M77"));
        QCOMPARE(screen.BillMemberId(), memberId);
        auto added = screen.addLine(item("D4", "2"));
        QVERIFY_OK(added);
        // New lines keep counting after the recalled ones, so the fourth line gets row 3.
        QCOMPARE(added.value().row, 3);
        // A recalled line is edited like any other.
        screen.setCurrentLine(0);
        QVERIFY_OK(screen.editQuantity("3"));
        // A1 costs 1.25, so quantity 3 gives 3.75.
        QCOMPARE(screen.line(0).total, QStringLiteral("3.75"));
    }

    // A held amount stored as a number comes back as the "0.00" text the line list shows.
    void recalledAmountsAreLineTexts_data() { TestDatabase::addEngineRows(); }
    void recalledAmountsAreLineTexts()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The head row is inserted directly with Can 1, so recall reads values the way another
        // program might have stored them.
        QVERIFY_OK(Sql::run(t.db(), "head",
                            "INSERT INTO GuadanMain (Danhao, DanDate, Can) VALUES ('DAN1', "
                            "'2024-01-31 10:00:00', 1)"));
        // Danjia 5, Xiaoji 10 and Taxs 0.5 must come back as "5.00", "10.00" and "0.50", while
        // HuanSuan 1 and StockPrice 3.5 keep their plain forms. JingShou is NULL, and the card
        // 'gone' has no CtMember row.
        QVERIFY_OK(
            Sql::run(t.db(), "line",
                     "INSERT INTO GuadanDetail (Danhao, barcode, GoodNames, Danwei, shuliang, "
                     "Danjia, Xiaoji, HuanSuan, StockPrice, Taxs, JingShou, MemberNO) VALUES "
                     "('DAN1', 'X', 'Pear    kg', '2', 2, 5, 10, 1, 3.5, 0.5, NULL, 'gone')"));
        Bill screen;
        HeldBills held = heldBills(t, "S1");
        QVERIFY_OK(held.RecallHeldBill(screen, "DAN1"));
        QCOMPARE(lineTexts(screen), QStringList({"X|Pear    kg|2|5.00|10.00|1|3.5|0.50"}));
        // description keeps GoodNames as stored, spaces included, while goodsname comes back as
        // "Pear".
        QCOMPARE(screen.line(0).goodsname, QStringLiteral("Pear"));
        // A card that no longer exists: no member.
        QVERIFY(!screen.memberSet());
        QCOMPARE(screen.BillMemberId(), 0);
        QVERIFY(screen.BillSalesperson().isEmpty());
    }

    // Recall, add, hold again: one head row, its lines replaced, the bill free again; a hold of
    // another bill takes a new number and leaves it alone.
    void holdAgainReplacesTheLines_data() { TestDatabase::addEngineRows(); }
    void holdAgainReplacesTheLines()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        HeldBills held = heldBills(t, "S1");
        const QString number = held.HoldBill(bill).value();
        QVERIFY_OK(held.RecallHeldBill(bill, number));
        // Recall stamps the head row with this screen's sign.
        QCOMPARE(rows(t.db(), "SELECT ScreenSign FROM GuadanMain"), QList<QStringList>({{"S1"}}));
        (void)bill.addLine(item("D4", "2"));
        // Holding a recalled bill reuses its number and clears the sign. The detail rows are
        // replaced, not appended: four rows, not 3 + 4.
        QCOMPARE(held.HoldBill(bill).value(), number);
        QVERIFY(bill.RecalledBillNo().isEmpty());
        QCOMPARE(rows(t.db(), "SELECT Danhao, Can, coalesce(ScreenSign, '-') FROM GuadanMain"),
                 QList<QStringList>({{number, "1", "-"}}));
        QCOMPARE(rows(t.db(), "SELECT barcode FROM GuadanDetail ORDER BY auid"),
                 QList<QStringList>({{"A1"}, {"B2"}, {"C3"}, {"D4"}}));

        Bill other;
        (void)other.addLine(item("E5", "1"));
        // A second HeldBills on the same clock with suffix 8 gives "...058".
        HeldBills later = heldBills(t, "S1", 8);
        QCOMPARE(later.HoldBill(other).value(), QStringLiteral("DAN202401311830058"));
        // The new hold leaves the first bill's four lines alone.
        QCOMPARE(
            rows(t.db(), "SELECT count(*) FROM GuadanDetail WHERE Danhao = 'DAN202401311830057'"),
            QList<QStringList>({{"4"}}));
        QCOMPARE(held.listed().value().size(), 2);
    }

    // Recall then pay: the bill leaves the list in the sale's transaction; its lines stay.
    void paidRecallIsClosed_data() { TestDatabase::addEngineRows(); }
    void paidRecallIsClosed()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        HeldBills held = heldBills(t, "S1");
        const QString number = held.HoldBill(bill).value();
        QVERIFY_OK(held.RecallHeldBill(bill, number));
        // Posting the recalled bill closes it in the same run: Can goes to 0 and the sign is
        // cleared, while the three detail rows remain.
        auto posted = Checkout(t.db()).post(bill, saleContext());
        QVERIFY_OK(posted);
        QVERIFY(bill.RecalledBillNo().isEmpty());
        QVERIFY(held.listed().value().isEmpty());
        QCOMPARE(rows(t.db(), "SELECT Can, coalesce(ScreenSign, '-') FROM GuadanMain"),
                 QList<QStringList>({{"0", "-"}}));
        QCOMPARE(rows(t.db(), "SELECT count(*) FROM GuadanDetail"), QList<QStringList>({{"3"}}));
        // A closed bill can no longer be recalled; the message names its number.
        QCOMPARE(held.RecallHeldBill(bill, number).error(),
                 QStringLiteral("The bill %1 is no longer held.").arg(number));
    }

    // A sale that is not stored does not close the recalled bill either.
    void failedPaymentKeepsTheBillHeld_data() { TestDatabase::addEngineRows(); }
    void failedPaymentKeepsTheBillHeld()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        HeldBills held = heldBills(t, "S1");
        const QString number = held.HoldBill(bill).value();
        QVERIFY_OK(held.RecallHeldBill(bill, number));
        Checkout checkout(t.db());
        // This commitSale hook makes the sale fail to store, so the recall must stay as it was:
        // the bill keeps its number and the row stays Can 1, signed S1.
        checkout.commitSale = [](Transaction &) -> Status {
            return fail(QStringLiteral("refused"));
        };
        QVERIFY(!checkout.post(bill, saleContext()).ok());
        QCOMPARE(bill.RecalledBillNo(), number);
        QCOMPARE(rows(t.db(), "SELECT Can, ScreenSign FROM GuadanMain"),
                 QList<QStringList>({{"1", "S1"}}));
    }

    // A hold that fails half-way leaves the tables as they were and the bill on the screen.
    void failedHoldChangesNothing_data()
    {
        // Each engine gets two rows: a bill never held, and a recalled bill with an extra line,
        // D4.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("recalled");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/new bill")) << engine << false;
            QTest::newRow(qPrintable(engine + "/recalled bill")) << engine << true;
        }
    }
    void failedHoldChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(bool, recalled);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        HeldBills held = heldBills(t, "S1");
        if (recalled) {
            const QString number = held.HoldBill(bill).value();
            QVERIFY_OK(held.RecallHeldBill(bill, number));
            (void)bill.addLine(item("D4", "2"));
        }
        const QList<QStringList> before = heldTables(t.db());
        const QStringList lines = lineTexts(bill);
        // afterLine is given the number of lines written so far; failing at 2 stops the hold
        // part-way through either bill.
        held.afterLine = [](int written) -> Status {
            if (written == 2)
                return fail(QStringLiteral("broken"));
            return {};
        };
        QCOMPARE(held.HoldBill(bill).error(), QStringLiteral("broken"));
        // The tables match the snapshot, so the rows written before the failure were rolled back,
        // and in the recalled case the old lines survive.
        QCOMPARE(heldTables(t.db()), before);
        QCOMPARE(lineTexts(bill), lines);
        QCOMPARE(bill.BillSalesperson(), QStringLiteral("Mira"));
        // With the hook gone, the same bill can be held: three rows for the new bill, four for the
        // recalled one, which replaces its three.
        held.afterLine = nullptr;
        QVERIFY_OK(held.HoldBill(bill));
        QCOMPARE(rows(t.db(), "SELECT count(*) FROM GuadanDetail").first().first(),
                 recalled ? "4" : "3");
    }

    // One screen has a recalled bill: a second is told so and keeps its own bill, and cannot
    // delete it from the list; once held again it is free for anyone.
    void recalledBillIsOnOneScreen_data() { TestDatabase::addEngineRows(); }
    void recalledBillIsOnOneScreen()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill first = threeLines(t);
        // Two HeldBills on one connection with signs A and B stand for two screens.
        HeldBills screenA = heldBills(t, "A");
        HeldBills screenB = heldBills(t, "B");
        const QString number = screenA.HoldBill(first).value();
        QVERIFY_OK(screenA.RecallHeldBill(first, number));

        Bill second;
        (void)second.addLine(item("Z9", "9"));
        // B is refused and its own bill is untouched: it still shows only Z9 and has no recalled
        // number.
        QCOMPARE(screenB.RecallHeldBill(second, number).error(),
                 HeldBills::alreadyOnScreenText(number));
        QCOMPARE(lineTexts(second).size(), 1);
        QVERIFY(second.RecalledBillNo().isEmpty());
        for (HeldBills *screen : {&screenA, &screenB}) {
            // Deleting is refused even for A, the screen that holds the claim, and the bill stays
            // listed.
            QVERIFY(screen->deleteHeldBill(number).error().contains("is on a sale screen"));
            QCOMPARE(screen->listed().value().size(), 1);
        }

        // Holding again clears A's claim, so B can recall it; the three lines replace Z9.
        QVERIFY_OK(screenA.HoldBill(first));
        QVERIFY_OK(screenB.RecallHeldBill(second, number));
        QCOMPARE(second.count(), 3);
        // Clearing the screen leaves the bill held and free.
        QVERIFY_OK(screenB.releaseRecalledBill(second));
        QVERIFY(second.RecalledBillNo().isEmpty());
        QVERIFY_OK(screenA.deleteHeldBill(number));
        QVERIFY(screenA.listed().value().isEmpty());
        QCOMPARE(rows(t.db(), "SELECT Can FROM GuadanMain"), QList<QStringList>({{"0"}}));
    }

    // Recalling a second bill lets go of the first.
    void recallOfAnotherBillFreesTheFirst_data() { TestDatabase::addEngineRows(); }
    void recallOfAnotherBillFreesTheFirst()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        HeldBills held = heldBills(t, "A");
        // The hold empties the bill, so the second hold, with suffix 8, stores only E5.
        const QString one = held.HoldBill(bill).value();
        (void)bill.addLine(item("E5", "1"));
        held.randomSuffix = [] {
            return 8;
        };
        const QString two = held.HoldBill(bill).value();
        // Recalling the second bill replaces the three lines with E5 alone and clears the first
        // bill's claim.
        QVERIFY_OK(held.RecallHeldBill(bill, one));
        QVERIFY_OK(held.RecallHeldBill(bill, two));
        QCOMPARE(lineTexts(bill).size(), 1);
        QCOMPARE(rows(t.db(), "SELECT Danhao, coalesce(ScreenSign, '-') FROM GuadanMain ORDER BY "
                              "auid"),
                 QList<QStringList>({{one, "-"}, {two, "A"}}));
    }

    // A till whose program ended without letting go of its recalled bills gets them back when its
    // next run opens a sale screen; the claims of other tills and of this run stay.
    void earlierRunsLetGo_data() { TestDatabase::addEngineRows(); }
    void earlierRunsLetGo()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The rows are claimed by an earlier run of this till, by this run's other screen, by
        // another till, and by a sign whose till part differs only in its last character.
        const QStringList signs = {
            HeldBills::tillSign() + "earlier-run|screen", HeldBills::runSign() + "other-screen",
            "elsewhere|lock|run|screen", HeldBills::tillSign().chopped(1) + "x|run|screen"};
        for (int i = 0; i < signs.size(); ++i) {
            QVERIFY_OK(Sql::run(t.db(), "claimed",
                                "INSERT INTO GuadanMain (Danhao, DanDate, Can, ScreenSign) VALUES "
                                "(:no, '2024-01-31 10:00:00', 1, :sign)",
                                {{":no", QString::number(i)}, {":sign", signs.at(i)}}));
        }
        // A sign that is not of this till frees nothing.
        QCOMPARE(HeldBills(t.db(), "S1").freeClaimsOfEarlierRuns().value(), 0);
        HeldBills screen(t.db(), HeldBills::newScreenSign());
        // A screen made with newScreenSign frees only row "0", the earlier run's claim; the other
        // three keep their signs.
        QCOMPARE(screen.freeClaimsOfEarlierRuns().value(), 1);
        QCOMPARE(rows(t.db(), "SELECT Danhao FROM GuadanMain WHERE ScreenSign IS NULL"),
                 QList<QStringList>({{"0"}}));
        Bill bill;
        // The freed bill can be recalled again.
        QVERIFY_OK(screen.RecallHeldBill(bill, "0"));
    }

    // A bill whose last payment is not confirmed may neither be held nor replaced.
    void unconfirmedSaleBlocksHoldAndRecall_data() { TestDatabase::addEngineRows(); }
    void unconfirmedSaleBlocksHoldAndRecall()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill = threeLines(t);
        HeldBills held = heldBills(t, "A");
        Bill waiting;
        (void)waiting.addLine(item("E5", "1"));
        const QString number = held.HoldBill(waiting).value();
        // With an unconfirmed sale, both hold and recall return exactly the error from
        // changeable(), and neither the tables nor the bill's three lines change.
        bill.setUnconfirmedSale(PostedSale{QStringLiteral("SA0100001"), {}});
        const QList<QStringList> before = heldTables(t.db());
        QCOMPARE(held.HoldBill(bill).error(), bill.changeable().error());
        QCOMPARE(held.RecallHeldBill(bill, number).error(), bill.changeable().error());
        QCOMPARE(heldTables(t.db()), before);
        QCOMPARE(bill.count(), 3);
    }

    // A number already taken in the same second is drawn again.
    void takenNumberIsDrawnAgain_data() { TestDatabase::addEngineRows(); }
    void takenNumberIsDrawnAgain()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        HeldBills held = heldBills(t, "A");
        Bill bill;
        (void)bill.addLine(item("E5", "1"));
        // The first hold takes suffix 7, so the hook below draws 7 and 7 against a number that is
        // already taken.
        QCOMPARE(held.HoldBill(bill).value(), QStringLiteral("DAN202401311830057"));
        QList<int> draws{7, 7, 12};
        held.randomSuffix = [&draws] {
            return draws.takeFirst();
        };
        (void)bill.addLine(item("E5", "1"));
        // Both 7s collide and the third draw, 12, gives "...0512"; the empty list shows exactly
        // three draws were made.
        QCOMPARE(held.HoldBill(bill).value(), QStringLiteral("DAN2024013118300512"));
        QVERIFY(draws.isEmpty());
    }

    // Two counters hold bills in the same second with suffixes that meet: every hold is stored,
    // each under a number of its own.
    void concurrentHoldsTakeOwnNumbers_data() { TestDatabase::addEngineRows(); }
    void concurrentHoldsTakeOwnNumbers()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Both threads use the same clock and suffixes 0, 1, 2 and so on, so they keep drawing the
        // same numbers; every collision must be drawn again until 2 x 15 distinct numbers are
        // stored.
        constexpr int kHolds = 15;
        const QStringList errors =
            onTwoCounters(t, [](const QSqlDatabase &db, const QString &name) {
                HeldBills held(db, name);
                held.now = [] {
                    return kHeldAt;
                };
                int next = 0;
                held.randomSuffix = [&next] {
                    return next++;
                };
                QStringList failed;
                for (int i = 0; i < kHolds; ++i) {
                    Bill bill;
                    (void)bill.addLine(item("E5", "1"));
                    if (auto number = held.HoldBill(bill); !number.ok())
                        failed << number.error();
                }
                return failed;
            });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // Distinct numbers equal the number of rows, so no hold overwrote another; each number
        // also has detail rows.
        QCOMPARE(rows(t.db(), "SELECT count(DISTINCT Danhao), count(*) FROM GuadanMain"),
                 QList<QStringList>({{QString::number(2 * kHolds), QString::number(2 * kHolds)}}));
        QCOMPARE(rows(t.db(), "SELECT count(DISTINCT Danhao) FROM GuadanDetail"),
                 QList<QStringList>({{QString::number(2 * kHolds)}}));
    }

    // Two screens on their own connections choose the same held bill at once: exactly one gets
    // it, the other is told it is on another screen.
    void racingRecallsOneWinner()
    {
        // This test runs on the postgres engine only and has no data rows.
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        HeldBills held = heldBills(t, "main");
        constexpr int kRounds = 20;
        QStringList numbers;
        // Twenty bills are held first on the main connection, with suffixes 0 to 19 under the same
        // clock.
        for (int round = 0; round < kRounds; ++round) {
            held.randomSuffix = [round] {
                return round;
            };
            Bill bill;
            (void)bill.addLine(item("E5", "1"));
            numbers << held.HoldBill(bill).value();
        }
        std::atomic<int> won{0};
        std::atomic<int> told{0};
        const QStringList errors =
            onTwoCounters(t, [&](const QSqlDatabase &db, const QString &name) {
                HeldBills screen(db, name);
                QStringList failed;
                for (const QString &number : numbers) {
                    Bill bill;
                    const Status recalled = screen.RecallHeldBill(bill, number);
                    if (recalled.ok())
                        ++won;
                    else if (recalled.error() == HeldBills::alreadyOnScreenText(number))
                        ++told;
                    else
                        failed << recalled.error();
                }
                return failed;
            });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // Twenty wins and twenty refusals over forty attempts means each bill went to exactly one
        // thread.
        QCOMPARE(won.load(), kRounds);
        QCOMPARE(told.load(), kRounds);
        // Neither thread releases what it won, so every head row ends up claimed.
        QCOMPARE(rows(t.db(), "SELECT count(*) FROM GuadanMain WHERE ScreenSign IS NULL"),
                 QList<QStringList>({{"0"}}));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstHeldBills)
#include "tst_heldbills.moc"
