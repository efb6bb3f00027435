/*
 * Pins every report's declaration to literal expectations. declaration_data writes out, per
 * report, the expected caption, right, described columns and order key, and declaration compares
 * the built ListDeclaration with them after its own check() succeeds. saleLineTable checks the
 * sale-line family from the other side: each row of SaleLineReports::declarations() must agree
 * with the per-report accessor functions, and no two rows may share a name.
 */
#include "core/grid/listdeclaration.h"
#include "core/rights.h"
#include "core/tests/support/columns.h"
#include "core/tests/support/verify.h"
#include "reports/categoryreports.h"
#include "reports/salechart.h"
#include "reports/salelinereports.h"
#include "reports/salelines.h"
#include "reports/salesummary.h"
#include "reports/shiftreports.h"
#include "reports/supplierreports.h"

#include <QTest>

// Registers ListDeclaration with Qt's metatype system, which QTest::addColumn and QFETCH need in
// order to carry it as a data column.
Q_DECLARE_METATYPE(ListDeclaration)

namespace {

// The values are streamed in the order the columns are added in declaration_data; a different
// order would fetch the wrong types.
void addRow(const char *name, const ListDeclaration &list, const char *caption, int right,
            const QStringList &columns, const QStringList &key)
{
    QTest::newRow(name) << list << QString::fromLatin1(caption) << right << columns << key;
}

} // namespace

class TstReportDeclarations : public QObject
{
    Q_OBJECT

private slots:
    void declaration_data();
    void declaration();
    void saleLineTable();
};

