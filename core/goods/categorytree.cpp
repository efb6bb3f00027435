/*
 * Builds the tree from one ordered query over ProKind: each row becomes a TDataRec filed under its
 * own id and appended to its parent's child list, and the lookups then answer from those two
 * hashes without the database.
 */
#include "core/goods/categorytree.h"

#include "core/db/sql.h"

namespace {

constexpr SqlStatement kAllKinds{
    "the category tree", R"(SELECT selfid, Parentid, NameInfo FROM ProKind ORDER BY selfid)"};

} // namespace

Result<CategoryTree> CategoryTree::read(const QSqlDatabase &db)
{
    auto rows = Sql::rows(db, kAllKinds);
    if (!rows.ok())
        return fail(rows);
    CategoryTree tree;
    for (const QVariantList &row : rows.value()) {
        const TDataRec kind{row.value(0).toString(), row.value(1).toString(),
                            row.value(2).toString()};
        tree.m_byId.insert(kind.selfid, kind);
        // Rows arrive in id order, so each parent's list is in id order too.
        tree.m_children[kind.parentid].append(kind);
    }
    return tree;
}

bool CategoryTree::isRoot(const QString &id) const
{
    const auto found = m_byId.constFind(id);
    // An id not in the table is never a root.
    return found != m_byId.constEnd() && found->parentid == QLatin1String("0");
}

QString CategoryTree::itemPrefix(const QString &id) const
{
    // The id itself is the prefix, so "0102" shows items of "0102" and "010203"; an empty result
    // means no narrowing.
    if (id.isEmpty() || isRoot(id))
        return {};
    return id;
}
