#include "backoffice/members.h"

#include "backoffice/workbookimport.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/rights.h"
#include "core/xlsx/textpool.h"

#include <QSet>

#include <array>
#include <iterator>

namespace {

constexpr auto kColumns =
    "Auid, CtMemberNO, CtName, CtSex, CtAge, CtHomeAddr, CtTel, CtLevel, CtActivate, CtMemo";
// The level shows by its name; any other value as empty text. The flag shows as the import reads
// it, so an exported list imports again. %1 is the list's WHERE clause, or nothing.
constexpr SqlStatement kList{
    "members_list",
    "SELECT Auid, CtMemberNO, CtName, CtSex, CtAge, CtHomeAddr, CtTel, CtLevel, CASE CtLevel "
    "WHEN 1 THEN 'Gold member' WHEN 2 THEN 'Argentine member' WHEN 3 THEN 'Public member' ELSE '' "
    "END AS LevelName, CtActivate, CASE WHEN CtActivate <> 0 THEN 'True' ELSE 'False' END AS "
    "ActiveText, CtMemo FROM CtMember %1"};
// %1 is kColumns, the columns fromRow() reads.
constexpr SqlStatement kById{"members_by_id", "SELECT %1 FROM CtMember WHERE Auid = :auid"};
constexpr SqlStatement kCardUsed{
    "members_card_used", "SELECT count(*) FROM CtMember WHERE CtMemberNO = :card AND Auid <> :own"};
constexpr SqlStatement kCardOf{"members_card_of",
                               "SELECT CtMemberNO FROM CtMember WHERE Auid = :auid"};
constexpr SqlStatement kInsert{
    "members_insert",
    "INSERT INTO CtMember (CtMemberNO, CtName, CtSex, CtAge, CtHomeAddr, CtTel, CtLevel, "
    "CtActivate, CtMemo) VALUES (:no, :name, :sex, :age, :addr, :tel, :level, :active, :memo)"};
// %1 is the batch's placeholders.
constexpr SqlStatement kCardsInUse{"members_cards_in_use",
                                   "SELECT CtMemberNO FROM CtMember WHERE CtMemberNO IN (%1)"};
constexpr SqlStatement kUpdate{
    "members_update",
    "UPDATE CtMember SET CtMemberNO = :no, CtName = :name, CtSex = :sex, CtAge = :age, "
    "CtHomeAddr = :addr, CtTel = :tel, CtLevel = :level, CtActivate = :active, CtMemo = :memo "
    "WHERE Auid = :auid"};
constexpr SqlStatement kMoveGifts{"members_move_gifts",
                                  "UPDATE JifenZengsong SET MemberNo = :new WHERE MemberNo = :old"};
constexpr SqlStatement kDelete{"members_delete", "DELETE FROM CtMember WHERE Auid = :auid"};

constexpr SqlStatement kRules{
    "member_rules", "SELECT CtNO, CtUpdateLevel, Ctzhekou FROM CtMemberRule ORDER BY CtNO"};
constexpr SqlStatement kSaveRule{
    "member_rule_save",
    "UPDATE CtMemberRule SET CtUpdateLevel = :level, Ctzhekou = :zhekou WHERE CtNO = :no"};
// Both level steps over the members' sales totals (returns included), the totals summed once:
// level 3 over the second threshold goes to 2, and on to 1 when over the first as well; level 2
// over the first goes to 1. Never a step down. The totals are joined, not matched with IN, so
// the server plans one hash join instead of a subquery per member.
constexpr SqlStatement kRaise{
    "members_raise",
    "UPDATE CtMember SET CtLevel = CASE WHEN t.total > :t1 THEN 1 ELSE 2 END "
    "FROM (SELECT MemberId, sum(allPrice) AS total FROM sale_table WHERE MemberId IS NOT NULL "
    "GROUP BY MemberId) t WHERE t.MemberId = CtMember.Auid AND ((CtMember.CtLevel = 3 AND "
    "t.total > :t2) OR (CtMember.CtLevel = 2 AND t.total > :t1again))"};

const QStringList kHeader{"MemberNo.", "MemberName", "Sex",    "Birthday", "HomeAddr",
                          "Tel",       "Level",      "Active", "Comments"};

// The texts of a member with the title the list and the workbook give each, the caption of the
// editor's field, and the column the schema sizes.
struct FieldLimit
{
    const char *title;
    const char *caption;
    const QString Member::*field;
    const char *column;
};

const FieldLimit kLimits[] = {
    {"MemberNo.", "MemberNo.", &Member::CtMemberNO, "CtMemberNO"},
    {"MemberName", "MemberName", &Member::CtName, "CtName"},
    {"Sex", "Sex", &Member::CtSex, "CtSex"},
    {"HomeAddr", "HomeAddr", &Member::CtHomeAddr, "CtHomeAddr"},
    {"Tel", "Tel", &Member::CtTel, "CtTel"},
    {"Comments", "Remark", &Member::CtMemo, "CtMemo"},
};

// The sizes of kLimits' columns, looked up once: an import checks every row against them.
const std::array<int, std::size(kLimits)> &limitSizes()
{
    static const std::array<int, std::size(kLimits)> sizes = [] {
        std::array<int, std::size(kLimits)> found{};
        for (std::size_t i = 0; i < std::size(kLimits); ++i)
            found[i] = Members::textSize(kLimits[i].column);
        return found;
    }();
    return sizes;
}

int cardLength()
{
    return limitSizes()[0];
}

QString tooLong(const char *name, int size)
{
    return QStringLiteral("%1 takes at most %2 characters.").arg(QLatin1String(name)).arg(size);
}

// A text longer than its column is refused, never cut; the editor's fields are named by their
// captions, the workbook's cells by their titles.
Status checkLengths(const Member &member, bool editor)
{
    for (std::size_t i = 0; i < std::size(kLimits); ++i) {
        const FieldLimit &limit = kLimits[i];
        const int size = limitSizes()[i];
        if (size > 0 && (member.*limit.field).size() > size)
            return Status::failure(tooLong(editor ? limit.caption : limit.title, size));
    }
    return {};
}

SqlValues memberValues(const Member &m)
{
    return {{":no", m.CtMemberNO},
            {":name", m.CtName},
            {":sex", m.CtSex},
            {":age", m.CtAge.isValid() ? sqlDate(m.CtAge) : QVariant()},
            {":addr", m.CtHomeAddr},
            {":tel", m.CtTel},
            {":level", m.CtLevel ? QVariant(*m.CtLevel) : QVariant()},
            {":active", m.CtActivate ? 1 : 0},
            {":memo", m.CtMemo}};
}

// A stored threshold as a whole number, halves to the even neighbour.
qlonglong wholeThreshold(const Money &value)
{
    const Money whole = value.rounded(0, Money::Rounding::HalfEven);
    return whole.isValid() ? qlonglong(whole.toDouble()) : 0;
}

std::optional<Money> number(const QString &text)
{
    const auto money = Money::parse(text.trimmed());
    if (!money || !money->isValid())
        return std::nullopt;
    return money;
}

} // namespace

