#include "backoffice/ui/tform_pan_salve.h"

#include "backoffice/ui/tfrminputphyqty.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString quantityText(const QVariant &value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', 2);
}

} // namespace

TForm_Pan_Salve::TForm_Pan_Salve(Ui &ui, const QSqlDatabase &db, qlonglong sheetId, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db), m_modify(sheetId != 0), m_sheetId(sheetId)
{
    setObjectName(QStringLiteral("Form_Pan_Salve"));
    setWindowTitle(QStringLiteral("Input Detail"));
    buildUi();
}

TForm_Pan_Salve::~TForm_Pan_Salve() = default;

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
    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Barcode"), QStringLiteral("Description"),
                                       QStringLiteral("Unit"), QStringLiteral("Stock Qty"),
                                       QStringLiteral("Physical Qty"),
                                       QStringLiteral("Difference Qty"), QStringLiteral("Remark")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    const QList<QPair<QString, std::function<void()>>> commands{
        {QStringLiteral("F2-New"),
         [this] {
             newLine();
         }},
        {QStringLiteral("F3-Modify"),
         [this] {
             if (m_grid->currentItem())
                 m_grid->editItem(m_grid->currentItem());
         }},
        {QStringLiteral("F4-Delete"),
         [this] {
             deleteLine();
         }},
        {QStringLiteral("F5-Save"),
         [this] {
             save();
         }},
        {QStringLiteral("F12-Exit"),
         [this] {
             reject();
         }},
    };
    const int keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F12};
    int at = 0;
    for (const auto &[caption, action] : commands) {
        auto *button = new QPushButton(caption, this);
        button->setAutoDefault(false);
        button->setShortcut(QKeySequence(keys[at++]));
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_scan, &QLineEdit::returnPressed, this, [this] { scan(); });
    connect(m_grid, &QTableWidget::cellChanged, this,
            [this](int row, int column) { cellEdited(row, column); });
    resize(820, 520);
}

bool TForm_Pan_Salve::openWindow()
{
    BusyGuard busy;
    auto sheet = m_modify ? StocktakeSheet::open(m_db, m_sheetId)
                          : StocktakeSheet::start(m_db, QDate::currentDate());
    if (!sheet) {
        m_ui.message(sheet.error());
        return false;
    }
    m_sheet = sheet.value();
    m_number->setText(m_sheet->number());
    m_date->setDate(m_sheet->date().isValid() ? m_sheet->date() : QDate::currentDate());
    m_comments->setText(m_sheet->memo());
    auto lines = m_sheet->readLines();
    if (!lines) {
        m_ui.message(lines.error());
        return false;
    }
    m_lines = lines.value();
    showLines();
    m_scan->setFocus();
    return true;
}

void TForm_Pan_Salve::showLines()
{
    m_filling = true;
    m_grid->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row)
        showLine(row);
    m_filling = false;
}

void TForm_Pan_Salve::showLine(int row)
{
    const bool filling = m_filling;
    m_filling = true;
    const StocktakeLine &line = m_lines.at(row);
    const QStringList cells{line.barcode,     line.goodsname,
                            line.unit,        quantityText(line.Old_Number),
                            line.Fact_Number, quantityText(line.Diff_Number),
                            line.Memo};
    for (int column = 0; column < ColumnCount; ++column) {
        auto *item = new QTableWidgetItem(cells.at(column));
        const bool editable =
            column == BarcodeColumn || column == CountedColumn || column == MemoColumn;
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, column, item);
    }
    m_filling = filling;
}

std::optional<QString> TForm_Pan_Salve::askCount()
{
    TfrmInputPhyQty dialog(m_ui, this);
    if (m_ui.runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.quantity();
}

bool TForm_Pan_Salve::LookupSheetItem(int row, const QString &code)
{
    if (!m_sheet || row < 0 || row >= m_lines.size())
        return false;
    auto item = m_sheet->lookup(code);
    if (!item.ok()) {
        m_ui.message(item.error());
        return false;
    }
    if (item.value() && item.value()->Ypdm == 1 && m_chooseBarcode) {
        const QString chosen = m_chooseBarcode(code);
        item = chosen.isEmpty() ? Result<std::optional<GoodsItem>>(std::optional<GoodsItem>())
                                : m_sheet->lookup(chosen);
        if (!item.ok()) {
            m_ui.message(item.error());
            return false;
        }
    }
    StocktakeLine &line = m_lines[row];
    if (!item.value()) {
        m_ui.message(QStringLiteral("Not found!"));
        line.goodsname.clear();
        line.unit.clear();
        line.Old_Number = QVariant();
        showLine(row);
        return false;
    }
    const auto counted = askCount();
    if (!counted)
        return false;
    StocktakeLine filled = m_sheet->lineFor(*item.value(), *counted, line.rowId);
    filled.Memo = line.Memo;
    auto saved = m_sheet->saveLine(filled);
    if (!saved.ok()) {
        m_ui.message(saved.error());
        return false;
    }
    line = filled;
    showLine(row);
    return true;
}

void TForm_Pan_Salve::scan()
{
    const QString code = m_scan->text().trimmed();
    if (code.isEmpty())
        return;
    m_lines.append(StocktakeLine{});
    m_grid->setRowCount(int(m_lines.size()));
    const int row = int(m_lines.size()) - 1;
    showLine(row);
    if (LookupSheetItem(row, code)) {
        m_scan->clear();
        m_grid->setCurrentCell(row, BookColumn);
        return;
    }
    m_lines.removeLast();
    m_grid->setRowCount(int(m_lines.size()));
}

void TForm_Pan_Salve::newLine()
{
    m_lines.append(StocktakeLine{});
    m_grid->setRowCount(int(m_lines.size()));
    showLine(int(m_lines.size()) - 1);
    m_grid->setCurrentCell(int(m_lines.size()) - 1, BarcodeColumn);
}

void TForm_Pan_Salve::cellEdited(int row, int column)
{
    if (m_filling || !m_sheet || row < 0 || row >= m_lines.size())
        return;
    StocktakeLine &line = m_lines[row];
    const QString text = m_grid->item(row, column)->text().trimmed();
    if (column == BarcodeColumn) {
        // A line whose item is not found keeps the code as typed but is never stored.
        if (line.rowId == 0)
            line.barcode = text;
        LookupSheetItem(row, text);
        return;
    }
    if (column == MemoColumn)
        line.Memo = text;
    if (column == CountedColumn)
        line.Fact_Number = text;
    if (line.rowId == 0)
        return;
    StocktakeLine edited = line;
    auto saved = m_sheet->saveLine(edited);
    if (!saved.ok()) {
        m_ui.message(QStringLiteral("Please input \"Physical Qty\" in grid"));
        return;
    }
    line = edited;
    showLine(row);
}

void TForm_Pan_Salve::deleteLine()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    if (m_ui.ask(QStringLiteral("Are you sure want to delete"), QStringLiteral("Warning"),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    if (m_lines.at(row).rowId != 0) {
        if (Status deleted = m_sheet->deleteLine(m_lines.at(row).rowId); !deleted) {
            m_ui.message(deleted.error());
            return;
        }
    }
    m_lines.removeAt(row);
    showLines();
}

void TForm_Pan_Salve::save()
{
    if (!m_sheet || !m_date->commit())
        return;
    if (Status saved = m_sheet->saveHeader(m_date->date(), m_comments->text()); !saved)
        m_ui.message(saved.error());
}
