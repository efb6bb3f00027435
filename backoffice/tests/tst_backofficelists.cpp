/*
 * Data-driven tests over the back office's list declarations. declaresItsList opens no database:
 * it checks each declaration and compares its caption, opening right, columns in col()'s compact
 * form, and order as orderOf() writes it. masksEachColumnUntilItsRightIsGiven runs once per test
 * engine: a user with no rights sees every rights-bound column masked, user "1" sees none masked,
 * and each right, granted in turn, unmasks its own column. At the end no column stays masked.
 */
#include "backoffice/goodslist.h"
#include "backoffice/memberprices.h"
#include "backoffice/members.h"
#include "backoffice/points.h"
#include "backoffice/stockdocuments.h"
#include "backoffice/stockdocumenttypes.h"
#include "backoffice/stocklevels.h"
#include "backoffice/stocktake.h"
#include "backoffice/suppliers.h"
#include "backoffice/units.h"
#include "core/grid/listdeclaration.h"
#include "core/rights.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/columns.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

// Every list of the back office as it declares itself: its caption, the right that opens it, its
// columns (field, title, format, footer, the right that unmasks it, width, alignment, export
// only) and the unique order its statement ends in. No widget is built: the declaration alone
// says what every window, export and print shows.

namespace {

// One expected column in describedColumn()'s form: the footer "sum" or "text:..." (empty for
// none), the right that unmasks it (0 for none), and the flags "R" (on the right), "C" (centred)
// and "X" (export only).
QString col(const char *field, const QString &title, const char *format = "",
            const char *footer = "", int right = 0, int width = 0, const char *flags = "")
{
    // The parts come in a fixed order, field|title|format|width|footer, then flags, then the mask;
    // col("Qty", "Quantity", "#.00", "sum", 0, 0, "R") gives "Qty|Quantity|#.00|0|sum|right". This
    // must match what describedColumns() produces, since declaresItsList compares the two lists.
    QStringList parts{QString::fromLatin1(field), title, QString::fromLatin1(format),
                      QString::number(width), QString::fromLatin1(footer)};
    // Flags are read as a set, so "RX" and "XR" give the same string, always in right, centre,
    // export order.
    const QLatin1StringView flagged(flags);
    if (flagged.contains(u'R'))
        parts << QStringLiteral("right");
    if (flagged.contains(u'C'))
        parts << QStringLiteral("centre");
    if (flagged.contains(u'X'))
        parts << QStringLiteral("export");
    // No mask part when the column has no right.
    if (right != 0)
        parts << QStringLiteral("mask:%1").arg(right);
    return parts.join(u'|');
}

// The order as "column[ desc]" joined by ", ": the sort columns, then the key.
QString orderOf(const Statement &statement)
{
    // Sort columns, then the key; a descending Jifen with key Auid gives "Jifen desc, Auid".
    QStringList out;
    for (const OrderColumn &c : statement.order().columns())
        out << (c.descending ? c.column + QStringLiteral(" desc") : c.column);
    return out.join(QStringLiteral(", "));
}

// The pointer is dereferenced as it comes, so only the type numbers this test uses (1, 5, 6) may
// be passed.
const StockDocumentType &kind(int type)
{
    return *stockDocumentType(type);
}

} // namespace

class TstBackOfficeLists : public QObject
{
    Q_OBJECT

private slots:
    void declaresItsList_data();
    void declaresItsList();
    void masksEachColumnUntilItsRightIsGiven_data();
    void masksEachColumnUntilItsRightIsGiven();
};

