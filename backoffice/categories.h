#pragma once

// The category tree in ProKind: the id of a new child, adding, renaming and deleting, and the
// few texts in which the categories window and the goods window's tree differ.
//
// Ids grow by three digits a level (101, 101001, 101001001, ...): a child's id is its parent's
// id followed by a three-digit suffix, except the children of the root "1", which are 101 to
// 999. The suffix is counted as text, so any depth works; a level whose suffix reached 999 is
// full and takes no more children.

#include "core/helpers.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace Categories {

// The level of a category from its id: 0 for the root, 1 for 101, 2 for 101001, ...
int levelOf(const QString &kindId);

// The id the next child of parentId gets; a failure when the level below it is full.
Result<QString> nextChildId(const QSqlDatabase &db, const QString &parentId);
QString levelFullText(const QString &parentId);

// Adds a child named `name` below parentId and gives back its row. When another terminal took
// the id in the meantime, the id is formed again past it.
Result<TDataRec> addChild(const QSqlDatabase &db, const QString &parentId, const QString &name);
Status rename(const QSqlDatabase &db, const QString &kindId, const QString &name);
Result<bool> hasChildren(const QSqlDatabase &db, const QString &kindId);
// Deletes the category itself; the goods that point at it keep their ProKindId.
Status remove(const QSqlDatabase &db, const QString &kindId);

// Every category, ordered by id, for the item editor's list of names.
Result<QList<TDataRec>> all(const QSqlDatabase &db);

// Called between forming an id and inserting it, for tests that play the other terminal.
void setBeforeInsertHook(std::function<void(const QString &id)> hook);

// Which window runs the command: they differ in depth and in their messages.
enum class Place
{
    CategoriesWindow,
    GoodsWindow
};

struct Texts
{
    QString rootRename;
    QString rootDelete;
    QString hasChild;
    QString confirm;
    QString confirmTitle;
};
const Texts &textsOf(Place place);
// The categories window adds children only down to three levels below the root.
bool mayAddBelow(Place place, int level);
inline QString tooManyLevelsText()
{
    return QStringLiteral("Sorry,too many levels!");
}

} // namespace Categories
