/*
 * Tests the login check for user number, password and cashier rules against each database engine
 * that TestDatabase offers, plus one case where the user table is missing. login_data builds one
 * table row per engine and case, and login seeds users 2 to 5 before it calls LoginCheck::login.
 * User 1 is not added here; the rows expect it to log in with an empty password and no other.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/login.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QTest>

class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    // Row names are prefixed with the engine, as in "sqlite/manager", so a failing row shows which
    // engine it ran on.
    void login_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Carries the third argument of login; the cashier rows expect a cashier to be refused
        // unless it is true.
        QTest::addColumn<bool>("parameter");
        QTest::addColumn<QString>("error"); // empty: logged in
        QTest::addColumn<bool>("cashier");
        for (const QString &engine : TestDatabase::engines()) {
            // QTest::newRow returns a stream that is used by reference, so the lambda hands back
            // its address and each row is filled through the dereferenced pointer.
            auto row = [&](const char *name) {
                return &QTest::newRow(
                    qPrintable(engine + QStringLiteral("/") + QLatin1String(name)));
            };
            *row("admin, empty password") << engine << "1"
                                          << "" << false << "" << false;
            *row("admin, any other password")
                << engine << "1"
                << "x" << false << LoginCheck::wrongPasswordText() << false;
            *row("leading zero") << engine << "01"
                                 << "" << false << LoginCheck::noSuchUserText() << false;
            *row("leading blank") << engine << " 1"
                                  << "" << false << LoginCheck::noSuchUserText() << false;
            *row("manager") << engine << "2"
                            << "pw2" << false << "" << false;
            *row("manager, wrong case")
                << engine << "2"
                << "PW2" << false << LoginCheck::wrongPasswordText() << false;
            *row("cashier without parameter")
                << engine << "3"
                << "till" << false << LoginCheck::cashierRefusedText() << false;
            *row("cashier with a parameter") << engine << "3"
                                             << "till" << true << "" << true;
            *row("cashier, wrong password")
                << engine << "3"
                << "x" << true << LoginCheck::wrongPasswordText() << false;
            *row("lower-case stored hex")
                << engine << "4"
                << "pw4" << false << LoginCheck::wrongPasswordText() << false;
            *row("chinese password")
                << engine << "5" << QString::fromUtf8("密码") << false << "" << false;
        }
    }
    void login()
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, parameter);
        QFETCH(QString, error);
        QFETCH(bool, cashier);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The users must be stored with the key that LoginCheck is given below, or no stored
        // password would match.
        const QString key = t.dm().secrets.CipherKeyText;
        // The isCashier argument goes into the Shuoyinyuan column; the user name is the number
        // with "U" in front, as in "U2".
        const auto add = [&](const QString &no, const QString &stored, int isCashier) {
            return Status::from(
                Sql::run(t.db(), "user",
                         "INSERT INTO worker_table (workername, UserName, password, "
                         "Shuoyinyuan) VALUES (:n, :u, :p, :c)",
                         {{":n", no}, {":u", "U" + no}, {":p", stored}, {":c", isCashier}}));
        };
        QVERIFY_OK(add("2", EncryptString("pw2", key).value(), 0));
        QVERIFY_OK(add("3", EncryptString("till", key).value(), 1));
        // The stored value is lower-cased, and the row "lower-case stored hex" expects a
        // wrong-password error, so a stored value only matches in the exact case EncryptString
        // produces.
        QVERIFY_OK(add("4", EncryptString("pw4", key).value().toLower(), 0));
        // A non-ASCII password that the "chinese password" row expects to log in.
        QVERIFY_OK(add("5", EncryptString(QString::fromUtf8("密码"), key).value(), 0));

        const LoginCheck check(t.db(), key);
        auto result = check.login(user, password, parameter);
        if (error.isEmpty()) {
            QVERIFY_OK(result);
            QCOMPARE(result.value().LoginUser, user);
            // On success the session keeps the password in its encrypted form, not as typed.
            QCOMPARE(result.value().LoginPassword, EncryptString(password, key).value());
            QCOMPARE(result.value().IsCashier, cashier);
        } else {
            QVERIFY(!result.ok());
            QCOMPARE(result.error(), error);
        }
    }

    void failingStatementIsReported()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(Sql::run(t.db(), "drop", "DROP TABLE worker_table"));
        // The key does not matter here, since the table is gone before any password could be
        // compared.
        auto result = LoginCheck(t.db(), QStringLiteral("k")).login("1", "", false);
        QVERIFY(!result.ok());
        // The error must name the missing table; on failure the whole error text is printed.
        QVERIFY2(result.error().contains("worker_table"), qPrintable(result.error()));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstLogin)
#include "tst_login.moc"
