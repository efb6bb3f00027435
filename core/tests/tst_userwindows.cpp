/*
 * Drives the user-management windows through their real widgets against a new test database in
 * each test, with a ScriptedUi that records every message box and modal dialog and answers them
 * from queued answers and handlers, so a test can both script the user and read what was shown.
 * The list window TWorkerForm opens the add/edit dialog, the rights editor and the delete
 * question. The helpers below add users, read stored rows back through Users and build modal
 * handlers that fill and save the dialog. Later tests cover the password-change window, the
 * administrator-password check and the lock screen. They check both what the widgets look like and
 * what ends up in worker_table, Access and the Session.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/login.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/querymodel.h"
#include "core/ui/taddoreditworkerform.h"
#include "core/ui/tform_access.h"
#include "core/ui/tfrm_lockscreen.h"
#include "core/ui/tfrm_modifpawd.h"
#include "core/ui/tfrmadmincheck.h"
#include "core/ui/tworkerform.h"
#include "core/users.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Collects the text of every QLabel below the widget, at any depth, in findChildren order, so
// captions can be checked without object names; changePasswordWindow compares the exact list, so
// that order matters there.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Cipher key text of the test database's data module; every Users, LoginCheck and EncryptString
// call here takes it, so stored and expected ciphertexts are made with the same key.
QString key(TestDatabase &t)
{
    return t.dm().secrets.CipherKeyText;
}

// Derives name and memo from the number, e.g. "3" gives "User 3" and "memo 3", which
// modifyFillsTheRowAndKeepsThePassword reads back from the dialog; the same password goes into
// both password fields, so they always match.
Status addUser(TestDatabase &t, const QString &number, const QString &password = {},
               bool cashier = false)
{
    const Users users(t.db(), key(t));
    return Status::from(users.addUser(
        UserInput{number, "User " + number, "memo " + number, password, password, cashier}));
}

// Counts Access rows for one user through the WorkeName column, spelled as the table has it; a
// failed query gives -1, which never equals the expected 0 or 1.
int accessRows(TestDatabase &t, const QString &number)
{
    auto value = Sql::scalar(t.db(), "access", "SELECT count(*) FROM Access WHERE WorkeName = :n",
                             {{":n", number}});
    return value ? value.value().toInt() : -1;
}

// Finds the user by a linear scan over the full list; a failed list read counts as empty through
// valueOr, so a missing row and a failed read both give nullopt.
std::optional<WorkerRow> stored(TestDatabase &t, const QString &number)
{
    for (const WorkerRow &row : Users(t.db(), key(t)).list().valueOr({})) {
        if (row.workerName == number)
            return row;
    }
    return std::nullopt;
}

// Model row of the user, or -1; tests pass it to setCurrentRowIndex, and after a delete a -1 shows
// the row has left the list.
int rowOf(const TWorkerForm &form, const QString &number)
{
    for (int i = 0; i < form.model()->rowCount(); ++i) {
        if (form.rowAt(i)->workerName == number)
            return i;
    }
    return -1;
}

// Counts recorded ScriptedUi entries of one kind, such as "modal" for dialogs or "ask" for
// questions.
int kindCount(const ScriptedUi &ui, const char *kind)
{
    int n = 0;
    for (const auto &s : ui.shown)
        n += s.kind == QLatin1String(kind) ? 1 : 0;
    return n;
}

// static_cast does no type check, so this is only valid in handlers for commands that open the
// add/edit dialog; the rights test uses qobject_cast instead.
TAddorEditWorkerForm &userDialog(QDialog &dialog)
{
    return static_cast<TAddorEditWorkerForm &>(dialog);
}

// Fills the user dialog like a user and presses "&Save"; gives its result.
std::function<int(QDialog &)> fillAndSave(const QString &number, const QString &name,
                                          const QString &password, const QString &again)
{
    // Only enabled widgets are set, because in modify mode the number box is disabled, and for the
    // administrator so is the name edit. result() is read after the click, so a refused save,
    // which leaves the dialog open, reports Rejected.
    return [=](QDialog &dialog) {
        auto &form = userDialog(dialog);
        if (form.numberBox()->isEnabled())
            form.numberBox()->setCurrentIndex(form.numberBox()->findText(number));
        if (form.nameEdit()->isEnabled())
            form.nameEdit()->setText(name);
        form.passwordEdit()->setText(password);
        form.passwordAgainEdit()->setText(again);
        form.saveButton()->click();
        return form.result();
    };
}

// The SQLite trigger aborts every DELETE on worker_table with the text "users are kept", so
// failedDeleteIsReported can check that the database error reaches the message shown to the user.
Status blockUserDeletion(TestDatabase &t)
{
    return Status::from(Sql::run(t.db(), "trigger",
                                 "CREATE TRIGGER keep_users BEFORE DELETE ON worker_table "
                                 "BEGIN SELECT RAISE(ABORT, 'users are kept'); END"));
}

} // namespace

// Each slot is one Qt Test case; a slot ending in _data fills the rows that QFETCH reads in the
// slot of the same name, which then runs once per row.
class TstUserWindows : public QObject
{
    Q_OBJECT

private slots:
    // A new database already holds user 1, so with 2 and 10 added the list has three rows, ordered
    // as text: "1", "10", "2".
    void listShowsTheUsers()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "2", {}, true));
        QVERIFY_OK(addUser(t, "10"));
        ScriptedUi ui;
        // Logged in as user 1 with the empty session password.
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        // The tester watches the model for as long as the form lives and fails the test through
        // QtTest on any inconsistency in rows, columns or indexes.
        QAbstractItemModelTester tester(form.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(form.windowTitle(), QStringLiteral("User Management"));
        QStringList buttons;
        for (QPushButton *b : {form.newButton(), form.modifyButton(), form.deleteButton(),
                               form.saveButton(), form.permissionButton(), form.exitButton()})
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"F2-New", "F3-Modify", "F4-delete", "F5-Save",
                                       "F8-Permission", "F12-Exit"}));
        // Only the permission button's caption is expected in red.
        QCOMPARE(form.permissionButton()->palette().color(QPalette::ButtonText), QColor(Qt::red));

        QStringList headers;
        for (int c = 0; c < form.model()->columnCount(); ++c)
            headers << form.model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"UserId", "UserName", "Not Manager", "Comments"}));
        // Looks columns up by database field name rather than by position, so the checks below do
        // not depend on column order.
        const auto column = [&form](const char *field) {
            return columnByField(form.model()->columns(), QLatin1String(field));
        };
        QStringList numbers;
        for (int r = 0; r < form.model()->rowCount(); ++r)
            numbers << form.model()->index(r, column("workername")).data().toString();
        QCOMPARE(numbers, (QStringList{"1", "10", "2"}));
        // Row 2 is user "2", added as cashier, so it is Checked; row 1 is user "10", added
        // without, so Unchecked.
        QCOMPARE(form.model()->index(2, column("Shuoyinyuan")).data(Qt::CheckStateRole),
                 QVariant(Qt::Checked));
        QCOMPARE(form.model()->index(1, column("Shuoyinyuan")).data(Qt::CheckStateRole),
                 QVariant(Qt::Unchecked));
        // The check column carries only a check state, with no display text beside it.
        QVERIFY(form.model()->index(2, column("Shuoyinyuan")).data().toString().isEmpty());
        QCOMPARE(form.model()->index(2, column("Memo")).data().toString(),
                 QStringLiteral("memo 2"));
        // The grid is read-only and selects whole rows; the first row starts current.
        QCOMPARE(form.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(form.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(form.currentRowIndex(), 0);

        // "F5-Save" is a caption without an action.
        form.saveButton()->click();
        // No message or dialog may appear.
        QVERIFY(ui.shown.isEmpty());
    }

    void commandsAskTheirRight_data()
    {
        // The rights code in each row is the one that button asks for; the rows follow the buttons
        // array in the test.
        QTest::addColumn<int>("command"); // 0 new, 1 modify, 2 delete, 3 permission
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("kind"); // what the granted command shows first
        QTest::newRow("F2-New") << 0 << 10701 << "modal";
        QTest::newRow("F3-Modify") << 1 << 10702 << "modal";
        QTest::newRow("F4-delete") << 2 << 10703 << "ask";
        QTest::newRow("F8-Permission") << 3 << 10705 << "modal";
    }
    void commandsAskTheirRight()
    {
        QFETCH(int, command);
        QFETCH(int, code);
        QFETCH(QString, kind);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // User 3 gives modify and delete a row that is not the administrator's.
        QVERIFY_OK(addUser(t, "2"));
        QVERIFY_OK(addUser(t, "3"));
        // Every other right of the four, so only the right code can open the command.
        for (int other : {10701, 10702, 10703, 10705}) {
            if (other != code)
                QVERIFY_OK(grant(t.db(), "2", other));
        }
        ScriptedUi ui;
        // Logged in as user 2, who only has the rights granted below.
        Session session{"2", "", false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, "3"));
        QPushButton *buttons[] = {form.newButton(), form.modifyButton(), form.deleteButton(),
                                  form.permissionButton()};
        // Without its right the click shows only the denial message: exactly one recorded entry
        // and nothing else opened.
        buttons[command]->click();
        QCOMPARE(ui.messages(), QStringList{TWorkerForm::permissionDeniedText()});
        QCOMPARE(ui.shown.size(), 1);

        // After the grant the same click must pass; clearing shown makes first() refer to the
        // second click, and isEmpty is checked first so first() is never called on an empty list.
        QVERIFY_OK(grant(t.db(), "2", code));
        ui.shown.clear();
        buttons[command]->click();
        QVERIFY(!ui.shown.isEmpty());
        QCOMPARE(ui.shown.first().kind, kind);
        QVERIFY(ui.messages().isEmpty());
    }

    // Supplies one row per database engine TestDatabase offers, read below as "engine".
    void newUserThroughTheDialog_data() { TestDatabase::addEngineRows(); }
    void newUserThroughTheDialog()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "2"));
        ScriptedUi ui;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        QStringList items;
        bool editable = true;
        int startIndex = 0;
        QStringList labels;
        bool masked = false;
        QString cashierText;
        // The handler records how the dialog looks when it opens, before anything is typed, then
        // sets memo and cashier, which fillAndSave leaves alone, and saves number 12 as Eve with
        // an empty password.
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &d = userDialog(dialog);
            for (int i = 0; i < d.numberBox()->count(); ++i)
                items << d.numberBox()->itemText(i);
            editable = d.numberBox()->isEditable();
            startIndex = d.numberBox()->currentIndex();
            labels = labelTexts(d);
            masked = d.passwordEdit()->echoMode() == QLineEdit::Password &&
                     d.passwordAgainEdit()->echoMode() == QLineEdit::Password;
            cashierText = d.cashierBox()->text();
            d.memoEdit()->setText("evening");
            d.cashierBox()->setChecked(true);
            return fillAndSave("12", "Eve", "", "")(dialog);
        };
        form.newButton()->click();
        QCOMPARE(ui.shown.first().title, QStringLiteral("New user"));
        QStringList expected;
        // The list holds 1 to 18 although users 1 and 2 exist, so taken numbers are refused at
        // save time, as the "second 5" row below shows, rather than hidden.
        for (int n = 1; n <= 18; ++n)
            expected << QString::number(n);
        QCOMPARE(items, expected); // no 19 to choose
        QVERIFY(!editable);
        // No number is preselected in a new user dialog.
        QCOMPARE(startIndex, -1);
        QVERIFY(masked);
        QCOMPARE(cashierText, QStringLiteral("(To Sale, It's no manager)"));
        for (const char *label : {"Input User Info:", "UserId:", "UserName:", "Comments:",
                                  "Password:", "Pwd again:", "Not Manager"})
            QVERIFY2(labels.contains(QLatin1String(label)), label);
        QVERIFY(ui.messages().isEmpty());

        const auto row = stored(t, "12");
        QVERIFY(row);
        QCOMPARE(row->userName, QStringLiteral("Eve"));
        QCOMPARE(row->memo, QStringLiteral("evening"));
        QVERIFY(row->cashier);
        // After saving, the list selects the row just added.
        QCOMPARE(form.currentRow()->workerName, QStringLiteral("12"));
        // An empty password is a password: the user logs in with nothing typed.
        QVERIFY_OK(LoginCheck(t.db(), key(t)).login("12", "", true));
    }

    // Each row makes the first save fail one way. "nothing chosen" passes "", which findText does
    // not find, so the index becomes -1. Only "passwords differ" shows its message under the title
    // Warning; the others have an empty title.
    void refusedSaveKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing chosen") << ""
                                        << "Ann"
                                        << "pw" << Users::notANumberText() << "";
        QTest::newRow("blank name") << "7"
                                    << "  "
                                    << "pw" << Users::emptyNameText() << "";
        QTest::newRow("passwords differ") << "7"
                                          << "Ann"
                                          << "px" << Users::passwordsDifferText() << "Warning";
        QTest::newRow("second 5") << "5"
                                  << "Ann"
                                  << "pw" << Users::duplicateNumberText() << "";
    }
    void refusedSaveKeepsTheDialogOpen()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, title);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "5"));
        ScriptedUi ui;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        int firstResult = -1;
        // Both saves happen in the same dialog: the first is refused and leaves it open, the
        // second with number 8 is accepted and closes it.
        ui.modalHandlers << [&](QDialog &dialog) {
            firstResult = fillAndSave(number, name, "pw", again)(dialog);
            // Still open with what was typed: correct it and save again.
            return fillAndSave("8", "Ann", "pw", "pw")(dialog);
        };
        form.newButton()->click();
        // shown.at(0) is the dialog itself and shown.at(1) the refusal message; afterwards the
        // database holds users 1, 5 and 8.
        QCOMPARE(firstResult, int(QDialog::Rejected));
        QCOMPARE(ui.messages(), QStringList{message});
        QCOMPARE(ui.shown.at(1).title, title);
        QVERIFY(stored(t, "8"));
        QCOMPARE(Users(t.db(), key(t)).list().value().size(), 3);
    }

    // Only user 1 exists; index 3 of the number box is "4", since the list starts at 1.
    void cancelStoresNothing()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        ui.modalHandlers << [](QDialog &dialog) {
            auto &d = userDialog(dialog);
            d.numberBox()->setCurrentIndex(3);
            d.nameEdit()->setText("Nobody");
            d.cancelButton()->click();
            return d.result();
        };
        form.newButton()->click();
        QCOMPARE(form.model()->rowCount(), 1);
        QVERIFY(!stored(t, "4"));
    }

    // The dialog is built straight from Users, without the list window, and shown so that keyboard
    // focus works. Return moves focus from number to name, memo, password and password again;
    // Return in the last edit saves.
    void enterWalksTheFields()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        const Users users(t.db(), key(t));
        TAddorEditWorkerForm dialog(users, ui);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.focusWidget(), dialog.numberBox());
        dialog.numberBox()->setCurrentIndex(dialog.numberBox()->findText("9"));
        const QList<QWidget *> path{dialog.nameEdit(), dialog.memoEdit(), dialog.passwordEdit(),
                                    dialog.passwordAgainEdit()};
        QTest::keyClick(dialog.numberBox(), Qt::Key_Return);
        for (int i = 0; i < path.size(); ++i) {
            QCOMPARE(dialog.focusWidget(), path.at(i));
            if (i == 0)
                dialog.nameEdit()->setText("Nine");
            if (i + 1 < path.size())
                QTest::keyClick(path.at(i), Qt::Key_Return);
        }
        // Return in the earlier fields only moves focus and never accepts.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QTest::keyClick(dialog.passwordAgainEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.input().number, QStringLiteral("9"));
        // An accepted save shows no message.
        QVERIFY(ui.shown.isEmpty());
    }

    void modifyModeFocusAndLocks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("nameEnabled");
        // For the administrator's row the name stays locked, so focus starts in the memo edit
        // instead of the name.
        QTest::newRow("a user") << "3" << true;
        QTest::newRow("the administrator") << "1" << false;
    }
    void modifyModeFocusAndLocks()
    {
        QFETCH(QString, number);
        QFETCH(bool, nameEnabled);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "3", "old", true));
        ScriptedUi ui;
        const Users users(t.db(), key(t));
        TAddorEditWorkerForm dialog(users, ui);
        // Both users 3 and 1 exist here, so the dereference has a row.
        dialog.setModifyMode(*stored(t, number));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Modify User"));
        QVERIFY(!dialog.numberBox()->isEnabled());
        QCOMPARE(dialog.numberBox()->currentText(), number);
        QCOMPARE(dialog.nameEdit()->isEnabled(), nameEnabled);
        QCOMPARE(dialog.focusWidget(),
                 nameEnabled ? static_cast<QWidget *>(dialog.nameEdit()) : dialog.memoEdit());
        // The stored password is never shown: user 3 has "old", yet both edits start empty.
        QVERIFY(dialog.passwordEdit()->text().isEmpty());
        QVERIFY(dialog.passwordAgainEdit()->text().isEmpty());
    }

    void modifyFillsTheRowAndKeepsThePassword()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "3", "old", true));
        ScriptedUi ui;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, "3"));
        QString name, memo;
        bool cashier = false;
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &d = userDialog(dialog);
            name = d.nameEdit()->text();
            memo = d.memoEdit()->text();
            cashier = d.cashierBox()->isChecked();
            // Saves with both password edits empty, which keeps the stored password.
            return fillAndSave("3", "Bobby", "", "")(dialog);
        };
        form.modifyButton()->click();
        QCOMPARE(ui.shown.first().title, QStringLiteral("Modify User"));
        QCOMPARE(name, QStringLiteral("User 3"));
        QCOMPARE(memo, QStringLiteral("memo 3"));
        QVERIFY(cashier);
        const auto row = stored(t, "3");
        QCOMPARE(row->userName, QStringLiteral("Bobby"));
        // Compares with a fresh encryption of "old", so it relies on EncryptString giving the same
        // text for the same input and key.
        QCOMPARE(row->password, EncryptString("old", key(t)).value());
        // The list row shows the new name without being reopened.
        QCOMPARE(form.rowAt(rowOf(form, "3"))->userName, QStringLiteral("Bobby"));
    }

    void onlyTheAdministratorModifiesItsRow_data()
    {
        QTest::addColumn<QString>("loginUser");
        QTest::addColumn<bool>("opens");
        // User 2 holds the modify right, yet only user 1 may open the administrator's row.
        QTest::newRow("user 2") << "2" << false;
        QTest::newRow("user 1") << "1" << true;
    }
    void onlyTheAdministratorModifiesItsRow()
    {
        QFETCH(QString, loginUser);
        QFETCH(bool, opens);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "2"));
        QVERIFY_OK(grant(t.db(), "2", 10702));
        ScriptedUi ui;
        Session session{loginUser, "", false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, "1"));
        // The handler is queued in both rows; when the modify is refused it is never called.
        ui.modalHandlers << fillAndSave("1", "", "taken", "taken");
        form.modifyButton()->click();
        QCOMPARE(kindCount(ui, "modal"), opens ? 1 : 0);
        QCOMPARE(ui.messages(), opens ? QStringList() : QStringList{Users::adminRowRefusedText()});
        // When refused, the stored password of user 1 stays as it was.
        QCOMPARE(stored(t, "1")->password, opens ? EncryptString("taken", key(t)).value() : "");
    }

    void sessionFollowsOwnNewPassword_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("loginUser");
        QTest::addColumn<QString>("row");
        // Worked rows: "own row, no password typed" keeps user 2's "two", so "two" still unlocks.
        // In "another user's row" the administrator changes user 2, and its own empty password
        // still unlocks.
        QTest::addColumn<QString>("password");  // typed twice; empty keeps the stored one
        QTest::addColumn<QString>("unlocking"); // what the lock screen takes afterwards
        for (const QString &engine : TestDatabase::engines()) {
            // Returns a pointer to the new row so its name can carry the engine prefix; the rows
            // below dereference it to stream their values.
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(engine + "/" + QLatin1String(name)));
            };
            *row("admin's own row") << engine << "1"
                                    << "1"
                                    << "fresh"
                                    << "fresh";
            *row("own row of user 2") << engine << "2"
                                      << "2"
                                      << "fresh"
                                      << "fresh";
            *row("own row, no password typed") << engine << "2"
                                               << "2"
                                               << ""
                                               << "two";
            *row("another user's row") << engine << "1"
                                       << "2"
                                       << "fresh"
                                       << "";
        }
    }
    void sessionFollowsOwnNewPassword()
    {
        QFETCH(QString, engine);
        QFETCH(QString, loginUser);
        QFETCH(QString, row);
        QFETCH(QString, password);
        QFETCH(QString, unlocking);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "2", "two"));
        QVERIFY_OK(grant(t.db(), "2", 10702));
        // The logged-in user's stored ciphertext becomes the session password, as after a login.
        const QString before = stored(t, loginUser)->password;
        ScriptedUi ui;
        Session session{loginUser, before, false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, row));
        ui.modalHandlers << fillAndSave(row, "Renamed", password, password);
        form.modifyButton()->click();
        QVERIFY(ui.messages().isEmpty());
        // The session password must equal the logged-in user's stored one, so it follows a change
        // to the user's own row and stays put otherwise.
        QCOMPARE(session.LoginPassword, stored(t, loginUser)->password);

        TFrm_lockScreen lock(ui, session, t.dm());
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        // What the logged-in user could type before: user 1 starts with the empty password, user 2
        // with "two".
        const QString stale = loginUser == QLatin1String("1") ? QString() : QStringLiteral("two");
        // When the old password is not the one expected to unlock, it must now be refused. This
        // proves the lock screen checks the updated session; when both are the same the wrong try
        // is skipped.
        if (stale != unlocking) {
            lock.passwordEdit()->setText(stale);
            QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
            QVERIFY(lock.isVisible());
        }
        lock.passwordEdit()->setText(unlocking);
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
        QVERIFY(!lock.isVisible());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("ok");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + "/OK")) << engine << true;
            QTest::newRow(qPrintable(engine + "/Cancel")) << engine << false;
        }
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, engine);
        QFETCH(bool, ok);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "4"));
        // Gives user 4 one Access row, so the count below shows a confirmed delete also removes
        // the user's rights.
        QVERIFY_OK(grant(t.db(), "4", 102));
        ScriptedUi ui;
        // The answer is queued before the click, because the question is asked synchronously
        // inside it.
        ui.answers << (ok ? Ui::Answer::Ok : Ui::Answer::Cancel);
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, "4"));
        form.deleteButton()->click();
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown.first().kind, QStringLiteral("ask"));
        QCOMPARE(ui.shown.first().title, QStringLiteral("Warning"));
        QCOMPARE(ui.shown.first().text, QStringLiteral("Delete, are you sure?"));
        // OK removes the user from the table, from Access and from the list; Cancel leaves all
        // three as they were.
        QCOMPARE(bool(stored(t, "4")), !ok);
        QCOMPARE(accessRows(t, "4"), ok ? 0 : 1);
        QCOMPARE(rowOf(form, "4") >= 0, !ok);
    }

    void administratorIsNotDeleted()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        ui.answers << Ui::Answer::Ok;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, "1"));
        form.deleteButton()->click();
        // The administrator is refused before any question, so no "ask" entry is recorded.
        QCOMPARE(ui.messages(), QStringList{Users::systemUserText()});
        QCOMPARE(kindCount(ui, "ask"), 0);
        QVERIFY(stored(t, "1"));
    }

    void failedDeleteIsReported()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "4"));
        QVERIFY_OK(blockUserDeletion(t));
        ScriptedUi ui;
        ui.answers << Ui::Answer::Ok;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, "4"));
        form.deleteButton()->click();
        // Exactly one message, and it carries the trigger's error text; the user stays both in the
        // database and in the list.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.lastMessage().contains("users are kept"), qPrintable(ui.lastMessage()));
        QVERIFY(stored(t, "4"));
        QVERIFY(rowOf(form, "4") >= 0);
    }

    void permissionOfTheAdministratorRow_data()
    {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("opened"); // empty: "Admin no need Setting!"
        // With the administrator's row current, the editor opens for another user, here user 2,
        // and the list's current row moves to that user. With only the administrator present, a
        // message is shown instead.
        QTest::newRow("three users, admin row") << QStringList{"2", "3"} << "1"
                                                << "2";
        QTest::newRow("three users, a user row") << QStringList{"2", "3"} << "3"
                                                 << "3";
        QTest::newRow("only the admin") << QStringList() << "1"
                                        << "";
    }
    void permissionOfTheAdministratorRow()
    {
        QFETCH(QStringList, others);
        QFETCH(QString, start);
        QFETCH(QString, opened);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        for (const QString &number : others)
            QVERIFY_OK(addUser(t, number, {}, number == QLatin1String("3")));
        ScriptedUi ui;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        form.setCurrentRowIndex(rowOf(form, start));
        QString loaded;
        bool isEditor = false;
        ui.modalHandlers << [&](QDialog &dialog) {
            // qobject_cast checks the dialog really is the rights editor; returning Rejected
            // closes it without changes.
            auto *access = qobject_cast<TForm_Access *>(&dialog);
            isEditor = access != nullptr;
            if (access)
                loaded = access->rights().userNo();
            return int(QDialog::Rejected);
        };
        form.permissionButton()->click();
        if (opened.isEmpty()) {
            // With no other user, only the message appears and no dialog opens.
            QCOMPARE(ui.messages(), QStringList{TWorkerForm::adminNeedsNoRightsText()});
            QCOMPARE(kindCount(ui, "modal"), 0);
            return;
        }
        QVERIFY(ui.messages().isEmpty());
        QVERIFY(isEditor);
        QCOMPARE(loaded, opened);
        QCOMPARE(form.currentRow()->workerName, opened);
    }

    // The delivered administrator has the empty password; leaving "Old" empty is typing it.
    void deliveredEmptyPasswordIsChanged()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        // The session holds the administrator's stored ciphertext, and the "Old" edit is never
        // touched.
        Session session{"1", stored(t, "1")->password, false};
        TFrm_modifPaWd dialog(t.dm(), ui, session);
        dialog.newPasswordEdit()->setText("boss");
        dialog.newAgainEdit()->setText("boss");
        dialog.okButton()->click();
        QCOMPARE(ui.messages(), QStringList{Users::passwordChangedText()});
        QCOMPARE(stored(t, "1")->password, EncryptString("boss", key(t)).value());
    }

    void changePasswordWindow_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::newRow("changed") << "two"
                                 << "new"
                                 << "new" << Users::passwordChangedText();
        // "TWO" differs from "two" only in case, so the old-password check is case-sensitive;
        // "nEw" tests the same for the repeated new password.
        QTest::newRow("old wrong") << "TWO"
                                   << "new"
                                   << "new" << Users::oldPasswordWrongText();
        QTest::newRow("new differ") << "two"
                                    << "new"
                                    << "nEw" << Users::newPasswordsDifferText();
    }
    void changePasswordWindow()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(QString, message);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addUser(t, "2", "two"));
        const QString before = stored(t, "2")->password;
        ScriptedUi ui;
        Session session{"2", before, false};
        TFrm_modifPaWd dialog(t.dm(), ui, session);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Password"));
        QCOMPARE(dialog.UserNo, QStringLiteral("2"));
        // Both new-password edits carry the same caption, so the list has "New Password" twice.
        QCOMPARE(labelTexts(dialog), (QStringList{"Old Password", "New Password", "New Password"}));
        for (QLineEdit *edit :
             {dialog.oldPasswordEdit(), dialog.newPasswordEdit(), dialog.newAgainEdit()})
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Focus is placed in the first edit so each Return can be seen to move it on; the last
        // step uses the OK button instead of Return.
        dialog.oldPasswordEdit()->setFocus();
        dialog.oldPasswordEdit()->setText(oldPassword);
        QTest::keyClick(dialog.oldPasswordEdit(), Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), dialog.newPasswordEdit());
        dialog.newPasswordEdit()->setText(newPassword);
        QTest::keyClick(dialog.newPasswordEdit(), Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), dialog.newAgainEdit());
        dialog.newAgainEdit()->setText(again);
        dialog.okButton()->click();

        QCOMPARE(ui.messages(), QStringList{message});
        const bool changed = message == Users::passwordChangedText();
        // Only a successful change closes and accepts the window. A refusal leaves it visible and
        // Rejected, and leaves both the stored password and the session at their earlier value.
        QCOMPARE(dialog.isVisible(), !changed);
        QCOMPARE(dialog.result(), int(changed ? QDialog::Accepted : QDialog::Rejected));
        const QString now = stored(t, "2")->password;
        QCOMPARE(now, changed ? EncryptString("new", key(t)).value() : before);
        QCOMPARE(session.LoginPassword, now);
        if (!changed)
            return;
        // After the change the lock screen must refuse the old "two" and open with "new", so it
        // reads the updated session.
        TFrm_lockScreen lock(ui, session, t.dm());
        lock.show();
        lock.passwordEdit()->setText("two");
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
        QVERIFY(lock.isVisible());
        lock.passwordEdit()->setText("new");
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
        QVERIFY(!lock.isVisible());
    }

    void adminCheckWindow_data()
    {
        QTest::addColumn<bool>("withAdmin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::newRow("right") << true << "boss" << true;
        QTest::newRow("wrong") << true << "bos" << false;
        // With no worker rows at all, no typed text passes, not even an empty one.
        QTest::newRow("no user 1, old password") << false << "boss" << false;
        QTest::newRow("no user 1, empty") << false << "" << false;
    }
    void adminCheckWindow()
    {
        QFETCH(bool, withAdmin);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // With no WHERE clause the update sets every user's password to "boss"; a new database has
        // only user 1.
        QVERIFY_OK(Sql::run(t.db(), "admin", "UPDATE worker_table SET password = :p",
                            {{":p", EncryptString("boss", key(t)).value()}}));
        if (!withAdmin)
            QVERIFY_OK(Sql::run(t.db(), "drop", "DELETE FROM worker_table"));
        ScriptedUi ui;
        TfrmAdminCheck dialog(t.dm(), ui);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Input Admin Password"));
        QVERIFY(labelTexts(dialog).contains("It need Admin Password"));
        QVERIFY(labelTexts(dialog).contains(QString::fromUtf8("Admin Password：")));
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("&Ok"));
        QVERIFY(dialog.okButton()->isDefault());
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("&Cancel"));
        QVERIFY(dialog.ResultText.isEmpty());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.passwordEdit()->setText(typed);
        // Enter in the edit presses the default button.
        QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return);
        // A right password sets ResultText to "mrOk" and closes the window. A wrong one shows
        // "Password is Wrong!" and keeps it open, and Cancel then closes it with ResultText still
        // empty.
        QCOMPARE(dialog.ResultText, right ? QStringLiteral("mrOk") : QString());
        QCOMPARE(dialog.isVisible(), !right);
        QCOMPARE(ui.messages(), right ? QStringList() : QStringList{"Password is Wrong!"});
        if (!right) {
            dialog.cancelButton()->click();
            QVERIFY(!dialog.isVisible());
            QVERIFY(dialog.ResultText.isEmpty());
        }
    }

    void lockScreenLooks()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        // User 7 does not exist; the lock screen shows the session's user number regardless.
        Session session{"7", "", false};
        TFrm_lockScreen lock(ui, session, t.dm());
        QVERIFY(lock.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(lock.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(lock.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(lock.palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(lock.bannerLabel()->text(), QStringLiteral("--TILLORA--"));
        QCOMPARE(lock.bannerLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
        const QFont font = lock.bannerLabel()->font();
        QCOMPARE(font.pixelSize(), 56);
        QVERIFY(font.bold());
        QVERIFY(font.italic());
        QVERIFY(labelTexts(lock).contains("Locked..."));
        QCOMPARE(lock.passwordGroup()->title(), QStringLiteral("Input Password"));
        const QStringList groupTexts = labelTexts(*lock.passwordGroup());
        QVERIFY(groupTexts.contains("User:"));
        QVERIFY(groupTexts.contains("Password"));
        QCOMPARE(lock.hintLabel()->text(),
                 QStringLiteral("  (Enter password and press Enter)          "));
        QCOMPARE(lock.passwordEdit()->echoMode(), QLineEdit::Password);
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        QCOMPARE(lock.userLabel()->text(), QStringLiteral("7"));
        // For a 1024 by 768 screen the password group is expected at x 350; the banner timer ticks
        // every 300 ms once shown.
        lock.layoutFor(QSize(1024, 768));
        QCOMPARE(lock.passwordGroup()->x(), 350);
        QCOMPARE(lock.timer()->interval(), 300);
        QVERIFY(lock.timer()->isActive());
    }

    void lockScreenOpensOnlyWithThePassword()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        // The session password is the ciphertext of "secret", so the lock screen checks typed text
        // against it.
        Session session{"1", EncryptString("secret", key(t)).value(), false};
        TFrm_lockScreen lock(ui, session, t.dm());
        // isShown is static and is true only while a lock screen is on screen.
        QVERIFY(!TFrm_lockScreen::isShown());
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        QVERIFY(TFrm_lockScreen::isShown());

        // Escape on the window or the edit, close(), reject() and done(Rejected) must all leave
        // the screen up; close() reports false.
        QTest::keyClick(&lock, Qt::Key_Escape);
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Escape);
        QVERIFY(!lock.close()); // what Alt+F4 and the window manager ask for
        lock.reject();
        lock.done(QDialog::Rejected);
        QVERIFY(lock.isVisible());

        // A wrong password, here differing only in case, keeps the screen up, clears the edit and
        // leaves it locked.
        lock.passwordEdit()->setText("Secret");
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
        QVERIFY(lock.isVisible());
        QVERIFY(lock.passwordEdit()->text().isEmpty());
        QVERIFY(!lock.isUnlocked());

        lock.passwordEdit()->setText("secret");
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
        // The right password closes with Accepted and clears isShown.
        QVERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
        QVERIFY(!TFrm_lockScreen::isShown());
    }

    void bannerWrapsAtTheRight_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1024") << 1024;
    }
    void bannerWrapsAtTheRight()
    {
        QFETCH(int, width);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        Session session{"1", "", false};
        TFrm_lockScreen lock(ui, session, t.dm());
        // The timer is stopped so only explicit step() calls move the banner.
        lock.timer()->stop();
        lock.layoutFor(QSize(width, 768));
        QCOMPARE(lock.bannerLabel()->x(), 0);
        const int y = lock.bannerLabel()->y();
        lock.step();
        QCOMPARE(lock.bannerLabel()->x(), 10);
        // Each step moves the banner 10 pixels right until it would pass the width less 100. At
        // 800, steps is 70: x runs 0, 10, ... 700; 700 is at most 700, and 710 would pass, so the
        // next step wraps to 0. At 1024, steps is 92: 920 is at most 924, and 930 wraps.
        const int steps = (width - 100) / 10;
        for (int i = 1; i < steps; ++i)
            lock.step();
        // The last place at or before the screen width less 100 pixels; the next one is past it.
        QCOMPARE(lock.bannerLabel()->x(), steps * 10);
        lock.step();
        QCOMPARE(lock.bannerLabel()->x(), 0);
        // Wrapping changes only x; the banner keeps its line.
        QCOMPARE(lock.bannerLabel()->y(), y);
    }
};

// Creates the application object the widgets need and runs every slot of the class in order,
// including each _data row.
QTEST_MAIN(TstUserWindows)
#include "tst_userwindows.moc"
