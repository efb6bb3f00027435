/*
 * Builds a print list of shelf labels from the goods grid (double-click, Enter or the add button),
 * filtered by a category tree, and from a barcode box for scans, then lays the list out and shows
 * it for printing. LabelListModel wraps the LabelPrintList member so that every append, removal
 * and Qty edit reaches the list view, and listChanged refreshes the Qty total after each.
 * PrintBarcodeLabels asks for copies and optional lines, builds pages from m_settings, confirms
 * large or overflowing jobs and hands the painter to m_previewer. openWindow must run before the
 * tree or the goods show anything, and in this file m_settings is set only by LoadPrintSettings.
 */
#include "backoffice/ui/tfrmprnbarcode.h"

#include "backoffice/goodslist.h"
#include "backoffice/labels/labelpainter.h"
#include "backoffice/ui/tfrm_printbarcodesetup.h"
#include "backoffice/ui/tfrmbarcodefenshu.h"
#include "backoffice/ui/tlabelpreview.h"
#include "core/ui/busyguard.h"
#include "core/ui/kindtree.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column index of a print-list field; the name must match a field in LabelPrintList::columns().
int columnOf(const char *field)
{
    return columnByField(LabelPrintList::columns(), QString::fromLatin1(field));
}

} // namespace

// The print list as a grid: only "Qty" can be edited.
class LabelListModel : public QAbstractTableModel
{
public:
    // `refused` hears of every "Qty" text that is not a number; the count stays as it was.
    LabelListModel(LabelPrintList &list, std::function<void(const QString &)> refused,
                   QObject *parent)
        : QAbstractTableModel(parent), m_list(list), m_refused(std::move(refused))
    {}

    // Every change of the list's rows goes through here, so the grid hears of it.
    void append(const LabelRow &row)
    {
        // A new row always goes at the end, so the insert is announced at the old size before add.
        const int at = int(m_list.rows().size());
        beginInsertRows({}, at, at);
        m_list.add(row);
        endInsertRows();
    }
    void removeAt(int index)
    {
        // An index outside the list is ignored, so a stale current row removes nothing.
        if (index < 0 || index >= m_list.rows().size())
            return;
        beginRemoveRows({}, index, index);
        m_list.remove(index);
        endRemoveRows();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_list.rows().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(LabelPrintList::columns().size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= columnCount())
            return {};
        return LabelPrintList::columns().at(section).title;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // Only the Qty column is made editable.
        return index.column() == m_numberColumn ? flags | Qt::ItemIsEditable : flags;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Out-of-range rows or columns return an empty QVariant rather than reach at().
        if (!index.isValid() || index.row() >= m_list.rows().size() ||
            index.column() >= columnCount())
            return {};
        const GridColumn &column = LabelPrintList::columns().at(index.column());
        // Alignment comes from the column declaration; display and edit show the same text, so the
        // Qty editor opens on what the cell shows.
        if (role == Qt::TextAlignmentRole)
            return int(column.alignment);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return column.text(LabelPrintList::valueOf(m_list.rows().at(index.row()), column.field));
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Only edits to the Qty column are taken; anything else returns false with no message.
        if (role != Qt::EditRole || index.column() != m_numberColumn ||
            index.row() >= m_list.rows().size())
            return false;
        // A refused text leaves the old count and goes to `refused`; dataChanged is sent only on
        // success, and the window refreshes the total on it.
        if (!m_list.setNumber(index.row(), value.toString())) {
            m_refused(value.toString());
            return false;
        }
        emit dataChanged(index, index);
        return true;
    }

private:
    LabelPrintList &m_list;
    std::function<void(const QString &)> m_refused;
    // Looked up once per model from the print-list columns.
    const int m_numberColumn = columnOf("number");
};

// The goods model exists before buildUi hands it to the goods grid, but it runs no statement until
// openWindow.
TFrmPrnBarCode::TFrmPrnBarCode(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db),
      m_goodsModel(std::make_unique<QueryModel>(db, GoodsList::labelList().columns))
{
    setObjectName(QStringLiteral("FrmPrnBarCode"));
    setWindowTitle(GoodsList::labelList().caption);
    setListWindowFlags(*this);
    // PrintBarcodeLabels ends by calling m_previewer, which by default is showPreview.
    m_previewer = [this](const LabelPainter &painter) {
        showPreview(painter);
    };
    buildUi();
}

TFrmPrnBarCode::~TFrmPrnBarCode() = default;

QString TFrmPrnBarCode::manyLabelsText(qint64 count)
{
    return QStringLiteral("%1 labels are about to be laid out. Do you want to go on?").arg(count);
}