// Every report's declaration as its window, export and print read it, written out here so that a
// change of a caption, title, width, format or footer shows as a failing row.
void TstReportDeclarations::declaration_data()
{
    // Each expected column string is one column as describedColumns writes it, pipe-separated with
    // blank parts left empty, for example "allprice|Total|#.00|60|sum|right".
    QTest::addColumn<ListDeclaration>("list");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("right");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("key");
    // Most lists end their order with the single key column "id".
    const QStringList id{QStringLiteral("id")};
    using R = SaleLineReport;

    addRow("sale lines: income", SaleLineReports::declaration(R::Income).list, "POS income summary",
           Right::IncomeSummary,
           {"saledate|Sale Date||80|text:??", "barcode|Barcode||150|",
            "goodsname|Description||150|", "number|Quantity||50|",
            "INprice|Cost Price|#.00|70||right", "saleprice|Retail Price|#.00|80||right",
            "allprice|Total|#.00|60|sum|right", "Gain|Profit|#.00|60|sum|right",
            "SaleSeries|SaleNo.||120|", "Memo|Comments||100|"},
           id);
    addRow("sale lines: cashier", SaleLineReports::declaration(R::Cashier).list, "Cashier summary",
           Right::CashierSales,
           {"saledate|Sale Date||80|text:", "barcode|Barcode||150|", "goodsname|Description||150|",
            "number|Quantity||60|sum", "saleprice|Retail Price|#.00|80||right",
            "allprice|SubTotal|#.00|60|sum|right", "userName|Cashier||100|",
            "SaleSeries|SaleNo.||120|", "Memo|Comments||100|"},
           id);
    addRow("sale lines: returns", SaleLineReports::declaration(R::Returns).list, "POS return",
           Right::ReturnReport,
           {"saledate|Date||80|text:??", "barcode|Barcode||150|", "goodsname|Description||150|",
            "number|Quantity||50|", "ReturnPrice|Retail Price|#.00|80||right",
            "allprice|SubTotal|#.00|60|sum|right", "userName|Operator||100|",
            "jinshouren|Salesperson||80|", "SaleSeries|SaleNo.||120|", "Memo|Comments||100|"},
           id);
    addRow("sale lines: salesperson", SaleLineReports::declaration(R::Salesperson).list,
           "Salesman summary", Right::StaffSales,
           {"saledate|Sale Date||80|text:", "barcode|Barcode||150|", "goodsname|Description||150|",
            "number|Quantity||70|sum", "saleprice|Retail Price|#.00|90||right",
            "Amt|Total|#.00|60|sum|right", "zhekou|Discount Money|#.00|80|sum|right",
            "allprice|DisCout Total|#.00|80|sum|right", "jinshouren|SalePreson||100|",
            "SaleSeries|SaleNo.||112|", "Memo|Comments||100|"},
           id);
    addRow("sale lines: payment type", SaleLineReports::declaration(R::PaymentType).list,
           "Payable  summary", Right::StaffSales,
           {"saledate|SaleDate||80|text:", "barcode|Barcode||150|", "goodsname|Description||150|",
            "number|Quantity||65|sum", "saleprice|Retail Price|#.00|90||right",
            "Amt|Total|#.00|60|sum|right", "zhekou|Discount Money|#.00|80|sum|right",
            "allprice|DisCount Total|#.00|80|sum|right", "CashTypeName|Payment Type||100|",
            "SaleSeries|SaleNo.||112|", "Memo|Comments||100|"},
           id);
    addRow("sale lines: member", SaleLineReports::declaration(R::MemberSales).list,
           "Sale Member totail", Right::MemberDetail,
           {"saledate|SaleDate||80|text:??", "barcode|Barcode||150|", "goodsname|Description||150|",
            "number|Qty||50|", "saleprice|RetailPrice|$#.00|80||right",
            "allprice|Totail|$#.00|60|sum|right", "CtName|Member||100|", "Memo|Remark||100|"},
           id);

    addRow("sale summary: daily", saleSummaryList(SummaryKind::Daily), "POS daily summary",
           Right::DailySummary,
           {"barcode|Barcode||160|", "goodsname|Description||250|",
            "salenumber|Quantity||80||right", "SaleCount|SubTotal|#.00|64|sum|right",
            "SaleTax|SaleTax||70|sum|right"},
           {"barcode", "goodsname", "saledate"});
    addRow("sale summary: monthly", saleSummaryList(SummaryKind::Monthly), "POS monthly summary",
           Right::MonthlySummary,
           {"barcode|Barcode||160|", "goodsname|Description||250|",
            "salenumber|Quantity||80||right", "SaleCount|SubTotal|#.00|64|sum|right",
            "saleTax|saleTax||70|sum|right"},
           {"barcode", "goodsname"});
    addRow("sale summary: period", saleSummaryList(SummaryKind::Period), "POS sales summary",
           Right::SalesSummary,
           {"barcode|Barcode||160|", "goodsname|Description||160|",
            "salenumber|Quantity||80||right", "SaleCount|SubTotal|#.00|92|sum|right",
            "SaleTax|SaleTax||80|sum|right"},
           {"barcode", "goodsname"});

    // The line viewers and several detail lists expect right 0 here, compared as-is with
    // list.right.
    addRow("line viewer", saleLineList(), "Sals Detail", 0,
           {"saledate|Sale Date||80|", "SaleTime|SaleTime||80|", "barcode|Barcode||150|",
            "goodsname|Description||250|", "soldNumber|Quantity||60|sum|right",
            "saleprice|Price|#.00|80||right", "Amt|Total|#.00|60|sum|right",
            "Taxs|Taxs||64|sum|right", "zhekou|Discount|#.00|80|sum|right",
            "allprice|Acoumt|#.00|80|sum|right", "SaleSeries|SaleNo.||130|", "Memo|Comments||100|"},
           id);
    addRow("line viewer: by category", saleLineList(true), "Sales Details by Produces Report", 0,
           {"saledate|Sale Date||80|", "SaleTime|SaleTime||50|", "barcode|Barcode||120|",
            "goodsname|Description||220|", "soldNumber|Quantity||30|sum|right",
            "saleprice|Price|#.00|50||right", "Amt|Total|#.00|30|sum|right",
            "Taxs|Taxs||34|sum|right", "zhekou|Discount|#.00|50|sum|right",
            "allprice|Acoumt|#.00|50|sum|right", "SaleSeries|SaleNo.||130|", "Memo|Comments||100|",
            "Qty|Quantity||100||right"},
           id);

    // selfId is part of the expected column list with width 0 and the extra "export" part, and it
    // is also the order key.
    addRow("category: summary", CategoryReports::list(CategoryReport::Summary), "Category summary",
           Right::CategorySummary,
           {"NameInfo|Goods Categories||200|", "salenumber|Quantity||100|",
            "SaleCount|Sales Total|0.00|100|sum|right", "selfId|selfId||0||export"},
           {"selfId"});
    addRow("category: income", CategoryReports::list(CategoryReport::Income), "Category income",
           Right::CategoryIncome,
           {"NameInfo1|Categories||200|", "salenumber|Quantity||100|",
            "SaleCount|Sale Total|0.00|100|sum|right", "Liren|Profit|0.00|100|sum|right",
            "selfId|selfId||0||export"},
           {"selfId"});
    addRow("category: lines", CategoryReports::lineList(), "Sale Detail Income", 0,
           {"saledate|Date||80|text:??", "barcode|Barcode||150|", "goodsname|Description||150|",
            "number|Quantity||60|", "INprice|Cost Price|$0.00|80||right",
            "saleprice|Retail Price|$0.00|80||right", "allprice|Total|$#.00|80|sum|right",
            "Gain|Profit|$#.00|80|sum|right", "Memo|Remark||100|", "Qty|Stock Levels||80|"},
           id);

    addRow("supplier: purchases", SupplierReports::list(SupplierReport::Purchases),
           "Supplier summary", Right::SupplierPurchase,
           {"pan_date|Date||80|", "pan_sn|No.||100|", "barcode|Barcode||150|",
            "goodsname|Description||150|", "unit|Unit||60|text:Total",
            "Inprice|Cost Price|#.00|80||right", "InNumber|Quantity|#.00|80|sum|right",
            "xiaoji|Total|#.00|80|sum|right", "Memo|Comments||150|"},
           {"SalveID"});
    addRow("supplier: sales", SupplierReports::list(SupplierReport::Sales),
           "Sales Group By Company", Right::SupplierSale,
           {"Saledate|Sale Date||80|", "barcode|Barcode||150|", "goodsname|Description||150|",
            "unit|Unit||60|text:Total", "Inprice|Cost Price|#.00|80||right",
            "saleNumber|Quantity||70|sum", "saleprice|Retail Price|#.00|80||right",
            "salexiaoji|SubTotal|#.00|80|sum|right", "maoli|Profit|#.00|80||right",
            "maoliheji|Profit Total|#.00|80|sum|right", "Memo|Remark||100|"},
           {"id", "SalveID"});

    addRow("shift: handovers", ShiftReports::handoverList(), "Cashier Report Query",
           Right::CashierReportQuery,
           {"mData|Date||80|", "Danhao|No.||120|", "UserName|Cashier||100|",
            "xiaoshouNum|Sales Qty||70|", "xiaoshouAmt|Sale Total|#.00|80|sum|right",
            "tuihuoNum|Return Qty||70|", "tuihuoAmt|Return Total|#.00|80|sum|right",
            "daoban|Work Section||150|", "ZongAmt|Total|#.00|80|sum|right", "mMemo|Comments||150|"},
           {"Danhao", "Sale_StId"});
    addRow("shift: lines", ShiftReports::lineList(), "Sales Detail", 0,
           {"saledate|SaleDate||80|", "barcode|Barcode||150|", "goodsname|Produce name||150|",
            "number|Quantity||70|", "saleprice|Retail Price||80|",
            "allprice|Total|#.00|80|sum|right", "Memo|Remark||100|"},
           id);

    // The chart lists expect widths of 0 and a blank heading on salenumber; only the exact strings
    // matter to the comparison.
    addRow("chart: sales", SaleChart::itemsList(false), "Chart of Sales Report", 0,
           {"goodsname|X- Produce name||0|", "salenumber|||0|"}, {"barcode", "goodsname"});
    addRow("chart: returns", SaleChart::itemsList(true), "Chart of Sales Refund Report", 0,
           {"goodsname|X- Produce name||0|", "salenumber|||0|"}, {"barcode", "goodsname"});
    addRow("chart: one item by day", SaleChart::dailyList(), "Chart of Sales By Produce", 0,
           {"saledate|X- DateTime||0|", "salenumber|||0|"}, {"saledate", "goodsname"});
}

