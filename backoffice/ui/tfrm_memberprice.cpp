#include "backoffice/ui/tfrm_memberprice.h"

#include "core/rights.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

GridColumn column(const char *field, const char *title, const char *format = "", int width = 0)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromLatin1(title);
    c.format = QString::fromLatin1(format);
    c.width = width;
    return c;
}

const char *const kModeCaptions[] = {"Promotion Groups", "Canceled Promotion", "Promotion"};

} // namespace

Tfrm_MemberPrice::Tfrm_MemberPrice(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                   QWidget *parent)
    : TListWindow(ui, db, loginUser, priceColumns(), parent)
{
    setObjectName(QStringLiteral("frm_MemberPrice"));
    setWindowTitle(QStringLiteral("Member Price and Other Price"));
    setWindowState(Qt::WindowMaximized);
    setCommands({{0, QStringLiteral("F3-Del TimeOut"), 20703, false,
                  [this] {
                      deleteExpired();
                  }},
                 {Qt::Key_F4, QStringLiteral("F4-Delete"), 20703, true,
                  [this] {
                      deletePrice();
                  }},
                 {Qt::Key_F5, QStringLiteral("F5-Save"), 0, false,
                  [this] {
                      reopen();
                  }},
                 {Qt::Key_F6, QStringLiteral("F6-Find Barcode"), 0, false,
                  [this] {
                      findBarcode();
                  }},
                 {0, QStringLiteral("F7-ImPortExcel"), 0, false,
                  [this] {
                      importPrices();
                  }},
                 {Qt::Key_F8, QStringLiteral("F8-ExportExcel"), 10902, true,
                  [this] {
                      exportGrid();
                  }},
                 {Qt::Key_Insert, QStringLiteral("Ins-New"), 20701, false,
                  [this] {
                      newPrice();
                  }},
                 {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false, [this] {
                      reject();
                  }}});
    auto *modes = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    for (int mode = 1; mode <= 3; ++mode) {
        auto *button = new QPushButton(QString::fromLatin1(kModeCaptions[mode - 1]), this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        m_modes->addButton(button, mode);
        modes->addWidget(button);
    }
    modes->addStretch();
    topLayout()->addLayout(modes);
    m_modes->button(1)->setChecked(true);
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int mode) { setPriceMode(mode); });
    connect(grid()->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { editPrice(index.row()); });
    // Until a mode is chosen the price column keeps the title it opens with.
    model()->setColumnTitle(QStringLiteral("Tprice"), QStringLiteral("Mprice"));
}

GridColumns Tfrm_MemberPrice::priceColumns()
{
    return {column("Barcode", "Barcode", "", 130),
            column("ProductName", "Description", "", 200),
            column("Unit", "Unit", "", 60),
            column("InPrice", "Cost price", "0.00"),
            column("SalePrice", "Retail Price", "0.00"),
            column("Tprice", "MPrice", "0.00"),
            column("BeginDate", "Start Date", "", 90),
            column("EndDate", "End Date", "", 90),
            column("Ctmemo", "Comments", "", 200)};
}

QPushButton *Tfrm_MemberPrice::modeButton(int mode) const
{
    return qobject_cast<QPushButton *>(m_modes->button(mode));
}

bool Tfrm_MemberPrice::openWindow()
{
    auto cost = CheckRight(db(), loginUser(), 20303, QStringLiteral("C"));
    model()->setColumnMasked(QStringLiteral("InPrice"), !cost.valueOr(false));
    m_mode = 1;
    return open(MemberPrices::listStatement(m_mode));
}

void Tfrm_MemberPrice::setPriceMode(int mode)
{
    m_mode = mode;
    if (QAbstractButton *button = m_modes->button(mode))
        button->setChecked(true);
    model()->setColumnTitle(QStringLiteral("Tprice"), MemberPrices::priceTitle(mode));
    reopen();
}

void Tfrm_MemberPrice::reopen()
{
    if (Status opened = model()->setStatement(MemberPrices::listStatement(m_mode)); !opened)
        showFailure(opened.error());
}

void Tfrm_MemberPrice::newPrice()
{
    MemberPrice fresh;
    fresh.BeginDate = QDate::currentDate();
    fresh.EndDate = QDate::currentDate();
    TFrm_MemberPriceEdit editor(fresh, MemberPrices::priceTitle(m_mode), this);
    while (ui().runModal(editor) == QDialog::Accepted) {
        if (store(editor.entered()))
            return;
    }
}

