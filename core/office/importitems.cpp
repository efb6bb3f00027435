/*
 * Asks for a workbook, imports its goods into the database while a busy guard and a progress
 * window are up, then reports the outcome and marks the file as imported.
 */
#include "core/office/importitems.h"

#include "core/ui/busyguard.h"
#include "core/ui/ui.h"
#include "core/ui/workprogress.h"
#include "core/xlsx/goodsimport.h"
#include "core/xlsx/xlsxexport.h"
#include "core/xlsx/xlsxreader.h"

void ImportItemsFromWorkbook(Ui &ui, const QSqlDatabase &db)
{
    const QString file = ui.openFileName(QStringLiteral("Open"), workbookFilter());
    if (file.isEmpty())
        return;
    // The lambda scopes the guard and the progress window, so both are gone before any message box
    // appears.
    const Result<GoodsImportCount> imported = [&] {
        BusyGuard busy;
        WorkProgress progress(QStringLiteral("Importing..."), nullptr);
        return GoodsImport::importFile(
            db, file, [&progress](qlonglong rows) { return progress.report(rows, -1); });
    }();
    if (!imported.ok()) {
        ui.message(imported.error(), {}, Ui::Icon::Warning);
        return;
    }
    ui.message(GoodsImportTexts::succeeded(imported.value()));
    if (auto marked = GoodsImport::markImported(file); !marked.ok())
        ui.message(marked.error());
}
