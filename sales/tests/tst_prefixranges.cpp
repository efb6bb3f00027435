/*
 * Checks that barcode prefix searches return rows in code-point order, with exactly the given
 * prefix. They must do so on every test engine and on one whose default collation is a language's.
 * The goods seeded here sort differently under such a collation. Sql::prefixSuccessor supplies the
 * exclusive upper bound that the prefix statement compares barcode against.
 * GoodsFinder::prefixGoods and the paged goods list from goodsList are each checked against one
 * shared table of cases. A test run only on postgres checks that repeated scans reuse a single
 * server-side prepared statement.
 */
#include "core/db/sql.h"
#include "core/goods/finder.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/querymodel.h"

#include <QTest>

namespace {

// Each item is named after its barcode, priced 1 and filed under the kind passed in; addSaleItem's
// result is turned into a Status.
Status addGoods(TestDatabase &t, const QString &barcode, const QString &kind)
{
    return Status::from(addSaleItem(t.db(), {.barcode = barcode,
                                             .goodsname = "Item " + barcode,
                                             .price = 1,
                                             .cost = {},
                                             .kind = kind,
                                             .Ypdm = {}}));
}

// Codes a language collation orders apart from the code order: it skips the '-' and puts ':'
// (the successor of '9') before the digits, so that a range on "69" comes out empty there.
Status seed(TestDatabase &t)
{
    // Each code is also its own kind, and the first failure is returned. The "0x00" row that the
    // empty-prefix cases expect is not added here.
    for (const char *code : {"690", "69-1", "7", "69", "6901", "68", "69:", "6:", "6a", "6A"}) {
        if (auto added = addGoods(t, code, code); !added)
            return added;
    }
    return {};
}

// Keeps the row order, so the comparisons check order as well as membership.
QStringList prefixBarcodes(const QList<PrefixGoods> &rows)
{
    QStringList codes;
    for (const PrefixGoods &row : rows)
        codes << row.barcode;
    return codes;
}

// Reads the raw barcode of each loaded row in model order; only rows already fetched are counted.
QStringList finderBarcodes(const QueryModel &model)
{
    QStringList codes;
    for (int r = 0; r < model.rowCount(); ++r)
        codes << model.rawValue(r, QStringLiteral("barcode")).toString();
    return codes;
}

// In code-point order '-' (0x2D) < '0'-'9' < ':' (0x3A) < 'A' (0x41) < 'a' (0x61). So "69" <
// "69-1" < "690" < "6901" < "69:", and "69-" matches only "69-1". Every engine, plus the
// language-locale one, runs every case.
void addCases()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");
    const QList<QPair<QString, QStringList>> cases{
        {"69", {"69", "69-1", "690", "6901", "69:"}},
        {"69-", {"69-1"}},
        {"6", {"68", "69", "69-1", "690", "6901", "69:", "6:", "6A", "6a"}},
        {"6:", {"6:"}},
        {"6A", {"6A"}},
        {"", {"0x00", "68", "69", "69-1", "690", "6901", "69:", "6:", "6A", "6a", "7"}},
        {"8", {}}};
    QStringList engines = TestDatabase::engines();
    engines << TestDatabase::languageLocaleEngine();
    for (const QString &engine : engines) {
        for (const auto &[prefix, expected] : cases)
            QTest::addRow("%s '%s'", qPrintable(engine), qPrintable(prefix))
                << engine << prefix << expected;
    }
}

} // namespace

