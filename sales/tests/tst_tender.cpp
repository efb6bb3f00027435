/*
 * Qt Test cases for checkout tendering: the change and round-to-whole arithmetic in Tender, the
 * TSqForm tender dialog's keys, buttons and display calls, the TfrmPad number pad, and the
 * TFrmPosCashyouhui concession dialog. Checkout builds a shown form over a due and records every
 * ShowOnDisplay call it makes. Tests that expect a modal dialog first append a handler to
 * ui.modalHandlers; the handler drives that dialog and returns its result. Warnings show up in
 * ui.messages() instead of on screen. Each data-driven slot reads its rows from the matching _data
 * slot.
 */
#include "core/tests/support/scriptedui.h"
#include "sales/tender.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/tfrmpad.h"
#include "sales/ui/tfrmposcashyouhui.h"
#include "sales/ui/tsqform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// One recorded ShowOnDisplay call, kept so tests can check what reached the display and in what
// order.
struct Shown
{
    // Passed through as the form gives it; the tests expect 4 after Enter computes the change and
    // 5 on confirming, including a refused confirm.
    int kind;
    QString text;
};

// A tender dialog over a due, shown as the checkout shows it, with the display calls recorded.
struct Checkout
{
    // The due is set before show() so the shown form starts over it. Showing and activating the
    // window lets the simulated key clicks reach the focused widget.
    explicit Checkout(const QString &due)
    {
        form.setDue(due);
        // The callback captures this, so a Checkout must stay where it was built and must not be
        // copied or moved.
        form.ShowOnDisplay = [this](int kind, const QString &text) {
            display.append({kind, text});
        };
        form.show();
        form.activateWindow();
    }

    ScriptedUi ui;
    // Declared after ui so that ui is already constructed when the form receives it.
    TSqForm form{ui};
    QList<Shown> display;
};

// Clicks, for each character, every key button whose caption equals it. A character with no
// matching button is skipped without error.
void pressPad(TfrmPad &pad, const QString &keys)
{
    for (QChar key : keys) {
        for (QPushButton *button : pad.keyButtons()) {
            if (button->text() == key)
                button->click();
        }
    }
}

// Works the concession dialog: types the amount and confirms it with Enter, or cancels with F12
// when amount is empty.
std::function<int(QDialog &)> concession(const QString &amount)
{
    // The cast relies on the queued handler being used only for the concession dialog. An empty
    // amount cancels with F12 instead of typing.
    return [amount](QDialog &dialog) {
        auto &box = static_cast<TFrmPosCashyouhui &>(dialog);
        if (amount.isEmpty()) {
            QTest::keyClick(box.priceEdit(), Qt::Key_F12);
        } else {
            QTest::keyClicks(box.priceEdit(), amount);
            QTest::keyClick(box.priceEdit(), Qt::Key_Return);
        }
        // Returning the dialog's own result gives the form the accepted or rejected outcome the
        // keys produced.
        return box.result();
    };
}

} // namespace

class TstTender : public QObject
{
    Q_OBJECT

private slots:
    // The expected change is tendered minus due plus concession, as text with two decimals.
    void change_data()
    {
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("concession");
        QTest::addColumn<QString>("expected"); // empty: not computed

        // clang-format off
        QTest::newRow("more than due") << "20" << "12.70" << "" << "7.30";
        QTest::newRow("exact") << "12.7" << "12.70" << "" << "0.00";
        QTest::newRow("short") << "10" << "12.70" << "" << "-2.70";
        // 13 - 12.70 = 0.30, and adding the -0.3 concession gives 0.00.
        QTest::newRow("rounded up to zero") << "13" << "12.70" << "-0.3" << "0.00";
        // 12 - 12.30 = -0.30, and adding 0.3 gives 0.00.
        QTest::newRow("rounded down to zero") << "12" << "12.30" << "0.3" << "0.00";
        // 90 - 100 = -10, and adding 15 gives 5.00; a concession may exceed the shortfall.
        QTest::newRow("concession over shortfall") << "90" << "100" << "15" << "5.00";
        // 1.005 - 1 = 0.005, and a half cent rounds away from zero to 0.01.
        QTest::newRow("half cent away from zero") << "1.005" << "1" << "" << "0.01";
        // 1 - 1.005 = -0.005 rounds away from zero to -0.01, not to -0.00.
        QTest::newRow("negative half cent") << "1" << "1.005" << "" << "-0.01";
        // These rows cover unparsable or empty inputs, where no result is expected at all.
        QTest::newRow("two points") << "1.2.3" << "5" << "" << "";
        QTest::newRow("empty tendered") << "" << "5" << "" << "";
        QTest::newRow("due not a number") << "5" << "abc" << "" << "";
        QTest::newRow("concession not a number") << "5" << "5" << "x" << "";
        // clang-format on
    }
    void change()
    {
        QFETCH(QString, tendered);
        QFETCH(QString, due);
        QFETCH(QString, concession);
        QFETCH(QString, expected);

        const auto result = Tender::change(tendered, due, concession);
        if (expected.isEmpty()) {
            QVERIFY(!result);
            return;
        }
        // Beyond the text, the numeric value's sign must match the text's leading minus.
        QVERIFY(result);
        QCOMPARE(result->text, expected);
        QCOMPARE(result->value.isNegative(), expected.startsWith(u'-'));
    }

