/*
 * Edits one stocktake sheet: a head of number, date and comments over a grid of counted lines.
 * buildUi wraps a QueryModel of the lines in an EditGridModel driven by a StocktakeLineEditor and
 * an EditGrid, and ties F-key buttons and grid menu entries to the line commands. openWindow then
 * starts or opens the StocktakeSheet, gives it to the editor and sets the query's statement. A
 * scanned or typed barcode is looked up in the sheet, the physical count is asked in a dialog, and
 * the filled line is posted at once; each post reads the lines again and returns to the posted
 * row. The head is written only by save.
 */
#include "backoffice/ui/tform_pan_salve.h"

#include "backoffice/ui/tfrminputphyqty.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/editgrid.h"
#include "core/ui/fkeytable.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// A nonzero sheet id opens that sheet; 0 starts a new one.
TForm_Pan_Salve::TForm_Pan_Salve(Ui &ui, const QSqlDatabase &db, qlonglong sheetId, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db), m_modify(sheetId != 0), m_sheetId(sheetId)
{
    setObjectName(QStringLiteral("Form_Pan_Salve"));
    setWindowTitle(QStringLiteral("Input Detail"));
    buildUi();
}

TForm_Pan_Salve::~TForm_Pan_Salve()
{
    // The grid and its model go before the editor they reach.
    delete m_grid;
    m_grid = nullptr;
    // The edit model is a child of the dialog, so it is deleted only after m_editor's unique_ptr
    // has already destroyed the editor it points to.
    m_model->setEditor(nullptr);
}

