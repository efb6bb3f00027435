/*
 * Runs one of two supplier statements for a period, either purchases or sales, fixed at
 * construction, for all suppliers or for the one chosen in the Company box. openWindow sets the
 * month-to-date period and fills the box with nothing selected. It must come first, because reload
 * runs nothing before it. companyChosen and showAll change m_supplier and reload, while
 * filterPeriod changes the period. m_periodText and the chosen company's name make up the print
 * title.
 */
#include "reports/ui/tfrm_rpsuppliers.h"

#include "core/dateformats.h"
#include "core/office/gridprint.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/keynavigation.h"
#include "core/ui/querymodel.h"
#include "reports/ui/reportdialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSupplierReport::TSupplierReport(SupplierReport report, Ui &ui, const QSqlDatabase &db,
                                 const QString &loginUser, QWidget *parent)
    : TReportWindow(ui, db, loginUser, SupplierReports::list(report), parent), m_report(report)
{
    setObjectName(report == SupplierReport::Purchases ? QStringLiteral("frm_RpSuppliersCaigou")
                                                      : QStringLiteral("frm_RpsupplierSaleAmt"));
    setWindowState(Qt::WindowMaximized);
    firstEdit()->hide();
    lastEdit()->hide();
    terminalBox()->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Company"), this));
    m_companyBox = new QComboBox(this);
    m_companyBox->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_companyBox->setMinimumWidth(200);
    row->addWidget(m_companyBox);
    m_allButton = new QPushButton(QStringLiteral("ALL"), this);
    makeTabCommand(*m_allButton);
    row->addWidget(m_allButton);
    row->addStretch();
    topLayout()->addLayout(row);
    connect(m_companyBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { companyChosen(index); });
    connect(m_allButton, &QPushButton::clicked, this, [this] { showAll(); });
    setCommands({
        {0, QStringLiteral("Filter"), 0, false,
         [this] {
             filterPeriod();
         }},
        {0, QStringLiteral("ALL"), 0, false,
         [this] {
             showAll();
         }},
        {0, QStringLiteral("Export"), 0, false,
         [this] {
             exportGrid();
         }},
        {0, QStringLiteral("Print"), 0, false,
         [this] {
             print();
         }},
        {0, QStringLiteral("Exit"), 0, false,
         [this] {
             reject();
         }},
    });
    // The button row carries "ALL" already.
    m_allButton->hide();
}

bool TSupplierReport::openWindow()
{
    BusyGuard busy;
    const QDate today = QDate::currentDate();
    m_opened = true;
    setPeriod(QDate(today.year(), today.month(), 1), today);
    // The period text is built in the locale's short date format, here and again in filterPeriod,
    // and only the print title uses it.
    m_periodText =
        SupplierReports::periodText(firstDay(), lastDay(), DateFormats::fromLocale().ShortDateFmt);
    auto suppliers = ReportSuppliers(db());
    if (!suppliers.ok()) {
        showFailure(suppliers.error());
        return false;
    }
    // Signals are blocked while the box fills, so adding the first item runs no companyChosen.
    // Index -1 then leaves no company chosen and m_supplier empty, so the first load covers all
    // suppliers.
    const QSignalBlocker block(m_companyBox);
    m_companyBox->clear();
    for (const SupplierChoice &choice : suppliers.value())
        m_companyBox->addItem(choice.name, choice.id);
    m_companyBox->setCurrentIndex(-1);
    return model()->lastError().isEmpty();
}

void TSupplierReport::reload()
{
    if (m_opened)
        open(SupplierReports::statement(m_report, {firstDay(), lastDay()}, m_supplier));
}

void TSupplierReport::filterPeriod()
{
    const auto period = AskReportPeriod(ui(), this);
    if (!period)
        return;
    // The period text follows only a period the dialog actually returned; a cancelled dialog keeps
    // both the period and the text.
    setPeriod(period->first, period->last);
    m_periodText = SupplierReports::periodText(period->first, period->last,
                                               DateFormats::fromLocale().ShortDateFmt);
}

void TSupplierReport::companyChosen(int index)
{
    // An index of -1 comes from a cleared box and keeps the current supplier.
    if (index < 0)
        return;
    m_supplier = m_companyBox->itemData(index).toLongLong();
    reload();
}

void TSupplierReport::showAll()
{
    // The box is cleared with its signal blocked, so companyChosen does not run and the report
    // reloads once, here, for all suppliers.
    m_supplier.reset();
    {
        const QSignalBlocker block(m_companyBox);
        m_companyBox->setCurrentIndex(-1);
    }
    reload();
}

QString TSupplierReport::supplierPrintTitle() const
{
    // A supplier's name goes into the title only while one is chosen; otherwise an empty name is
    // passed.
    return SupplierReports::printTitle(m_report, m_periodText,
                                       m_supplier ? m_companyBox->currentText() : QString());
}

void TSupplierReport::print()
{
    GridPrintLayout layout;
    layout.title = supplierPrintTitle();
    printGrid(layout);
}
