#include "reports/ui/tsalelinereport.h"

#include "core/dateformats.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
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

bool hasPosBox(SaleLineReport report)
{
    return report == SaleLineReport::Cashier || report == SaleLineReport::Returns ||
           report == SaleLineReport::PaymentType;
}

// The box's own first item, which sets no condition; none for the cashier box.
QString noConditionItem(SaleLineReport report)
{
    switch (report) {
    case SaleLineReport::Returns:
    case SaleLineReport::Salesperson:
    case SaleLineReport::PaymentType:
        return QStringLiteral("ALL");
    case SaleLineReport::MemberSales:
        return QStringLiteral("All");
    default:
        return {};
    }
}

const char *formName(SaleLineReport report)
{
    switch (report) {
    case SaleLineReport::Income:
        return "Form_SaleGain";
    case SaleLineReport::Cashier:
        return "Form_SaleGain1";
    case SaleLineReport::Returns:
        return "Form_Qty";
    case SaleLineReport::Salesperson:
        return "frm_Rpjinshou";
    case SaleLineReport::PaymentType:
        return "frmRpCashType";
    case SaleLineReport::MemberSales:
        return "Frm_MemberDetail";
    }
    return "";
}

} // namespace

TSaleLineReport::TSaleLineReport(SaleLineReport report, Ui &ui, const QSqlDatabase &db,
                                 const QString &loginUser, QWidget *parent)
    : TReportWindow(ui, db, loginUser, SaleLineReports::columns(report), parent), m_report(report)
{
    setWindowTitle(SaleLineReports::caption(report));
    setObjectName(QString::fromLatin1(formName(report)));
    setWindowState(Qt::WindowMaximized);
    // The period changes through the date filter only.
    firstEdit()->hide();
    lastEdit()->hide();
    buildBoxes();
    // The member report has no print and marks its buttons' keys; none binds a function key.
    const bool member = report == SaleLineReport::MemberSales;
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
    switch (m_report) {
    case SaleLineReport::Income:
        break;
    case SaleLineReport::Cashier:
        addLabel("Cashier");
        break;
    case SaleLineReport::Returns:
        addLabel("operator");
        break;
    case SaleLineReport::Salesperson:
        addLabel("Saleperson");
        break;
    case SaleLineReport::PaymentType:
        addLabel("Payment Type");
        break;
    case SaleLineReport::MemberSales:
        addLabel("MemberName");
        break;
    }
    if (m_report != SaleLineReport::Income) {
        m_choiceBox = new QComboBox(this);
        m_choiceBox->setObjectName(QStringLiteral("ComboBox2"));
        m_choiceBox->setMinimumWidth(120);
        // The name boxes can be typed into; the payment box is a list.
        m_choiceBox->setEditable(m_report != SaleLineReport::PaymentType);
        m_choiceBox->setInsertPolicy(QComboBox::NoInsert);
        row->addWidget(m_choiceBox);
        connect(m_choiceBox, &QComboBox::currentTextChanged, this,
                [this](const QString &text) { choiceChanged(text); });
    }
    if (m_report == SaleLineReport::MemberSales) {
        addLabel("MemberNo.");
        m_memberNoEdit = new QLineEdit(this);
        m_memberNoEdit->setObjectName(QStringLiteral("Edit1"));
        row->addWidget(m_memberNoEdit);
        connect(m_memberNoEdit, &QLineEdit::returnPressed, this, [this] { memberNoEntered(); });
    }
    if (hasPosBox(m_report)) {
        setTerminals(ReportTerminals());
        // The box stays in the period bar; here its choice is a filter condition.
        disconnect(terminalBox(), nullptr, this, nullptr);
        connect(terminalBox(), &QComboBox::currentIndexChanged, this, [this] { posChanged(); });
        m_allButton = new QPushButton(QStringLiteral("ALL"), this);
        m_allButton->setObjectName(QStringLiteral("btnAll"));
        m_allButton->setFocusPolicy(Qt::NoFocus);
        connect(m_allButton, &QPushButton::clicked, this, [this] { allClicked(); });
        placeTerminalControls(m_allButton);
    } else {
        terminalBox()->hide();
    }
    row->addStretch();
    topLayout()->addLayout(row);
}

QComboBox *TSaleLineReport::posBox() const
{
    return hasPosBox(m_report) ? terminalBox() : nullptr;
}

