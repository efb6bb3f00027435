#include "backoffice/ui/tform_inpsalve.h"

#include "backoffice/ui/documentdialogs.h"
#include "backoffice/ui/documentprint.h"
#include "core/tdm.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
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

const StockDocumentType &kindOf(int type)
{
    static const StockDocumentType none;
    const StockDocumentType *kind = stockDocumentType(type);
    return kind ? *kind : none;
}

} // namespace

TForm_InPSalve::TForm_InPSalve(TDM &dm, Ui &ui, const QString &loginUser, int docType,
                               QWidget *parent)
    : TListWindow(ui, dm.MainConn(), loginUser,
                  StockDocuments::lineColumns(kindOf(docType), false, false), parent),
      DocType(docType), m_dm(dm)
{
    setObjectName(QStringLiteral("Form_InPSalve"));
    setWindowTitle(QStringLiteral("Order detail"));
    grid()->view()->setObjectName(QStringLiteral("DBGridEh1"));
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
    buildEditor();
    // The grid's own menu repeats the line commands.
    QTableView *view = grid()->view();
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *caption : {"F2-New Row", "F3-Modify", "F4-Delete", "F5-Save"}) {
        auto *action = new QAction(QString::fromLatin1(caption).mid(3), view);
        const QString command = QString::fromLatin1(caption);
        connect(action, &QAction::triggered, this, [this, command] { runCaption(command); });
        view->addAction(action);
    }
    connect(view, &QTableView::doubleClicked, this, [this] { modifyRow(); });
}

void TForm_InPSalve::buildEditor()
{
    const auto edit = [this](const char *name, bool readOnly = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        e->installEventFilter(this);
        return e;
    };
    auto *head = new QGridLayout;
    head->addWidget(
        new QLabel(
            QStringLiteral("Step1: in Barcode edit to scan or input your barcode and Enter KEY."),
            this),
        0, 0, 1, 6);
    m_numberEdit = edit("edtSaleNo", true);
    m_numberEdit->setMaxLength(60);
    m_dateEdit = new DateBox(&ui(), this);
    m_dateEdit->setObjectName(QStringLiteral("dtpSaleDate"));
    m_dateEdit->setFormat(m_dm.ShortDateFmt);
    m_dateEdit->setDate(QDate::currentDate());
    m_commentsEdit = edit("edtComments");
    m_commentsEdit->setMaxLength(200);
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
    topLayout()->addLayout(head);

    // The line being typed, in the grid's column order.
    auto *panel = new QHBoxLayout;
    m_lineBarcode = edit("edtLineBarcode");
    m_lineBarcode->setMaxLength(60);
    auto *finder = new QPushButton(QStringLiteral("..."), this);
    finder->setFocusPolicy(Qt::StrongFocus);
    finder->setAutoDefault(false);
    m_lineName = edit("edtLineName", true);
    m_lineUnit = edit("edtLineUnit", true);
    auto *convert = new QPushButton(QStringLiteral("Unit"), this);
    convert->setFocusPolicy(Qt::NoFocus);
    convert->setAutoDefault(false);
    m_linePrice = edit("edtLinePrice");
    m_lineQuantity = edit("edtLineQuantity");
    m_lineRemark = edit("edtLineRemark");
    m_lineRemark->setMaxLength(200);
    panel->addWidget(m_lineBarcode, 2);
    panel->addWidget(finder);
    panel->addWidget(m_lineName, 3);
    panel->addWidget(m_lineUnit, 1);
    panel->addWidget(convert);
    panel->addWidget(m_linePrice, 1);
    panel->addWidget(m_lineQuantity, 1);
    panel->addWidget(m_lineRemark, 2);
    topLayout()->addLayout(panel);
    connect(finder, &QPushButton::clicked, this, [this] { findItem(); });
    connect(convert, &QPushButton::clicked, this, [this] { convertUnit(); });
    showLine();
}

QString TForm_InPSalve::PrintTitle() const
{
    return kindOf(DocType).printLabel;
}

