/*
 * Tests how Checkout posts a Bill into sale_table on each engine TestDatabase offers: row
 * contents, sale numbering, the concession row, shift opening, rollback of a refused write, killed
 * and concurrent tills, and commits whose answer is lost. Each test builds a Bill from lines made
 * by line(), posts it with a SaleContext from context(), which is fixed to one terminal, user and
 * moment, and then reads the stored rows back with rows() or Sql::scalar. Several tests replace
 * Checkout::commitSale so that it commits or not and then reports a lost connection. Some also
 * install Sql reopeners, so the outcome depends on the checkout finding the sale's own GUIDs after
 * reconnecting. Two tests drive the helper programs postloop and postbills, which must sit beside
 * the test binary.
 */
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/helpers.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "reports/salesummary.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/tender.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// Builds a bill line named "Item " plus the barcode, with a stock price of 0.8. The factor goes
// into LineHuanSuan, so two of a pack barcode with factor 12 are stored as 24 pieces, as
// postsEveryLine checks.
NewLine line(const QString &barcode, const QString &price, const QString &quantity = "1",
             const QString &factor = "1", const QString &unit = "pcs")
{
    NewLine l;
    l.barcode = barcode;
    l.goodsname = "Item " + barcode;
    l.unit = unit;
    l.quantity = quantity;
    l.price = price;
    l.LineHuanSuan = factor;
    l.LineStockPrice = "0.8";
    return l;
}

// Returns every result row as text fields, in column order. A statement that fails to execute
// gives an empty list, so a broken query shows up as a mismatch against the expected rows.
QList<QStringList> rows(const QSqlDatabase &db, const QString &statement)
{
    QList<QStringList> out;
    QSqlQuery query(db);
    if (!query.exec(statement))
        return {};
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        out << fields;
    }
    return out;
}

// Counts all stored sale rows, concession rows included.
int saleCount(const QSqlDatabase &db)
{
    return Sql::scalar(db, "count", "SELECT count(*) FROM sale_table").value().toInt();
}

// Makes the database refuse one barcode, as a full disk or a lost server refuses a write.
Status refuseBarcode(TestDatabase &t, const QString &barcode)
{
    // SQLite can raise the error from the trigger body itself, so one statement is enough.
    if (t.engine() == QLatin1String("sqlite")) {
        return Status::from(
            Sql::run(t.db(), "trigger",
                     QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sale_table WHEN "
                                    "NEW.barcode = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); "
                                    "END")
                         .arg(barcode)));
    }
    // A PostgreSQL trigger must call a function, so the plpgsql function is created first and then
    // attached to each inserted row.
    if (auto made =
            Sql::run(t.db(), "function",
                     QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF "
                                    "NEW.barcode = '%1' THEN RAISE EXCEPTION 'refused'; END "
                                    "IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                         .arg(barcode));
        !made.ok())
        return fail(made);
    return Status::from(
        Sql::run(t.db(), "trigger",
                 "CREATE TRIGGER refuse BEFORE INSERT ON sale_table FOR EACH ROW EXECUTE "
                 "FUNCTION refuse()"));
}

// User "3", terminal mark "02" and pay type 2 reappear in PresonSale, ComputerNo and CashType. The
// fixed moment makes SaleTime 14:05:09 and the sale number predictable. An empty concession means
// no concession.
SaleContext context(bool openShift = false, const QString &concession = {})
{
    SaleContext c;
    c.user = "3";
    c.computerMark = "02";
    c.payType = 2;
    c.concessionText = concession;
    c.openShift = openShift;
    c.now = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9));
    return c;
}

} // namespace

// Each slot that has a _data twin runs once per data row, most of them once per engine
// TestDatabase supports.
class TstCheckout : public QObject
{
    Q_OBJECT

private slots:
    // Adds the engine column with one row per engine.
    void postsEveryLine_data() { TestDatabase::addEngineRows(); }
    void postsEveryLine()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        QVERIFY_OK(bill.addLine(line("A1", "2.50")));
        // An extra barcode of a pack of 12, two packs.
        QVERIFY_OK(bill.addLine(line("A2", "30.00", "2", "12", "box")));
        bill.SetMember("V9", 42);
        bill.setSalesperson("Mei");
        Checkout checkout(t.db());
        // A concession of 0.30 adds a third stored row of -0.3.
        auto posted = checkout.post(bill, context(false, "0.30"));
        QVERIFY_OK(posted);
        // The number is "SA", the terminal mark "02" and a counter that starts at 00001.
        QCOMPARE(posted.value().saleNumber, QStringLiteral("SA0200001"));