namespace Members {

int textSize(const char *column)
{
    return Schema::columnSize(QStringLiteral("CtMember"), QString::fromLatin1(column));
}

QString importedText(const ImportCount &count)
{
    return QStringLiteral("Import is ok, Count: %1. Added %2, skipped %3.")
        .arg(count.read)
        .arg(count.added)
        .arg(count.skipped);
}

const QStringList &levelNames()
{
    static const QStringList names{QStringLiteral("Gold member"),
                                   QStringLiteral("Argentine member"),
                                   QStringLiteral("Public member")};
    return names;
}

QString levelName(const QVariant &level)
{
    bool isNumber = false;
    const int n = level.toInt(&isNumber);
    return isNumber && n >= 1 && n <= 3 ? levelNames().at(n - 1) : QString();
}

QString sexFromKey(const QString &text)
{
    if (text == QLatin1String("1"))
        return QStringLiteral("Man");
    if (text == QLatin1String("2"))
        return QStringLiteral("Woman");
    return text;
}

Statement listStatement(bool withoutBirthday)
{
    const Statement list =
        withoutBirthday
            ? Statement("members_without_birthday", kList.statement().arg("WHERE CtAge IS NULL"))
            : Statement(kList.name, kList.statement().arg(QString()));
    // Card numbers are unique where set; the record's id orders the ones without.
    return list.ordered({{QStringLiteral("CtMemberNO"), false, true}}, {QStringLiteral("Auid")});
}

ListDeclaration list(bool withoutBirthday)
{
    return {"members",
            QStringLiteral("Member"),
            Right::AddClients,
            listStatement(withoutBirthday),
            {
                Column("CtMemberNO", "MemberNo.").width(120),
                Column("CtName", "MemberName").width(120),
                Column("CtSex", "Sex").width(60),
                Column("CtAge", "Birthday").width(90),
                Column("CtHomeAddr", "HomeAddr").width(200),
                Column("CtTel", "Tel").width(100),
                Column("LevelName", "Level").width(120),
                Column("ActiveText", "Active").width(50),
                Column("CtMemo", "Comments").width(200),
            }};
}

Result<Member> byId(const QSqlDatabase &db, qlonglong auid)
{
    auto rows = Sql::rows(db, kById.name, kById.statement().arg(columns()), {{":auid", auid}});
    if (!rows.ok())
        return fail(rows);
    if (rows.value().isEmpty())
        return fail(QStringLiteral("The member is no longer there."), ErrorKind::NotFound);
    return fromRow(rows.value().first());
}

QString columns()
{
    return QString::fromLatin1(kColumns);
}

Member fromRow(const QVariantList &r)
{
    Member m;
    m.Auid = r.value(0).toLongLong();
    m.CtMemberNO = r.value(1).toString();
    m.CtName = r.value(2).toString();
    m.CtSex = r.value(3).toString();
    m.CtAge = readDate(r.value(4));
    m.CtHomeAddr = r.value(5).toString();
    m.CtTel = r.value(6).toString();
    if (!r.value(7).isNull())
        m.CtLevel = r.value(7).toInt();
    m.CtActivate = r.value(8).toInt() != 0;
    m.CtMemo = r.value(9).toString();
    return m;
}

Result<QString> checkCard(const QSqlDatabase &db, const QString &typed,
                          std::optional<qlonglong> ownId)
{
    const QString card = typed.trimmed();
    if (card.isEmpty())
        return fail(emptyCardText());
    if (card.size() > cardLength())
        return fail(tooLong("MemberNo.", cardLength()));
    auto used = Sql::scalar(db, kCardUsed, {{":card", card}, {":own", ownId.value_or(-1)}});
    if (!used.ok())
        return fail(used);
    if (used.value().toInt() > 0)
        return fail(cardUsedText(), ErrorKind::Refused);
    return card;
}

namespace {

Result<qlonglong> store(const QSqlDatabase &db, Member member)
{
    const bool isNew = member.Auid == 0;
    if (!member.CtLevel || *member.CtLevel < 1 || *member.CtLevel > 3)
        return fail(noLevelText());
    // The birthday may stay empty: a member stored with the day of entry would be greeted on
    // that day every year.
    if (member.CtName.trimmed().isEmpty() || member.CtSex.trimmed().isEmpty() ||
        member.CtHomeAddr.trimmed().isEmpty())
        return fail(incompleteText());
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return fail(transaction.begun());
    auto card = checkCard(db, member.CtMemberNO,
                          isNew ? std::nullopt : std::optional<qlonglong>(member.Auid));
    if (!card.ok())
        return fail(card);
    member.CtMemberNO = card.value();
    if (const Status lengths = checkLengths(member, true); !lengths.ok())
        return fail(lengths);
    qlonglong auid = member.Auid;
    if (isNew) {
        member.CtActivate = true;
        auto id = Sql::insert(db, kInsert, QStringLiteral("Auid"), memberValues(member));
        if (!id.ok())
            return fail(id);
        auid = id.value();
    } else {
        auto old = Sql::scalar(db, kCardOf, {{":auid", member.Auid}});
        if (!old.ok())
            return fail(old);
        if (old.value().isNull())
            return fail(QStringLiteral("The member is no longer there."), ErrorKind::NotFound);
        SqlValues values = memberValues(member);
        values.append({":auid", member.Auid});
        auto updated = Sql::run(db, kUpdate, values);
        if (!updated.ok())
            return fail(updated);
        const QString oldCard = old.value().toString();
        if (oldCard != member.CtMemberNO) {
            auto moved = Sql::run(db, kMoveGifts, {{":new", member.CtMemberNO}, {":old", oldCard}});
            if (!moved.ok())
                return fail(moved);
        }
    }
    if (const Status committed = transaction.commit(); !committed.ok())
        return fail(committed);
    return auid;
}

} // namespace

Result<qlonglong> save(const QSqlDatabase &db, Member member)
{
    const QString card = member.CtMemberNO;
    const std::optional<qlonglong> own =
        member.Auid == 0 ? std::nullopt : std::optional<qlonglong>(member.Auid);
    auto saved = store(db, std::move(member));
    if (saved.ok() || Transaction::depth(db) > 0)
        return saved;
    // Another till stored the same card between the check and the write, and the card's unique
    // index refused this one: the check, asked again, says so in its own words.
    if (auto again = checkCard(db, card, own); !again.ok() && again.kind() == ErrorKind::Refused)
        return fail(again);
    return saved;
}

Status remove(const QSqlDatabase &db, qlonglong auid)
{
    return Status::from(Sql::run(db, kDelete, {{":auid", auid}}));
}

Result<int> raiseLevels(const QSqlDatabase &db, const QString &loginUser)
{
    auto allowed = CheckRight(db, loginUser, Right::MemberNew, QStringLiteral("C"));
    if (!allowed.ok())
        return fail(allowed);
    if (!allowed.value())
        return 0;
    auto rules = MemberLevels::rules(db);
    if (!rules.ok())
        return fail(rules);
    if (rules.value().size() < 2)
        return 0;
    const qlonglong t1 = wholeThreshold(rules.value().at(0).CtUpdateLevel);
    const qlonglong t2 = wholeThreshold(rules.value().at(1).CtUpdateLevel);
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return fail(transaction.begun());
    auto raised = Sql::run(db, kRaise, {{":t1", t1}, {":t2", t2}, {":t1again", t1}});
    if (!raised.ok())
        return fail(raised);
    if (const Status committed = transaction.commit(); !committed.ok())
        return fail(committed);
    return raised.value();
}

// The member of a row's nine cells, checked; the card number is the first cell, trimmed.
Result<Member> memberOfCells(const QStringList &cells, int row)
{
    Member m;
    m.CtMemberNO = cells.at(0).trimmed();
    m.CtName = cells.at(1);
    m.CtSex = cells.at(2);
    const auto born = WorkbookImport::cellDate(cells.at(3));
    if (!born)
        return fail(WorkbookImport::rowError(
            row, QStringLiteral("the birthday %1 is no date.").arg(cells.at(3))));
    m.CtAge = *born;
    m.CtHomeAddr = cells.at(4);
    m.CtTel = cells.at(5);
    // A member needs a level, as in the editor: without one the counter finds no price factor
    // for the card and refuses every item with a member price.
    const QString level = cells.at(6).trimmed();
    if (level.isEmpty())
        return fail(WorkbookImport::rowError(
            row, QStringLiteral("Level is empty; a member needs a level of 1, 2 or 3.")));
    const auto value = number(level);
    const Money whole = value ? value->rounded(0) : Money::invalid();
    if (!value || whole != *value || whole < Money::fromInt(1) || whole > Money::fromInt(3))
        return fail(WorkbookImport::rowError(
            row, QStringLiteral("the level %1 is not 1, 2 or 3.").arg(level)));
    m.CtLevel = int(whole.toDouble());
    const QString active = cells.at(7).trimmed();
    if (active.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        active == QLatin1String("1"))
        m.CtActivate = true;
    else if (!active.isEmpty() &&
             active.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0 &&
             active != QLatin1String("0"))
        return fail(WorkbookImport::rowError(
            row, QStringLiteral("Active reads %1, not True or False.").arg(active)));
    m.CtMemo = cells.at(8);
    if (const Status lengths = checkLengths(m, false); !lengths.ok())
        return fail(WorkbookImport::rowError(row, lengths.error()));
    return m;
}

namespace {

constexpr int kWidth = 9;

// The cards of a batch of rows are looked up together, one statement a batch instead of one a
// row or a read of every member; a short batch fills its places with nulls, which match nothing,
// so every batch runs the one prepared statement.
constexpr int kCardBatch = WorkbookImport::kProgressEvery;

const QStringList &cardPlaceholders()
{
    static const QStringList names = [] {
        QStringList made;
        for (int i = 0; i < kCardBatch; ++i)
            made << QStringLiteral(":c%1").arg(i);
        return made;
    }();
    return names;
}

const QString &cardsInUseStatement()
{
    static const QString text =
        kCardsInUse.statement().arg(cardPlaceholders().join(QStringLiteral(", ")));
    return text;
}

Result<QSet<QString>> cardsInUse(const QSqlDatabase &db, const QStringList &cards)
{
    SqlValues values;
    values.reserve(kCardBatch);
    for (int i = 0; i < kCardBatch; ++i)
        values.append(
            {cardPlaceholders().at(i), i < cards.size() ? QVariant(cards.at(i)) : QVariant()});
    auto rows = Sql::rows(db, kCardsInUse.name, cardsInUseStatement(), values);
    if (!rows.ok())
        return fail(rows);
    QSet<QString> used;
    for (const QVariantList &row : rows.value())
        used.insert(row.value(0).toString());
    return used;
}

// A checked member as the texts its insert binds: the dates, level and flag already converted,
// so the rows are not checked a second time when they are written.
QStringList checkedTexts(const Member &m)
{
    return {m.CtMemberNO,
            m.CtName,
            m.CtSex,
            m.CtAge.isValid() ? sqlDate(m.CtAge).toString() : QString(),
            m.CtHomeAddr,
            m.CtTel,
            m.CtLevel ? QString::number(*m.CtLevel) : QString(),
            m.CtActivate ? QStringLiteral("1") : QStringLiteral("0"),
            m.CtMemo};
}

// The values memberValues() gives for the member whose checkedTexts() are row `i`.
SqlValues checkedValues(const TextRows &rows, qsizetype i)
{
    const QString age = rows.text(i, 3);
    const QString level = rows.text(i, 6);
    return {{QStringLiteral(":no"), rows.text(i, 0)},
            {QStringLiteral(":name"), rows.text(i, 1)},
            {QStringLiteral(":sex"), rows.text(i, 2)},
            {QStringLiteral(":age"), age.isEmpty() ? QVariant() : QVariant(age)},
            {QStringLiteral(":addr"), rows.text(i, 4)},
            {QStringLiteral(":tel"), rows.text(i, 5)},
            {QStringLiteral(":level"), level.isEmpty() ? QVariant() : QVariant(level.toInt())},
            {QStringLiteral(":active"), rows.text(i, 7).toInt()},
            {QStringLiteral(":memo"), rows.text(i, 8)}};
}

// The rows read since the last batch: those with a card number, waiting for the lookup of their
// cards. Each is then skipped (a card in use, or met before in the sheet) or checked, in sheet
// order, so the first bad row is the one reported.
struct CardBatch
{
    QList<QStringList> cells;
    QList<int> rowNumbers;
    QStringList cards;

