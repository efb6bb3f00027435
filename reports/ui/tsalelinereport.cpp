/*
 * Builds every sale-line report window from the declaration of its SaleLineReport value: the
 * object name, the optional choice box, the member-number edit, and the POS box with its ALL
 * button. openWindow fills the choice box, clears the filter and sets the current month. reload
 * builds the statement from the period, m_filter and, in the payment-type report only, the
 * terminal text. Each box handler replaces m_filter with one condition, clears with signals
 * blocked the box whose condition it dropped, and reloads. The member report also shows its amount
 * total in a tooltip at the mouse, through an event filter.
 */
#include "reports/ui/tsalelinereport.h"

#include "core/dateformats.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/keynavigation.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"
#include "reports/ui/reportdialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Every member below reads the static description of its report kind through this lookup.
const SaleLineReportDeclaration &declared(SaleLineReport report)
{
    return SaleLineReports::declaration(report);
}

} // namespace

TSaleLineReport::TSaleLineReport(SaleLineReport report, Ui &ui, const QSqlDatabase &db,
                                 const QString &loginUser, QWidget *parent)
    : TReportWindow(ui, db, loginUser, declared(report).list, parent), m_report(report)
{
    setObjectName(QString::fromLatin1(declared(report).formName));
    setWindowState(Qt::WindowMaximized);
    // The period changes through the date filter only.
    firstEdit()->hide();
    lastEdit()->hide();
    buildBoxes();
    // The member report has no print and marks its buttons' keys; none binds a function key.
    const bool member = report == SaleLineReport::MemberSales;
    // The member report's captions get a leading ampersand, which Qt button text reads as a
    // mnemonic mark, so "Filter" becomes "&Filter"; the other reports use the text as it is.
    const auto caption = [member](const char *text) {
        return (member ? QStringLiteral("&") : QString()) + QString::fromLatin1(text);
    };
    QList<FKeyCommand> commands;
    commands << FKeyCommand{0, caption("Filter"), 0, false, [this] {
                                filterPeriod();
                            }};
    commands << FKeyCommand{0, caption("Export"), 0, false, [this] {
                                exportGrid();
                            }};
    if (!member)
        commands << FKeyCommand{0, QStringLiteral("Print"), 0, false, [this] {
                                    printReport();
                                }};
    commands << FKeyCommand{0, caption("Exit"), 0, false, [this] {
                                reject();
                            }};
    // Mouse tracking makes the viewport send move events even with no button pressed, so
    // eventFilter can show the sum as the mouse passes over the grid.
    if (member) {
        grid()->view()->viewport()->setMouseTracking(true);
        grid()->view()->viewport()->installEventFilter(this);
    }
    setCommands(commands);
}

void TSaleLineReport::buildBoxes()
{
    auto *row = new QHBoxLayout;
    auto addLabel = [this, row](const char *text) {
        row->addWidget(new QLabel(QString::fromLatin1(text), this));
    };
    const SaleLineReportDeclaration &report = declared(m_report);
    // A declaration with no box leaves m_choiceBox null, which openWindow and clearChoice check.
    if (report.choiceBox != SaleLineFilter::Box::None) {
        addLabel(report.choiceLabel);
        m_choiceBox = new QComboBox(this);
        m_choiceBox->setObjectName(QStringLiteral("ComboBox2"));
        m_choiceBox->setMinimumWidth(120);
        // The name boxes can be typed into; the payment box is a list.
        m_choiceBox->setEditable(report.choiceBox != SaleLineFilter::Box::CashType);
        // NoInsert keeps typed text out of the item list, while the typed text still changes
        // currentText and so the filter.
        m_choiceBox->setInsertPolicy(QComboBox::NoInsert);
        row->addWidget(m_choiceBox);
        // Each change of the text, whether chosen from the list or typed key by key in an editable
        // box, replaces the filter and reloads.
        connect(m_choiceBox, &QComboBox::currentTextChanged, this,
                [this](const QString &text) { choiceChanged(text); });
    }
    if (m_report == SaleLineReport::MemberSales) {
        addLabel("MemberNo.");
        m_memberNoEdit = new QLineEdit(this);
        m_memberNoEdit->setObjectName(QStringLiteral("Edit1"));
        row->addWidget(m_memberNoEdit);
        // Only Return in the edit applies the member number.
        connect(m_memberNoEdit, &QLineEdit::returnPressed, this, [this] { memberNoEntered(); });
    }
    if (report.posBox) {
        setTerminals(ReportTerminals());
        // The box stays in the period bar; here its choice is a filter condition.
        disconnect(terminalBox(), nullptr, this, nullptr);
        // Every index change of the terminal box now goes through posChanged.
        connect(terminalBox(), &QComboBox::currentIndexChanged, this, [this] { posChanged(); });
        m_allButton = new QPushButton(QStringLiteral("ALL"), this);
        m_allButton->setObjectName(QStringLiteral("btnAll"));
        makeTabCommand(*m_allButton);
        connect(m_allButton, &QPushButton::clicked, this, [this] { allClicked(); });
        placeTerminalControls(m_allButton);
    } else {
        // Reports without a POS box hide it, and posBox() returns null for them.
        terminalBox()->hide();
    }
    row->addStretch();
    topLayout()->addLayout(row);
}

