#pragma once

// Fills a tree with the categories below a parent, depth first; each node shows "(" id ")" name
// and carries the category's id, parent id and name.

#include "core/helpers.h"
#include "core/result.h"

#include <QSqlDatabase>

class QTreeWidget;
class QTreeWidgetItem;

// The roles under which a node carries its TDataRec.
enum KindTreeRole
{
    KindSelfIdRole = Qt::UserRole,
    KindParentIdRole,
    KindNameRole
};

// Adds below parentNode (top level when null) without clearing the tree. A category whose parent
// chain leads back to itself is shown once and not followed again.
Status FillKindTree(const QSqlDatabase &db, const QString &parentId, QTreeWidget *tree,
                    QTreeWidgetItem *parentNode = nullptr);
// The id of the selected node; empty when none is selected.
QString SelectedKindId(const QTreeWidget *tree);
TDataRec KindData(const QTreeWidgetItem *node);
