/*
 * Drives the sale screen's small dialogs and the digit box they share through QTest. Key clicks,
 * pastes and direct inserts go into NumberEdit. The quantity, price and discount dialogs are
 * closed by Return, F12 or their buttons. The member, salesperson, delete and help windows are
 * checked against a test database or a callback. Each dialog takes a ScriptedUi, which records
 * every message shown and runs queued handlers where a modal window would open, so a case reads
 * its outcome from ui.messages() and the dialog's public fields. Cases that switch the default
 * locale to German put the C locale back through a scope guard.
 */
#include "core/db/sql.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/shopgrid.h"
#include "sales/saledialogs.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/saledialogs.h"
#include "sales/ui/tfrmpad.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace {

// Works the keypad: presses the keys of text, then "&OK".
std::function<int(QDialog &)> padKeys(const QString &text)
{
    // The returned handler runs when the keypad is opened modally. For each character it clicks
    // every keypad button whose caption equals it, so "2.5" clicks 2, the point and 5. A character
    // with no matching button is skipped silently.
    return [text](QDialog &dialog) {
        auto &pad = static_cast<TfrmPad &>(dialog);
        for (QChar key : text) {
            for (QPushButton *button : pad.keyButtons()) {
                if (button->text() == key)
                    button->click();
            }
        }
        // OK is clicked last so result() reports the keypad's own accept, which the handler hands
        // back as the modal result.
        pad.okButton()->click();
        return pad.result();
    };
}

// Inserts a level-1 card holder and returns the new row's Auid, taken from the column named in the
// call; memberCard compares the dialog's MemberAuid with it.
Result<qlonglong> addMember(const TestDatabase &t, const QString &number)
{
    return Sql::insert(t.db(), "member",
                       "INSERT INTO CtMember (CtMemberNO, CtName, CtLevel) "
                       "VALUES (:no, 'Test', 1)",
                       "Auid", {{":no", number}});
}

// Adds a worker with an empty password: the number goes into workername and the name into
// UserName, and the names the salesperson list returns are these UserName values.
Status addUser(const TestDatabase &t, const QString &number, const QString &name)
{
    return Status::from(Sql::run(t.db(), "user",
                                 "INSERT INTO worker_table (workername, UserName, password) "
                                 "VALUES (:number, :name, '')",
                                 {{":number", number}, {":name", name}}));
}

// Collects the combo's entries in display order so a whole list can be compared in one QCOMPARE.
QStringList comboItems(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

} // namespace

class TstSaleDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Typed text passes through the box one key at a time, so letters and signs drop out and the
    // rest closes up: "1a2.b3" keeps 1, 2, the point and 3. Pasted or inserted text is taken whole
    // or not at all, so one letter or a minus leaves the box empty.
    void numberEditTakesDigitsAndPoint_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // clang-format off
        QTest::newRow("typed digits") << "type" << "12.5" << "12.5";
        QTest::newRow("typed letters dropped") << "type" << "1a2.b3" << "12.3";
        QTest::newRow("typed signs dropped") << "type" << "+*-/ 5" << "5";
        QTest::newRow("pasted number") << "paste" << "78.9" << "78.9";
        QTest::newRow("pasted letters refused") << "paste" << "7x8" << "";
        QTest::newRow("pasted minus refused") << "paste" << "-3" << "";
        QTest::newRow("inserted number") << "insert" << "4.5" << "4.5";
        QTest::newRow("inserted letters refused") << "insert" << "12a" << "";
        // clang-format on
    }
    void numberEditTakesDigitsAndPoint()
    {
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(QString, expected);

        NumberEdit edit;
        if (how == QLatin1String("type")) {
            QTest::keyClicks(&edit, input);
        } else if (how == QLatin1String("paste")) {
            // Where the clipboard does not hand the text back, the case is skipped rather than
            // failing on the paste.
            QApplication::clipboard()->setText(input);
            if (QApplication::clipboard()->text() != input)
                QSKIP("no clipboard on this platform");
            edit.paste();
        } else {
            // insert() writes into the box with no key events, the path a program takes when it
            // fills the box itself.
            edit.insert(input);
        }
        QCOMPARE(edit.text(), expected);
    }

    // In a comma locale the comma is the decimal mark the keyboard types; a box takes it as the
    // point and never as nothing (which made "1,5" a quantity of 15).
    void numberEditTakesCommaAsPoint_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // Every spelling runs through typing, pasting and inserting, since each reaches the box by
        // its own path. Each comma becomes a point on its own, so "1,5," turns into "1.5." here;
        // refusing a second mark is left to the dialogs.
        for (const char *how : {"type", "paste", "insert"}) {
            const QByteArray h(how);
            QTest::newRow(h + " 1,5") << how << "1,5"
                                      << "1.5";
            QTest::newRow(h + " 1.5") << how << "1.5"
                                      << "1.5";
            QTest::newRow(h + " ,5") << how << ",5"
                                     << ".5";
            QTest::newRow(h + " 1,5,") << how << "1,5,"
                                       << "1.5.";
            QTest::newRow(h + " 12,50") << how << "12,50"
                                        << "12.50";
        }
    }
    void numberEditTakesCommaAsPoint()
    {
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // QLocale::setDefault holds for the whole process, so the guard restores the C locale
        // however the case ends, including an early return from a failed QCOMPARE.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });

        NumberEdit edit;
        if (how == QLatin1String("type")) {
            QTest::keyClicks(&edit, input);
        } else if (how == QLatin1String("paste")) {
            QApplication::clipboard()->setText(input);
            if (QApplication::clipboard()->text() != input)
                QSKIP("no clipboard on this platform");
            edit.paste();
        } else {
            edit.insert(input);
        }
        QCOMPARE(edit.text(), expected);
    }

    void keypadCommaIsThePoint()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        NumberEdit edit;
        // Keypad keys carry KeypadModifier; the comma is sent with its event text "," given
        // explicitly, so the box must turn that text into the point.
        QTest::keyClick(&edit, Qt::Key_1, Qt::KeypadModifier);
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_Comma, QStringLiteral(","),
                            Qt::KeypadModifier);
        QTest::keyClick(&edit, Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(edit.text(), QStringLiteral("1.5"));
    }

    // The quantity dialog typed "1,5" hands back 1.5, and a text with two marks is refused,
    // never read as a larger number.
    void quantityDialogInCommaLocale_data()
    {
        // Each row is typed into the quantity dialog and confirmed with Return.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text"); // empty: refused with "Please Enter number"
        QTest::newRow("1,5") << "1,5"
                             << "1.5";
        QTest::newRow(",5") << ",5"
                            << ".5";
        QTest::newRow("1,5,") << "1,5,"
                              << "";
        QTest::newRow("1.5") << "1.5"
                             << "1.5";
    }
    void quantityDialogInCommaLocale()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });

        ScriptedUi ui;
        TfrmPosInputQty box(ui);
        box.show();
        // Clears whatever text the dialog opens with, so the typed text alone decides the result.
        box.numberEdit()->clear();
        QTest::keyClicks(box.numberEdit(), typed);
        QTest::keyClick(box.numberEdit(), Qt::Key_Return);
        // A refused text leaves the dialog open with exactly one message, and the case ends there.
        if (text.isEmpty()) {
            QCOMPARE(ui.messages(), QStringList{QStringLiteral("Please Enter number")});
            QVERIFY(box.isVisible());
            return;
        }
        QVERIFY(ui.messages().isEmpty());
        QCOMPARE(box.result(), int(QDialog::Accepted));
        // The accepted box holds the point form, so "1,5" reads back as "1.5" and never as 15.
        QCOMPARE(box.numberEdit()->text(), text);
    }

    void numberEditKeepsEditingKeys()
    {
        NumberEdit edit;
        QTest::keyClicks(&edit, QStringLiteral("123"));
        // Backspace, the arrows and Return must still reach the box: after "123" and Backspace,
        // Left puts the cursor between 1 and 2, so the keypad 9 gives "192".
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12"));
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_9, Qt::KeypadModifier);
        QCOMPARE(edit.text(), QStringLiteral("192"));
        int entered = 0;
        // Return must emit returnPressed exactly once, since the dialogs confirm on it.
        connect(&edit, &QLineEdit::returnPressed, this, [&entered] { ++entered; });
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(entered, 1);
    }

    void numberDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: closes confirmed

        // clang-format off
        QTest::newRow("quantity 0.0 is zero") << "qty" << "0.0" << "Quantity is zero! Dont try it!";
        QTest::newRow("quantity 0 is zero") << "qty" << "0" << "Quantity is zero! Dont try it!";
        QTest::newRow("quantity 0.5") << "qty" << "0.5" << "";
        QTest::newRow("quantity trimmed") << "qty" << " 2 " << "";
        QTest::newRow("quantity empty") << "qty" << "" << "Please Enter number";
        QTest::newRow("quantity two points") << "qty" << "1.2.3" << "Please Enter number";
        QTest::newRow("price 0") << "price" << "0" << "";
        QTest::newRow("price two points") << "price" << "1..5" << "Please Enter number";
        QTest::newRow("discount 0") << "discount" << "0" << "";
        QTest::newRow("discount point") << "discount" << "." << "Please Enter number";
        QTest::newRow("discount 100") << "discount" << "100" << "";
        QTest::newRow("discount 500") << "discount" << "500" << "A discount is a percent from 0 to 100.";
        QTest::newRow("discount 100.5") << "discount" << "100.5" << "A discount is a percent from 0 to 100.";
        // A quantity too large to hold is refused with the same message as text that is not a
        // number.
        QTest::newRow("quantity too large") << "qty" << "99999999999999" << "Please Enter number";
        // clang-format on
    }
    void numberDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, text);
        QFETCH(QString, message);

        ScriptedUi ui;
        std::unique_ptr<PosNumberDialog> box;
        if (dialog == QLatin1String("qty"))
            box = std::make_unique<TfrmPosInputQty>(ui);
        else if (dialog == QLatin1String("price"))
            box = std::make_unique<TFrmPosPriceInput>(ui);
        else
            box = std::make_unique<TFrm_PosZhekouInput>(ui);
        box->show();
        // setText skips the key filter, so texts like "1.2.3" and " 2 " reach the dialog's own
        // check on Return.
        box->numberEdit()->setText(text);
        QTest::keyClick(box->numberEdit(), Qt::Key_Return);

        // An accepted dialog hides, reports Accepted, leaves Cancelled false and keeps the text
        // exactly as set, blanks included.
        if (message.isEmpty()) {
            QVERIFY(ui.messages().isEmpty());
            QVERIFY(!box->isVisible());
            QCOMPARE(box->result(), int(QDialog::Accepted));
            QVERIFY(!box->Cancelled);
            QCOMPARE(box->numberEdit()->text(), text);
            return;
        }
        QCOMPARE(ui.messages(), QStringList{message});
        QVERIFY(box->isVisible());
        // After "Please Enter number" the whole text is selected, so the next key replaces it; the
        // range message is not checked for a selection.
        if (message == QLatin1String("Please Enter number"))
            QCOMPARE(box->numberEdit()->selectedText(), text);
    }

    void numberDialogCancel_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F12") << true;
        QTest::newRow("button") << false;
    }
    void numberDialogCancel()
    {
        QFETCH(bool, byKey);
        ScriptedUi ui;
        TfrmPosInputQty box(ui);
        box.show();
        QTest::keyClicks(box.qtyEdit(), QStringLiteral("3"));
        if (byKey)
            QTest::keyClick(box.qtyEdit(), Qt::Key_F12);
        else
            box.cancelButton()->click();
        // F12 and the cancel button both set Cancelled and hide the dialog without a message, even
        // with "3" already typed.
        QVERIFY(box.Cancelled);
        QVERIFY(!box.isVisible());
        QVERIFY(ui.messages().isEmpty());
    }

    void escapeDoesNotCancel()
    {
        ScriptedUi ui;
        TFrmPosPriceInput box(ui);
        box.show();
        // Escape does not cancel these dialogs: the window stays open and Cancelled stays false.
        QTest::keyClick(box.priceEdit(), Qt::Key_Escape);
        QVERIFY(box.isVisible());
        QVERIFY(!box.Cancelled);
    }

    void openingTexts()
    {
        ScriptedUi ui;
        TfrmPosInputQty qty(ui);
        // Titles, object names and captions are compared as spelled, "Input Pice" included.
        QCOMPARE(qty.windowTitle(), QStringLiteral("Input Quantity"));
        QCOMPARE(qty.qtyEdit()->objectName(), QStringLiteral("edtQty"));
        TFrmPosPriceInput price(ui);
        QCOMPARE(price.windowTitle(), QStringLiteral("Input Pice"));
        QCOMPARE(price.priceEdit()->text(), QStringLiteral("1"));
        QCOMPARE(price.okButton()->text(), QStringLiteral("Ok-CR"));
        QCOMPARE(price.cancelButton()->text(), QStringLiteral("Cancel-F12"));
    }

    void discountCaption_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        // Modes 1 to 3 each have their own title; any other value, here 7, gets the plain
        // "Discount".
        QTest::newRow("line") << 1 << "Discount";
        QTest::newRow("bill") << 2 << "All Discount";
        QTest::newRow("locked") << 3 << "Lock Discount";
        QTest::newRow("other") << 7 << "Discount";
    }
    void discountCaption()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        ScriptedUi ui;
        TFrm_PosZhekouInput box(ui);
        // setMode sets the title at once.
        box.setMode(mode);
        QCOMPARE(box.windowTitle(), caption);
        // Set as a field, the caption follows when the dialog is shown.
        TFrm_PosZhekouInput direct(ui);
        // Writing the Mode field alone changes nothing yet; the title follows it when show() runs.
        direct.Mode = mode;
        direct.show();
        QCOMPARE(direct.windowTitle(), caption);
    }

    void discountUnchangedGivesHundred()
    {
        ScriptedUi ui;
        TFrm_PosZhekouInput box(ui);
        box.setMode(1);
        box.show();
        // With nothing typed, OK accepts and the box reads 100, the value the entry tests also use
        // for no bill discount.
        box.okButton()->click();
        QVERIFY(!box.Cancelled);
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QCOMPARE(box.zhekouEdit()->text(), QStringLiteral("100"));
    }

    void padFillsTheBox_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void padFillsTheBox()
    {
        QFETCH(bool, accepted);
        ScriptedUi ui;
        TfrmPosInputQty box(ui);
        // The box starts at "1" so a cancelled pad can be told apart from an accepted one.
        box.qtyEdit()->setText(QStringLiteral("1"));
        if (accepted) {
            // The queued handler runs when the pad button opens the keypad modally; ui.shown
            // records that single window and its title.
            ui.modalHandlers << padKeys(QStringLiteral("2.5"));
        } else {
            ui.modalHandlers << [](QDialog &dialog) {
                static_cast<TfrmPad &>(dialog).cancelButton()->click();
                return dialog.result();
            };
        }
        box.padButton()->click();
        QCOMPARE(box.qtyEdit()->text(), accepted ? QStringLiteral("2.5") : QStringLiteral("1"));
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown.at(0).title, QStringLiteral("Enter the Amount"));
    }

    void memberCard_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");

        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toLatin1();
            // Only the exact card number is found: a trailing blank, another letter case or a
            // prefix each count as not found on every engine.
            QTest::newRow(e + " exact") << engine << "C001" << true;
            QTest::newRow(e + " trailing blank") << engine << "C001 " << false;
            QTest::newRow(e + " other case") << engine << "c001" << false;
            QTest::newRow(e + " prefix") << engine << "C00" << false;
        }
    }
    void memberCard()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(bool, found);

        TestDatabase t(engine);
        REQUIRE_DB(t);
        // A second card inserted first makes sure the found Auid is C001's own and not merely the
        // first row's.
        QVERIFY_OK(addMember(t, QStringLiteral("B777")));
        auto auid = addMember(t, QStringLiteral("C001"));
        QVERIFY_OK(auid);

        ScriptedUi ui;
        TfrmPOSinputVIP box(t.dm(), ui);
        QCOMPARE(box.windowTitle(), QStringLiteral("Input VIP"));
        box.show();
        box.vipEdit()->setText(typed);
        QTest::keyClick(box.vipEdit(), Qt::Key_Return);

        if (found) {
            QVERIFY(ui.messages().isEmpty());
            QVERIFY(!box.isVisible());
            // A found card fills ModalOk with "OK", MemberNo and MemberAuid and closes the dialog;
            // a miss leaves all three empty or 0 and keeps it open for another try.
            QCOMPARE(box.ModalOk, QStringLiteral("OK"));
            QCOMPARE(box.MemberNo, QStringLiteral("C001"));
            QCOMPARE(qlonglong(box.MemberAuid), auid.value());
        } else {
            QCOMPARE(ui.messages(), QStringList{QStringLiteral("ClientNo. not found!")});
            QVERIFY(box.isVisible());
            QVERIFY(box.ModalOk.isEmpty());
            QVERIFY(box.MemberNo.isEmpty());
            QCOMPARE(box.MemberAuid, 0);
        }
    }

    void memberCardCancelled()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        TfrmPOSinputVIP box(t.dm(), ui);
        box.show();
        box.vipEdit()->setText(QStringLiteral("C001"));
        // F12 closes the dialog and leaves ModalOk empty although a number is typed.
        QTest::keyClick(box.vipEdit(), Qt::Key_F12);
        QVERIFY(!box.isVisible());
        QVERIFY(box.ModalOk.isEmpty());
    }

    void salespersonList_data() { TestDatabase::addEngineRows(); }
    void salespersonList()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(addUser(t, QStringLiteral("2"), QStringLiteral("Zoe")));
        QVERIFY(addUser(t, QStringLiteral("3"), QStringLiteral("Adam")));

        // The names come back with Administrator first, then in the order added, Zoe before Adam,
        // not sorted.
        auto names = SalespersonNames(t.db());
        QVERIFY2(names, qPrintable(names.error()));
        const QStringList expected = {QStringLiteral("Administrator"), QStringLiteral("Zoe"),
                                      QStringLiteral("Adam")};
        QCOMPARE(names.value(), expected);

        ScriptedUi ui;
        Tfrm_jinshouren box(t.dm(), ui);
        box.show();
        // The dialog puts its fixed first entry before the names, opens with empty text and stays
        // editable so a name can be typed.
        QCOMPARE(comboItems(*box.comboBox()), QStringList{QStringLiteral("无经手人")} + expected);
        QVERIFY(box.comboBox()->currentText().isEmpty());
        QVERIFY(box.comboBox()->isEditable());
    }

    void salespersonChoice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");

        // clang-format off
        QTest::newRow("no salesperson entry") << "pick 0" << "无经手人";
        QTest::newRow("a user") << "pick 1" << "Administrator";
        QTest::newRow("typed") << "type Mary" << "Mary";
        // A typed name is cut to its first 20 characters.
        QTest::newRow("typed too long") << "type ABCDEFGHIJKLMNOPQRSTUVWXYZ" << "ABCDEFGHIJKLMNOPQRST";
        // An empty action presses Return on the empty box, which gives an empty name.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("cancelled") << "type Mary cancel" << "";
        // clang-format on
    }
    void salespersonChoice()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);

        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        Tfrm_jinshouren box(t.dm(), ui);
        box.show();
        // QStringList::value() returns an empty string past the end, so short actions never read
        // out of range.
        const QStringList words = action.split(u' ', Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("pick"))
            box.comboBox()->setCurrentIndex(words.value(1).toInt());
        else if (words.value(0) == QLatin1String("type"))
            QTest::keyClicks(box.comboBox(), words.value(1));
        // F12 leaves SalespersonName empty even after a name was typed.
        if (words.value(2) == QLatin1String("cancel"))
            QTest::keyClick(box.comboBox(), Qt::Key_F12);
        else
            QTest::keyClick(box.comboBox(), Qt::Key_Return);

        QVERIFY(!box.isVisible());
        QCOMPARE(box.SalespersonName, expected);
        // A fresh database gives the fixed entry plus Administrator, so a count of 2 also shows
        // that typed text was not added as an entry.
        QCOMPARE(box.comboBox()->count(), 2); // typing adds nothing to the list
    }

    void deleteLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("deleted");     // the number passed on, 0 for none
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<bool>("closes");

        // clang-format off
        QTest::newRow("line 2") << "2" << "enter" << 2 << "" << true;
        QTest::newRow("trimmed, by F7") << " 3 " << "F7" << 3 << "" << true;
        QTest::newRow("by button") << "1" << "button" << 1 << "" << true;
        // 5 reaches the callback, which refuses it because the bill has 3 lines; the dialog shows
        // the warning and still closes.
        QTest::newRow("beyond the bill") << "5" << "enter" << 5 << "Warning! Create mistaked!" << true;
        // Zero, negative, non-whole and letter texts never reach the callback; each gives one
        // message and the dialog closes.
        QTest::newRow("zero") << "0" << "enter" << 0 << "Please Enter number!" << true;
        QTest::newRow("negative") << "-1" << "F7" << 0 << "Please Enter number!" << true;
        QTest::newRow("not whole") << "2.5" << "enter" << 0 << "Please Enter number!" << true;
        QTest::newRow("letters") << "abc" << "button" << 0 << "Please Enter number!" << true;
        // Empty and blank texts do nothing: no call, no message, and the dialog stays open.
        QTest::newRow("empty") << "" << "enter" << 0 << "" << false;
        QTest::newRow("blank") << "  " << "F7" << 0 << "" << false;
        // clang-format on
    }
    void deleteLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, how);
        QFETCH(int, deleted);
        QFETCH(QString, message);
        QFETCH(bool, closes);

        ScriptedUi ui;
        const int lines = 3;
        QList<int> asked;
        // The callback records each line number asked for and accepts numbers up to 3, the size of
        // the pretend bill.
        TForm_Sale_delete box(ui, [&asked](int n) {
            asked << n;
            return n <= lines;
        });
        QCOMPARE(box.windowTitle(), QStringLiteral("Delete"));
        box.show();
        box.lineEdit()->setText(text);
        if (how == QLatin1String("button"))
            box.okButton()->click();
        else
            QTest::keyClick(box.lineEdit(),
                            how == QLatin1String("F7") ? Qt::Key_F7 : Qt::Key_Return);

        // A deleted value of 0 means the callback must not have been called at all.
        QCOMPARE(asked, deleted ? QList<int>{deleted} : QList<int>{});
        QCOMPARE(ui.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(box.isVisible(), !closes);
    }

    void deleteCancel()
    {
        ScriptedUi ui;
        bool called = false;
        // The callback sets called and returns true; F12 must close the dialog before it is ever
        // reached.
        TForm_Sale_delete box(ui, [&called](int) { return called = true; });
        box.show();
        box.lineEdit()->setText(QStringLiteral("1"));
        QTest::keyClick(box.lineEdit(), Qt::Key_F12);
        QVERIFY(!box.isVisible());
        QVERIFY(!called);
        QCOMPARE(box.cancelButton()->text(), QStringLiteral("F12-Cancel"));
    }

    void helpGrid_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("comments");

        // clang-format off
        QTest::newRow("first") << 0 << "+" << "Total" << "Checkout,Press \"+\" in sub-keyboard";
        QTest::newRow("delete key") << 2 << "F8" << "Delete" << "Input error No, then you can delete it";
        QTest::newRow("discount") << 4 << "/01" << "Input discount"
                                  << "Input \"/01\" in barcode input box, then press Enter";
        QTest::newRow("drawer") << 14 << "/33 or Home Key" << "Open Cash Drawer" << "Open Cash Drawer";
        QTest::newRow("enter") << 19 << "Enter" << "Barcode/quantity switch"
                               << "If you haven't input in barcode and quantity,you can swith input "
                                  "focus between barcode and quantity by pressing Enter";
        QTest::newRow("last") << 21 << "/99" << "Sale return" << "Return";
        // clang-format on
    }
    void helpGrid()
    {
        QFETCH(int, row);
        QFETCH(QString, command);
        QFETCH(QString, description);
        QFETCH(QString, comments);

        // The table as declared, without a widget.
        const GridColumns columns = PosHelp::columns();
        // PosHelp hands out the columns and rows without a widget, so the declared table is
        // checked apart from the view: 3 columns and 22 rows of command, description and comments.
        QCOMPARE(columns.size(), 3);
        const QList<QVariantList> rows = PosHelp::rows();
        QCOMPARE(rows.size(), 22);
        QCOMPARE(rows.at(row), (QVariantList{command, description, comments}));

        ScriptedUi ui;
        TFrmPosHelp help(ui);
        QTableView *grid = help.grid();
        const QAbstractItemModel *model = grid->model();
        // The view shows the same 22 rows and 3 columns, with the headers spelled as declared,
        // "Commond" included.
        QCOMPARE(model->rowCount(), 22);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Commond"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Comments"));
        // The widths 98, 131 and 460 of the original's font, in the grid's font; the last
        // column takes what the window has left.
        const QList<int> widths{98, 131, 460};
        // Each declared width stays as written, and each drawn column is at least that width
        // scaled by shopGrid() to the grid's font.
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(columns.at(c).width, widths.at(c));
            QVERIFY2(grid->columnWidth(c) >= help.shopGrid()->scaledWidth(widths.at(c)),
                     qPrintable(QString::number(c)));
        }
        // The first two columns take exactly their fitted widths; the third is only held to its
        // lower bound.
        QCOMPARE(grid->columnWidth(0), help.shopGrid()->fittedWidth(0));
        QCOMPARE(grid->columnWidth(1), help.shopGrid()->fittedWidth(1));
        QVERIFY(grid->verticalHeader()->isHidden());
        QVERIFY(!grid->horizontalHeader()->isHidden());
        QCOMPARE(model->index(row, 0).data().toString(), command);
        QCOMPARE(model->index(row, 1).data().toString(), description);
        QCOMPARE(model->index(row, 2).data().toString(), comments);
    }

    void helpIsReadOnlyAndClosesWithF12()
    {
        ScriptedUi ui;
        TFrmPosHelp help(ui);
        help.show();
        QTableView *grid = help.grid();
        QCOMPARE(grid->objectName(), QStringLiteral("StringGrid1"));
        // With no edit triggers and no editable flag, F2 on a cell must open no editor, persistent
        // or inline, and leave its text as it was.
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        const QModelIndex cell = grid->model()->index(5, 1);
        QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsEditable));
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(!grid->isPersistentEditorOpen(cell));
        QVERIFY(!grid->indexWidget(cell));
        QVERIFY(!grid->viewport()->findChild<QLineEdit *>());
        QCOMPARE(cell.data().toString(), QStringLiteral("Batch discount"));
        // F12 closes the help window.
        QTest::keyClick(grid, Qt::Key_F12);
        QVERIFY(!help.isVisible());
    }
};

QTEST_MAIN(TstSaleDialogs)
#include "tst_saledialogs.moc"
