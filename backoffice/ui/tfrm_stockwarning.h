#pragma once

// The stock alert: the items whose stock lies outside their limits. Its check box decides
// whether the main window shows it again at the next start (ticked: not).

#include "core/ui/tlistwindow.h"

class QCheckBox;

class TFrm_StockWarning : public TListWindow
{
    Q_OBJECT

public:
    TFrm_StockWarning(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                      QWidget *parent = nullptr);

    bool openWindow();
    QCheckBox *dontShowBox() const { return m_dontShow; }

    void done(int result) override;

private:
    QCheckBox *m_dontShow = nullptr;
};
