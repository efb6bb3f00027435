#pragma once

// What the goods list shows and does without its window: the statements of its views (the whole
// catalogue, a category's subtree, a barcode prefix, the popup filters), the concession pseudo
// item it keeps in the catalogue, the bulk category set and the delete. Beside the cost column's
// right the rights are the window's business; everything here runs on the connection the caller
// passes.

#include "core/db/sql.h"
#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One view of the list: a statement name for the statement cache, the condition on base_table
// (empty: every item) and its values. The list reads it in barcode order.
struct GoodsView
{
    const char *name = "goods_all";
    QString condition;
    SqlValues values;

    QString selectText() const;
    QString countText() const;
    // The view as the list's model reads it.
    // By barcode, then by id among items that share one.
    Statement statement() const
    {
        return Statement(name, selectText(), values)
            .ordered({{QStringLiteral("barcode"), false, true}}, {QStringLiteral("id")});
    }
};

// The catalogue's columns as the list reads them.
struct GoodsRow
{
    qlonglong id = 0;
    QString barcode;
    QString goodsname;
    QString ProKindId;
};

namespace GoodsList {

// The columns every view selects, in the list's order of fields.
QString columns();

// The id of the root category: every item lies below it.
inline QString rootKindId()
{
    return QStringLiteral("1");
}

// Appends the concession pseudo item "0x00" when the catalogue lacks it; an existing one stays.
Status ensurePseudoItem(const QSqlDatabase &db);

GoodsView all();
// The goods list over the whole catalogue; the cost is masked for a user who lacks its right,
// category, unit rate and second unit go to the export only.
ListDeclaration list();
// The goods the label printing picks from, over the whole catalogue.
ListDeclaration labelList();
// The goods of a category and its subtree (ids that begin with the category's id); the root,
// and no category at all, give the whole catalogue.
GoodsView ofCategory(const QString &kindId);
// The goods whose barcode begins with `prefix`, exactly (case and wildcard characters count as
// typed); an empty prefix gives the whole catalogue.
GoodsView withBarcodePrefix(const QString &prefix);

enum class Filter
{
    RetailPriceNull,
    CostPriceNull,
    WholesalePriceNull,
    MaxStockNull,
    MinStockNull,
    RetailBelowCost
};
GoodsView filtered(Filter filter);

// "F7-Find SKU": the prefix view, or the whole catalogue when no barcode begins with the text.
Result<GoodsView> findSku(const QSqlDatabase &db, const QString &prefix);

Result<int> count(const QSqlDatabase &db, const GoodsView &view);
// Every row of a view, for short lists and tests; the window reads through its lazy model.
Result<QList<GoodsRow>> rows(const QSqlDatabase &db, const GoodsView &view);

// Gives every item of `ids` the category, in one transaction; no ids change nothing.
Status setCategory(const QSqlDatabase &db, const QList<qlonglong> &ids, const QString &kindId);
// The category id in a caption of the "Category set to" menu: the text between the first "("
// and the first ")", hot-key marks removed; empty when the caption has none.
QString kindIdOfCaption(const QString &caption);
QString setOkText(const QString &caption);

// Deletes the items of `ids` with their extra barcodes, in one transaction. Their sale and
// document lines stay: they are the shop's history.
Status deleteGoods(const QSqlDatabase &db, const QList<qlonglong> &ids);
// The row (1-based) the cursor goes to after deleting `deleted` rows, the last selected of them
// at row `lastSelected`: that row less the number deleted when that is above 1, else row 1.
int rowAfterDelete(int lastSelected, int deleted);

inline QString deleteQuestion()
{
    return QStringLiteral("Are you sure want to delete\uFF1F");
}

} // namespace GoodsList