QComboBox *TSaleLineReport::posBox() const
{
    return declared(m_report).posBox ? terminalBox() : nullptr;
}

bool TSaleLineReport::openWindow()
{
    BusyGuard busy;
    if (m_choiceBox) {
        const SaleLineReportDeclaration &report = declared(m_report);
        const QString all = QString::fromLatin1(report.allItem);
        QStringList items;
        // An empty allItem adds no "all" entry, which is how the cashier box is declared.
        if (!all.isEmpty())
            items << all;
        if (report.choiceBox == SaleLineFilter::Box::CashType) {
            items << SaleLineReports::cashTypeNames();
        } else {
            auto names = report.choiceBox == SaleLineFilter::Box::MemberName
                             ? ReportMemberNames(db())
                             : ReportUserNames(db());
            if (!names.ok()) {
                showFailure(names.error());
                return false;
            }
            items << names.value();
        }
        // Signals are blocked while the box is filled and its index set, so choiceChanged does not
        // run and reload before the period and filter are set below.
        const QSignalBlocker block(m_choiceBox);
        m_choiceBox->clear();
        m_choiceBox->addItems(items);
        // The cashier box has no item of its own for "all": it opens empty.
        if (all.isEmpty())
            m_choiceBox->setCurrentIndex(-1);
        else
            m_choiceBox->setCurrentIndex(0);
    }
    // The filter is reset, so the window opens with no condition in force.
    m_filter = {};
    const QDate today = QDate::currentDate();
    m_opened = true;
    // The period runs from the first of the current month to today; for example, day 15 of a month
    // gives days 1 to 15.
    setPeriod(QDate(today.year(), today.month(), 1), today);
    const DateFormats formats = DateFormats::fromLocale();
    dateLabel()->setText(SaleLineReports::openingLabel(
        m_report, firstDay(), QDateTime::currentDateTime(), formats.ShortDateFmt,
        QLocale().timeFormat(QLocale::LongFormat)));
    // The result comes from the model's last error after setPeriod: an empty error means the list
    // opened.
    return model()->lastError().isEmpty();
}

void TSaleLineReport::reload()
{
    // Nothing is queried until openWindow has raised m_opened.
    if (!m_opened)
        return;
    const QString terminal =
        m_report == SaleLineReport::PaymentType ? terminalBox()->currentText() : QString();
    open(SaleLineReports::statement(m_report, {firstDay(), lastDay()}, m_filter, terminal));
}

void TSaleLineReport::filterPeriod()
{
    const auto period = AskReportPeriod(ui(), this);
    if (!period)
        return;
    setPeriod(period->first, period->last);
    dateLabel()->setText(SaleLineReports::filterLabel(m_report, period->first, period->last,
                                                      DateFormats::fromLocale().ShortDateFmt));
}

