/*
 * Edits the extra barcodes of one item in a grid. The constructor reads the stored rows once into
 * an ExtraBarcodeEditor, which the EditGridModel writes through. A HeldListModel holds the copy
 * the view shows, and showRows refills it from the editor after each post or removal. The EditGrid
 * drives appending, editing and posting, and the buttons only call into it. done posts whatever is
 * typed before the window closes, and the destructor removes the view and grid ahead of the editor
 * member they reach.
 */
#include "backoffice/ui/tfrm_yipinduoma.h"

#include "backoffice/itemeditor.h"
#include "core/ui/editgrid.h"
#include "core/ui/heldlistmodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrm_YiPinDuoMa::TFrm_YiPinDuoMa(Ui &ui, const QSqlDatabase &db, qlonglong itemId, QWidget *parent)
    : TFrm_Base(ui, parent), m_ui(ui), m_db(db), m_itemId(itemId)
{
    setObjectName(QStringLiteral("Frm_YiPinDuoMa"));
    setWindowTitle(QStringLiteral("A produce to more barcode"));
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);

    // A failed read is shown but does not stop the window: the editor then starts from an empty
    // list, so rows can still be added.
    auto stored = ExtraBarcodes::of(m_db, m_itemId);
    if (!stored.ok())
        m_ui.message(stored.error(), {}, Ui::Icon::Warning);
    m_editor = std::make_unique<ExtraBarcodeEditor>(
        m_db, m_itemId, stored.ok() ? stored.value() : QList<ExtraBarcode>());
    // m_rows is what the view displays, a copy that showRows refills from the editor rather than
    // the editor's own list.
    m_rows = new HeldListModel(ExtraBarcodes::columns(), this);
    m_rows->setRows(ExtraBarcodes::listRows(m_editor->rows()));
    // The grid model gets the editable values of a row from the editor's current rows, so a row
    // index here must be below m_editor->rows().size().
    m_model = new EditGridModel(
        m_rows, m_rows->fields(),
        [this](int row) { return ExtraBarcodeEditor::valuesOf(m_editor->rows().at(row), row); },
        this);
    m_model->setEditor(m_editor.get());
    m_model->setColumn(
        {QStringLiteral("Barcode"), CellKind::Text, QStringLiteral("Barcode"), {}, {}, false, 100});
    m_model->setColumn({QStringLiteral("Danwei"),
                        CellKind::Lookup,
                        QStringLiteral("Unit"),
                        {},
                        [this](const QString &typed) -> std::optional<QString> {
                            // A unit number becomes its name; errors of the lookup leave the
                            // text as typed.
                            return ItemEditor::unitNameOf(m_db, typed);
                        }});
    m_model->setColumn(
        {QStringLiteral("huanSuan"), CellKind::Number, QStringLiteral("ChangeRate")});
    m_model->setColumn(
        {QStringLiteral("xiaojia"), CellKind::Money, QStringLiteral("Retail Price")});

    // The view is given the held rows as its model and the editing model as what it shows; the
    // EditGrid below works on this ShopGrid's view through table().
    m_table = new ShopGrid(this);
    m_table->setPickerLook();
    m_table->setModel(m_rows);
    m_table->setShownModel(m_model);
    m_grid = new EditGrid(ui, table(), m_model, this);
    // Enter on the retail price, the last column, asks for the next row; in any other cell an
    // empty EnterStep keeps the grid's own step.
    m_grid->setEnterHandler([](int, const QString &field) {
        if (field == QLatin1String("xiaojia"))
            return EditGrid::EnterStep{EditGrid::EnterStep::Kind::NextRow};
        return EditGrid::EnterStep{};
    });
    // After each post the list is refilled and the cursor returns to the posted place, taken as a
    // row number; the bool is not used here.
    connect(m_grid, &EditGrid::posted, this,
            [this](qlonglong place, bool) { showRows(int(place)); });
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Each button has autoDefault off, so Enter pressed in a cell stays with the grid rather than
    // clicking a button.
    const auto button = [this, buttons](const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("&New")), &QPushButton::clicked, this, [this] { newRow(); });
    connect(button(QStringLiteral("&Modify")), &QPushButton::clicked, this,
            [this] { modifyRow(); });
    connect(button(QStringLiteral("&Save")), &QPushButton::clicked, this, [this] { saveRows(); });
    connect(button(QStringLiteral("&Delete")), &QPushButton::clicked, this,
            [this] { deleteRow(); });
    connect(button(QStringLiteral("&Close")), &QPushButton::clicked, this, &QDialog::reject);
    // With rows stored, the cursor starts on the barcode of the first; an empty list leaves no
    // current index.
    if (!m_editor->rows().isEmpty())
        table()->setCurrentIndex(m_model->index(0, BarcodeColumn));
}

