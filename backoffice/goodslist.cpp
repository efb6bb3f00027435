/*
 * Builds the goods list's views as SQL over base_table and runs the list's commands on the
 * caller's connection. A GoodsView carries a statement-cache name, a condition and the values
 * bound to it. selectText and countText place that condition into the shared row and count
 * statements, and count and rows run them under the view's name. Category and barcode-prefix views
 * become a range on their column, and the filters use fixed conditions. The pseudo-item insert,
 * the bulk category set and the delete each run in one transaction.
 */
#include "backoffice/goodslist.h"

#include "core/db/transaction.h"
#include "core/goods/cataloguelock.h"
#include "core/rights.h"

#include <QSqlRecord>

namespace {

// Every view selects these twenty columns; rows() looks up id, barcode, goodsname and ProKindId by
// name, not by position.
constexpr auto kColumns =
    "id, barcode, goodsname, guige, unit, INprice, price, Tprice, Cprice, Mprice, pifajia, number, "
    "ProKindId, beilv, unit2, shangxian, xiaxian, Tax1, Tax2, Ypdm";
// A view's rows and their count: %1 the columns, then the view's WHERE clause or nothing. Each
// view runs them under its own name; these are the whole catalogue's.
constexpr SqlStatement kViewRows{"goods_all", "SELECT %1 FROM base_table%2 ORDER BY barcode, id"};
// %1 is the WHERE clause with its leading space, or nothing, so the text stays valid for the
// unfiltered view.
constexpr SqlStatement kViewCount{"count_goods_all", "SELECT count(*) FROM base_table%1"};

constexpr SqlStatement kPseudoItemExists{
    "pseudo_item_exists", "SELECT count(*) FROM base_table WHERE barcode = :barcode"};
// Only the barcode, names, units, category and guige are bound; INprice and number are fixed at 0
// and the five other price columns at 1.
constexpr SqlStatement kInsertPseudoItem{
    "insert_pseudo_item",
    "INSERT INTO base_table (barcode, goodsname, unit, beilv, unit2, number, INprice, price, "
    "Tprice, Cprice, Mprice, pifajia, ProKindId, guige, Ypdm, Tax1, Tax2) VALUES (:barcode, "
    ":goodsname, :unit, 1, :unit2, 0, 0, 1, 1, 1, 1, 1, :kind, :guige, 0, 0, 0)"};

constexpr SqlStatement kSetCategory{"goods_set_category",
                                    "UPDATE base_table SET ProKindId = :kind WHERE id = :id"};
constexpr SqlStatement kDeleteDetails{"goods_delete_details",
                                      "DELETE FROM BaseDetail WHERE Mid = :id"};
constexpr SqlStatement kDeleteItem{"goods_delete_item", "DELETE FROM base_table WHERE id = :id"};

// A prefix as an index range on a code column (C collation on PostgreSQL, binary on SQLite),
// which matches exactly what begins with the typed text, "%" and "_" included.
GoodsView prefixView(const char *name, const QString &column, const QString &prefix)
{
    // Together with prefix, after bounds a half-open range, prefix <= column < after, which holds
    // exactly the texts that begin with prefix.
    const QString after = Sql::prefixSuccessor(prefix);
    GoodsView view;
    view.name = name;
    // With no successor to form, only the lower bound remains, so the range is open above.
    if (after.isNull()) {
        view.condition = column + QStringLiteral(" >= :prefix");
        view.values = {{QStringLiteral(":prefix"), prefix}};
    } else {
        view.condition =
            column + QStringLiteral(" >= :prefix AND ") + column + QStringLiteral(" < :after");
        view.values = {{QStringLiteral(":prefix"), prefix}, {QStringLiteral(":after"), after}};
    }
    return view;
}

// The leading space lets the clause follow "base_table" directly in both statements.
QString whereClause(const QString &condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

// "&" marks a menu hot key in a caption: "&Fruit(101)" becomes "Fruit(101)".
QString removeHotKeys(const QString &caption)
{
    QString out = caption;
    return out.remove(u'&');
}

} // namespace

// %1 is the fixed column list and %2 the WHERE clause, which is empty for the whole catalogue.
QString GoodsView::selectText() const
{
    return kViewRows.statement().arg(QString::fromLatin1(kColumns), whereClause(condition));
}

QString GoodsView::countText() const
{
    return kViewCount.statement().arg(whereClause(condition));
}

namespace GoodsList {

QString columns()
{
    return QString::fromLatin1(kColumns);
}

Status ensurePseudoItem(const QSqlDatabase &db)
{
    // The count and the insert run in one transaction under the catalogue lock, so two writers
    // holding that lock cannot both find the pseudo item missing and both add it.
    Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    if (Status locked = LockCatalogue(db); !locked)
        return locked;
    const QString barcode = QStringLiteral("0x00");
    auto found = Sql::scalar(db, kPseudoItemExists, {{QStringLiteral(":barcode"), barcode}});
    if (!found.ok())
        return fail(found);
    // An existing pseudo item is left as it is; no commit follows.
    if (found.value().toInt() > 0)
        return {};
    auto inserted = Sql::run(db, kInsertPseudoItem,
                             {{QStringLiteral(":barcode"), barcode},
                              {QStringLiteral(":goodsname"), QStringLiteral("Rounding(Discount)")},
                              {QStringLiteral(":unit"), QStringLiteral("One")},
                              {QStringLiteral(":unit2"), QStringLiteral("One")},
                              {QStringLiteral(":kind"), rootKindId()},
                              {QStringLiteral(":guige"), barcode}});
    if (!inserted.ok())
        return fail(inserted);
    return transaction.commit();
}

GoodsView all()
{
    // Its name matches kViewRows and kViewCount, and with no condition it selects every row of
    // base_table.
    return GoodsView{"goods_all", {}, {}};
}

ListDeclaration list()
{
    // Only the goods list carries Right::Items; the label list passes 0 in that place.
    return {
        "goods",
        QStringLiteral("Item(Goods)"),
        Right::Items,
        all().statement(),
        {
            Column("barcode", "Barcode/SKU"),
            Column("goodsname", "Description"),
            Column("guige", "Spec"),
            Column("unit", "Size"),
            Column("INprice", "Cost Price").format("#.00").maskedWithout(Right::GoodsCostColumn),
            Column("price", "Selling price").format("#.00"),
            Column("Tprice", "Special Price").format("#.00"),
            Column("Cprice", "Promotion Price").format("#.00"),
            Column("Mprice", "Member Price").format("#.00"),
            Column("pifajia", "Wholesale Price").format("#.00"),
            Column("number", "Base Stock"),
            Column("ProKindId", "Categories").exportOnly(),
            Column("beilv", "UnitRate").exportOnly(),
            Column("unit2", "Second Unit").exportOnly(),
            Column("shangxian", "Max Stock Warning"),
            Column("xiaxian", "Min Stock Warning"),
        }};
}

ListDeclaration labelList()
{
    return {"label goods",
            QStringLiteral("Print Barcode"),
            0,
            all().statement(),
            {
                Column("barcode", "Barcode"),
                Column("goodsname", "Description"),
                Column("guige", "Spec"),
                Column("unit", "Size"),
                Column("price", "Price").format("0.00"),
                Column("Mprice", "VIP Price"),
            }};
}

GoodsView ofCategory(const QString &kindId)
{
    // Both cases take the unfiltered view instead of a range.
    if (kindId.isEmpty() || kindId == rootKindId())
        return all();
    // Child ids begin with their parent's id, so prefix 101 matches 101, 101001 and 101001001, the
    // whole subtree.
    return prefixView("goods_of_category", QStringLiteral("ProKindId"), kindId);
}

GoodsView withBarcodePrefix(const QString &prefix)
{
    if (prefix.isEmpty())
        return all();
    return prefixView("goods_of_barcode_prefix", QStringLiteral("barcode"), prefix);
}

GoodsView filtered(Filter filter)
{
    switch (filter) {
    case Filter::RetailPriceNull:
        // Zero and NULL both count as unset in this filter and the four after it.
        return {"goods_price_null", QStringLiteral("(price = 0 OR price IS NULL)"), {}};
    case Filter::CostPriceNull:
        return {"goods_cost_null", QStringLiteral("(INprice = 0 OR INprice IS NULL)"), {}};
    case Filter::WholesalePriceNull:
        return {"goods_wholesale_null", QStringLiteral("(pifajia = 0 OR pifajia IS NULL)"), {}};
    case Filter::MaxStockNull:
        return {"goods_max_null", QStringLiteral("(shangxian = 0 OR shangxian IS NULL)"), {}};
    case Filter::MinStockNull:
        return {"goods_min_null", QStringLiteral("(xiaxian = 0 OR xiaxian IS NULL)"), {}};
    case Filter::RetailBelowCost:
        // A row whose price or INprice is NULL fails the comparison, so it is not shown.
        return {"goods_below_cost", QStringLiteral("price < INprice"), {}};
    }
    // Reached only by a value outside the listed Filters, which then shows the whole catalogue.
    return all();
}

// Counts the prefix view first: a failed count fails, and zero matches fall back to the whole
// catalogue instead of an empty list.
Result<GoodsView> findSku(const QSqlDatabase &db, const QString &prefix)
{
    GoodsView view = withBarcodePrefix(prefix);
    auto found = count(db, view);
    if (!found.ok())
        return fail(found);
    if (found.value() == 0)
        return all();
    return view;
}

Result<int> count(const QSqlDatabase &db, const GoodsView &view)
{
    // Example: the view goods_all is counted under count_goods_all, the same name as kViewCount.
    const QByteArray name = QByteArrayLiteral("count_") + view.name;
    auto counted = Sql::scalar(db, name.constData(), view.countText(), view.values);
    if (!counted.ok())
        return fail(counted);
    return counted.value().toInt();
}

Result<QList<GoodsRow>> rows(const QSqlDatabase &db, const GoodsView &view)
{
    auto query = Sql::exec(db, view.name, view.selectText(), view.values);
    if (!query.ok())
        return fail(query);
    QSqlQuery &q = query.value();
    const QSqlRecord record = q.record();
    // The indexes are looked up once, before the loop; QSqlRecord::indexOf ignores case, so
    // "prokindid" finds the column however the driver spells it.
    const int id = record.indexOf(QStringLiteral("id"));
    const int barcode = record.indexOf(QStringLiteral("barcode"));
    const int name = record.indexOf(QStringLiteral("goodsname"));
    const int kind = record.indexOf(QStringLiteral("prokindid"));
    QList<GoodsRow> out;
    while (q.next())
        out.append({q.value(id).toLongLong(), q.value(barcode).toString(), q.value(name).toString(),
                    q.value(kind).toString()});
    return out;
}

Status setCategory(const QSqlDatabase &db, const QList<qlonglong> &ids, const QString &kindId)
{
    // With no ids the call succeeds without opening a transaction.
    if (ids.isEmpty())
        return {};
    Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    for (qlonglong id : ids) {
        auto set = Sql::run(db, kSetCategory,
                            {{QStringLiteral(":kind"), kindId}, {QStringLiteral(":id"), id}});
        // The first failed update returns at once, and the commit below is never reached.
        if (!set.ok())
            return fail(set);
    }
    return transaction.commit();
}

QString kindIdOfCaption(const QString &caption)
{
    const QString text = removeHotKeys(caption);
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    // Example: "&Fruit(101)" gives "101"; a caption without "(", or whose first ")" comes before
    // its first "(", gives an empty text.
    if (open < 0 || close <= open)
        return {};
    return text.mid(open + 1, close - open - 1);
}

QString setOkText(const QString &caption)
{
    // Example: "&Fruit(101)" gives "Set Ok Fruit(101)".
    return QStringLiteral("Set Ok ") + removeHotKeys(caption);
}

Status deleteGoods(const QSqlDatabase &db, const QList<qlonglong> &ids)
{
    Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    for (qlonglong id : ids) {
        const SqlValues values{{QStringLiteral(":id"), id}};
        // For each id, its BaseDetail rows are deleted before the item itself; any failure returns
        // before the commit.
        if (auto details = Sql::run(db, kDeleteDetails, values); !details.ok())
            return fail(details);
        if (auto item = Sql::run(db, kDeleteItem, values); !item.ok())
            return fail(item);
    }
    return transaction.commit();
}

int rowAfterDelete(int lastSelected, int deleted)
{
    // Example: row 5 after deleting 3 gives 2; row 3 after deleting 3 gives 0, so the cursor goes
    // to row 1.
    const int row = lastSelected - deleted;
    return row > 1 ? row : 1;
}

} // namespace GoodsList