void TstReportDeclarations::declaration()
{
    QFETCH(ListDeclaration, list);
    QFETCH(QString, caption);
    QFETCH(int, right);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, key);
    // check() runs first, so a declaration that is invalid in itself fails before its individual
    // fields are compared.
    QVERIFY_OK(list.check());
    QVERIFY(!list.name.isEmpty());
    QCOMPARE(list.caption, caption);
    QCOMPARE(list.right, right);
    QCOMPARE(describedColumns(list.columns), columns);
    // The order ends in the key, so rows that tie on every sort column still keep one place.
    QCOMPARE(list.statement.order().key, key);
    // The order may hold sort columns ahead of the key. For example, if the daily summary's order
    // had four columns, indices 1 to 3 would be compared with barcode, goodsname and saledate.
    const QList<OrderColumn> order = list.statement.order().columns();
    // This keeps the start index order.size() - key.size() from going negative.
    QVERIFY(order.size() >= key.size());
    QStringList last;
    for (qsizetype i = order.size() - key.size(); i < order.size(); ++i)
        last << order.at(i).column;
    QCOMPARE(last, key);
}

// The family is one table, in the enum's order, each row read by the functions the windows use.
void TstReportDeclarations::saleLineTable()
{
    // Declared as the table of the six sale-line reports.
    const auto &table = SaleLineReports::declarations();
    QCOMPARE(table.size(), 6);
    QStringList names;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const SaleLineReportDeclaration &row = table.at(i);
        // Each row's report value must equal its position, so indexing the table by the enum finds
        // that report's row.
        QCOMPARE(int(row.report), int(i));
        QCOMPARE(SaleLineReports::caption(row.report), row.list.caption);
        QCOMPARE(SaleLineReports::right(row.report), row.list.right);
        QCOMPARE(SaleLineReports::columns(row.report).size(), row.list.columns.size());
        // The accessors must return the same caption, right, column count and base statement text
        // that the row's list holds, so windows reading either one agree.
        QCOMPARE(SaleLineReports::base(row.report).text(), row.list.statement.text());
        // The statement's own name must match the list's name.
        QCOMPARE(QString::fromUtf8(row.list.statement.name()), row.list.name);
        names << row.list.name;
    }
    // If any name were repeated, removing duplicates would shorten the list below the table's
    // size.
    names.removeDuplicates();
    QCOMPARE(names.size(), table.size());
}

QTEST_GUILESS_MAIN(TstReportDeclarations)
#include "tst_reportdeclarations.moc"
