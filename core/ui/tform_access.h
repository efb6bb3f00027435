#pragma once

// The rights editor: the Access rows of one user, with the "Values" flag to tick.

#include <QDialog>

class TDM;
class Ui;

class TForm_Access : public QDialog
{
    Q_OBJECT

public:
    TForm_Access(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    // Shows the rows of UserNo (a cashier: only the sale-screen codes), creating them first when
    // the user has none.
    void LoadRights(const QString &userNo, bool isCashier);
};
