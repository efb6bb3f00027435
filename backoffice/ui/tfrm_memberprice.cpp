/*
 * Shows member prices as an editable list in three modes picked by a button row; the mode chooses
 * the statement listed, the price column title and what the editor and import work on. Rows are
 * typed in an EditGrid over an EditGridModel that wraps the list's model and hands posting to a
 * MemberPriceEditor, and each post reopens the list on the posted row. Changing mode, purging
 * expired rows, storing and closing first post the row being typed and stop when that post is
 * refused; deleting drops it instead.
 */
#include "backoffice/ui/tfrm_memberprice.h"

#include "core/dateformats.h"
#include "core/goods/goodslookup.h"
#include "core/rights.h"
#include "core/ui/busyguard.h"
#include "core/ui/editgrid.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"
#include "core/ui/workprogress.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexed by mode minus one: mode 2 gets index 1, "Canceled Promotion".
const char *const kModeCaptions[] = {"Promotion Groups", "Canceled Promotion", "Promotion"};

} // namespace

Tfrm_MemberPrice::Tfrm_MemberPrice(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                   QWidget *parent)
    : TListWindow(ui, db, loginUser, MemberPrices::list(), parent)
{
    setObjectName(QStringLiteral("frm_MemberPrice"));
    setWindowState(Qt::WindowMaximized);
    // The F3 and F7 entries are buttonOnly, so only their buttons start them.
    setCommands({{FKeyCommand::buttonOnly, QStringLiteral("F3-Del TimeOut"),
                  Right::MemberPriceDelete, false,
                  [this] {
                      deleteExpired();
                  }},
                 {Qt::Key_F4, QStringLiteral("F4-Delete"), Right::MemberPriceDelete, true,
                  [this] {
                      deletePrice();
                  }},
                 {Qt::Key_F5, QStringLiteral("F5-Save"), 0, false,
                  [this] {
                      savePrice();
                  }},
                 {Qt::Key_F6, QStringLiteral("F6-Find Barcode"), 0, false,
                  [this] {
                      findBarcode();
                  }},
                 {FKeyCommand::buttonOnly, QStringLiteral("F7-ImPortExcel"), 0, false,
                  [this] {
                      importPrices();
                  }},
                 {Qt::Key_F8, QStringLiteral("F8-ExportExcel"), Right::ListExport, true,
                  [this] {
                      exportGrid();
                  }},
                 {Qt::Key_Insert, QStringLiteral("Ins-New"), Right::MemberPriceAdd, false,
                  [this] {
                      newPrice();
                  }},
                 {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false, [this] {
                      reject();
                  }}});
    auto *modes = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    // The button ids are the mode numbers 1 to 3, which idClicked passes to setPriceMode and
    // m_modes->button looks up.
    for (int mode = 1; mode <= 3; ++mode) {
        auto *button = new QPushButton(QString::fromLatin1(kModeCaptions[mode - 1]), this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        m_modes->addButton(button, mode);
        modes->addWidget(button);
    }
    modes->addStretch();
    topLayout()->addLayout(modes);
    // Mode 1 is checked to match the m_mode of 1 that openWindow sets.
    m_modes->button(1)->setChecked(true);
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int mode) { setPriceMode(mode); });
    m_dateFormat = DateFormats::fromLocale().ShortDateFmt;
    // Built with the mode held now; setPriceMode passes each later mode to it through setMode.
    m_editor = std::make_unique<MemberPriceEditor>(db, m_mode);
    // When a price overlaps others the editor asks here, and the user's answer is returned to it.
    m_editor->setOverlapConfirm([this](const MemberPrice &price, const QList<MemberPrice> &others) {
        return this->ui().confirm(MemberPrices::overlapQuestion(price, others),
                                  QStringLiteral("Warning"));
    });
    // Field names come from the list's columns in their order, so the edit model's columns line up
    // with the list's.
    QStringList fields;
    for (const GridColumn &c : list().columns)
        fields << c.field;
    m_editModel = new EditGridModel(
        model(), fields, [this](int row) { return model()->rowValues(row); }, this);
    m_editModel->setEditor(m_editor.get());
    // Cells shown read-only are formatted by the list's own column at that index.
    m_editModel->setReadOnlyText([this](int column, const QVariant &value) {
        return model()->columns().value(column).text(value);
    });
    m_editModel->setColumn(
        {QStringLiteral("Barcode"), CellKind::Text, QStringLiteral("Barcode"), {}, {}, false, 100});
    m_editModel->setColumn({QStringLiteral("Tprice"), CellKind::Money});
    // Both date columns are edited in the locale's short date format read above.
    m_editModel->setColumn(
        {QStringLiteral("BeginDate"), CellKind::Date, QStringLiteral("Start Date"), m_dateFormat});
    m_editModel->setColumn(
        {QStringLiteral("EndDate"), CellKind::Date, QStringLiteral("End Date"), m_dateFormat});
    m_editModel->setColumn(
        {QStringLiteral("Ctmemo"), CellKind::Text, QStringLiteral("Comments"), {}, {}, false, 100});
    grid()->setShownModel(m_editModel);
    m_grid = new EditGrid(ui, grid()->view(), m_editModel, this);
    // Inserting a row needs MemberPriceAdd; every other row action needs MemberPriceEdit, checked
    // for the login user.
    m_grid->setRowGuard([this](EditGrid::RowAction action, int) {
        return AllowedOrSay(this->ui(), this->db(), this->loginUser(),
                            action == EditGrid::RowAction::Insert ? Right::MemberPriceAdd
                                                                  : Right::MemberPriceEdit);
    });
    m_grid->setEnterHandler([this](int, const QString &field) {
        if (field == QLatin1String("Barcode")) {
            showItem();
            // The cursor stops on the item's retail price, shown for the price typed next: a key
            // typed there goes on to the price cell.
            return EditGrid::EnterStep{EditGrid::EnterStep::Kind::Column,
                                       QStringLiteral("SalePrice")};
        }
        // Enter on the end date starts a new row; any other field takes the grid's default step.
        if (field == QLatin1String("EndDate"))
            return EditGrid::EnterStep{EditGrid::EnterStep::Kind::NewRow};
        return EditGrid::EnterStep{};
    });
    // A barcode changed without Enter also refills the item cells.
    connect(m_editModel, &EditGridModel::cellChanged, this, [this](const QString &field) {
        if (field == QLatin1String("Barcode"))
            showItem();
    });
    // After each post the list is read again and the cursor placed on the posted row's Auid.
    connect(m_grid, &EditGrid::posted, this, [this](qlonglong auid, bool) { reopen(auid); });
}

