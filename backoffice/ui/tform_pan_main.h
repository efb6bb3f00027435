#pragma once

// The stocktake list: every sheet; new, modify and delete with their rights.

#include "core/ui/tlistwindow.h"

class TForm_Pan_main : public TListWindow
{
    Q_OBJECT

public:
    TForm_Pan_main(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                   QWidget *parent = nullptr);

    bool openWindow();
    void newSheet();
    void modifySheet();
    void deleteSheet();

private:
    void runSheet(qlonglong sheetId);
};
