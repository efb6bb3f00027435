/*
 * Edits one stock document: a head of number, date, comments and supplier over a grid of its
 * lines. The constructor builds the head widgets and wraps the list's query model in an
 * EditGridModel. A DocumentLineEditor drives that model, and an EditGrid handles typing and
 * posting on the list's view. openWindow then reads or creates the head and opens the lines. Lines
 * come from a scan (lookup, quantity dialog, post), from a barcode typed in the grid and Enter
 * (lookupLine), or from a workbook import; every post re-reads the list and returns to the posted
 * line by its id. m_lastItem, the last item found, feeds the unit conversion, and saveHeader
 * writes the head only while m_headerOpen, which openWindow sets and done clears.
 */
#include "backoffice/ui/tform_inpsalve.h"

#include "backoffice/ui/documentdialogs.h"
#include "backoffice/ui/documentprint.h"
#include "core/db/schema.h"
#include "core/tdm.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/editgrid.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tfrm_findprod.h"
#include "core/ui/tfrm_select_yima.h"
#include "core/ui/ui.h"
#include "core/xlsx/xlsxreader.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Unknown type numbers get a default-constructed kind held in a function-local static, so every
// caller gets a reference that stays valid after the return instead of a null to test.
const StockDocumentType &kindOf(int type)
{
    static const StockDocumentType none;
    const StockDocumentType *kind = stockDocumentType(type);
    return kind ? *kind : none;
}

} // namespace