bool Tfrm_MemberPrice::openWindow()
{
    // Each opening starts in mode 1.
    m_mode = 1;
    return openList();
}

Tfrm_MemberPrice::~Tfrm_MemberPrice()
{
    // The grid and its model go before the editor they reach.
    delete m_grid;
    m_grid = nullptr;
    // m_editor, a member, is destroyed when this body ends, before the QObject base deletes
    // m_editModel as a child, so the model must not keep the pointer.
    m_editModel->setEditor(nullptr);
}

void Tfrm_MemberPrice::setPriceMode(int mode)
{
    // The row being typed belongs to the mode it was begun in.
    if (!m_grid->post()) {
        // A refused post checks the old mode's button again, undoing the exclusive group's move:
        // in mode 1, clicking mode 3 with an invalid row leaves button 1 checked and m_mode at 1.
        if (QAbstractButton *button = m_modes->button(m_mode))
            button->setChecked(true);
        return;
    }
    m_mode = mode;
    m_editor->setMode(mode);
    if (QAbstractButton *button = m_modes->button(mode))
        button->setChecked(true);
    // The price column's title follows the mode.
    model()->setColumnTitle(QStringLiteral("Tprice"), MemberPrices::priceTitle(mode));
    reopen();
}

void Tfrm_MemberPrice::reopen(qlonglong current)
{
    // A failed statement is shown and no row is selected.
    if (Status opened = model()->setStatement(MemberPrices::listStatement(m_mode)); !opened) {
        showFailure(opened.error());
        return;
    }
    // A current of 0 names no row, so the cursor stays where the reload put it.
    if (current == 0)
        return;
    // A linear search on Auid; if the row is not in the new list the cursor is left as it is.
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (model()->rawValue(row, QStringLiteral("Auid")).toLongLong() == current) {
            grid()->setCurrentRow(row);
            return;
        }
    }
}

