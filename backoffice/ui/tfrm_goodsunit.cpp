/*
 * The package unit list and its record editor. `TFrm_GoodsUnit` lists units and opens
 * `TFrm_UnitManagerEdit` to add or change one, rereading the list only when the editor reports a
 * stored record. In Pick mode a double-click or Enter on a row records its `UnitName` and accepts.
 * The editor proposes the next number for a new unit and saves through `Units::save`. After a save
 * it closes when modifying, or clears itself for another unit when adding.
 */
#include "backoffice/ui/tfrm_goodsunit.h"

#include "backoffice/units.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrm_GoodsUnit::TFrm_GoodsUnit(Ui &ui, const QSqlDatabase &db, const QString &loginUser, Mode mode,
                               QWidget *parent)
    : TListWindow(ui, db, loginUser, Units::list(), parent), m_mode(mode)
{
    setObjectName(QStringLiteral("Frm_GoodsUnit"));
    // The main window asked for the right before opening the list; the picker did not.
    const int right = mode == Mode::Pick ? unitRight : 0;
    setCommands({{Qt::Key_F2, QStringLiteral("F2-New"), right, false,
                  [this] {
                      newUnit();
                  }},
                 {Qt::Key_F3, QStringLiteral("F3-Modify"), right, true,
                  [this] {
                      modifyUnit();
                  }},
                 {Qt::Key_F4, QStringLiteral("F4-Delete"), right, true,
                  [this] {
                      deleteUnit();
                  }},
                 {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false, [this] {
                      reject();
                  }}});
    connect(grid()->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { pickRow(index.row()); });
    // Enter on a row chooses it as a double click does.
    connect(grid()->view(), &QTableView::activated, this, [this](const QModelIndex &index) {
        // A double click that already chose the row has closed the window.
        if (isVisible())
            pickRow(index.row());
    });
}

bool TFrm_GoodsUnit::openList()
{
    // Only forwards to the base list opening.
    return TListWindow::openList();
}

void TFrm_GoodsUnit::pickRow(int row)
{
    // Manage mode ignores picks, as does row -1 (no row).
    if (m_mode != Mode::Pick || row < 0)
        return;
    // The name is stored before `accept()`, so a caller can read `pickedName()` once the dialog
    // has returned.
    m_picked = model()->rawValue(row, QStringLiteral("UnitName")).toString();
    accept();
}

void TFrm_GoodsUnit::reread()
{
    if (Status refreshed = model()->refresh(); !refreshed)
        showFailure(refreshed.error());
}

void TFrm_GoodsUnit::newUnit()
{
    // No number puts the editor in New mode, where it can store several units in one run;
    // `storedCount` decides whether the list is reread.
    TFrm_UnitManagerEdit editor(ui(), db(), std::nullopt, {}, this);
    ui().runModal(editor);
    if (editor.storedCount() > 0)
        reread();
}

void TFrm_GoodsUnit::modifyUnit()
{
    const int row = grid()->currentRow();
    if (row < 0)
        return;
    const QVariantMap values = model()->rowValues(row);
    // The row's number and name seed the editor. Passing the number puts it in modify mode, where
    // one successful save closes it.
    TFrm_UnitManagerEdit editor(ui(), db(), values.value(QStringLiteral("UnitNO")).toInt(),
                                values.value(QStringLiteral("UnitName")).toString(), this);
    ui().runModal(editor);
    if (editor.storedCount() > 0)
        reread();
}

void TFrm_GoodsUnit::deleteUnit()
{
    const int row = grid()->currentRow();
    // No current row, or a declined confirmation, deletes nothing.
    if (row < 0 || !ui().confirm(Units::deleteQuestion(), QStringLiteral("Waring!")))
        return;
    const int number = model()->rawValue(row, QStringLiteral("UnitNO")).toInt();
    // On failure the list is left as shown, not reread.
    if (Status removed = Units::remove(db(), number); !removed) {
        showFailure(removed.error());
        return;
    }
    reread();
}

TFrm_UnitManagerEdit::TFrm_UnitManagerEdit(Ui &ui, const QSqlDatabase &db,
                                           std::optional<int> originalNo, const QString &name,
                                           QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db), m_originalNo(originalNo)
{
    setObjectName(QStringLiteral("Frm_UnitManagerEdit"));
    setWindowTitle(originalNo ? QStringLiteral("Modify") : QStringLiteral("New"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(QStringLiteral("edtUnitNo"));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("edtUnitName"));
    form->addRow(QStringLiteral("NO"), m_numberEdit);
    form->addRow(QStringLiteral("Unit"), m_nameEdit);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_closeButton = new QPushButton(QStringLiteral("&Close"), this);
    m_okButton->setAutoDefault(false);
    m_closeButton->setAutoDefault(false);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_closeButton);
    connect(m_okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    m_numberEdit->installEventFilter(this);
    m_nameEdit->installEventFilter(this);
    // A stored name longer than a unit may be is shown whole, to be shortened before it is saved.
    m_nameEdit->setMaxLength(qMax(Units::nameSize(), int(name.size())));
    if (originalNo) {
        m_numberEdit->setText(QString::number(*originalNo));
        m_nameEdit->setText(name);
    } else {
        proposeNext();
    }
}

void TFrm_UnitManagerEdit::proposeNext()
{
    auto next = Units::nextNumber(m_db);
    if (!next.ok()) {
        m_ui.message(next.error(), {}, Ui::Icon::Warning);
        return;
    }
    m_numberEdit->setText(QString::number(next.value()));
}

bool TFrm_UnitManagerEdit::ok()
{
    // The typed texts go to `Units::save` unchecked, with `m_originalNo` telling it which record
    // is being changed; a refusal shows its message and keeps the dialog open.
    Status saved = Units::save(m_db, m_numberEdit->text(), m_nameEdit->text(), m_originalNo);
    if (!saved) {
        m_ui.message(saved.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // The count is raised before the modify branch closes the dialog, so the list sees the save
    // either way.
    ++m_stored;
    m_ui.message(Units::savedText());
    if (m_originalNo) {
        accept();
        return true;
    }
    // New mode stays open for the next unit: the name is cleared and a fresh number proposed.
    m_nameEdit->clear();
    proposeNext();
    m_nameEdit->setFocus();
    return true;
}

bool TFrm_UnitManagerEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter in the number field moves to the name, and Enter in the name saves. The key is
        // consumed in both cases, so the dialog's own Enter handling never sees it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_numberEdit)
                m_nameEdit->setFocus();
            else if (watched == m_nameEdit)
                ok();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
