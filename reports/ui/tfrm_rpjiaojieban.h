#pragma once

// The stored shift handovers of a period (opening on the current month up to today) and the sale
// lines of one of them. F6 on no row, or on a handover without its stored ids, says why instead
// of opening an empty detail.

#include "core/office/tlistwindow.h"
#include "core/office/treportwindow.h"
#include "reports/shiftreports.h"

class TFrm_RpJiaojieban : public TReportWindow
{
    Q_OBJECT

public:
    TFrm_RpJiaojieban(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                      QWidget *parent = nullptr);

    bool openWindow();
    void filterPeriod();
    void openDetail();
    void print();

protected:
    void reload() override;

private:
    bool m_opened = false;
};

class TFrm_JiaojieMingxi : public TListWindow
{
    Q_OBJECT

public:
    TFrm_JiaojieMingxi(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                       QWidget *parent = nullptr);

    bool OpenShiftLines(qlonglong firstId, qlonglong lastId, const QString &user);
};
