/*
 * Builds a list window's layout (command buttons, a place for subclass controls, then the grid
 * over a QueryModel), sizes it once before its first show, and gives the grid the focus when it
 * first appears. Commands come from an F-key table: setCommands makes one button per entry, and
 * key presses, button clicks, runKey and runCaption all go through run. run refuses an empty grid
 * for a command that needs rows, then checks the command's right, then calls its action. open
 * masks columns for the logged-in user, then sets the model's statement; export and print read the
 * model's shown statement and columns.
 */
#include "core/office/tlistwindow.h"

#include "core/grid/listdeclaration.h"
#include "core/office/gridprint.h"
#include "core/ui/busyguard.h"
#include "core/ui/keynavigation.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"
#include "core/ui/workprogress.h"
#include "core/xlsx/xlsxexport.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

TListWindow::TListWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                         GridColumns columns, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db), m_loginUser(loginUser)
{
    setListWindowFlags(*this);
    buildUi(std::move(columns));
}

// The delegated constructor builds the grid from list.columns before m_list is assigned here.
TListWindow::TListWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                         const ListDeclaration &list, QWidget *parent)
    : TListWindow(ui, db, loginUser, list.columns, parent)
{
    m_list = list;
    if (!list.caption.isEmpty())
        setWindowTitle(list.caption);
}

TListWindow::~TListWindow() = default;

// The button row comes first, then the top layout for subclass controls, then the grid; stretch 1
// gives the grid all extra height.
void TListWindow::buildUi(GridColumns columns)
{
    auto *layout = new QVBoxLayout(this);
    m_buttonRow = new QHBoxLayout;
    layout->addLayout(m_buttonRow);
    m_topLayout = new QVBoxLayout;
    layout->addLayout(m_topLayout);
    m_model = new QueryModel(m_db, std::move(columns), this);
    reportPageFailures(*m_model, m_ui);
    m_grid = new ShopGrid(this);
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
}

QSize TListWindow::openingSize() const
{
    const QSize hint = sizeHint();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const QTableView *view = m_grid->view();
    // The header plus twenty default rows, e.g. a 24 px header and 30 px rows give 24 + 600 = 624;
    // only the view's own share of the dialog's hinted height is replaced by this.
    const int rowsHeight = view->horizontalHeader()->sizeHint().height() +
                           20 * view->verticalHeader()->defaultSectionSize();
    // What sits beside the grid (a category tree) keeps its width; the grid gets its columns.
    const int besideGrid =
        qMax(0, hint.width() - m_grid->sizeHint().width() - margins.left() - margins.right());
    QSize wanted(qMax(hint.width(),
                      m_grid->columnsWidth() + besideGrid + margins.left() + margins.right() + 4),
                 hint.height() - view->sizeHint().height() + rowsHeight);
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Leave room for the window manager's frame and caption.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        // The screen bound is applied before the minimum, so minimumSizeHint wins where the two
        // conflict.
        wanted = wanted.boundedTo(room);
    }
    return wanted.expandedTo(minimumSizeHint());
}

void TListWindow::setVisible(bool visible)
{
    // Sized before the first show, so the dialog centres the final size on its owner.
    if (visible && !m_sized) {
        m_sized = true;
        // A size set by the caller, or a maximized or full-screen state, is kept; m_sized is set
        // either way, so this runs at most once.
        if (!testAttribute(Qt::WA_Resized) &&
            !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            resize(openingSize());
    }
    QDialog::setVisible(visible);
}

void TListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first key goes to the list: a grid with rows has its first row current.
    if (!m_focused) {
        m_focused = true;
        // Only on the first show; later shows keep the row and focus the user left. The view takes
        // the focus only when no child already has it.
        if (!m_grid->isEmpty() && m_grid->currentRow() < 0)
            m_grid->setCurrentRow(0);
        if (!focusWidget() || focusWidget() == this)
            m_grid->view()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TListWindow::setCommands(QList<FKeyCommand> commands)
{
    // Old buttons are deleted before the table is replaced, so m_buttons and m_commands stay
    // index-aligned; each click handler captures that index and reads the command at click time.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_commands = std::move(commands);
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        auto *button = new QPushButton(m_commands.at(i).caption, this);
        makeTabCommand(*button);
        m_buttonRow->addWidget(button);
        m_buttons << button;
        connect(button, &QPushButton::clicked, this, [this, i] { run(m_commands.at(i)); });
    }
    m_buttonRow->addStretch();
    // Key faults are only logged; the table is used as given.
    for (const QString &fault : keyFaults(m_commands))
        qWarning("%s: %s", qPrintable(objectName()), qPrintable(fault));
}

QPushButton *TListWindow::commandButton(const QString &caption) const
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        // Duplicate captions resolve to the first match; value(i) gives nullptr if no button sits
        // at that index.
        if (m_commands.at(i).caption == caption)
            return m_buttons.value(i);
    }
    return nullptr;
}

