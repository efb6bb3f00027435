/*
 * Keeps the ProKind category tree: forming the id of a new child, adding, renaming and deleting
 * categories, and the texts and depth limit that differ between the two windows. A child's id is
 * its parent's id plus a three-digit suffix that the digit helpers count as text. The code reads
 * the largest sibling of the child width, raises its suffix by one, and refuses the id once the
 * suffix would pass 999. addChild forms the id and inserts it in one transaction under the ProKind
 * numbering lock. When an insert fails and the formed id is now found in ProKind, addChild forms
 * the id again past it.
 */
#include "backoffice/categories.h"

#include "backoffice/digits.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

namespace {

// Siblings of one parent all have the id length of their level, so a stray id of another
// length cannot push the suffix off its width.
constexpr SqlStatement kMaxSibling{
    "kind_max_sibling",
    "SELECT max(selfid) FROM ProKind WHERE Parentid = :parent AND length(selfid) = :width"};
constexpr SqlStatement kInsert{
    "kind_insert", "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES (:id, :parent, :name)"};
constexpr SqlStatement kExists{"kind_exists", "SELECT count(*) FROM ProKind WHERE selfid = :id"};
constexpr SqlStatement kRename{"kind_rename",
                               "UPDATE ProKind SET NameInfo = :name WHERE selfid = :id"};
constexpr SqlStatement kChildren{"kind_children",
                                 "SELECT count(*) FROM ProKind WHERE Parentid = :id"};
constexpr SqlStatement kAll{"kind_all",
                            "SELECT selfid, Parentid, NameInfo FROM ProKind ORDER BY selfid"};
constexpr SqlStatement kDelete{"kind_delete", "DELETE FROM ProKind WHERE selfid = :id"};

// Every level adds this many digits: childWidth adds it to the parent's width, idAfter cuts the
// suffix at it and levelOf divides by it.
constexpr int kSuffixWidth = 3;
// The number of times addChild forms and inserts an id; it tries again only after an insert failed
// on an id that is then found in ProKind.
constexpr int kAttempts = 5;

// A function-local static, so it is empty until setBeforeInsertHook fills it; addChild calls it
// only when it is set.
std::function<void(const QString &)> &beforeInsertHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The root is the one-character id "1", not a three-digit id, so its children are three digits
// wide instead of four.
bool isRoot(const QString &kindId)
{
    return kindId == QLatin1String("1");
}

// Example: the root's children are 3 wide (101), the children of 101 are 6 wide and the children
// of 101001 are 9 wide.
int childWidth(const QString &parentId)
{
    return isRoot(parentId) ? kSuffixWidth : int(parentId.size()) + kSuffixWidth;
}

// The id after `last` among the children of parentId, or null when the level is full.
QString idAfter(const QString &parentId, const QString &last)
{
    // A value that is not all digits, or not of the child width, also gives null, and formId
    // reports null as a full level.
    if (!isDigits(last) || last.size() != childWidth(parentId))
        return {};
    const QString head = last.left(last.size() - kSuffixWidth);
    // Example: last 101998 under parent 101 gives head 101 and suffix 999, so 101999; from 101999
    // the suffix becomes 1000, four digits, so null.
    const QString next = incrementDigits(last.right(kSuffixWidth));
    if (next.size() > kSuffixWidth)
        return {};
    return head + next;
}

// The next id past the stored siblings and past `taken` (an id found in use by someone else).
Result<QString> formId(const QSqlDatabase &db, const QString &parentId, const QString &taken)
{
    // max() compares selfid as text; with every sibling of one width and all digits, text order
    // and numeric order agree.
    auto max = Sql::scalar(
        db, kMaxSibling,
        {{QStringLiteral(":parent"), parentId}, {QStringLiteral(":width"), childWidth(parentId)}});
    if (!max.ok())
        return fail(max);
    QString last = max.value().toString();
    // The taken id is used only when it is above the stored maximum by value, so the next id lies
    // past both of them.
    if (!taken.isEmpty() && (last.isEmpty() || compareDigits(taken, last) > 0))
        last = taken;
    // With no sibling yet, the root's first child is 101 and any other parent's first child is its
    // id plus 001, so 101 gives 101001.
    if (last.isEmpty())
        return isRoot(parentId) ? QStringLiteral("101") : parentId + QStringLiteral("001");
    const QString next = idAfter(parentId, last);
    if (next.isNull())
        return fail(Categories::levelFullText(parentId));
    return next;
}

} // namespace

