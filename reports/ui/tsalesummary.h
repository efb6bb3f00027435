#pragma once

// The daily (TPrintForm), monthly (TMonthForm) and period (TYearForm) summaries: the sale lines
// of a period summed per item, on one terminal or all, with the drill-down into the sale-line
// viewer (F6 the current item, F7 every line), export behind the member's right and print. The
// daily and monthly summaries take the current date at every reopening; the period summary keeps
// the period of its last date filter.

#include "core/office/treportwindow.h"
#include "reports/salesummary.h"

class QPushButton;
class TDM;

class TSaleSummaryWindow : public TReportWindow
{
    Q_OBJECT

public:
    TSaleSummaryWindow(SummaryKind kind, TDM &dm, Ui &ui, const QString &loginUser,
                       QWidget *parent = nullptr);

    SummaryKind kind() const { return m_kind; }
    // Queries the period of opening; false when the query failed (shown).
    bool openWindow();

    ReportPeriod period() const { return m_period; }
    // The period summary's date filter.
    void dateFilter();
    // The "POS ID" box's choice and the "ALL" button.
    void chooseTerminal(const QString &posId);
    void showAllTerminals();
    // F6 and F7.
    void singleDetail();
    void periodDetail();

    QComboBox *posBox() const { return terminalBox(); }
    QPushButton *allButton() const { return m_allButton; }
    static int exportRight(SummaryKind kind);

protected:
    void reload() override;

private:
    void takeCurrentDate();
    void setLabel();

    SummaryKind m_kind;
    TDM &m_dm;
    ReportPeriod m_period;
    QString m_terminal;
    bool m_opening = false;
    QPushButton *m_allButton = nullptr;
};

class TPrintForm : public TSaleSummaryWindow
{
    Q_OBJECT

public:
    TPrintForm(TDM &dm, Ui &ui, const QString &loginUser, QWidget *parent = nullptr)
        : TSaleSummaryWindow(SummaryKind::Daily, dm, ui, loginUser, parent)
    {}
};

class TMonthForm : public TSaleSummaryWindow
{
    Q_OBJECT

public:
    TMonthForm(TDM &dm, Ui &ui, const QString &loginUser, QWidget *parent = nullptr)
        : TSaleSummaryWindow(SummaryKind::Monthly, dm, ui, loginUser, parent)
    {}
};

class TYearForm : public TSaleSummaryWindow
{
    Q_OBJECT

public:
    TYearForm(TDM &dm, Ui &ui, const QString &loginUser, QWidget *parent = nullptr)
        : TSaleSummaryWindow(SummaryKind::Period, dm, ui, loginUser, parent)
    {}
};