        const auto written = rows(
            t.db(), "SELECT barcode, goodsname, number, saleprice, allprice, Memo, SaleSeries, "
                    "CashType, PresonSale, MemberId, jinshouren, ShangZhuan, ComputerNo, SaleTime, "
                    "saledate, GuidSign FROM sale_table ORDER BY id");
        // Two bill lines plus the concession row.
        QCOMPARE(written.size(), 3);
        // The stored name is the goods name padded with spaces, followed by the unit.
        QCOMPARE(written[0].mid(0, 6),
                 QStringList({"A1", "Item A1    pcs", "1", "2.5", "2.5", "Retail Sale"}));
        // The quantity becomes 2 × 12 = 24 pieces. The price stays per box, and allprice is 2 × 30
        // = 60.
        QCOMPARE(written[1].mid(0, 6),
                 QStringList({"A2", "Item A2    box", "24", "30", "60", "Retail Sale"}));
        // The concession row stores the concession as a negative amount under barcode "0x00".
        QCOMPARE(written[2].mid(0, 6),
                 QStringList({"0x00", "Rounding(Discount)", "1", "-0.3", "-0.3", "Rounding"}));
        QSet<QString> guids;
        static const QRegularExpression guid(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
        for (const QStringList &row : written) {
            // SaleSeries through ComputerNo are the same on every row: sale number, pay type,
            // user, member id 42, salesperson, ShangZhuan 1 and terminal mark.
            QCOMPARE(row.mid(6, 7), QStringList({"SA0200001", "2", "3", "42", "Mei", "1", "02"}));
            // The concession row carries the terminal and the time too.
            QCOMPARE(row[13], QStringLiteral("14:05:09"));
            QCOMPARE(readDate(row[14]), QDate(2026, 3, 4));
            // Each GUID is uppercase hex in braces.
            QVERIFY2(guid.match(row[15]).hasMatch(), qPrintable(row[15]));
            guids.insert(row[15]);
        }
        // Every row has a GUID of its own. The cut-commit tests below recognise a stored sale by
        // these GUIDs.
        QCOMPARE(guids.size(), 3);
        // StockPrice comes from LineStockPrice, and Taxs is stored as 0.
        QCOMPARE(rows(t.db(), "SELECT StockPrice, Taxs FROM sale_table WHERE barcode = 'A1'"),
                 QList<QStringList>({{"0.8", "0"}}));

        // The next sale takes the next number.
        auto second = checkout.post(bill, context());
        QCOMPARE(second.value().saleNumber, QStringLiteral("SA0200002"));
        QCOMPARE(second.value().rows.size(), 2);
    }