namespace Categories {

// Example: 101001 has six characters, and 6 / 3 is level 2; the empty id counts as the root.
int levelOf(const QString &kindId)
{
    if (isRoot(kindId) || kindId.isEmpty())
        return 0;
    return int(kindId.size()) / kSuffixWidth;
}

QString levelFullText(const QString &parentId)
{
    return QStringLiteral("The category %1 has as many subcategories as it can hold; no more can "
                          "be added below it.")
        .arg(parentId);
}

// Passes no taken id, so only stored siblings count; nothing is reserved, and a later addChild may
// hand out a different id.
Result<QString> nextChildId(const QSqlDatabase &db, const QString &parentId)
{
    return formId(db, parentId, {});
}

Result<QList<TDataRec>> all(const QSqlDatabase &db)
{
    auto rows = Sql::rows(db, kAll);
    if (!rows.ok())
        return fail(rows);
    QList<TDataRec> out;
    for (const QVariantList &row : rows.value())
        out.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return out;
}

void setBeforeInsertHook(std::function<void(const QString &id)> hook)
{
    beforeInsertHook() = std::move(hook);
}

Result<TDataRec> addChild(const QSqlDatabase &db, const QString &parentId, const QString &name)
{
    QString taken;
    QString lastError;
    // Each pass forms and inserts inside its own transaction, which the closing brace of the inner
    // block ends before the check below.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        {
            Transaction transaction(db);
            if (!transaction.begun())
                return fail(transaction.begun());
            // The lock is taken before the maximum is read, so writers that take the same lock
            // form their ids one after another.
            if (Status locked = LockNumbering(db, QStringLiteral("ProKind")); !locked)
                return fail(locked);
            auto id = formId(db, parentId, taken);
            if (!id.ok())
                return fail(id);
            // Runs inside the open transaction, after the id is formed and before the insert, so a
            // test can store that id first and make the insert fail.
            if (beforeInsertHook())
                beforeInsertHook()(id.value());
            auto inserted = Sql::run(db, kInsert,
                                     {{QStringLiteral(":id"), id.value()},
                                      {QStringLiteral(":parent"), parentId},
                                      {QStringLiteral(":name"), name}});
            if (inserted.ok()) {
                // A failed commit is returned as it is, with no further attempt.
                if (Status committed = transaction.commit(); !committed)
                    return fail(committed);
                return TDataRec{id.value(), parentId, name};
            }
            // The insert's error and the id are kept: the next formId starts past this id, and the
            // error is what the caller gets if no attempt succeeds.
            lastError = inserted.error();
            taken = id.value();
        }
        // Only an id that someone else holds now is worth another try; any other failure stands.
        auto exists = Sql::scalar(db, kExists, {{QStringLiteral(":id"), taken}});
        // A failed check also ends the loop, with the insert's error rather than the check's.
        if (!exists.ok() || exists.value().toInt() == 0)
            return fail(lastError);
    }
    return fail(lastError);
}

Status rename(const QSqlDatabase &db, const QString &kindId, const QString &name)
{
    auto renamed =
        Sql::run(db, kRename, {{QStringLiteral(":name"), name}, {QStringLiteral(":id"), kindId}});
    return Status::from(renamed);
}

Result<bool> hasChildren(const QSqlDatabase &db, const QString &kindId)
{
    auto children = Sql::scalar(db, kChildren, {{QStringLiteral(":id"), kindId}});
    if (!children.ok())
        return fail(children);
    return children.value().toInt() > 0;
}

Status remove(const QSqlDatabase &db, const QString &kindId)
{
    auto removed = Sql::run(db, kDelete, {{QStringLiteral(":id"), kindId}});
    return Status::from(removed);
}

// Both sets are built once; every Place other than CategoriesWindow gets the goods window's texts.
const Texts &textsOf(Place place)
{
    static const Texts categories{
        QStringLiteral("Top is not to be modify"), QStringLiteral("Top is not to delete"),
        QStringLiteral("To remove Child"), QStringLiteral("Are you sure you watn to delete?"),
        QStringLiteral("Warning")};
    static const Texts goods{QStringLiteral("Root no Rename."), QStringLiteral("don't delete Root"),
                             QStringLiteral("You must delete Child."),
                             QStringLiteral("Are you sure delete\uFF1F"), QStringLiteral("Delete")};
    return place == Place::CategoriesWindow ? categories : goods;
}

// Example: in the categories window, level 2 (101001) may take children, while level 3 (101001001)
// may not; the goods window has no limit.
bool mayAddBelow(Place place, int level)
{
    return place == Place::GoodsWindow || level < 3;
}

} // namespace Categories
