#pragma once

// The category tree that the stock lists show to the left of their grid, filled with the whole
// tree; a click hands the node's category id to the list.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QTreeWidget;
class TListWindow;

// Puts a tree (objectName `objectName`) left of the window's grid and calls `clicked` with the
// clicked node's category id.
QTreeWidget *addKindPanel(TListWindow &window, const QString &objectName,
                          std::function<void(const QString &kindId)> clicked);
// Fills the tree anew from the top category.
Status refillKindPanel(const QSqlDatabase &db, QTreeWidget *tree);
