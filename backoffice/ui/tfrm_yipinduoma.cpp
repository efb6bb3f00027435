#include "backoffice/ui/tfrm_yipinduoma.h"

#include "backoffice/itemeditor.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrm_YiPinDuoMa::TFrm_YiPinDuoMa(Ui &ui, const QSqlDatabase &db, qlonglong itemId, QWidget *parent)
    : TFrm_Base(ui, parent), m_ui(ui), m_db(db), m_itemId(itemId)
{
    setObjectName(QStringLiteral("Frm_YiPinDuoMa"));
    setWindowTitle(QStringLiteral("A produce to more barcode"));
    auto *layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("DBGridEh1"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Barcode"), QStringLiteral("Unit"),
                                        QStringLiteral("ChangeRate"),
                                        QStringLiteral("Retail Price")});
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    const auto button = [this, buttons](const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("&New")), &QPushButton::clicked, this, [this] { newRow(); });
    connect(button(QStringLiteral("&Modify")), &QPushButton::clicked, this, [this] {
        if (m_table->currentItem())
            m_table->editItem(m_table->currentItem());
    });
    connect(button(QStringLiteral("&Save")), &QPushButton::clicked, this, [this] { saveRows(); });
    connect(button(QStringLiteral("&Delete")), &QPushButton::clicked, this,
            [this] { deleteRow(); });
    connect(button(QStringLiteral("&Close")), &QPushButton::clicked, this, &QDialog::reject);

    auto stored = ExtraBarcodes::of(m_db, m_itemId);
    if (!stored.ok()) {
        m_ui.message(stored.error(), {}, Ui::Icon::Warning);
        return;
    }
    for (const ExtraBarcode &row : stored.value()) {
        const int at = m_table->rowCount();
        m_table->insertRow(at);
        m_table->setItem(at, BarcodeColumn, new QTableWidgetItem(row.Barcode));
        m_table->setItem(at, UnitColumn, new QTableWidgetItem(row.Danwei));
        m_table->setItem(at, RateColumn, new QTableWidgetItem(row.huanSuan));
        m_table->setItem(at, PriceColumn, new QTableWidgetItem(row.xiaojia));
    }
}

QList<ExtraBarcode> TFrm_YiPinDuoMa::rows() const
{
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem *item = m_table->item(row, column);
        return item ? item->text() : QString();
    };
    QList<ExtraBarcode> out;
    for (int row = 0; row < m_table->rowCount(); ++row)
        out.append({cell(row, BarcodeColumn), cell(row, UnitColumn), cell(row, RateColumn),
                    cell(row, PriceColumn)});
    return out;
}

void TFrm_YiPinDuoMa::newRow()
{
    const int at = m_table->rowCount();
    m_table->insertRow(at);
    m_table->setCurrentCell(at, BarcodeColumn);
}

bool TFrm_YiPinDuoMa::saveRows()
{
    if (Status stored = ExtraBarcodes::store(m_db, m_itemId, rows()); !stored) {
        m_ui.message(stored.error(), {}, Ui::Icon::Warning);
        return false;
    }
    return true;
}

void TFrm_YiPinDuoMa::deleteRow()
{
    const int row = m_table->currentRow();
    if (row < 0 || !AskConfirm(QStringLiteral("Are you sure want to delete?")))
        return;
    m_table->removeRow(row);
    saveRows();
}

void TFrm_YiPinDuoMa::enterCell()
{
    const int row = m_table->currentRow();
    const int column = m_table->currentColumn();
    if (row < 0)
        return;
    if (column == UnitColumn) {
        QTableWidgetItem *item = m_table->item(row, column);
        if (item)
            item->setText(ItemEditor::unitNameOf(m_db, item->text()));
    }
    if (column < PriceColumn) {
        m_table->setCurrentCell(row, column + 1);
        return;
    }
    if (row + 1 == m_table->rowCount())
        m_table->insertRow(row + 1);
    m_table->setCurrentCell(row + 1, BarcodeColumn);
}

bool TFrm_YiPinDuoMa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enterCell();
            return true;
        }
    }
    return TFrm_Base::eventFilter(watched, event);
}