    Status settle(const QSqlDatabase &db, QSet<QString> &taken, TextRows &checked,
                  ImportCount &count)
    {
        if (cards.isEmpty())
            return {};
        auto used = cardsInUse(db, cards);
        if (!used.ok())
            return fail(used);
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (used.value().contains(cards.at(i)) || taken.contains(cards.at(i))) {
                ++count.skipped;
                continue;
            }
            auto m = memberOfCells(cells.at(i), rowNumbers.at(i));
            if (!m.ok())
                return fail(m.error());
            taken.insert(cards.at(i));
            checked.append(checkedTexts(m.value()));
        }
        cells.clear();
        rowNumbers.clear();
        cards.clear();
        return {};
    }
};

} // namespace

Result<ImportCount> importWorkbook(const QSqlDatabase &db, const QString &loginUser,
                                   const QString &fileName,
                                   const WorkbookImport::ImportProgress &progress)
{
    auto sheet =
        WorkbookImport::openFor(db, loginUser, Right::MemberNew, fileName, usedBeforeText());
    if (!sheet.ok())
        return fail(sheet);
    if (!WorkbookImport::headerMatches(sheet.value().header, {0, 1, 2, 3, 4, 5, 6, 7, 8}, kHeader,
                                       {1}))
        return fail(badHeaderText(), ErrorKind::Refused);
    // The marked copy is written while the rows are read, checked and stored; a bad row or a
    // cancel is still the error given, and the copy is then removed.
    WorkbookImport::MarkingThread marking(fileName);

    // Every row is checked before anything is stored; the checked rows wait as their texts in one
    // block, not as members, so the largest sheet stays within a few hundred megabytes. A batch
    // is settled before each call of the progress, so a bad row is reported before a cancel that
    // comes after it, as when each row is checked as it is read.
    ImportCount count;
    TextRows checked(kWidth);
    QSet<QString> taken; // the cards of the rows checked so far
    CardBatch batch;
    SheetRows &rows = *sheet.value().rows;
    XlsxRow row;
    while (rows.next(row)) {
        ++count.read;
        if (count.read % kCardBatch == 0) {
            if (const Status settled = batch.settle(db, taken, checked, count); !settled.ok())
                return fail(settled);
        }
        if (progress && count.read % WorkbookImport::kProgressEvery == 0 &&
            !progress(count.read, -1))
            return fail(WorkbookImport::cancelledText());
        const QString card = row.text(0).trimmed();
        if (card.isEmpty()) {
            ++count.skipped;
            continue;
        }
        QStringList cells;
        cells.reserve(kWidth);
        for (int c = 0; c < kWidth; ++c)
            cells << row.text(c);
        batch.cells.append(cells);
        batch.rowNumbers.append(row.number);
        batch.cards.append(card);
    }
    if (const Status settled = batch.settle(db, taken, checked, count); !settled.ok())
        return fail(settled);
    if (rows.failed())
        return fail(rows.error());
    taken = {};
    return WorkbookImport::writeAll(
        db, "members_import_insert", kInsert.statement(), checked.size(),
        [&checked](qsizetype i) { return checkedValues(checked, i); }, count, marking, progress);
}

} // namespace Members

