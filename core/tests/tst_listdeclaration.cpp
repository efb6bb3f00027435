/*
 * Tests the column declarations that lists are built from. The Column builder chain yields
 * GridColumn fields (footer kind and text, alignment, width, mask right, export-only), and the
 * test checks how a column formats dates and check boxes. ListDeclaration::check refuses a
 * statement without a unique order and a column without a field. maskedFor turns a declared mask
 * right into a mask per user from the database's rights. RowFormatter places result fields by name
 * whatever their case. listTexts and footerTexts read a list's cells and footers through SQL; the
 * database tests run once for each engine row that addEngineRows adds, and REQUIRE_DB gates them.
 */
#include "core/grid/listdeclaration.h"
#include "core/grid/rowtexts.h"
#include "core/rights.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

// The column builder, the masking by right and the one formatter every grid, export, print and
// template reads rows through.
class TstListDeclaration : public QObject
{
    Q_OBJECT

private slots:
    void builderLinesGiveTheColumns();
    void uncheckedOrderIsRefused();
    void datesInTheColumnsFormat_data();
    void datesInTheColumnsFormat();
    void columnsAreMaskedForAUserWithoutTheRight_data() { TestDatabase::addEngineRows(); }
    void columnsAreMaskedForAUserWithoutTheRight();
    void formatterPlacesFieldsByName_data();
    void formatterPlacesFieldsByName();
    void textsAndFootersOfAList_data() { TestDatabase::addEngineRows(); }
    void textsAndFootersOfAList();
};

void TstListDeclaration::builderLinesGiveTheColumns()
{
    // Only the builder calls shown set anything; width, footer, format, mask right and visibility
    // are each read back below from the GridColumn they produce.
    const GridColumns columns{
        Column("saledate", "Sale Date").width(80).footer("??"),
        Column("allprice", "Total").format("#.00").width(60).sum(),
        Column("INprice", "Cost").format("#.00").maskedWithout(Right::StockCostColumn),
        Column("ProKindId", "Kind").exportOnly(),
        Column("number", "Quantity").alignRight(),
    };
    QCOMPARE(columns.size(), 5);
    QCOMPARE(columns.at(0).footer, GridColumn::Footer::Text);
    QCOMPARE(columns.at(0).footerText, QStringLiteral("??"));
    // A column without a format stays left aligned, while the "#.00" column comes out right
    // aligned without any alignRight call.
    QCOMPARE(columns.at(0).alignment, Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(columns.at(1).alignment, Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(columns.at(1).footer, GridColumn::Footer::Sum);
    QCOMPARE(columns.at(1).width, 60);
    QCOMPARE(columns.at(2).maskRight, Right::StockCostColumn);
    // maskedWithout only records the right; the masked flag stays false until maskedFor checks a
    // user against it.
    QVERIFY(!columns.at(2).masked);
    QVERIFY(!columns.at(3).shown());
    // alignRight on a column without a format right-aligns it but does not make it numeric.
    QVERIFY(!columns.at(4).isNumeric());
    QCOMPARE(columns.at(4).alignment, Qt::AlignRight | Qt::AlignVCenter);
    // Only the Sum footer counts; the Text footer of saledate is left out.
    QCOMPARE(summedFields(columns), QStringList{QStringLiteral("allprice")});
}

void TstListDeclaration::datesInTheColumnsFormat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // Both engines' shapes of a stored time: PostgreSQL's QDateTime, SQLite's text.
    QTest::newRow("date and time")
        << QVariant(QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7))) << "16.12.2026 09:05:07";
    // The stored text form parses to the same time as the QDateTime value, so both engines print
    // alike.
    QTest::newRow("stored text") << QVariant("2026-12-16 09:05:07") << "16.12.2026 09:05:07";
    // A bare date is taken as midnight of that day.
    QTest::newRow("a day") << QVariant(QDate(2026, 12, 16)) << "16.12.2026 00:00:00";
    // Text that is not a time passes through unchanged, and a null value gives empty text.
    QTest::newRow("no time at all") << QVariant("soon") << "soon";
    QTest::newRow("null") << QVariant() << "";
}

void TstListDeclaration::datesInTheColumnsFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    const GridColumn column = Column("DanDate", "Date").dateFormat("dd.MM.yyyy hh:mm:ss");
    QCOMPARE(column.text(value), expected);
    // A check box column is centred, and a column built without checkBox() has the flag off.
    const GridColumn check = Column("Cashier", "Not Manager").checkBox();
    QVERIFY(check.checkBox);
    QCOMPARE(check.alignment, Qt::AlignCenter);
    QVERIFY(!GridColumn(Column("Cashier", "Not Manager")).checkBox);
}

void TstListDeclaration::uncheckedOrderIsRefused()
{
    ListDeclaration list{QStringLiteral("goods"),
                         QStringLiteral("Goods"),
                         0,
                         Statement("goods", "SELECT id, barcode FROM base_table"),
                         {Column("barcode", "Barcode")}};
    // The statement names no key, so check() fails until ordered() adds one.
    QVERIFY(!list.check().ok());
    // Barcode as the sort column with id as the unique key gives the full order that check()
    // accepts.
    list.statement = list.statement.ordered({{"barcode"}}, {"id"});
    QVERIFY_OK(list.check());
    // A column with an empty field fails the check, and the error names it by its title so it can
    // be found.
    list.columns << Column("", "No field");
    const Status missing = list.check();
    QVERIFY(!missing.ok());
    QVERIFY2(missing.error().contains(QStringLiteral("No field")), qPrintable(missing.error()));
}

