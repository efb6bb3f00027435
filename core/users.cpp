/*
 * Keeps the rows of worker_table and turns typed passwords into cipher text with the key given at
 * construction, so passwords are only ever stored or compared in that form. addUser and modifyUser
 * both run checkSave before they write. A failed check comes back as a failure carrying its text.
 * modifyUser and deleteUser first read the row again by id and fail when it is gone. The
 * administrator row keeps its number and name when modified and cannot be deleted.
 */
#include "core/users.h"

#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

namespace {

constexpr SqlStatement kList{"the user list",
                             R"(SELECT id, workername, UserName, password, Shuoyinyuan, Memo
    FROM worker_table ORDER BY workername)"};
constexpr SqlStatement kById{"the user look-up",
                             R"(SELECT id, workername, UserName, password, Shuoyinyuan, Memo
    FROM worker_table WHERE id = :id)"};
// The row being edited is left out through :id, so a user who keeps his own number is not counted
// as a duplicate; a new user passes NoRow, which leaves nothing out.
constexpr SqlStatement kNumberTaken{"the user number check", R"(SELECT count(*) FROM worker_table
    WHERE workername = :number AND id <> :id)"};
constexpr SqlStatement kInsert{"the new user", R"(INSERT INTO worker_table
    (workername, UserName, password, Shuoyinyuan, Memo)
    VALUES (:number, :name, :password, :cashier, :memo))"};
constexpr SqlStatement kUpdate{"the user change", R"(UPDATE worker_table
    SET workername = :number, UserName = :name, password = :password, Shuoyinyuan = :cashier,
        Memo = :memo
    WHERE id = :id)"};
// Rights rows hold the worker number, not the id, so they are deleted by number.
constexpr SqlStatement kDeleteRights{"the user's rights deletion",
                                     R"(DELETE FROM Access WHERE WorkeName = :number)"};
constexpr SqlStatement kDeleteUser{"the user deletion",
                                   R"(DELETE FROM worker_table WHERE id = :id)"};
// A password stored as NULL is the empty password.
constexpr SqlStatement kFindByPassword{"the password check", R"(SELECT id FROM worker_table
    WHERE workername = :number AND coalesce(password, '') = :password)"};
constexpr SqlStatement kSetPassword{
    "the password change", R"(UPDATE worker_table SET password = :password WHERE id = :id)"};
constexpr SqlStatement kUserPassword{
    "the administrator look-up", R"(SELECT password FROM worker_table WHERE workername = :number)"};

constexpr SqlStatement kAnyPassword{"the stored passwords", R"(SELECT count(*) FROM worker_table
    WHERE coalesce(password, '') <> '')"};

// No identity value is ever 0 or negative, so this id excludes nothing.
constexpr qlonglong NoRow = 0;

// The positions follow the SELECT order of kList and kById: 0 id, 1 workername, 2 UserName, 3
// password, 4 Shuoyinyuan, 5 Memo. Any nonzero Shuoyinyuan reads as cashier.
WorkerRow readRow(const QSqlQuery &query)
{
    WorkerRow row;
    row.id = query.value(0).toLongLong();
    row.workerName = query.value(1).toString();
    row.userName = query.value(2).toString();
    row.password = query.value(3).toString();
    row.cashier = query.value(4).toInt() != 0;
    row.memo = query.value(5).toString();
    return row;
}

// Three outcomes: a failure when the query fails, an empty optional when no row has that id, else
// the row.
Result<std::optional<WorkerRow>> rowById(const QSqlDatabase &db, qlonglong id)
{
    auto query = Sql::exec(db, kById, {{":id", id}});
    if (!query)
        return fail(query);
    if (!query.value().next())
        return std::optional<WorkerRow>();
    return std::optional<WorkerRow>(readRow(query.value()));
}

} // namespace

Users::Users(const QSqlDatabase &db, QString cipherKeyText)
    : m_db(db), m_key(std::move(cipherKeyText))
{}

// Only an administrator may change the administrator's row; any login may change any other row. A
// non-administrator login on the administrator's row gives false.
bool Users::mayModify(const QString &loginUser, const QString &workerName)
{
    return !isAdministrator(workerName) || isAdministrator(loginUser);
}

// A text the cipher refuses becomes a failure with cipherErrorText, not a value.
Result<QString> Users::encipher(const QString &text) const
{
    auto enciphered = EncryptString(text, m_key);
    if (!enciphered)
        return fail(cipherErrorText());
    return enciphered.value();
}

