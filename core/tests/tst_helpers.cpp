/*
 * Tests the database helpers that hand out the next document, sale and series numbers, count rows,
 * run statements and list kind children. Most cases run once per engine row added by the
 * TestDatabase support. Each slot opens its own TestDatabase for the fetched engine and returns
 * early through REQUIRE_DB when that engine cannot be used. It then seeds rows through RunSQL or
 * the two local insert helpers and checks what the helper under test returns. The NextSaleSeries
 * cases depend on the rows stored so far, so every number drawn in a loop is inserted before the
 * next one is asked for.
 */
#include "core/db/sql.h"
#include "core/helpers.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTest>

namespace {

// Inserts one sale row with a fixed barcode, the given series and the day written through sqlDate.
// The Sql::run result becomes a Status so callers can wrap it in QVERIFY_OK.
Status addSale(const QSqlDatabase &db, const QString &series, const QDate &day)
{
    return Status::from(
        Sql::run(db, "test sale",
                 QStringLiteral("INSERT INTO sale_table (barcode, saledate, SaleSeries) "
                                "VALUES ('1', :d, :s)"),
                 {{":d", sqlDate(day)}, {":s", series}}));
}

// Inserts an InProduct row with number as Pan_sn and type in Jinhuo; inProductSn pairs PO rows
// with 1 and SI rows with 4.
Status addDocument(const QSqlDatabase &db, const QString &number, int type)
{
    return Status::from(
        Sql::run(db, "test document",
                 QStringLiteral("INSERT INTO InProduct (Pan_sn, Jinhuo) VALUES (:n, :t)"),
                 {{":n", number}, {":t", type}}));
}

} // namespace

