/*
 * Declares the stocktake list window; the chooser it is given is kept in m_chooseBarcode and
 * handed to every sheet it opens, new or modified.
 */
#pragma once

// The stocktake list: every sheet; new, modify and delete with their rights.

#include "backoffice/ui/tform_pan_salve.h"
#include "core/office/tlistwindow.h"

class TForm_Pan_main : public TListWindow
{
    Q_OBJECT

public:
    TForm_Pan_main(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                   QWidget *parent = nullptr);

    bool openWindow();
    void setBarcodeChooser(TForm_Pan_Salve::BarcodeChooser chooser)
    {
        m_chooseBarcode = std::move(chooser);
    }
    void newSheet();
    void modifySheet();
    void deleteSheet();

private:
    void runSheet(qlonglong sheetId);

    TForm_Pan_Salve::BarcodeChooser m_chooseBarcode;
};
