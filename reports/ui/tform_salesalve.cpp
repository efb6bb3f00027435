/*
 * Lists sale lines in a report grid for a period, a barcode or a category, under one of several
 * view modes. Each OpenBy method resets m_query, fills its fields and goes through openQuery.
 * openQuery sets the period with m_opening raised, so reload keeps the terminal from m_query
 * instead of reading the box. The terminal box, the ALL button, the date filter and the find
 * dialog each change m_query and reload. A context menu deletes the current line after a yes
 * answer, a warning and an administrator check, then refreshes the grid.
 */
#include "reports/ui/tform_salesalve.h"

#include "backoffice/stock.h"
#include "core/dateformats.h"
#include "core/tdm.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tfrmadmincheck.h"
#include "core/ui/ui.h"
#include "reports/ui/reportterminals.h"
#include "reports/ui/tfrmsalvesfilter.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

TForm_SaleSalve::TForm_SaleSalve(TDM &dm, Ui &ui, const QString &loginUser, QWidget *parent)
    : TReportWindow(ui, dm.MainConn(), loginUser, saleLineList(), parent), m_dm(dm)
{
    setObjectName(QStringLiteral("Form_SaleSalve"));
    setWindowState(Qt::WindowMaximized);
    // The period comes from the opener and the date-range dialog.
    firstEdit()->hide();
    lastEdit()->hide();
    m_allButton = new QPushButton(QStringLiteral("ALL"), this);
    // The ALL button sits with the terminal controls and clears the terminal filter.
    placeTerminalControls(m_allButton);
    setTerminals(reportTerminals());
    connect(m_allButton, &QPushButton::clicked, this, [this] { showAllTerminals(); });

    setCommands({
        {Qt::Key_F5, QStringLiteral("F5-Date Filter"), 0, false,
         [this] {
             dateFilter();
         }},
        {FKeyCommand::buttonOnly, QStringLiteral("F6-Filter"), 0, false,
         [this] {
             findLines();
         }},
        {Qt::Key_F8, QStringLiteral("F8-Export Excel"), 0, false,
         [this] {
             exportGrid();
         }},
        {Qt::Key_F9, QStringLiteral("F9-Print"), 0, false,
         [this] {
             printReport();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });

    m_menu = new QMenu(this);
    // The first menu item is a disabled caption, not a command.
    QAction *caption = m_menu->addAction(QStringLiteral("Need Administrator Pasword"));
    caption->setEnabled(false);
    m_menu->addSeparator();
    m_deleteAction = m_menu->addAction(QStringLiteral("Delete"));
    connect(m_deleteAction, &QAction::triggered, this, [this] { deleteCurrentLine(); });
    QTableView *view = grid()->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
        // The enabled state is worked out again before each popup, so Delete reflects the row that
        // is current at the click.
        updateDeleteAction();
        m_menu->popup(view->viewport()->mapToGlobal(at));
    });
    // After a reset the model may have no rows, so Delete is re-evaluated.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { updateDeleteAction(); });
    followCurrentRow();
}

// Unknown modes fall back to the plain sale-line caption, while the category mode takes the
// caption of the list that carries stock.
QString TForm_SaleSalve::captionOf(int viewMode)
{
    switch (viewMode) {
    case ModeAll:
        return QStringLiteral("All Sales Details");
    case ModeDaily:
        return QStringLiteral("POS Daily Details");
    case ModeMonthly:
        return QStringLiteral("POS monthly Details");
    case ModeByCategory:
        return saleLineList(true).caption;
    default:
        return saleLineList().caption;
    }
}

void TForm_SaleSalve::showEvent(QShowEvent *event)
{
    // Applied before the base show, so the title and the buttons already fit ViewMode when the
    // window appears.
    applyMode();
    TReportWindow::showEvent(event);
}

void TForm_SaleSalve::applyMode()
{
    setWindowTitle(captionOf(ViewMode));
    const bool filters = ViewMode == ModeAll;
    // F5 and F6 show only in ModeAll, and findLines also returns early outside that mode.
    if (QPushButton *button = commandButton(QStringLiteral("F5-Date Filter")))
        button->setVisible(filters);
    if (QPushButton *button = commandButton(QStringLiteral("F6-Filter")))
        button->setVisible(filters);
}

bool TForm_SaleSalve::OpenByPeriod(const QString &posId, const QDate &fromDate, const QDate &toDate)
{
    m_query = {};
    // The all-terminals marker becomes an empty terminal, which the query treats as no terminal
    // filter.
    m_query.terminal = posId == SaleLineQuery::allTerminals() ? QString() : posId;
    m_query.period = {fromDate, toDate};
    return openQuery();
}

bool TForm_SaleSalve::OpenByBarcode(const QString &barcode, const QString &posId,
                                    const QDate &fromDate, const QDate &toDate)
{
    m_query = {};
    m_query.terminal = posId == SaleLineQuery::allTerminals() ? QString() : posId;
    m_query.barcode = barcode;
    m_query.period = {fromDate, toDate};
    return openQuery();
}

