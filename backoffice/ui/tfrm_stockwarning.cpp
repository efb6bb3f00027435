#include "backoffice/ui/tfrm_stockwarning.h"

#include "backoffice/stocklevels.h"
#include "core/optionkeys.h"
#include "core/ui/gridprint.h"

#include <QCheckBox>
#include <QVBoxLayout>

TFrm_StockWarning::TFrm_StockWarning(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                     QWidget *parent)
    : TListWindow(ui, db, loginUser, StockAlert::columns(), parent)
{
    setObjectName(QStringLiteral("Frm_StockWarning"));
    setWindowTitle(QStringLiteral("Inventory Alert(if range out,It want to Warning)"));
    setCommands({
        {0, QStringLiteral("Export"), 0, true,
         [this] {
             exportGrid();
         }},
        {0, QStringLiteral("Print"), 0, false,
         [this] {
             GridPrintLayout layout;
             layout.title = QStringLiteral("Stock Alert");
             printGrid(layout);
         }},
        {0, QStringLiteral("Exit"), 0, false,
         [this] {
             reject();
         }},
    });
    m_dontShow = new QCheckBox(QStringLiteral("Don't show again on next"), this);
    m_dontShow->setObjectName(QStringLiteral("CheckBox1"));
    qobject_cast<QVBoxLayout *>(layout())->addWidget(m_dontShow);
}

bool TFrm_StockWarning::openWindow()
{
    m_dontShow->setChecked(readOptionText(Opt::StockWarning) != QLatin1String("1"));
    return open(StockAlert::rows());
}

void TFrm_StockWarning::done(int result)
{
    if (Status written = writeOption(
            Opt::StockWarning, m_dontShow->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
        !written)
        showFailure(written.error());
    TListWindow::done(result);
}
