#pragma once

// The returns window ("POS return"): a thin window over SaleReturns. Enter moves through the
// boxes in the order of a return; F5 saves one returned item, F12 closes. Each save is shown in
// the running journal.

#include "sales/salereturn.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct Session;
class TDM;
class Ui;

class TFrm_tuihuo : public QDialog
{
    Q_OBJECT

public:
    TFrm_tuihuo(TDM &dm, Ui &ui, const Session &session, QWidget *parent = nullptr);

    SaleReturns &returns() { return m_returns; }

    void lookUpBarcode();
    void CheckReturnMember();
    void save();

    QLineEdit *barcodeEdit() const { return m_barcodeEdit; }         // FlatEdit1
    QLineEdit *descriptionEdit() const { return m_descriptionEdit; } // DBEdit1
    QLineEdit *priceEdit() const { return m_priceEdit; }             // FlatEdit3
    QLineEdit *taxEdit() const { return m_taxEdit; }                 // fedtTax
    QLineEdit *quantityEdit() const { return m_quantityEdit; }       // FlatEdit2
    QComboBox *salespersonBox() const { return m_salespersonBox; }   // jsr
    QLineEdit *saleNumberEdit() const { return m_saleNumberEdit; }   // fedtSaleSeries
    QLineEdit *memberEdit() const { return m_memberEdit; }           // FlatEdit4
    QPushButton *checkButton() const { return m_checkButton; }       // Button1
    QListWidget *journal() const { return m_journal; }               // ListBox1
    QPushButton *saveButton() const { return m_saveButton; }         // FlatButton1
    QPushButton *exitButton() const { return m_exitButton; }         // FlatButton2

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    ReturnEntry entryOfBoxes() const;

    Ui &m_ui;
    SaleReturns m_returns;
    QLineEdit *m_barcodeEdit = nullptr;
    QLineEdit *m_descriptionEdit = nullptr;
    QLineEdit *m_priceEdit = nullptr;
    QLineEdit *m_taxEdit = nullptr;
    QLineEdit *m_quantityEdit = nullptr;
    QComboBox *m_salespersonBox = nullptr;
    QLineEdit *m_saleNumberEdit = nullptr;
    QLineEdit *m_memberEdit = nullptr;
    QCheckBox *m_memberCheckBox = nullptr;
    QPushButton *m_checkButton = nullptr;
    QListWidget *m_journal = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
