/*
 * Builds the read-only statements and list declarations behind the stock window, the stock ledger
 * of one barcode, the stock alert and the replenishment list. Each public function starts from a
 * named SQL text, may narrow it by a category prefix through withPrefix, and fixes its sort order
 * through Statement::ordered. The list declarations pair these statements with their columns,
 * number formats, footer sums and the rights that mask cost and total. The ledger is assembled at
 * run time from the stock document table, so a change to the kinds changes its parts and signs.
 */
#include "backoffice/stocklevels.h"

#include "backoffice/stockdocumenttypes.h"
#include "core/db/sql.h"
#include "core/programfolder.h"

namespace {

// Rows of the pseudo item "0x00" are dropped here. Amt is the quantity times the cost price, and
// Amt1 the quantity times the retail price.
constexpr SqlStatement kStockRows{"stock_window_rows",
                                  R"(SELECT b.barcode AS Barcode, b.goodsname AS goodsname,
    b.unit AS unit, t.Qty AS Qty, b.INprice AS InPrice, t.Qty * b.INprice AS Amt,
    b.price AS Price, t.Qty * b.price AS Amt1, b.id AS id
    FROM tmp2 t JOIN base_table b ON b.barcode = t.barcode
    WHERE b.barcode <> '0x00')"};

// Each table is read once, through its barcode index alone: the sales and the posted document
// lines give the part of each row (a return, a document's type) from the row itself, as a part
// per type would read the item's lines and every header of its type once per type. The item's
// name and unit are read once for the whole ledger (of the first item with the barcode, as the
// rest of the back office does), so an item listed twice does not repeat every movement. The
// opening stock is one row per item with the barcode. %1 in kLedger are the parts joined.
constexpr auto kLedgerBase = R"(SELECT 0 AS part, b.goodsname AS goodsname,
    b.barcode AS barcode, b.unit AS unit, CAST(:dt0 AS VARCHAR(30)) AS dt,
    CAST(:t0 AS VARCHAR(40)) AS mType, b.number AS Number, b.id AS rid
    FROM base_table b WHERE b.barcode = :b0)";

// %1 the part of a sale, %2 of a return; %3 the memo of a return.
constexpr auto kLedgerSales = R"(SELECT CASE WHEN s.Memo = '%3' THEN %2 ELSE %1 END, NULL,
    s.barcode, NULL, CAST(s.saledate AS VARCHAR(30)),
    CASE WHEN s.Memo = '%3' THEN CAST(:t%2 AS VARCHAR(40)) ELSE CAST(:t%1 AS VARCHAR(40)) END,
    -s.number, s.id
    FROM sale_table s WHERE s.barcode = :b%1)";

// %1 the part by type, %2 the type text by type, %3 the quantity signed by type, %4 the part
// whose barcode it binds, %5 the types.
constexpr auto kLedgerDocuments = R"(SELECT CASE h.Jinhuo %1 END, NULL, l.barcode, NULL,
    CAST(h.Pan_date AS VARCHAR(30)), CASE h.Jinhuo %2 END, %3, l.SalveID
    FROM InProduct_Salve l JOIN InProduct h ON h.Inpid = l.InPid
    WHERE l.barcode = :b%4 AND h.Jinhuo IN (%5) AND h.Out_Sign = '*')";

// Stocktake lines count with their stored difference, and only on posted sheets (Out_Sign '*'),
// like document lines.
constexpr auto kLedgerStocktakes = R"(SELECT %1, NULL, l.barcode, NULL,
    CAST(m.Pan_date AS VARCHAR(30)), CAST(:t%1 AS VARCHAR(40)), l.Diff_Number, l.PanSalveID
    FROM PAN_salve l JOIN PAN_MAIN m ON m.PanId = l.PanID
    WHERE l.barcode = :b%1 AND m.Out_Sign = '*')";