bool TListWindow::run(const FKeyCommand &command)
{
    // The empty-list check comes before the right check, so an empty list shows the no-data text
    // without asking for the right; a right of 0 means none is needed.
    if (command.needsRows && m_grid->isEmpty()) {
        m_ui.message(m_noDataText);
        return false;
    }
    if (command.right != 0 && !AllowedOrSay(m_ui, m_db, m_loginUser, command.right))
        return false;
    if (command.action)
        command.action();
    return true;
}

bool TListWindow::runKey(int key)
{
    const FKeyCommand *command = boundCommand(m_commands, key);
    return command && run(*command);
}

bool TListWindow::runCaption(const QString &caption)
{
    for (const FKeyCommand &command : m_commands) {
        if (command.caption == caption)
            return run(command);
    }
    return false;
}

void TListWindow::keyPressEvent(QKeyEvent *event)
{
    // A bound key is consumed even when run refuses it; unbound keys go on to QDialog's handling.
    if (const FKeyCommand *command =
            boundCommand(m_commands, event->keyCombination().toCombined())) {
        run(*command);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TListWindow::findByPrompt(const QString &title, const QString &label, const QString &field,
                               const QString &notFound)
{
    const std::optional<QString> text = m_ui.inputText(title, label);
    if (!text || text->isEmpty())
        return;
    QString error;
    // An error reported by findFirst is shown in preference to the notFound text.
    if (!m_grid->findFirst(field, *text, &error))
        m_ui.message(error.isEmpty() ? notFound : error);
}

void TListWindow::showFailure(const QString &error)
{
    m_ui.message(error, {}, Ui::Icon::Warning);
}

bool TListWindow::open(const Statement &statement)
{
    BusyGuard busy;
    // Read at every opening, so a change in the rights editor counts at once.
    const GridColumns seen = maskedFor(m_db, m_loginUser, m_model->columns());
    for (const GridColumn &column : seen) {
        // Only columns that carry a mask right are changed; the others keep their current mask
        // state.
        if (column.maskRight != 0)
            m_model->setColumnMasked(column.field, column.masked);
    }
    auto opened = m_model->setStatement(statement);
    if (!opened.ok()) {
        showFailure(opened.error());
        return false;
    }
    // After each successful open the first row becomes current.
    if (!m_grid->isEmpty())
        m_grid->setCurrentRow(0);
    return true;
}

bool TListWindow::openList()
{
    return open(m_list.statement);
}

bool TListWindow::exportGrid(const QString &caption)
{
    const QString chosen = m_ui.saveFileName(caption, xlsxFilter());
    if (chosen.isEmpty())
        return false;
    const QString fileName = withXlsxSuffix(chosen);
    WorkProgress progress(QStringLiteral("Exporting..."), this);
    XlsxExportOptions options;
    options.progress = progress.callback();
    QList<qlonglong> cutRows;
    options.cutRows = &cutRows;
    BusyGuard busy;
    auto exported =
        exportXlsx(m_db, m_model->shownStatement(), m_model->columns(), fileName, options);
    // The progress window is closed before any message box appears. A cancelled export returns
    // false with nothing shown.
    progress.finish();
    if (!exported.ok()) {
        if (exported.kind() != ErrorKind::Cancelled)
            showFailure(exported.error());
        return false;
    }
    // Rows the exporter cut are reported as a warning, but the export still counts as done.
    if (!cutRows.isEmpty())
        m_ui.message(cutRowsText(cutRows), {}, Ui::Icon::Warning);
    return true;
}

void TListWindow::printGrid(const GridPrintLayout &layout)
{
    GridPrint print(m_db, m_model->shownStatement(), m_model->columns(), layout);
    if (auto previewed = print.preview(m_ui, this); !previewed.ok())
        showFailure(previewed.error());
}
