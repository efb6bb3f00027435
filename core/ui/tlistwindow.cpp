/*
 * Base dialog for lists: a row of command buttons, a top area and a ShopGrid showing a QueryModel
 * over m_db. setCommands creates one button per FKeyCommand. Button clicks, runKey, runCaption and
 * matching key presses all go through run, which checks for rows and the user's right before
 * calling the command's action. open loads a statement and makes the first row current. exportGrid
 * and printGrid feed the model's shown statement and columns to the xlsx export or the print
 * preview.
 */
#include "core/ui/tlistwindow.h"

#include "core/grid/xlsxexport.h"
#include "core/ui/busyguard.h"
#include "core/ui/gridprint.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

TListWindow::TListWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                         GridColumns columns, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db), m_loginUser(loginUser)
{
    buildUi(std::move(columns));
}

TListWindow::~TListWindow() = default;

void TListWindow::buildUi(GridColumns columns)
{
    auto *layout = new QVBoxLayout(this);
    m_buttonRow = new QHBoxLayout;
    layout->addLayout(m_buttonRow);
    m_topLayout = new QVBoxLayout;
    layout->addLayout(m_topLayout);
    m_model = new QueryModel(m_db, std::move(columns), this);
    m_grid = new ShopGrid(this);
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
}

void TListWindow::setCommands(QList<FKeyCommand> commands)
{
    // The old buttons are deleted before the new list is built, so m_buttons and m_commands always
    // line up index for index.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_commands = std::move(commands);
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        auto *button = new QPushButton(m_commands.at(i).caption, this);
        button->setFocusPolicy(Qt::NoFocus);
        m_buttonRow->addWidget(button);
        m_buttons << button;
        // The lambda captures the index, not the command, and reads m_commands when clicked; it
        // relies on m_commands keeping that index.
        connect(button, &QPushButton::clicked, this, [this, i] { run(m_commands.at(i)); });
    }
    m_buttonRow->addStretch();
}

QPushButton *TListWindow::commandButton(const QString &caption) const
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        if (m_commands.at(i).caption == caption)
            return m_buttons.value(i);
    }
    return nullptr;
}

bool TListWindow::run(const FKeyCommand &command)
{
    // Checks run in this order: rows first, then the right, then the action. A command with no
    // action still returns true once both checks pass.
    if (command.needsRows && m_grid->isEmpty()) {
        m_ui.message(noDataText());
        return false;
    }
    // A right of 0 means the command needs no right; otherwise AllowedOrSay decides and tells the
    // user when it refuses.
    if (command.right != 0 && !AllowedOrSay(m_ui, m_db, m_loginUser, command.right))
        return false;
    if (command.action)
        command.action();
    return true;
}

bool TListWindow::runKey(int key)
{
    for (const FKeyCommand &command : m_commands) {
        // A key of 0 marks a command that has no key. The first command whose key matches is run.
        if (command.key != 0 && command.key == key)
            return run(command);
    }
    return false;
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
    // The combined value includes modifiers, so a command keyed to F8 does not match Shift+F8.
    const int key = event->keyCombination().toCombined();
    for (const FKeyCommand &command : m_commands) {
        if (command.key != 0 && command.key == key) {
            run(command);
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TListWindow::findByPrompt(const QString &title, const QString &label, const QString &field,
                               const QString &notFound)
{
    const std::optional<QString> text = m_ui.inputText(title, label);
    // A cancelled prompt or empty text searches nothing.
    if (!text || text->isEmpty())
        return;
    QString error;
    if (!m_grid->findFirst(field, *text, &error))
        m_ui.message(error.isEmpty() ? notFound : error);
}

void TListWindow::showFailure(const QString &error)
{
    m_ui.message(error, {}, Ui::Icon::Warning);
}

bool TListWindow::open(const Statement &statement)
{
    // The guard lives until the function returns and so covers the query.
    BusyGuard busy;
    auto opened = m_model->setStatement(statement);
    if (!opened.ok()) {
        showFailure(opened.error());
        return false;
    }
    // A row is made current only when there are rows.
    if (!m_grid->isEmpty())
        m_grid->setCurrentRow(0);
    return true;
}

bool TListWindow::exportGrid(const QString &caption)
{
    const QString chosen = m_ui.saveFileName(caption, xlsxFilter());
    if (chosen.isEmpty())
        return false;
    const QString fileName = withXlsxSuffix(chosen);
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0, 100,
                             this);
    progress.setWindowModality(Qt::WindowModal);
    // The progress dialog appears only when the export takes longer than 500 ms.
    progress.setMinimumDuration(500);
    XlsxExportOptions options;
    options.progress = [&progress](qlonglong written, qlonglong total) {
        // The percentage is computed in qlonglong before the cast: 250 of 1000 rows gives 25. A
        // total of 0 leaves the bar as it is. The callback returns false once Cancel is pressed.
        if (total > 0)
            progress.setValue(int(written * 100 / total));
        return !progress.wasCanceled();
    };
    BusyGuard busy;
    auto exported =
        exportXlsx(m_db, m_model->shownStatement(), m_model->columns(), fileName, options);
    progress.reset();
    if (!exported.ok()) {
        // A cancelled export returns false without a message.
        if (exported.kind() != ErrorKind::Cancelled)
            showFailure(exported.error());
        return false;
    }
    return true;
}

void TListWindow::printGrid(const GridPrintLayout &layout)
{
    // The print uses the statement the grid shows, so it covers the same rows.
    GridPrint print(m_db, m_model->shownStatement(), m_model->columns(), layout);
    if (auto previewed = print.preview(m_ui, this); !previewed.ok())
        showFailure(previewed.error());
}