// The line list's columns are taken from the kind here, so docType must be known at construction;
// DocId is still 0 at this point and only gets its real value in openWindow.
TForm_InPSalve::TForm_InPSalve(TDM &dm, Ui &ui, const QString &loginUser, int docType,
                               QWidget *parent)
    : TListWindow(ui, dm.MainConn(), loginUser, StockDocuments::lineList(kindOf(docType)), parent),
      DocType(docType), m_dm(dm)
{
    setObjectName(QStringLiteral("Form_InPSalve"));
    grid()->view()->setObjectName(QStringLiteral("DBGridEh1"));
    // runCaption finds an action again by its full caption, so the context menu entries below must
    // use exactly these strings.
    setCommands({
        {Qt::Key_F2, QStringLiteral("F2-New Row"), 0, false,
         [this] {
             newRow();
         }},
        {Qt::Key_F3, QStringLiteral("F3-Modify"), 0, false,
         [this] {
             modifyRow();
         }},
        {Qt::Key_F4, QStringLiteral("F4-Delete"), 0, false,
         [this] {
             deleteRow();
         }},
        {Qt::Key_F5, QStringLiteral("F5-Save"), 0, false,
         [this] {
             saveDocument();
         }},
        {Qt::Key_F6, QStringLiteral("F6-Import"), 0, false,
         [this] {
             importLines();
         }},
        {Qt::Key_F7, QStringLiteral("F7-Export"), 0, false,
         [this] {
             exportLines();
         }},
        {Qt::Key_F8, QStringLiteral("F8-Print"), 0, false,
         [this] {
             printDocument();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
    // buildEditor needs the list's model and grid that the base constructor made, and it adds the
    // head to the base's top layout.
    buildEditor();
    // Wherever the focus is in the window, a cell being typed included.
    auto *unitAction = new QAction(this);
    unitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    addAction(unitAction);
    connect(unitAction, &QAction::triggered, this, [this] { convertUnit(); });
    // The grid's own menu repeats the line commands.
    QTableView *view = grid()->view();
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu text drops the key prefix with mid(3), so "F2-New Row" shows as "New Row". The
    // action runs the full caption, so it takes the same path as the key.
    for (const char *caption : {"F2-New Row", "F3-Modify", "F4-Delete", "F5-Save"}) {
        auto *action = new QAction(QString::fromLatin1(caption).mid(3), view);
        const QString command = QString::fromLatin1(caption);
        connect(action, &QAction::triggered, this, [this, command] { runCaption(command); });
        view->addAction(action);
    }
}

TForm_InPSalve::~TForm_InPSalve()
{
    // The grid and its model go before the editor they reach.
    delete m_grid;
    m_grid = nullptr;
    // The edit model is a child of the window, so QObject deletes it only after m_editor's
    // unique_ptr has already destroyed the editor; clearing the pointer keeps the model from
    // reaching it.
    m_editModel->setEditor(nullptr);
}

bool TForm_InPSalve::lineOpen() const
{
    return m_editModel->isEditing();
}

void TForm_InPSalve::buildEditor()
{
    const auto edit = [this](const char *name, bool readOnly = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto *head = new QGridLayout;
    head->addWidget(
        new QLabel(
            QStringLiteral("Step1: in Barcode edit to scan or input your barcode and Enter KEY."),
            this),
        0, 0, 1, 6);
    // The number is shown only: it comes from the stored or newly created head and is never read
    // back by currentHeader.
    m_numberEdit = edit("edtSaleNo", true);
    m_numberEdit->setMaxLength(
        Schema::columnSize(QStringLiteral("InProduct"), QStringLiteral("Pan_sn")));
    m_dateEdit = new DateBox(&ui(), this);
    m_dateEdit->setObjectName(QStringLiteral("dtpSaleDate"));
    m_dateEdit->setFormat(m_dm.ShortDateFmt);
    m_dateEdit->setDate(QDate::currentDate());
    m_commentsEdit = edit("edtComments");
    // Comments are capped at the width Schema reports for InProduct.Memo.
    m_commentsEdit->setMaxLength(
        Schema::columnSize(QStringLiteral("InProduct"), QStringLiteral("Memo")));
    m_supplierLabel = new QLabel(QStringLiteral("Supplier:"), this);
    m_supplierBox = new QComboBox(this);
    m_supplierBox->setObjectName(QStringLiteral("dblcbSupp"));
    m_supplierBox->setMinimumWidth(160);
    head->addWidget(new QLabel(QStringLiteral("No."), this), 1, 0);
    head->addWidget(m_numberEdit, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Date"), this), 1, 2);
    head->addWidget(m_dateEdit, 1, 3);
    head->addWidget(m_supplierLabel, 1, 4);
    head->addWidget(m_supplierBox, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("Comments"), this), 2, 0);
    head->addWidget(m_commentsEdit, 2, 1, 1, 5);
    m_scanEdit = edit("edtScanBarcode");
    head->addWidget(new QLabel(QStringLiteral("Scan Barcode:"), this), 3, 0);
    head->addWidget(m_scanEdit, 3, 1, 1, 2);

    // The finder of the barcode cell and the unit conversion of the line (also Ctrl+D).
    auto *finder = new QPushButton(QStringLiteral("..."), this);
    finder->setObjectName(QStringLiteral("btnFindItem"));
    finder->setFocusPolicy(Qt::StrongFocus);
    finder->setAutoDefault(false);
    finder->setToolTip(QStringLiteral("Find an item for the barcode of the line"));
    auto *convert = new QPushButton(QStringLiteral("Unit"), this);
    convert->setObjectName(QStringLiteral("btnConvertUnit"));
    // Reached by Tab; a click leaves the focus in the cell being typed.
    convert->setFocusPolicy(Qt::TabFocus);
    convert->setAutoDefault(false);
    head->addWidget(finder, 3, 3);
    head->addWidget(convert, 3, 4);
    topLayout()->addLayout(head);
    // Tab walks the head as it reads: number, date, supplier, then the comments below them.
    setTabOrder(m_dateEdit, m_supplierBox);
    connect(finder, &QPushButton::clicked, this, [this] { findItem(); });
    connect(convert, &QPushButton::clicked, this, [this] { convertUnit(); });

    // DocId is 0 when this runs from the constructor; openWindow hands the editor the real id
    // through setDocumentId.
    m_editor = std::make_unique<DocumentLineEditor>(db(), DocId);
    // The edit model covers every list column in the list's order, so its columns line up with the
    // query model's.
    QStringList fields;
    for (const GridColumn &c : model()->columns())
        fields << c.field;
    // The loader runs when a stored row is opened for editing: it reads that line again by its
    // SalveID, and a failed read is passed back as the failure.
    m_editModel = new EditGridModel(
        model(), fields,
        [this](int row) -> Result<QVariantMap> {
            // Read from the database: a masked price has no value in the grid.
            const qlonglong id = model()->rawValue(row, QStringLiteral("SalveID")).toLongLong();
            auto stored = StockDocuments::line(db(), id);
            if (!stored.ok())
                return fail(stored);
            return DocumentLineEditor::valuesOf(stored.value());
        },
        this);
    m_editModel->setEditor(m_editor.get());
    // Cells that are not edited show the list column's own text for the value, so they read the
    // same as in the plain list.
    m_editModel->setReadOnlyText([this](int column, const QVariant &value) {
        return model()->columns().value(column).text(value);
    });
    const auto lineSize = [](const char *field) {
        return Schema::columnSize(QStringLiteral("InProduct_Salve"), QString::fromLatin1(field));
    };
    // Only barcode, INprice, InNumber and Memo get a cell kind here. Barcode and Memo carry the
    // sizes of their InProduct_Salve columns.
    m_editModel->setColumn({QStringLiteral("barcode"),
                            CellKind::Text,
                            QStringLiteral("Barcode"),
                            {},
                            {},
                            false,
                            lineSize("barcode")});
    // INprice is set again in openWindow with the mask flag, once the user's masks are known.
    m_editModel->setColumn({QStringLiteral("INprice"), CellKind::Money});
    m_editModel->setColumn({QStringLiteral("InNumber"), CellKind::Number});
    m_editModel->setColumn({QStringLiteral("Memo"),
                            CellKind::Text,
                            QStringLiteral("Remark"),
                            {},
                            {},
                            false,
                            lineSize("Memo")});
    // From here the view shows the edit model laid over the query model, and the EditGrid handles
    // keys and posting on that same view.
    grid()->setShownModel(m_editModel);
    m_grid = new EditGrid(ui(), grid()->view(), m_editModel, this);
    // An empty EnterStep leaves the next cell to the grid's default move. A barcode that finds
    // nothing also takes the default move.
    m_grid->setEnterHandler([this](int, const QString &field) {
        // A found item takes the cursor past its description and unit to the price.
        if (field == QLatin1String("barcode") && lookupLine())
            return EditGrid::EnterStep{EditGrid::EnterStep::Kind::Column,
                                       QStringLiteral("INprice")};
        return EditGrid::EnterStep{};
    });
    // After each cell change, the values the editor derives from the changed field are written
    // back into the line so the grid shows them at once.
    connect(m_editModel, &EditGridModel::cellChanged, this,
            [this](const QString &field) { setLineValues(m_editor->derivedAfter(field)); });
    // After each post the list is read again and the cursor returns to the posted line's id.
    connect(m_grid, &EditGrid::posted, this, [this](qlonglong id, bool) { refreshLines(id); });
    // The filter catches Enter in the scan box; see eventFilter.
    m_scanEdit->installEventFilter(this);
}

QString TForm_InPSalve::PrintTitle() const
{
    // For an unknown kind, this is the label of kindOf's default kind.
    return kindOf(DocType).printLabel;
}

bool TForm_InPSalve::openWindow()
{
    const StockDocumentType *kind = stockDocumentType(DocType);
    // Unknown numbers and kinds without an editor stop here, before any document is created.
    if (!kind || !kind->hasEditor()) {
        showFailure(QStringLiteral("Documents of kind %1 have no editor.").arg(DocType));
        return false;
    }
    // The edit model needs the price's mask before the grid opens, the print the total's.
    const GridColumns seen = maskedFor(db(), loginUser(), list().columns);
    m_hideCost = seen.at(columnByField(seen, QStringLiteral("INprice"))).masked;
    m_hideTotal = seen.at(columnByField(seen, QStringLiteral("Amt"))).masked;
    m_editModel->setColumn({QStringLiteral("INprice"), CellKind::Money, {}, {}, {}, m_hideCost});
    // Only kind 1 shows the supplier. The list is still loaded for every kind, and its empty first
    // entry gives currentHeader a supplier id of 0.
    const bool purchase = DocType == 1;
    m_supplierLabel->setVisible(purchase);
    m_supplierBox->setVisible(purchase);
    loadSuppliers();
    // A modified document reads its stored head. A new one is created at once, dated today, and
    // DocId takes the created head's id, so the document exists before any line is added.
    if (ModifyMode) {
        auto stored = StockDocuments::header(db(), DocId);
        if (!stored.ok()) {
            showFailure(stored.error());
            return false;
        }
        m_header = stored.value();
    } else {
        auto made = StockDocuments::create(db(), DocType, QDate::currentDate());
        if (!made.ok()) {
            showFailure(made.error());
            return false;
        }
        m_header = made.value();
        DocId = m_header.id;
    }
    m_editor->setDocumentId(DocId);
    // From here saveHeader may write the head; any failure above leaves this false, so done writes
    // nothing.
    m_headerOpen = true;
    m_numberEdit->setText(m_header.number);
    // A head without a valid date shows today, which the next head save stores.
    m_dateEdit->setDate(m_header.date.isValid() ? m_header.date : QDate::currentDate());
    m_commentsEdit->setText(m_header.memo);
    const int supplier = m_supplierBox->findData(m_header.supplierId);
    // A supplier id that is not among the choices selects the empty first entry, id 0.
    m_supplierBox->setCurrentIndex(supplier < 0 ? 0 : supplier);
    // The lines are opened last, from the list filtered by the DocId just settled.
    if (!open(StockDocuments::lines(DocId)))
        return false;
    m_scanEdit->setFocus();
    return true;
}

void TForm_InPSalve::loadSuppliers()
{
    m_supplierBox->clear();
    // The empty first entry carries id 0, meaning no supplier. After a failed read it is the only
    // entry.
    m_supplierBox->addItem(QString(), qlonglong(0));
    auto choices = StockDocuments::suppliers(db());
    if (!choices.ok()) {
        showFailure(choices.error());
        return;
    }
    // Each entry shows allName and carries auid as its data, which currentHeader reads back.
    for (const SupplierChoice &choice : choices.value())
        m_supplierBox->addItem(choice.allName, choice.auid);
}

DocumentHeader TForm_InPSalve::currentHeader() const
{
    // The copy starts from the stored head, so the id and number are kept; only the date, memo and
    // supplier come from the widgets.
    DocumentHeader h = m_header;
    h.date = m_dateEdit->date();
    h.memo = m_commentsEdit->text();
    h.supplierId = m_supplierBox->currentData().toLongLong();
    // With no supplier chosen (id 0), the stored name is kept instead of the first entry's empty
    // text.
    h.supplierName = h.supplierId != 0 ? m_supplierBox->currentText() : m_header.supplierName;
    return h;
}

bool TForm_InPSalve::saveHeader()
{
    // Before openWindow succeeds and after done there is no head to write. True lets the callers
    // go on.
    if (!m_headerOpen)
        return true;
    // The typed date must commit first; if it does not, nothing is written.
    if (!m_dateEdit->commit())
        return false;
    const DocumentHeader h = currentHeader();
    if (Status saved = StockDocuments::saveHeader(db(), h); !saved.ok()) {
        showFailure(saved.error());
        return false;
    }
    // m_header is replaced only after a successful write, so a failed save keeps the last stored
    // head.
    m_header = h;
    return true;
}

bool TForm_InPSalve::saveDocument()
{
    // The line is posted before the head is written, and a refused line leaves the head unwritten
    // too.
    if (!saveLine())
        return false;
    return saveHeader();
}

void TForm_InPSalve::done(int result)
{
    // The head and the line being typed are kept however the window closes, so a document never
    // stays with its creation date by mistake and a typed line is not lost without a word; a
    // stored line that is refused keeps the window open.
    if (m_grid && !m_grid->post() && m_editModel->isEditing())
        return;
    // The head is written whatever the result; a failure is shown by saveHeader but does not keep
    // the window open.
    saveHeader();
    // Clearing the flag keeps any later call from writing the head again.
    m_headerOpen = false;
    TListWindow::done(result);
}

Result<std::optional<DocumentItem>> TForm_InPSalve::lookup(const QString &code)
{
    // A failed read, or no item for the code, is returned as it is.
    auto found = StockDocuments::findItem(db(), code);
    if (!found.ok() || !found.value())
        return found;
    // The chooser opens only when the code matched the item's own barcode and its Ypdm is 1. It is
    // given the scanned code, and a barcode picked there is looked up in its place.
    const bool direct = found.value()->barcode == code;
    if (direct && found.value()->Ypdm == 1) {
        TFrm_Select_YiMa choice(m_dm, ui(), this);
        choice.ScanCode = code;
        ui().runModal(choice);
        if (!choice.SelectedBarcode.isEmpty()) {
            auto chosen = StockDocuments::findItem(db(), choice.SelectedBarcode);
            // A failed second read is returned. A pick that finds nothing falls back to the item
            // first found.
            if (!chosen.ok() || chosen.value())
                return chosen;
        }
    }
    return found;
}

void TForm_InPSalve::fillLine(const DocumentLine &line)
{
    setLineValues(DocumentLineEditor::filling(line));
}

void TForm_InPSalve::setLineValues(const QVariantMap &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_editModel->setValue(it.key(), it.value());
}

void TForm_InPSalve::refreshLines(qlonglong current)
{
    // The query is read again first, then the cursor is placed.
    if (Status refreshed = model()->refresh(); !refreshed.ok()) {
        showFailure(refreshed.error());
        return;
    }
    if (grid()->isEmpty())
        return;
    // The line in hand, found by its id; else the last line.
    QString error;
    // A key that is not found and has no error text falls to the last row without a message. A
    // read error is shown first.
    if (current != 0 && grid()->placeOnKey(current, &error))
        return;
    if (!error.isEmpty())
        showFailure(error);
    // With 12 lines the cursor lands on row 11.
    grid()->setCurrentRow(int(model()->totalRows()) - 1);
}

void TForm_InPSalve::scan()
{
    const QString code = m_scanEdit->text().trimmed();
    // A scan starts a line of its own: whatever was being typed is dropped.
    m_grid->cancel();
    // The box is emptied before the lookup, so a code that finds nothing must be scanned again.
    m_scanEdit->clear();
    if (code.isEmpty())
        return;
    auto found = lookup(code);
    if (!found.ok()) {
        showFailure(found.error());
        return;
    }
    if (!found.value()) {
        ui().message(StockDocumentTexts::notFound());
        m_scanEdit->setFocus();
        return;
    }
    // The item is kept even if the quantity is then cancelled, so Ctrl+D can still convert for it.
    m_lastItem = found.value();
    if (!m_grid->appendRow())
        return;
    // The line is built for this kind from the found item, and its price is given to the quantity
    // dialog.
    DocumentLine line = StockDocuments::lineFor(kindOf(DocType), *m_lastItem);
    TfrmPurcharQty quantity(ui(), this);
    quantity.setPrice(line.INprice);
    if (ui().runModal(quantity) != QDialog::Accepted) {
        // A count the user took back makes no line; the next scan starts afresh.
        m_grid->cancel();
        m_scanEdit->setFocus();
        return;
    }
    // Only the quantity comes from the dialog; fillLine then sets every field of the line before
    // the post.
    line.InNumber = quantity.quantity();
    fillLine(line);
    // The post stores the line and, through posted, re-reads the list onto it.
    m_grid->post();
    m_scanEdit->setFocus();
}

void TForm_InPSalve::newRow()
{
    if (m_grid->appendRow())
        grid()->view()->setFocus();
}

void TForm_InPSalve::modifyRow()
{
    // No current row, or an empty list, leaves nothing to edit.
    if (grid()->currentRow() < 0 || grid()->isEmpty())
        return;
    if (m_grid->editCurrentRow())
        grid()->view()->setFocus();
}

void TForm_InPSalve::deleteRow()
{
    // A line being appended exists only in the grid, so F4 just drops it without asking.
    if (m_editModel->isInserting()) {
        m_grid->cancel();
        return;
    }
    const int row = grid()->currentRow();
    if (row < 0 || grid()->isEmpty())
        return;
    if (ui().ask(StockDocumentTexts::lineDeleteQuestion(), StockDocumentTexts::warningTitle(),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    // Any edit in progress is dropped before the row is deleted and the list is read again.
    m_grid->cancel();
    // The id comes from the row that was current before the question.
    const qlonglong id = model()->rawValue(row, QStringLiteral("SalveID")).toLongLong();
    if (Status deleted = StockDocuments::deleteLine(db(), id); !deleted.ok()) {
        showFailure(deleted.error());
        return;
    }
    // With no id given, the cursor ends on the last line.
    refreshLines();
}

bool TForm_InPSalve::lookupLine()
{
    // Only a line being typed can be filled.
    if (!m_editModel->isEditing())
        return false;
    const DocumentLine typed = m_editor->line();
    auto found = lookup(typed.barcode);
    if (!found.ok()) {
        showFailure(found.error());
        return false;
    }
    const std::optional<DocumentItem> &item = found.value();
    // A hit replaces m_lastItem and a miss keeps the previous one. An empty barcode misses without
    // a message.
    if (item)
        m_lastItem = item;
    else if (!typed.barcode.isEmpty())
        ui().message(StockDocumentTexts::notFound());
    // The line is filled in both cases; DocumentLineEditor::lookedUp decides what a miss leaves in
    // it.
    fillLine(DocumentLineEditor::lookedUp(typed, kindOf(DocType), item));
    // True makes the Enter handler move the cursor to INprice.
    return item.has_value();
}

void TForm_InPSalve::findItem()
{
    // The checks run in order: a line already open is used, else the current row is opened, else a
    // new line is appended; if all three fail, no finder opens.
    if (!m_editModel->isEditing() && !m_grid->editCurrentRow() && !m_grid->appendRow())
        return;
    TFrm_FindProd finder(m_dm, ui(), this);
    ui().runModal(finder);
    if (!finder.SelectedBarcode.isEmpty()) {
        // The lookup follows on the next Enter in the barcode cell.
        m_editModel->setValue(QStringLiteral("barcode"), finder.SelectedBarcode);
        // The cursor goes back to the barcode cell, where the next Enter runs the lookup.
        m_grid->setCurrentCell(m_editModel->editRow(), QStringLiteral("barcode"));
    }
    grid()->view()->setFocus();
}

void TForm_InPSalve::convertUnit()
{
    // The conversion needs the last item's units and beilv; without a found item there is nothing
    // to convert.
    if (!m_lastItem) {
        ui().message(StockDocumentTexts::enterBarcode());
        return;
    }
    // A value still being typed in a cell is committed first; if that fails, nothing changes.
    if (!m_grid->commitPending())
        return;
    // With no line open and no current row that can be opened, a new line is appended and filled
    // from m_lastItem.
    if (!m_editModel->isEditing() && !m_grid->editCurrentRow()) {
        if (!m_grid->appendRow())
            return;
        fillLine(StockDocuments::lineFor(kindOf(DocType), *m_lastItem));
    }
    TFrm_DanWeiHuanSuan conversion(ui(), m_lastItem->unit, m_lastItem->unit2, m_lastItem->beilv,
                                   this);
    ui().runModal(conversion);
    // An empty ResultQty means no quantity came back, and the line is left as it was.
    if (conversion.ResultQty.isEmpty())
        return;
    m_editModel->setValue(QStringLiteral("InNumber"), conversion.ResultQty);
    // The remark gets the second quantity followed by unit2: SecondQty "3" with unit2 "box" gives
    // "3box".
    m_editModel->setValue(QStringLiteral("Memo"), conversion.SecondQty + m_lastItem->unit2);
    // The derived fields are recomputed as if InNumber had been typed.
    setLineValues(m_editor->derivedAfter(QStringLiteral("InNumber")));
}

bool TForm_InPSalve::saveLine()
{
    return m_grid->post();
}

void TForm_InPSalve::importLines()
{
    const QString file = ui().openFileName(QStringLiteral("Import"), workbookFilter());
    // An empty name means no file was chosen.
    if (file.isEmpty())
        return;
    BusyGuard busy;
    // The imported lines go straight to the database under DocId, and the grid is read again only
    // after a successful import.
    auto imported = StockDocuments::importFile(db(), DocId, file);
    if (!imported.ok()) {
        ui().message(imported.error());
        return;
    }
    refreshLines();
    ui().message(StockDocumentTexts::imported(imported.value()));
}

void TForm_InPSalve::exportLines()
{
    exportGrid();
}

void TForm_InPSalve::printDocument()
{
    // The print uses the head as it stands on screen, unsaved edits included, with the list's
    // columns.
    const DocumentPrint print(db(), currentHeader(), model()->columns());
    if (Status previewed = print.preview(ui(), this); !previewed.ok())
        showFailure(previewed.error());
}

void TForm_InPSalve::keyPressEvent(QKeyEvent *event)
{
    // Escape first takes back the line being typed, as it does in the grid, wherever the focus
    // is; only a window without one is left by it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && lineOpen()) {
        // The focused widget is remembered and given the focus back after the cancel, unless it
        // was the grid view itself.
        QWidget *focused = focusWidget();
        m_grid->cancel();
        if (focused && focused != grid()->view())
            focused->setFocus();
        event->accept();
        return;
    }
    // Other keys, and Escape with no line open, go to the base window.
    TListWindow::keyPressEvent(event);
}

bool TForm_InPSalve::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Both the main Return key and the keypad Enter count.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == m_scanEdit) {
            scan();
            // Returning true stops the key here, so neither the line edit nor the window acts on
            // this Enter as well.
            return true;
        }
    }
    return TListWindow::eventFilter(watched, event);
}
