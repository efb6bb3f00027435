// The member editor under a real window manager, worked through real key strokes: a member
// without a level is refused when saved with Alt+S.

#include "backoffice/members.h"
#include "backoffice/ui/tfrm_memberinfo.h"
#include "core/db/sql.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/xkeys.h"

#include "core/ui/datebox.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace xkeys;

class TstMemberEditWm : public QObject
{
    Q_OBJECT

private slots:
    void memberWithoutALevelIsRefused()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        TFrm_MemberEdit editor(ui, t.db(), Member{});
        bool cardFocused = false;
        bool levelFocused = false;
        bool stillOpen = false;
        QTimer::singleShot(0, &editor, [&] {
            (void)QTest::qWaitFor([&] { return editor.isActiveWindow(); }, 5000);
            cardFocused = editor.cardEdit()->hasFocus();
            typeLines({QStringLiteral("M9"), QStringLiteral("Ann"), QStringLiteral("2")});
            (void)QTest::qWaitFor([&] { return editor.birthdayEdit()->hasFocus(); }, 3000);
            // The birthday box keeps what it shows; the address and telephone are typed.
            editor.addressEdit()->setFocus();
            typeLines({QStringLiteral("Low St"), QStringLiteral("555")});
            levelFocused = QTest::qWaitFor([&] { return editor.levelBox()->hasFocus(); }, 3000);
            pressKeys(QStringLiteral("alt+s"));
            (void)QTest::qWaitFor([&] { return !ui.messages().isEmpty(); }, 3000);
            stillOpen = editor.isVisible();
            editor.reject();
        });
        editor.exec();
        QVERIFY(cardFocused);
        QVERIFY(levelFocused);
        QCOMPARE(editor.nameEdit()->text(), QStringLiteral("Ann"));
        QCOMPARE(editor.sexEdit()->text(), QStringLiteral("Woman"));
        QCOMPARE(editor.levelBox()->currentIndex(), -1);
        QCOMPARE(ui.messages(), QStringList{Members::noLevelText()});
        QVERIFY(stillOpen);
        QCOMPARE(editor.savedCount(), 0);
        QCOMPARE(Sql::scalar(t.db(), "members", "SELECT count(*) FROM CtMember").value().toInt(),
                 0);
    }
};

QTEST_MAIN(TstMemberEditWm)
#include "tst_memberedit_wm.moc"