    // The due shown is the lines' sum in the total format; the difference goes into the
    // concession row so that the stored sale adds up to the money collected.
    void storedSaleSumsToTheAmountCollected_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("payment"); // "exact", "to zero" or a concession
        QTest::addColumn<QString>("collected");
        QTest::addColumn<QString>("concessionRow"); // empty: none
        // The three lines always sum to 1.50 + 3.99 + 2.25 = 7.74. With one decimal the total is
        // shown as 7.7, so paying exactly collects 7.70 and the row holds 7.70 − 7.74 = −0.04.
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/one decimal, paid exactly"))
                << engine << 1 << "exact"
                << "7.70"
                << "-0.04";
            // Paying to zero collects 8.00, so the row holds 8.00 − 7.74 = 0.26.
            QTest::newRow(qPrintable(engine + "/one decimal, to zero")) << engine << 1 << "to zero"
                                                                        << "8.00"
                                                                        << "0.26";
            // 7.7 less a concession of 0.70 collects 7.00, so the row holds 7.00 − 7.74 = −0.74.
            QTest::newRow(qPrintable(engine + "/one decimal, a concession"))
                << engine << 1 << "0.70"
                << "7.00"
                << "-0.74";
            // With two decimals the shown total is 7.74 itself, so no concession row is written.
            QTest::newRow(qPrintable(engine + "/two decimals, paid exactly"))
                << engine << 2 << "exact"
                << "7.74"
                << "";
            QTest::newRow(qPrintable(engine + "/two decimals, to zero")) << engine << 2 << "to zero"
                                                                         << "8.00"
                                                                         << "0.26";
        }
    }
    void storedSaleSumsToTheAmountCollected()
    {
        QFETCH(QString, engine);
        QFETCH(int, decimals);
        QFETCH(QString, payment);
        QFETCH(QString, collected);
        QFETCH(QString, concessionRow);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        PosOptions options;
        options.XiaoShuWei = decimals;
        Bill bill(options);
        for (const char *price : {"1.50", "3.99", "2.25"})
            QVERIFY_OK(bill.addLine(line(QString::fromLatin1(price), price)));
        QString concession;
        // The to-zero concession is derived from the displayed total, as the tender dialog would
        // derive it.
        if (payment == QLatin1String("to zero"))
            concession = Tender::toZeroConcession(bill.edtTotal()).value();
        else if (payment != QLatin1String("exact"))
            concession = payment;
        // The change the tender dialog shows when the amount collected is handed over.
        const auto change = Tender::change(collected, bill.edtTotal(), concession);
        // A change of zero proves the collected amount is exactly what the dialog asks for.
        QVERIFY(change && change->value.isZero());

        auto posted = Checkout(t.db()).post(bill, context(false, concession));
        QVERIFY_OK(posted);
        const auto sum = Sql::scalar(t.db(), "sum", "SELECT sum(allprice) FROM sale_table");
        // All stored rows together, lines and concession, sum to the money collected.
        QCOMPARE(Money::fromVariant(sum.value()).toString(2), collected);
        const auto concessionRows =
            rows(t.db(), "SELECT barcode, goodsname, number, saleprice, allprice, Memo FROM "
                         "sale_table WHERE barcode = '0x00'");
        if (concessionRow.isEmpty()) {
            QVERIFY(concessionRows.isEmpty());
            QCOMPARE(posted.value().rows.size(), 3);
            return;
        }
        QCOMPARE(concessionRows.size(), 1);
        // The shortest form of the concession amount is the text the database gives back for that
        // row.
        const QString amount = Money::parse(concessionRow)->toShortest();
        QCOMPARE(concessionRows[0],
                 QStringList({"0x00", "Rounding(Discount)", "1", amount, amount, "Rounding"}));
        // The lines are stored as they stand on the bill and the receipt.
        QCOMPARE(rows(t.db(), "SELECT allprice FROM sale_table WHERE barcode <> '0x00' ORDER BY "
                              "id"),
                 QList<QStringList>({{"1.5"}, {"3.99"}, {"2.25"}}));
        // Three lines plus the concession row, which is the last row in the posted result.
        QCOMPARE(posted.value().rows.size(), 4);
        QCOMPARE(posted.value().rows.last().allprice, amount);
    }

    // The concession row keeps the sale's terminal and time, so a terminal's daily summary sums
    // to the money its drawer took, the rounding of the total format and the concessions
    // included.
    void terminalSummaryEqualsItsDrawer_data() { TestDatabase::addEngineRows(); }
    void terminalSummaryEqualsItsDrawer()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "A1", "Item A1", 1, 0.8));
        PosOptions options;
        options.XiaoShuWei = 1;
        struct Sale
        {
            const char *terminal;
            QStringList prices;
            const char *concession;
        };
        // 1.05 + 2.12 is collected as 3.2; 2.50 less a concession of 0.30 as 2.2.
        const QList<Sale> sales{
            {"02", {"1.05", "2.12"}, ""}, {"02", {"2.50"}, "0.30"}, {"03", {"5.00"}, ""}};
        // Each sale gets a fresh Checkout and its own terminal mark.
        for (const Sale &sale : sales) {
            Bill bill(options);
            for (const QString &price : sale.prices)
                QVERIFY_OK(bill.addLine(line("A1", price)));
            SaleContext c = context(false, QString::fromLatin1(sale.concession));
            c.computerMark = QString::fromLatin1(sale.terminal);
            auto posted = Checkout(t.db()).post(bill, c);
            QVERIFY_OK(posted);
        }
        // Only terminal 02 needs concession rows. One holds +0.03 for rounding 3.17 to 3.2, the
        // other −0.30. On terminal 03, 5.00 already fits one decimal.
        QCOMPARE(rows(t.db(), "SELECT ComputerNo, SaleTime FROM sale_table WHERE barcode = "
                              "'0x00' ORDER BY id"),
                 QList<QStringList>({{"02", "14:05:09"}, {"02", "14:05:09"}}));
        const ReportPeriod day{QDate(2026, 3, 4), QDate(2026, 3, 4)};
        // An empty terminal selects all terminals: 5.40 + 5.00 = 10.40.
        for (const auto &[terminal, drawer] :
             {std::pair{"02", "5.40"}, std::pair{"03", "5.00"}, std::pair{"", "10.40"}}) {
            auto summary =
                saleSummaryStatement(SummaryKind::Daily, day, QString::fromLatin1(terminal))
                    .exec(t.db());
            QVERIFY_OK(summary);
            Money total;
            while (summary.value().next())
                total += Money::fromVariant(summary.value().value("salecount"));
            QCOMPARE(total.toString(2), QString::fromLatin1(drawer));
        }
    }

    void noSalespersonIsTheEmptyText_data() { TestDatabase::addEngineRows(); }
    void noSalespersonIsTheEmptyText()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        QVERIFY_OK(bill.addLine(line("A1", "1.00")));
        bill.setSalesperson("Mei");
        bill.clearSalesperson();
        Checkout checkout(t.db());
        // The salesperson is set and then cleared. With a concession, this bill writes two rows.
        QVERIFY_OK(checkout.post(bill, context(false, "0.5")));
        Bill fresh;
        QVERIFY_OK(fresh.addLine(line("A2", "1.00")));
        // This bill never had a salesperson, and without a concession it writes one row.
        QVERIFY_OK(checkout.post(fresh, context()));
        QCOMPARE(rows(t.db(), "SELECT count(*) FROM sale_table WHERE jinshouren IS NULL"),
                 QList<QStringList>({{"0"}}));
        // All 2 + 1 rows store the empty text, and none stores NULL.
        QCOMPARE(rows(t.db(), "SELECT count(*) FROM sale_table WHERE jinshouren = ''"),
                 QList<QStringList>({{"3"}}));
    }

    void longNamesFit_data() { TestDatabase::addEngineRows(); }
    void longNamesFit()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        // A 10-character unit is combined with a 50-character goods name.
        NewLine l = line("L", "1.00", "1", "1", QString(10, 'u'));
        l.goodsname = QString(50, 'n');
        QVERIFY_OK(bill.addLine(l));
        // The combined description is cut to 64 characters.
        QCOMPARE(bill.line(0).description.size(), 64);
        auto posted = Checkout(t.db()).post(bill, context());
        QVERIFY_OK(posted);
        // The goodsname column keeps all 64 characters of the description.
        QCOMPARE(rows(t.db(), "SELECT goodsname FROM sale_table")[0][0].size(), 64);
    }

    void shiftOpensOnce_data() { TestDatabase::addEngineRows(); }
    void shiftOpensOnce()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        QVERIFY_OK(bill.addLine(line("A1", "1.00")));
        Checkout checkout(t.db());
        QVERIFY_OK(checkout.post(bill, context())); // ids 1 and up are taken
        // This post opens the shift. Its first row has id 2, which becomes SaleStartId.
        QVERIFY_OK(checkout.post(bill, context(true)));
        QVERIFY_OK(checkout.post(bill, context(true)));
        // Two posts asked to open the shift, yet one AcrossWork row exists, holding user 3 and
        // ispass 0.
        QCOMPARE(rows(t.db(), "SELECT SaleStartId, Userid, ispass FROM AcrossWork"),
                 QList<QStringList>({{"2", "3", "0"}}));
    }

    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("refused");
        for (const QString &engine : TestDatabase::engines()) {
            // The refusal hits the first row, a middle row, or the concession row, which is
            // written last.
            QTest::newRow(qPrintable(engine + "/first row")) << engine << "B0";
            QTest::newRow(qPrintable(engine + "/third row")) << engine << "B2";
            QTest::newRow(qPrintable(engine + "/concession row")) << engine << "0x00";
        }
    }
    void failedWriteLeavesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, refused);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        for (int i = 0; i < 4; ++i)
            QVERIFY_OK(bill.addLine(line(QStringLiteral("B%1").arg(i), "1.00")));
        Checkout checkout(t.db());
        // A good sale comes first, so SA0200001 is taken and the count before the failure is not
        // zero.
        QVERIFY_OK(checkout.post(bill, context()));
        const int before = saleCount(t.db());
        QVERIFY_OK(refuseBarcode(t, refused));
        // The shift flag and the concession put an AcrossWork row and a concession row into the
        // failing write too.
        auto posted = checkout.post(bill, context(true, "0.5"));
        QVERIFY(!posted.ok());
        QCOMPARE(saleCount(t.db()), before);
        // The shift row is rolled back together with the sale lines.
        QCOMPARE(rows(t.db(), "SELECT count(*) FROM AcrossWork"), QList<QStringList>({{"0"}}));
        // The number of the failed sale is still free.
        QCOMPARE(NextSaleSeries(t.db(), "SA02", QDate(2026, 3, 4)).value(),
                 QStringLiteral("SA0200002"));
        // The bill keeps all four lines, so it can be paid again.
        QCOMPARE(bill.count(), 4);
    }

    void killedWhilePosting_data() { TestDatabase::addEngineRows(); }
    void killedWhilePosting()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString helper = QCoreApplication::applicationDirPath() + "/postloop";
        QVERIFY(QFile::exists(helper));
        for (int round = 0; round < 6; ++round) {
            QProcess till;
            till.setProgram(helper);
            till.setArguments({t.local(), t.dataSource(), t.databaseName(), t.userName()});
            // The helper gets no input and works from its arguments alone.
            till.setStandardInputFile(QProcess::nullDevice());
            till.start();
            QVERIFY(till.waitForStarted());
            // The helper's first output means it has begun posting.
            QVERIFY(till.waitForReadyRead(20000));
            // The wait is 50 to 449 ms, so the kill lands at varying points in a bill.
            QTest::qWait(50 + QRandomGenerator::global()->bounded(400));
            ::kill(pid_t(till.processId()), SIGKILL);
            QVERIFY(till.waitForFinished(20000));
        }
        // Every bill is either whole (50 lines and its concession) or absent.
        const auto bills = rows(t.db(), "SELECT SaleSeries, count(*), sum(CASE WHEN barcode = "
                                        "'0x00' THEN 1 ELSE 0 END) FROM sale_table GROUP BY "
                                        "SaleSeries");
        // At least one bill was stored across the six rounds.
        QVERIFY(!bills.isEmpty());
        for (const QStringList &bill : bills)
            QCOMPARE(bill.mid(1), QStringList({"51", "1"}));
    }

    // Several tills post at once into one database, all under one terminal mark: every bill is
    // stored whole under a number of its own, and no till reports a failure.
    void concurrentTillsStoreEveryBill_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("tills");
        QTest::addColumn<int>("bills");
        QTest::newRow("sqlite/2 tills") << "sqlite" << 2 << 200;
        QTest::newRow("sqlite/5 tills") << "sqlite" << 5 << 40;
        QTest::newRow("postgres/5 tills") << "postgres" << 5 << 100;
    }
    void concurrentTillsStoreEveryBill()
    {
        QFETCH(QString, engine);
        QFETCH(int, tills);
        QFETCH(int, bills);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The helpers find the database through the ini file written in t.folder().
        QVERIFY(t.writeDbIni());
        const QString helper = QCoreApplication::applicationDirPath() + "/postbills";
        QVERIFY(QFile::exists(helper));
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = 0; i < tills; ++i) {
            auto till = std::make_unique<QProcess>();
            till->setProgram(helper);
            // The arguments are the test folder, the bills per till and the terminal mark "01",
            // which all tills share.
            till->setArguments({t.folder(), QString::number(bills), "01"});
            running.push_back(std::move(till));
        }
        // All tills are started before any of them is waited on.
        for (auto &till : running)
            till->start();
        for (auto &till : running) {
            // Each till prints "ready" and then waits for "go" on its input.
            QVERIFY(till->waitForReadyRead(30000));
            QVERIFY2(till->readLine().startsWith("ready"),
                     till->readAllStandardError().constData());
        }
        // Written through at once: a QProcess otherwise delivers its input only while it is
        // waited for, and the tills would run one after the other.
        for (auto &till : running) {
            till->write("go\n");
            QVERIFY(till->waitForBytesWritten(10000));
        }
        for (auto &till : running) {
            // Each till gets up to 240 seconds to post all its bills.
            QVERIFY(till->waitForFinished(240000));
            QVERIFY2(till->exitStatus() == QProcess::NormalExit && till->exitCode() == 0,
                     till->readAllStandardError().constData());
        }
        // For example, 5 tills × 40 bills gives 200 distinct numbers, none reused between tills.
        const int total = tills * bills;
        QCOMPARE(Sql::scalar(t.db(), "numbers", "SELECT count(DISTINCT SaleSeries) FROM sale_table")
                     .value()
                     .toInt(),
                 total);
        // Whole: three lines and one concession row under each number.
        const auto stored = rows(t.db(), "SELECT SaleSeries, count(*), sum(CASE WHEN barcode = "
                                         "'0x00' THEN 1 ELSE 0 END) FROM sale_table GROUP BY "
                                         "SaleSeries");
        // One group per number, so no number holds rows from two bills.
        QCOMPARE(stored.size(), total);
        for (const QStringList &bill : stored)
            QCOMPARE(bill.mid(1), QStringList({"4", "1"}));
    }

    // The connection drops while the commit is on its way: after reconnecting, the sale's own
    // GUIDs tell whether it was stored, so it is neither lost nor written twice.
    void cutOffCommit_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("reachedServer");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/stored")) << engine << true;
            QTest::newRow(qPrintable(engine + "/not stored")) << engine << false;
        }
    }
    void cutOffCommit()
    {
        QFETCH(QString, engine);
        QFETCH(bool, reachedServer);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        for (int i = 0; i < 3; ++i)
            QVERIFY_OK(bill.addLine(line(QStringLiteral("C%1").arg(i), "1.00")));
        Checkout checkout(t.db());
        // The hook takes over the commit step of post.
        checkout.commitSale = [reachedServer](Transaction &transaction) -> Status {
            if (reachedServer) {
                if (auto committed = transaction.commit(); !committed)
                    return committed;
            }
            // Both branches report a lost connection, but only the first has actually committed.
            return Status::failure(Sql::connectionLostText(), ErrorKind::ConnectionLost);
        };
        auto posted = checkout.post(bill, context(false, "0.5"));
        // When the commit landed, the checkout found the sale's GUIDs after the reported loss and
        // returns success.
        QCOMPARE(posted.ok(), reachedServer);
        // Three lines plus the 0.5 concession row, or nothing at all.
        QCOMPARE(saleCount(t.db()), reachedServer ? 4 : 0);
        if (reachedServer) {
            QCOMPARE(posted->saleNumber, QStringLiteral("SA0200001"));
            QCOMPARE(posted->rows.size(), 4);
        } else {
            QVERIFY2(posted.error().startsWith("The connection to the database was lost"),
                     qPrintable(posted.error()));
            // For this error, failureMessage gives the error text unchanged.
            QCOMPARE(Checkout::failureMessage(posted), posted.error());
        }
        // Paid again, a sale that was not stored is stored once.
        if (!reachedServer) {
            // A new Checkout uses the default commit step.
            Checkout again(t.db());
            QVERIFY(again.post(bill, context(false, "0.5")));
            QCOMPARE(saleCount(t.db()), 4);
        }
    }

    // The server stays out of reach after the cut: the checkout cannot tell, and says so rather
    // than calling the sale stored or lost.
    void cutOffCommitUnreachable_data() { TestDatabase::addEngineRows(); }
    void cutOffCommitUnreachable()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Bill bill;
        QVERIFY_OK(bill.addLine(line("U1", "1.00")));
        Checkout checkout(t.db());
        // The sale is committed, then the connection is closed and every reopen attempt fails.
        checkout.commitSale = [&t](Transaction &transaction) -> Status {
            if (auto committed = transaction.commit(); !committed)
                return committed;
            QSqlDatabase db = t.db();
            db.close();
            Sql::setReopener(db.connectionName(), [] {
                return Status::failure(QStringLiteral("The server does not answer."));
            });
            return Status::failure(Sql::connectionLostText(), ErrorKind::ConnectionLost);
        };
        auto posted = checkout.post(bill, context());
        QVERIFY(!posted.ok());
        // The message names the sale number whose outcome is unknown.
        QCOMPARE(posted.error(), Checkout::unconfirmedText("SA0200001"));
        QCOMPARE(Checkout::failureMessage(posted), posted.error());
        // Back in reach, the sale is found stored.
        QSqlDatabase db = t.db();
        // An empty reopener removes the failing one, so a plain open works again.
        Sql::setReopener(db.connectionName(), {});
        QVERIFY(db.open());
        // One line and no concession, so one stored row.
        QCOMPARE(saleCount(db), 1);
    }

    // The server goes away with a commit and stays away, and the cashier pays again, first while
    // it is still away, then once it is back: whether the cut-off commit landed or not, the bill
    // ends up stored once, and the report says which attempt it is.
    void payingAgainAfterAnUnknownOutcome_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("landed");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/the commit landed")) << engine << true;
            QTest::newRow(qPrintable(engine + "/the commit was lost")) << engine << false;
        }
    }
    void payingAgainAfterAnUnknownOutcome()
    {
        QFETCH(QString, engine);
        QFETCH(bool, landed);
        // The flag is shared by the reopener and the commit hook, so the hook can turn the server
        // off for the reopener.
        auto reachable = std::make_shared<bool>(true);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString name = t.db().connectionName();
        // The reopener fails while the server is unreachable, and otherwise closes and reopens the
        // named connection.
        Sql::setReopener(name, [name, reachable]() -> Status {
            if (!*reachable)
                return Status::failure(QStringLiteral("The server does not answer."));
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
            if (!db.open())
                return Status::failure(db.lastError().text());
            return {};
        });
        Bill bill;
        for (int i = 0; i < 3; ++i)
            QVERIFY_OK(bill.addLine(line(QStringLiteral("P%1").arg(i), "1.00")));

        Checkout first(t.db());
        // The hook commits only when the commit is to land, then makes the server unreachable and
        // closes the connection.
        first.commitSale = [&](Transaction &transaction) -> Status {
            if (landed) {
                if (auto committed = transaction.commit(); !committed)
                    return committed;
            }
            *reachable = false;
            QSqlDatabase db = t.db();
            db.close();
            return Status::failure(Sql::connectionLostText(), ErrorKind::ConnectionLost);
        };
        // Shift and concession are requested, so the attempt holds three lines, a concession row
        // and a shift.
        auto posted = first.post(bill, context(true, "0.5"));
        QCOMPARE(posted.error(), Checkout::unconfirmedText("SA0200001"));
        // The bill remembers the unconfirmed attempt, its rows and GUIDs included.
        QVERIFY(bill.unconfirmedSale());
        const PostedSale attempt = *bill.unconfirmedSale();
        QCOMPARE(attempt.rows.size(), 4);
        // While the outcome is unknown, the bill cannot be changed.
        QVERIFY(!bill.changeable().ok());

        // Still away: the checkout cannot look, so it writes nothing and says so again.
        auto whileAway = Checkout(t.db()).post(bill, context(true, "0.5"));
        // Nothing could be checked, so the same unconfirmed message comes back.
        QCOMPARE(whileAway.error(), Checkout::unconfirmedText("SA0200001"));
        QCOMPARE(Checkout::failureMessage(whileAway), whileAway.error());
        QVERIFY(bill.unconfirmedSale());

        *reachable = true;
        // These are the GUIDs of the first attempt, to be compared with what is finally stored.
        QSet<QString> attemptGuids;
        for (const PostedRow &row : attempt.rows)
            attemptGuids.insert(row.GuidSign);
        // A third post, now with the server reachable.
        auto back = Checkout(t.db()).post(bill, context(true, "0.5"));
        QVERIFY_OK(back);
        QVERIFY(!bill.unconfirmedSale());
        QCOMPARE(back->saleNumber, QStringLiteral("SA0200001"));
        QCOMPARE(back->rows.size(), 4);
        QSet<QString> postedGuids;
        for (const PostedRow &row : back->rows)
            postedGuids.insert(row.GuidSign);
        // Landed, the earlier attempt is the sale; lost, the bill was written afresh.
        QCOMPARE(postedGuids == attemptGuids, landed);

        // Three payments, yet only the four rows of one sale are stored.
        QCOMPARE(saleCount(t.db()), 4);
        QSet<QString> storedGuids;
        for (const QStringList &row : rows(t.db(), "SELECT GuidSign, SaleSeries FROM sale_table")) {
            storedGuids.insert(row[0]);
            QCOMPARE(row[1], QStringLiteral("SA0200001"));
        }
        QCOMPARE(storedGuids, postedGuids);
        // The shift was opened once across all three posts.
        QCOMPARE(rows(t.db(), "SELECT count(*) FROM AcrossWork"), QList<QStringList>({{"1"}}));
    }

    // The same on a real server whose connection is ended at the commit: the checkout
    // reconnects by itself before it looks.
    void commitCutByTheServer_data()
    {
        QTest::addColumn<bool>("afterCommit");
        QTest::newRow("before the commit") << false;
        QTest::newRow("after the commit") << true;
    }
    void commitCutByTheServer()
    {
        QFETCH(bool, afterCommit);
        // This test needs a real server, so it runs on PostgreSQL only.
        TestDatabase t("postgres");
        REQUIRE_DB(t);
        // A second connection is cloned, from which the test connection's server process is ended.
        QSqlDatabase killer = QSqlDatabase::cloneDatabase(t.db(), "killer");
        QVERIFY(killer.open());
        // This is the server process id of the test connection that will be cut.
        const QVariant pid = Sql::scalar(t.db(), "pid", "SELECT pg_backend_pid()").value();
        const auto cut = [&]() -> Status {
            if (auto killed = Sql::scalar(killer, "kill", "SELECT pg_terminate_backend(:pid)",
                                          {{":pid", pid}});
                !killed)
                return fail(killed);
            // Waits up to 100 × 50 ms for the process to vanish, and reports success either way.
            for (int i = 0; i < 100; ++i) {
                if (Sql::scalar(killer, "gone",
                                "SELECT count(*) FROM pg_stat_activity WHERE pid = :pid",
                                {{":pid", pid}})
                        .value()
                        .toInt() == 0)
                    return {};
                QTest::qWait(50);
            }
            return {};
        };
        // The commit runs inside the post: its cut is checked once the post is back.
        Status cutDone;
        // The bill has one line and no concession, so a stored sale is one row.
        Bill bill;
        QVERIFY_OK(bill.addLine(line("K1", "2.00")));
        Checkout checkout(t.db());
        checkout.commitSale = [&](Transaction &transaction) -> Status {
            if (!afterCommit) {
                // The cut comes first, so the commit itself fails on the dead connection.
                cutDone = cut();
                return transaction.commit();
            }
            if (auto committed = transaction.commit(); !committed)
                return committed;
            // Here the commit lands before the cut.
            cutDone = cut();
            // The answer to the commit is what the cut took away.
            return Status::from(Sql::scalar(t.db(), "the answer", "SELECT 1"));
        };
        auto posted = checkout.post(bill, context());
        // The cut's own queries succeeded, so the outcome below is down to the checkout.
        QVERIFY_OK(cutDone);
        QCOMPARE(posted.ok(), afterCommit);
        // The checkout reopened the connection by itself.
        QVERIFY(t.db().isOpen());
        QCOMPARE(saleCount(t.db()), afterCommit ? 1 : 0);
        // A new server process id shows that a fresh connection serves the test database.
        QVERIFY(Sql::scalar(t.db(), "pid", "SELECT pg_backend_pid()").value() != pid);
        killer.close();
        // Dropping the handle first means no QSqlDatabase still refers to "killer" when it is
        // removed.
        killer = QSqlDatabase();
        QSqlDatabase::removeDatabase("killer");
    }
};

// Creates a QCoreApplication without a GUI. applicationDirPath, which locates the helper programs,
// needs it.
QTEST_GUILESS_MAIN(TstCheckout)
#include "tst_checkout.moc"