// Each row holds a declaration, its caption, its opening right (0 when none is needed), its
// columns and its order.
void TstBackOfficeLists::declaresItsList_data()
{
    QTest::addColumn<ListDeclaration>("list");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("right");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("order");

    // Only the cost column is bound to a right; the category and the second unit fields appear in
    // exports alone.
    QTest::newRow("goods") << GoodsList::list() << "Item(Goods)" << Right::Items
                           << QStringList{col("barcode", "Barcode/SKU"),
                                          col("goodsname", "Description"),
                                          col("guige", "Spec"),
                                          col("unit", "Size"),
                                          col("INprice", "Cost Price", "#.00", "",
                                              Right::GoodsCostColumn, 0, "R"),
                                          col("price", "Selling price", "#.00", "", 0, 0, "R"),
                                          col("Tprice", "Special Price", "#.00", "", 0, 0, "R"),
                                          col("Cprice", "Promotion Price", "#.00", "", 0, 0, "R"),
                                          col("Mprice", "Member Price", "#.00", "", 0, 0, "R"),
                                          col("pifajia", "Wholesale Price", "#.00", "", 0, 0, "R"),
                                          col("number", "Base Stock"),
                                          col("ProKindId", "Categories", "", "", 0, 0, "X"),
                                          col("beilv", "UnitRate", "", "", 0, 0, "X"),
                                          col("unit2", "Second Unit", "", "", 0, 0, "X"),
                                          col("shangxian", "Max Stock Warning"),
                                          col("xiaxian", "Min Stock Warning")}
                           << "barcode, id";
    // The label list needs no right to open.
    QTest::newRow("label goods") << GoodsList::labelList() << "Print Barcode" << 0
                                 << QStringList{col("barcode", "Barcode"),
                                                col("goodsname", "Description"),
                                                col("guige", "Spec"),
                                                col("unit", "Size"),
                                                col("price", "Price", "0.00", "", 0, 0, "R"),
                                                col("Mprice", "VIP Price")}
                                 << "barcode, id";
    // The unit list's order ends in UnitNO alone, with no further key.
    QTest::newRow("units") << Units::list() << "Package unit" << Right::PackageUnit
                           << QStringList{col("UnitNO", "NO"),
                                          col("UnitName", "UnitName", "", "", 0, 160)}
                           << "UnitNO";
    // Shared by both member rows: list(true) must declare the same columns and order as list().
    const QStringList members{col("CtMemberNO", "MemberNo.", "", "", 0, 120),
                              col("CtName", "MemberName", "", "", 0, 120),
                              col("CtSex", "Sex", "", "", 0, 60),
                              col("CtAge", "Birthday", "", "", 0, 90),
                              col("CtHomeAddr", "HomeAddr", "", "", 0, 200),
                              col("CtTel", "Tel", "", "", 0, 100),
                              col("LevelName", "Level", "", "", 0, 120),
                              col("ActiveText", "Active", "", "", 0, 50),
                              col("CtMemo", "Comments", "", "", 0, 200)};
    QTest::newRow("members") << Members::list() << "Member" << Right::AddClients << members
                             << "CtMemberNO, Auid";
    QTest::newRow("members without birthday")
        << Members::list(true) << "Member" << Right::AddClients << members << "CtMemberNO, Auid";
    // The amounts of the member prices sit on the left.
    QTest::newRow("member prices")
        << MemberPrices::list(2) << "Member Price and Other Price" << Right::Promotion
        << QStringList{col("Barcode", "Barcode", "", "", 0, 130),
                       col("ProductName", "Description", "", "", 0, 200),
                       col("Unit", "Unit", "", "", 0, 60),
                       col("InPrice", "Cost price", "0.00", "", Right::GoodsCostColumn),
                       col("SalePrice", "Retail Price", "0.00"),
                       col("Tprice", "Mprice", "0.00"),
                       col("BeginDate", "Start Date", "", "", 0, 90),
                       col("EndDate", "End Date", "", "", 0, 90),
                       col("Ctmemo", "Comments", "", "", 0, 200)}
        << "Auid";
    // Ranking by Jifen descending; equal totals fall back to Auid.
    QTest::newRow("member ranking")
        << Points::rankingList() << "Member sorting" << Right::PointSorting
        << QStringList{col("CtMemberNO", "MemberNo.", "", "", 0, 120),
                       col("CtName", "MemberName", "", "", 0, 160),
                       col("Jifen", "SaleSum", "$#.00", "", 0, 0, "R")}
        << "Jifen desc, Auid";
    // Sheets are ordered by PanId only.
    QTest::newRow("stocktake sheets")
        << Stocktake::sheetList() << "Stock Qty Adjustments" << Right::StockAdjustments
        << QStringList{col("Pan_date", "Date"), col("Pan_SN", "No."),
                       col("Memo", "Comments", "", "", 0, 240)}
        << "PanId";
    QTest::newRow("stock levels")
        << StockLevels::list() << "Stock Levels" << Right::StockLevels
        << QStringList{col("Barcode", "Barcode"),
                       col("goodsname", "Description"),
                       col("unit", "Spec"),
                       col("Qty", "Quantity", "#.00", "sum", 0, 0, "R"),
                       col("InPrice", "Cost Price", "", "", Right::StockCostColumn),
                       col("Amt", "Total", "#.00", "sum", Right::StockTotalColumn, 0, "R"),
                       col("Price", "Retail Price"),
                       col("Amt1", "Retail Total", "#.00", "sum", 0, 0, "R")}
        << "Barcode, id";
    // The ledger's order ends in part, dt, rid rather than an id.
    QTest::newRow("stock ledger") << StockLevels::ledgerList("A") << "Inventory detail" << 0
                                  << QStringList{col("goodsname", "Produce name"),
                                                 col("barcode", "Barcode"),
                                                 col("unit", "Unit"),
                                                 col("dt", "Date"),
                                                 col("mType", "Type"),
                                                 col("Number", "Quantity", "0.00", "sum", 0, 0,
                                                     "R")}
                                  << "part, dt, rid";
    // The alert list needs no right, and its order ends in barcode, goodsname, unit with no id.
    QTest::newRow("stock alert") << StockAlert::list()
                                 << "Inventory Alert(if range out,It want to Warning)" << 0
                                 << QStringList{col("barcode", "Barcode"),
                                                col("goodsname", "Descrption"),
                                                col("unit", "Unit"),
                                                col("Shangxian", "Max limit"),
                                                col("xiaXian", "Min limit"),
                                                col("Qty", "Quantity"),
                                                col("Price", "Retail price", "$#.00", "", 0, 0,
                                                    "R")}
                                 << "barcode, goodsname, unit";
    // Replenishment sorts on Qty ascending first; cost and total each need their own right.
    QTest::newRow("replenishment")
        << Replenishment::list() << "Consult Stock Order" << Right::ConsultPurchase
        << QStringList{col("Barcode", "Barcode"),
                       col("goodsname", "Description"),
                       col("unit", "Unit"),
                       col("Qty", "Quantity", "0.00", "sum", 0, 0, "R"),
                       col("InPrice", "Cost Price", "$#.00", "", Right::ReplenishmentCost, 0, "R"),
                       col("Amt", "Total", "$#.00", "sum", Right::ReplenishmentTotal, 0, "R"),
                       col("Price", "Retail Price", "$#.00", "", 0, 0, "R"),
                       col("Amt1", "Retail total", "$#.00", "sum", 0, 0, "R")}
        << "Qty, Barcode, goodsname, unit";
    // Mirrors kListOrder in suppliers.cpp, each column 100 wide; a change to either order must
    // reach the other.
    QStringList suppliers;
    for (const auto &[field, title] : std::initializer_list<std::pair<const char *, const char *>>{
             {"allName", "SupplierName"},
             {"lianxiren", "Contact person"},
             {"tel", "TEL"},
             {"dezhi", "Addr"},
             {"movetel", "Mobile Phone"},
             {"fax", "FAX"},
             {"kaihuyinheng", "Visa From"},
             {"youbian", "Zip"},
             {"yinhuegzhanghao", "Visa"},
             {"suihao", "TaxNO"},
             {"Email", "Email"},
             {"wangzhi", "Company URL"},
             {"beizhu", "Comments"}})
        suppliers << col(field, QString::fromLatin1(title), "", "", 0, 100);
    QTest::newRow("suppliers") << Suppliers::list() << "Suppliers" << Right::Suppliers << suppliers
                               << "auid";
    QTest::newRow("purchase orders")
        << StockDocuments::documentList(1) << "Purchase List" << Right::PurchaseOrder
        << QStringList{col("Pan_date", "Date", "", "", 0, 100),
                       col("Pan_sn", "OrderNo.", "", "", 0, 100),
                       col("SuppName", "Supplier", "", "", 0, 160),
                       col("Memo", "Comments", "", "", 0, 240)}
        << "Inpid";
    // For wholesale the supplier column is export only, and the captions name a sale.
    QTest::newRow("wholesale documents")
        << StockDocuments::documentList(6) << "Wholesale List" << Right::CategoryAndWholesale
        << QStringList{col("Pan_date", "Sale date", "", "", 0, 100),
                       col("Pan_sn", "SaleNo.", "", "", 0, 100),
                       col("SuppName", "Supplier", "", "", 0, 160, "X"),
                       col("Memo", "Comments", "", "", 0, 240)}
        << "Inpid";
    // Purchase lines bind cost and total to Document1 rights; the wholesale lines below bind
    // neither.
    QTest::newRow("purchase order lines")
        << StockDocuments::lineList(kind(1), 7) << "Order detail" << 0
        << QStringList{col("barcode", "Barcode", "", "", 0, 120),
                       col("goodsname", "Description", "", "", 0, 180),
                       col("unit", "Spec"),
                       col("INprice", "Cost", "#.00", "sum", Right::Document1Cost, 0, "R"),
                       col("InNumber", "Quantity", "", "", 0, 0, "R"),
                       col("Amt", "Total", "#.00", "sum", Right::Document1Total, 0, "R"),
                       col("Memo", "Remark")}
        << "SalveID";
    QTest::newRow("wholesale lines")
        << StockDocuments::lineList(kind(6), 7) << "Wholesale detail" << 0
        << QStringList{col("barcode", "Barcode", "", "", 0, 120),
                       col("goodsname", "Description", "", "", 0, 180),
                       col("unit", "Spec"),
                       col("INprice", "Price", "#.00", "sum", 0, 0, "R"),
                       col("InNumber", "Quantity", "", "", 0, 0, "R"),
                       col("Amt", "Total", "#.00", "sum", 0, 0, "R"),
                       col("Memo", "Remark")}
        << "SalveID";
    // The report orders by document head, then by line.
    QTest::newRow("wholesale line report")
        << DocumentLineReport::list(6) << "Sales detail Report" << Right::WholesaleReport
        << QStringList{col("Pan_date", "Date"),
                       col("Pan_sn", "OrderNo."),
                       col("barcode", "Barcode"),
                       col("goodsname", "Description"),
                       col("unit", "Uint"),
                       col("INprice", "Cost Price", "#.00", "", 0, 0, "R"),
                       col("InNumber", "Quantity", "", "sum", 0, 0, "R"),
                       col("jine", "Total", "#.00", "sum", 0, 0, "R"),
                       col("Memo", "Comments")}
        << "Inpid, SalveID";
}

