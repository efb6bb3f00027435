/*
 * Shows an item's barcode read-only beside an editable copy and hands both to
 * BarcodeChange::change on OK. Any failure is shown and the dialog rejects. It accepts only when
 * the outcome is Changed, so a caller reads newBarcode after Accepted.
 */
#include "backoffice/ui/tfrmbarcodemodify.h"

#include "backoffice/barcodechange.h"
#include "core/ui/ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBarcodeModify::TfrmBarcodeModify(Ui &ui, const QSqlDatabase &db, qlonglong itemId,
                                     const QString &oldBarcode, QWidget *parent)
    : TFrm_Base(ui, parent), m_ui(ui), m_db(db), m_itemId(itemId)
{
    setObjectName(QStringLiteral("frmBarcodeModify"));
    setWindowTitle(QStringLiteral("Change Barcode"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_oldEdit = new QLineEdit(oldBarcode, this);
    m_oldEdit->setReadOnly(true);
    m_newEdit = new QLineEdit(oldBarcode, this);
    m_newEdit->setMaxLength(50);
    form->addRow(QStringLiteral("Old Barcode"), m_oldEdit);
    form->addRow(QStringLiteral("New Barcode"), m_newEdit);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto *okButton = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The new code is what is typed or scanned first; it replaces the old one shown there.
    m_newEdit->setFocus();
    m_newEdit->selectAll();
}

// Leading and trailing spaces are dropped, so " 6901 " reads as "6901".
QString TfrmBarcodeModify::newBarcode() const
{
    return m_newEdit->text().trimmed();
}

void TfrmBarcodeModify::ok()
{
    // The old text comes from the read-only box, so it is always the code the dialog opened with.
    auto changed = BarcodeChange::change(m_db, m_itemId, m_oldEdit->text(), m_newEdit->text());
    if (!changed.ok()) {
        m_ui.message(changed.error(), {}, Ui::Icon::Warning);
        reject();
        return;
    }
    // Every outcome other than Changed ends as a reject with no message from this dialog.
    if (changed.value() == BarcodeChange::Outcome::Changed)
        accept();
    else
        reject();
}
