/*
 * Builds the daily, monthly and period sale summaries on one report-window base, chosen by
 * SummaryKind. The period lives in m_period and the terminal in m_terminal; reload opens the
 * statement for the kind, period and terminal. When m_opening is not set, reload first reads the
 * terminal box and takes the period from today for the daily and monthly kinds. m_opening is
 * raised around the setPeriod calls made here, so reload keeps m_period and m_terminal as they
 * are. F6 and F7 open the sale-line viewer modally for the current row's barcode or for the whole
 * period, using the terminal of the last reload.
 */
#include "reports/ui/tsalesummary.h"

#include "core/dateformats.h"
#include "core/rights.h"
#include "core/tdm.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/keynavigation.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/ui.h"
#include "reports/reportdates.h"
#include "reports/ui/reportterminals.h"
#include "reports/ui/tform_salesalve.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QString shortDateFmt()
{
    return DateFormats::fromLocale().ShortDateFmt;
}

} // namespace

int TSaleSummaryWindow::exportRight(SummaryKind kind)
{
    // Each kind has its own export right; the period summary falls through to the general summary
    // right.
    switch (kind) {
    case SummaryKind::Daily:
        return Right::DailySummaryExport;
    case SummaryKind::Monthly:
        return Right::MonthlySummaryExport;
    case SummaryKind::Period:
        break;
    }
    return Right::SummaryExport;
}

TSaleSummaryWindow::TSaleSummaryWindow(SummaryKind kind, TDM &dm, Ui &ui, const QString &loginUser,
                                       QWidget *parent)
    : TReportWindow(ui, dm.MainConn(), loginUser, saleSummaryList(kind), parent), m_kind(kind),
      m_dm(dm)
{
    setObjectName(kind == SummaryKind::Daily     ? QStringLiteral("PrintForm")
                  : kind == SummaryKind::Monthly ? QStringLiteral("MonthForm")
                                                 : QStringLiteral("YearForm"));
    setWindowState(Qt::WindowMaximized);
    firstEdit()->hide();
    lastEdit()->hide();
    m_allButton = new QPushButton(QStringLiteral("ALL"), this);
    makeTabCommand(*m_allButton);
    placeTerminalControls(m_allButton);
    // setTerminals fills the terminal box, and the ALL button next to it shows every terminal
    // again.
    setTerminals(reportTerminals());
    connect(m_allButton, &QPushButton::clicked, this, [this] { showAllTerminals(); });

    const QString detail = kind == SummaryKind::Daily     ? QStringLiteral("F7-Daily Detail")
                           : kind == SummaryKind::Monthly ? QStringLiteral("F7-Monthly Detail")
                                                          : QStringLiteral("F7-All Detail");
    QList<FKeyCommand> commands;
    // Only the period summary has a date filter; the other two take their period from today.
    if (kind == SummaryKind::Period)
        commands.append({Qt::Key_F5, QStringLiteral("F5-Filter Date"), 0, false, [this] {
                             dateFilter();
                         }});
    commands.append({Qt::Key_F6, QStringLiteral("F6-Single Detail"), 0, false, [this] {
                         singleDetail();
                     }});
    commands.append({Qt::Key_F7, detail, 0, false, [this] {
                         periodDetail();
                     }});
    commands.append(
        {Qt::Key_F8, QStringLiteral("F8-Export Excel"), exportRight(kind), false, [this] {
             exportGrid();
         }});
    // The daily summary prints from its button only.
    commands.append({kind == SummaryKind::Daily ? FKeyCommand::buttonOnly : int(Qt::Key_F9),
                     QStringLiteral("F9-Print"), 0, false, [this] {
                         printReport();
                     }});
    commands.append(
        {Qt::Key_F12,
         kind == SummaryKind::Period ? QStringLiteral("12-Exit") : QStringLiteral("F12-Exit"), 0,
         false, [this] {
             reject();
         }});
    setCommands(commands);
}

void TSaleSummaryWindow::takeCurrentDate()
{
    const QDate today = QDate::currentDate();
    switch (m_kind) {
    case SummaryKind::Daily:
        // Daily covers today only; monthly runs from the first of the month to today, so day 20
        // gives days 1 to 20. The period summary keeps the range chosen in its date filter.
        m_period = {today, today};
        break;
    case SummaryKind::Monthly:
        m_period = {monthStart(today), today};
        break;
    case SummaryKind::Period:
        break;
    }
}

