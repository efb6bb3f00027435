/*
 * Lists the stocktake sheets and opens TForm_Pan_Salve modally for a new or chosen sheet, then
 * reads the list again and puts the cursor back on that sheet by its id. The F2 and F4 entries
 * carry Stocktake's new and delete rights, while modify checks Stocktake::modifyRight itself
 * before opening.
 */
#include "backoffice/ui/tform_pan_main.h"

#include "backoffice/stocktake.h"
#include "backoffice/ui/tform_pan_salve.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QTableView>

TForm_Pan_main::TForm_Pan_main(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                               QWidget *parent)
    : TListWindow(ui, db, loginUser, Stocktake::sheetList(), parent)
{
    setObjectName(QStringLiteral("Form_Pan_main"));
    setCommands({
        {Qt::Key_F2, QStringLiteral("F2-New"), Stocktake::newRight, false,
         [this] {
             newSheet();
         }},
        {Qt::Key_F3, QStringLiteral("F3-Modify"), 0, false,
         [this] {
             modifySheet();
         }},
        {Qt::Key_F4, QStringLiteral("F4-Delete"), Stocktake::deleteRight, false,
         [this] {
             deleteSheet();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
    // A double click runs the F3 command by its caption, so it goes through the same checks as the
    // key.
    connect(grid()->view(), &QTableView::doubleClicked, this,
            [this] { runCaption(QStringLiteral("F3-Modify")); });
}

bool TForm_Pan_main::openWindow()
{
    return openList();
}

void TForm_Pan_main::runSheet(qlonglong sheetId)
{
    // Sheet id 0 makes the sheet start a new one in its openWindow.
    TForm_Pan_Salve sheet(ui(), db(), sheetId, this);
    sheet.setBarcodeChooser(m_chooseBarcode);
    // A sheet that fails to open is not shown, but the list is still read again.
    if (sheet.openWindow())
        ui().runModal(sheet);
    // For a new sheet, the id comes from the sheet window after it has run.
    const qlonglong shown = sheetId != 0 ? sheetId : sheet.SheetId();
    if (!openList())
        return;
    // Back on the sheet in hand, found by its id.
    QString error;
    // A sheet not found without an error text leaves the cursor where openList put it.
    if (!grid()->placeOnKey(shown, &error) && !error.isEmpty())
        showFailure(error);
}

void TForm_Pan_main::newSheet()
{
    runSheet(0);
}

void TForm_Pan_main::modifySheet()
{
    const int row = grid()->currentRow();
    if (grid()->isEmpty() || row < 0)
        return;
    // The right is checked only once there is a row to modify.
    if (!AllowedOrSay(ui(), db(), loginUser(), Stocktake::modifyRight))
        return;
    runSheet(model()->rawValue(row, QStringLiteral("PanId")).toLongLong());
}

void TForm_Pan_main::deleteSheet()
{
    const int row = grid()->currentRow();
    if (grid()->isEmpty() || row < 0)
        return;
    if (ui().ask(QStringLiteral("Are you sure want to delete?"), QStringLiteral("Warning"),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    if (Status deleted = Stocktake::deleteSheet(
            db(), model()->rawValue(row, QStringLiteral("PanId")).toLongLong());
        !deleted) {
        showFailure(deleted.error());
        return;
    }
    // After a delete the list is opened again, without placing the cursor.
    open(Stocktake::sheets());
}