void TstListDeclaration::columnsAreMaskedForAUserWithoutTheRight()
{
    QFETCH(QString, engine);
    TestDatabase db(engine);
    REQUIRE_DB(db);
    CatalogueBuilder shop(db.db());
    // User "7" gets the cost right, and the total right is entered with false, so it is refused.
    QVERIFY_OK(shop.user(QStringLiteral("7")));
    QVERIFY_OK(shop.grant(QStringLiteral("7"), Right::StockCostColumn));
    QVERIFY_OK(shop.grant(QStringLiteral("7"), Right::StockTotalColumn, false));
    const GridColumns declared{
        Column("barcode", "Barcode"),
        Column("INprice", "Cost").format("#.00").maskedWithout(Right::StockCostColumn),
        Column("Amt", "Total").format("#.00").maskedWithout(Right::StockTotalColumn),
    };
    const GridColumns seven = maskedFor(db.db(), QStringLiteral("7"), declared);
    QVERIFY(!seven.at(0).masked);
    QVERIFY(!seven.at(1).masked);
    QVERIFY(seven.at(2).masked);
    // A masked column ignores the value: 12.5 prints as "***".
    QCOMPARE(seven.at(2).text(12.5), QStringLiteral("***"));
    // A user without any Access rows sees neither; the administrator sees both.
    const GridColumns stranger = maskedFor(db.db(), QStringLiteral("8"), declared);
    QVERIFY(stranger.at(1).masked && stranger.at(2).masked);
    const GridColumns admin = maskedFor(db.db(), QStringLiteral("1"), declared);
    QVERIFY(!admin.at(1).masked && !admin.at(2).masked);
}

void TstListDeclaration::formatterPlacesFieldsByName_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("texts");
    // Shown leaves out the export-only "kind", Exported keeps it; the "missing" column stays in
    // both lists of fields and gives empty text.
    QTest::newRow("shown") << int(RowFormatter::Columns::Shown)
                           << QStringList{"Barcode", "PRICE", "missing"}
                           << QStringList{"6901", ".50", ""};
    QTest::newRow("exported") << int(RowFormatter::Columns::Exported)
                              << QStringList{"Barcode", "PRICE", "missing", "kind"}
                              << QStringList{"6901", ".50", "", "3"};
}

void TstListDeclaration::formatterPlacesFieldsByName()
{
    QFETCH(int, which);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, texts);
    const GridColumns columns{Column("Barcode", "Barcode"), Column("PRICE", "Price").format("#.00"),
                              Column("missing", "Not in the result"),
                              Column("kind", "Kind").exportOnly()};
    // The result's names in another order and case than the columns'.
    const QStringList result{"kind", "price", "barcode"};
    // The values follow the result's order: kind 3, price 0.5, barcode "6901". The "#.00" format
    // prints 0.5 as ".50", with no leading zero.
    const QVariantList row{3, 0.5, QStringLiteral("6901")};
    const RowFormatter formatter(columns, result, RowFormatter::Columns(which));
    QCOMPARE(formatter.fields(), fields);
    QCOMPARE(formatter.texts(row), texts);
}

void TstListDeclaration::textsAndFootersOfAList()
{
    QFETCH(QString, engine);
    TestDatabase db(engine);
    REQUIRE_DB(db);
    CatalogueBuilder shop(db.db());
    // The three items have barcodes 690000001 to 690000003 and costs 0.01 to 0.03, as the rows
    // below show.
    QVERIFY_OK(shop.items(3));
    const Statement goods =
        Statement("goods", "SELECT id, barcode, INprice, price FROM base_table WHERE barcode "
                           "LIKE '69%'")
            .ordered({{"barcode", true}}, {"id"});
    const GridColumns columns{Column("barcode", "Barcode").footer("Total"),
                              Column("INprice", "Cost").format("0.00").sum(),
                              Column("price", "Price").format("#.00").sum().masked(true)};
    auto texts = listTexts(db.db(), goods, columns);
    QVERIFY_OK(texts);
    // Fields follow the columns, not the statement: id is read but is no column, so it is absent.
    QCOMPARE(texts.value().fields, (QStringList{"barcode", "INprice", "price"}));
    QCOMPARE(texts.value().rows.size(), 3);
    // The barcode sort is descending, so item 3 comes first; the masked price shows stars whatever
    // it holds.
    QCOMPARE(texts.value().rows.at(0), (QStringList{"690000003", "0.03", "***"}));
    QCOMPARE(texts.value().rows.at(2), (QStringList{"690000001", "0.01", "***"}));
    auto footers = footerTexts(db.db(), goods, columns);
    QVERIFY_OK(footers);
    // The footer sums the costs through SQL, 0.01 + 0.02 + 0.03 = 0.06 in the "0.00" format; the
    // masked price sum also shows stars.
    QCOMPARE(footers.value(), (QStringList{"Total", "0.06", "***"}));
}

// No widget is shown here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstListDeclaration)
#include "tst_listdeclaration.moc"