void Tfrm_MemberPrice::showItem()
{
    // The catalogue's columns beside a typed barcode, as the list shows them for stored rows.
    const QString barcode = m_editModel->value(QStringLiteral("Barcode")).toString();
    GoodsLookup lookup(db());
    auto found = lookup.findByBarcode(barcode);
    // Known only when the lookup succeeded and found an item; a failed lookup or unknown barcode
    // blanks all four cells.
    const bool known = found.ok() && found.value().has_value();
    const GoodsItem item = known ? *found.value() : GoodsItem();
    m_editModel->setValue(QStringLiteral("ProductName"), known ? item.goodsname : QString());
    m_editModel->setValue(QStringLiteral("Unit"), known ? item.unit : QString());
    m_editModel->setValue(QStringLiteral("InPrice"), known ? item.INprice : QVariant());
    // The retail price is shown as text with two decimals.
    m_editModel->setValue(QStringLiteral("SalePrice"),
                          known ? QVariant(item.price.toString(2)) : QVariant());
}

void Tfrm_MemberPrice::newPrice()
{
    m_grid->appendRow();
}

bool Tfrm_MemberPrice::savePrice()
{
    return m_grid->post();
}

bool Tfrm_MemberPrice::store(const MemberPrice &price)
{
    if (!m_grid->post())
        return false;
    QVariantMap values = MemberPriceEditor::valuesOf(price);
    // An Auid of 0 inserts a new row; any other Auid edits that row.
    Status started = price.Auid == 0 ? m_editor->insert(values) : m_editor->edit(values);
    if (!started.ok()) {
        ui().message(started.error(), {}, Ui::Icon::Warning);
        return false;
    }
    auto saved = m_editor->post();
    if (!saved.ok()) {
        // The editor is cancelled so it holds no half-posted row; a Cancelled failure stays silent
        // and any other warns.
        m_editor->cancel();
        if (saved.kind() != ErrorKind::Cancelled)
            ui().message(saved.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // Reopened on the id the post returned, so the stored row becomes current.
    reopen(saved.value());
    return true;
}

void Tfrm_MemberPrice::done(int result)
{
    // What is typed is stored however the window closes; a refused row keeps it open.
    if (m_grid && !m_grid->post() && m_editModel->isEditing())
        return;
    TListWindow::done(result);
}

void Tfrm_MemberPrice::deleteExpired()
{
    if (!m_grid->post())
        return;
    if (!ui().confirm(MemberPrices::deleteQuestion(), QStringLiteral("Warning")))
        return;
    // Expiry is judged against today's date; a failed purge is shown but the list is still read
    // again.
    auto purged = MemberPrices::purgeExpired(db(), QDate::currentDate());
    if (!purged.ok())
        showFailure(purged.error());
    reopen();
}

void Tfrm_MemberPrice::deletePrice()
{
    // A row being inserted is only discarded, with no question and no database call.
    if (m_editModel->isInserting()) {
        m_grid->cancel();
        return;
    }
    // Any pending edit is dropped before the question; a row below 0 means no current row, so
    // nothing is deleted.
    m_grid->cancel();
    const int row = grid()->currentRow();
    if (row < 0 || !ui().confirm(MemberPrices::deleteQuestion(), QStringLiteral("Warning")))
        return;
    if (Status removed =
            MemberPrices::remove(db(), model()->rawValue(row, QStringLiteral("Auid")).toLongLong());
        !removed) {
        showFailure(removed.error());
        return;
    }
    reopen();
}

void Tfrm_MemberPrice::findBarcode()
{
    findByPrompt(QStringLiteral("Find Barcode"), QStringLiteral("Input your barcode"),
                 QStringLiteral("Barcode"), QStringLiteral("Not found"));
}

void Tfrm_MemberPrice::importPrices()
{
    const QString file = ui().openFileName(QStringLiteral("F7-ImPortExcel"),
                                           QStringLiteral("Microsoft Excel (*.xlsx)"));
    if (file.isEmpty())
        return;
    // The busy guard and progress window live only inside this lambda, so they end before any
    // message below is shown.
    const Result<ImportCount> count = [&] {
        BusyGuard busy;
        WorkProgress progress(QStringLiteral("Importing..."), this);
        // Rows are imported into the mode shown now.
        return MemberPrices::importWorkbook(db(), loginUser(), file, m_mode, progress.callback());
    }();
    if (!count.ok()) {
        // The import's own refusals read as they are; anything else is an error of the import.
        const bool own = count.kind() == ErrorKind::Refused;
        ui().message(own ? count.error() : QStringLiteral("Error ") + count.error());
        return;
    }
    ui().message(MemberPrices::importedText(count.value()));
    // A failed rename is reported in its own message after the count, and the list is still read
    // again.
    if (!count.value().renamed)
        ui().message(MemberPrices::renameFailedText());
    reopen();
}
