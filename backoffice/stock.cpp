#include "backoffice/stock.h"

#include "backoffice/stockdocumenttypes.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QStringList>

namespace {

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

Status clear(const QSqlDatabase &db)
{
    if (auto done = Sql::run(db, "stock.clear.tmp1", QStringLiteral("DELETE FROM tmp1"));
        !done.ok())
        return Status::from(done);
    if (auto done = Sql::run(db, "stock.clear.tmp2", QStringLiteral("DELETE FROM tmp2"));
        !done.ok())
        return Status::from(done);
    return {};
}

} // namespace

Status ClearStockTables(const QSqlDatabase &db)
{
    return clear(db);
}

Status RebuildStockTables(const QSqlDatabase &db)
{
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    if (Status cleared = clear(db); !cleared.ok())
        return cleared;

    const QString documents = QStringLiteral(
        "INSERT INTO tmp1 (barcode, number) "
        "SELECT l.barcode, %1 FROM InProduct_Salve l JOIN InProduct h ON h.Inpid = l.InPid "
        "WHERE h.Jinhuo IN (%2) AND h.Out_Sign = '*'");
    const struct
    {
        const char *name;
        QString text;
    } steps[] = {
        {"stock.base", QStringLiteral("INSERT INTO tmp1 (barcode, number) "
                                      "SELECT barcode, number FROM base_table")},
        {"stock.sales", QStringLiteral("INSERT INTO tmp1 (barcode, number) "
                                       "SELECT barcode, -number FROM sale_table")},
        {"stock.documents.in", documents.arg(QStringLiteral("l.InNumber"), kindsWithSign(+1))},
        {"stock.documents.out", documents.arg(QStringLiteral("-l.InNumber"), kindsWithSign(-1))},
        {"stock.stocktakes",
         QStringLiteral("INSERT INTO tmp1 (barcode, number) "
                        "SELECT l.barcode, l.Diff_Number FROM PAN_salve l "
                        "JOIN PAN_MAIN m ON m.PanId = l.PanID WHERE m.Out_Sign = '*'")},
        {"stock.sum", QStringLiteral("INSERT INTO tmp2 (barcode, Qty) "
                                     "SELECT barcode, SUM(number) FROM tmp1 GROUP BY barcode")},
    };
    for (const auto &step : steps) {
        if (auto done = Sql::run(db, step.name, step.text); !done.ok())
            return Status::from(done);
    }
    return transaction.commit();
}
