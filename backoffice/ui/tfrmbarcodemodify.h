#pragma once

// "Change Barcode": gives an item a new barcode across every table; ends with OK only when the
// change was carried out.

#include "core/ui/tfrm_base.h"

#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

class TfrmBarcodeModify : public TFrm_Base
{
    Q_OBJECT

public:
    TfrmBarcodeModify(Ui &ui, const QSqlDatabase &db, qlonglong itemId, const QString &oldBarcode,
                      QWidget *parent = nullptr);

    QLineEdit *oldEdit() const { return m_oldEdit; }
    QLineEdit *newEdit() const { return m_newEdit; }
    QString newBarcode() const;
    void ok();

private:
    Ui &m_ui;
    QSqlDatabase m_db;
    qlonglong m_itemId;
    QLineEdit *m_oldEdit = nullptr;
    QLineEdit *m_newEdit = nullptr;
};