// A declaration must pass its own check and carry a name before any part is compared.
void TstBackOfficeLists::declaresItsList()
{
    QFETCH(ListDeclaration, list);
    QFETCH(QString, caption);
    QFETCH(int, right);
    QFETCH(QStringList, columns);
    QFETCH(QString, order);
    QVERIFY_OK(list.check());
    QVERIFY(!list.name.isEmpty());
    QCOMPARE(list.caption, caption);
    QCOMPARE(list.right, right);
    QCOMPARE(describedColumns(list.columns), columns);
    QCOMPARE(orderOf(list.statement), order);
}

// Only lists that bind at least one column to a right, each run on every engine the test database
// offers, named by engine and list.
void TstBackOfficeLists::masksEachColumnUntilItsRightIsGiven_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<ListDeclaration>("list");
    const QList<QPair<const char *, ListDeclaration>> lists{
        {"goods", GoodsList::list()},
        {"member prices", MemberPrices::list()},
        {"stock levels", StockLevels::list()},
        {"replenishment", Replenishment::list()},
        {"purchase order lines", StockDocuments::lineList(kind(1))},
        {"return purchase lines", StockDocuments::lineList(kind(5))},
    };
    for (const QString &engine : TestDatabase::engines()) {
        for (const auto &[name, list] : lists)
            QTest::newRow(qPrintable(engine + QLatin1Char(' ') + QLatin1String(name)))
                << engine << list;
    }
}

