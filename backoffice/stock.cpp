/*
 * Rebuilds the stock figures of this connection. Each contribution to an item's quantity goes into
 * tmp1 as a signed number, then tmp2 receives one summed row per barcode. The document steps take
 * their kinds from the kind table, so the sign of a kind alone decides whether its documents add
 * or remove stock. RebuildStockTables() clears and refills both tables in one transaction, while
 * ClearStockTables() clears them without one.
 */
#include "backoffice/stock.h"

#include "backoffice/stockdocumenttypes.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QStringList>

namespace {

constexpr SqlStatement kClearTmp1{"stock.clear.tmp1", "DELETE FROM tmp1"};
constexpr SqlStatement kClearTmp2{"stock.clear.tmp2", "DELETE FROM tmp2"};
constexpr SqlStatement kBaseStock{"stock.base", "INSERT INTO tmp1 (barcode, number) "
                                                "SELECT barcode, number FROM base_table"};
constexpr SqlStatement kSales{"stock.sales", "INSERT INTO tmp1 (barcode, number) "
                                             "SELECT barcode, -number FROM sale_table"};
// The lines of the documents of the kinds %2 (numbers from the kind table), counted as %1.
constexpr SqlStatement kDocumentLines{
    "stock.documents",
    "INSERT INTO tmp1 (barcode, number) "
    "SELECT l.barcode, %1 FROM InProduct_Salve l JOIN InProduct h ON h.Inpid = l.InPid "
    "WHERE h.Jinhuo IN (%2) AND h.Out_Sign = '*'"};
constexpr SqlStatement kStocktakes{"stock.stocktakes",
                                   "INSERT INTO tmp1 (barcode, number) "
                                   "SELECT l.barcode, l.Diff_Number FROM PAN_salve l "
                                   "JOIN PAN_MAIN m ON m.PanId = l.PanID WHERE m.Out_Sign = '*'"};
// Runs last, after every contribution is in tmp1. For example, a base of 10, a sale of 3 and a
// counted purchase of 5 give tmp1 rows 10, -3 and 5, and tmp2 a Qty of 12.
constexpr SqlStatement kSum{"stock.sum", "INSERT INTO tmp2 (barcode, Qty) "
                                         "SELECT barcode, SUM(number) FROM tmp1 GROUP BY barcode"};

// The kinds that count with `sign`, as an SQL list of integers from the kind table.
QString kindsWithSign(int sign)
{
    QStringList kinds;
    for (const StockDocumentType &type : stockDocumentTypes()) {
        if (type.sign == sign)
            kinds << QString::number(type.jinhuo);
    }
    return kinds.join(u',');
}

// Clears tmp1 before tmp2 and stops at the first failure.
Status clear(const QSqlDatabase &db)
{
    if (auto done = Sql::run(db, kClearTmp1); !done.ok())
        return Status::from(done);
    if (auto done = Sql::run(db, kClearTmp2); !done.ok())
        return Status::from(done);
    return {};
}

} // namespace

// Opens no transaction of its own; each DELETE stands alone.
Status ClearStockTables(const QSqlDatabase &db)
{
    return clear(db);
}

Status RebuildStockTables(const QSqlDatabase &db)
{
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    // The clearing runs inside the transaction, so a failed step also brings back the old
    // contents.
    if (Status cleared = clear(db); !cleared.ok())
        return cleared;

    // One template serves both directions: the "in" kinds count l.InNumber and the "out" kinds
    // count its negation.
    const QString documents = kDocumentLines.statement();
    const struct
    {
        const char *name;
        QString text;
    } steps[] = {
        {kBaseStock.name, kBaseStock.statement()},
        {kSales.name, kSales.statement()},
        {"stock.documents.in", documents.arg(QStringLiteral("l.InNumber"), kindsWithSign(+1))},
        {"stock.documents.out", documents.arg(QStringLiteral("-l.InNumber"), kindsWithSign(-1))},
        {kStocktakes.name, kStocktakes.statement()},
        {kSum.name, kSum.statement()},
    };
    // Each step is run under its own name; the first failure returns before commit.
    for (const auto &step : steps) {
        if (auto done = Sql::run(db, step.name, step.text); !done.ok())
            return Status::from(done);
    }
    return transaction.commit();
}