bool TForm_InPSalve::openWindow()
{
    const StockDocumentType *kind = stockDocumentType(DocType);
    if (!kind || !kind->hasEditor()) {
        showFailure(QStringLiteral("Documents of kind %1 have no editor.").arg(DocType));
        return false;
    }
    if (DocType != 1)
        setWindowTitle(kind->editorCaption);
    m_hideCost = StockDocuments::columnHidden(db(), loginUser(), kind->costRight);
    m_hideTotal = StockDocuments::columnHidden(db(), loginUser(), kind->totalRight);
    model()->setColumnMasked(QStringLiteral("INprice"), m_hideCost);
    model()->setColumnMasked(QStringLiteral("Amt"), m_hideTotal);
    const bool purchase = DocType == 1;
    m_supplierLabel->setVisible(purchase);
    m_supplierBox->setVisible(purchase);
    loadSuppliers();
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
    m_headerOpen = true;
    m_numberEdit->setText(m_header.number);
    m_dateEdit->setDate(m_header.date.isValid() ? m_header.date : QDate::currentDate());
    m_commentsEdit->setText(m_header.memo);
    const int supplier = m_supplierBox->findData(m_header.supplierId);
    m_supplierBox->setCurrentIndex(supplier < 0 ? 0 : supplier);
    if (!open(StockDocuments::lines(DocId)))
        return false;
    m_scanEdit->setFocus();
    return true;
}

void TForm_InPSalve::loadSuppliers()
{
    m_supplierBox->clear();
    m_supplierBox->addItem(QString(), qlonglong(0));
    auto choices = StockDocuments::suppliers(db());
    if (!choices.ok()) {
        showFailure(choices.error());
        return;
    }
    for (const SupplierChoice &choice : choices.value())
        m_supplierBox->addItem(choice.allName, choice.auid);
}

DocumentHeader TForm_InPSalve::currentHeader() const
{
    DocumentHeader h = m_header;
    h.date = m_dateEdit->date();
    h.memo = m_commentsEdit->text();
    h.supplierId = m_supplierBox->currentData().toLongLong();
    h.supplierName = h.supplierId != 0 ? m_supplierBox->currentText() : m_header.supplierName;
    return h;
}

bool TForm_InPSalve::saveHeader()
{
    if (!m_headerOpen)
        return true;
    if (!m_dateEdit->commit())
        return false;
    const DocumentHeader h = currentHeader();
    if (Status saved = StockDocuments::saveHeader(db(), h); !saved.ok()) {
        showFailure(saved.error());
        return false;
    }
    m_header = h;
    return true;
}

bool TForm_InPSalve::saveDocument()
{
    if (m_line && !saveLine())
        return false;
    return saveHeader();
}

void TForm_InPSalve::done(int result)
{
    // The head is kept however the window closes, so a document never stays with its creation
    // date by mistake; a line still being typed is dropped.
    saveHeader();
    m_headerOpen = false;
    TListWindow::done(result);
}

Result<std::optional<DocumentItem>> TForm_InPSalve::lookup(const QString &code)
{
    auto found = StockDocuments::findItem(db(), code);
    if (!found.ok() || !found.value())
        return found;
    const bool direct = found.value()->barcode == code;
    if (direct && found.value()->Ypdm == 1) {
        TFrm_Select_YiMa choice(m_dm, ui(), this);
        choice.ScanCode = code;
        ui().runModal(choice);
        if (!choice.SelectedBarcode.isEmpty()) {
            auto chosen = StockDocuments::findItem(db(), choice.SelectedBarcode);
            if (!chosen.ok() || chosen.value())
                return chosen;
        }
    }
    return found;
}