namespace MemberLevels {

QString checkedDiscount(const QString &text, bool *outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    const auto value = number(text);
    if (!value)
        return QStringLiteral("1");
    if (*value > Money::fromInt(1) || value->isNegative()) {
        if (outOfRange)
            *outOfRange = true;
        return QStringLiteral("1");
    }
    return text;
}

Result<QList<LevelRule>> rules(const QSqlDatabase &db)
{
    auto rows = Sql::rows(db, kRules);
    if (!rows.ok())
        return fail(rows);
    QList<LevelRule> out;
    for (const QVariantList &r : rows.value())
        out.append(
            {r.value(0).toInt(), Money::fromVariant(r.value(1)), Money::fromVariant(r.value(2))});
    return out;
}

Status saveRules(const QSqlDatabase &db, const QStringList &thresholds,
                 const QStringList &discounts)
{
    QList<QPair<Money, Money>> values;
    for (int i = 0; i < 3; ++i) {
        const QString level = Members::levelNames().at(i);
        const auto threshold = number(thresholds.value(i));
        if (!threshold)
            return Status::failure(
                QStringLiteral("The threshold of %1 is not a number.").arg(level));
        const auto discount = number(discounts.value(i));
        if (!discount)
            return Status::failure(
                QStringLiteral("The discount of %1 is not a number.").arg(level));
        if (*discount > Money::fromInt(1) || discount->isNegative())
            return Status::failure(discountExampleText());
        values.append({*threshold, *discount});
    }
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    for (int i = 0; i < 3; ++i) {
        auto saved = Sql::run(db, kSaveRule,
                              {{":level", values.at(i).first.toDouble()},
                               {":zhekou", values.at(i).second.toDouble()},
                               {":no", i + 1}});
        if (!saved.ok())
            return fail(saved);
    }
    return transaction.commit();
}

} // namespace MemberLevels