// The CROSS JOIN with the first item by id supplies the name and unit to every part that selects
// NULL for them. If no item has the barcode, that subquery is empty, and so is the whole ledger,
// movements included.
constexpr SqlStatement kLedger{"stock_ledger", R"(SELECT ledger.part AS part,
    COALESCE(ledger.goodsname, item.goodsname) AS goodsname, ledger.barcode AS barcode,
    COALESCE(ledger.unit, item.unit) AS unit, ledger.dt AS dt, ledger.mType AS mType,
    ledger.Number AS Number, ledger.rid AS rid
    FROM (%1) ledger
    CROSS JOIN (SELECT goodsname, unit FROM base_table WHERE barcode = :bi
                ORDER BY id LIMIT 1) item)"};

// The memo that sends a sale line to the return part; any other memo, and a NULL one, leaves it a
// sale.
constexpr auto kSaleReturn = "SaleReturn";

constexpr SqlStatement kAlertRows{"stock_alert_rows",
                                  R"(SELECT * FROM Stockwarning ORDER BY barcode)"};
constexpr SqlStatement kStockInfoByQty{"replenishment_all",
                                       R"(SELECT * FROM StockInfo ORDER BY Qty)"};
constexpr SqlStatement kStockOfSupplier{"replenishment_supplier",
                                        R"(SELECT * FROM StockSup WHERE allname = :name
    ORDER BY Barcode)"};
constexpr SqlStatement kSupplierNames{"replenishment_suppliers",
                                      R"(SELECT allName FROM suppliers ORDER BY auid)"};

// Codes as an index range: exactly what begins with `prefix` ("%" and "_" as typed).
Statement withPrefix(const Statement &statement, const QString &column, const QString &prefix)
{
    // The upper bound is exclusive, so the two bounds together hold exactly the values that begin
    // with the prefix. When prefixSuccessor gives a null string, only the lower bound applies.
    const QString after = Sql::prefixSuccessor(prefix);
    if (after.isNull())
        return statement.withCondition(column + QStringLiteral(" >= :prefix"),
                                       {{QStringLiteral(":prefix"), prefix}});
    return statement.withCondition(
        column + QStringLiteral(" >= :prefix AND ") + column + QStringLiteral(" < :after"),
        {{QStringLiteral(":prefix"), prefix}, {QStringLiteral(":after"), after}});
}

// The stock views give an item's barcode, not its id: items that share a barcode are told apart
// by their name and unit after it.
QList<OrderColumn> viewOrder(QList<OrderColumn> order, const QString &barcode)
{
    // The caller's columns come first; barcode, then name, then unit only break ties among them.
    order << OrderColumn{barcode} << OrderColumn{QStringLiteral("goodsname"), false, true}
          << OrderColumn{QStringLiteral("unit"), false, true};
    return order;
}

bool wholeCatalogue(const QString &kindId)
{
    // An empty id and "1" both mean no narrowing, with "1" taken as the root category.
    return kindId.isEmpty() || kindId == QLatin1String("1");
}

} // namespace

