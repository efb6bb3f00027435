// The login under a real window manager, worked with real key strokes (xdotool): a cashier taking
// over with "&Change User" types the number as soon as the dialog is up, with no click first, and
// it lands in the user box.

#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/tests/support/logins.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/tloginform.h"
#include "core/ui/tmainform.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

using namespace xkeys;

class TstLoginWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TMainForm::setUpApplication(); }

    void changeOfUserTakesTheNumberTypedAtOnce()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        QVERIFY_OK(Sql::run(
            t.db(), "cashier",
            "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
            "VALUES ('7', 'Cashier 7', :p, 0)",
            {{":p", EncryptString(QStringLiteral("till"), t.dm().secrets.CipherKeyText).value()}}));
        ScriptedUi ui;
        ui.modalHandlers << typeLogin("1", "");
        QString typedUser;
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &login = static_cast<TLoginForm &>(dialog);
            if (!showActive(login))
                return int(QDialog::Rejected);
            screenshot(QStringLiteral("change-user-opened"));
            if (!typeLines({QStringLiteral("7"), QStringLiteral("till")}))
                return int(QDialog::Rejected);
            (void)QTest::qWaitFor([&] { return !login.isVisible(); }, 5000);
            typedUser = login.userNameEdit()->text();
            return login.result();
        };
        TMainForm form(t.dm(), ui, {});
        QVERIFY(form.create());
        QVERIFY(showActive(form));
        form.action(QStringLiteral("ChangeUser"))->trigger();
        QCOMPARE(typedUser, QStringLiteral("7"));
        QCOMPARE(form.session().LoginUser, QStringLiteral("7"));
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
    }
};

QTEST_MAIN(TstLoginWm)
#include "tst_login_wm.moc"