TFrm_YiPinDuoMa::~TFrm_YiPinDuoMa()
{
    // The view and the grid go before the editor they reach.
    delete m_grid;
    // done checks m_grid before posting, so it is null once the grid is gone.
    m_grid = nullptr;
    delete m_table;
    m_table = nullptr;
}

QTableView *TFrm_YiPinDuoMa::table() const
{
    return m_table->view();
}

QList<ExtraBarcode> TFrm_YiPinDuoMa::rows() const
{
    return m_editor->rows();
}

// Refills the shown rows from the editor, then moves to row `current`, keeping the present column,
// or column 0 when there is no current index (its column is -1). An out-of-range `current`, such
// as -1 after the only row is removed, leaves the cursor where the refill put it.
void TFrm_YiPinDuoMa::showRows(int current)
{
    m_rows->setRows(ExtraBarcodes::listRows(m_editor->rows()));
    if (current >= 0 && current < m_model->rowCount()) {
        const int column = std::max(0, table()->currentIndex().column());
        table()->setCurrentIndex(m_model->index(current, column));
    }
}

void TFrm_YiPinDuoMa::newRow()
{
    // "&New" appends only when no row is being appended.
    if (m_model->isInserting()) {
        // A second press while a new row is open only brings focus back to the grid, so the
        // half-typed row is kept.
        table()->setFocus();
        return;
    }
    m_grid->appendRow();
}

// Opens the current row for editing and, only when that succeeds, the editor of its current cell.
void TFrm_YiPinDuoMa::modifyRow()
{
    if (m_grid->editCurrentRow())
        m_grid->editCurrentCell();
}

bool TFrm_YiPinDuoMa::saveRows()
{
    return m_grid->post();
}

void TFrm_YiPinDuoMa::deleteRow()
{
    // While a new row is open, Delete drops it unposted: nothing stored is removed and no question
    // is asked.
    if (m_model->isInserting()) {
        m_grid->cancel();
        return;
    }
    // Only a stored row can be removed: the range check uses the editor's rows, and with no
    // current row (-1) it returns before asking.
    const int row = m_table->currentRow();
    if (row < 0 || row >= int(m_editor->rows().size()) ||
        !AskConfirm(QStringLiteral("Are you sure want to delete?")))
        return;
    // Any open edit is cancelled before the row list changes under it.
    m_grid->cancel();
    if (Status removed = m_editor->removeRow(row); !removed.ok()) {
        m_ui.message(removed.error(), {}, Ui::Icon::Warning);
        return;
    }
    // The cursor keeps the same index or moves to the new last row: removing row 2 of 3 leaves 2
    // rows and selects min(2, 1) = 1. Removing the only row gives -1, which showRows ignores.
    showRows(std::min(row, int(m_editor->rows().size()) - 1));
}

// The window stays open only when the post fails and the model is still editing; a failed post
// with no row left in edit lets the close go through.
void TFrm_YiPinDuoMa::done(int result)
{
    // What is typed is stored however the window closes; a refused row keeps it open.
    if (m_grid && !m_grid->post() && m_model->isEditing())
        return;
    TFrm_Base::done(result);
}
