// Every key of the counter's dialogs reaches its action when it is pressed in the box that has
// the focus: Enter confirms (the keypad's too), F12 cancels (with Shift held as well), Escape does
// nothing, and the tender dialog's own keys choose the payment or cancel it.

#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "sales/ui/saledialogs.h"
#include "sales/ui/tfrmposcashyouhui.h"
#include "sales/ui/tsqform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// One key click: the key code and the modifiers held with it. A row's presses go in list order to
// whichever widget holds the focus at that moment.
struct Press
{
    int key;
    Qt::KeyboardModifiers modifiers;
};

// A dialog as the sale screen opens it, with a valid value in its box.
std::unique_ptr<QDialog> counterDialog(const QString &name, Ui &ui, TestDatabase &t)
{
    // Each branch matches a dialog name used in the data rows. Any other name returns nullptr, and
    // the test's QVERIFY(box) catches it. Quantity, delete line, concession and tender get text
    // typed into their box so that Enter has a value to confirm. Price, discount, help and
    // salesperson open with nothing set.
    if (name == QLatin1String("quantity")) {
        auto box = std::make_unique<TfrmPosInputQty>(ui);
        box->qtyEdit()->setText(QStringLiteral("3"));
        return box;
    }
    if (name == QLatin1String("price"))
        return std::make_unique<TFrmPosPriceInput>(ui);
    if (name == QLatin1String("discount"))
        return std::make_unique<TFrm_PosZhekouInput>(ui);
    if (name == QLatin1String("delete line")) {
        // The line check accepts every line number, so Enter and F7 never fail on it.
        auto box = std::make_unique<TForm_Sale_delete>(ui, [](int) { return true; });
        box->lineEdit()->setText(QStringLiteral("1"));
        return box;
    }
    if (name == QLatin1String("help"))
        return std::make_unique<TFrmPosHelp>(ui);
    if (name == QLatin1String("concession")) {
        auto box = std::make_unique<TFrmPosCashyouhui>(ui);
        box->priceEdit()->setText(QStringLiteral("5"));
        return box;
    }
    if (name == QLatin1String("salesperson"))
        return std::make_unique<Tfrm_jinshouren>(t.dm(), ui);
    if (name == QLatin1String("tender")) {
        auto box = std::make_unique<TSqForm>(ui);
        // A due of 10 and a tendered 20, so the tender covers the amount and pressing Enter can
        // settle the sale.
        box->setDue(QStringLiteral("10"));
        box->tenderedEdit()->setText(QStringLiteral("20"));
        return box;
    }
    return nullptr;
}

} // namespace

// Declaring the metatype lets QTest::addColumn and QFETCH carry a QList<Press> through the data
// table.
Q_DECLARE_METATYPE(QList<Press>)

class TstCounterKeys : public QObject
{
    Q_OBJECT

private slots:
    // There are five rows for each of the six confirm dialogs (30 rows), plus rows for delete F7,
    // help and tender. Here payType 0 means PayType is not checked.
    void keyReachesItsAction_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QList<Press>>("presses");
        // "accepted", "rejected" or "open".
        QTest::addColumn<QString>("outcome");
        // The tender dialog's payment type afterwards; 0 when not asked.
        QTest::addColumn<int>("payType");

