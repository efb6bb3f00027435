// The keys typed while a box is up: kept from the box and handed to the code box once it has
// closed; only a key that works the box, pressed on the box, closes it.

#include "core/tests/support/scriptedui.h"
#include "core/ui/keykeepingui.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One key of a step: where it arrives ("code": the code box's window, as a key typed before
// the box appeared; "box": the box) and what it is (a text, or a key name).
struct Step
{
    QString where;
    QString key;
};

int keyOf(const QString &name)
{
    if (name == QLatin1String("Return"))
        return Qt::Key_Return;
    if (name == QLatin1String("Escape"))
        return Qt::Key_Escape;
    if (name == QLatin1String("Space"))
        return Qt::Key_Space;
    if (name == QLatin1String("Tab"))
        return Qt::Key_Tab;
    return 0;
}

// Shows a real box for each message or question and works it with the steps, as the keys would
// come in while it is up; records after which step the box had gone.
class BoxUi : public ScriptedUi
{
public:
    QList<Step> steps;
    // When given, each box works the next list in place of `steps`.
    QList<QList<Step>> stepsOfBox;
    QWidget *codeBox = nullptr;
    int closedAfter = -1; // 1-based step after which the box was gone; -1: it stayed
    Answer answer = Answer::Cancel;
    // What the code box held when each box appeared.
    QStringList codeAtBox;

    void message(const QString &text, const QString &title, Icon) override
    {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
        work(box);
    }
    Answer ask(const QString &text, const QString &title, Buttons, Icon) override
    {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        work(box);
        return answer;
    }

private:
    void work(QMessageBox &box)
    {
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        if (codeBox)
            codeAtBox << static_cast<QLineEdit *>(codeBox)->text();
        const QList<Step> work = stepsOfBox.isEmpty() ? steps : stepsOfBox.takeFirst();
        for (int i = 0; i < work.size(); ++i) {
            const Step &step = work.at(i);
            QWidget *onBox = box.focusWidget()     ? box.focusWidget()
                             : box.defaultButton() ? static_cast<QWidget *>(box.defaultButton())
                                                   : box.buttons().first();
            QWidget *target = step.where == QLatin1String("box") ? onBox : codeBox;
            if (const int key = keyOf(step.key))
                QTest::keyClick(target, Qt::Key(key));
            else
                QTest::keyClicks(target, step.key);
            if (!box.isVisible() && closedAfter < 0)
                closedAfter = i + 1;
        }
        answer = box.clickedButton() == box.button(QMessageBox::Yes)  ? Answer::Yes
                 : box.clickedButton() == box.button(QMessageBox::No) ? Answer::No
                                                                      : Answer::Cancel;
        box.hide();
    }
};

// The code box of a window, and the keys that reach it in order.
struct CodeWindow
{
    CodeWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        codeBox = new QLineEdit(&window);
        layout->addWidget(codeBox);
        QObject::connect(codeBox, &QLineEdit::returnPressed, codeBox, [this] {
            entered << codeBox->text();
            codeBox->clear();
        });
        window.show();
    }

    QWidget window;
    QLineEdit *codeBox = nullptr;
    QStringList entered; // the codes that Enter confirmed
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<QList<Step>>)

class TstKeyKeepingUi : public QObject
{
    Q_OBJECT

private slots:
    void keysGoToTheCodeBox_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("closedAfter");
        QTest::addColumn<QString>("code");   // what the code box holds afterwards
        QTest::addColumn<int>("entered");    // Enters that reached it
        QTest::addColumn<QString>("answer"); // for a question

