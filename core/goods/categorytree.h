#pragma once

// The whole category table read in one query and kept as a tree in memory: the children of a
// node in id order, the roots (the categories whose parent is "0"), and whether an id lies below
// another. A window fills its tree from one read instead of one query per node.

#include "core/helpers.h"
#include "core/result.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class CategoryTree
{
public:
    static Result<CategoryTree> read(const QSqlDatabase &db);

    // The categories directly below parentId, ordered by id (code point order).
    QList<TDataRec> children(const QString &parentId) const { return m_children.value(parentId); }
    bool contains(const QString &id) const { return m_byId.contains(id); }
    TDataRec category(const QString &id) const { return m_byId.value(id); }
    int size() const { return int(m_byId.size()); }
    // A top category (its parent is "0"): choosing it means every item, whatever its ProKindId.
    bool isRoot(const QString &id) const;
    // The prefix of ProKindId that shows the items of category `id` and of those below it; empty
    // for a root or an empty id, which shows every item.
    QString itemPrefix(const QString &id) const;

private:
    QHash<QString, QList<TDataRec>> m_children;
    QHash<QString, TDataRec> m_byId;
};
