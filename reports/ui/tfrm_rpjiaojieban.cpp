/*
 * Lists the stored shift handovers of a period and opens the sale lines of the current one.
 * TFrm_RpJiaojieban gets its period from AskReportPeriod and reruns ShiftReports::handovers in
 * reload. F6 turns the current row into a shift through ShiftReports::shiftOfRow and hands the
 * shift's first id, last id and user to a modal TFrm_JiaojieMingxi. That detail window only lists
 * the lines, exports them and closes.
 */
#include "reports/ui/tfrm_rpjiaojieban.h"

#include "core/office/gridprint.h"
#include "core/ui/datebox.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"
#include "reports/ui/reportdialogs.h"

#include <QComboBox>

TFrm_RpJiaojieban::TFrm_RpJiaojieban(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                     QWidget *parent)
    : TReportWindow(ui, db, loginUser, ShiftReports::handoverList(), parent)
{
    setObjectName(QStringLiteral("Frm_RpJiaojieban"));
    setWindowState(Qt::WindowMaximized);
    // The period comes from the F5 dialog rather than from date boxes, and the report offers no
    // terminal choice.
    firstEdit()->hide();
    lastEdit()->hide();
    terminalBox()->hide();
    setCommands({
        {Qt::Key_F5, QStringLiteral("F5-Filter"), 0, false,
         [this] {
             filterPeriod();
         }},
        {Qt::Key_F6, QStringLiteral("F6-Detail"), 0, false,
         [this] {
             openDetail();
         }},
        {Qt::Key_F8, QStringLiteral("F8-Export Excel"), 0, false,
         [this] {
             exportGrid();
         }},
        {0, QStringLiteral("Print"), 0, false,
         [this] {
             print();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
}

bool TFrm_RpJiaojieban::openWindow()
{
    const QDate today = QDate::currentDate();
    // reload does nothing while m_opened is false, so the flag is raised before the period is set.
    // The period runs from day 1 of this month to today.
    m_opened = true;
    setPeriod(QDate(today.year(), today.month(), 1), today);
    return model()->lastError().isEmpty();
}

void TFrm_RpJiaojieban::reload()
{
    if (m_opened)
        open(ShiftReports::handovers({firstDay(), lastDay()}));
}

void TFrm_RpJiaojieban::filterPeriod()
{
    if (const auto period = AskReportPeriod(ui(), this))
        setPeriod(period->first, period->last);
}

void TFrm_RpJiaojieban::openDetail()
{
    const int row = grid()->currentRow();
    // With no current row, an empty map goes to shiftOfRow, and its error is shown instead of a
    // detail window.
    auto shift = ShiftReports::shiftOfRow(row < 0 ? QVariantMap() : model()->rowValues(row));
    if (!shift.ok()) {
        ui().message(shift.error());
        return;
    }
    TFrm_JiaojieMingxi detail(ui(), db(), loginUser(), this);
    // The detail runs modally only when its lines opened.
    if (detail.OpenShiftLines(shift.value().firstId, shift.value().lastId, shift.value().user))
        ui().runModal(detail);
}

void TFrm_RpJiaojieban::print()
{
    GridPrintLayout layout;
    layout.title = windowTitle();
    printGrid(layout);
}

TFrm_JiaojieMingxi::TFrm_JiaojieMingxi(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                       QWidget *parent)
    : TListWindow(ui, db, loginUser, ShiftReports::lineList(), parent)
{
    setObjectName(QStringLiteral("Frm_JiaojieMingxi"));
    setWindowState(Qt::WindowMaximized);
    setCommands({
        {Qt::Key_F8, QStringLiteral("F8-Export Excel"), 0, false,
         [this] {
             exportGrid();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
}

bool TFrm_JiaojieMingxi::OpenShiftLines(qlonglong firstId, qlonglong lastId, const QString &user)
{
    // The handover's id range and its user select the lines.
    return open(ShiftReports::lines({firstId, lastId, user}));
}
