/*
 * Runs the category commands against a tree. Each command takes the first selected node and checks
 * it against the place's rules and the user's input. It writes the change to the database through
 * Categories, and only after that succeeds does it change the tree's items. A node's text is its
 * category id in brackets followed by its name; its id, parent id and name are also stored under
 * the kind-tree roles.
 */
#include "backoffice/ui/kindcommands.h"

#include "core/ui/kindtree.h"
#include "core/ui/ui.h"

#include <QTreeWidget>

KindCommands::KindCommands(Ui &ui, const QSqlDatabase &db, QTreeWidget *tree,
                           Categories::Place place)
    : m_ui(ui), m_db(db), m_tree(tree), m_place(place)
{}

// With several nodes selected only the first counts; an empty selection gives null, which every
// command takes as nothing to do.
QTreeWidgetItem *KindCommands::selected() const
{
    const QList<QTreeWidgetItem *> items = m_tree->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

// Depth is the number of ancestors: a top-level node is 0, its child 1 and its grandchild 2.
int KindCommands::levelOf(const QTreeWidgetItem *node) const
{
    int level = 0;
    for (const QTreeWidgetItem *up = node->parent(); up; up = up->parent())
        ++level;
    return level;
}

bool KindCommands::newKind()
{
    QTreeWidgetItem *node = selected();
    if (!node)
        return false;
    // The new node would sit one level below the selected one, so the place's depth rule is asked
    // about the selected node's level.
    if (!Categories::mayAddBelow(m_place, levelOf(node))) {
        m_ui.message(Categories::tooManyLevelsText());
        return false;
    }
    const std::optional<QString> name = m_ui.inputText(nameDialogTitle(), nameLabel());
    // A cancelled dialog or an empty name adds nothing.
    if (!name || name->isEmpty())
        return false;
    const TDataRec parent = KindData(node);
    // The row is written first, and the record it returns supplies the id and parent id that the
    // new item carries.
    auto added = Categories::addChild(m_db, parent.selfid, *name);
    if (!added.ok()) {
        m_ui.message(added.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // The new item belongs to its parent item from here on, so deleting the parent also frees it.
    auto *child = new QTreeWidgetItem(node);
    // Example: a returned id 12 named Drinks shows as (12)Drinks.
    child->setText(0, u'(' + added.value().selfid + u')' + added.value().Nameinfo);
    child->setData(0, KindSelfIdRole, added.value().selfid);
    child->setData(0, KindParentIdRole, added.value().parentid);
    child->setData(0, KindNameRole, added.value().Nameinfo);
    // The parent is expanded so the new child is visible at once.
    node->setExpanded(true);
    return true;
}

bool KindCommands::renameKind()
{
    QTreeWidgetItem *node = selected();
    if (!node)
        return false;
    const Categories::Texts &texts = Categories::textsOf(m_place);
    const TDataRec kind = KindData(node);
    // A top-level node may not be renamed; the place's own text says so.
    if (!node->parent()) {
        m_ui.message(texts.rootRename);
        return false;
    }
    const std::optional<QString> name =
        m_ui.inputText(nameDialogTitle(), nameLabel(), kind.Nameinfo);
    if (!name || name->isEmpty())
        return false;
    if (Status renamed = Categories::rename(m_db, kind.selfid, *name); !renamed) {
        m_ui.message(renamed.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // The text is rebuilt from the unchanged id and the new name, in the same form newKind gives.
    node->setText(0, u'(' + kind.selfid + u')' + *name);
    node->setData(0, KindNameRole, *name);
    return true;
}

bool KindCommands::deleteKind()
{
    QTreeWidgetItem *node = selected();
    if (!node)
        return false;
    const Categories::Texts &texts = Categories::textsOf(m_place);
    if (!node->parent()) {
        m_ui.message(texts.rootDelete);
        return false;
    }
    const TDataRec kind = KindData(node);
    auto children = Categories::hasChildren(m_db, kind.selfid);
    if (!children.ok()) {
        m_ui.message(children.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // Both the database and the loaded tree are asked, so either a child row or a child item
    // blocks the delete.
    if (children.value() || node->childCount() > 0) {
        m_ui.message(texts.hasChild);
        return false;
    }
    if (!m_ui.confirm(texts.confirm, texts.confirmTitle))
        return false;
    if (Status removed = Categories::remove(m_db, kind.selfid); !removed) {
        m_ui.message(removed.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // Deleting the item also removes it from the tree; this runs only once the row is gone.
    delete node;
    return true;
}
