/*
 * Tests the Users class against each database engine the test support offers: listing workers,
 * checking input before a save, adding, modifying and deleting workers with their access rights,
 * changing passwords, and checking the administrator and lock-screen passwords. Most slots take
 * their rows from a matching _data slot and build a fresh TestDatabase per row, so no row sees
 * another row's changes. The expected lists show that each database starts with worker "1" named
 * Administrator. The helpers below read worker_table and Access straight through Sql, so
 * assertions do not depend on Users' own queries. Stored passwords are compared with EncryptString
 * output under the database's CipherKeyText, and LoginCheck confirms some of them.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/login.h"
#include "core/rights.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/users.h"

#include <QTest>

namespace {

// Takes the memo last so most calls can leave it out, but UserInput wants it third, so the braces
// reorder the arguments. By default the password and its repetition are empty, the worker is no
// cashier and the memo is empty.
UserInput user(const QString &number, const QString &name, const QString &password = {},
               const QString &again = {}, bool cashier = false, const QString &memo = {})
{
    return UserInput{number, name, memo, password, again, cashier};
}

// Returns the raw column, still encrypted, so tests compare it with EncryptString results or prove
// that the plain text was not stored.
QString storedPassword(const TestDatabase &t, const QString &number)
{
    auto value = Sql::scalar(t.db(), "password",
                             "SELECT password FROM worker_table "
                             "WHERE workername = :n",
                             {{":n", number}});
    // A failed query gives a marker text rather than the empty text, so an expected empty password
    // cannot match by accident.
    return value ? value.value().toString() : QStringLiteral("<error>");
}

// Yields -1 when the query fails, the worker is missing or the id is NULL.
// deleteTakesTheRightsAlong relies on -1 to show that a row is gone.
qlonglong idOf(const TestDatabase &t, const QString &number)
{
    auto value = Sql::scalar(t.db(), "id", "SELECT id FROM worker_table WHERE workername = :n",
                             {{":n", number}});
    return value && !value.value().isNull() ? value.value().toLongLong() : -1;
}

// Counts the rights rows keyed by the worker number in the WorkeName column, or gives -1 on a
// query failure so that no count can match by accident.
int accessRows(const TestDatabase &t, const QString &number)
{
    auto value = Sql::scalar(t.db(), "access", "SELECT count(*) FROM Access WHERE WorkeName = :n",
                             {{":n", number}});
    return value ? value.value().toInt() : -1;
}

// Makes the deletion of worker_table rows fail inside the database.
Status blockUserDeletion(const TestDatabase &t)
{
    // SQLite lets the trigger body raise the abort itself.
    if (t.engine() == QLatin1String("sqlite"))
        return Status::from(Sql::run(t.db(), "trigger",
                                     "CREATE TRIGGER keep_users BEFORE DELETE ON worker_table "
                                     "BEGIN SELECT RAISE(ABORT, 'users are kept'); END"));
    // The other engine is driven with PostgreSQL syntax: a trigger must call a plpgsql function,
    // so the function is created first.
    auto function = Sql::run(t.db(), "function",
                             "CREATE FUNCTION keep_users() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN RAISE EXCEPTION 'users are kept'; END $$");
    // Without the function the trigger cannot be created, so its error is returned at once.
    if (!function.ok())
        return Status::from(function);
    // FOR EACH ROW makes every deleted worker row raise, so any DELETE on the table fails with the
    // function's message.
    return Status::from(Sql::run(t.db(), "trigger",
                                 "CREATE TRIGGER keep_users BEFORE DELETE ON worker_table "
                                 "FOR EACH ROW EXECUTE FUNCTION keep_users()"));
}

} // namespace

class TstUsers : public QObject
{
    Q_OBJECT

private slots:
    void listIsInTextOrder_data() { TestDatabase::addEngineRows(); }
    // Worker numbers are text, so the list sorts them as text, not as numbers.
    void listIsInTextOrder()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Users works on one connection and needs the cipher key to encrypt and compare passwords.
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        for (const char *number : {"2", "18", "10"}) {
            // Every added worker gets an empty password and a name built from its number.
            auto added = users.addUser(user(number, QStringLiteral("U%1").arg(number)));
            QVERIFY_OK(added);
        }
        auto rows = users.list();
        QVERIFY_OK(rows);
        QStringList numbers;
        for (const WorkerRow &row : rows.value())
            numbers << row.workerName;
        // The seeded "1" comes first, then by text order: "10" < "18" < "2", even though 2 is the
        // smallest number.
        QCOMPARE(numbers, (QStringList{"1", "10", "18", "2"}));
        // Row 3 holds number "2", and its name U2 shows that names stay with their numbers after
        // sorting.
        QCOMPARE(rows.value().at(3).userName, QStringLiteral("U2"));
    }

    // The row order follows the order of the checks: the first failing check decides the text. A
    // blank number is reported as not a number even with differing passwords. A blank name is
    // reported before the out-of-range 19. Differing passwords are reported before the duplicate
    // 1. Only the password mismatch carries a title.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("editingAdmin"); // modify mode on the administrator's row
        // Empty means checkSave finds nothing to refuse.
        QTest::addColumn<QString>("text");      // empty: may save
        QTest::addColumn<QString>("title");
        const QString warning = Users::passwordsDifferTitle();
        for (const QString &engine : TestDatabase::engines()) {
            // newRow returns a reference, so the lambda hands back a pointer because a plain auto
            // return would try to copy the row.
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(engine + "/" + QLatin1String(name)));
            };
            *row("no number chosen") << engine << ""
                                     << ""
                                     << "a"
                                     << "b" << false << Users::notANumberText() << "";
            *row("number not numeric") << engine << "x5"
                                       << "Ann"
                                       << ""
                                       << "" << false << Users::notANumberText() << "";
            *row("blank name before range") << engine << "19"
                                            << "   "
                                            << ""
                                            << "" << false << Users::emptyNameText() << "";
            *row("19 is out of range") << engine << "19"
                                       << "Ann"
                                       << "a"
                                       << "b" << false << Users::outOfRangeText() << "";
            *row("0 is out of range") << engine << "0"
                                      << "Ann"
                                      << ""
                                      << "" << false << Users::outOfRangeText() << "";
            *row("passwords differ") << engine << "5"
                                     << "Ann"
                                     << "a"
                                     << "b" << false << Users::passwordsDifferText() << warning;
            *row("passwords differ before duplicate")
                << engine << "1"
                << "Ann"
                << "a"
                << "" << false << Users::passwordsDifferText() << warning;
            *row("duplicate number") << engine << "1"
                                     << "Ann"
                                     << ""
                                     << "" << false << Users::duplicateNumberText() << "";
            *row("the row being modified is no duplicate") << engine << "1"
                                                           << "Admin"
                                                           << ""
                                                           << "" << true << ""
                                                           << "";
            *row("18 is free") << engine << "18"
                               << "Ann"
                               << "pw"
                               << "pw" << false << ""
                               << "";
        }
    }
    // Only checks here, and nothing is written: each row checks one UserInput for a refusal.
    void saveChecks()
    {
        QFETCH(QString, engine);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(bool, editingAdmin);
        QFETCH(QString, text);
        QFETCH(QString, title);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        // Passing the administrator's own id makes its number "1" no duplicate of itself, which
        // the editingAdmin row shows.
        std::optional<qlonglong> editing;
        if (editingAdmin)
            editing = idOf(t, "1");
        // The outer result fails only on a database error. Inside it, an empty optional means the
        // save may go ahead, and a filled one carries the text and title to show.
        auto refusal = users.checkSave(user(number, name, password, again), editing);
        QVERIFY_OK(refusal);
        if (text.isEmpty()) {
            QVERIFY(!refusal.value().has_value());
            return;
        }
        QVERIFY(refusal.value().has_value());
        QCOMPARE(refusal.value()->text, text);
        QCOMPARE(refusal.value()->title, title);
    }

    void secondUserFiveIsRefused_data() { TestDatabase::addEngineRows(); }
    // A second worker with the same number is refused with the duplicate text, and the count shows
    // that no second row was written.
    void secondUserFiveIsRefused()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        QVERIFY_OK(users.addUser(user("5", "First")));
        auto second = users.addUser(user("5", "Second"));
        QVERIFY(!second.ok());
        QCOMPARE(second.error(), Users::duplicateNumberText());
        auto count = Sql::scalar(t.db(), "count",
                                 "SELECT count(*) FROM worker_table WHERE workername = '5'");
        QCOMPARE(count.value().toInt(), 1);
    }

    void newUserIsStoredAndLogsIn_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("cashier");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/empty password")) << engine << "" << false;
            QTest::newRow(qPrintable(engine + "/password")) << engine << "s3cret" << false;
            QTest::newRow(qPrintable(engine + "/cashier")) << engine << "till" << true;
        }
    }
    // Runs once per engine for an empty password, a plain one and a cashier.
    void newUserIsStoredAndLogsIn()
    {
        QFETCH(QString, engine);
        QFETCH(QString, password);
        QFETCH(bool, cashier);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString key = t.dm().secrets.CipherKeyText;
        const Users users(t.db(), key);
        // Longer than MaxUserName, so the stored name shows the cut.
        const QString longName(80, QLatin1Char('n'));
        // The leading space in " 7" goes away: the saved number is "7".
        auto added = users.addUser(user(" 7", longName, password, password, cashier, "night"));
        QVERIFY_OK(added);
        QCOMPARE(added->workerName, QStringLiteral("7"));
        // Even the empty password is compared with its encrypted form, so every path stores
        // EncryptString output.
        QCOMPARE(added->password, EncryptString(password, key).value());
        QCOMPARE(storedPassword(t, "7"), added->password);
        if (!password.isEmpty())
            QVERIFY(storedPassword(t, "7") != password);

        const auto rows = users.list().value();
        // Two rows: the seeded administrator and the new worker, which sorts after "1".
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).id, added->id);
        // The 80-character name comes back cut to MaxUserName.
        QCOMPARE(rows.at(1).userName.size(), Users::MaxUserName);
        QCOMPARE(rows.at(1).memo, QStringLiteral("night"));
        QCOMPARE(rows.at(1).cashier, cashier);

        const LoginCheck login(t.db(), key);
        QVERIFY_OK(login.login("7", password, true));
        // One extra character is enough for the login to fail, so the stored password is really
        // checked.
        QVERIFY(!login.login("7", password + "x", true).ok());
    }

    // Leaving both password fields empty keeps the old password. Typing the same text twice
    // replaces it, and passwordSet reports which case happened.
    void modifyKeepsOrReplacesThePassword_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("expected"); // the plain password afterwards
        QTest::addColumn<bool>("set");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/both empty keep it")) << engine << ""
                                                                      << ""
                                                                      << "old" << false;
            QTest::newRow(qPrintable(engine + "/same twice replaces it")) << engine << "new"
                                                                          << "new"
                                                                          << "new" << true;
        }
    }
    void modifyKeepsOrReplacesThePassword()
    {
        QFETCH(QString, engine);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, expected);
        QFETCH(bool, set);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString key = t.dm().secrets.CipherKeyText;
        const Users users(t.db(), key);
        auto added = users.addUser(user("3", "Bob", "old", "old", false, "day"));
        QVERIFY_OK(added);
        // Everything but the number changes: the name, a cleared memo and the cashier flag. This
        // shows that modifyUser writes each field.
        auto saved = users.modifyUser(added->id, user("3", "Robert", password, again, true, ""));
        QVERIFY_OK(saved);
        QCOMPARE(saved->passwordSet, set);
        // The returned password is always the one now stored, whether it was kept or replaced.
        QCOMPARE(saved->password, EncryptString(expected, key).value());
        QCOMPARE(storedPassword(t, "3"), EncryptString(expected, key).value());
        const WorkerRow row = users.list().value().at(1);
        QCOMPARE(row.userName, QStringLiteral("Robert"));
        // An empty memo is saved as empty, not kept from before.
        QCOMPARE(row.memo, QString());
        QVERIFY(row.cashier);
    }

    void administratorKeepsNumberAndName_data() { TestDatabase::addEngineRows(); }
    // Modifying worker "1" with number "4" and name "Boss" keeps its number and its Administrator
    // name, but the memo and password are still saved.
    void administratorKeepsNumberAndName()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString key = t.dm().secrets.CipherKeyText;
        const Users users(t.db(), key);
        auto saved = users.modifyUser(idOf(t, "1"), user("4", "Boss", "pw", "pw", false, "m"));
        QVERIFY_OK(saved);
        QCOMPARE(saved->workerName, QStringLiteral("1"));
        const WorkerRow row = users.list().value().at(0);
        QCOMPARE(row.workerName, QStringLiteral("1"));
        QCOMPARE(row.userName, QStringLiteral("Administrator"));
        QCOMPARE(row.memo, QStringLiteral("m"));
        QCOMPARE(row.password, EncryptString("pw", key).value());
    }

    void onlyTheAdministratorChangesItsRow_data()
    {
        QTest::addColumn<QString>("loginUser");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("admin on admin") << "1"
                                        << "1" << true;
        QTest::newRow("other on admin") << "2"
                                        << "1" << false;
        QTest::newRow("admin on other") << "1"
                                        << "2" << true;
        QTest::newRow("other on other") << "2"
                                        << "3" << true;
    }
    // A pure static check with no database: only the administrator's row "1" is closed to other
    // logins.
    void onlyTheAdministratorChangesItsRow()
    {
        QFETCH(QString, loginUser);
        QFETCH(QString, row);
        QFETCH(bool, allowed);
        QCOMPARE(Users::mayModify(loginUser, row), allowed);
    }

    void deleteTakesTheRightsAlong_data() { TestDatabase::addEngineRows(); }
    // Gives workers 5 and 6 rights, then shows that deleting 5 removes its rights and leaves 6's
    // rights alone.
    void deleteTakesTheRightsAlong()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString key = t.dm().secrets.CipherKeyText;
        const Users users(t.db(), key);
        auto five = users.addUser(user("5", "Five"));
        QVERIFY_OK(users.addUser(user("6", "Six")));
        QVERIFY_OK(NewAccess(t.db(), "5"));
        QVERIFY_OK(NewAccess(t.db(), "6"));
        // Sets control on every rights row, so both workers hold the right that CheckRight tests
        // below.
        QVERIFY_OK(Sql::run(t.db(), "grant", "UPDATE Access SET control = 1"));
        QVERIFY(accessRows(t, "5") > 0);
        const int sixRows = accessRows(t, "6");

        // five is not checked before use. If that add failed, the test would break here.
        auto done = users.deleteUser(five->id);
        QVERIFY_OK(done);
        QCOMPARE(idOf(t, "5"), -1);
        QCOMPARE(accessRows(t, "5"), 0);
        QCOMPARE(accessRows(t, "6"), sixRows);

        // A newcomer with the old number starts without any right.
        QVERIFY_OK(users.addUser(user("5", "Newcomer")));
        // valueOr(true) makes a failed check fail the comparison with false, so only a real "no
        // right" passes. The next line uses valueOr(false) the same way for a real "right held".
        QCOMPARE(CheckRight(t.db(), "5", 107, "C").valueOr(true), false);
        QCOMPARE(CheckRight(t.db(), "6", 107, "C").valueOr(false), true);
    }

    void failedDeleteKeepsTheRights_data() { TestDatabase::addEngineRows(); }
    // A delete blocked by the database leaves both the worker row and its rights rows, so removing
    // the rights does not outlast the failed worker delete.
    void failedDeleteKeepsTheRights()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        auto five = users.addUser(user("5", "Five"));
        QVERIFY_OK(NewAccess(t.db(), "5"));
        const int rows = accessRows(t, "5");
        auto blocked = blockUserDeletion(t);
        QVERIFY_OK(blocked);

        auto done = users.deleteUser(five->id);
        QVERIFY(!done.ok());
        // The trigger's own message reaches the caller in the error text.
        QVERIFY2(done.error().contains("users are kept"), qPrintable(done.error()));
        QCOMPARE(idOf(t, "5"), five->id);
        QCOMPARE(accessRows(t, "5"), rows);
    }

    void administratorCannotBeDeleted_data() { TestDatabase::addEngineRows(); }
    // Deleting worker "1" is refused with the system-user text, and neither the worker nor its
    // rights rows change.
    void administratorCannotBeDeleted()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        QVERIFY_OK(NewAccess(t.db(), "1"));
        const int rows = accessRows(t, "1");
        auto done = users.deleteUser(idOf(t, "1"));
        QVERIFY(!done.ok());
        QCOMPARE(done.error(), Users::systemUserText());
        QVERIFY(idOf(t, "1") > 0);
        QCOMPARE(accessRows(t, "1"), rows);
    }

    // The old password is checked first, and only against the worker being changed: "old" is wrong
    // for worker 3, whose password is "three", and "OLD" is wrong because case counts. A wrong old
    // password is reported before new passwords that differ.
    void changePassword_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("userNo");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("error"); // empty: changed
        for (const QString &engine : TestDatabase::engines()) {
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(engine + "/" + QLatin1String(name)));
            };
            *row("changed") << engine << "2"
                            << "old"
                            << "new"
                            << "new"
                            << "";
            *row("to an empty password") << engine << "2"
                                         << "old"
                                         << ""
                                         << ""
                                         << "";
            *row("old password wrong") << engine << "2"
                                       << "OLD"
                                       << "new"
                                       << "new" << Users::oldPasswordWrongText();
            *row("old password of another user") << engine << "3"
                                                 << "old"
                                                 << "new"
                                                 << "new" << Users::oldPasswordWrongText();
            *row("old wrong before new differ") << engine << "2"
                                                << "x"
                                                << "a"
                                                << "b" << Users::oldPasswordWrongText();
            *row("new passwords differ") << engine << "2"
                                         << "old"
                                         << "new"
                                         << "neW" << Users::newPasswordsDifferText();
        }
    }
    // Workers 2 and 3 get different passwords, so each row also shows that a change touches only
    // the named worker.
    void changePassword()
    {
        QFETCH(QString, engine);
        QFETCH(QString, userNo);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(QString, error);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString key = t.dm().secrets.CipherKeyText;
        const Users users(t.db(), key);
        QVERIFY_OK(users.addUser(user("2", "Two", "old", "old")));
        QVERIFY_OK(users.addUser(user("3", "Three", "three", "three")));
        auto changed = users.changePassword(userNo, oldPassword, newPassword, again);
        const LoginCheck login(t.db(), key);
        if (!error.isEmpty()) {
            QVERIFY(!changed.ok());
            QCOMPARE(changed.error(), error);
            // On every refusal both stored passwords stay as they were.
            QCOMPARE(storedPassword(t, "2"), EncryptString("old", key).value());
            QCOMPARE(storedPassword(t, "3"), EncryptString("three", key).value());
            return;
        }
        QVERIFY_OK(changed);
        // On success the result is the new encrypted password, and the old one no longer logs in.
        QCOMPARE(changed.value(), EncryptString(newPassword, key).value());
        QVERIFY_OK(login.login("2", newPassword, false));
        QVERIFY(!login.login("2", "old", false).ok());
        QCOMPARE(storedPassword(t, "3"), EncryptString("three", key).value());
    }

    // The administrator's password is "boss" and worker 2's is "two". A match is checked only
    // against worker "1", and with worker "1" gone every typed text is simply wrong, not an error.
    void administratorCheck_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("withAdmin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        for (const QString &engine : TestDatabase::engines()) {
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(engine + "/" + QLatin1String(name)));
            };
            *row("right password") << engine << true << "boss" << true;
            *row("wrong password") << engine << true << "Boss" << false;
            *row("empty is wrong") << engine << true << "" << false;
            *row("another user's password") << engine << true << "two" << false;
            *row("no user 1, its old password") << engine << false << "boss" << false;
            *row("no user 1, empty") << engine << false << "" << false;
        }
    }
    void administratorCheck()
    {
        QFETCH(QString, engine);
        QFETCH(bool, withAdmin);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        // An empty name is given here, since modifying the administrator keeps its name anyway.
        QVERIFY_OK(users.modifyUser(idOf(t, "1"), user("1", "", "boss", "boss")));
        QVERIFY_OK(users.addUser(user("2", "Two", "two", "two")));
        if (!withAdmin)
            QVERIFY_OK(Sql::run(t.db(), "drop", "DELETE FROM worker_table WHERE workername = '1'"));
        auto checked = users.checkAdminPassword(typed);
        // The check succeeds as a query even without an administrator row. Only its value says
        // false.
        QVERIFY_OK(checked);
        QCOMPARE(checked.value(), right);
    }

    // A stored NULL is the empty password on every path, and the empty password is the empty
    // text, not NULL, whichever way it reaches a statement.
    void emptyAndNullPasswords_data()
    {
        // One row for each engine, each stored form (NULL or empty text) and each of the three
        // paths that read a password.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("storedNull");
        QTest::addColumn<QString>("path");
        for (const QString &engine : TestDatabase::engines()) {
            for (const bool storedNull : {true, false}) {
                for (const char *path : {"login", "administrator check", "password change"}) {
                    QTest::addRow("%s/%s/%s", qPrintable(engine), storedNull ? "NULL" : "empty",
                                  path)
                        << engine << storedNull << QString::fromLatin1(path);
                }
            }
        }
    }
    void emptyAndNullPasswords()
    {
        QFETCH(QString, engine);
        QFETCH(bool, storedNull);
        QFETCH(QString, path);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString key = t.dm().secrets.CipherKeyText;
        // Writes the raw column without EncryptString, so each path must treat both a NULL and the
        // empty text as the empty password.
        QVERIFY_OK(Sql::run(t.db(), "stored password",
                            storedNull
                                ? "UPDATE worker_table SET password = NULL WHERE workername = '1'"
                                : "UPDATE worker_table SET password = '' WHERE workername = '1'"));
        const Users users(t.db(), key);
        const LoginCheck login(t.db(), key);
        if (path == QLatin1String("login")) {
            auto in = login.login("1", "", false);
            QVERIFY_OK(in);
            QCOMPARE(login.login("1", "x", false).error(), LoginCheck::wrongPasswordText());
        } else if (path == QLatin1String("administrator check")) {
            QCOMPARE(users.checkAdminPassword("").value(), true);
            QCOMPARE(users.checkAdminPassword("x").value(), false);
        } else {
            // A wrong old password is still refused when the stored one is empty.
            QCOMPARE(users.changePassword("1", "x", "new", "new").error(),
                     Users::oldPasswordWrongText());
            // The empty text is accepted as the old password for an empty stored value.
            auto changed = users.changePassword("1", "", "new", "new");
            QVERIFY_OK(changed);
            QVERIFY_OK(login.login("1", "new", false));
            // And back to the empty password, which is stored as the empty text.
            QVERIFY_OK(users.changePassword("1", "new", "", ""));
            auto stored = Sql::scalar(t.db(), "password",
                                      "SELECT password FROM worker_table WHERE workername = '1'");
            QVERIFY_OK(stored);
            // The stored value is not NULL, and its text is empty.
            QVERIFY(!stored.value().isNull());
            QCOMPARE(stored.value().toString(), QString());
            // The empty password just saved works again as the old password.
            QVERIFY_OK(users.changePassword("1", "", "again", "again"));
        }
    }

    void lockScreenCheck_data()
    {
        QTest::addColumn<QString>("stored"); // the login's plain password
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocks");
        QTest::newRow("right") << "pw"
                               << "pw" << true;
        QTest::newRow("case matters") << "pw"
                                      << "PW" << false;
        QTest::newRow("empty login password") << ""
                                              << "" << true;
        QTest::newRow("empty typed") << "pw"
                                     << "" << false;
        QTest::newRow("text the cipher refuses") << "pw" << QString(QChar(0)) << false;
    }
    // Needs no database: Users::unlocks compares typed text with an encrypted login password under
    // a fixed key.
    void lockScreenCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, unlocks);
        const QString key = QStringLiteral("abcdefg");
        // The stored column of a login is always the encrypted form, so the test builds it the
        // same way.
        const QString login = EncryptString(stored, key).value();
        QCOMPARE(Users::unlocks(typed, login, key), unlocks);
        // Under another key a non-empty password must not unlock. An empty stored password is left
        // out of this assertion.
        QVERIFY(!Users::unlocks(stored, login, QStringLiteral("gfedcba")) || stored.isEmpty());
    }
};

// Builds main() with a QCoreApplication. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TstUsers)
#include "tst_users.moc"
