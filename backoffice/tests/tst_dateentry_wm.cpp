// Under a real window manager, with real keys and a day-month-year locale: a new member's
// birthday starts empty and is stored as typed, and a date that does not exist is refused with
// the text kept.

#include "backoffice/ui/tfrm_memberinfo.h"
#include "core/db/sql.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/ui/datebox.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// Skips the calling test unless it runs on the X11 (xcb) platform with SHOPDESK_WM set, because
// the keys below go through a real X server and window manager. QSKIP returns from the test
// function, so nothing after the macro runs. The do/while(false) wrapper makes the macro a single
// statement that also works after an unbraced if.
#define REQUIRE_WM()                                                                               \
    do {                                                                                           \
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||                             \
            qEnvironmentVariable("SHOPDESK_WM").isEmpty())                                         \
            QSKIP("Needs a window manager: run under scripts/wmrun.");                             \
    } while (false)

// Real key strokes through the X server to the window that has the focus.
bool pressKeys(const QString &keys)
{
    // QProcess::execute waits for xdotool to finish and returns its exit code, or a negative value
    // if it could not start or crashed. Only 0 counts as success, so a missing xdotool fails the
    // QVERIFY instead of silently typing nothing.
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

bool typeText(const QString &text)
{
    // The 20 ms between characters lets the application's event loop receive each stroke in order;
    // without a delay, characters can reach the focused box faster than it handles them.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("type"), QStringLiteral("--delay"),
                              QStringLiteral("20"), text}) == 0;
}

bool focusIn(QWidget *widget)
{
    // Key strokes from xdotool arrive asynchronously through the X server. qWaitFor keeps
    // processing events until the focus has really moved, or gives up after 3000 ms and returns
    // false.
    return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 3000);
}

QVariant storedBirthday(const QSqlDatabase &db, const QString &card)
{
    // On a failed query the result falls back to the string "<failed>". It is neither null nor an
    // ISO date, so it fails both the date comparison and the null check instead of passing as "no
    // birthday".
    return Sql::scalar(db, "birthday", "SELECT CtAge FROM CtMember WHERE CtMemberNO = :c",
                       {{":c", card}})
        .valueOr(QVariant(QStringLiteral("<failed>")));
}

} // namespace