bool TSaleSummaryWindow::openWindow()
{
    if (m_kind == SummaryKind::Period) {
        // The period summary opens on today alone, because takeCurrentDate leaves its period
        // untouched.
        const QDate today = QDate::currentDate();
        m_period = {today, today};
    }
    // m_opening is raised so that the reload started by setPeriod keeps m_terminal as it is.
    m_opening = true;
    takeCurrentDate();
    setPeriod(m_period.first, m_period.last);
    m_opening = false;
    setLabel();
    // The result comes from the model's last error: an empty error means the list opened.
    return model()->lastError().isEmpty();
}

void TSaleSummaryWindow::reload()
{
    if (!m_opening) {
        // Any other reload takes the box's terminal and, for daily and monthly, today's dates
        // again, so a window left open past midnight moves on to the new day.
        m_terminal = terminal();
        takeCurrentDate();
    }
    open(saleSummaryStatement(m_kind, m_period, m_terminal));
    setLabel();
}

void TSaleSummaryWindow::setLabel()
{
    const QString format = shortDateFmt();
    switch (m_kind) {
    case SummaryKind::Daily:
        dateLabel()->setText(QStringLiteral("Date:") + m_period.first.toString(format));
        break;
    case SummaryKind::Monthly:
        dateLabel()->setText(QStringLiteral("Date:") + m_period.first.toString(format) +
                             QStringLiteral("  <--> ") + m_period.last.toString(format));
        break;
    case SummaryKind::Period:
        dateLabel()->setText(dateLabelText(m_period.first, m_period.last, format));
        break;
    }
}

void TSaleSummaryWindow::chooseTerminal(const QString &posId)
{
    {
        const QSignalBlocker block(terminalBox());
        // A POS id not in the list is appended and chosen; signals are blocked, so the index
        // change emits nothing and the single reload below reads the box.
        int index = terminalBox()->findText(posId);
        if (index < 0 && !posId.isEmpty()) {
            terminalBox()->addItem(posId);
            index = terminalBox()->count() - 1;
        }
        // An empty id picks index 0; a listed id picks its own index, for example 3 for the fourth
        // entry.
        terminalBox()->setCurrentIndex(posId.isEmpty() ? 0 : index);
    }
    reload();
}

void TSaleSummaryWindow::showAllTerminals()
{
    // ALL passes an empty id, which puts the box back on index 0.
    chooseTerminal(QString());
}

void TSaleSummaryWindow::dateFilter()
{
    const QString format = shortDateFmt();
    TForm_selectOption dialog(format, this);
    // The dialog counts as confirmed when it is accepted or when its ModalOk text is "OK"; only
    // when neither holds does the filter return.
    if (ui().runModal(dialog) != QDialog::Accepted && dialog.ModalOk != QLatin1String("OK"))
        return;
    // Both texts are parsed with the same short format the dialog was given; an unreadable date is
    // invalid and changes nothing.
    const QDate from = QDate::fromString(dialog.FromDateText, format);
    const QDate to = QDate::fromString(dialog.ToDateText, format);
    if (!from.isValid() || !to.isValid())
        return;
    m_period = {from, to};
    // m_opening keeps the chosen range and the loaded terminal through the reload that setPeriod
    // starts.
    m_opening = true;
    setPeriod(from, to);
    m_opening = false;
    setLabel();
}

void TSaleSummaryWindow::singleDetail()
{
    const int row = grid()->currentRow();
    // With no current row the barcode is empty, and it is still passed to the viewer.
    const QString barcode =
        row < 0 ? QString() : model()->rawValue(row, QStringLiteral("barcode")).toString();
    TForm_SaleSalve viewer(m_dm, ui(), loginUser(), this);
    viewer.OpenByBarcode(barcode, m_terminal, m_period.first, m_period.last);
    ui().runModal(viewer);
}

void TSaleSummaryWindow::periodDetail()
{
    TForm_SaleSalve viewer(m_dm, ui(), loginUser(), this);
    // The viewer uses m_terminal, the terminal of the last reload, not whatever the box shows now.
    viewer.OpenByPeriod(m_terminal, m_period.first, m_period.last);
    ui().runModal(viewer);
}