// The prefix searches give the code order and the exact prefix on every engine, and in a database
// whose default collation is a language's.
class TstPrefixRanges : public QObject
{
    Q_OBJECT

private slots:
    void successor_data()
    {
        // The successor raises the last code point by one: "69" gives "6:". A trailing U+10FFFF is
        // dropped and the character before it is raised instead. A prefix made only of that code
        // point, or an empty one, has no bound and gives a null string. 0xD7FF skips the surrogate
        // block to 0xE000, and an astral character is raised as one code point, not as a UTF-16
        // unit.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digit") << "69"
                               << "6:";
        QTest::newRow("letter") << "SA0"
                                << "SA1";
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("highest last") << QString::fromUcs4(U"a\U0010FFFF") << "b";
        QTest::newRow("only highest") << QString::fromUcs4(U"\U0010FFFF") << QString();
        QTest::newRow("below surrogates") << QString(QChar(0xD7FF)) << QString(QChar(0xE000));
        QTest::newRow("astral") << QString::fromUcs4(U"\U0001F600")
                                << QString::fromUcs4(U"\U0001F601");
    }
    void successor()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        const QString after = Sql::prefixSuccessor(prefix);
        QCOMPARE(after, expected);
        // QCOMPARE treats a null and an empty QString as equal, so nullness is checked on its own.
        QCOMPARE(after.isNull(), expected.isNull());
    }

    void prefixGoods_data() { addCases(); }
    void prefixGoods()
    {
        QFETCH(QString, engine);
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        auto rows = GoodsFinder(t.db()).prefixGoods(prefix);
        QVERIFY_OK(rows);
        QCOMPARE(prefixBarcodes(rows.value()), expected);
    }

    // A till scans all day: each scan runs the one statement the server keeps prepared for the
    // connection, rather than preparing, running and releasing a copy of its own.
    void prefixGoodsKeepsItsStatement()
    {
        // The LIKE pattern matches the finder's statement by its text. from_sql false picks
        // protocol-level prepares, and generic_plans plus custom_plans counts their executions. A
        // fresh GoodsFinder per scan must still leave one statement run three times, each
        // returning the five "69" rows.
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        constexpr int scans = 3;
        for (int i = 0; i < scans; ++i) {
            auto rows = GoodsFinder(t.db()).prefixGoods(QStringLiteral("69"));
            QVERIFY_OK(rows);
            QCOMPARE(rows.value().size(), 5);
        }
        auto kept = Sql::rows(t.db(), "the prepared statements",
                              QStringLiteral("SELECT count(*), SUM(generic_plans + custom_plans) "
                                             "FROM pg_prepared_statements WHERE NOT from_sql "
                                             "AND statement LIKE :text"),
                              {{QStringLiteral(":text"),
                                QStringLiteral("%FROM base_table%barcode < $2 ORDER BY barcode")}});
        QVERIFY_OK(kept);
        QCOMPARE(kept.value().size(), 1);
        QCOMPARE(kept.value().constFirst().at(0).toInt(), 1);
        QCOMPARE(kept.value().constFirst().at(1).toInt(), scans);
    }

    void kindGoods_data() { addCases(); }
    void kindGoods()
    {
        QFETCH(QString, engine);
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        // The seeded pseudo item belongs to no category the finder lists.
        expected.removeAll(QStringLiteral("0x00"));
        const ListDeclaration list = GoodsFinder::goodsList(prefix);
        QueryModel model(t.db(), list.columns);
        // With pages of 100, all rows arrive at once, and canFetchMore confirms that nothing is
        // left.
        QVERIFY_OK(model.setGrowingStatement(list.statement, 100));
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(finderBarcodes(model), expected);
    }

    // Supplies only the engine column, including the language-locale engine.
    void allGoodsInCodeOrder_data() { TestDatabase::addLocaleEngineRows(); }
    void allGoodsInCodeOrder()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(seed(t));
        // In pages of three, each one read after the last item of the one before.
        const ListDeclaration list = GoodsFinder::goodsList(QString());
        QueryModel model(t.db(), list.columns);
        QVERIFY_OK(model.setGrowingStatement(list.statement, 3));
        // The ten codes come in as 68,69,69-1 / 690,6901,69: / 6:,6A,6a / 7. So the loop fetches
        // three more pages, each bounded by the last barcode of the page before.
        QCOMPARE(model.rowCount(), 3);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QVERIFY(model.lastError().isEmpty());
        QCOMPARE(finderBarcodes(model),
                 QStringList({"68", "69", "69-1", "690", "6901", "69:", "6:", "6A", "6a", "7"}));
    }
};

// Needs no widgets, so a QCoreApplication serves.
QTEST_GUILESS_MAIN(TstPrefixRanges)
#include "tst_prefixranges.moc"