class TstDateEntryWm : public QObject
{
    Q_OBJECT

private slots:
    void birthdayIsStoredAsTyped()
    {
        REQUIRE_WM();
        // The typed dates below are day first. This guards that the day-month-year locale set in
        // main reached DateBox; under any other format the typed text would be read differently.
        QCOMPARE(DateBox(nullptr).format(), QStringLiteral("dd.MM.yyyy"));
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        TFrm_MemberEdit editor(ui, t.db(), Member{});
        static_cast<QWidget &>(editor).show();
        // xdotool sends keys to whichever window is active, so typing must not start before the
        // editor is.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // A new member has no birthday until one is typed.
        QVERIFY(editor.birthdayEdit()->text().isEmpty());
        // An empty box must also give a null date, so nothing reads the empty text as some default
        // day.
        QVERIFY(editor.birthdayEdit()->date().isNull());

        // Return is expected to move focus field by field: card, name, sex, birthday, address.
        // Each focusIn both waits for that step and checks the order.
        editor.cardEdit()->setFocus();
        QVERIFY(focusIn(editor.cardEdit()));
        QVERIFY(typeText(QStringLiteral("8800000000017")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(focusIn(editor.nameEdit()));
        QVERIFY(typeText(QStringLiteral("Ada")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(focusIn(editor.sexEdit()));
        QVERIFY(typeText(QStringLiteral("2")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(focusIn(editor.birthdayEdit()));
        // 1988 is a leap year (divisible by 4, not by 100), so 29 February exists and must be
        // stored unchanged as 1988-02-29.
        QVERIFY(typeText(QStringLiteral("29.02.1988")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(focusIn(editor.addressEdit()));
        // Leaving the box must keep the text as typed, not reformat it.
        QCOMPARE(editor.birthdayEdit()->text(), QStringLiteral("29.02.1988"));
        QVERIFY(typeText(QStringLiteral("12 Harbour Street")));
        editor.levelBox()->setCurrentIndex(2);
        // alt+s is pressed through the X server like a user would. If no save happens within 5 s,
        // the failure shows every message the editor gave, joined by "|".
        QVERIFY(pressKeys(QStringLiteral("alt+s")));
        QVERIFY2(QTest::qWaitFor([&] { return editor.savedCount() == 1; }, 5000),
                 qPrintable(ui.messages().join(u'|')));
        QCOMPARE(storedBirthday(t.db(), QStringLiteral("8800000000017")).toString(),
                 QStringLiteral("1988-02-29"));

        // The next member is typed without a birthday: none is stored.
        QVERIFY(editor.birthdayEdit()->text().isEmpty());
        editor.cardEdit()->setFocus();
        QVERIFY(focusIn(editor.cardEdit()));
        QVERIFY(typeText(QStringLiteral("8800000000024")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(focusIn(editor.nameEdit()));
        QVERIFY(typeText(QStringLiteral("Bo")));
        // Sex and address are set directly; only the birthday box matters here, and it is never
        // entered.
        editor.sexEdit()->setText(QStringLiteral("Man"));
        editor.addressEdit()->setText(QStringLiteral("3 Mill Lane"));
        editor.levelBox()->setCurrentIndex(2);
        QVERIFY(pressKeys(QStringLiteral("alt+s")));
        QVERIFY2(QTest::qWaitFor([&] { return editor.savedCount() == 2; }, 5000),
                 qPrintable(ui.messages().join(u'|')));
        // The missing birthday must be stored as SQL NULL, not as an empty string or a default
        // date.
        QVERIFY(storedBirthday(t.db(), QStringLiteral("8800000000024")).isNull());
    }

    void dateThatDoesNotExistIsRefused()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        TFrm_MemberEdit editor(ui, t.db(), Member{});
        static_cast<QWidget &>(editor).show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // Card is set and checked directly so the test can go straight to the birthday box.
        editor.cardEdit()->setText(QStringLiteral("8800000000031"));
        editor.checkCard();
        editor.birthdayEdit()->setFocus();
        QVERIFY(focusIn(editor.birthdayEdit()));
        // 1987 is not a leap year (1987 mod 4 is 3), so 29.02.1987 is not a real date.
        QVERIFY(typeText(QStringLiteral("29.02.1987")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        // The refusal message is shown asynchronously once Return is handled, so wait for it
        // before reading it.
        QVERIFY(QTest::qWaitFor([&] { return !ui.messages().isEmpty(); }, 3000));
        QVERIFY2(ui.lastMessage().contains(QStringLiteral("29.02.1987")),
                 qPrintable(ui.lastMessage()));
        QCOMPARE(editor.birthdayEdit()->text(), QStringLiteral("29.02.1987"));
        QVERIFY(editor.birthdayEdit()->hasFocus());
        // Saving does not pass over it either.
        editor.levelBox()->setCurrentIndex(2);
        // Save is called directly, so the refused birthday cannot be skipped by moving focus away
        // first.
        editor.save();
        QCOMPARE(editor.savedCount(), 0);
        // The -1 fallback makes a failed count query fail the comparison with 0 instead of
        // passing.
        QCOMPARE(Sql::scalar(t.db(), "members", "SELECT count(*) FROM CtMember")
                     .valueOr(QVariant(-1))
                     .toInt(),
                 0);
    }
};

int main(int argc, char **argv)
{
    // The shop's dates are typed day first.
    qputenv("LC_ALL", "de_DE.UTF-8");
    // Both variables are set before QApplication is built, so the locale the application picks up
    // at start is the day-first one.
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TstDateEntryWm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dateentry_wm.moc"
