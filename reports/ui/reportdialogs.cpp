/*
 * Runs the date-range dialog through Ui and reads both texts back with the C locale in the system
 * locale's short date format. It returns nothing on a cancel or on an unreadable date.
 */
#include "reports/ui/reportdialogs.h"

#include "core/dateformats.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/ui.h"

#include <QLocale>

std::optional<ReportPeriod> AskReportPeriod(Ui &ui, QWidget *parent)
{
    const QString format = DateFormats::fromLocale().ShortDateFmt;
    TForm_selectOption dialog(format, parent);
    if (ui.runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QLocale c = QLocale::c();
    const QDate first = c.toDate(dialog.FromDateText, format);
    const QDate last = c.toDate(dialog.ToDateText, format);
    if (!first.isValid() || !last.isValid())
        return std::nullopt;
    return ReportPeriod{first, last};
}
