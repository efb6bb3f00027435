#pragma once

// The stock alert: the items whose stock lies outside their limits, the "Quantity" cell coloured
// by the side it lies on (a line under the grid tells the colours). Its check box decides whether
// the main window shows it again at the next start (ticked: not).

#include "backoffice/stocklevels.h"
#include "core/office/tlistwindow.h"

#include <QColor>

class QCheckBox;
class QLabel;

class TFrm_StockWarning : public TListWindow
{
    Q_OBJECT

public:
    TFrm_StockWarning(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                      QWidget *parent = nullptr);

    bool openWindow();
    QCheckBox *dontShowBox() const { return m_dontShow; }
    QLabel *legendLabel() const { return m_legend; }

    static QColor colourOf(StockAlert::Side side);
    // The background of the "Quantity" cell of a row.
    QColor quantityColour(int row) const;

    void done(int result) override;

private:
    QCheckBox *m_dontShow = nullptr;
    QLabel *m_legend = nullptr;
};
