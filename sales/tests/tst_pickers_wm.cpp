// The windows a row is picked from (the held bills, the goods sharing a scanned code, the item
// finder, the user list, the birthday lists and the sale screen's help table) under a real
// window manager: each opens with the grid focused on
// its first row, keys typed with xdotool move and choose, and the choice is the row under the
// cursor.

#include "backoffice/ui/tfrmmemberbirthday.h"
#include "core/db/sql.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/querymodel.h"
#include "core/ui/tform_access.h"
#include "core/ui/tfrm_findprod.h"
#include "core/ui/tfrm_select_yima.h"
#include "core/ui/tworkerform.h"
#include "core/users.h"
#include "sales/heldbills.h"
#include "sales/ui/saledialogs.h"
#include "sales/ui/tfrm_guadanshow.h"

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// A key, and time for the window to act on it.
bool pressKeys(const QString &keys)
{
    const bool done = xkeys::pressKeys(keys);
    // Keys come from outside the process, so each one gets a 250 ms pause before the caller checks
    // any widget state.
    QTest::qWait(250);
    return done;
}

using xkeys::screenshot;
using xkeys::showActive;

// Inserts a held-bill header directly into GuadanMain with the given number, the time as text and
// Can set to 1. The held-bill list reads these rows.
Status holdBill(const QSqlDatabase &db, const QString &number, const QString &at)
{
    return Status::from(Sql::run(db, "held bill",
                                 "INSERT INTO GuadanMain (Danhao, DanDate, Can) "
                                 "VALUES (:no, :at, 1)",
                                 {{":no", number}, {":at", at}}));
}

} // namespace

