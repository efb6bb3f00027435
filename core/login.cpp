/*
 * Checks a user number and password against worker_table. It looks up the stored enciphered
 * password and the cashier flag by name, enciphers the typed password with the key given at
 * construction, and compares the two texts. A failed query passes on its own error; every other
 * failure returns one of the fixed messages below.
 */
#include "core/login.h"

#include "core/cipher.h"
#include "core/db/sql.h"

namespace {

constexpr SqlStatement kFindUser{"the user look-up",
                                 R"(SELECT password, Shuoyinyuan FROM worker_table
    WHERE workername = :name)"};

} // namespace

LoginCheck::LoginCheck(const QSqlDatabase &db, QString cipherKeyText)
    : m_db(db), m_key(std::move(cipherKeyText))
{}

QString LoginCheck::noSuchUserText()
{
    return QStringLiteral("No user with this number was found.");
}
QString LoginCheck::wrongPasswordText()
{
    return QStringLiteral("Password wrong!");
}
QString LoginCheck::cashierRefusedText()
{
    return QStringLiteral("You are not the manager,Logout!");
}
QString LoginCheck::cipherErrorText()
{
    return QStringLiteral("MD5 is Error!");
}

Result<LoggedInUser> LoginCheck::login(const QString &userNo, const QString &password,
                                       bool startedWithParameter) const
{
    auto query = Sql::exec(m_db, kFindUser, {{":name", userNo}});
    if (!query)
        return fail(query);
    // No row means no such user; if several rows match, only the first is used.
    if (!query.value().next())
        return fail(noSuchUserText());
    const QString stored = query.value().value(0).toString();
    const bool cashier = query.value().value(1).toInt() != 0;

    auto typed = EncryptString(password, m_key);
    if (!typed)
        return fail(cipherErrorText());
    if (typed.value() != stored)
        return fail(wrongPasswordText());
    // Any nonzero flag marks a cashier. The check comes after the password check, so a wrong
    // password is reported first.
    if (cashier && !startedWithParameter)
        return fail(cashierRefusedText());
    return LoggedInUser{userNo, typed.value(), cashier};
}
