/*
 * Drives the back-office member windows against a fresh test database in every case, through a
 * scripted UI that records each message and question and replays queued answers instead of showing
 * dialogs. A case seeds rows with the fixture helpers or plain SQL, opens a window, then presses
 * its keys, clicks its buttons or calls its slots. Checks look both at what the window said
 * through the scripted UI and at what landed in the tables or the option store. Cases with a _data
 * twin run once per engine row; the rest run on SQLite only.
 */
#include "backoffice/tests/memberfixture.h"
#include "backoffice/ui/tfrm_memberinfo.h"
#include "backoffice/ui/tfrm_memberjifen.h"
#include "backoffice/ui/tfrm_memberprice.h"
#include "backoffice/ui/tfrmmemberbirthday.h"
#include "core/optionkeys.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/gridprobe.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/editgrid.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace memberfixture;

// Qt Test runs each private slot as one case, and a slot ending in _data supplies the engine rows
// that its twin reads with QFETCH.
class TstMemberWindows : public QObject
{
    Q_OBJECT

private slots:
    // The rules give rule 1 a threshold of 2000 and rule 2 a threshold of 1000, and the member
    // sits at level 3 with a sale of 2500. A list opened with "2" leaves the level at 3 and
    // refuses F2. A list opened with "1" recomputes the levels, so the 2500 meets rule 1's 2000
    // and the member becomes level 1, which the grid shows as Gold member.
    void openingTheListRaisesLevels()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // Any rule number other than 1 or 2 gets a threshold of 0.
        QVERIFY_OK(Sql::run(t.db(), "rules",
                            "UPDATE CtMemberRule SET CtUpdateLevel = CASE CtNO WHEN 1 THEN 2000 "
                            "WHEN 2 THEN 1000 ELSE 0 END"));
        QVERIFY(addSale(t.db(), addMember(t.db(), "M1", 3), 2500));
        ScriptedUi clerkUi;
        Tfrm_MemberInfo clerk(clerkUi, t.db(), QStringLiteral("2"));
        QVERIFY(clerk.openWindow());
        QVERIFY(clerkUi.messages().isEmpty());
        // Opening with "2" must not touch levels, even though the sales qualify for a higher one.
        QCOMPARE(value(t.db(), "SELECT CtLevel FROM CtMember").toInt(), 3);
        QVERIFY(!clerk.runKey(Qt::Key_F2));
        QCOMPARE(clerkUi.lastMessage(), QStringLiteral("Permission denied!"));

