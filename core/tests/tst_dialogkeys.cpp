// A dialog's F-key table: a key reaches its command from wherever the focus is, the way a table
// matches modifiers, what it leaves to the dialog, and the buttons it makes.

#include "core/ui/fkeytable.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A box that takes every key for itself, as a number box takes the keys it refuses.
class GreedyEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // Accepting without handling stops the event here, so a key pressed in this box reaches the
    // table only when the table watches the box.
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }
};

// A dialog with a box, a table whose commands count their runs, and the buttons of the captioned
// commands laid out below the box.
class KeyedDialog : public QDialog
{
public:
    // Each bound key gets an uncaptioned command that logs its key in ran; the two captioned
    // commands log -1 and -2, and only they are asked for buttons.
    KeyedDialog(const QList<int> &keys, KeyMatch match, bool greedyBox = false)
    {
        m_box = greedyBox ? new GreedyEdit(this) : new QLineEdit(this);
        QList<FKeyCommand> commands;
        for (int key : keys)
            commands << FKeyCommand{key, {}, 0, false, [this, key] {
                                        ran << key;
                                    }};
        commands << FKeyCommand{0, QStringLiteral("First"), 0, false,
                                [this] {
                                    ran << -1;
                                }}
                 << FKeyCommand{0, QStringLiteral("Second"), 0, false, [this] {
                                    ran << -2;
                                }};
        // The table is built over the dialog before the layout, since the buttons laid out below
        // come from it.
        m_keys = new DialogKeys(*this, commands, match);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_box);
        layout->addWidget(m_keys->button(QStringLiteral("First")));
        layout->addWidget(m_keys->button(QStringLiteral("Second")));
        // The box holds focus so the key tests start from a child widget, not from the dialog.
        m_box->setFocus();
    }

    QLineEdit *m_box = nullptr;
    DialogKeys *m_keys = nullptr;
    QList<int> ran;
};

// Packs a key and its modifiers into the single int that a command's key takes, e.g. Shift+F5.
int combined(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    return QKeyCombination(modifiers, key).toCombined();
}

} // namespace

class TstDialogKeys : public QObject
{
    Q_OBJECT

private slots:
    void keyRunsItsCommand_data()
    {
        // bound lists the keys that get commands; exact picks KeyMatch::Exact over AnyModifiers.
        QTest::addColumn<QList<int>>("bound");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The command run, 0 for none.
        QTest::addColumn<int>("expected");
        // Pressed in the box, which passes it on, or on the dialog (a box takes Ctrl+Alt+K).
        QTest::addColumn<bool>("inBox");

        const int f5 = Qt::Key_F5;
        const int shiftF5 = combined(Qt::Key_F5, Qt::ShiftModifier);
        const int ctrlAltK = combined(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        const int shift = int(Qt::ShiftModifier);
        const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
        // clang-format off
        QTest::newRow("bare key") << QList<int>{f5} << false << f5 << 0 << f5 << true;
        // With AnyModifiers a bare F5 binding still fires while Shift is held; Exact refuses it.
        QTest::newRow("modifier held") << QList<int>{f5} << false << f5 << shift << f5 << true;
        QTest::newRow("exact: modifier held") << QList<int>{f5} << true << f5 << shift << 0 << true;
        QTest::newRow("exact: bare key") << QList<int>{f5} << true << f5 << 0 << f5 << true;
        // With both F5 and Shift+F5 bound, Shift+F5 runs the combination's command, not the bare
        // key's, even under AnyModifiers.
        QTest::newRow("combination bound too") << QList<int>{f5, shiftF5} << false << f5 << shift << shiftF5 << true;
        QTest::newRow("combination") << QList<int>{ctrlAltK} << true << int(Qt::Key_K) << ctrlAlt << ctrlAltK << false;
        // A combination binding needs its modifiers: a bare K runs nothing, even under
        // AnyModifiers.
        QTest::newRow("combination, bare key") << QList<int>{ctrlAltK} << false << int(Qt::Key_K) << 0 << 0 << false;
        // Keypad Enter arrives with KeypadModifier yet still matches the plain Key_Enter binding
        // under AnyModifiers.
        QTest::newRow("keypad Enter") << QList<int>{int(Qt::Key_Enter)} << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(Qt::Key_Enter) << true;
        QTest::newRow("unbound") << QList<int>{f5} << false << int(Qt::Key_F6) << 0 << 0 << true;
        // clang-format on
    }
    void keyRunsItsCommand()
    {
        QFETCH(QList<int>, bound);
        QFETCH(bool, exact);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        QFETCH(bool, inBox);

        KeyedDialog dialog(bound, exact ? KeyMatch::Exact : KeyMatch::AnyModifiers);
        dialog.show();
        QWidget *target = inBox ? static_cast<QWidget *>(dialog.m_box) : &dialog;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // ran lists the commands run in order, so an empty list proves none fired and a single
        // entry proves exactly one did.
        QCOMPARE(dialog.ran, expected ? QList<int>{expected} : QList<int>{});
    }

    void escapeIsTheDialogsUnlessBound_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("unbound closes") << false;
        QTest::newRow("bound without action does nothing") << true;
    }
    void escapeIsTheDialogsUnlessBound()
    {
        QFETCH(bool, bound);
        QDialog dialog;
        auto *box = new QLineEdit(&dialog);
        // The F12 command gives the table a binding in both rows; only whether Escape is bound
        // varies.
        QList<FKeyCommand> commands{{Qt::Key_F12, {}, 0, false, [&dialog] {
                                         dialog.reject();
                                     }}};
        if (bound)
            commands << FKeyCommand{Qt::Key_Escape, {}, 0, false, {}};
        new DialogKeys(dialog, commands);
        dialog.show();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(dialog.isVisible(), bound);
    }