bool TForm_SaleSalve::OpenByCategory(const QString &categoryId, const QDate &fromDate,
                                     const QDate &toDate)
{
    BusyGuard busy;
    CategoryId = categoryId;
    // The stock column set is installed only once. Setting the model again gives the view a new
    // selection model, so followCurrentRow must connect to it afresh.
    if (!m_stockColumn) {
        m_stockColumn = true;
        if (auto set = model()->setColumns(saleLineList(true).columns); !set.ok()) {
            showFailure(set.error());
            return false;
        }
        grid()->setModel(model());
        followCurrentRow();
    }
    // The stock tables are rebuilt on every category open, before the query that reads their
    // quantities.
    if (auto rebuilt = RebuildStockTables(db()); !rebuilt.ok()) {
        showFailure(rebuilt.error());
        return false;
    }
    m_query = {};
    m_query.categoryId = categoryId;
    m_query.period = {fromDate, toDate};
    return openQuery();
}

bool TForm_SaleSalve::openQuery()
{
    applyMode();
    showTerminal();
    // While m_opening is set, reload keeps m_query.terminal instead of taking the box's current
    // text.
    m_opening = true;
    setPeriod(m_query.period.first, m_query.period.last);
    m_opening = false;
    // Success is judged by the model having no error text after the load.
    return model()->lastError().isEmpty();
}

void TForm_SaleSalve::reload()
{
    if (!m_opening)
        m_query.terminal = terminal();
    open(m_query.statement());
}

// The box shows the terminal in force and nothing when every terminal is.
void TForm_SaleSalve::showTerminal()
{
    // Signals are blocked, so changing the box here raises none of its signals.
    const QSignalBlocker block(terminalBox());
    int index = terminalBox()->findText(m_query.terminal);
    // A terminal not yet offered, such as 21 outside 01 to 20, is added so the box can show it.
    if (index < 0) {
        terminalBox()->addItem(m_query.terminal);
        index = terminalBox()->count() - 1;
    }
    // An empty terminal selects the first entry, whatever findText found.
    terminalBox()->setCurrentIndex(m_query.terminal.isEmpty() ? 0 : index);
}

void TForm_SaleSalve::chooseTerminal(const QString &posId)
{
    m_query.terminal = posId;
    showTerminal();
    m_opening = true;
    reload();
    m_opening = false;
}

void TForm_SaleSalve::showAllTerminals()
{
    chooseTerminal(QString());
}

void TForm_SaleSalve::dateFilter()
{
    const QString format = DateFormats::fromLocale().ShortDateFmt;
    TForm_selectOption dialog(format, this);
    // Going on needs either an accepted dialog or ModalOk set to OK.
    if (ui().runModal(dialog) != QDialog::Accepted && dialog.ModalOk != QLatin1String("OK"))
        return;
    const QDate from = QDate::fromString(dialog.FromDateText, format);
    const QDate to = QDate::fromString(dialog.ToDateText, format);
    if (!from.isValid() || !to.isValid())
        return;
    // Modes other than ModeAll and ModeByCategory take no new period here.
    if (ViewMode == ModeAll)
        OpenByPeriod(terminal(), from, to);
    else if (ViewMode == ModeByCategory)
        OpenByCategory(CategoryId, from, to);
}

void TForm_SaleSalve::findLines()
{
    if (ViewMode != ModeAll)
        return;
    TfrmSalvesFilter dialog(ui(), this);
    if (ui().runModal(dialog) != QDialog::Accepted)
        return;
    // The find is added to the current query, which keeps its period and terminal.
    m_query.find = dialog.find();
    m_opening = true;
    reload();
    m_opening = false;
}

// "Delete" is enabled exactly while there is a current line.
void TForm_SaleSalve::followCurrentRow()
{
    connect(grid()->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateDeleteAction(); });
    updateDeleteAction();
}

void TForm_SaleSalve::updateDeleteAction()
{
    m_deleteAction->setEnabled(grid()->currentRow() >= 0 && !grid()->isEmpty());
}

void TForm_SaleSalve::deleteCurrentLine()
{
    // The state is checked again because the action can fire after the grid has changed.
    updateDeleteAction();
    const int row = grid()->currentRow();
    if (!m_deleteAction->isEnabled() || row < 0)
        return;
    if (ui().ask(deleteQuestionText(), QStringLiteral("Warning"), Ui::Buttons::YesNo,
                 Ui::Icon::None) != Ui::Answer::Yes)
        return;
    ui().message(deleteWarningText(), {}, Ui::Icon::Warning);
    TfrmAdminCheck check(m_dm, ui(), this);
    ui().runModal(check);
    // Only the admin check's mrOk result lets the delete go ahead.
    if (check.ResultText != QLatin1String("mrOk"))
        return;
    SaleLineToDelete line;
    line.id = model()->rawValue(row, QStringLiteral("id")).toLongLong();
    line.barcode = model()->rawValue(row, QStringLiteral("barcode")).toString();
    line.goodsname = model()->rawValue(row, QStringLiteral("goodsname")).toString();
    line.saleprice = model()->rawValue(row, QStringLiteral("saleprice")).toDouble();
    line.number = model()->rawValue(row, QStringLiteral("number")).toDouble();
    // Raw model values, not the grid's display text, fill the line, so the delete and its log get
    // the stored numbers and date.
    line.saledate = readDate(model()->rawValue(row, QStringLiteral("saledate")));
    if (auto deleted = DeleteSaleLine(db(), line, DateFormats::fromLocale().ShortDateFmt);
        !deleted.ok()) {
        showFailure(deleted.error());
        return;
    }
    if (auto refreshed = model()->refresh(); !refreshed.ok()) {
        showFailure(refreshed.error());
        return;
    }
    if (!grid()->isEmpty())
        grid()->setCurrentRow(qMin(row, int(model()->totalRows()) - 1));
    ui().message(deleteSucceedText());
}
