/*
 * Adds a period-and-terminal bar above a list window's grid: two date boxes that start on the
 * current month, a terminal combo whose first entry is empty, and a date label. Changing either
 * date updates the label and calls reload; changing the terminal calls reload. setPeriod changes
 * both dates under signal blockers and reloads once at the end. setTerminals refills the combo
 * without reloading. The label's text also ends the print title.
 */
#include "core/office/treportwindow.h"

#include "core/dateformats.h"
#include "core/office/gridprint.h"
#include "core/ui/datebox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TReportWindow::TReportWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                             GridColumns columns, QWidget *parent)
    : TListWindow(ui, db, loginUser, std::move(columns), parent)
{
    // Runs after the base constructor, so topLayout() already exists for the bar.
    buildBar();
}

TReportWindow::TReportWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                             const ListDeclaration &list, QWidget *parent)
    : TListWindow(ui, db, loginUser, list, parent)
{
    buildBar();
}

void TReportWindow::buildBar()
{
    auto *bar = m_bar = new QHBoxLayout;
    m_firstEdit = new DateBox(&ui(), this);
    m_firstEdit->setObjectName(QStringLiteral("DateTimePicker1"));
    m_lastEdit = new DateBox(&ui(), this);
    m_lastEdit->setObjectName(QStringLiteral("DateTimePicker2"));
    m_terminalBox = new QComboBox(this);
    m_terminalBox->setObjectName(QStringLiteral("ComboBox1"));
    // With this empty first entry, terminal() returns an empty string until a terminal is chosen.
    m_terminalBox->addItem(QString());
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QStringLiteral("lblDate"));
    bar->addWidget(m_firstEdit);
    bar->addWidget(m_lastEdit);
    bar->addWidget(m_terminalBox);
    bar->addWidget(m_dateLabel, 1);
    topLayout()->addLayout(bar);
    // The dates are set before the signals are connected, so the starting month triggers no
    // reload.
    const auto month = monthOf(QDate::currentDate());
    m_firstEdit->setDate(month.first);
    m_lastEdit->setDate(month.second);
    updateLabel();
    connect(m_firstEdit, &DateBox::dateChanged, this, [this] {
        updateLabel();
        reload();
    });
    connect(m_lastEdit, &DateBox::dateChanged, this, [this] {
        updateLabel();
        reload();
    });
    connect(m_terminalBox, &QComboBox::currentIndexChanged, this, [this] { reload(); });
}

QDate TReportWindow::firstDay() const
{
    return m_firstEdit->date();
}

QDate TReportWindow::lastDay() const
{
    return m_lastEdit->date();
}

void TReportWindow::setPeriod(const QDate &first, const QDate &last)
{
    // Without the blockers each setDate could fire dateChanged and reload once per date; here the
    // report reloads once, after both dates are set.
    const QSignalBlocker blockFirst(m_firstEdit);
    const QSignalBlocker blockLast(m_lastEdit);
    m_firstEdit->setDate(first);
    m_lastEdit->setDate(last);
    updateLabel();
    reload();
}

QPair<QDate, QDate> TReportWindow::monthOf(const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    // For a day in February of a leap year, first is the 1st; adding a month gives March 1st, and
    // minus one day gives the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

QLabel *TReportWindow::placeTerminalControls(QWidget *allButton)
{
    auto *label = new QLabel(QStringLiteral("POS ID"), this);
    label->setObjectName(QStringLiteral("LabelPosId"));
    label->setBuddy(m_terminalBox);
    // The label goes in at the combo's old index, pushing the combo to at + 1, so at + 2 places
    // the button right after the combo: a combo at 2 gives label 2, combo 3, button 4.
    const int at = m_bar->indexOf(m_terminalBox);
    m_bar->insertWidget(at, label);
    m_bar->insertWidget(at + 2, allButton);
    return label;
}

QString TReportWindow::terminal() const
{
    return m_terminalBox->currentText();
}

void TReportWindow::setTerminals(const QStringList &terminals)
{
    // Blocked so that clearing and refilling does not fire currentIndexChanged and reload; the
    // selection falls back to the empty first entry.
    const QSignalBlocker block(m_terminalBox);
    m_terminalBox->clear();
    m_terminalBox->addItem(QString());
    m_terminalBox->addItems(terminals);
}

QString TReportWindow::dateLabelText(const QDate &first, const QDate &last, const QString &format)
{
    return QStringLiteral("Date:") + first.toString(format) + QStringLiteral(" <--> ") +
           last.toString(format);
}

QString TReportWindow::printTitle() const
{
    // For example, a window titled "Sales" prints as "Sales  ,Date:" followed by both dates around
    // " <--> ".
    return windowTitle() + QStringLiteral("  ,") + m_dateLabel->text();
}

void TReportWindow::printReport()
{
    GridPrintLayout layout;
    layout.title = printTitle();
    printGrid(layout);
}

void TReportWindow::updateLabel()
{
    m_dateLabel->setText(
        dateLabelText(firstDay(), lastDay(), DateFormats::fromLocale().ShortDateFmt));
}
