#include "backoffice/barcodechange.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/goods/cataloguelock.h"
#include "core/helpers.h"

#include <QtGlobal>

namespace {

constexpr SqlStatement kUsed{"barcode_change_used",
                             "SELECT count(*) FROM base_table WHERE barcode = :barcode"};

// Every table that keeps a barcode as text, in the order they are changed.
constexpr SqlStatement kUpdates[] = {
    {"barcode_change_member_price", "UPDATE CtmemberPrice SET Barcode = :new WHERE Barcode = :old"},
    {"barcode_change_document_lines",
     "UPDATE InProduct_Salve SET barcode = :new WHERE barcode = :old"},
    {"barcode_change_stocktake_lines", "UPDATE PAN_salve SET barcode = :new WHERE barcode = :old"},
    {"barcode_change_sales", "UPDATE sale_table SET barcode = :new WHERE barcode = :old"},
    {"barcode_change_work_lines", "UPDATE Sletmp SET barcode = :new WHERE barcode = :old"},
    {"barcode_change_held_lines", "UPDATE GuadanDetail SET barcode = :new WHERE barcode = :old"},
};

constexpr SqlStatement kItem{"barcode_change_item",
                             "UPDATE base_table SET barcode = :new WHERE id = :id"};

} // namespace

namespace BarcodeChange {

QString logLine(const QString &oldBarcode, const QString &newBarcode)
{
    return QStringLiteral("ChangeBarcode:Old:") + oldBarcode + QStringLiteral("  New") + newBarcode;
}

Result<Outcome> change(const QSqlDatabase &db, qlonglong itemId, const QString &oldBarcode,
                       const QString &newBarcode)
{
    const QString fresh = newBarcode.trimmed();
    if (fresh.isEmpty())
        return Outcome::Nothing;
    if (fresh == oldBarcode)
        return fail(sameText());
    const auto refused = [&db, &fresh](const QString &error) -> Result<Outcome> {
        // Another writer stored the barcode between the check and the write, and the barcode's
        // unique index refused this change: the check, asked again, says so in its own words.
        if (Transaction::depth(db) == 0) {
            auto used = Sql::scalar(db, kUsed, {{QStringLiteral(":barcode"), fresh}});
            if (used.ok() && used.value().toInt() > 0)
                return fail(usedText());
        }
        return fail(error);
    };
    QString failed;
    {
        Transaction transaction(db);
        if (!transaction.begun())
            return fail(transaction.begun());
        if (Status locked = LockCatalogue(db); !locked)
            return fail(locked);
        auto used = Sql::scalar(db, kUsed, {{QStringLiteral(":barcode"), fresh}});
        if (!used.ok())
            return fail(used);
        if (used.value().toInt() > 0)
            return fail(usedText());
        const SqlValues values{{QStringLiteral(":new"), fresh},
                               {QStringLiteral(":old"), oldBarcode}};
        for (const SqlStatement &update : kUpdates) {
            if (auto done = Sql::run(db, update, values); !done.ok()) {
                failed = done.error();
                break;
            }
        }
        if (failed.isEmpty()) {
            auto item = Sql::run(
                db, kItem, {{QStringLiteral(":new"), fresh}, {QStringLiteral(":id"), itemId}});
            if (!item.ok())
                failed = item.error();
        }
        if (failed.isEmpty()) {
            if (Status committed = transaction.commit(); !committed)
                failed = committed.error();
        }
    }
    if (!failed.isEmpty())
        return refused(failed);
    // The log tells what happened; a change that was rolled back never reaches it. A log that
    // cannot be written does not undo a committed change.
    if (Status logged = AppendLog(logFileName(), logLine(oldBarcode, fresh)); !logged)
        qWarning("%s", qPrintable(logged.error()));
    return Outcome::Changed;
}

} // namespace BarcodeChange
