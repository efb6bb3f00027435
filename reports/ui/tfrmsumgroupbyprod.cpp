/*
 * Builds the two category summary windows on one report-window base, told apart by the
 * CategoryReport value passed in, and the income detail list. openWindow sets the opening period
 * and raises m_opened; reload runs the summary statement only once that flag is set. F7 reads the
 * current row's category id and the window's period, then opens either the income detail or the
 * sale-line viewer modally, each shown only when its lines open.
 */
#include "reports/ui/tfrmsumgroupbyprod.h"

#include "core/tdm.h"
#include "core/ui/banner.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"
#include "reports/ui/reportdialogs.h"
#include "reports/ui/tform_salesalve.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The picture strip across the top of the category windows.
void addBannerStrip(QDialog &window)
{
    // Only a vertical top layout takes the strip, inserted at index 0 so it sits above every other
    // widget; any other layout leaves the window without it.
    if (auto *box = qobject_cast<QVBoxLayout *>(window.layout()))
        box->insertWidget(0, Banner::strip(&window));
}

} // namespace

TCategoryReport::TCategoryReport(CategoryReport report, TDM &dm, Ui &ui, const QString &loginUser,
                                 QWidget *parent)
    : TReportWindow(ui, dm.MainConn(), loginUser, CategoryReports::list(report), parent), m_dm(dm),
      m_report(report)
{
    // The object name depends on the report kind, so the same class opens under a different name
    // for each summary.
    setObjectName(report == CategoryReport::Summary ? QStringLiteral("FrmSumGroupbyProd")
                                                    : QStringLiteral("FrmSaleSumLiren"));
    setWindowState(Qt::WindowMaximized);
    addBannerStrip(*this);
    // The period changes only through F5, so the date edits and the terminal box are hidden.
    firstEdit()->hide();
    lastEdit()->hide();
    terminalBox()->hide();
    setCommands({
        {Qt::Key_F5, QStringLiteral("F5-Filter"), 0, false,
         [this] {
             filterPeriod();
         }},
        {Qt::Key_F7, CategoryReports::detailCaption(report), 0, false,
         [this] {
             openDetail();
         }},
        {Qt::Key_F8, QStringLiteral("F8-Export Excel"), TfrmSaleSumLirenDetail::exportRight, false,
         [this] {
             exportGrid();
         }},
        {Qt::Key_F9, QStringLiteral("F9-Print"), 0, false,
         [this] {
             printReport();
         }},
        {Qt::Key_F12, QStringLiteral("12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
}

bool TCategoryReport::openWindow()
{
    const ReportPeriod period = CategoryReports::openingPeriod(QDate::currentDate());
    m_opened = true;
    setPeriod(period.first, period.last);
    // The result comes from the model's last error after setPeriod: an empty error means the list
    // opened.
    return model()->lastError().isEmpty();
}

void TCategoryReport::reload()
{
    // Nothing is queried until openWindow has raised m_opened, so a reload before then does
    // nothing.
    if (!m_opened)
        return;
    BusyGuard busy;
    auto summary = OpenCategorySummary(db(), m_report, {firstDay(), lastDay()});
    // On a failed statement the error is shown and open is not called.
    if (!summary.ok()) {
        showFailure(summary.error());
        return;
    }
    open(summary.value());
}

QString TCategoryReport::currentCategory() const
{
    const int row = grid()->currentRow();
    // With no current row, for example on an empty list, the id is empty and is still passed on to
    // the detail windows.
    if (row < 0)
        return {};
    return model()->rawValue(row, QStringLiteral("selfId")).toString();
}

void TCategoryReport::filterPeriod()
{
    // A cancelled dialog gives no period, and the period in force stays.
    if (const auto period = AskReportPeriod(ui(), this))
        setPeriod(period->first, period->last);
}

void TCategoryReport::openDetail()
{
    // The income summary opens its own detail list, and shows it only when its lines open.
    if (m_report == CategoryReport::Income) {
        TfrmSaleSumLirenDetail detail(ui(), db(), loginUser(), this);
        if (detail.OpenCategoryLines(currentCategory(), firstDay(), lastDay()))
            ui().runModal(detail);
        return;
    }
    // The plain summary opens the sale-line viewer in category mode; ViewMode is set before
    // OpenByCategory runs.
    TForm_SaleSalve viewer(m_dm, ui(), loginUser(), this);
    viewer.ViewMode = TForm_SaleSalve::ModeByCategory;
    if (viewer.OpenByCategory(currentCategory(), firstDay(), lastDay()))
        ui().runModal(viewer);
}

TfrmSaleSumLirenDetail::TfrmSaleSumLirenDetail(Ui &ui, const QSqlDatabase &db,
                                               const QString &loginUser, QWidget *parent)
    : TListWindow(ui, db, loginUser, CategoryReports::lineList(), parent)
{
    setObjectName(QStringLiteral("frmSaleSumLirenDetail"));
    setWindowState(Qt::WindowMaximized);
    addBannerStrip(*this);
    setCommands({
        {0, QStringLiteral("Export"), exportRight, false,
         [this] {
             exportGrid();
         }},
        {0, QStringLiteral("Exit"), 0, false,
         [this] {
             reject();
         }},
    });
}

bool TfrmSaleSumLirenDetail::OpenCategoryLines(const QString &categoryId, const QDate &fromDate,
                                               const QDate &toDate)
{
    BusyGuard busy;
    // The leading :: reaches the free function, which has the same name as this method.
    auto lines = ::OpenCategoryLines(db(), categoryId, {fromDate, toDate});
    if (!lines.ok()) {
        showFailure(lines.error());
        return false;
    }
    // open's result is returned so that the caller runs the window only on success.
    return open(lines.value());
}