void TForm_Pan_Salve::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Stock Qty Adjustments"), this);
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 6);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edtNo"));
    m_number->setReadOnly(true);
    m_date = new DateBox(&m_ui, this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_comments = new QLineEdit(this);
    m_comments->setObjectName(QStringLiteral("edtComments"));
    m_scan = new QLineEdit(this);
    m_scan->setObjectName(QStringLiteral("edtBar"));
    form->addRow(QStringLiteral("No."), m_number);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Comments"), m_comments);
    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(m_scan, 1);
    scanRow->addWidget(new QLabel(QStringLiteral("Enter key"), this));
    form->addRow(QStringLiteral("ScanBarcode"), scanRow);
    layout->addLayout(form);

    // The editor starts with no sheet; openWindow gives it the sheet.
    m_editor = std::make_unique<StocktakeLineEditor>(m_db, nullptr);
    const GridColumns columns = StocktakeSheet::lineColumns();
    m_rows = new QueryModel(m_db, columns, this);
    reportPageFailures(*m_rows, m_ui);
    QStringList fields;
    for (const GridColumn &column : columns)
        fields << column.field;
    // A stored row's values come from the query row already read, not from a new database read.
    m_model = new EditGridModel(
        m_rows, fields,
        [this](int row) {
            return StocktakeLineEditor::valuesOf(StocktakeSheet::lineOf(m_rows->rowValues(row)));
        },
        this);
    m_model->setEditor(m_editor.get());
    m_model->setReadOnlyText([this](int column, const QVariant &value) {
        return m_rows->columns().value(column).text(value);
    });
    m_model->setColumn(
        {QStringLiteral("barcode"), CellKind::Text, QStringLiteral("Barcode"), {}, {}, false, 60});
    m_model->setColumn(
        {QStringLiteral("Fact_Number"), CellKind::Number, QStringLiteral("Physical Qty")});
    m_model->setColumn({QStringLiteral("Memo"), CellKind::Text, QStringLiteral("Remark")});
    m_table = new ShopGrid(this);
    m_table->setPickerLook();
    m_table->setModel(m_rows);
    m_table->setShownModel(m_model);
    m_grid = new EditGrid(m_ui, m_table->view(), m_model, this);
    m_grid->setEnterHandler([this](int, const QString &field) {
        if (field == QLatin1String("barcode")) {
            // A stored line lands on its count, past the book quantity.
            if (LookupSheetItem(m_model->value(QStringLiteral("barcode")).toString()))
                return EditGrid::EnterStep{EditGrid::EnterStep::Kind::Column,
                                           QStringLiteral("Fact_Number")};
            return EditGrid::EnterStep{};
        }
        // A count that yields no difference keeps the cursor in Fact_Number, after
        // recomputeDifference shows its message.
        if (field == QLatin1String("Fact_Number") && !recomputeDifference())
            return EditGrid::EnterStep{EditGrid::EnterStep::Kind::Stay};
        return EditGrid::EnterStep{};
    });
    connect(m_grid, &EditGrid::posted, this, [this](qlonglong rowId, bool) { showLines(rowId); });
    layout->addWidget(m_table, 1);

    // The grid's own menu repeats the line commands.
    m_table->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *buttons = new QHBoxLayout;
    const QList<FKeyCommand> commands{
        {Qt::Key_F2, QStringLiteral("F2-New"), 0, false,
         [this] {
             newLine();
         }},
        {Qt::Key_F3, QStringLiteral("F3-Modify"), 0, false,
         [this] {
             modifyLine();
         }},
        {Qt::Key_F4, QStringLiteral("F4-Delete"), 0, false,
         [this] {
             deleteLine();
         }},
        {Qt::Key_F5, QStringLiteral("F5-Save"), 0, false,
         [this] {
             save();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    };
    // The keys are the buttons' shortcuts, not a key table of the window: a shortcut comes before
    // the grid's own keys (F2 edits a cell there).
    for (const FKeyCommand &command : commands) {
        auto *button = new QPushButton(command.caption, this);
        button->setAutoDefault(false);
        button->setShortcut(QKeySequence(command.key));
        connect(button, &QPushButton::clicked, this, command.action);
        buttons->addWidget(button);
        // F12 gets a button but no menu entry.
        if (command.key != Qt::Key_F12) {
            // mid(3) drops the key prefix, so "F2-New" shows as "New".
            auto *menuAction = new QAction(command.caption.mid(3), m_table->view());
            connect(menuAction, &QAction::triggered, this, command.action);
            m_table->view()->addAction(menuAction);
        }
    }
    layout->addLayout(buttons);
    connect(m_scan, &QLineEdit::returnPressed, this, [this] { scan(); });
    resize(820, 520);
}

bool TForm_Pan_Salve::openWindow()
{
    BusyGuard busy;
    // The sheet comes back in a result; on failure nothing on the head is filled.
    auto sheet = m_modify ? StocktakeSheet::open(m_db, m_sheetId)
                          : StocktakeSheet::start(m_db, QDate::currentDate());
    if (!sheet) {
        m_ui.message(sheet.error());
        return false;
    }
    m_sheet = sheet.value();
    // The editor keeps a pointer to the sheet held inside m_sheet.
    m_editor->setSheet(&*m_sheet);
    m_number->setText(m_sheet->number());
    m_date->setDate(m_sheet->date().isValid() ? m_sheet->date() : QDate::currentDate());
    m_comments->setText(m_sheet->memo());
    // The lines are read with the statement the sheet gives for its own lines.
    if (Status opened = m_rows->setStatement(m_sheet->lineList().statement); !opened) {
        m_ui.message(opened.error());
        return false;
    }
    m_scan->setFocus();
    return true;
}

QTableView *TForm_Pan_Salve::lineGrid() const
{
    return m_table->view();
}

QList<StocktakeLine> TForm_Pan_Salve::lines() const
{
    QList<StocktakeLine> out;
    // Only rows the query model has read count here.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        out << StocktakeSheet::lineOf(m_rows->rowValues(row));
    return out;
}

void TForm_Pan_Salve::showLines(qlonglong current)
{
    // With no sheet there are no lines to read.
    if (!m_sheet)
        return;
    // The current column is kept across the refresh; no current index (-1) becomes column 0.
    const int column = std::max(0, lineGrid()->currentIndex().column());
    if (Status read = m_rows->refresh(); !read) {
        m_ui.message(read.error());
        return;
    }
    // With key 0 the cursor stays where the refresh leaves it.
    if (current == 0)
        return;
    auto row = m_rows->rowOfKey(current);
    if (!row.ok()) {
        m_ui.message(row.error());
        return;
    }
    // A key not among the rows leaves the cursor where it is.
    if (row.value())
        lineGrid()->setCurrentIndex(m_model->index(int(*row.value()), column));
}

std::optional<QString> TForm_Pan_Salve::askCount()
{
    TfrmInputPhyQty dialog(m_ui, this);
    if (m_ui.runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.quantity();
}

bool TForm_Pan_Salve::LookupSheetItem(const QString &code)
{
    if (!m_sheet || !m_model->isEditing())
        return false;
    auto item = m_sheet->lookup(code);
    if (!item.ok()) {
        m_ui.message(item.error());
        return false;
    }
    // The chooser runs only when one was given and the item's Ypdm is 1. Unlike the document
    // editor, it does not check whether the code matched the item's own barcode.
    if (item.value() && item.value()->Ypdm == 1 && m_chooseBarcode) {
        // Without a choice the scanned item stays, as the document editor has it.
        const QString chosen = m_chooseBarcode(code);
        if (!chosen.isEmpty()) {
            auto picked = m_sheet->lookup(chosen);
            if (!picked.ok()) {
                m_ui.message(picked.error());
                return false;
            }
            if (picked.value())
                item = picked;
        }
    }
    const StocktakeLine typed = m_editor->line();
    // On a miss the name, unit and book quantity are cleared; the typed barcode stays in the line.
    if (!item.value()) {
        m_ui.message(QStringLiteral("Not found!"));
        m_model->setValue(QStringLiteral("goodsname"), QString());
        m_model->setValue(QStringLiteral("unit"), QString());
        m_model->setValue(QStringLiteral("Old_Number"), QVariant());
        return false;
    }
    const auto counted = askCount();
    // A cancelled count returns false with the line still open.
    if (!counted)
        return false;
    // The typed line's rowId goes along to lineFor, and its Memo is kept over what lineFor gives.
    StocktakeLine filled = m_sheet->lineFor(*item.value(), *counted, typed.rowId);
    filled.Memo = typed.Memo;
    const QVariantMap values = StocktakeLineEditor::valuesOf(filled);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_model->setValue(it.key(), it.value());
    // The post decides the result: true only when the line is stored, which moves the cursor to
    // Fact_Number and lets scan clear the box.
    return m_grid->post();
}

bool TForm_Pan_Salve::recomputeDifference()
{
    // An empty difference means the quantities could not give one.
    const auto diff = m_editor->difference();
    if (!diff) {
        m_ui.message(StocktakeSheet::quantityText());
        return false;
    }
    // The difference is kept with two decimals: -1.5 becomes "-1.50".
    m_model->setValue(QStringLiteral("Diff_Number"), QString::number(*diff, 'f', 2));
    return true;
}

void TForm_Pan_Salve::scan()
{
    const QString code = m_scan->text().trimmed();
    // An empty box does nothing and leaves any open line alone.
    if (code.isEmpty())
        return;
    // Any line being typed is dropped so the scan starts a line of its own.
    m_grid->cancel();
    if (!m_grid->appendRow())
        return;
    if (LookupSheetItem(code)) {
        m_scan->clear();
        m_scan->setFocus();
        return;
    }
    // Nothing stored: the new line goes and the code stays for another try.
    m_grid->cancel();
    m_scan->setFocus();
}

void TForm_Pan_Salve::newLine()
{
    if (m_grid->appendRow())
        lineGrid()->setFocus();
}

void TForm_Pan_Salve::modifyLine()
{
    if (m_grid->editCurrentRow())
        lineGrid()->setFocus();
}

void TForm_Pan_Salve::deleteLine()
{
    if (m_model->isInserting()) {
        m_grid->cancel();
        return;
    }
    const int row = m_table->currentRow();
    // The row must lie within the rows read.
    if (row < 0 || row >= m_rows->rowCount())
        return;
    if (m_ui.ask(QStringLiteral("Are you sure want to delete"), QStringLiteral("Warning"),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    m_grid->cancel();
    const qlonglong rowId = m_rows->rawValue(row, QStringLiteral("PanSalveID")).toLongLong();
    if (Status deleted = m_sheet->deleteLine(rowId); !deleted) {
        m_ui.message(deleted.error());
        return;
    }
    // With no key given, the cursor is not moved after the refresh.
    showLines();
}

bool TForm_Pan_Salve::save()
{
    // With no sheet, or a date that will not commit, nothing is written.
    if (!m_sheet || !m_date->commit())
        return false;
    // The open line is posted before the head, and a refused line stops the save.
    if (!m_grid->post())
        return false;
    if (Status saved = m_sheet->saveHeader(m_date->date(), m_comments->text()); !saved) {
        m_ui.message(saved.error());
        return false;
    }
    return true;
}

void TForm_Pan_Salve::done(int result)
{
    // A counted quantity typed in the grid is stored however the window closes; a stored line
    // that is refused keeps it open.
    if (m_grid && !m_grid->post() && m_model->isEditing())
        return;
    // Closing posts the line only; the head is written by save alone.
    QDialog::done(result);
}