QString TFrmPrnBarCode::copiesNotWholeText(const QString &text)
{
    // The text echoed is as typed, before trimming.
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

void TFrmPrnBarCode::buildUi()
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderLabel(QStringLiteral("Filter"));
    // Clicking a category refilters the goods grid.
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { categoryClicked(node); });

    m_goodsGrid = new ShopGrid(this);
    m_goodsGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_goodsGrid->setModel(m_goodsModel.get());
    // Several goods can be selected, so a double-click or the add button adds each selected row.
    m_goodsGrid->setExtendedSelection(true);
    connect(m_goodsGrid->view(), &QAbstractItemView::doubleClicked, this,
            [this] { addSelected(); });
    // Enter in the goods adds the current item rather than reaching a button of the window.
    m_goodsGrid->view()->installEventFilter(this);

    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("SpeedButton1"));
    m_addButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_addButton->setToolTip(QStringLiteral("Add"));
    connect(m_addButton, &QToolButton::clicked, this, [this] { addSelected(); });
    // The filter makes Enter on the add button click it.
    m_addButton->installEventFilter(this);

    m_barcodeEdit = new QLineEdit(this);
    m_barcodeEdit->setObjectName(QStringLiteral("edtBarcode"));
    // Enter ends a scanned or typed code and looks it up.
    connect(m_barcodeEdit, &QLineEdit::returnPressed, this, [this] { scanBarcode(); });

    m_printModel = new LabelListModel(
        m_printList,
        [this](const QString &text) {
            // Said once the cell's editor has closed: a box over an open editor would take its
            // focus and have it give the same text back again.
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    m_ui.message(LabelPrintList::numberRefusedText(text), {}, Ui::Icon::Warning);
                },
                Qt::QueuedConnection);
        },
        this);
    m_printView = new QTableView(this);
    m_printView->setObjectName(QStringLiteral("DBGridEh2"));
    m_printView->setModel(m_printModel);
    m_printView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_printView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_printView->horizontalHeader()->setStretchLastSection(true);
    // A code and a name read whole on one line, as in the goods above, not cut to "6901234567...".
    m_printView->setWordWrap(false);
    // Widths come from the font: fourteen zeros plus 12 pixels for the code, twenty "n" for the
    // name, and "VIP Price" plus 16 pixels for each price.
    const int barcode = columnOf("barcode");
    const int name = columnOf("goodsname");
    m_printView->setColumnWidth(
        barcode, fontMetrics().horizontalAdvance(QStringLiteral("00000000000000")) + 12);
    m_printView->setColumnWidth(name,
                                fontMetrics().horizontalAdvance(QString(20, QLatin1Char('n'))));
    for (const int column : {columnOf("price"), columnOf("memberPrice")})
        m_printView->setColumnWidth(
            column, fontMetrics().horizontalAdvance(QStringLiteral("VIP Price")) + 16);
    // A longer code or name than those widths hold widens its column as it joins the list.
    const QList<QPair<int, int>> initial{{barcode, m_printView->columnWidth(barcode)},
                                         {name, m_printView->columnWidth(name)}};
    // After each insert each of the two columns becomes the wider of its starting width and
    // ShopGrid::valuesWidth, so it is never narrower than it started.
    connect(m_printModel, &QAbstractItemModel::rowsInserted, this, [this, initial] {
        for (const auto &[column, width] : initial)
            m_printView->setColumnWidth(column,
                                        qMax(width, ShopGrid::valuesWidth(m_printView, column)));
    });
    // The filter turns the Delete key in the list into deleteSelected.
    m_printView->installEventFilter(this);
    // A Qty edit refreshes the total; appends and removals call listChanged themselves.
    connect(m_printModel, &QAbstractItemModel::dataChanged, this, [this] { listChanged(); });
    m_qtySumLabel = new QLabel(this);
    m_qtySumLabel->setObjectName(QStringLiteral("lblQtySum"));
    m_qtySumLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_deleteButton = new QPushButton(QStringLiteral("Delete"), this);
    m_deleteButton->setObjectName(QStringLiteral("btnDelete"));
    m_settingButton = new QPushButton(QStringLiteral("Setting"), this);
    m_settingButton->setObjectName(QStringLiteral("btnSetting"));
    m_printButton = new QPushButton(QStringLiteral("Print"), this);
    m_printButton->setObjectName(QStringLiteral("btnPrint"));
    // No button is the window's default: Enter belongs to the barcode box and the goods, and
    // a row leaves the list only by the Delete key or button. A button reached by Tab answers
    // Enter as well as Space (eventFilter).
    for (QPushButton *button : {m_deleteButton, m_settingButton, m_printButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(m_settingButton, &QPushButton::clicked, this, [this] { openSettings(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { PrintBarcodeLabels(); });

    auto *scan = new QHBoxLayout;
    scan->addWidget(m_addButton);
    scan->addSpacing(12);
    scan->addWidget(new QLabel(QStringLiteral("Barcode"), this));
    scan->addWidget(m_barcodeEdit);
    scan->addWidget(new QLabel(QStringLiteral("(Enter)  "), this));
    scan->addStretch();
    scan->addWidget(m_deleteButton);
    scan->addWidget(m_settingButton);
    scan->addWidget(m_printButton);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_goodsGrid, 3);
    rightLayout->addLayout(scan);
    // The goods grid takes three parts of the height and the print list two.
    rightLayout->addWidget(m_printView, 2);
    rightLayout->addWidget(m_qtySumLabel);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    // Only the right side grows when the window widens.
    splitter->setStretchFactor(1, 1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(splitter);
    resize(900, 620);
    // Sets the total label for the still empty list.
    listChanged();

    // The grids give Tab on rather than keep it for their cells (only "Qty" is typed into, and
    // the arrows reach it). From the barcode box Tab goes to the buttons beside it; the print
    // list comes last, so a scan never lands in a "Qty" cell.
    m_goodsGrid->view()->setTabKeyNavigation(false);
    m_printView->setTabKeyNavigation(false);
    QWidget::setTabOrder(m_barcodeEdit, m_deleteButton);
    QWidget::setTabOrder(m_deleteButton, m_settingButton);
    QWidget::setTabOrder(m_settingButton, m_printButton);
    QWidget::setTabOrder(m_printButton, m_printView);
    QWidget::setTabOrder(m_printView, m_tree);
    QWidget::setTabOrder(m_tree, m_goodsGrid->view());
    QWidget::setTabOrder(m_goodsGrid->view(), m_addButton);
    QWidget::setTabOrder(m_addButton, m_barcodeEdit);
    // Most labels are asked for by scanning: a code scanned as the window opens goes in.
    m_barcodeEdit->setFocus();
}

bool TFrmPrnBarCode::openWindow()
{
    // A failed tree fill stops before the goods are read; each failure shows its message and
    // returns false.
    if (const Status filled = FillKindTree(m_db, QStringLiteral("0"), m_tree); !filled.ok()) {
        m_ui.message(filled.error(), {}, Ui::Icon::Warning);
        return false;
    }
    if (const Status read = m_goodsModel->setStatement(GoodsList::labelList().statement);
        !read.ok()) {
        m_ui.message(read.error(), {}, Ui::Icon::Warning);
        return false;
    }
    return true;
}

void TFrmPrnBarCode::LoadPrintSettings()
{
    // A failed read keeps the previous m_settings and only shows the error.
    const auto read = LabelSettingsFile::load();
    if (!read.ok()) {
        m_ui.message(read.error(), {}, Ui::Icon::Warning);
        return;
    }
    m_settings = read.value();
}

void TFrmPrnBarCode::categoryClicked(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // SelectedKindId is given the tree, so the clicked node is made current before the id is read.
    m_tree->setCurrentItem(node);
    const QString kind = SelectedKindId(m_tree);
    // If the category's statement fails the grid falls back to all goods, and only a failure of
    // that fallback is shown.
    if (m_goodsModel->setStatement(GoodsList::ofCategory(kind).statement()).ok())
        return;
    if (Status all = m_goodsModel->setStatement(GoodsList::all().statement()); !all.ok())
        m_ui.message(all.error(), {}, Ui::Icon::Warning);
}

void TFrmPrnBarCode::addSelected()
{
    addRows(m_goodsGrid->selectedRows());
}

void TFrmPrnBarCode::addCurrent()
{
    // Enter adds only the current row, not the whole selection; with no current row nothing is
    // added.
    if (const int row = m_goodsGrid->currentRow(); row >= 0)
        addRows({row});
}

void TFrmPrnBarCode::addRows(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    // Each goods row becomes one print entry read from the goods model's raw values, so adding the
    // same row twice lists it twice.
    for (int row : rows) {
        m_printModel->append(LabelPrintList::entryOf(
            [this, row](const QString &field) { return m_goodsModel->rawValue(row, field); }));
    }
    // The total is refreshed once, after all the rows are in.
    listChanged();
}

bool TFrmPrnBarCode::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Enter in the goods adds the current row, Delete in the print list removes its current
        // row, and Enter on any of the four buttons clicks it. These keys are consumed; every
        // other event goes on to QDialog.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == m_goodsGrid->view() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            addCurrent();
            return true;
        }
        if (watched == m_printView && key == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (watched == m_addButton || watched == m_deleteButton || watched == m_settingButton ||
             watched == m_printButton)) {
            // Each watched button here is a QToolButton or a QPushButton, both QAbstractButton.
            static_cast<QAbstractButton *>(watched)->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPrnBarCode::scanBarcode()
{
    // The text is used untrimmed; an empty box does nothing.
    const QString text = m_barcodeEdit->text();
    if (text.isEmpty())
        return;
    const auto found = LabelPrintList::entryOfBarcode(m_db, text);
    if (!found.ok()) {
        m_ui.message(found.error(), {}, Ui::Icon::Warning);
        return;
    }
    // A lookup that works but finds no item keeps the code in the box with focus so it can be
    // corrected; a found item clears the box for the next scan.
    if (!found.value()) {
        m_ui.message(LabelPrintList::noSuchBarcodeText());
        m_barcodeEdit->setFocus();
        return;
    }
    m_printModel->append(*found.value());
    m_barcodeEdit->clear();
    listChanged();
}

void TFrmPrnBarCode::deleteSelected()
{
    // Removes the row of the current index, not of the selection; with no current index nothing
    // happens.
    const QModelIndex current = m_printView->currentIndex();
    if (!current.isValid())
        return;
    m_printModel->removeAt(current.row());
    listChanged();
}

void TFrmPrnBarCode::openSettings()
{
    {
        TFrm_PrintBarcodeSetup setup(m_ui, this);
        m_ui.runModal(setup);
    }
    LoadPrintSettings();
}

void TFrmPrnBarCode::listChanged()
{
    m_qtySumLabel->setText(QStringLiteral("Qty: ") + m_printList.numberSum().toShortest());
}

void TFrmPrnBarCode::PrintBarcodeLabels()
{
    // An empty list shows the no-data text before the copies dialog opens.
    if (m_printList.isEmpty()) {
        m_ui.message(noDataText());
        return;
    }
    QString copiesText;
    LabelOptions options;
    {
        TFrmBarcodeFenshu copies(m_ui, this);
        if (m_ui.runModal(copies) != QDialog::Accepted)
            return;
        copiesText = copies.copiesText();
        options = copies.lines();
    }
    bool whole = false;
    // Copies must be a whole number after trimming: " 3 " gives 3, while "2.5" or an empty box is
    // refused with the text as typed.
    options.copies = copiesText.trimmed().toInt(&whole);
    if (!whole) {
        m_ui.message(copiesNotWholeText(copiesText), {}, Ui::Icon::Warning);
        return;
    }
    const auto pages = LabelPages::build(m_settings, m_printList.rows(), options);
    if (!pages.ok()) {
        m_ui.message(pages.error(), {}, Ui::Icon::Warning);
        return;
    }
    // Past confirmAbove labels the user is asked first, with the count in the question.
    if (pages.value().labelCount() > confirmAbove &&
        !m_ui.confirm(manyLabelsText(pages.value().labelCount()), windowTitle()))
        return;
    LabelPainter painter(pages.value());
    {
        // BusyGuard covers only prepare and ends with this block, before any question is asked.
        BusyGuard busy;
        if (const Status prepared = painter.prepare(); !prepared.ok()) {
            m_ui.message(prepared.error(), {}, Ui::Icon::Warning);
            return;
        }
    }
    // When the painter reports lines past the page, they are shown with the page height and the
    // user may stop before the preview.
    if (const QStringList past = painter.linesPastThePage();
        !past.isEmpty() &&
        !m_ui.confirm(LabelPainter::linesPastThePageText(m_settings.pageHeightMm, past),
                      windowTitle()))
        return;
    m_previewer(painter);
}

void TFrmPrnBarCode::showPreview(const LabelPainter &painter)
{
    // The print preview dialog records every page before it shows the first: past the
    // confirmed size that would take seconds and hundreds of megabytes.
    if (painter.pages().labelCount() > confirmAbove) {
        TLabelPreview preview(m_ui, painter, this);
        m_ui.runModal(preview);
        return;
    }
    // High resolution, full page and the painter's layout are set before the preview dialog takes
    // the printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(painter.pageLayout());
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(windowTitle());
    // paintRequested can come more than once, and every time the whole job is painted again under
    // BusyGuard; the painter lives in PrintBarcodeLabels' frame, which outlasts this modal run.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &painter](QPrinter *p) {
        BusyGuard busy;
        p->setFullPage(true);
        if (const Status painted = painter.paint(*p); !painted.ok())
            m_ui.message(painted.error(), {}, Ui::Icon::Warning);
    });
    m_ui.runModal(preview);
}
