/*
 * Lists the stock documents of one document type and opens TForm_InPSalve to create or change
 * them. The rights come from that type's StockDocumentType entry. After the editor closes, the
 * list is refreshed and the grid is placed on the document's key, or on the first row. Delete
 * removes the current document after a Yes, and F5 narrows the list to a date period chosen in
 * TForm_selectOption.
 */
#include "backoffice/ui/tform_inproductm.h"

#include "backoffice/stockdocuments.h"
#include "backoffice/ui/tform_inpsalve.h"
#include "core/tdm.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/ui.h"

#include <QLocale>
#include <QTableView>

// DocType picks both the list this window shows and the StockDocumentType whose rights each
// command checks.
TForm_InProductM::TForm_InProductM(TDM &dm, Ui &ui, const QString &loginUser, int docType,
                                   QWidget *parent)
    : TListWindow(ui, dm.MainConn(), loginUser, StockDocuments::documentList(docType), parent),
      DocType(docType), m_dm(dm)
{
    setObjectName(QStringLiteral("Form_InProductM"));
    grid()->view()->setObjectName(QStringLiteral("DBGridEh1"));
    // An empty list refuses modify and delete silently, so none of them needs rows here.
    setCommands({
        {Qt::Key_F2, QStringLiteral("F2-New"), 0, false,
         [this] {
             newDocument();
         }},
        {Qt::Key_F3, QStringLiteral("F3-Modify"), 0, false,
         [this] {
             modifyDocument();
         }},
        {Qt::Key_F4, QStringLiteral("F4-Delete"), 0, false,
         [this] {
             deleteDocument();
         }},
        {Qt::Key_F5, QStringLiteral("F5-Filter"), 0, false,
         [this] {
             filter();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
    connect(grid()->view(), &QTableView::doubleClicked, this, [this] { modifyDocument(); });
}

bool TForm_InProductM::openWindow()
{
    return openList();
}

// Zero stands for "no document" here. Modify and delete stop on it, and reopen skips the key
// search for it.
qlonglong TForm_InProductM::currentId() const
{
    const int row = grid()->currentRow();
    if (row < 0 || grid()->isEmpty())
        return 0;
    return model()->rawValue(row, QStringLiteral("Inpid")).toLongLong();
}

// When the key is not found, or there is no key, the grid falls back to the first row. An error
// from the key search is shown first.
void TForm_InProductM::reopen(qlonglong current)
{
    if (Status refreshed = model()->refresh(); !refreshed.ok()) {
        showFailure(refreshed.error());
        return;
    }
    QString error;
    if (current != 0 && grid()->placeOnKey(current, &error))
        return;
    if (!error.isEmpty())
        showFailure(error);
    if (!grid()->isEmpty())
        grid()->setCurrentRow(0);
}

void TForm_InProductM::newDocument()
{
    const StockDocumentType *kind = stockDocumentType(DocType);
    if (!kind || !AllowedOrSay(ui(), db(), loginUser(), kind->newRight))
        return;
    // ModifyMode false opens an empty document. Afterwards reopen uses whatever DocId the editor
    // holds, so a zero there leaves the grid on the first row.
    TForm_InPSalve editor(m_dm, ui(), loginUser(), DocType, this);
    editor.ModifyMode = false;
    const bool opened = editor.openWindow();
    // The editor runs only if it opened, but the list is refreshed in either case.
    if (opened)
        ui().runModal(editor);
    reopen(editor.DocId);
}

void TForm_InProductM::modifyDocument()
{
    const qlonglong id = currentId();
    const StockDocumentType *kind = stockDocumentType(DocType);
    if (id == 0 || !kind)
        return;
    // Both rights are needed: the general one first, then the type's own. Because of
    // short-circuiting, a refusal of the first one skips the check of the second.
    if (!AllowedOrSay(ui(), db(), loginUser(), StockDocumentType::modifyFirstRight) ||
        !AllowedOrSay(ui(), db(), loginUser(), kind->modifyRight))
        return;
    TForm_InPSalve editor(m_dm, ui(), loginUser(), DocType, this);
    editor.ModifyMode = true;
    editor.DocId = id;
    if (editor.openWindow())
        ui().runModal(editor);
    reopen(id);
}

void TForm_InProductM::deleteDocument()
{
    const qlonglong id = currentId();
    const StockDocumentType *kind = stockDocumentType(DocType);
    if (id == 0 || !kind)
        return;
    if (!AllowedOrSay(ui(), db(), loginUser(), kind->deleteRight))
        return;
    if (ui().ask(StockDocumentTexts::deleteQuestion(), StockDocumentTexts::warningTitle(),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    // The row is remembered before removal and clamped to totalRows afterwards. For example,
    // deleting row 4 of 5 leaves 4 rows and selects row 3.
    const int row = grid()->currentRow();
    if (Status removed = StockDocuments::remove(db(), id); !removed.ok()) {
        showFailure(removed.error());
        return;
    }
    if (Status refreshed = model()->refresh(); !refreshed.ok()) {
        showFailure(refreshed.error());
        return;
    }
    if (!grid()->isEmpty())
        grid()->setCurrentRow(std::min<int>(row, int(model()->totalRows()) - 1));
}

void TForm_InProductM::filter()
{
    TForm_selectOption dialog(m_dm.ShortDateFmt, this);
    // The filter applies only when the dialog was accepted and its ModalOk field reads "OK".
    if (ui().runModal(dialog) != QDialog::Accepted || dialog.ModalOk != QLatin1String("OK"))
        return;
    // The dates are parsed in the C locale with the data module's short date format, so the system
    // locale cannot change how they are read. Text that does not parse gives an invalid QDate,
    // which is passed on as it is.
    const QLocale c = QLocale::c();
    filterPeriod(c.toDate(dialog.FromDateText, m_dm.ShortDateFmt),
                 c.toDate(dialog.ToDateText, m_dm.ShortDateFmt));
}

bool TForm_InProductM::filterPeriod(const QDate &from, const QDate &to)
{
    return open(StockDocuments::list(DocType, from, to));
}