    void enterOnAButtonPressesIt_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QList<int>>("expected");
        // Return in the box runs the Return command, but on a focused command button it presses
        // that button instead, logging -1 or -2 and not the Return binding.
        QTest::newRow("box") << "box" << QList<int>{Qt::Key_Return};
        QTest::newRow("first button") << "First" << QList<int>{-1};
        QTest::newRow("second button") << "Second" << QList<int>{-2};
    }
    void enterOnAButtonPressesIt()
    {
        QFETCH(QString, focus);
        QFETCH(QList<int>, expected);
        KeyedDialog dialog({Qt::Key_Return}, KeyMatch::AnyModifiers);
        dialog.show();
        QWidget *focused = focus == QLatin1String("box") ? static_cast<QWidget *>(dialog.m_box)
                                                         : dialog.m_keys->button(focus);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(dialog.ran, expected);
    }

    void watchedChildSeesTheTableFirst_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("watched") << true;
        QTest::newRow("not watched") << false;
    }
    void watchedChildSeesTheTableFirst()
    {
        QFETCH(bool, watched);
        // The greedy box accepts Shift+Plus itself; only when the table watches the box does the
        // command see the key first and run.
        KeyedDialog dialog({Qt::Key_Plus}, KeyMatch::AnyModifiers, true);
        if (watched)
            dialog.m_keys->watch(*dialog.m_box);
        dialog.show();
        QTest::keyClick(dialog.m_box, Qt::Key_Plus, Qt::ShiftModifier);
        QCOMPARE(dialog.ran, watched ? QList<int>{Qt::Key_Plus} : QList<int>{});
    }

    void buttonsRunTheirCommands()
    {
        KeyedDialog dialog({Qt::Key_F12}, KeyMatch::AnyModifiers);
        QPushButton *first = dialog.m_keys->button(QStringLiteral("First"));
        QPushButton *second = dialog.m_keys->button(QStringLiteral("Second"));
        QVERIFY(first && second);
        // Asking again for the same caption gives the same button, and an unknown caption gives
        // null.
        QCOMPARE(dialog.m_keys->button(QStringLiteral("First")), first);
        QCOMPARE(dialog.m_keys->button(QStringLiteral("None")), nullptr);
        QCOMPARE(first->text(), QStringLiteral("First"));
        QVERIFY(!first->autoDefault());
        // In the focus chain in the order the dialog asked for them, after the box.
        QCOMPARE(dialog.m_box->nextInFocusChain(), first);
        QCOMPARE(first->nextInFocusChain(), second);
        // Clicking in reverse order shows that ran records the clicks in the order they happened.
        second->click();
        first->click();
        QCOMPARE(dialog.ran, (QList<int>{-2, -1}));
    }
};

// A full application, since the dialogs are shown and keyed.
QTEST_MAIN(TstDialogKeys)
#include "tst_dialogkeys.moc"