void Tfrm_MemberPrice::editPrice(int row)
{
    if (row < 0 || !AllowedOrSay(ui(), db(), loginUser(), 20702))
        return;
    const QVariantMap v = model()->rowValues(row);
    MemberPrice price;
    price.Auid = v.value(QStringLiteral("auid")).toLongLong();
    price.Barcode = v.value(QStringLiteral("barcode")).toString();
    price.Tprice = Money::fromVariant(v.value(QStringLiteral("tprice")));
    price.TypePrice = m_mode;
    price.BeginDate = readDate(v.value(QStringLiteral("begindate")));
    price.EndDate = readDate(v.value(QStringLiteral("enddate")));
    price.Ctmemo = v.value(QStringLiteral("ctmemo")).toString();
    TFrm_MemberPriceEdit editor(price, MemberPrices::priceTitle(m_mode), this);
    while (ui().runModal(editor) == QDialog::Accepted) {
        if (store(editor.entered()))
            return;
    }
}

bool Tfrm_MemberPrice::store(const MemberPrice &price)
{
    auto others = MemberPrices::overlapping(db(), price, m_mode);
    if (!others.ok()) {
        showFailure(others.error());
        return false;
    }
    if (!others.value().isEmpty() &&
        !ui().confirm(MemberPrices::overlapQuestion(price, others.value()),
                      QStringLiteral("Warning")))
        return false;
    auto saved = MemberPrices::save(db(), price, m_mode);
    if (!saved.ok()) {
        ui().message(saved.error(), {}, Ui::Icon::Warning);
        return false;
    }
    reopen();
    return true;
}

void Tfrm_MemberPrice::deleteExpired()
{
    if (!ui().confirm(MemberPrices::deleteQuestion(), QStringLiteral("Warning")))
        return;
    auto purged = MemberPrices::purgeExpired(db(), QDate::currentDate());
    if (!purged.ok())
        showFailure(purged.error());
    reopen();
}

void Tfrm_MemberPrice::deletePrice()
{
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
    Result<ImportCount> count = fail(QString());
    {
        BusyGuard busy;
        count = MemberPrices::importWorkbook(db(), loginUser(), file, m_mode);
    }
    if (!count.ok()) {
        const QString error = count.error();
        const bool own = error == MemberPrices::usedBeforeText() ||
                         error == MemberPrices::badHeaderText() || error == permissionDeniedText();
        ui().message(own ? error : QStringLiteral("Error ") + error);
        return;
    }
    ui().message(MemberPrices::importedText(count.value()));
    if (!count.value().renamed)
        ui().message(MemberPrices::renameFailedText());
    reopen();
}

TFrm_MemberPriceEdit::TFrm_MemberPriceEdit(const MemberPrice &price, const QString &priceTitle,
                                           QWidget *parent)
    : QDialog(parent), m_price(price)
{
    setObjectName(QStringLiteral("Frm_MemberPriceEdit"));
    setWindowTitle(price.Auid == 0 ? QStringLiteral("New") : QStringLiteral("Modify"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_barcodeEdit = new QLineEdit(price.Barcode, this);
    m_barcodeEdit->setMaxLength(100);
    m_priceEdit =
        new QLineEdit(price.Tprice.isValid() ? price.Tprice.toShortest() : QString(), this);
    m_beginEdit = new DateBox(nullptr, this);
    m_endEdit = new DateBox(nullptr, this);
    m_beginEdit->setDate(price.BeginDate.isValid() ? price.BeginDate : QDate::currentDate());
    m_endEdit->setDate(price.EndDate.isValid() ? price.EndDate : QDate::currentDate());
    m_memoEdit = new QLineEdit(price.Ctmemo, this);
    m_memoEdit->setMaxLength(100);
    form->addRow(QStringLiteral("Barcode"), m_barcodeEdit);
    form->addRow(priceTitle, m_priceEdit);
    form->addRow(QStringLiteral("Start Date"), m_beginEdit);
    form->addRow(QStringLiteral("End Date"), m_endEdit);
    form->addRow(QStringLiteral("Comments"), m_memoEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // A date still being typed is read before the dialog hands its values back.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_beginEdit->commit() && m_endEdit->commit())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

MemberPrice TFrm_MemberPriceEdit::entered() const
{
    MemberPrice p = m_price;
    p.Barcode = m_barcodeEdit->text();
    p.Tprice = Money::parse(m_priceEdit->text().trimmed()).value_or(Money::invalid());
    p.BeginDate = m_beginEdit->date();
    p.EndDate = m_endEdit->date();
    p.Ctmemo = m_memoEdit->text();
    return p;
}