void TForm_InPSalve::showLine()
{
    const DocumentLine empty;
    const DocumentLine &l = m_line ? *m_line : empty;
    m_lineBarcode->setText(l.barcode);
    m_lineName->setText(l.goodsname);
    m_lineUnit->setText(l.unit);
    m_linePrice->setText(m_hideCost && !l.INprice.isEmpty() ? QStringLiteral("***") : l.INprice);
    m_linePrice->setReadOnly(m_hideCost);
    m_lineQuantity->setText(l.InNumber);
    m_lineRemark->setText(l.Memo);
    for (QLineEdit *e : {m_lineBarcode, m_linePrice, m_lineQuantity, m_lineRemark})
        e->setEnabled(m_line.has_value());
}

void TForm_InPSalve::collectLine()
{
    if (!m_line)
        return;
    m_line->barcode = m_lineBarcode->text().trimmed();
    if (!m_hideCost)
        m_line->INprice = m_linePrice->text().trimmed();
    m_line->InNumber = m_lineQuantity->text().trimmed();
    m_line->Memo = m_lineRemark->text();
}

void TForm_InPSalve::discardLine()
{
    m_line.reset();
    showLine();
}

void TForm_InPSalve::refreshLines(qlonglong current)
{
    if (Status refreshed = model()->refresh(); !refreshed.ok()) {
        showFailure(refreshed.error());
        return;
    }
    if (grid()->isEmpty())
        return;
    int row = int(model()->totalRows()) - 1;
    if (current != 0) {
        for (int r = 0; r < model()->totalRows(); ++r) {
            if (model()->rawValue(r, QStringLiteral("SalveID")).toLongLong() == current) {
                row = r;
                break;
            }
        }
    }
    grid()->setCurrentRow(row);
}

void TForm_InPSalve::scan()
{
    const QString code = m_scanEdit->text().trimmed();
    discardLine();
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
        return;
    }
    m_lastItem = found.value();
    m_line = StockDocuments::lineFor(kindOf(DocType), *m_lastItem);
    TfrmPurcharQty quantity(ui(), this);
    ui().runModal(quantity);
    m_line->InNumber = quantity.quantity();
    showLine();
    saveLine();
    m_scanEdit->setFocus();
}

void TForm_InPSalve::newRow()
{
    discardLine();
    m_line = DocumentLine();
    showLine();
    m_lineBarcode->setFocus();
}

void TForm_InPSalve::modifyRow()
{
    const int row = grid()->currentRow();
    if (row < 0 || grid()->isEmpty())
        return;
    // Read from the database: a masked price has no value in the grid.
    auto stored =
        StockDocuments::line(db(), model()->rawValue(row, QStringLiteral("SalveID")).toLongLong());
    if (!stored.ok()) {
        showFailure(stored.error());
        return;
    }
    const DocumentLine l = stored.value();
    m_line = l;
    showLine();
    m_lineQuantity->setFocus();
}

