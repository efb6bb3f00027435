#pragma once

// The main window's goods import command: the workbook chooser, the busy window while it runs,
// the outcome and the "Import-" mark on the imported file. The work is GoodsImport's.

#include <QSqlDatabase>

class Ui;

void ImportItemsFromWorkbook(Ui &ui, const QSqlDatabase &db);