void TstBackOfficeLists::masksEachColumnUntilItsRightIsGiven()
{
    QFETCH(QString, engine);
    QFETCH(ListDeclaration, list);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    // User "9" is made with no rights; user "1" is the administrator in the checks below.
    const QString user = QStringLiteral("9");
    QVERIFY_OK(CatalogueBuilder(t.db()).user(user));
    // Counts the masked columns, so a list declaring none fails at the end instead of passing with
    // nothing checked.
    int rights = 0;
    for (const GridColumn &c : list.columns) {
        if (c.maskRight == 0)
            continue;
        ++rights;
        // maskedFor() gives one entry per column in list order, so the index found in list.columns
        // also indexes its result.
        const int at = columnByField(list.columns, c.field);
        QVERIFY2(maskedFor(t.db(), user, list.columns).at(at).masked, qPrintable(c.field));
        // The administrator sees everything.
        QVERIFY(!maskedFor(t.db(), QStringLiteral("1"), list.columns).at(at).masked);
        // Grants add up across the loop: each later column is checked with the earlier rights
        // already given, so its first check also proves no other column's right unmasks it.
        QVERIFY_OK(grant(t.db(), user, c.maskRight));
        QVERIFY2(!maskedFor(t.db(), user, list.columns).at(at).masked, qPrintable(c.field));
    }
    // A row whose list has no masked column would otherwise pass vacuously.
    QVERIFY(rights > 0);
    // Every column shows now; none was masked by another's right.
    for (const GridColumn &c : maskedFor(t.db(), user, list.columns))
        QVERIFY2(!c.masked, qPrintable(c.field));
}

// Runs the tests with a core application only; no widget is created.
QTEST_GUILESS_MAIN(TstBackOfficeLists)
#include "tst_backofficelists.moc"