ListDeclaration Users::userList()
{
    return {QStringLiteral("users"),
            QStringLiteral("User Management"),
            0,
            Statement(kList).ordered({{QStringLiteral("workername")}}, {QStringLiteral("id")}),
            {
                Column("workername", "UserId"),
                Column("UserName", "UserName").width(160),
                Column("Shuoyinyuan", "Not Manager").checkBox(),
                Column("Memo", "Comments"),
            }};
}

// Reads lower-case keys, so the map must carry them that way; a missing key reads as 0 or the
// empty text, and a missing id as 0.
WorkerRow Users::rowOf(const QVariantMap &values)
{
    WorkerRow row;
    row.id = values.value(QStringLiteral("id")).toLongLong();
    row.workerName = values.value(QStringLiteral("workername")).toString();
    row.userName = values.value(QStringLiteral("username")).toString();
    row.password = values.value(QStringLiteral("password")).toString();
    row.cashier = values.value(QStringLiteral("shuoyinyuan")).toInt() != 0;
    row.memo = values.value(QStringLiteral("memo")).toString();
    return row;
}

Result<QList<WorkerRow>> Users::list() const
{
    auto query = Sql::exec(m_db, kList);
    if (!query)
        return fail(query);
    QList<WorkerRow> rows;
    while (query.value().next())
        rows.append(readRow(query.value()));
    return rows;
}

// The checks run in order and the first one that fails is returned: number, name, range, repeated
// password, then the database. " 12 " trims to 12; "abc" is refused as not a number before the
// name is looked at. A database error is a failure, while a refusal is an ordinary value with its
// text and an optional title.
Result<std::optional<SaveRefusal>> Users::checkSave(const UserInput &input,
                                                    std::optional<qlonglong> editingId) const
{
    using Refusal = std::optional<SaveRefusal>;
    bool isNumber = false;
    const int number = input.number.trimmed().toInt(&isNumber);
    if (!isNumber)
        return Refusal(SaveRefusal{notANumberText(), {}});
    if (input.name.trimmed().isEmpty())
        return Refusal(SaveRefusal{emptyNameText(), {}});
    if (number < LowestNumber || number > HighestNumber)
        return Refusal(SaveRefusal{outOfRangeText(), {}});
    if (input.password != input.passwordAgain)
        return Refusal(SaveRefusal{passwordsDifferText(), passwordsDifferTitle()});
    auto taken =
        Sql::scalar(m_db, kNumberTaken,
                    {{":number", QString::number(number)}, {":id", editingId.value_or(NoRow)}});
    if (!taken)
        return fail(taken);
    if (taken.value().toLongLong() > 0)
        return Refusal(SaveRefusal{duplicateNumberText(), {}});
    return Refusal();
}

Result<SavedUser> Users::addUser(const UserInput &input) const
{
    auto refusal = checkSave(input, std::nullopt);
    if (!refusal.ok())
        return fail(refusal);
    if (refusal.value())
        return fail(refusal.value()->text);
    auto password = encipher(input.password);
    if (!password)
        return fail(password);

    // The number is stored as the integer read back as text, so "007" is stored as "7". checkSave
    // looks for duplicates in the same form.
    const QString number = QString::number(input.number.trimmed().toInt());
    auto id = Sql::insert(m_db, kInsert, QStringLiteral("id"),
                          {{":number", number},
                           {":name", input.name.left(MaxUserName)},
                           {":password", password.value()},
                           {":cashier", input.cashier ? 1 : 0},
                           {":memo", input.memo.left(MaxMemo)}});
    if (!id.ok())
        return fail(id);
    // The last field is true here because a new user always gets his password stored.
    return SavedUser{id.value(), number, password.value(), true};
}