bool TSaleLineReport::openWindow()
{
    BusyGuard busy;
    if (m_choiceBox) {
        QStringList items;
        if (const QString first = noConditionItem(m_report); !first.isEmpty())
            items << first;
        if (m_report == SaleLineReport::PaymentType) {
            items << SaleLineReports::cashTypeNames();
        } else {
            auto names = m_report == SaleLineReport::MemberSales ? ReportMemberNames(db())
                                                                 : ReportUserNames(db());
            if (!names.ok()) {
                showFailure(names.error());
                return false;
            }
            items << names.value();
        }
        const QSignalBlocker block(m_choiceBox);
        m_choiceBox->clear();
        m_choiceBox->addItems(items);
        // The cashier box has no item of its own for "all": it opens empty.
        if (noConditionItem(m_report).isEmpty())
            m_choiceBox->setCurrentIndex(-1);
        else
            m_choiceBox->setCurrentIndex(0);
    }
    m_filter = {};
    const QDate today = QDate::currentDate();
    m_opened = true;
    setPeriod(QDate(today.year(), today.month(), 1), today);
    const DateFormats formats = DateFormats::fromLocale();
    dateLabel()->setText(SaleLineReports::openingLabel(
        m_report, firstDay(), QDateTime::currentDateTime(), formats.ShortDateFmt,
        QLocale().timeFormat(QLocale::LongFormat)));
    return model()->lastError().isEmpty();
}

void TSaleLineReport::reload()
{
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
    const QString all = noConditionItem(m_report);
    if (!all.isEmpty() && text == all) {
        m_filter = {};
    } else {
        switch (m_report) {
        case SaleLineReport::Income:
            return;
        case SaleLineReport::Cashier:
        case SaleLineReport::Returns:
            m_filter = {SaleLineFilter::Box::Cashier, text};
            break;
        case SaleLineReport::Salesperson:
            m_filter = {SaleLineFilter::Box::Salesperson, text};
            break;
        case SaleLineReport::PaymentType: {
            const int type = int(SaleLineReports::cashTypeNames().indexOf(text)) + 1;
            m_filter =
                type > 0 ? SaleLineFilter{SaleLineFilter::Box::CashType, type} : SaleLineFilter{};
            break;
        }
        case SaleLineReport::MemberSales:
            m_filter = {SaleLineFilter::Box::MemberName, text};
            break;
        }
    }
    // The condition of the other box is gone with this choice, so its box shows nothing.
    if (m_report == SaleLineReport::Cashier || m_report == SaleLineReport::Returns)
        clearPos();
    if (m_memberNoEdit)
        m_memberNoEdit->clear();
    reload();
}

void TSaleLineReport::posChanged()
{
    if (m_report == SaleLineReport::PaymentType) {
        reload();
        return;
    }
    const QString terminal = terminalBox()->currentText();
    m_filter = terminal.isEmpty() ? SaleLineFilter{}
                                  : SaleLineFilter{SaleLineFilter::Box::Terminal, terminal};
    clearChoice();
    reload();
}

void TSaleLineReport::memberNoEntered()
{
    const QString number = m_memberNoEdit->text();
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
    clearPos();
    reload();
}

void TSaleLineReport::clearChoice()
{
    if (!m_choiceBox)
        return;
    const QSignalBlocker block(m_choiceBox);
    m_choiceBox->setCurrentIndex(-1);
    if (m_choiceBox->isEditable())
        m_choiceBox->clearEditText();
}

void TSaleLineReport::clearPos()
{
    if (!posBox())
        return;
    const QSignalBlocker block(terminalBox());
    terminalBox()->setCurrentIndex(0);
}

QString TSaleLineReport::hoverSumText() const
{
    if (m_report != SaleLineReport::MemberSales || model()->totalRows() == 0)
        return {};
    return QStringLiteral("allSum:") +
           model()->footerText(columnByField(model()->columns(), QStringLiteral("allprice")));
}

bool TSaleLineReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && watched == grid()->view()->viewport()) {
        if (const QString text = hoverSumText(); !text.isEmpty()) {
            const auto *move = static_cast<QMouseEvent *>(event);
            QToolTip::showText(
                move->globalPosition().toPoint(),
                QStringLiteral("<span style=\"color:red; font-size:18pt\">%1</span>").arg(text),
                grid()->view()->viewport());
        }
    }
    return TReportWindow::eventFilter(watched, event);
}