        const Press enter{Qt::Key_Return, Qt::NoModifier};
        // Keypad Enter is a different key code from Return and arrives with KeypadModifier, so
        // both have to be mapped to confirm.
        const Press keypadEnter{Qt::Key_Enter, Qt::KeypadModifier};
        const Press f12{Qt::Key_F12, Qt::NoModifier};
        const Press shiftF12{Qt::Key_F12, Qt::ShiftModifier};
        const Press escape{Qt::Key_Escape, Qt::NoModifier};
        const QList<QString> confirmDialogs{
            QStringLiteral("quantity"),   QStringLiteral("price"),
            QStringLiteral("discount"),   QStringLiteral("delete line"),
            QStringLiteral("concession"), QStringLiteral("salesperson")};
        for (const QString &dialog : confirmDialogs) {
            const QByteArray name = dialog.toUtf8();
            QTest::newRow(name + " Enter") << dialog << QList<Press>{enter} << "accepted" << 0;
            QTest::newRow(name + " keypad Enter")
                << dialog << QList<Press>{keypadEnter} << "accepted" << 0;
            QTest::newRow(name + " F12") << dialog << QList<Press>{f12} << "rejected" << 0;
            QTest::newRow(name + " Shift+F12")
                << dialog << QList<Press>{shiftF12} << "rejected" << 0;
            // For these dialogs Escape must be swallowed: the dialog stays visible.
            QTest::newRow(name + " Escape") << dialog << QList<Press>{escape} << "open" << 0;
        }
        // F7 is a second confirm key, and only the delete line dialog has it.
        QTest::newRow("delete line F7")
            << "delete line" << QList<Press>{{Qt::Key_F7, Qt::NoModifier}} << "accepted" << 0;
        QTest::newRow("help F12") << "help" << QList<Press>{f12} << "rejected" << 0;
        // The help is no counter dialog of its own: Escape closes it as any window.
        QTest::newRow("help Escape") << "help" << QList<Press>{escape} << "rejected" << 0;

        // The first Enter may only move on inside the tender dialog. The second one accepts it
        // with payment type 1.
        QTest::newRow("tender Enter twice")
            << "tender" << QList<Press>{enter, enter} << "accepted" << 1;
        QTest::newRow("tender plus")
            << "tender" << QList<Press>{{Qt::Key_Plus, Qt::ShiftModifier}} << "rejected" << 0;
        QTest::newRow("tender Escape") << "tender" << QList<Press>{escape} << "open" << 0;
        // Unlike the other dialogs, F12 does not close the tender dialog.
        QTest::newRow("tender F12") << "tender" << QList<Press>{f12} << "open" << 0;
        // The function keys F2 to F5 pick payment types 1 to 4 in order, and the dialog stays
        // open. For example, type 3 sends Key_F2 + 2 = Key_F4, the row is named "tender F4", and
        // it expects PayType 3.
        for (int type = 1; type <= 4; ++type)
            QTest::newRow(qPrintable(QStringLiteral("tender F%1").arg(type + 1)))
                << "tender" << QList<Press>{{Qt::Key_F2 + type - 1, Qt::NoModifier}} << "open"
                << type;
    }
    void keyReachesItsAction()
    {
        QFETCH(QString, dialog);
        QFETCH(QList<Press>, presses);
        QFETCH(QString, outcome);
        QFETCH(int, payType);

        // Each row gets a fresh SQLite database, so no row sees what another left behind.
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        const std::unique_ptr<QDialog> box = counterDialog(dialog, ui, t);
        QVERIFY(box);
        box->show();
        for (const Press &press : presses) {
            // The focus is looked up again before every press, so a press that moves the focus
            // sends the next one to the new widget. When nothing inside has focus, the dialog
            // itself gets the key.
            QWidget *focused = box->focusWidget() ? box->focusWidget() : box.get();
            QTest::keyClick(focused, Qt::Key(press.key), press.modifiers);
        }

        // With valid values in the boxes, no key may produce a message through the Ui.
        QCOMPARE(ui.messages(), QStringList());
        if (outcome == QLatin1String("open")) {
            QVERIFY(box->isVisible());
        } else {
            QVERIFY(!box->isVisible());
            // The result is only compared once the dialog is hidden: an open dialog has no final
            // result yet.
            QCOMPARE(box->result(), outcome == QLatin1String("accepted") ? int(QDialog::Accepted)
                                                                         : int(QDialog::Rejected));
        }
        // Only tender rows set a non-zero payType, so the cast always lands on a TSqForm.
        if (payType != 0)
            QCOMPARE(static_cast<TSqForm &>(*box).PayType, payType);
    }
};

QTEST_MAIN(TstCounterKeys)
#include "tst_counterkeys.moc"