        ScriptedUi ui;
        Tfrm_MemberInfo list(ui, t.db(), QStringLiteral("1"));
        QVERIFY(list.openWindow());
        QCOMPARE(value(t.db(), "SELECT CtLevel FROM CtMember").toInt(), 1);
        QCOMPARE(GridProbe(*list.model()).cell(0, "Level"), QStringLiteral("Gold member"));
    }

    // An empty list refuses the commands that need members with the list's own words; the active
    // flag reads as the import takes it.
    void emptyListAndActiveFlag_data() { TestDatabase::addEngineRows(); }
    void emptyListAndActiveFlag()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        ScriptedUi ui;
        Tfrm_MemberInfo list(ui, t.db(), QStringLiteral("1"));
        QVERIFY(list.openWindow());
        // On an empty list each of the five keys fails and adds one No Data message, which is why
        // exactly five are expected.
        for (const int key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8})
            QVERIFY(!list.runKey(key));
        QCOMPARE(ui.messages(), QStringList(5, QStringLiteral("No Data")));

        addMember(t.db(), "M1", 3);
        addMember(t.db(), "M2", 3);
        QVERIFY_OK(Sql::run(t.db(), "inactive",
                            "UPDATE CtMember SET CtActivate = 0 WHERE CtMemberNO = 'M2'"));
        QVERIFY_OK(Sql::run(t.db(), "active",
                            "UPDATE CtMember SET CtActivate = 1 WHERE CtMemberNO = 'M1'"));
        // F9 is pressed so the grid picks up the two members added after the window opened; row 0
        // is expected to be M1 and row 1 M2.
        QVERIFY(list.runKey(Qt::Key_F9));
        GridProbe probe(*list.model());
        QCOMPARE(probe.cell(0, "Active"), QStringLiteral("True"));
        QCOMPARE(probe.cell(1, "Active"), QStringLiteral("False"));
    }

    // A new editor keeps the name disabled until Enter on the card field accepts a card. " M1 "
    // still matches the existing M1 despite its spaces and is refused as used, while M2 unlocks
    // the name. Enter on the sex field replaces the typed 2 with the word Woman.
    void editorChecksTheCardOnEnter()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        addMember(t.db(), "M1");
        ScriptedUi ui;
        TFrm_MemberEdit editor(ui, t.db(), Member{});
        QVERIFY(!editor.nameEdit()->isEnabled());
        editor.cardEdit()->setText(QStringLiteral(" M1 "));
        QTest::keyClick(editor.cardEdit(), Qt::Key_Return);
        QCOMPARE(ui.lastMessage(), Members::cardUsedText());
        QVERIFY(!editor.nameEdit()->isEnabled());
        editor.cardEdit()->setText(QStringLiteral("M2"));
        QTest::keyClick(editor.cardEdit(), Qt::Key_Return);
        QVERIFY(editor.nameEdit()->isEnabled());
        editor.sexEdit()->setText(QStringLiteral("2"));
        QTest::keyClick(editor.sexEdit(), Qt::Key_Return);
        QCOMPARE(editor.sexEdit()->text(), QStringLiteral("Woman"));
    }

    // The remark takes what its column holds where it is typed or pasted; a longer one that
    // arrives otherwise is refused by Save in the field's name, never cut and said saved.
    void remarkIsLimitedNeverCut_data() { TestDatabase::addEngineRows(); }
    void remarkIsLimitedNeverCut()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const qlonglong id = addMember(t.db(), "M1");
        auto stored = Members::byId(t.db(), id);
        QVERIFY_OK(stored);
        Member member = stored.value();
        member.CtSex = QStringLiteral("Woman");
        member.CtHomeAddr = QStringLiteral("High Street 1");
        // 150 characters is over the 100 the column holds, so this remark reaches the editor
        // through the loaded record rather than by typing or pasting.
        member.CtMemo = QString(150, u'r');
        ScriptedUi ui;
        TFrm_MemberEdit editor(ui, t.db(), member);
        QCOMPARE(editor.memoEdit()->toPlainText(), member.CtMemo);
        editor.modifyButton()->click();
        editor.saveButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Remark takes at most 100 characters."));
        QVERIFY(!ui.messages().contains(Members::savedText()));
        // The column must still be empty, showing that the refused save wrote nothing at all
        // rather than a shortened remark.
        QVERIFY(value(t.db(), "SELECT CtMemo FROM CtMember").toString().isEmpty());

        editor.memoEdit()->setPlainText(QString(99, u'r'));
        editor.memoEdit()->moveCursor(QTextCursor::End);
        // With 99 characters already present, only the first of the three typed keys fits, which
        // brings the field to exactly 100.
        QTest::keyClicks(editor.memoEdit(), QStringLiteral("abc"));
        QCOMPARE(editor.memoEdit()->toPlainText(), QString(99, u'r') + u'a');
        editor.memoEdit()->moveCursor(QTextCursor::Start);
        // A paste into a full field is dropped whole and not cut to fit, so the text stays
        // unchanged.
        editor.memoEdit()->insertPlainText(QStringLiteral("pasted"));
        QCOMPARE(editor.memoEdit()->toPlainText(), QString(99, u'r') + u'a');
        editor.saveButton()->click();
        QCOMPARE(ui.lastMessage(), Members::savedText());
        // Exactly 100 characters is within the limit and is stored unchanged.
        QCOMPARE(value(t.db(), "SELECT CtMemo FROM CtMember").toString(), QString(99, u'r') + u'a');
    }

    // The rules window opens read-only; the modify button switches it to editing and relabels
    // itself &Save. Rule 2's threshold becomes editable but rule 3's does not. Typing 1.5 into a
    // discount stops at 1 and shows the example of allowed values. A second click on the same
    // button saves the rules.
    void rulesWindowChecksTheDiscount()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        Tfrm_MemberRule rules(ui, t.db());
        QVERIFY(rules.openWindow());
        QVERIFY(!rules.discountEdit(1)->isEnabled());
        rules.modifyButton()->click();
        QCOMPARE(rules.modifyButton()->text(), QStringLiteral("&Save"));
        QVERIFY(rules.thresholdEdit(2)->isEnabled());
        QVERIFY(!rules.thresholdEdit(3)->isEnabled());
        rules.discountEdit(1)->clear();
        QTest::keyClicks(rules.discountEdit(1), QStringLiteral("1.5"));
        QCOMPARE(rules.discountEdit(1)->text(), QStringLiteral("1"));
        QCOMPARE(ui.lastMessage(), QStringLiteral("Example \"0.1,0.2,0.3....1\""));
        rules.thresholdEdit(1)->setText(QStringLiteral("2000"));
        rules.modifyButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Save is ok!"));
        // The 2000 typed into rule 1's threshold must be what the table now holds.
        QCOMPARE(value(t.db(), "SELECT CtUpdateLevel FROM CtMemberRule WHERE CtNO = 1").toInt(),
                 2000);
    }

    // queryPoints on RICH shows its 500 points. The gift then uses whatever card the field holds
    // at that moment, ALSO, and not the card that was last queried. The question must name ALSO,
    // and the Yes answer lets the 100-point gift through. ALSO's 300 drops to 200, and the gift
    // row records ALSO.
    void giftAsksForTheCardInTheField()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(addSale(t.db(), addMember(t.db(), "RICH"), 500));
        QVERIFY(addSale(t.db(), addMember(t.db(), "ALSO"), 300));
        ScriptedUi ui;
        // One queued Yes answers the confirmation that giveGift asks.
        ui.answers = {Ui::Answer::Yes};
        TFrm_JifenZengsong gifts(ui, t.db());
        gifts.cardEdit()->setText(QStringLiteral("RICH"));
        gifts.queryPoints();
        QCOMPARE(gifts.usableLabel()->text(), QStringLiteral("Usable point:500"));
        gifts.cardEdit()->setText(QStringLiteral("ALSO"));
        gifts.needEdit()->setText(QStringLiteral("100"));
        gifts.giveGift();
        bool askedForAlso = false;
        // Any ask whose text names ALSO counts, because other entries may come before it.
        for (const auto &shown : ui.shown)
            askedForAlso |= shown.kind == QLatin1String("ask") && shown.text.contains("ALSO");
        QVERIFY(askedForAlso);
        QCOMPARE(gifts.stateLabel()->text(), QStringLiteral("State: OK!!!"));
        QCOMPARE(gifts.usableLabel()->text(), QStringLiteral("Usable point:200"));
        QCOMPARE(value(t.db(), "SELECT MemberNo FROM JifenZengsong").toString(),
                 QStringLiteral("ALSO"));
        gifts.reject();
        // Closing the window stores the last needed amount, 100, under the ZengSongDianshu option.
        QCOMPARE(readOptionText(Opt::ZengSongDianshu), QStringLiteral("100"));
    }

    void birthdayWindowKeepsTheSetting()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The birthday falls seven days after the fixed clock used below, which places it in the
        // week page but not in today's.
        addMember(t.db(), "B1", 3, QDate(1990, 3, 17));
        ScriptedUi ui;
        TFrmMemberBirthday window(ui, t.db());
        QVERIFY(window.showAtLoginBox()->isChecked());
        // A fixed time is passed in, so the outcome does not depend on the day the test runs.
        window.openLists(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        QCOMPARE(window.members(Birthdays::Page::Week)->rowCount(), 1);
        QCOMPARE(window.members(Birthdays::Page::Week)->rawValue(0, "CtMemberNO").toString(),
                 QStringLiteral("B1"));
        QCOMPARE(window.members(Birthdays::Page::Today)->rowCount(), 0);
        window.showAtLoginBox()->setChecked(false);
        window.reject();
        // Unchecking the box and closing writes the setting; the test expects the option text 1
        // afterwards.
        QCOMPARE(readOptionText(Opt::BirthDayWarning), QStringLiteral("1"));
    }

    // A window opened with "2" may neither edit the Tprice cell nor start a new row. Each attempt
    // leaves the model out of edit mode and adds one Permission denied message, and the stored
    // price stays at 5.
    void priceRowNeedsTheRightToChange()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(Sql::run(t.db(), "price",
                            "INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice, BeginDate, "
                            "EndDate) VALUES ('690', 5, 1, '2026-01-01', '2026-12-31')"));
        ScriptedUi ui;
        Tfrm_MemberPrice prices(ui, t.db(), QStringLiteral("2"));
        QVERIFY(prices.openWindow());
        EditGridModel *rows = prices.editModel();
        prices.grid()->view()->setCurrentIndex(rows->index(0, rows->columnOf("Tprice")));
        QVERIFY(!prices.editGrid()->editCurrentCell());
        QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
        QVERIFY(!rows->isEditing());
        // The refused edit must leave no editor widget open.
        QCOMPARE(prices.editGrid()->delegate()->openEditor(), nullptr);
        // Nor may such a user start a row.
        prices.newPrice();
        QVERIFY(!rows->isEditing());
        // Two messages in all: one for the cell and one for the new row.
        QCOMPARE(ui.messages().size(), 2);
        QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
        QCOMPARE(value(t.db(), "SELECT Tprice FROM CtmemberPrice").toDouble(), 5.0);
    }

    void priceTypedAfterEnterOnTheBarcodeIsStored()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        CatalogueItem apples;
        apples.barcode = QStringLiteral("6901");
        apples.goodsname = QStringLiteral("Apples");
        apples.price = 3;
        QVERIFY_OK(CatalogueBuilder(t.db()).item(apples));
        ScriptedUi ui;
        Tfrm_MemberPrice prices(ui, t.db(), QStringLiteral("1"));
        QVERIFY(prices.openWindow());
        // The window is shown and exposed so that key clicks on the view reach real cell editors.
        prices.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prices));
        QTableView *view = prices.grid()->view();
        EditGridModel *rows = prices.editModel();
        EditGrid *grid = prices.editGrid();
        // Maps the view's current column back to a field name, so the test can follow where Enter
        // moves.
        const auto currentField = [&] {
            return rows->fieldOf(view->currentIndex().column());
        };
        prices.newPrice();
        // Keys typed on the view open an editor for the current cell of the new row.
        QTest::keyClicks(view, "6901");
        QTest::keyClick(grid->delegate()->openEditor(), Qt::Key_Return);
        // Enter stops on the retail price, which is only shown; the price typed there goes to
        // the price beside it.
        QCOMPARE(currentField(), QStringLiteral("SalePrice"));
        QCOMPARE(rows->index(rows->editRow(), rows->columnOf("SalePrice")).data().toString(),
                 QStringLiteral("3.00"));
        QTest::keyClicks(view, "2.75");
        QCOMPARE(currentField(), QStringLiteral("Tprice"));
        QTest::keyClick(grid->delegate()->openEditor(), Qt::Key_Return);
        QCOMPARE(currentField(), QStringLiteral("BeginDate"));
        // Dates are typed in the window's own format so that the editor can read them.
        QTest::keyClicks(view, QDate(2026, 3, 1).toString(prices.dateFormat()));
        QTest::keyClick(grid->delegate()->openEditor(), Qt::Key_Return);
        QTest::keyClicks(view, QDate(2026, 3, 31).toString(prices.dateFormat()));
        // Enter on the end date completes the row, which must be stored without any message.
        QTest::keyClick(grid->delegate()->openEditor(), Qt::Key_Return);
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
        QCOMPARE(value(t.db(), "SELECT count(*) FROM CtmemberPrice").toInt(), 1);
        QCOMPARE(
            value(t.db(), "SELECT Tprice FROM CtmemberPrice WHERE Barcode = '6901'").toDouble(),
            2.75);
        // Closes the shown dialog before the test ends.
        prices.done(QDialog::Accepted);
    }

    void overlappingPriceAsksFirst()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        Tfrm_MemberPrice prices(ui, t.db(), QStringLiteral("1"));
        QVERIFY(prices.openWindow());
        MemberPrice p;
        p.Barcode = QStringLiteral("690");
        p.Tprice = *Money::parse(QStringLiteral("5"));
        p.BeginDate = QDate(2024, 5, 1);
        p.EndDate = QDate(2024, 5, 31);
        // The first May 1 to May 31 price is stored without any question.
        QVERIFY(prices.store(p));
        QVERIFY(ui.shown.isEmpty() || ui.shown.last().kind != QLatin1String("ask"));
        p.BeginDate = QDate(2024, 5, 31);
        p.EndDate = QDate(2024, 6, 30);
        // The second range shares May 31 with the first, so store asks first; with no queued
        // answer the ask returns No and nothing is added.
        QVERIFY(!prices.store(p)); // unscripted: No
        QCOMPARE(ui.shown.last().kind, QStringLiteral("ask"));
        QCOMPARE(value(t.db(), "SELECT count(*) FROM CtmemberPrice").toInt(), 1);
        // A row that cannot be stored says why before anyone is asked about the overlap.
        const int asked = int(ui.shown.size());
        MemberPrice backwards = p;
        backwards.BeginDate = QDate(2024, 6, 30);
        backwards.EndDate = QDate(2024, 5, 15);
        QVERIFY(!prices.store(backwards));
        // Backwards dates are refused with a message and no ask, even though they also overlap.
        QCOMPARE(ui.lastMessage(), QStringLiteral("The start date lies after the end date."));
        MemberPrice noPrice = p;
        noPrice.Tprice = Money::invalid();
        QVERIFY(!prices.store(noPrice));
        QCOMPARE(ui.lastMessage(), QStringLiteral("The price is not a number."));
        // Exactly two new entries, both messages, must follow the earlier ask.
        QCOMPARE(int(ui.shown.size()), asked + 2);
        for (qsizetype i = asked; i < ui.shown.size(); ++i)
            QCOMPARE(ui.shown.at(i).kind, QStringLiteral("message"));
        ui.answers = {Ui::Answer::Yes};
        // With Yes queued, the overlapping range is stored as a second row.
        QVERIFY(prices.store(p));
        QCOMPARE(value(t.db(), "SELECT count(*) FROM CtmemberPrice").toInt(), 2);
        // Switching to price mode 2 relabels column 5 as APrice, and neither stored row shows
        // under that mode.
        prices.setPriceMode(2);
        QCOMPARE(prices.model()->headerData(5, Qt::Horizontal).toString(),
                 QStringLiteral("APrice"));
        QCOMPARE(prices.model()->rowCount(), 0);
    }
};

// QTEST_MAIN creates the application object and runs every slot. The moc include supplies the
// Q_OBJECT code for a class declared inside a .cpp file.
QTEST_MAIN(TstMemberWindows)
#include "tst_memberwindows.moc"