Result<SavedUser> Users::modifyUser(qlonglong id, const UserInput &input) const
{
    auto stored = rowById(m_db, id);
    if (!stored.ok())
        return fail(stored);
    if (!stored.value())
        return fail(noSuchUserText());
    const WorkerRow &row = *stored.value();

    // On the administrator row the number and name typed are replaced by the stored ones, so only
    // the password, cashier flag and memo can change.
    UserInput effective = input;
    if (isAdministrator(row.workerName)) {
        effective.number = row.workerName;
        effective.name = row.userName;
    }
    auto refusal = checkSave(effective, id);
    if (!refusal.ok())
        return fail(refusal);
    if (refusal.value())
        return fail(refusal.value()->text);

    // Both password fields empty keeps the stored cipher text as it is. Only one of them empty
    // never gets this far, since checkSave refuses passwords that differ.
    const bool keepPassword = effective.password.isEmpty() && effective.passwordAgain.isEmpty();
    QString password = row.password;
    if (!keepPassword) {
        auto enciphered = encipher(effective.password);
        if (!enciphered)
            return fail(enciphered);
        password = enciphered.value();
    }
    const QString number = QString::number(effective.number.trimmed().toInt());
    auto done = Sql::run(m_db, kUpdate,
                         {{":number", number},
                          {":name", effective.name.left(MaxUserName)},
                          {":password", password},
                          {":cashier", effective.cashier ? 1 : 0},
                          {":memo", effective.memo.left(MaxMemo)},
                          {":id", id}});
    if (!done.ok())
        return fail(done);
    // Zero rows updated means the row was gone between the read and the update.
    if (done.value() == 0)
        return fail(noSuchUserText());
    return SavedUser{id, number, password, !keepPassword};
}

Status Users::deleteUser(qlonglong id) const
{
    // The rights and the user are deleted within one transaction; commit is reached only when
    // every step before it succeeded.
    Transaction tx(m_db);
    if (!tx.begun())
        return tx.begun();
    auto stored = rowById(m_db, id);
    if (!stored.ok())
        return fail(stored);
    if (!stored.value())
        return fail(noSuchUserText());
    const QString number = stored.value()->workerName;
    if (isAdministrator(number))
        return fail(systemUserText());
    // The rights go before the user, since they are found by the number read from the user's row.
    auto rights = Sql::run(m_db, kDeleteRights, {{":number", number}});
    if (!rights.ok())
        return fail(rights);
    auto user = Sql::run(m_db, kDeleteUser, {{":id", id}});
    if (!user.ok())
        return fail(user);
    return tx.commit();
}

Result<QString> Users::changePassword(const QString &userNo, const QString &oldPassword,
                                      const QString &newPassword, const QString &newAgain) const
{
    // The old password is matched inside the query, in cipher text, together with the number.
    // coalesce makes a NULL stored password compare as the empty text.
    auto old = encipher(oldPassword);
    if (!old)
        return fail(old);
    auto found =
        Sql::scalar(m_db, kFindByPassword, {{":number", userNo}, {":password", old.value()}});
    if (!found)
        return fail(found);
    // A null scalar means no row has this number and password, so a wrong old password is reported
    // before any check of the new ones.
    if (found.value().isNull())
        return fail(oldPasswordWrongText());
    if (newPassword != newAgain)
        return fail(newPasswordsDifferText());
    auto enciphered = encipher(newPassword);
    if (!enciphered)
        return fail(enciphered);
    // The update uses the id found by the password check, not the number.
    auto done =
        Sql::run(m_db, kSetPassword, {{":password", enciphered.value()}, {":id", found.value()}});
    if (!done.ok())
        return fail(done);
    // Gives back the new cipher text, so the caller can use it at once without reading the row
    // again.
    return enciphered.value();
}

Result<bool> Users::checkAdminPassword(const QString &typed) const
{
    auto stored = Sql::exec(m_db, kUserPassword, {{":number", administrator()}});
    if (!stored)
        return fail(stored);
    // A missing administrator row is a plain false, not a failure.
    if (!stored.value().next())
        return false;
    const QVariant password = stored.value().value(0);
    auto enciphered = EncryptString(typed, m_key);
    // A text the cipher cannot take is no password of anyone's.
    if (!enciphered)
        return false;
    // NULL reads as the empty text, the empty password.
    return password.toString() == enciphered.value();
}

// Needs no database: it compares against the cipher text of the login password already held, using
// the key passed in.
bool Users::unlocks(const QString &typed, const QString &loginPassword,
                    const QString &cipherKeyText)
{
    auto enciphered = EncryptString(typed, cipherKeyText);
    return enciphered && enciphered.value() == loginPassword;
}

// True when at least one row has a password that is neither NULL nor empty.
Result<bool> AnyPasswordStored(const QSqlDatabase &db)
{
    auto count = Sql::scalar(db, kAnyPassword);
    if (!count.ok())
        return fail(count);
    return count.value().toLongLong() > 0;
}