namespace StockLevels {

Statement rows(const QString &kindId)
{
    const QList<OrderColumn> order{{QStringLiteral("Barcode")}};
    const Statement all(kStockRows);
    if (wholeCatalogue(kindId))
        return all.ordered(order, {QStringLiteral("id")});
    // The narrowed statement gets a name of its own over the same text, and its condition applies
    // to b.ProKindId, the item's category id.
    return withPrefix(Statement("stock_window_category", all.text()), QStringLiteral("b.ProKindId"),
                      kindId)
        .ordered(order, {QStringLiteral("id")});
}

ListDeclaration list()
{
    // Cost and total are masked by StockLevels::costRight and totalRight, not by any document
    // kind's rights; the quantity and both totals carry a footer sum.
    return {"stock levels",
            QStringLiteral("Stock Levels"),
            Right::StockLevels,
            rows(),
            {
                Column("Barcode", "Barcode"),
                Column("goodsname", "Description"),
                Column("unit", "Spec"),
                Column("Qty", "Quantity").format("#.00").sum(),
                Column("InPrice", "Cost Price").maskedWithout(costRight),
                Column("Amt", "Total").format("#.00").sum().maskedWithout(totalRight),
                Column("Price", "Retail Price"),
                Column("Amt1", "Retail Total").format("#.00").sum(),
            }};
}

QString printTemplate()
{
    return programFile(QStringLiteral("pandiandan.html"));
}

Statement ledger(const QString &barcode)
{
    // Part 0 is the opening stock: each item with the barcode gives its number field, dated
    // 1900-01-01 and labelled Init Inventory.
    QStringList parts{QString::fromUtf8(kLedgerBase)};
    SqlValues values{{QStringLiteral(":dt0"), QStringLiteral("1900-01-01 00:00:00")},
                     {QStringLiteral(":t0"), QStringLiteral("Init Inventory")},
                     {QStringLiteral(":b0"), barcode}};
    // Each part binds its own :tN type text and, where it filters by barcode, its own :bN. The two
    // lambdas keep the placeholder names in step with the part numbers.
    const auto addType = [&](int part, const QString &typeText) {
        values << qMakePair(QStringLiteral(":t%1").arg(part), QVariant(typeText));
    };
    const auto addBarcode = [&](int part) {
        values << qMakePair(QStringLiteral(":b%1").arg(part), QVariant(barcode));
    };
    // A sale line without a memo is a sale like any other.
    parts << QString::fromUtf8(kLedgerSales).arg(1).arg(2).arg(QLatin1String(kSaleReturn));
    // The chained args fill %1, %2 and %3 in turn. Sales are part 1 and bind :t1 and :b1; returns
    // are part 2, bind only :t2 and share :b1.
    addType(1, QStringLiteral("Point Sales"));
    addType(2, QStringLiteral("Withdraw Sale"));
    addBarcode(1);
    // Parts 1 and 2 are taken, so the documents part is 3. The loop gives each of the nine kinds
    // part jinhuo + 2, for example kind 1 part 3 and kind 9 part 11, and the stocktakes then
    // become part 12.
    int part = 2;
    const int documents = part + 1;
    QString partByType;
    QString textByType;
    QStringList taking;
    QStringList types;
    for (const StockDocumentType &document : stockDocumentTypes()) {
        ++part;
        // One CASE arm per kind maps the header's Jinhuo to its part and to its ledger text, so
        // one scan of the document lines serves every kind.
        partByType += QStringLiteral("WHEN %1 THEN %2 ").arg(document.jinhuo).arg(part);
        textByType += QStringLiteral("WHEN %1 THEN CAST(:t%2 AS VARCHAR(40)) ")
                          .arg(document.jinhuo)
                          .arg(part);
        addType(part, document.ledgerText);
        types << QString::number(document.jinhuo);
        // A kind with a negative sign takes from stock; in the table these are kinds 2, 3, 5, 6
        // and 9.
        if (document.sign < 0)
            taking << QString::number(document.jinhuo);
    }
    // With no taking kinds the quantity is used as stored. Otherwise a kind 6 line of 4 counts as
    // -4, while a kind 1 line of 4 counts as +4.
    const QString quantity = taking.isEmpty() ? QStringLiteral("l.InNumber")
                                              : QStringLiteral("CASE WHEN h.Jinhuo IN (%1) THEN "
                                                               "-l.InNumber ELSE l.InNumber END")
                                                    .arg(taking.join(u','));
    // The single-call arg fills %1 to %5 at once; lines of every kind bind only :b3, the documents
    // part.
    parts << QString::fromUtf8(kLedgerDocuments)
                 .arg(partByType, textByType, quantity, QString::number(documents),
                      types.join(u','));
    addBarcode(documents);
    ++part;
    parts << QString::fromUtf8(kLedgerStocktakes).arg(part);
    addType(part, QStringLiteral("Take Inventory"));
    addBarcode(part);
    values << qMakePair(QStringLiteral(":bi"), QVariant(barcode));
    // Rows sort by part, then by date within it. Part with rid identifies a row, because each
    // part's rid comes from a single table's id.
    return Statement(kLedger.name,
                     kLedger.statement().arg(parts.join(QStringLiteral("\nUNION ALL\n"))), values)
        .ordered({{QStringLiteral("part")}, {QStringLiteral("dt"), false, true}},
                 {QStringLiteral("part"), QStringLiteral("rid")});
}

ListDeclaration ledgerList(const QString &barcode)
{
    // Right 0: the ledger list needs no right of its own.
    return {"stock ledger",
            QStringLiteral("Inventory detail"),
            0,
            ledger(barcode),
            {
                Column("goodsname", "Produce name"),
                Column("barcode", "Barcode"),
                Column("unit", "Unit"),
                Column("dt", "Date"),
                Column("mType", "Type"),
                Column("Number", "Quantity").format("0.00").sum(),
            }};
}

} // namespace StockLevels

