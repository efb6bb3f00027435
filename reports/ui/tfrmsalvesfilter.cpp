/*
 * Builds the find dialog of the sale-line viewer: three radio buttons choose the column, a line
 * edit takes the text, and Ok or Cancel close the dialog as accepted or rejected. find() reads the
 * buttons and the edit as they stand when it is called.
 */
#include "reports/ui/tfrmsalvesfilter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSalvesFilter::TfrmSalvesFilter(Ui &ui, QWidget *parent) : TFrm_Base(ui, parent)
{
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QVBoxLayout(this);
    auto *choices = new QHBoxLayout;
    m_barcode = new QRadioButton(QStringLiteral("Barcode"), this);
    m_barcode->setObjectName(QStringLiteral("rbnBarcode"));
    // Barcode starts checked, and the three buttons share this parent, so they are exclusive and
    // one of them stays checked.
    m_barcode->setChecked(true);
    m_name = new QRadioButton(QStringLiteral("Produces"), this);
    m_name->setObjectName(QStringLiteral("rbnProdName"));
    m_series = new QRadioButton(QStringLiteral("SaleNO"), this);
    m_series->setObjectName(QStringLiteral("rbnSeries"));
    choices->addWidget(m_barcode);
    choices->addWidget(m_name);
    choices->addWidget(m_series);
    layout->addLayout(choices);
    m_values = new QLineEdit(this);
    m_values->setObjectName(QStringLiteral("edtValues"));
    layout->addWidget(m_values);
    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // As the default button, Ok also accepts the dialog when Return is pressed in the edit.
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

SaleLineFind TfrmSalvesFilter::find() const
{
    SaleLineFind chosen;
    // Name is tested first, then sale number; any other state, the checked Barcode included, gives
    // the barcode column.
    chosen.column = m_name->isChecked()     ? SaleLineFind::Column::GoodsName
                    : m_series->isChecked() ? SaleLineFind::Column::SaleSeries
                                            : SaleLineFind::Column::Barcode;
    chosen.text = m_values->text();
    return chosen;
}
