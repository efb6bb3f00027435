/*
 * Fills a tree widget with the categories under one parent, read in one query. Each node shows
 * "(id)name" and carries its id, parent id and name in item roles, so KindData() can rebuild the
 * record from a node. fill() recurses per child, and a set of the ids on the current branch ends
 * any cycle.
 */
#include "core/ui/kindtree.h"

#include "core/goods/categorytree.h"

#include <QSet>
#include <QTreeWidget>

namespace {

void fill(const CategoryTree &kinds, const QString &parentId, QTreeWidget *tree,
          QTreeWidgetItem *parentNode, QSet<QString> &path, bool *added)
{
    for (const TDataRec &row : kinds.children(parentId)) {
        auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(tree);
        // Example: id "7" and name "Tools" show as "(7)Tools".
        node->setText(0, u'(' + row.selfid + u')' + row.Nameinfo);
        node->setData(0, KindSelfIdRole, row.selfid);
        node->setData(0, KindParentIdRole, row.parentid);
        node->setData(0, KindNameRole, row.Nameinfo);
        *added = true;
        // A cycle in the parent chain would recurse for ever; stop where the path repeats.
        if (path.contains(row.selfid) || row.selfid == parentId)
            continue;
        // A repeated id's node is still added, only its children are skipped. The id is removed
        // again on return, so the same id under two parents shows under both.
        path.insert(row.selfid);
        fill(kinds, row.selfid, tree, node, path, added);
        path.remove(row.selfid);
    }
}

} // namespace

Status FillKindTree(const QSqlDatabase &db, const QString &parentId, QTreeWidget *tree,
                    QTreeWidgetItem *parentNode)
{
    // One read of the whole table, however deep the tree.
    auto kinds = CategoryTree::read(db);
    if (!kinds.ok())
        return fail(kinds);
    // The path starts with the root id, so a descendant naming the root as its child stops there.
    QSet<QString> path{parentId};
    bool added = false;
    fill(kinds.value(), parentId, tree, parentNode, path, &added);
    // Only the tree's first top-level item is expanded, even when the nodes went under parentNode.
    if (added && tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
    return {};
}

TDataRec KindData(const QTreeWidgetItem *node)
{
    if (!node)
        return {};
    return {node->data(0, KindSelfIdRole).toString(), node->data(0, KindParentIdRole).toString(),
            node->data(0, KindNameRole).toString()};
}

QString SelectedKindId(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    // Only the first selected item counts; with nothing selected, the id is empty.
    return selected.isEmpty() ? QString() : KindData(selected.first()).selfid;
}