        const auto box = [](const char *key) {
            return Step{"box", key};
        };
        const auto code = [](const char *key) {
            return Step{"code", key};
        };
        QTest::newRow("a code scanned while the box is up")
            << false << QList<Step>{box("1002"), box("Return"), box("Return")} << 3 << "1002" << 1
            << "";
        QTest::newRow("keys typed before the box appeared never close it")
            << false << QList<Step>{code("7"), code("Return"), code("Return"), box("Escape")} << 4
            << "7" << 2 << "";
        QTest::newRow("a code underway takes its blank and its Enter")
            << false << QList<Step>{box("4"), box("Space"), box("5"), box("Return"), box("Space")}
            << 5 << "4 5" << 1 << "";
        QTest::newRow("no key works the box: it stays")
            << false << QList<Step>{box("12"), box("Return")} << -1 << "12" << 1 << "";
        QTest::newRow("letters never reach the buttons of a question")
            << true << QList<Step>{box("yn"), box("Escape")} << 2 << "yn" << 0 << "No";
        QTest::newRow("the cashier's Enter answers a question")
            << true << QList<Step>{box("Return")} << 1 << "" << 0 << "Yes";
        QTest::newRow("Tab moves between the buttons")
            << true << QList<Step>{box("Tab"), box("Space")} << 2 << "" << 0 << "No";
    }
    void keysGoToTheCodeBox()
    {
        QFETCH(bool, question);
        QFETCH(QList<Step>, steps);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *codeBox = new QLineEdit(&window);
        layout->addWidget(codeBox);
        window.show();
        QSignalSpy entered(codeBox, &QLineEdit::returnPressed);

        BoxUi inner;
        inner.steps = steps;
        inner.codeBox = codeBox;
        KeyKeepingUi ui(inner);
        ui.setCodeBox(codeBox);
        Ui::Answer given = Ui::Answer::Cancel;
        if (question)
            given = ui.ask(QStringLiteral("Are you sure want to exit?"), QStringLiteral("Warning"),
                           Ui::Buttons::YesNo);
        else
            ui.message(QStringLiteral("Member Price error"), QStringLiteral("Error"));
        // Nothing reaches the code box while the box is up, nor before its caller is done.
        QCOMPARE(codeBox->text(), QString());
        QCOMPARE(entered.count(), 0);
        QTRY_COMPARE(ui.keptKeys(), 0);
        QTEST(inner.closedAfter, "closedAfter");
        QTEST(codeBox->text(), "code");
        QTEST(int(entered.count()), "entered");
        QFETCH(QString, answer);
        if (question)
            QCOMPARE(given, answer == QLatin1String("Yes") ? Ui::Answer::Yes : Ui::Answer::No);
    }

    // Two boxes right after one another (a link that fails: its own message, then the error's),
    // keys coming while each is up: the keys of both reach the code box once, in order, and only
    // when the second has closed, as a caller that shows boxes in turn expects.
    void keysOfConsecutiveBoxesComeOnceAfterTheLast_data()
    {
        QTest::addColumn<QList<QList<Step>>>("boxes");
        QTest::addColumn<QStringList>("entered"); // the codes confirmed in the code box
        QTest::addColumn<QString>("left");        // what it holds at the end

        const auto box = [](const char *key) {
            return Step{"box", key};
        };
        const auto code = [](const char *key) {
            return Step{"code", key};
        };
        QTest::newRow("typing on through both")
            << QList<QList<Step>>{{box("12"), box("Escape")}, {box("34"), box("Escape")}}
            << QStringList{} << "1234";
        QTest::newRow("a code in each")
            << QList<QList<Step>>{{box("12"), box("Return"), box("Escape")},
                                  {box("34"), box("Return"), box("Escape")}}
            << QStringList{"12", "34"} << "";
        QTest::newRow("typed ahead of the first, then on the second")
            << QList<QList<Step>>{{code("5"), code("Return"), box("Escape")},
                                  {box("6"), box("Escape")}}
            << QStringList{"5"} << "6";
        QTest::newRow("three boxes") << QList<QList<Step>>{{box("7"), box("Escape")},
                                                           {box("8"), box("Escape")},
                                                           {box("9"), box("Return"), box("Escape")}}
                                     << QStringList{"789"} << "";
    }
    void keysOfConsecutiveBoxesComeOnceAfterTheLast()
    {
        QFETCH(QList<QList<Step>>, boxes);
        CodeWindow w;
        BoxUi inner;
        inner.stepsOfBox = boxes;
        inner.codeBox = w.codeBox;
        KeyKeepingUi ui(inner);
        ui.setCodeBox(w.codeBox);
        for (qsizetype i = 0; i < boxes.size(); ++i)
            ui.message(QStringLiteral("Box %1").arg(i + 1), QStringLiteral("Error"));
        // Nothing reached the code box while the boxes followed one another.
        QCOMPARE(inner.codeAtBox, QStringList(boxes.size(), QString()));
        QCOMPARE(w.entered, QStringList());
        QCOMPARE(w.codeBox->text(), QString());
        QTRY_COMPARE(ui.keptKeys(), 0);
        QTEST(w.entered, "entered");
        QTEST(w.codeBox->text(), "left");
        // And nothing comes twice later on.
        QTest::qWait(100);
        QTEST(w.entered, "entered");
        QTEST(w.codeBox->text(), "left");
    }
};

QTEST_MAIN(TstKeyKeepingUi)
#include "tst_keykeepingui.moc"
