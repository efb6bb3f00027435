#pragma once

// Member, abatement and special prices ("Member Price and Other Price"): one list per kind whose
// rows are typed in the grid's cells, the purge of expired rows and the import of a workbook.

#include "backoffice/memberprices.h"
#include "core/office/tlistwindow.h"

#include <memory>

class EditGrid;
class EditGridModel;
class QButtonGroup;
class QPushButton;

class Tfrm_MemberPrice : public TListWindow
{
    Q_OBJECT

public:
    Tfrm_MemberPrice(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                     QWidget *parent = nullptr);
    ~Tfrm_MemberPrice() override;

    bool openWindow();
    void setPriceMode(int mode);

    EditGrid *editGrid() const { return m_grid; }
    EditGridModel *editModel() const { return m_editModel; }
    // The date form of the date cells.
    QString dateFormat() const { return m_dateFormat; }

    void newPrice();
    // Posts the row being typed; false when it was refused (shown) or kept.
    bool savePrice();
    // Stores a price as the grid posts a row: checked first; a row whose days meet another of
    // its barcode and kind asks before it is stored.
    bool store(const MemberPrice &price);
    void deleteExpired();
    void deletePrice();
    void findBarcode();
    void importPrices();

    void done(int result) override;

private:
    void reopen(qlonglong current = 0);
    void showItem();

    int m_mode = 1;
    QButtonGroup *m_modes = nullptr;
    QString m_dateFormat;
    std::unique_ptr<MemberPriceEditor> m_editor;
    EditGridModel *m_editModel = nullptr;
    EditGrid *m_grid = nullptr;
};
