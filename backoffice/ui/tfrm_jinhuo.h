#pragma once

// The line report of one kind of stock document: every line of the documents dated in the period
// (counted in stock or not), with the line value and footer sums, narrowed to one barcode on
// request, exported or printed as shown.

#include "core/office/treportwindow.h"

class TDM;

class TFrm_jinhuo : public TReportWindow
{
    Q_OBJECT

public:
    TFrm_jinhuo(TDM &dm, Ui &ui, const QString &loginUser, int docType, QWidget *parent = nullptr);

    const int DocType;

    // Runs the report from the first day of this month to today.
    bool openWindow();
    void filterDate();
    void filterBarcode();
    // The period the dialog gives; drops a barcode filter.
    void runPeriod(const QDate &from, const QDate &to);
    void filterBarcode(const QString &barcode);

protected:
    void reload() override;

private:
    TDM &m_dm;
    QString m_barcode;
    bool m_opened = false;
};