// A Qt Test fixture in which each slot that has a _data companion runs once per row, building a
// fresh TestDatabase instance every time.
class TstHelpers : public QObject
{
    Q_OBJECT

private slots:
    void panSn_data() { TestDatabase::addLocaleEngineRows(); }
    void panSn()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // With nothing in PAN_MAIN, the prefix starts its four-digit counter at 0001.
        QCOMPARE(NextPanSn(t.db(), "SA").value(), QStringLiteral("SA0001"));
        QVERIFY(RunSQL(t.db(), "INSERT INTO PAN_MAIN (Pan_SN) VALUES (:a)", {"SA0041"}));
        // The next number is one above the highest stored, so SA0041 gives SA0042.
        QCOMPARE(NextPanSn(t.db(), "SA").value(), QStringLiteral("SA0042"));
        QVERIFY(RunSQL(t.db(), "INSERT INTO PAN_MAIN (Pan_SN) VALUES (:a)", {"SA9999"}));
        // With SA9999 stored the counter has no room left, so the draw fails and its error names
        // the number in the way.
        auto full = NextPanSn(t.db(), "SA");
        QVERIFY(!full.ok());
        QVERIFY2(full.error().contains("SA9999"), qPrintable(full.error()));
    }

    void inProductSn_data() { TestDatabase::addLocaleEngineRows(); }
    void inProductSn()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Seeds one PO and one SI document. WS has none and starts at 0001, while PO and SI count
        // on from 0007 and 0033.
        QVERIFY_OK(addDocument(t.db(), "PO0007", 1));
        QVERIFY_OK(addDocument(t.db(), "SI0033", 4));
        QCOMPARE(NextInProductSn(t.db(), "WS").value(), QStringLiteral("WS0001"));
        QCOMPARE(NextInProductSn(t.db(), "PO").value(), QStringLiteral("PO0008"));
        QCOMPARE(NextInProductSn(t.db(), "SI").value(), QStringLiteral("SI0034"));
        // A prefix outside the ones the helper knows is refused.
        QVERIFY(!NextInProductSn(t.db(), "XX").ok());
        // A stored PO number whose tail is not digits makes the next PO draw fail instead of being
        // passed over.
        QVERIFY_OK(addDocument(t.db(), "POabcd", 1));
        QVERIFY(!NextInProductSn(t.db(), "PO").ok());
    }

    void saleSeries_data() { TestDatabase::addLocaleEngineRows(); }
    void saleSeries()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QDate today(2026, 3, 4); // day and month differ, so a misread date finds nothing
        // A higher number on the day before does not count, because only today's sales set the
        // counter, so the first draw is 00001.
        QVERIFY_OK(addSale(t.db(), "SA0300120", today.addDays(-1)));
        QCOMPARE(NextSaleSeries(t.db(), "SA03", today).value(), QStringLiteral("SA0300001"));
        QVERIFY_OK(addSale(t.db(), "SA0300001", today));
        QVERIFY_OK(addSale(t.db(), "SA0300002", today));
        // A sale under SA01 sits beside SA03's without raising SA03's count; each mark counts on
        // its own.
        QVERIFY_OK(addSale(t.db(), "SA0100007", today));
        QCOMPARE(NextSaleSeries(t.db(), "SA03", today).value(), QStringLiteral("SA0300003"));
        QCOMPARE(NextSaleSeries(t.db(), "SA01", today).value(), QStringLiteral("SA0100008"));
        // A mark with no sale today starts at 00001.
        QCOMPARE(NextSaleSeries(t.db(), "SA02", today).value(), QStringLiteral("SA0200001"));
        // A mark with a LIKE wildcard in it matches only itself.
        QCOMPARE(NextSaleSeries(t.db(), "SA_3", today).value(), QStringLiteral("SA_300001"));
        // The five-digit counter after SA03 is full at 99999, so the draw fails instead of
        // wrapping.
        QVERIFY_OK(addSale(t.db(), "SA0399999", today));
        QVERIFY(!NextSaleSeries(t.db(), "SA03", today).ok());
        // A mark ending in 9: its range ends at "SA6:", which a language collation puts before
        // the digits; a neighbour's number with a '-' sorts into it there.
        QVERIFY_OK(addSale(t.db(), "SA6900004", today));
        QVERIFY_OK(addSale(t.db(), "SA69-0007", today));
        QVERIFY_OK(addSale(t.db(), "SA6:00009", today));
        // SA69-0007 and SA6:00009 stay out of SA69's count, so it goes on from its own 00004.
        QCOMPARE(NextSaleSeries(t.db(), "SA69", today).value(), QStringLiteral("SA6900005"));
        // SA6: is a mark of its own and counts on from its own 00009.
        QCOMPARE(NextSaleSeries(t.db(), "SA6:", today).value(), QStringLiteral("SA6:00010"));
    }

    // Whatever the mark and whatever today's numbers hold, each number drawn is new: the counter
    // is read after the prefix, and numbers of another prefix that begins with it are left out.
    void saleSeriesNeverRepeats_data()
    {
        // Each row gives the engine, the mark after SA, the series already sold today and the
        // three numbers expected in order.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("drawn");
        // Rows run for every engine plus the language-collation one, where sort order differs from
        // plain byte order.
        QStringList engines = TestDatabase::engines();
        engines << TestDatabase::languageLocaleEngine();
        for (const QString &engine : engines) {
            const QByteArray e = engine.toLatin1();
            // Without a mark the thousandth sale of a day went back to "SA00001"; the other
            // terminals' numbers begin with "SA" too.
            QTest::addRow("%s no mark", e.constData())
                << engine << ""
                << QStringList{"SA00001", "SA00999", "SA0100005", "SA2000012", "SA100003"}
                << QStringList{"SA01000", "SA01001", "SA01002"};
            // Terminal 10 to 19's numbers begin with "SA1".
            QTest::addRow("%s mark 1", e.constData())
                << engine << "1" << QStringList{"SA100007", "SA1000003", "SA1900001"}
                << QStringList{"SA100008", "SA100009", "SA100010"};
            // A number of another size sorts above the terminal's own.
            QTest::addRow("%s mark 01", e.constData())
                << engine << "01" << QStringList{"SA0100041", "SA01000410", "SA019999", "SA0200007"}
                << QStringList{"SA0100042", "SA0100043", "SA0100044"};
            // Terminal 2's numbers begin with "SA20" when their counter does.
            QTest::addRow("%s mark 20", e.constData())
                << engine << "20" << QStringList{"SA2000099", "SA209999", "SA2100005"}
                << QStringList{"SA2000100", "SA2000101", "SA2000102"};
        }
    }
    // The counter is five digits after SA plus the mark. A stored number of another length, for
    // example SA1000003 under mark 1, is never taken as the highest.
    void saleSeriesNeverRepeats()
    {
        QFETCH(QString, engine);
        QFETCH(QString, mark);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, drawn);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QDate today(2026, 3, 4);
        // Every stored series is recorded as a sale of today.
        for (const QString &series : stored)
            QVERIFY_OK(addSale(t.db(), series, today));
        QStringList got;
        // Each draw must be new against both the seeded and the earlier drawn numbers. It is saved
        // as a sale before the next draw so that the following one counts on from it.
        for (int i = 0; i < drawn.size(); ++i) {
            auto next = NextSaleSeries(t.db(), QStringLiteral("SA") + mark, today);
            QVERIFY_OK(next);
            QVERIFY2(!stored.contains(next.value()), qPrintable(next.value()));
            got << next.value();
            stored << next.value();
            QVERIFY_OK(addSale(t.db(), next.value(), today));
        }
        // The three draws must equal the expected numbers in order.
        QCOMPARE(got, drawn);
        // The screen counts on from the number just taken in the same way.
        QCOMPARE(SaleSeriesAfter(drawn.last(), QStringLiteral("SA") + mark).value(),
                 NextSaleSeries(t.db(), QStringLiteral("SA") + mark, today).value());
    }

    // A terminal that sold more on an earlier day than today counts on from today's highest.
    void saleSeriesWithHistory_data() { TestDatabase::addLocaleEngineRows(); }
    void saleSeriesWithHistory()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QDate today(2026, 3, 4);
        // Thirty sales under SA01 on the day before, SA0100001 to SA0100030.
        for (int i = 1; i <= 30; ++i)
            QVERIFY_OK(addSale(t.db(), QStringLiteral("SA01%1").arg(i, 5, 10, QLatin1Char('0')),
                               today.addDays(-1)));
        QVERIFY_OK(addSale(t.db(), "SA0100002", today));
        QVERIFY_OK(addSale(t.db(), "SA0100002", today)); // a second line of the same sale
        QVERIFY_OK(addSale(t.db(), "SA0100001", today));
        QVERIFY_OK(addSale(t.db(), "SA0200040", today));
        QVERIFY_OK(addSale(t.db(), "SA0100050", today.addDays(1)));
        // Only today's SA01 rows count. Yesterday's 30, SA02's 40 and tomorrow's 50 are left out,
        // and the duplicate line does not raise the count, so 00002 is highest and the next is
        // 00003.
        QCOMPARE(NextSaleSeries(t.db(), "SA01", today).value(), QStringLiteral("SA0100003"));
    }

    // A null expected string marks a row where SaleSeriesAfter must fail: a full counter or a
    // series from another prefix.
    void saleSeriesAfter_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("expected");
        QTest::newRow("next") << "SA0100009"
                              << "SA0100010";
        QTest::newRow("full") << "SA0199999" << QString();
        QTest::newRow("other prefix") << "SA0200001" << QString();
    }
    void saleSeriesAfter()
    {
        QFETCH(QString, series);
        QFETCH(QString, expected);
        auto next = SaleSeriesAfter(series, QStringLiteral("SA01"));
        // ok must match whether an expected value is given; the value is compared only when the
        // result is ok.
        QCOMPARE(next.ok(), !expected.isNull());
        if (next)
            QCOMPARE(next.value(), expected);
    }

    void countRows_data() { TestDatabase::addEngineRows(); }
    void countRows()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Gift rows, since a card number names one member only.
        for (const char *card : {"A1", "A1", "B2"})
            QVERIFY(RunSQL(t.db(), "INSERT INTO JifenZengsong (MemberNo) VALUES (:c)", {card}));
        // Counts only rows whose column equals the value exactly.
        QCOMPARE(CountRows(t.db(), "JifenZengsong", "MemberNo", "A1"), 2);
        QCOMPARE(CountRows(t.db(), "JifenZengsong", "MemberNo", "C3"), 0);
        // -1 reports a failed count, here an unknown table.
        QCOMPARE(CountRows(t.db(), "NoSuchTable", "MemberNo", "A1"), -1);
        // A table name that carries a second statement gives -1 instead of being run.
        QCOMPARE(CountRows(t.db(), "JifenZengsong; DROP TABLE JifenZengsong", "MemberNo", "A1"),
                 -1);
        // A value shaped like a quoted condition is taken as a plain value and matches no row.
        QCOMPARE(CountRows(t.db(), "JifenZengsong", "MemberNo", "x' OR '1'='1"), 0);
    }

    void statementHelpers_data() { TestDatabase::addEngineRows(); }
    void statementHelpers()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // RunSQL binds the list to the placeholders in order: 7 to :no and Box to :name.
        QVERIFY(RunSQL(t.db(), "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (:no, :name)",
                       {7, "Box"}));
        // A failing statement yields a Status that tests false.
        QVERIFY(!RunSQL(t.db(), "INSERT INTO NoSuchTable VALUES (:a)", {1}));
        QSqlQuery query;
        QVERIFY(
            OpenSQLQuery(t.db(), query, "SELECT UnitName FROM UnitInfo WHERE UnitNO = :no", {7}));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("Box"));
        QVERIFY(!OpenSQLQuery(t.db(), query, "SELECT nothing FROM nowhere"));
        QSqlQueryModel model;
        // The model holds the one unit inserted, since the failed insert added no row.
        QVERIFY(OpenSQLDataSet(t.db(), model, "SELECT UnitNO, UnitName FROM UnitInfo"));
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!OpenSQLDataSet(t.db(), model, "SELECT nothing FROM nowhere"));
    }

    // The helpers run through the one runner: after the server dropped the session, the first
    // statement says so and the next one runs on a fresh connection.
    void statementHelpersReopenALostConnection()
    {
        // Runs only against postgres, because it uses pg_backend_pid and pg_terminate_backend.
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        QVERIFY(RunSQL(t.db(), "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (:no, :name)",
                       {8, "Crate"}));
        QSqlQuery backend;
        // Reads the server process id of the test session so a second connection can end it.
        QVERIFY(OpenSQLQuery(t.db(), backend, "SELECT pg_backend_pid()"));
        QVERIFY(backend.next());
        const QVariant pid = backend.value(0);
        backend = QSqlQuery();
        const QString killer = QStringLiteral("tst-helpers-killer");
        {
            // A clone under its own connection name opens a separate session to end the test one.
            // The block scope drops the QSqlDatabase copy and its query before removeDatabase is
            // called.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), killer);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery end(other);
            QVERIFY(end.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.toInt())));
            end = QSqlQuery();
            other.close();
        }
        QSqlDatabase::removeDatabase(killer);
        const Status lost =
            RunSQL(t.db(), "UPDATE UnitInfo SET UnitName = :name WHERE UnitNO = :no", {"Bin", 8});
        QVERIFY(!lost.ok());
        QCOMPARE(lost.error(), Sql::connectionLostText());
        QSqlQueryModel model;
        QVERIFY(
            OpenSQLDataSet(t.db(), model, "SELECT UnitName FROM UnitInfo WHERE UnitNO = :no", {8}));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Crate"));
    }

    void kindChildren_data() { TestDatabase::addEngineRows(); }
    void kindChildren()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Seeds two children of 1 and a grandchild under 101, with 102 inserted before 101.
        for (const auto &[id, parent, name] :
             {std::tuple{"102", "1", "Food"}, {"101", "1", "Drinks"}, {"101001", "101", "Tea"}})
            QVERIFY(RunSQL(t.db(),
                           "INSERT INTO ProKind (selfid, Parentid, NameInfo) "
                           "VALUES (:a, :b, :c)",
                           {id, parent, name}));
        // The only child of 0 is the kind with selfid 1, named Categories, which this test does
        // not insert itself.
        auto top = KindChildren(t.db(), "0");
        QVERIFY_OK(top);
        QCOMPARE(top.value().size(), 1);
        QCOMPARE(top.value()[0].selfid, QStringLiteral("1"));
        QCOMPARE(top.value()[0].Nameinfo, QStringLiteral("Categories"));
        auto below = KindChildren(t.db(), "1");
        QCOMPARE(below.value().size(), 2);
        // Children come back ordered by selfid, 101 before 102, even though 102 was inserted
        // first.
        QCOMPARE(below.value()[0].selfid, QStringLiteral("101"));
        QCOMPARE(below.value()[1].parentid, QStringLiteral("1"));
        // A kind with no children gives an empty list.
        QVERIFY(KindChildren(t.db(), "102").value().isEmpty());
    }
};

// Runs the fixture with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TstHelpers)
#include "tst_helpers.moc"