void TSaleLineReport::choiceChanged(const QString &text)
{
    const SaleLineReportDeclaration &report = declared(m_report);
    const QString all = QString::fromLatin1(report.allItem);
    // Choosing the "all" item drops every condition.
    if (!all.isEmpty() && text == all) {
        m_filter = {};
    } else if (report.choiceBox == SaleLineFilter::Box::CashType) {
        // Payment types are numbered from 1 by their place in the name list, so the second name
        // gives type 2; text not in the list gives indexOf -1, hence type 0 and no condition.
        const int type = int(SaleLineReports::cashTypeNames().indexOf(text)) + 1;
        m_filter =
            type > 0 ? SaleLineFilter{SaleLineFilter::Box::CashType, type} : SaleLineFilter{};
    } else {
        // The name boxes take the text as it stands, so an empty or partly typed name also becomes
        // the condition.
        m_filter = {report.choiceBox, text};
    }
    // The condition of the other box is gone with this choice, so its box shows nothing.
    if (m_report == SaleLineReport::Cashier || m_report == SaleLineReport::Returns)
        clearPos();
    // A member-number condition is replaced by this choice, so its edit is emptied.
    if (m_memberNoEdit)
        m_memberNoEdit->clear();
    reload();
}

void TSaleLineReport::posChanged()
{
    // In the payment-type report reload reads the terminal itself, so the payment condition in
    // m_filter stays.
    if (m_report == SaleLineReport::PaymentType) {
        reload();
        return;
    }
    const QString terminal = terminalBox()->currentText();
    // An empty terminal text drops the condition; any other text becomes the terminal condition
    // and clears the choice box.
    m_filter = terminal.isEmpty() ? SaleLineFilter{}
                                  : SaleLineFilter{SaleLineFilter::Box::Terminal, terminal};
    clearChoice();
    reload();
}

void TSaleLineReport::memberNoEntered()
{
    const QString number = m_memberNoEdit->text();
    // An empty number leaves the filter and the list unchanged.
    if (number.isEmpty())
        return;
    m_filter = {SaleLineFilter::Box::MemberNo, number};
    clearChoice();
    reload();
}

void TSaleLineReport::allClicked()
{
    // The payment type stays in force beside the terminal; elsewhere "ALL" drops both boxes.
    if (m_report != SaleLineReport::PaymentType) {
        m_filter = {};
        clearChoice();
    }
    // The terminal box is reset with its signals blocked, so posChanged does not run and the one
    // reload follows here.
    clearPos();
    reload();
}

void TSaleLineReport::clearChoice()
{
    if (!m_choiceBox)
        return;
    const QSignalBlocker block(m_choiceBox);
    // Index -1 leaves no item selected; an editable box also needs its typed text cleared.
    m_choiceBox->setCurrentIndex(-1);
    if (m_choiceBox->isEditable())
        m_choiceBox->clearEditText();
}

void TSaleLineReport::clearPos()
{
    // Reports without a POS box have nothing to reset.
    if (!posBox())
        return;
    const QSignalBlocker block(terminalBox());
    // Index 0 is the state that ALL and a new box choice return the terminal box to; signals are
    // blocked so posChanged does not also run.
    terminalBox()->setCurrentIndex(0);
}

QString TSaleLineReport::hoverSumText() const
{
    // Only the member report shows a sum, and only when its list has at least one row.
    if (m_report != SaleLineReport::MemberSales || model()->totalRows() == 0)
        return {};
    return QStringLiteral("allSum:") +
           model()->footerText(columnByField(model()->columns(), QStringLiteral("allprice")));
}

bool TSaleLineReport::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse moves over the grid's viewport are handled, and every event is still passed on to
    // the base filter, so none is consumed here.
    if (event->type() == QEvent::MouseMove && watched == grid()->view()->viewport()) {
        if (const QString text = hoverSumText(); !text.isEmpty()) {
            const auto *move = static_cast<QMouseEvent *>(event);
            // The text is shown in large red HTML at the pointer's global position and is shown
            // again on each move.
            QToolTip::showText(
                move->globalPosition().toPoint(),
                QStringLiteral("<span style=\"color:red; font-size:18pt\">%1</span>").arg(text),
                grid()->view()->viewport());
        }
    }
    return TReportWindow::eventFilter(watched, event);
}
