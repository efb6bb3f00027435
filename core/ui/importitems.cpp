/*
 * Asks for a workbook, imports goods from it, and reports the count or the error; only then is the
 * file marked as imported.
 */
#include "core/ui/importitems.h"

#include "core/grid/xlsxexport.h"
#include "core/maintenance/goodsimport.h"
#include "core/ui/busyguard.h"
#include "core/ui/ui.h"

void ImportItemsFromWorkbook(Ui &ui, const QSqlDatabase &db)
{
    const QString file = ui.openFileName(QStringLiteral("Open"), xlsxFilter());
    if (file.isEmpty())
        return;
    Result<GoodsImportCount> imported = fail(QString());
    {
        // The guard's scope ends before any message, so the busy indication is gone while the user
        // reads it.
        BusyGuard busy;
        imported = GoodsImport::importFile(db, file);
    }
    if (!imported.ok()) {
        ui.message(imported.error(), {}, Ui::Icon::Warning);
        return;
    }
    ui.message(GoodsImportTexts::succeeded(imported.value()));
    if (auto marked = GoodsImport::markImported(file); !marked.ok())
        ui.message(marked.error());
}
