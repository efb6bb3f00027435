/*
 * Edits the Access rows of one user through an AccessRights object held by value and opened on the
 * main connection; the grid only mirrors what it holds. Each action calls one AccessRights method,
 * hands the returned Status to report, and then redraws either the affected rows through
 * rowChanged or the whole list through refresh. m_refreshing is set while the dialog moves the
 * grid's current index itself, so currentRowChanged does not feed that move back into
 * setCurrentRow. The combo and the grid stay empty until LoadRights runs.
 */
#include "core/ui/tform_access.h"

#include "core/tdm.h"
#include "core/ui/heldlistmodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TForm_Access::TForm_Access(TDM &dm, Ui &ui, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_rights(dm.MainConn())
{
    setObjectName(QStringLiteral("Form_Access"));
    setWindowTitle(QStringLiteral("The distribution of permission"));
    // With the min/max buttons added, the maximized state set after buildUi can be undone by the
    // user.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    buildUi();
    setWindowState(windowState() | Qt::WindowMaximized);
    // The keys go to the rights of the user shown, with its current row, before any click.
    grid()->setFocus();
}

QTableView *TForm_Access::grid() const
{
    return m_grid->view();
}

void TForm_Access::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::StyledPanel);
    auto *topLayout = new QVBoxLayout(top);

    m_titleLabel = new QLabel(QStringLiteral("The distribution of permission"), top);
    m_titleLabel->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_titleLabel->setFont(titleFont);
    topLayout->addWidget(m_titleLabel);

    auto *buttons = new QHBoxLayout;
    m_saveButton = new QPushButton(QStringLiteral("F5-Save"), top);
    m_saveButton->setObjectName(QStringLiteral("btnSave"));
    m_exitButton = new QPushButton(QStringLiteral("F12-Exit"), top);
    m_exitButton->setObjectName(QStringLiteral("btnExit"));
    auto *userLabel = new QLabel(QStringLiteral("User:"), top);
    userLabel->setObjectName(QStringLiteral("lblUser"));
    m_userCombo = new QComboBox(top);
    m_userCombo->setObjectName(QStringLiteral("cbUser"));
    m_userCombo->setMinimumWidth(160);
    m_allSelectButton = new QPushButton(QStringLiteral("All Select"), top);
    m_allSelectButton->setObjectName(QStringLiteral("btnAllSelect"));
    m_allCancelButton = new QPushButton(QStringLiteral("All Cancel"), top);
    m_allCancelButton->setObjectName(QStringLiteral("btnAllCancel"));
    // The captions name keys, but only clicks act; Enter must not press any of them.
    for (QPushButton *button : {m_saveButton, m_exitButton, m_allSelectButton, m_allCancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_exitButton);
    buttons->addSpacing(24);
    buttons->addWidget(userLabel);
    buttons->addWidget(m_userCombo);
    buttons->addSpacing(24);
    buttons->addWidget(m_allSelectButton);
    buttons->addWidget(m_allCancelButton);
    buttons->addStretch();
    topLayout->addLayout(buttons);
    layout->addWidget(top);

    // The model takes its columns from AccessRights. Only the "control" column gets a check box,
    // and its ticks come back through checkToggled.
    m_model = new HeldListModel(AccessRights::columns(), this);
    m_model->setCheckable(QStringLiteral("control"));
    m_grid = new ShopGrid(this);
    m_grid->setPickerLook();
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);

    connect(m_saveButton, &QPushButton::clicked, this, &TForm_Access::saveClicked);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_allSelectButton, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(m_allCancelButton, &QPushButton::clicked, this, [this] { setAll(false); });
    // activated fires only on a user's choice. The setCurrentIndex call in fillUsers therefore
    // does not reload the rights.
    connect(m_userCombo, &QComboBox::activated, this, &TForm_Access::userChosen);
    connect(m_model, &HeldListModel::checkToggled, this,
            [this](int row, const QString &, bool on) { controlToggled(row, on); });
    // A change of the selection's current row is how leaving a row is detected.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current); });
}

void TForm_Access::LoadRights(const QString &userNo, bool isCashier)
{
    // The users are filled first so the combo can show userNo. A failed load is reported, but
    // refresh still shows whatever m_rights holds.
    fillUsers(userNo);
    report(m_rights.load(userNo, isCashier));
    refresh();
}

void TForm_Access::fillUsers(const QString &userNo)
{
    auto users = m_rights.users();
    // If the user list cannot be read, the combo keeps its previous items.
    if (!users) {
        report(Status::from(users));
        return;
    }
    m_userCombo->clear();
    for (const WorkerChoice &user : users.value())
        m_userCombo->addItem(user.UserName, user.workername);
    // The lookup is by workername data, not by the shown name. An unknown userNo gives -1 and
    // leaves the combo blank.
    m_userCombo->setCurrentIndex(m_userCombo->findData(userNo));
}

void TForm_Access::userChosen(int index)
{
    // A negative index means no item was chosen, so nothing is reloaded.
    if (index < 0)
        return;
    report(m_rights.showUser(m_userCombo->itemData(index).toString()));
    refresh();
}

void TForm_Access::currentRowChanged(const QModelIndex &current)
{
    // This skips index moves made by refresh or controlToggled, and invalid indexes such as the
    // one left after the model is cleared.
    if (m_refreshing || !current.isValid())
        return;
    // The row being left is read before the move, because afterwards currentRow() names the new
    // row.
    const int left = m_rights.currentRow();
    const Status moved = m_rights.setCurrentRow(current.row());
    // A failed write puts the stored value back into the row that was left.
    rowChanged(left);
    report(moved);
}

void TForm_Access::controlToggled(int row, bool on)
{
    // setControl may move the current row of m_rights, so both the row before and the toggled row
    // are redrawn. The grid's index is then moved to match, with m_refreshing set so that move is
    // not sent back.
    const int before = m_rights.currentRow();
    const Status edited = m_rights.setControl(row, on);
    rowChanged(before);
    rowChanged(row);
    if (grid()->currentIndex().row() != m_rights.currentRow()) {
        m_refreshing = true;
        // ValuesColumn is 3, the flag column in the enum.
        grid()->setCurrentIndex(m_model->index(m_rights.currentRow(), ValuesColumn));
        m_refreshing = false;
    }
    report(edited);
}

void TForm_Access::saveClicked()
{
    // post may change the row's values, so the row is taken first and redrawn with whatever post
    // left in it.
    const int row = m_rights.currentRow();
    const Status saved = m_rights.post();
    rowChanged(row);
    report(saved);
}

void TForm_Access::setAll(bool on)
{
    // setAllControl can change every row, so the whole list is reloaded rather than single rows.
    report(m_rights.setAllControl(on));
    refresh();
}

void TForm_Access::refresh()
{
    m_refreshing = true;
    m_model->setRows(m_rights.listRows());
    // A negative current row (no rows held) leaves the grid without a current index.
    if (m_rights.currentRow() >= 0)
        grid()->setCurrentIndex(m_model->index(m_rights.currentRow(), ValuesColumn));
    m_refreshing = false;
}

void TForm_Access::rowChanged(int row)
{
    // Out-of-range rows are ignored, for example -1 when no row was current before the move.
    if (row >= 0 && row < m_model->rowCount())
        m_model->setRow(row, m_rights.listRow(row));
}

void TForm_Access::report(const Status &status)
{
    // Successes are silent; only failures open a message box.
    if (!status)
        m_ui.message(status.error(), QString(), Ui::Icon::Critical);
}
