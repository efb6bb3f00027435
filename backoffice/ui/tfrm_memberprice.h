#pragma once

// Member, abatement and special prices ("Member Price and Other Price"): one list per kind, a
// row editor, the purge of expired rows and the import of a workbook.

#include "backoffice/memberprices.h"
#include "core/ui/tlistwindow.h"

#include <QDialog>

class QButtonGroup;
class DateBox;
class QLineEdit;
class QPushButton;

class Tfrm_MemberPrice : public TListWindow
{
    Q_OBJECT

public:
    Tfrm_MemberPrice(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                     QWidget *parent = nullptr);

    static GridColumns priceColumns();
    bool openWindow();
    int priceMode() const { return m_mode; }
    void setPriceMode(int mode);
    QPushButton *modeButton(int mode) const;

    void newPrice();
    void editPrice(int row);
    // Stores an edited row; a row whose days meet another of its barcode and kind asks first.
    bool store(const MemberPrice &price);
    void deleteExpired();
    void deletePrice();
    void findBarcode();
    void importPrices();

private:
    void reopen();

    int m_mode = 1;
    QButtonGroup *m_modes = nullptr;
};

class TFrm_MemberPriceEdit : public QDialog
{
    Q_OBJECT

public:
    TFrm_MemberPriceEdit(const MemberPrice &price, const QString &priceTitle,
                         QWidget *parent = nullptr);

    QLineEdit *barcodeEdit() const { return m_barcodeEdit; }
    QLineEdit *priceEdit() const { return m_priceEdit; }
    DateBox *beginEdit() const { return m_beginEdit; }
    DateBox *endEdit() const { return m_endEdit; }
    // The row as entered; a price that is no number reads as an invalid amount.
    MemberPrice entered() const;

private:
    MemberPrice m_price;
    QLineEdit *m_barcodeEdit = nullptr;
    QLineEdit *m_priceEdit = nullptr;
    DateBox *m_beginEdit = nullptr;
    DateBox *m_endEdit = nullptr;
    QLineEdit *m_memoEdit = nullptr;
};
