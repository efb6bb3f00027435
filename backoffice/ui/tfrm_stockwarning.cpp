/*
 * Lists the stock alert rows through TListWindow with export, print and exit commands, and colours
 * each Quantity cell through a delegate that asks the window for its row's colour. That colour
 * comes from the row's WarnSide value through StockAlert::sideOf and colourOf. The legend under
 * the grid is built from the same colourOf, so the two always agree. openWindow loads the check
 * box from the StockWarning option, and done writes it back on every close.
 */
#include "backoffice/ui/tfrm_stockwarning.h"

#include "core/office/gridprint.h"
#include "core/optionkeys.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Paints the "Quantity" cells in the colour of their row's side.
class QuantityDelegate : public QStyledItemDelegate
{
public:
    // Parented to the grid's view, so it is deleted with the view; it keeps a reference to the
    // window to look up colours.
    explicit QuantityDelegate(const TFrm_StockWarning &window)
        : QStyledItemDelegate(window.grid()->view()), m_window(window)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base option is filled first so that only the background changes. The colour is
        // looked up at each paint, so refreshed rows are coloured without touching the delegate.
        option->backgroundBrush = m_window.quantityColour(index.row());
    }

private:
    const TFrm_StockWarning &m_window;
};

QString legendText()
{
    // A swatch is four non-breaking spaces with the side's colour as their background.
    const auto swatch = [](StockAlert::Side side) {
        return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;"
                              "</span>")
            .arg(TFrm_StockWarning::colourOf(side).name());
    };
    return QStringLiteral("%1 Quantity above its \"Max limit\" &nbsp;&nbsp; %2 Quantity below "
                          "its \"Min limit\" &nbsp;&nbsp; (an empty limit is not set)")
        .arg(swatch(StockAlert::Side::Above), swatch(StockAlert::Side::Below));
}

} // namespace

TFrm_StockWarning::TFrm_StockWarning(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                     QWidget *parent)
    : TListWindow(ui, db, loginUser, StockAlert::list(), parent)
{
    setObjectName(QStringLiteral("Frm_StockWarning"));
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
    const int quantity = columnByField(model()->columns(), QStringLiteral("Qty"));
    grid()->view()->setItemDelegateForColumn(quantity, new QuantityDelegate(*this));
    // The legend and the check box are appended to the base window's vertical layout, below the
    // grid.
    auto *box = qobject_cast<QVBoxLayout *>(layout());
    m_legend = new QLabel(legendText(), this);
    m_legend->setObjectName(QStringLiteral("LabelColours"));
    m_legend->setTextFormat(Qt::RichText);
    box->addWidget(m_legend);
    m_dontShow = new QCheckBox(QStringLiteral("Don't show again on next"), this);
    m_dontShow->setObjectName(QStringLiteral("CheckBox1"));
    box->addWidget(m_dontShow);
}

QColor TFrm_StockWarning::colourOf(StockAlert::Side side)
{
    // Every side other than Above, Below included, gets the second colour.
    return side == StockAlert::Side::Above ? QColor(0x9f, 0xc5, 0xf8) : QColor(0xf4, 0xa0, 0xa0);
}

QColor TFrm_StockWarning::quantityColour(int row) const
{
    return colourOf(StockAlert::sideOf(model()->rawValue(row, QStringLiteral("WarnSide"))));
}

bool TFrm_StockWarning::openWindow()
{
    // The option holds "1" when the window is to show; any other value, empty included, ticks the
    // box.
    m_dontShow->setChecked(readOptionText(Opt::StockWarning) != QLatin1String("1"));
    return openList();
}

void TFrm_StockWarning::done(int result)
{
    // Written on every close, accepted or rejected: ticked stores "0", unticked "1". A failed
    // write is shown, but the window still closes.
    if (Status written = writeOption(
            Opt::StockWarning, m_dontShow->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
        !written)
        showFailure(written.error());
    TListWindow::done(result);
}
