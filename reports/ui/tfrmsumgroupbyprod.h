#pragma once

// The category summaries ("Category summary" and "Category income"), opening on the current
// year up to today, and the income detail of one category. F7 opens the lines of the current
// row's category for the period in force: the sale-line viewer from the summary, the income
// detail from the income summary; both rebuild the stock for that opening.

#include "core/office/tlistwindow.h"
#include "core/office/treportwindow.h"
#include "core/rights.h"
#include "reports/categoryreports.h"

class TDM;

class TCategoryReport : public TReportWindow
{
    Q_OBJECT

public:
    // The data module serves the sale-line viewer that F7 opens.
    TCategoryReport(CategoryReport report, TDM &dm, Ui &ui, const QString &loginUser,
                    QWidget *parent = nullptr);

    // Opens the current year up to today; false (shown) when the statement fails.
    bool openWindow();
    CategoryReport report() const { return m_report; }
    // The category id of the current row; empty when there is none.
    QString currentCategory() const;

    void filterPeriod();
    void openDetail();

protected:
    void reload() override;

private:
    TDM &m_dm;
    CategoryReport m_report;
    bool m_opened = false;
};

class TFrmSumGroupbyProd : public TCategoryReport
{
    Q_OBJECT
public:
    TFrmSumGroupbyProd(TDM &dm, Ui &ui, const QString &user, QWidget *parent = nullptr)
        : TCategoryReport(CategoryReport::Summary, dm, ui, user, parent)
    {}
};

class TFrmSaleSumLiren : public TCategoryReport
{
    Q_OBJECT
public:
    TFrmSaleSumLiren(TDM &dm, Ui &ui, const QString &user, QWidget *parent = nullptr)
        : TCategoryReport(CategoryReport::Income, dm, ui, user, parent)
    {}
};

// The lines of one category in a period with cost, profit and the stock now. Its export asks for
// the same right as the summaries' export.
class TfrmSaleSumLirenDetail : public TListWindow
{
    Q_OBJECT

public:
    TfrmSaleSumLirenDetail(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                           QWidget *parent = nullptr);

    static constexpr int exportRight = Right::SummaryExport;

    // Rebuilds the stock and lists the category's lines; false (shown) on a failure.
    bool OpenCategoryLines(const QString &categoryId, const QDate &fromDate, const QDate &toDate);
};
