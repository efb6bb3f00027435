/*
 * Builds a picker that lists the goods GoodsFinder::prefixList gives for ScanCode and hands back
 * the current row's barcode in SelectedBarcode. Enter, F8 or a double click chooses; F12, whose
 * button is hidden, leaves with an empty barcode. ScanCode has to be set before the first show,
 * because the query runs once, at that show.
 */
#include "core/ui/tfrm_select_yima.h"

#include "core/tdm.h"
#include "core/ui/fkeytable.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrm_Select_YiMa::TFrm_Select_YiMa(TDM &dm, Ui &ui, QWidget *parent)
    : TFrm_Base(ui, parent), m_db(dm.MainConn())
{
    setObjectName(QStringLiteral("Frm_Select_YiMa"));
    setWindowTitle(QStringLiteral("On barcode to more produce"));
    // No close box: the way out without a choice is F12.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildUi();
}

void TFrm_Select_YiMa::buildUi()
{
    // The columns come from the query for an empty code; reportPageFailures shows failed page
    // reads through ui().
    m_model = new QueryModel(m_db, GoodsFinder::prefixList({}).columns, this);
    reportPageFailures(*m_model, ui());
    m_grid = new ShopGrid(this);
    m_grid->view()->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setPickerLook();
    m_grid->setModel(m_model);
    const auto select = [this] {
        selectClicked();
    };
    // Enter chooses on the grid only.
    new DialogKeys(*m_grid->view(),
                   {{Qt::Key_Return, {}, 0, false, select}, {Qt::Key_Enter, {}, 0, false, select}});

    // A hidden button's keys still work: they belong to the window.
    const QString selectCaption = QStringLiteral("F8-Select");
    const QString exitCaption = QStringLiteral("F12-Exit");
    auto *keys = new DialogKeys(*this,
                                {{Qt::Key_F8, selectCaption, 0, false, select},
                                 {Qt::Key_F12, exitCaption, 0, false,
                                  [this] {
                                      exitClicked();
                                  }}},
                                KeyMatch::Exact);
    // The buttons are the ones DialogKeys made, looked up by the same caption strings, so captions
    // and lookups must stay equal.
    m_selectButton = keys->button(selectCaption);
    m_selectButton->setObjectName(QStringLiteral("btnSelect"));
    m_exitButton = keys->button(exitCaption);
    m_exitButton->setObjectName(QStringLiteral("btnExit"));
    m_exitButton->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_selectButton);
    buttons->addWidget(m_exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(460, 300);
    connect(m_grid->view(), &QTableView::doubleClicked, this, &TFrm_Select_YiMa::selectClicked);
}

void TFrm_Select_YiMa::showEvent(QShowEvent *event)
{
    TFrm_Base::showEvent(event);
    // m_loaded keeps later shows from rerunning the query.
    if (!m_loaded)
        load();
}

void TFrm_Select_YiMa::load()
{
    m_loaded = true;
    // A failed query is reported, but the window still opens, and the first row is made current
    // regardless.
    if (Status opened = m_model->setStatement(GoodsFinder::prefixList(ScanCode).statement); !opened)
        ui().message(opened.error(), {}, Ui::Icon::Critical);
    m_grid->setCurrentRow(0);
    m_grid->view()->setFocus();
}

QTableView *TFrm_Select_YiMa::grid() const
{
    return m_grid->view();
}

void TFrm_Select_YiMa::selectClicked()
{
    const int row = m_grid->currentRow();
    // An empty list or no current row (-1) still accepts, with an empty barcode.
    SelectedBarcode = row >= 0 && row < m_model->rowCount()
                          ? m_model->rawValue(row, QStringLiteral("barcode")).toString()
                          : QString();
    accept();
}

void TFrm_Select_YiMa::exitClicked()
{
    // Clears any barcode chosen before, so a rejected dialog carries none.
    SelectedBarcode.clear();
    reject();
}
