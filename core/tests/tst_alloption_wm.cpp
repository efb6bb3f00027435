// The options dialog under a real window manager, worked by a person's clicks and keys (xdotool):
// a tax rate typed into its box after a click into it is the rate stored.

#include "core/office/tform_alloption.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/xkeys.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TstAllOptionWm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path());
    }
    void cleanupTestCase() { setProgramFolder({}); }

    void clickedRateBoxTakesTheTypedRate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("5.000") << "5.000"
                               << "05.000";
        QTest::newRow("05000") << "05000"
                               << "05.000";
    }
    void clickedRateBoxTakesTheTypedRate()
    {
        REQUIRE_WM();
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFile file(m_dir.filePath(QStringLiteral("Option.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Tax]\r\nTax1Rate=07.500\r\n");
        file.close();
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QVERIFY(xkeys::showActive(d));
        d.showPage(TForm_AllOption::Page::Taxes);
        d.taxNameEdit(0)->setFocus();
        QLineEdit *rate = d.taxRateEdit(0);
        QVERIFY(QTest::qWaitForWindowExposed(rate->window()));
        // At the very start of the box, where the cursor of a masked box would stand.
        QVERIFY(xkeys::clickAt(*rate, QPoint(3, rate->height() / 2)));
        QVERIFY(QTest::qWaitFor([rate] { return rate->hasFocus(); }, 5000));
        QVERIFY(xkeys::typeText(typed));
        QVERIFY(QTest::qWaitFor([rate] { return rate->displayText() != "07.500"; }, 5000));
        // The rest of the keys follow the first in the same burst.
        QTest::qWait(100);
        xkeys::screenshot(QStringLiteral("TaxRateTyped"));
        d.saveButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Save Ok!"));
        QCOMPARE(readOptionText(Opt::Tax1Rate), stored);
    }
};

QTEST_MAIN(TstAllOptionWm)
#include "tst_alloption_wm.moc"