    // The concession equals due minus due rounded to a whole number, ties going to the even one,
    // written without trailing zeros.
    void toZeroConcession_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("expected");

        // clang-format off
        QTest::newRow("12.70 rounds up") << "12.70" << "-0.3";
        QTest::newRow("12.30 rounds down") << "12.30" << "0.3";
        // 12.5 sits midway and goes to the even 12, giving 0.5; the 13.5 row goes to 14, giving
        // -0.5.
        QTest::newRow("12.5 to even 12") << "12.5" << "0.5";
        QTest::newRow("13.5 to even 14") << "13.5" << "-0.5";
        // A due that is already whole gives "0", with or without decimals.
        QTest::newRow("whole") << "12" << "0";
        QTest::newRow("whole with decimals") << "12.00" << "0";
        QTest::newRow("cents") << "7.99" << "-0.01";
        // clang-format on
    }
    void toZeroConcession()
    {
        QFETCH(QString, due);
        QFETCH(QString, expected);
        QCOMPARE(Tender::toZeroConcession(due), std::optional<QString>(expected));
    }

    void plusCancelsFromAnywhere_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("tendered box") << "tendered";
        QTest::newRow("ok button") << "ok";
        QTest::newRow("due box") << "due";
    }
    // Shift+Plus rejects the dialog from any of the three widgets. PaymentConfirmed goes false and
    // the typed tendered text stays, but no DueText is filled.
    void plusCancelsFromAnywhere()
    {
        QFETCH(QString, target);
        Checkout t(QStringLiteral("12.70"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("20"));
        QWidget *widget = target == "ok"    ? static_cast<QWidget *>(t.form.okButton())
                          : target == "due" ? t.form.dueEdit()
                                            : t.form.tenderedEdit();
        QTest::keyClick(widget, Qt::Key_Plus, Qt::ShiftModifier);

        QVERIFY(!t.form.PaymentConfirmed);
        QVERIFY(!t.form.isVisible());
        QCOMPARE(t.form.result(), int(QDialog::Rejected));
        QCOMPARE(t.form.tenderedEdit()->text(), QStringLiteral("20"));
        QVERIFY(t.form.DueText.isEmpty());
    }

    // F2 to F5 select pay types 1 to 4, each with its own caption; when several keys are pressed,
    // the last one wins.
    void payTypeKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("payType");
        QTest::addColumn<QString>("caption");

        // No key pressed shows the default that show() sets.
        QTest::newRow("opening") << QList<int>{} << 1 << "CASH";
        QTest::newRow("F3") << QList<int>{Qt::Key_F3} << 2 << "VISA";
        QTest::newRow("F4") << QList<int>{Qt::Key_F4} << 3 << "Coupo";
        QTest::newRow("F5") << QList<int>{Qt::Key_F5} << 4 << "Other";
        QTest::newRow("F3 then F2") << QList<int>{Qt::Key_F3, Qt::Key_F2} << 1 << "CASH";
        QTest::newRow("last one counts")
            << QList<int>{Qt::Key_F5, Qt::Key_F3, Qt::Key_F4} << 3 << "Coupo";
    }
    void payTypeKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, payType);
        QFETCH(QString, caption);

        Checkout t(QStringLiteral("5.00"));
        for (int key : keys)
            QTest::keyClick(t.form.tenderedEdit(), Qt::Key(key));
        QCOMPARE(t.form.PayType, payType);
        QCOMPARE(t.form.cashTypeLabel()->text(), caption);
        // Pay-type keys must not leave characters in the tendered box or close the dialog.
        QVERIFY(t.form.tenderedEdit()->text().isEmpty());
        QVERIFY(t.form.isVisible());
    }

    void payTypeButtons()
    {
        Checkout t(QStringLiteral("5.00"));
        // Button 4 selects the same pay type and caption as F5.
        t.form.payTypeButton(4)->click();
        QCOMPARE(t.form.PayType, 4);
        QCOMPARE(t.form.cashTypeLabel()->text(), QStringLiteral("Other"));
    }

    // Uses a bare form without Checkout to show that show() itself resets values set beforehand.
    // PayType returns to 1, the concession text is cleared, PaymentConfirmed is set true and the
    // concession label is hidden.
    void showingResetsPayTypeAndConcessionText()
    {
        ScriptedUi ui;
        TSqForm form(ui);
        form.PayType = 3;
        form.ConcessionText = QStringLiteral("left over");
        form.show();
        QCOMPARE(form.PayType, 1);
        QCOMPARE(form.cashTypeLabel()->text(), QStringLiteral("CASH"));
        QVERIFY(form.ConcessionText.isEmpty());
        QVERIFY(form.PaymentConfirmed);
        QVERIFY(form.concessionLabel()->isHidden());
    }

    // Change is recomputed on each keystroke: "2" gives 2 - 12.70 = -10.70 and "20" gives 7.30.
    // Typing alone never calls the display.
    void changeFollowsTyping()
    {
        Checkout t(QStringLiteral("12.70"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("2"));
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("-10.70"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("0"));
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("7.30"));
        // Not a number: the box keeps the last change.
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral(".."));
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("7.30"));
        QVERIFY(t.display.isEmpty());
    }

    // The first Enter computes the change, sends it to the display with kind 4 and moves focus to
    // Ok. The second Enter accepts, sends kind 5 and copies the due, tendered and change texts
    // out.
    void exactTenderClosesWithZeroChange()
    {
        Checkout t(QStringLiteral("12.70"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("12.70"));
        QTest::keyClick(t.form.tenderedEdit(), Qt::Key_Return);

        QVERIFY(t.form.isVisible());
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("0.00"));
        QCOMPARE(t.display.size(), 1);
        QCOMPARE(t.display.at(0).kind, 4);
        QCOMPARE(t.display.at(0).text, QStringLiteral("0.00"));
        QCOMPARE(t.form.focusWidget(), t.form.okButton());

        // The second Enter lands on the Ok button and confirms.
        QTest::keyClick(t.form.focusWidget(), Qt::Key_Return);
        QVERIFY(!t.form.isVisible());
        QCOMPARE(t.form.result(), int(QDialog::Accepted));
        QVERIFY(t.form.PaymentConfirmed);
        QCOMPARE(t.form.DueText, QStringLiteral("12.70"));
        QCOMPARE(t.form.TenderedText, QStringLiteral("12.70"));
        QCOMPARE(t.form.ChangeText, QStringLiteral("0.00"));
        QCOMPARE(t.display.size(), 2);
        QCOMPARE(t.display.at(1).kind, 5);
        QCOMPARE(t.display.at(1).text, QStringLiteral("0.00"));
        QVERIFY(t.ui.messages().isEmpty());
    }

    // Confirming with a shortfall shows the warning and keeps the dialog open with focus back on
    // the tendered box. The result texts stay empty even though kind 5 was already sent.
    void negativeChangeKeepsDialogOpen()
    {
        Checkout t(QStringLiteral("12.70"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("10"));
        t.form.okButton()->click();

        QCOMPARE(t.ui.lastMessage(), QStringLiteral("Warning, change can not is Negative!"));
        QVERIFY(t.form.isVisible());
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("-2.70"));
        QCOMPARE(t.form.focusWidget(), t.form.tenderedEdit());
        QVERIFY(t.form.ChangeText.isEmpty());
        QVERIFY(t.form.DueText.isEmpty());
        // The display already shows the shortfall.
        QCOMPARE(t.display.size(), 1);
        QCOMPARE(t.display.at(0).kind, 5);
        QCOMPARE(t.display.at(0).text, QStringLiteral("-2.70"));
    }

    void keypadTextWithTwoPointsRefused_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("confirm") << false;
        QTest::newRow("enter in tendered box") << true;
    }
    // The pad's handler is queued before the pad button is clicked. The pad passes "1.2.3" into
    // the tendered box unchecked, so refusal happens only at confirm time, by Ok or by Enter.
    void keypadTextWithTwoPointsRefused()
    {
        QFETCH(bool, byEnter);
        Checkout t(QStringLiteral("12.70"));
        QString keyed;
        t.ui.modalHandlers << [&keyed](QDialog &dialog) {
            auto &pad = static_cast<TfrmPad &>(dialog);
            pressPad(pad, QStringLiteral("1.2.3"));
            keyed = pad.number();
            pad.okButton()->click();
            return pad.result();
        };
        t.form.padButton()->click();
        QCOMPARE(keyed, QStringLiteral("1.2.3"));
        QCOMPARE(t.form.tenderedEdit()->text(), QStringLiteral("1.2.3"));

        if (byEnter)
            QTest::keyClick(t.form.tenderedEdit(), Qt::Key_Return);
        else
            t.form.okButton()->click();
        // Exactly one message appears. The bad text is cleared and focus returns for retyping, and
        // nothing reaches the display.
        QCOMPARE(t.ui.messages(), QStringList{QStringLiteral("Please enter number")});
        QVERIFY(t.form.isVisible());
        QVERIFY(t.form.tenderedEdit()->text().isEmpty());
        QCOMPARE(t.form.focusWidget(), t.form.tenderedEdit());
        QVERIFY(t.display.isEmpty());
    }

    // The number box is disabled, so input comes only from the 11 key buttons.
    void keypadEditing()
    {
        ScriptedUi ui;
        TfrmPad pad(ui);
        QVERIFY(!pad.numberEdit()->isEnabled());
        QCOMPARE(pad.keyButtons().size(), 11);
        // Delete on an empty number must do nothing. After "905", delete leaves "90", and ".5"
        // then makes "90.5".
        pad.deleteButton()->click(); // nothing to delete
        pressPad(pad, QStringLiteral("905"));
        pad.deleteButton()->click();
        pressPad(pad, QStringLiteral(".5"));
        QCOMPARE(pad.number(), QStringLiteral("90.5"));
        pad.cancelButton()->click();
        QVERIFY(!pad.Accepted);

        // Cancelled: the target keeps its text.
        QLineEdit target(QStringLiteral("7"));
        ui.modalHandlers << [](QDialog &dialog) {
            auto &p = static_cast<TfrmPad &>(dialog);
            pressPad(p, QStringLiteral("3"));
            p.cancelButton()->click();
            return p.result();
        };
        // fillFromPad reports false when the pad is cancelled and leaves the target's text as it
        // was.
        QVERIFY(!fillFromPad(ui, target, nullptr));
        QCOMPARE(target.text(), QStringLiteral("7"));
    }

    void emptyTenderedRefusesConcession_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("F7") << int(Qt::Key_F7) << "Please enter in tendered";
        QTest::newRow("F8") << int(Qt::Key_F8) << "Please enter in tendered!";
    }
    // F7 and F8 each refuse with their own message while tendered is empty, and no concession is
    // recorded or labelled.
    void emptyTenderedRefusesConcession()
    {
        QFETCH(int, key);
        QFETCH(QString, message);
        Checkout t(QStringLiteral("12.70"));
        QTest::keyClick(t.form.tenderedEdit(), Qt::Key(key));
        QCOMPARE(t.ui.messages(), QStringList{message});
        QCOMPARE(t.ui.shown.size(), 1); // no concession dialog
        QVERIFY(t.form.Concession.isEmpty());
        QVERIFY(t.form.ConcessionText.isEmpty());
        QVERIFY(t.form.concessionLabel()->isHidden());
    }

    void toZeroKey_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("concession");
        QTest::addColumn<QString>("change");

        // clang-format off
        QTest::newRow("12.70") << "12.70" << "13" << "-0.3" << "0.00";
        QTest::newRow("12.30") << "12.30" << "12" << "0.3" << "0.00";
        QTest::newRow("12.5") << "12.5" << "13" << "0.5" << "1.00";
        QTest::newRow("13.5") << "13.5" << "14" << "-0.5" << "0.00";
        QTest::newRow("whole") << "12.00" << "12" << "0" << "0.00";
        // clang-format on
    }
    // F8 stores the round-to-whole concession in both fields, labels it with "To zero " and
    // recomputes the change. In the 12.5 row, 13 - 12.5 + 0.5 = 1.00.
    void toZeroKey()
    {
        QFETCH(QString, due);
        QFETCH(QString, tendered);
        QFETCH(QString, concession);
        QFETCH(QString, change);

        Checkout t(due);
        QTest::keyClicks(t.form.tenderedEdit(), tendered);
        QTest::keyClick(t.form.tenderedEdit(), Qt::Key_F8);
        QCOMPARE(t.form.Concession, concession);
        QCOMPARE(t.form.ConcessionText, concession);
        QVERIFY(t.form.concessionLabel()->isVisibleTo(&t.form));
        QCOMPARE(t.form.concessionLabel()->text(), QStringLiteral("To zero ") + concession);
        QCOMPARE(t.form.changeEdit()->text(), change);
        QVERIFY(t.display.isEmpty());
    }

    // The concession dialog's handler is queued before F7 opens it. The positive change of 5.00
    // lets Ok accept with the concession applied.
    void concessionLargerThanShortfall()
    {
        Checkout t(QStringLiteral("100"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("90"));
        t.ui.modalHandlers << concession(QStringLiteral("15"));
        QTest::keyClick(t.form.tenderedEdit(), Qt::Key_F7);

        QCOMPARE(t.form.Concession, QStringLiteral("15"));
        QCOMPARE(t.form.ConcessionText, QStringLiteral("15"));
        // A typed concession is labelled "Concessions" on a new line, unlike the "To zero" label
        // from F8.
        QCOMPARE(t.form.concessionLabel()->text(), QStringLiteral("Concessions\n15"));
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("5.00"));
        QVERIFY(t.display.isEmpty());

        t.form.okButton()->click();
        QVERIFY(!t.form.isVisible());
        QCOMPARE(t.form.ChangeText, QStringLiteral("5.00"));
        QCOMPARE(t.form.TenderedText, QStringLiteral("90"));
    }

    // A typed concession replaces the earlier F8 value: 12 - 12.70 + 0.7 = 0.00, and the label
    // switches prefix.
    void concessionReplacesRounding()
    {
        Checkout t(QStringLiteral("12.70"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("12"));
        QTest::keyClick(t.form.tenderedEdit(), Qt::Key_F8);
        t.ui.modalHandlers << concession(QStringLiteral("0.7"));
        t.form.concessionButton()->click();
        QCOMPARE(t.form.ConcessionText, QStringLiteral("0.7"));
        QCOMPARE(t.form.concessionLabel()->text(), QStringLiteral("Concessions\n0.7"));
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("0.00"));
    }

    // Cancelling the concession dialog with F12 keeps the earlier F8 concession, its label and the
    // change, and leaves the form open.
    void cancelledConcessionLeavesEverything()
    {
        Checkout t(QStringLiteral("12.70"));
        QTest::keyClicks(t.form.tenderedEdit(), QStringLiteral("13"));
        QTest::keyClick(t.form.tenderedEdit(), Qt::Key_F8);
        t.ui.modalHandlers << concession({});
        QTest::keyClick(t.form.tenderedEdit(), Qt::Key_F7);

        QCOMPARE(t.ui.shown.size(), 1); // the concession dialog was shown
        QCOMPARE(t.form.Concession, QStringLiteral("-0.3"));
        QCOMPARE(t.form.ConcessionText, QStringLiteral("-0.3"));
        QCOMPARE(t.form.concessionLabel()->text(), QStringLiteral("To zero -0.3"));
        QCOMPARE(t.form.changeEdit()->text(), QStringLiteral("0.00"));
        QVERIFY(t.form.isVisible());
        QVERIFY(t.form.PaymentConfirmed);
    }

    void concessionAmountMustBeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("point alone") << ".";
    }
    // Enter with empty text, two points or a lone point is refused with one message. The text is
    // selected for retyping and Cancelled stays false until the cancel button is clicked.
    void concessionAmountMustBeNumber()
    {
        QFETCH(QString, text);
        ScriptedUi ui;
        TFrmPosCashyouhui box(ui);
        box.show();
        box.priceEdit()->setText(text);
        QTest::keyClick(box.priceEdit(), Qt::Key_Return);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Please enter number")});
        QVERIFY(box.isVisible());
        QCOMPARE(box.priceEdit()->selectedText(), text);
        QVERIFY(!box.Cancelled);

        box.cancelButton()->click();
        QVERIFY(box.Cancelled);
        QVERIFY(!box.isVisible());
    }

    // The move timer runs from construction at 100 ms. After it fires once, the box sits 200 px to
    // the right and the timer is stopped. Waiting 250 ms more, over two intervals, shows no
    // further move.
    void concessionDialogStepsAsideOnce()
    {
        ScriptedUi ui;
        TFrmPosCashyouhui box(ui);
        QCOMPARE(box.windowTitle(), QStringLiteral("Concessions  Price"));
        QVERIFY(box.moveTimer()->isActive());
        QCOMPARE(box.moveTimer()->interval(), 100);
        box.show();
        const int left = box.x();
        QTRY_VERIFY(!box.moveTimer()->isActive());
        QCOMPARE(box.x(), left + 200);
        QTest::qWait(250);
        QCOMPARE(box.x(), left + 200);
    }
};

// Defines main to create the application and run every private slot. The moc include is needed
// because Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TstTender)
#include "tst_tender.moc"