class TstPickersWm : public QObject
{
    Q_OBJECT

private slots:
    // The two held bills are one hour apart. The list opens on row 0, so one Down and then Enter
    // must accept the dialog and choose the later bill.
    void heldBillChosenByEnter()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(holdBill(t.db(), "DAN20261216090000", "2026-12-16 09:00:00"));
        QVERIFY_OK(holdBill(t.db(), "DAN20261216100000", "2026-12-16 10:00:00"));
        ScriptedUi ui;
        HeldBills held(t.db(), HeldBills::newScreenSign());
        TFrm_GuadanShow list(held, ui, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(showActive(list));
        QCOMPARE(QApplication::focusWidget(), list.grid());
        QCOMPARE(list.grid()->currentIndex().row(), 0);
        QVERIFY(!list.grid()->verticalHeader()->isVisible());
        // Column 1 shows the time in the format passed to the window, which here matches the
        // inserted text exactly.
        QCOMPARE(list.model()->index(1, 1).data().toString(), QString("2026-12-16 10:00:00"));
        screenshot("held-bills");
        QVERIFY(pressKeys("Down"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QCOMPARE(list.ChosenBillNo, QString("DAN20261216100000"));
    }

    // Scan code 12 lists exactly two rows, the items 12 and 120, and leaves out 13. From row 0,
    // one Down picks 120.
    void sharedBarcodeChosenByEnter()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        CatalogueBuilder shop(t.db());
        QVERIFY_OK(shop.item({"12", "Item 12", "pcs", 1, 3.5}));
        QVERIFY_OK(shop.item({"120", "Item 120", "box", 1, 12}));
        QVERIFY_OK(shop.item({"13", "Item 13"}));
        ScriptedUi ui;
        TFrm_Select_YiMa choice(t.dm(), ui);
        choice.ScanCode = QStringLiteral("12");
        QVERIFY(showActive(choice));
        QCOMPARE(QApplication::focusWidget(), choice.grid());
        QCOMPARE(choice.model()->rowCount(), 2);
        QCOMPARE(choice.grid()->currentIndex().row(), 0);
        screenshot("shared-barcode");
        QVERIFY(pressKeys("Down"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(choice.result(), int(QDialog::Accepted));
        QCOMPARE(choice.SelectedBarcode, QString("120"));
    }

    // The finder starts unfiltered and reads a page at a time. The 450 filler items make more than
    // one page, so the model first holds exactly pageSize() rows and can still fetch more.
    void finderChosenByEnter()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        CatalogueBuilder shop(t.db());
        QVERIFY_OK(shop.category("101", "1", "Drinks"));
        QVERIFY_OK(shop.item({"9002", "Orange juice", "btl", 1, 3, "101", "1L"}));
        QVERIFY_OK(shop.item({"9001", "Apple juice", "btl", 1, 3, "101", "1L"}));
        // More than a page of the finder, in another category.
        QVERIFY_OK(shop.items(450, QStringLiteral("8"), QStringLiteral("1")));
        ScriptedUi ui;
        TFrm_FindProd finder(t.dm(), ui);
        QVERIFY(showActive(finder));
        QCOMPARE(QApplication::focusWidget(), finder.grid());
        QCOMPARE(finder.grid()->currentIndex().row(), 0);
        QVERIFY(!finder.grid()->verticalHeader()->isVisible());
        QCOMPARE(finder.model()->rowCount(), finder.pageSize());
        QVERIFY(finder.model()->canFetchMore({}));
        QCOMPARE(finder.grid()->model()->headerData(1, Qt::Horizontal).toString(),
                 QString("Produce name"));
        // Every column in sight beside the tree.
        const QTableView *grid = finder.grid();
        // Adds column 3's viewport position to its width to get its right edge. That edge must lie
        // inside the viewport, so columns 0 to 3 fit without scrolling.
        const int shown = grid->horizontalHeader()->sectionViewportPosition(3) +
                          grid->horizontalHeader()->sectionSize(3);
        QVERIFY2(shown <= grid->viewport()->width(), qPrintable(QString::number(shown)));
        screenshot("finder");
        // Going to the end of what is read reads the next page.
        QVERIFY(pressKeys("ctrl+End"));
        // ctrl+End reaches the last loaded row, which makes the model read another page. The row
        // count must therefore grow past one page, and no message may be shown.
        QVERIFY(finder.model()->rowCount() > finder.pageSize());
        QVERIFY(ui.messages().isEmpty());

        // A second finder on the same ui is filtered through its category tree rather than its
        // grid.
        TFrm_FindProd drinks(t.dm(), ui);
        QVERIFY(showActive(drinks));
        drinks.kindTree()->setFocus();
        // Top-level item 0 is the tree's root. It is made current by code so that the Down key
        // lands on the first category below it.
        drinks.kindTree()->setCurrentItem(drinks.kindTree()->topLevelItem(0));
        // Down from the root to its first category lists that category alone.
        QVERIFY(pressKeys("Down"));
        // Only the two juices belong to category 101.
        QCOMPARE(drinks.model()->rowCount(), 2);
        drinks.grid()->setFocus();
        QVERIFY(pressKeys("Down"));
        QVERIFY(pressKeys("Return"));
        QCOMPARE(drinks.result(), int(QDialog::Accepted));
        // Row 1 holds 9002 even though 9002 was added before 9001, so the finder orders its rows
        // rather than keeping the insertion order.
        QCOMPARE(drinks.SelectedBarcode, QString("9002"));
    }

    // The help table has 22 rows, with Enter on row 19. Two Downs move the cursor from row 0 to
    // row 2. F12 hides the window and leaves its result as Rejected.
    void helpTableClosesWithF12()
    {
        REQUIRE_WM();
        ScriptedUi ui;
        TFrmPosHelp help(ui);
        QVERIFY(showActive(help));
        QCOMPARE(help.grid()->model()->rowCount(), 22);
        QCOMPARE(help.grid()->model()->index(19, 0).data().toString(), QString("Enter"));
        QVERIFY(!help.grid()->verticalHeader()->isVisible());
        // The three columns in sight, the last as wide as its longest text allows.
        const QTableView *grid = help.grid();
        // The right edge of column 2 must lie inside the viewport, the same check as the finder's,
        // so all three columns are visible.
        QVERIFY(grid->horizontalHeader()->sectionViewportPosition(2) +
                    grid->horizontalHeader()->sectionSize(2) <=
                grid->viewport()->width());
        QCOMPARE(QApplication::focusWidget(), help.grid());
        QCOMPARE(help.grid()->currentIndex().row(), 0);
        QVERIFY(pressKeys("Down"));
        QVERIFY(pressKeys("Down"));
        QCOMPARE(help.grid()->currentIndex().row(), 2);
        screenshot("pos-help");
        QVERIFY(pressKeys("F12"));
        QVERIFY(!help.isVisible());
        QCOMPARE(help.result(), int(QDialog::Rejected));
    }

    void userListShowsItsRows()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // Users is built with the data module's cipher key text.
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        QVERIFY_OK(users.addUser(UserInput{"2", "Ann", "till", "", "", true}));
        ScriptedUi ui;
        Session session{"1", "", false};
        TWorkerForm form(t.dm(), ui, session);
        QVERIFY(showActive(form));
        // The database already holds user 1, so adding user 2 gives two rows, with user 1 current
        // first.
        QCOMPARE(form.model()->rowCount(), 2);
        QCOMPARE(form.currentRow()->workerName, QString("1"));
        screenshot("user-list");
        form.grid()->setFocus();
        QVERIFY(pressKeys("Down"));
        // Down on the grid moves the current row to user 2, whose row reports it as a cashier.
        QCOMPARE(form.currentRow()->workerName, QString("2"));
        QVERIFY(form.currentRow()->cashier);
    }

    void rightTickedWithSpace()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        const Users users(t.db(), t.dm().secrets.CipherKeyText);
        QVERIFY_OK(users.addUser(UserInput{"2", "Ann", "till", "", "", true}));
        ScriptedUi ui;
        TForm_Access form(t.dm(), ui);
        // Rights are loaded for user 2 with true before the form is shown, which yields the
        // cashier's three rows counted below.
        form.LoadRights(QStringLiteral("2"), true);
        QVERIFY(showActive(form));
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        QCOMPARE(QApplication::focusWidget(), form.grid());
        const QAbstractItemModel *model = form.grid()->model();
        // A cashier sees the sale screen's rights only.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(1, TForm_Access::NoColumn).data().toString(), QString("2"));
        QCOMPARE(model->index(1, TForm_Access::UserNameColumn).data().toString(), QString("2"));
        QCOMPARE(form.grid()->currentIndex().row(), 0);
        QVERIFY(pressKeys("Down"));
        QCOMPARE(form.grid()->currentIndex().row(), 1);
        // Reads the access code and the old tick of row 1 before pressing space, so the checks
        // below hold whichever state the right starts in.
        const int code = form.rights().rows().at(1).AccessCode;
        const bool was = form.rights().rows().at(1).control;
        QVERIFY(pressKeys("space"));
        QCOMPARE(model->index(1, TForm_Access::ValuesColumn).data(Qt::CheckStateRole),
                 QVariant(was ? Qt::Unchecked : Qt::Checked));
        screenshot("rights");
        // The tick is written when its row is left.
        QCOMPARE(CheckRight(t.db(), "2", code, "C").valueOr(was), was);
        QVERIFY(pressKeys("Down"));
        QCOMPARE(CheckRight(t.db(), "2", code, "C").valueOr(was), !was);
        QVERIFY(ui.messages().isEmpty());
        // Closes the maximised form as a rejection.
        form.reject();
    }

    void birthdayPagesShowTheirMembers()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The test uses the real current date, so the member's birthday is always three days ahead
        // of the day the test runs.
        const QDate today = QDate::currentDate();
        QVERIFY_OK(Sql::run(t.db(), "member",
                            "INSERT INTO CtMember (CtMemberNO, CtName, CtSex, CtAge, CtTel) "
                            "VALUES ('M1', 'Ann', 'F', :born, '555')",
                            {{":born", sqlDate(today.addDays(3).addYears(-30))}}));
        ScriptedUi ui;
        TFrmMemberBirthday window(ui, t.db());
        window.openLists(QDateTime::currentDateTime());
        QVERIFY(showActive(window));
        window.pages()->setCurrentIndex(1);
        // A birthday three days away falls in the Week page's list but not in Today's.
        QCOMPARE(window.members(Birthdays::Page::Week)->rowCount(), 1);
        QCOMPARE(window.members(Birthdays::Page::Today)->rowCount(), 0);
        screenshot("birthdays");
        window.reject();
    }
};

QTEST_MAIN(TstPickersWm)
#include "tst_pickers_wm.moc"
