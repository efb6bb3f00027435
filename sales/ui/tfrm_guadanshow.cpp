/*
 * Shows the held bills in a picker grid and lets the cashier choose one, delete one or cancel. The
 * constructor builds the model over the held bills' database, but its statement first runs on the
 * first show, through load. load runs again after each delete, so the list drops the removed bill
 * and the cursor goes back to the top. Select and cancel both set ChosenBillNo before closing the
 * dialog: the current row's Danhao, or "0" when no row is current or on cancel. The keys, the
 * buttons and the double click all lead into the same three handlers.
 */
#include "sales/ui/tfrm_guadanshow.h"

#include "core/ui/fkeytable.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrm_GuadanShow::TFrm_GuadanShow(HeldBills &heldBills, Ui &ui, const QString &dateFormat,
                                 QWidget *parent)
    : TFrm_Base(ui, parent), m_heldBills(heldBills), m_list(HeldBills::heldList(dateFormat))
{
    setObjectName(QStringLiteral("Frm_GuadanShow"));
    setWindowTitle(m_list.caption);
    m_model = new QueryModel(heldBills.db(), m_list.columns, this);
    reportPageFailures(*m_model, ui);
    buildUi();
}

QTableView *TFrm_GuadanShow::grid() const
{
    return m_grid->view();
}

void TFrm_GuadanShow::buildUi()
{
    m_grid = new ShopGrid(this);
    m_grid->view()->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setPickerLook();
    m_grid->setModel(m_model);

    const auto select = [this] {
        selectClicked();
    };
    const auto cancel = [this] {
        cancelClicked();
    };
    const QString selectCaption = QStringLiteral("Select-Enter");
    const QString deleteCaption = QStringLiteral("Delete-F8");
    const QString cancelCaption = QStringLiteral("Cancel-F12");
    // Return and keypad Enter both select, and Escape cancels like F12; only the entries with
    // captions are fetched as buttons below.
    auto *keys = new DialogKeys(*this, {{Qt::Key_Return, selectCaption, 0, false, select},
                                        {Qt::Key_Enter, {}, 0, false, select},
                                        {Qt::Key_F8, deleteCaption, 0, false,
                                         [this] {
                                             deleteClicked();
                                         }},
                                        {Qt::Key_F12, cancelCaption, 0, false, cancel},
                                        {Qt::Key_Escape, {}, 0, false, cancel}});
    // The window sees the grid's keys first, so Enter chooses wherever the cursor is.
    keys->watch(*m_grid->view());
    // Fetches the button DialogKeys made for a caption, so each button and its key run the same
    // action.
    const auto placeButton = [keys](const char *name, const QString &caption) {
        QPushButton *button = keys->button(caption);
        button->setObjectName(QLatin1String(name));
        // The grid keeps the focus, so Enter always reaches the choice.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_selectButton = placeButton("btnSelect", selectCaption);
    m_deleteButton = placeButton("btnDelete", deleteCaption);
    m_cancelButton = placeButton("btnCancel", cancelCaption);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_selectButton);
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(480, 320);

    // A double click reaches the same handler as Enter, so both choose the row under the cursor.
    connect(m_grid->view(), &QTableView::doubleClicked, this, &TFrm_GuadanShow::selectClicked);
}

void TFrm_GuadanShow::showEvent(QShowEvent *event)
{
    TFrm_Base::showEvent(event);
    // The list loads on the first show only; a later show keeps the rows and the cursor as they
    // were.
    if (!m_loaded) {
        m_loaded = true;
        load();
    }
}

void TFrm_GuadanShow::load()
{
    // A failed statement is reported, and the cursor and focus are still set on whatever the model
    // holds.
    if (Status opened = m_model->setStatement(m_list.statement); !opened)
        ui().message(opened.error(), {}, Ui::Icon::Critical);
    // Every load, including the one after a delete, puts the cursor back on the first row.
    m_grid->setCurrentRow(0);
    m_grid->view()->setFocus();
}

QString TFrm_GuadanShow::currentNumber() const
{
    // Answers empty when no row is current (-1) or the cursor lies past the model's rows, as in an
    // empty list; callers take empty to mean no bill.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return {};
    return m_model->rawValue(row, QStringLiteral("Danhao")).toString();
}

void TFrm_GuadanShow::selectClicked()
{
    const QString number = currentNumber();
    // An empty number becomes "0", the value cancel also gives, so the caller sees no bill either
    // way.
    ChosenBillNo = number.isEmpty() ? QStringLiteral("0") : number;
    accept();
}

void TFrm_GuadanShow::cancelClicked()
{
    ChosenBillNo = QStringLiteral("0");
    reject();
}

void TFrm_GuadanShow::deleteClicked()
{
    const QString number = currentNumber();
    // Does nothing when no row is current or the cashier declines the question.
    if (number.isEmpty() || !AskConfirm(QStringLiteral("Are you sure want to delete?")))
        return;
    // A failed delete is shown as a warning, and the list is reloaded all the same.
    if (auto deleted = m_heldBills.deleteHeldBill(number); !deleted)
        ui().message(deleted.error(), {}, Ui::Icon::Warning);
    // Reloads so the list drops the deleted bill; the dialog stays open for another choice.
    load();
}
