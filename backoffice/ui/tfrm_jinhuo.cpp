/*
 * The line report of one stock document type. `openWindow` arms the report and sets the period to
 * this month so far. `reload`, overridden for the base window, builds the statement from
 * `DocType`, the period and the barcode filter, and does nothing before `openWindow`. F5 takes a
 * new period from a date dialog and drops the barcode filter; F6 narrows to a typed barcode.
 */
#include "backoffice/ui/tfrm_jinhuo.h"

#include "backoffice/stockdocuments.h"
#include "core/tdm.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTableView>

TFrm_jinhuo::TFrm_jinhuo(TDM &dm, Ui &ui, const QString &loginUser, int docType, QWidget *parent)
    : TReportWindow(ui, dm.MainConn(), loginUser, DocumentLineReport::list(docType), parent),
      DocType(docType), m_dm(dm)
{
    setObjectName(QStringLiteral("Frm_jinhuo"));
    grid()->view()->setObjectName(QStringLiteral("DBGridEh1"));
    terminalBox()->hide();
    setCommands({
        {Qt::Key_F5, QStringLiteral("F5-Filter Date"), 0, false,
         [this] {
             filterDate();
         }},
        {Qt::Key_F6, QStringLiteral("F6-Filter barcode"), 0, false,
         [this] {
             filterBarcode();
         }},
        {Qt::Key_F8, QStringLiteral("F8-Export Excel"), 0, false,
         [this] {
             exportGrid();
         }},
        {0, QStringLiteral("Print"), 0, false,
         [this] {
             printReport();
         }},
        {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
         [this] {
             reject();
         }},
    });
}

bool TFrm_jinhuo::openWindow()
{
    // Set before the period changes, because `reload` ignores every call until this flag is true.
    m_opened = true;
    const QDate today = QDate::currentDate();
    // Opened on the 17th, for example, the period runs from the 1st of this month to the 17th.
    setPeriod(QDate(today.year(), today.month(), 1), today);
    // An empty short-date format falls back to `M/d/yyyy` for the label only.
    const QString format =
        m_dm.ShortDateFmt.isEmpty() ? QStringLiteral("M/d/yyyy") : m_dm.ShortDateFmt;
    dateLabel()->setText(QStringLiteral("Date:") + firstDay().toString(format) +
                         QStringLiteral("<-->") + lastDay().toString(format));
    return true;
}

void TFrm_jinhuo::reload()
{
    if (!m_opened)
        return;
    open(DocumentLineReport::statement(DocType, firstDay(), lastDay(), m_barcode));
}

void TFrm_jinhuo::runPeriod(const QDate &from, const QDate &to)
{
    // A new period drops any barcode narrowing before the period is applied.
    m_barcode.clear();
    setPeriod(from, to);
}

void TFrm_jinhuo::filterDate()
{
    TForm_selectOption dialog(m_dm.ShortDateFmt, this);
    // The dialog must both be accepted and report `ModalOk` as "OK".
    if (ui().runModal(dialog) != QDialog::Accepted || dialog.ModalOk != QLatin1String("OK"))
        return;
    // The C locale parses with the same format the dialog used; text that does not match yields an
    // invalid `QDate`, which is passed on as it is.
    const QLocale c = QLocale::c();
    runPeriod(c.toDate(dialog.FromDateText, m_dm.ShortDateFmt),
              c.toDate(dialog.ToDateText, m_dm.ShortDateFmt));
}

void TFrm_jinhuo::filterBarcode()
{
    const auto text =
        ui().inputText(QStringLiteral("Input Barcode"), QStringLiteral("Find Barcode"));
    // A cancelled or empty prompt leaves the current filter in place.
    if (!text || text->isEmpty())
        return;
    filterBarcode(*text);
}

void TFrm_jinhuo::filterBarcode(const QString &barcode)
{
    // The barcode stays in force across reloads until a new period is chosen.
    m_barcode = barcode;
    reload();
}