void TForm_InPSalve::deleteRow()
{
    const int row = grid()->currentRow();
    if (row < 0 || grid()->isEmpty())
        return;
    if (ui().ask(StockDocumentTexts::lineDeleteQuestion(), StockDocumentTexts::warningTitle(),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    const qlonglong id = model()->rawValue(row, QStringLiteral("SalveID")).toLongLong();
    if (Status deleted = StockDocuments::deleteLine(db(), id); !deleted.ok()) {
        showFailure(deleted.error());
        return;
    }
    if (m_line && m_line->id == id)
        discardLine();
    refreshLines();
}

bool TForm_InPSalve::lookupLine()
{
    if (!m_line)
        return false;
    collectLine();
    auto found = lookup(m_line->barcode);
    if (!found.ok()) {
        showFailure(found.error());
        return false;
    }
    if (!found.value()) {
        if (!m_line->barcode.isEmpty())
            ui().message(StockDocumentTexts::notFound());
        const qlonglong id = m_line->id;
        const QString typed = m_line->barcode;
        m_line = DocumentLine();
        m_line->id = id;
        m_line->barcode = typed;
        showLine();
        return false;
    }
    m_lastItem = found.value();
    DocumentLine filled = StockDocuments::lineFor(kindOf(DocType), *m_lastItem);
    filled.id = m_line->id;
    filled.InNumber = m_line->InNumber;
    filled.Memo = m_line->Memo;
    m_line = filled;
    showLine();
    (m_hideCost ? m_lineQuantity : m_linePrice)->setFocus();
    return true;
}

void TForm_InPSalve::findItem()
{
    if (!m_line)
        newRow();
    TFrm_FindProd finder(m_dm, ui(), this);
    ui().runModal(finder);
    if (!finder.SelectedBarcode.isEmpty()) {
        m_lineBarcode->setText(finder.SelectedBarcode);
        m_lineBarcode->setFocus();
    }
}

void TForm_InPSalve::convertUnit()
{
    if (!m_lastItem) {
        ui().message(StockDocumentTexts::enterBarcode());
        return;
    }
    if (!m_line) {
        m_line = StockDocuments::lineFor(kindOf(DocType), *m_lastItem);
        showLine();
    }
    collectLine();
    TFrm_DanWeiHuanSuan conversion(ui(), m_lastItem->unit, m_lastItem->unit2, m_lastItem->beilv,
                                   this);
    ui().runModal(conversion);
    if (conversion.ResultQty.isEmpty())
        return;
    m_line->InNumber = conversion.ResultQty;
    m_line->Memo = conversion.SecondQty + m_lastItem->unit2;
    showLine();
}

bool TForm_InPSalve::saveLine()
{
    if (!m_line)
        return true;
    collectLine();
    if (m_line->goodsname.isEmpty() && m_line->id == 0) {
        // A line whose lookup never found an item is no line.
        ui().message(StockDocumentTexts::lastRowEmpty());
        discardLine();
        return false;
    }
    const auto check = StockDocuments::checkQuantity(m_line->InNumber);
    if (check == StockDocuments::QuantityCheck::NotNumber && m_line->id == 0) {
        ui().message(StockDocumentTexts::lastRowEmpty());
        discardLine();
        return false;
    }
    if (check != StockDocuments::QuantityCheck::Ok) {
        ui().message(StockDocumentTexts::quantityError());
        m_lineQuantity->setFocus();
        return false;
    }
    if (Status saved = StockDocuments::saveLine(db(), DocId, *m_line); !saved.ok()) {
        showFailure(saved.error());
        return false;
    }
    const qlonglong id = m_line->id;
    discardLine();
    refreshLines(id);
    return true;
}

void TForm_InPSalve::importLines()
{
    const QString file =
        ui().openFileName(QStringLiteral("Import"), QStringLiteral("Microsoft Excel (*.xlsx)"));
    if (file.isEmpty())
        return;
    BusyGuard busy;
    if (file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) {
        ui().message(QStringLiteral("The workbook %1 is in the old .xls format; please save it as "
                                    ".xlsx and import that.")
                         .arg(file));
        return;
    }
    auto sheet = XlsxReader::readSheet(file);
    if (!sheet.ok()) {
        ui().message(StockDocumentTexts::importError() + u'\n' + sheet.error());
        return;
    }
    auto imported = StockDocuments::import(db(), DocId, sheet.value());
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
    const DocumentPrint print(db(), currentHeader(), m_hideCost, m_hideTotal);
    if (Status previewed = print.preview(ui(), this); !previewed.ok())
        showFailure(previewed.error());
}

bool TForm_InPSalve::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_D && key->modifiers() == Qt::ControlModifier) {
            convertUnit();
            return true;
        }
        if (enter && watched == m_scanEdit) {
            scan();
            return true;
        }
        if (enter && watched == m_lineBarcode) {
            lookupLine();
            return true;
        }
        if (enter && watched == m_linePrice) {
            m_lineQuantity->setFocus();
            return true;
        }
        if (enter && watched == m_lineQuantity) {
            m_lineRemark->setFocus();
            return true;
        }
        if (enter && watched == m_lineRemark) {
            // From the last column the line is saved and the next one begins.
            if (saveLine())
                newRow();
            return true;
        }
    }
    return TListWindow::eventFilter(watched, event);
}
