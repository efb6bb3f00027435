/*
 * Qt Test of the settings dialog TForm_AllOption working on an Option.ini in a temporary program
 * folder. ScriptedUi records the messages the dialog shows and answers its folder chooser and help
 * dialog. Each test builds a dialog, drives its widgets directly or with simulated keys and
 * clicks, and then checks the widgets, the messages and the keys or bytes of the ini. init deletes
 * the file before every test, so a test starts from the defaults unless it writes a file first.
 */
#include "core/inifile.h"
#include "core/office/tform_alloption.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"
#include "core/tests/support/scriptedui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, so a missing file compares equal to
    // empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QAction *menuItem(const TForm_AllOption &dialog, const QString &caption)
{
    // Only the menu's top-level actions are searched, by exact text; gives nullptr when none
    // matches.
    for (QAction *action : dialog.menu()->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// The dialog shown at its taxes page, and its first rate box; nullptr when it never showed.
QLineEdit *firstRateBoxShown(TForm_AllOption &dialog)
{
    // Clicks and focus need a shown, exposed window, and the page must be current before its box
    // is taken.
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return nullptr;
    dialog.showPage(TForm_AllOption::Page::Taxes);
    return dialog.taxRateEdit(0);
}

void clickAtTheStart(QLineEdit &box)
{
    // x = 3 lands just inside the left edge, before the first character, halfway down the box.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(3, box.height() / 2));
}

} // namespace

class TstAllOption : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole test object; the program folder points at it, so the dialog reads
    // and writes Option.ini there.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("Option.ini")); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path());
        // Runs before every test.
        QFile::remove(path());
    }
    // Cleared after the last test, so nothing still points at the folder QTemporaryDir deletes.
    void cleanupTestCase() { setProgramFolder({}); }

    // The defaults shown without a file. Merely building the dialog must not create the file.
    void withoutAFileShowsTheValuesInEffect()
    {
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QCOMPARE(d.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(d.pages()->count(), 4);
        QCOMPARE(d.pages()->tabText(0), QStringLiteral("Hard Settings"));
        QCOMPARE(d.pages()->tabText(1), QStringLiteral("Backup path Settings"));
        QCOMPARE(d.pages()->tabText(2), QStringLiteral("Electronic-scale"));
        QCOMPARE(d.pages()->tabText(3), QStringLiteral("Taxes"));
        QCOMPARE(d.currentPage(), TForm_AllOption::Page::HardSettings);

        QVERIFY(!d.discountAvailableBox()->isChecked());
        QVERIFY(!d.noPrintBox()->isChecked());
        QCOMPARE(d.decimalsBox()->currentText(), QStringLiteral("1"));
        QCOMPARE(d.drawerEdit()->text(), QStringLiteral("27 112 0 100 127"));
        QCOMPARE(d.cutterEdit()->text(), QString());
        QCOMPARE(d.printerBox()->currentText(), QString());
        QVERIFY(d.printerBox()->isEditable());
        QCOMPARE(d.displayTypeBox()->currentText(), QStringLiteral("NONE"));
        QCOMPARE(d.displayPortBox()->currentText(), QStringLiteral("COM1"));
        QVERIFY(!d.displayTypeBox()->isEditable());
        QVERIFY(!d.displayPortBox()->isEditable());
        for (const char *port : {"COM1", "COM2", "COM3", "COM4"})
            QVERIFY(d.displayPortBox()->findText(QLatin1String(port)) >= 0);
        // The default backup path is "backup" inside the program folder.
        QCOMPARE(d.backupPathEdit()->text(), m_dir.filePath(QStringLiteral("backup")));
        QCOMPARE(d.posIdBox()->currentText(), QStringLiteral("01"));
        // Twenty items, "01" to "20".
        QCOMPARE(d.posIdBox()->count(), 20);
        QCOMPARE(d.posIdBox()->itemText(19), QStringLiteral("20"));
        QVERIFY(!d.memberDiscountBox()->isChecked());
        QCOMPARE(d.memberFactorEdit()->text(), QStringLiteral("1"));
        QCOMPARE(d.memberFactorEdit()->toolTip(), QStringLiteral("(Example:0.8 is eight Dsit)"));

        QCOMPARE(d.scaleTypeBox()->currentText(), QStringLiteral("NONE"));
        // Eleven position edits, indices 0 to 10, checked in this order.
        const QStringList positions = {"20", "3", "8", "9", "10", "11", "12", "0", "0", "0", "0"};
        for (int i = 0; i < positions.size(); ++i)
            QCOMPARE(d.positionEdit(std::size_t(i))->text(), positions[i]);

        QCOMPARE(d.taxNameEdit(0)->text(), QStringLiteral("Tax1"));
        QCOMPARE(d.taxNameEdit(1)->text(), QStringLiteral("Tax2"));
        QCOMPARE(d.taxNameEdit(2)->text(), QStringLiteral("Other"));
        for (std::size_t i = 0; i < 3; ++i) {
            // Each rate is both shown as "00.000" and masked by it, so digits fill fixed places
            // around the point.
            QCOMPARE(d.taxRateEdit(i)->text(), QStringLiteral("00.000"));
            QCOMPARE(d.taxRateEdit(i)->inputMask(), QStringLiteral("00.000"));
        }
        QVERIFY(d.inclusiveButton()->isChecked());
        QVERIFY(!d.exclusiveButton()->isChecked());
        QCOMPARE(d.inclusiveButton()->text(), QStringLiteral("Tax Inclusive(Europ,Pacific)"));
        QCOMPARE(d.exclusiveButton()->text(), QStringLiteral("Tax Exclusive(Norh America)"));
        QCOMPARE(d.taxNumberEdit()->text(), QString());
        QVERIFY(!QFile::exists(path()));
    }

    void loadsWhatTheFileHolds()
    {
        // Raw keys as stored. The dialog shows GuXian=2 as the display type "BOSH:BS-D808",
        // MgeType=2 as scale index 2 and TaxType=1 as exclusive; keys the file lacks keep their
        // defaults.
        QVERIFY(writeAll(path(),
                         "[Hand]\r\nPrintPort=Receipt\r\nGuXian=2\r\nGuXianPort=/dev/ttyUSB7"
                         "\r\n[MetiageEle]\r\nMgeType=2\r\nBiaoshi=abc\r\n"
                         "[Tax]\r\nTaxType=1\r\nTax1Rate=07.500\r\n"
                         "[other]\r\nComputerMark=12\r\nHuiZKCK=1\r\nHuiZKED=0.9\r\n"));
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QCOMPARE(d.printerBox()->currentText(), QStringLiteral("Receipt"));
        QCOMPARE(d.displayTypeBox()->currentText(), QStringLiteral("BOSH:BS-D808"));
        QCOMPARE(d.displayPortBox()->currentText(), QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(d.scaleTypeBox()->currentIndex(), 2);
        QCOMPARE(d.positionEdit(0)->text(), QStringLiteral("abc"));
        QVERIFY(d.exclusiveButton()->isChecked());
        QCOMPARE(d.taxRateEdit(0)->text(), QStringLiteral("07.500"));
        QCOMPARE(d.posIdBox()->currentText(), QStringLiteral("12"));
        QVERIFY(d.memberDiscountBox()->isChecked());
        QCOMPARE(d.memberFactorEdit()->text(), QStringLiteral("0.9"));
        // Loading shows no message.
        QVERIFY(ui.shown.isEmpty());
    }

    // Every key of every section is written whether or not it changed; the dialog then closes
    // accepted.
    void saveWritesEveryKeyAndCloses()
    {
        ScriptedUi ui;
        TForm_AllOption d(ui);
        d.show();
        d.noPrintBox()->setChecked(true);
        d.displayTypeBox()->setCurrentIndex(1);
        d.posIdBox()->setEditText(QStringLiteral("03"));
        d.positionEdit(0)->setText(QStringLiteral("22"));
        d.showPage(TForm_AllOption::Page::Taxes);
        d.taxRateEdit(0)->selectAll();
        // Typed over the selected "00.000", "05000" fills the mask as "05.000". The cleared second
        // rate is stored empty.
        QTest::keyClicks(d.taxRateEdit(0), QStringLiteral("05000"));
        d.taxRateEdit(1)->clear();
        d.exclusiveButton()->setChecked(true);
        d.saveButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Save Ok!"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());

        const IniFile ini(path());
        for (const char *key : {"FrontR", "Print", "XiaoShuWei"})
            QVERIFY(ini.hasKey(QStringLiteral("SeleteOPtion"), QLatin1String(key)));
        for (const char *key : {"OutMonery", "CutPage", "PrintPort", "GuXian", "GuXianPort"})
            QVERIFY(ini.hasKey(QStringLiteral("Hand"), QLatin1String(key)));
        for (const char *key : {"backpath", "HuiZKCK", "HuiZKED", "ComputerMark"})
            QVERIFY(ini.hasKey(QStringLiteral("other"), QLatin1String(key)));
        for (const char *key : {"MgeType", "Biaoshi", "pd1", "pd2", "pr1", "pr2", "pr3", "pr4",
                                "by1", "by2", "by3", "by4"})
            QVERIFY(ini.hasKey(QStringLiteral("MetiageEle"), QLatin1String(key)));
        for (const char *key : {"Tax1Name", "Tax2Name", "Tax3Name", "Tax1Rate", "Tax2Rate",
                                "Tax3Rate", "TaxNumber", "TaxType", "TaxCompound", "Tax3able"})
            QVERIFY(ini.hasKey(QStringLiteral("Tax"), QLatin1String(key)));
        // The checked box stores Print=1 and display index 1 stores GuXian=1; by1, never touched,
        // keeps its default "0".
        QCOMPARE(optionText(ini, Opt::Print), QStringLiteral("1"));
        QCOMPARE(optionText(ini, Opt::GuXian), QStringLiteral("1"));
        QCOMPARE(optionText(ini, Opt::ComputerMark), QStringLiteral("03"));
        QCOMPARE(optionText(ini, Opt::Biaoshi), QStringLiteral("22"));
        QCOMPARE(optionText(ini, Opt::Tax1Rate), QStringLiteral("05.000"));
        QCOMPARE(optionText(ini, Opt::Tax2Rate), QString());
        QCOMPARE(optionText(ini, Opt::TaxType), QStringLiteral("1"));
        QCOMPARE(optionText(ini, Opt::by1), QStringLiteral("0"));
    }

    void badValueWritesNothingAndStaysOpen_data()
    {
        // "position 8" is parsed with mid(9), the length of "position ", giving index 8.
        QTest::addColumn<QString>("field"); // "position N", or the ini key of the field
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mended");
        // The tab that must be current after the refusal; every row starts from the Taxes tab.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("prefix abc")
            << "position 0"
            << "abc"
            << "16" << 2
            << "There are no electronic scales filled out correctly!\nThe value of \"Sign:\" is "
               "not a whole number.";
        QTest::newRow("second value empty")
            << "position 8"
            << ""
            << "16" << 2
            << "There are no electronic scales filled out correctly!\nThe value of \"Second "
               "value to\" is not a whole number.";
        QTest::newRow("factor 8") << "HuiZKED"
                                  << "8"
                                  << "0.8" << 0
                                  << "The member discount \"discount:\" must be a number above 0 "
                                     "and at most 1, such as 0.8.";
        // Refused POS IDs: empty, a single digit, "00" and "21", all outside 01 to 20.
        for (const char *mark : {"", "1", "00", "21"}) {
            QTest::addRow("POS ID \"%s\"", mark)
                << "ComputerMark" << QString::fromLatin1(mark) << "20" << 1
                << "The \"POS ID\" must be one of 01 to 20.";
        }
    }
    void badValueWritesNothingAndStaysOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, mended);
        QFETCH(int, page);
        QFETCH(QString, message);
        // A known file, so the refused save can be shown to leave it byte for byte.
        const QByteArray before = "[Tax]\r\nTax1Rate=01.000\r\n";
        QVERIFY(writeAll(path(), before));
        ScriptedUi ui;
        TForm_AllOption d(ui);
        d.show();
        const auto set = [&](const QString &text) {
            if (field == QLatin1String("HuiZKED"))
                d.memberFactorEdit()->setText(text);
            else if (field == QLatin1String("ComputerMark"))
                d.posIdBox()->setEditText(text);
            else
                d.positionEdit(std::size_t(field.mid(9).toInt()))->setText(text);
        };
        // Other fields change too, so any partial write would show in the file.
        d.noPrintBox()->setChecked(true);
        d.taxRateEdit(0)->setText(QStringLiteral("09.000"));
        d.showPage(TForm_AllOption::Page::Taxes);
        set(value);
        d.saveButton()->click();
        // Exactly one message, the refusal, and no "Save Ok!".
        QCOMPARE(ui.messages(), QStringList{message});
        QVERIFY(d.isVisible());
        QCOMPARE(d.pages()->currentIndex(), page);
        QCOMPARE(readAll(path()), before);
        // Mended, the same dialog saves.
        set(mended);
        d.saveButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Save Ok!"));
        QCOMPARE(readOptionText(Opt::Tax1Rate), QStringLiteral("09.000"));
    }

    void lineBreakIsRefused()
    {
        ScriptedUi ui;
        TForm_AllOption d(ui);
        // The line breaks would start new ini lines if written; the save refuses the text and no
        // file appears.
        d.printerBox()->setEditText(QStringLiteral("Receipt\n[Tax]\nTax1Rate=50"));
        d.saveButton()->click();
        QCOMPARE(ui.lastMessage(),
                 QStringLiteral("The value of \"Printer Driver\" must not hold a line break."));
        QVERIFY(!QFile::exists(path()));
    }

    // However a rate box is entered, what is typed replaces the rate it shows: with the cursor at
    // the start, the digits typed over "07.500" would make "5.000" into 57.000.
    void rateBoxTakesTheTypedRate_data()
    {
        // -1 means a click; any other value is a Qt::FocusReason given to setFocus.
        QTest::addColumn<int>("entry"); // a click, or the reason the focus comes with
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        constexpr int click = -1;
        QTest::newRow("click, 5.000") << click << "5.000"
                                      << "05.000";
        QTest::newRow("click, 05000") << click << "05000"
                                      << "05.000";
        // A rate typed with two decimals is stored padded to three: "12.25" becomes "12.250".
        QTest::newRow("click, 12.25") << click << "12.25"
                                      << "12.250";
        QTest::newRow("Tab, 5.000") << int(Qt::TabFocusReason) << "5.000"
                                    << "05.000";
        QTest::newRow("Shift+Tab, 5.000") << int(Qt::BacktabFocusReason) << "5.000"
                                          << "05.000";
        QTest::newRow("shortcut, 05000") << int(Qt::ShortcutFocusReason) << "05000"
                                         << "05.000";
    }
    void rateBoxTakesTheTypedRate()
    {
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(writeAll(path(), "[Tax]\r\nTax1Rate=07.500\r\n"));
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QLineEdit *rate = firstRateBoxShown(d);
        QVERIFY(rate);
        // The focus is moved away first, so the rate box is entered afresh, as a user arrives at
        // it.
        d.taxNameEdit(0)->setFocus();
        QCOMPARE(rate->text(), QStringLiteral("07.500"));
        if (entry < 0)
            clickAtTheStart(*rate);
        else
            rate->setFocus(Qt::FocusReason(entry));
        QVERIFY(rate->hasFocus());
        // What is typed must replace "07.500" whole, not mix with it.
        QTest::keyClicks(rate, typed);
        d.saveButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Save Ok!"));
        QCOMPARE(readOptionText(Opt::Tax1Rate), stored);
    }

    // A click into the box that has the focus places the cursor, to mend one digit.
    void secondClickPlacesTheCursor()
    {
        // Without a file the box holds "00.000". The first click into it selects the whole rate; a
        // second click clears the selection and leaves the cursor at 0.
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QLineEdit *rate = firstRateBoxShown(d);
        QVERIFY(rate);
        clickAtTheStart(*rate);
        QVERIFY(rate->hasFocus());
        QCOMPARE(rate->selectedText(), QStringLiteral("00.000"));
        clickAtTheStart(*rate);
        QVERIFY(!rate->hasSelectedText());
        QCOMPARE(rate->cursorPosition(), 0);
    }

    void cancelAndExitWriteNothing()
    {
        ScriptedUi ui;
        TForm_AllOption d(ui);
        d.show();
        d.noPrintBox()->setChecked(true);
        // The same ScriptedUi serves both dialogs, so `shown` covers both.
        QCOMPARE(d.cancelButton()->text(), QStringLiteral("&Cancel"));
        d.cancelButton()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        TForm_AllOption again(ui);
        again.show();
        // A fresh dialog, closed through its "Exit" menu item rather than Cancel.
        QAction *exit = menuItem(again, QStringLiteral("Exit"));
        QVERIFY(exit);
        exit->trigger();
        QVERIFY(!again.isVisible());
        QVERIFY(!QFile::exists(path()));
        QVERIFY(ui.shown.isEmpty());
    }

    void defaultButtons()
    {
        ScriptedUi ui;
        TForm_AllOption d(ui);
        d.drawerEdit()->clear();
        d.cutterEdit()->clear();
        QCOMPARE(d.drawerDefaultButton()->text(), QStringLiteral("Default"));
        QCOMPARE(d.cutterDefaultButton()->text(), QStringLiteral("Default"));
        // The buttons refill the cleared edits with these fixed byte sequences.
        d.drawerDefaultButton()->click();
        d.cutterDefaultButton()->click();
        QCOMPARE(d.drawerEdit()->text(), QStringLiteral("27 112 0 100 127"));
        QCOMPARE(d.cutterEdit()->text(), QStringLiteral("27 74 5 27 105"));
    }

    void thirteenDigitTypesHideTheSecondValue_data()
    {
        // The scale type index; types 1 and 2 hide the second value's panels.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("13 total price") << 1 << true;
        QTest::newRow("13 weight") << 2 << true;
        QTest::newRow("18 weight and total") << 3 << false;
        QTest::newRow("18 weight and price") << 4 << false;
    }
    void thirteenDigitTypesHideTheSecondValue()
    {
        QFETCH(int, type);
        QFETCH(bool, hidden);
        // Loading applies the rule as well as choosing.
        QVERIFY(writeAll(path(), "[MetiageEle]\r\nMgeType=" + QByteArray::number(type) + "\r\n"));
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QCOMPARE(d.secondValuePanel()->isHidden(), hidden);
        QCOMPARE(d.secondDecimalsPanel()->isHidden(), hidden);
        // Switches to the opposite state and back, so both choosing a type and loading one are
        // checked: type 0 goes to 2, any other type to 0.
        d.scaleTypeBox()->setCurrentIndex(type == 0 ? 2 : 0);
        QCOMPARE(d.secondValuePanel()->isHidden(), type == 0);
        d.scaleTypeBox()->setCurrentIndex(type);
        QCOMPARE(d.secondDecimalsPanel()->isHidden(), hidden);
        // Hidden positions are still saved as the edits hold them.
        for (std::size_t i = 7; i < 11; ++i)
            d.positionEdit(i)->setText(QString::number(i + 8));
        // save() returns true here without the button and without a shown dialog.
        QVERIFY(d.save());
        QCOMPARE(readOptionText(Opt::by1), QStringLiteral("15"));
        QCOMPARE(readOptionText(Opt::by4), QStringLiteral("18"));
    }

    // Without a file the second value's positions are 0, as the sale screen reads them: a label
    // type with a second value is refused until they are set, at the first position not set.
    void secondValueTypeNeedsItsPositions_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("18 weight and total") << 3;
        QTest::newRow("18 weight and price") << 4;
    }
    void secondValueTypeNeedsItsPositions()
    {
        QFETCH(int, type);
        ScriptedUi ui;
        TForm_AllOption d(ui);
        d.show();
        d.showPage(TForm_AllOption::Page::Taxes);
        // Positions 7 and 8 are set but 9 stays 0, so the refusal names "Second decimals from",
        // focuses position 9 and switches to tab 2.
        d.scaleTypeBox()->setCurrentIndex(type);
        d.positionEdit(7)->setText(QStringLiteral("13"));
        d.positionEdit(8)->setText(QStringLiteral("14"));
        d.saveButton()->click();
        QCOMPARE(ui.messages(),
                 QStringList{"There are no electronic scales filled out correctly!\nThe chosen "
                             "label type reads a second value, so \"Second decimals from\" must "
                             "be a position of 1 or more."});
        QVERIFY(d.isVisible());
        QCOMPARE(d.pages()->currentIndex(), 2);
        QCOMPARE(d.focusWidget(), d.positionEdit(9));
        QVERIFY(!QFile::exists(path()));

        // With 9 and 10 set the save succeeds, and by3 holds position 9's "15".
        d.positionEdit(9)->setText(QStringLiteral("15"));
        d.positionEdit(10)->setText(QStringLiteral("16"));
        d.saveButton()->click();
        QCOMPARE(ui.lastMessage(), QStringLiteral("Save Ok!"));
        QCOMPARE(readOptionText(Opt::MgeType), QString::number(type));
        QCOMPARE(readOptionText(Opt::by3), QStringLiteral("15"));
    }

    void taxHelpAndReceiptHelp()
    {
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QCOMPARE(d.taxHelpButton()->text(), QStringLiteral("?"));
        d.taxHelpButton()->click();
        const QString help = ui.lastMessage();
        // Ten lines, each ending in '\n', the last one included.
        QCOMPARE(help.count(u'\n'), 10);
        QVERIFY(help.endsWith(u'\n'));
        QVERIFY(help.startsWith(QStringLiteral("· Tax 1 Name - Enter the name of a sales tax that "
                                               "applies in your area. \n")));
        QVERIFY(help.contains(QStringLiteral("\n· Tax Registration Number - Enter your tax "
                                             "registration number if you are required to print "
                                             "it on your invoices and sales slips.\n")));

        QString caption;
        QString memo;
        // Handed the next modal: the handler records its caption and memo and accepts. The cast
        // relies on that modal being a TForm_OptionHelp.
        ui.modalHandlers << [&](QDialog &dialog) {
            caption = dialog.windowTitle();
            memo = static_cast<TForm_OptionHelp &>(dialog).memoText();
            return int(QDialog::Accepted);
        };
        QAction *helpItem = menuItem(d, QStringLiteral("Help"));
        QVERIFY(helpItem);
        helpItem->trigger();
        QCOMPARE(caption, QStringLiteral("Small Ticket help"));
        const QStringList lines = memo.split(u'\n');
        QCOMPARE(lines.size(), 26);
        QCOMPARE(lines.first(), QStringLiteral("Ticket Title:"));
        // Twenty-six lines, the sixth of them empty.
        QCOMPARE(lines.at(5), QString());
        QCOMPARE(lines.at(7), QStringLiteral("[PM]            [SL]       [DJ]       [JE]"));
        QCOMPARE(lines.last(), QStringLiteral("[L]Change"));
    }

    void windowsDriverNameShowsTheTip()
    {
        // The file already names the Windows driver, yet loading it shows no tip; only editing the
        // text to it does.
        QVERIFY(writeAll(path(), "[Hand]\r\nPrintPort=Windows drives\r\n"));
        ScriptedUi ui;
        TForm_AllOption d(ui);
        QVERIFY(ui.shown.isEmpty());
        d.printerBox()->setEditText(QStringLiteral("Receipt"));
        QVERIFY(ui.shown.isEmpty());
        d.printerBox()->setEditText(QStringLiteral("Windows drives"));
        QCOMPARE(ui.lastMessage(),
                 QStringLiteral("Tips: do not recommend the use of \"Windows Printer Driver,\" "
                                "unless there are garbled printing can be used"));
    }

    void backupFolderChooserStartsBesideTheProgram()
    {
        ScriptedUi ui;
        // One queued answer. The second chooser finds the queue empty and is cancelled, so the
        // path stays as it was.
        ui.fileNames << QStringLiteral("/srv/backups");
        TForm_AllOption d(ui);
        QCOMPARE(d.backupPathButton()->text(), QStringLiteral(".."));
        d.backupPathButton()->click();
        QCOMPARE(ui.shown.last().kind, QStringLiteral("folder"));
        // The chooser opens at the path the edit holds.
        QCOMPARE(ui.shown.last().text, m_dir.filePath(QStringLiteral("backup")));
        QCOMPARE(d.backupPathEdit()->text(), QStringLiteral("/srv/backups"));
        // Cancelled, the path stays.
        d.backupPathButton()->click();
        QCOMPARE(ui.shown.last().text, QStringLiteral("/srv/backups"));
        QCOMPARE(d.backupPathEdit()->text(), QStringLiteral("/srv/backups"));
    }

    void keyFilters()
    {
        ScriptedUi ui;
        TForm_AllOption d(ui);
        d.show();
        d.memberFactorEdit()->clear();
        QTest::keyClicks(d.memberFactorEdit(), QStringLiteral("0a.-8 "));
        // Letters, '-' and spaces are dropped: "0a.-8 " leaves "0.8".
        QCOMPARE(d.memberFactorEdit()->text(), QStringLiteral("0.8"));
        d.decimalsBox()->setEditText(QString());
        QTest::keyClicks(d.decimalsBox()->lineEdit(), QStringLiteral("3x2"));
        // Typing "3x2" into the decimals box leaves "2", and "123" into the POS ID box leaves
        // "12".
        QCOMPARE(d.decimalsBox()->currentText(), QStringLiteral("2"));
        d.posIdBox()->setEditText(QString());
        QTest::keyClicks(d.posIdBox()->lineEdit(), QStringLiteral("123"));
        QCOMPARE(d.posIdBox()->currentText(), QStringLiteral("12"));
    }
};

// The test class is declared in this .cpp, so its moc output is included here.
QTEST_MAIN(TstAllOption)
#include "tst_alloption.moc"
