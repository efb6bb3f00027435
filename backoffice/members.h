#pragma once

// Members and their cards (CtMember), the three level rules (CtMemberRule), the level raise
// that runs when the member list opens, and the member import from a workbook.

#include "backoffice/workbookimport.h"
#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/money.h"
#include "core/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct Member
{
    qlonglong Auid = 0; // 0: not stored yet
    QString CtMemberNO;
    QString CtName;
    QString CtSex;
    QDate CtAge; // the birthday; null when unknown
    QString CtHomeAddr;
    QString CtTel;
    std::optional<int> CtLevel;
    bool CtActivate = false;
    QString CtMemo;
};

struct LevelRule
{
    int CtNO = 0;
    Money CtUpdateLevel;
    Money Ctzhekou;
};

namespace Members {

inline QString emptyCardText()
{
    return QStringLiteral("Barcode can not empty");
}
inline QString cardUsedText()
{
    return QStringLiteral("Barcode be used!");
}
inline QString incompleteText()
{
    return QStringLiteral("Please fill in data integrity!");
}
// A member without a level has no price factor, and every scan of an item with a member price
// would stop the counter.
inline QString noLevelText()
{
    return QStringLiteral("Please choose the member's Type: a member needs a level.");
}
inline QString savedText()
{
    return QStringLiteral("Save is ok");
}
inline QString deleteQuestion()
{
    return QStringLiteral("Are you sure want to delete?");
}
inline QString usedBeforeText()
{
    return QStringLiteral("It be used");
}
inline QString badHeaderText()
{
    return QStringLiteral("Error:Data can not format!");
}
inline QString renameFailedText()
{
    return QStringLiteral("it be used,bu is ok.");
}
QString importedText(const ImportCount &count);

// "Gold member", "Argentine member", "Public member" for 1 to 3; empty for anything else.
QString levelName(const QVariant &level);
const QStringList &levelNames();
// Enter in the sex box: "1" reads "Man", "2" "Woman", anything else stays.
QString sexFromKey(const QString &text);

// The member list, by card number; only the members without a birthday when asked.
Statement listStatement(bool withoutBirthday = false);
ListDeclaration list(bool withoutBirthday = false);
// Fails with ErrorKind::NotFound when no member has the id (another till deleted it).
Result<Member> byId(const QSqlDatabase &db, qlonglong auid);
// The columns a Member is read from, in fromRow()'s order.
QString columns();
Member fromRow(const QVariantList &row);

// The characters a CtMember text column holds ("CtMemo" gives 100): the editor's fields are
// limited to it, and a longer text is refused by save() and the import.
int textSize(const char *column);
// The card number of a member with blanks around removed, refused when empty or when another
// member (any but `ownId`) has it.
Result<QString> checkCard(const QSqlDatabase &db, const QString &typed,
                          std::optional<qlonglong> ownId = std::nullopt);
// Stores a new member (Auid 0, made active) or changes a stored one after the editor's checks:
// the card as checkCard() says, name, sex, address and birthday filled. A changed card number
// takes the member's gift rows with it in the same transaction. Gives the member's Auid.
Result<qlonglong> save(const QSqlDatabase &db, Member member);
Status remove(const QSqlDatabase &db, qlonglong auid);

// Raises levels by the sales totals: level 3 over the second threshold to 2, then level 2 over
// the first to 1, thresholds taken whole (halves to even); levels never go down. Without
// Right::MemberNew nothing changes and nothing is said. Gives the number of members raised.
Result<int> raiseLevels(const QSqlDatabase &db, const QString &loginUser);

// Imports the first sheet of `fileName` (Right::MemberNew): header A1..I1 as the list's titles, a
// row per member, blank card numbers and cards already in use skipped, a member without a level
// refused as the editor refuses it. Every row is checked before any is written; the rows are
// written in one transaction.
Result<ImportCount> importWorkbook(const QSqlDatabase &db, const QString &loginUser,
                                   const QString &fileName,
                                   const WorkbookImport::ImportProgress &progress = {});

} // namespace Members

namespace MemberLevels {

inline QString savedText()
{
    return QStringLiteral("Save is ok!");
}
// The message of a price factor above 1 or below 0.
inline QString discountExampleText()
{
    return QStringLiteral("Example \"0.1,0.2,0.3....1\"");
}
// How a discount box reads a change: a number from 0 to 1 stays, anything else reads "1";
// `outOfRange` tells whether the example message is due.
QString checkedDiscount(const QString &text, bool *outOfRange = nullptr);

// The three rules by CtNO.
Result<QList<LevelRule>> rules(const QSqlDatabase &db);
// Checks all six texts (thresholds numbers, factors numbers from 0 to 1), then writes the three
// rows in one transaction.
Status saveRules(const QSqlDatabase &db, const QStringList &thresholds,
                 const QStringList &discounts);

} // namespace MemberLevels