namespace StockAlert {

Statement rows()
{
    // The alert sorts by barcode, then name and unit, with barcode passed as the key column.
    return Statement(kAlertRows)
        .ordered(viewOrder({}, QStringLiteral("barcode")), {QStringLiteral("barcode")});
}

Side sideOf(const QVariant &warnSide)
{
    // A positive WarnSide is Above. Zero, a negative value, a null and a non-numeric value all
    // read as Below, since toInt gives 0 for the last two.
    return warnSide.toInt() > 0 ? Side::Above : Side::Below;
}

ListDeclaration list()
{
    return {"stock alert",
            QStringLiteral("Inventory Alert(if range out,It want to Warning)"),
            0,
            rows(),
            {
                Column("barcode", "Barcode"),
                Column("goodsname", "Descrption"),
                Column("unit", "Unit"),
                Column("Shangxian", "Max limit"),
                Column("xiaXian", "Min limit"),
                Column("Qty", "Quantity"),
                Column("Price", "Retail price").format("$#.00"),
            }};
}

} // namespace StockAlert

namespace Replenishment {

QString allSuppliers()
{
    // The entry supplierChoices puts before the supplier names.
    return QStringLiteral("ALL");
}

Statement all()
{
    // Lowest quantity first; among equal quantities, barcode, name and unit decide.
    return Statement(kStockInfoByQty)
        .ordered(viewOrder({{QStringLiteral("Qty"), false, true}}, QStringLiteral("Barcode")),
                 {QStringLiteral("Barcode")});
}

Statement ofSupplier(const QString &name)
{
    // The supplier name is bound as :name against the view's allname column.
    return Statement(kStockOfSupplier, {{QStringLiteral(":name"), name}})
        .ordered(viewOrder({}, QStringLiteral("Barcode")), {QStringLiteral("Barcode")});
}

Statement ofCategory(const QString &kindId)
{
    if (wholeCatalogue(kindId))
        return all();
    // Narrows the StockInfo view by its ProKindId prefix under a name of its own, and keeps the
    // same order as all().
    return withPrefix(Statement("replenishment_category", kStockInfoByQty.statement()),
                      QStringLiteral("ProKindId"), kindId)
        .ordered(viewOrder({{QStringLiteral("Qty"), false, true}}, QStringLiteral("Barcode")),
                 {QStringLiteral("Barcode")});
}

Result<QStringList> supplierChoices(const QSqlDatabase &db)
{
    // A failed read fails the whole call, rather than offering "ALL" alone.
    auto names = Sql::rows(db, kSupplierNames);
    if (!names.ok())
        return fail(names);
    QStringList choices{allSuppliers()};
    for (const QVariantList &row : names.value())
        choices << row.value(0).toString();
    return choices;
}

ListDeclaration list()
{
    return {"replenishment",
            QStringLiteral("Consult Stock Order"),
            Right::ConsultPurchase,
            all(),
            {
                Column("Barcode", "Barcode"),
                Column("goodsname", "Description"),
                Column("unit", "Unit"),
                Column("Qty", "Quantity").format("0.00").sum(),
                Column("InPrice", "Cost Price").format("$#.00").maskedWithout(costRight),
                Column("Amt", "Total").format("$#.00").sum().maskedWithout(totalRight),
                Column("Price", "Retail Price").format("$#.00"),
                Column("Amt1", "Retail total").format("$#.00").sum(),
            }};
}

QStringList shortPrintHides()
{
    // The total at cost and both retail columns of the replenishment list.
    return {QStringLiteral("Amt"), QStringLiteral("Price"), QStringLiteral("Amt1")};
}

} // namespace Replenishment
