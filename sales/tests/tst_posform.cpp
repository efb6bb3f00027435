/*
 * Drives the sale screen TPosForm as a cashier would, with typed codes, keys, button clicks and
 * scripted dialog answers, against a fresh TestDatabase per test, and checks the bill model,
 * labels, messages and database rows that result. Screen builds one form over a ScriptedUi that
 * records each box and modal shown; a test appends a handler to ui.modalHandlers or an answer to
 * ui.answers before the action that opens a dialog or asks. The helpers in the anonymous namespace
 * post scanner-style key bursts, answer the tender and discount dialogs, list what was shown, and
 * read back what the test printer's capture file received. Printer tests need
 * SHOPDESK_TEST_PRINTER and SHOPDESK_PRINTER_CAPTURE, and REQUIRE_PRINTER skips them or fails them
 * when no printer is set.
 */
#include "core/db/sql.h"
#include "core/office/tform_alloption.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/columns.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/rawprinter.h"
#include "sales/ui/billmodel.h"
#include "sales/ui/numberedit.h"
#include "sales/ui/saledialogs.h"
#include "sales/ui/tfrm_guadanshow.h"
#include "sales/ui/tfrm_xiaopiao.h"
#include "sales/ui/tfrmpad.h"
#include "sales/ui/tposform.h"
#include "sales/ui/tsqform.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// What a scanner does: the whole code and Enter arrive before the program gets a turn.
void scan(QWidget *target, const QString &code)
{
    // Posting queues each character instead of handling it now, so none reaches the form until the
    // event loop runs and the form meets the whole code as one burst; the events carry key code 0
    // and only the text.
    for (const QChar c : code)
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, c));
    // Enter is posted after the characters; posted events for one receiver arrive in the order
    // they were posted, so it comes last, as from a scanner.
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

// Answers the tender dialog with `amount` tendered, confirmed.
std::function<int(QDialog &)> tenderWith(const QString &amount)
{
    // The amount is captured by value so the handler outlives this call; the static_cast assumes
    // the next modal is the tender dialog, and the dialog's result code is the handler's return
    // value.
    return [amount](QDialog &dialog) {
        auto &tender = static_cast<TSqForm &>(dialog);
        tender.tenderedEdit()->setText(amount);
        tender.confirm();
        return tender.result();
    };
}

// Answers the discount dialog with a percent, confirmed or cancelled.
std::function<int(QDialog &)> discount(const QString &percent, bool confirm)
{
    // With confirm false the cancel button is clicked, so a test can check that a cancelled
    // discount leaves the lines unchanged.
    return [percent, confirm](QDialog &dialog) {
        auto &d = static_cast<TFrm_PosZhekouInput &>(dialog);
        d.numberEdit()->setText(percent);
        if (confirm)
            d.confirm();
        else
            d.cancelButton()->click();
        return d.result();
    };
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened, for example one the printer has not written yet, gives an
    // empty array; printedSince treats that as "not arrived" and keeps polling.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the test printer received since `from`: a marker job sent now arrives after every job
// queued before it, so the bytes before the marker are complete.
QByteArray printedSince(qint64 from)
{
    // The capture file the test queue appends each received job to; its size before an action is
    // the `from` offset callers pass in.
    const QString capture = qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE");
    // Each marker is new, so an earlier one at the end of the file is not taken for it.
    static int count = 0;
    // The counter makes each call's marker differ: the third call sends marker 3, so a marker 2
    // still at the end of the file from an earlier call never matches.
    const QByteArray marker = "\x02POSMARK" + QByteArray::number(++count) + "\x03";
    // The marker travels the same raw path as the receipts; if it is refused the returned text
    // matches no expected byte string, so the caller's check fails with it.
    if (!WritePrinterRaw(qEnvironmentVariable("SHOPDESK_TEST_PRINTER"), marker))
        return "marker refused";
    // Up to 300 polls 100 ms apart, about 30 seconds, before giving up.
    for (int i = 0; i < 300; ++i) {
        const QByteArray all = readAll(capture);
        // The size check makes sure `from` lies before the marker; with from 1000, a 12-byte
        // marker and a 1500-byte file, the 488 bytes starting at 1000 are returned.
        if (all.endsWith(marker) && all.size() >= from + marker.size())
            return all.mid(from, all.size() - from - marker.size());
        QTest::qWait(100);
    }
    // Like the refused case, this text compares unequal to any expected output, including an empty
    // one.
    return "marker not received";
}

// The private print queue scripts/test starts: missing, a test skips, or fails under CI.
#define REQUIRE_PRINTER(printer)                                                                   \
    do {                                                                                           \
        if ((printer).isEmpty() && TestDatabase::postgresRequired())                               \
            QFAIL("No test printer: scripts/test starts a private cupsd.");                        \
        if ((printer).isEmpty())                                                                   \
            QSKIP("No test printer (SHOPDESK_TEST_PRINTER is not set); scripts/test starts "       \
                  "one.");                                                                         \
    } while (false)

// One sale screen for one test: ui and session are built before the constructor body makes the
// form, and form is declared last so it is destroyed first, while ui and session still exist.
struct Screen
{
    explicit Screen(TestDatabase &t, const QString &user = QStringLiteral("1"))
    {
        // Tests that check rights pass user "2", which is denied until grant() adds a right; the
        // default "1" passes those checks.
        session.LoginUser = user;
        form = std::make_unique<TPosForm>(t.dm(), ui, session);
        // The form is shown so focus and key events reach its entry box.
        form->show();
    }
    void type(const QString &text)
    {
        // keyClicks delivers the keys at once, then Return makes the form read the entry as a code
        // or a command word.
        QTest::keyClicks(form->entryEdit(), text);
        QTest::keyClick(form->entryEdit(), Qt::Key_Return);
    }
    QString cell(int row, int column) const
    {
        // The model's display text, formatted as the list shows it, for example "2.50" for a
        // price.
        return form->billModel()->index(row, column).data().toString();
    }
    // The cell under the title the cashier reads.
    QString cell(int row, const char *title) const
    {
        // Looks the column up by its header, so tests do not depend on column order; an unknown
        // title returns a text no expected cell equals, and the failed compare names the title.
        const QAbstractItemModel *model = form->billModel();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() == QLatin1String(title))
                return cell(row, column);
        }
        return QStringLiteral("<no column \"%1\">").arg(QLatin1String(title));
    }

    ScriptedUi ui;
    Session session;
    std::unique_ptr<TPosForm> form;
};

// One way to ask for an action of the sale screen, as the cashier does it.
struct Way
{
    // Used as the data row tag and in failure messages.
    QString name;
    // Performs the request on a given Screen, so the same Way can run on a fresh screen per
    // attempt.
    std::function<void(Screen &)> ask;
};

// Builds one Way per means listed in the action, in the order word, each key, character, button,
// menu caption; the first one found becomes the reference that everyWayToAnActionDoesTheSame
// compares the others with.
QList<Way> waysTo(const TPosForm::Action &action)
{
    QList<Way> ways;
    // A null word pointer means the action has no command word; the other optional fields use the
    // same null test.
    if (action.word) {
        const QString word = QString::fromLatin1(action.word);
        ways.append({word, [word](Screen &s) {
                         s.type(word);
                     }});
    }
    for (const QKeyCombination key : action.keys) {
        // Key_unknown entries hold no key and are skipped, as actionTableGivesEachWayOnce skips
        // them.
        if (key.key() == Qt::Key_unknown)
            continue;
        // The name is the key's text, for example "F10" or "Ctrl+Alt+M".
        ways.append({QKeySequence(key).toString(), [key](Screen &s) {
                         QTest::keyClick(s.form->entryEdit(), key.key(), key.keyboardModifiers());
                     }});
    }
    if (action.character) {
        const char c = action.character;
        ways.append({QString(QLatin1Char(c)), [c](Screen &s) {
                         QTest::keyClick(s.form->entryEdit(), c);
                     }});
    }
    if (action.button) {
        const TPosForm::PosButton role = action.button->role;
        // The role is captured instead of a button pointer, since each attempt builds its own
        // Screen and form.
        ways.append({QString::fromLatin1(action.button->name), [role](Screen &s) {
                         s.form->button(role)->click();
                     }});
    }
    if (action.menuCaption) {
        const QString caption = QString::fromUtf8(action.menuCaption);
        ways.append({caption, [caption](Screen &s) {
                         // Row 0 is selected first because the menu items act on the selected
                         // line; the bill in that test has one line.
                         s.form->lineList()->selectRow(0);
                         // Triggers each menu item whose text equals the caption.
                         for (QAction *item : s.form->lineMenu()->actions()) {
                             if (item->text() == caption)
                                 item->trigger();
                         }
                     }});
    }
    return ways;
}

// What the cashier saw: every box and dialog, with its title and text.
QStringList seen(const ScriptedUi &ui, qsizetype from)
{
    // One "kind|title|text" string per entry from index `from` on, for example
    // "message|Error|Error: ...", so a test can compare both how many boxes appeared and what they
    // said.
    QStringList texts;
    for (qsizetype i = from; i < ui.shown.size(); ++i)
        texts << ui.shown[i].kind + '|' + ui.shown[i].title + '|' + ui.shown[i].text;
    return texts;
}

} // namespace

// Each private slot is one test case; a slot named with "_data" supplies the rows its namesake
// reads with QFETCH.
class TstPosForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests choose the default destination themselves.
        qunsetenv("LPDEST");
        // LPDEST and PRINTER name a default print destination for CUPS clients; clearing both
        // keeps the caller's environment out, and emptyPrintPortPrintsNothing sets LPDEST itself
        // for its own run.
        qunsetenv("PRINTER");
    }

    // With no Option.ini the sale number is "SA", the mark 01 and a five-digit counter; later
    // tests that set the mark to 04 or 05 see "SA0400001" and "SA0500001".
    void opensEmptyWithASaleNumber()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        Screen s(t);
        QCOMPARE(s.form->windowTitle(), QStringLiteral("Point of Sale"));
        QCOMPARE(s.form->billModel()->rowCount(), 0);
        QCOMPARE(s.form->saleNumberLabel()->text(), QStringLiteral("# SA0100001"));
        QVERIFY(s.form->clockLabel()->text().startsWith("SYSTEM TIME:"));
        QCOMPARE(s.form->linkStateLabel()->text(), QStringLiteral("SERVICE STATE:DISCON"));
        // The tester runs its consistency checks on the model as soon as it is constructed.
        QAbstractItemModelTester tester(s.form->billModel());
    }

    // Adds one row per database engine, so the test runs on each.
    void scannedItemsBecomeLines_data() { TestDatabase::addEngineRows(); }
    void scannedItemsBecomeLines()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "6901", "Tea", 2.5));
        Screen s(t);
        // One scan of a known code adds one line numbered 1 and clears the entry box.
        s.type("6901");
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        QCOMPARE(s.cell(0, "#"), QStringLiteral("1"));
        QCOMPARE(s.cell(0, "Stock Code"), QStringLiteral("6901"));
        QCOMPARE(s.cell(0, "Description"), QStringLiteral("Tea    pcs"));
        QCOMPARE(s.cell(0, "Price Each"), QStringLiteral("2.50"));
        // The total box shows as few as one decimal with default options, while the price cells
        // use their "0.00" format.
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("2.5"));
        QVERIFY(s.form->entryEdit()->text().isEmpty());
        // Unknown codes add no line; each gives the same message, so two failures count it twice.
        s.type("nothing");
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Barcode not found!"));
        s.type("0x00");
        QCOMPARE(s.ui.messages().count("Barcode not found!"), 2);
        QCOMPARE(s.form->billModel()->rowCount(), 1);
    }

    // The line list's columns in order, each with its title, format, width (of a list 792 pixels
    // wide) and alignment; the cells and titles follow them.
    void lineListShowsItsColumns()
    {
        // Checks the static column table through describedColumns' text form before any model is
        // built; the same six columns must then show up in the live model below.
        QCOMPARE(
            describedColumns(BillModel::columns()),
            QStringList({"number|#||50|", "barcode|Stock Code||150|",
                         "description|Description||250|", "quantity|Quantity||100||right",
                         "price|Price Each|0.00|120||right", "total|Line Total|0.00|120||right"}));
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "6901", "Tea", 2.5));
        Screen s(t);
        s.type("6901");
        const QAbstractItemModel *model = s.form->billModel();
        QStringList titles;
        QStringList cells;
        QList<int> alignments;
        // Reads title, cell text and alignment of each column of the one line, so the table and
        // the model are compared column by column.
        for (int column = 0; column < model->columnCount(); ++column) {
            titles << model->headerData(column, Qt::Horizontal).toString();
            cells << s.cell(0, column);
            alignments << model->index(0, column).data(Qt::TextAlignmentRole).toInt();
        }
        QCOMPARE(titles, QStringList({"#", "Stock Code", "Description", "Quantity", "Price Each",
                                      "Line Total"}));
        QCOMPARE(cells, QStringList({"1", "6901", "Tea    pcs", "1", "2.50", "2.50"}));
        // Alignments are compared as ints because the model returns the alignment role as an
        // integer variant.
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(alignments, QList<int>({left, left, left, right, right, right}));
    }

    // A scale label that stops the entry stays whole and selected in the code box: Enter reads
    // the label again (it never sells the product code at quantity 1), and the next scan
    // replaces it.
    void failedScaleLabelIsTriedAgainWhole_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("quantity");
        // Each engine gets both rows: a layout of type 2 with the mark 20 and a label too short to
        // hold a weight, and a layout of type 3 whose value positions are not set.
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s: weight label too short", qPrintable(engine))
                << engine << QByteArray("MgeType=2\r\nBiaoshi=20\r\n") << "20123456"
                << "\".\" is not a valid number."
                << "2012345600750"
                << "0.75";
            // The second row's next code is a plain product code, so it sells at quantity 1; the
            // first row's next code is a full label that must sell 0.75.
            QTest::addRow("%s: amount without its positions", qPrintable(engine))
                << engine << QByteArray("MgeType=3\r\n") << "2012345600751234"
                << "Scale labels of type 3 carry a second value, but the settings of its "
                   "positions (by1, by2, by3 and by4 in section MetiageEle of Option.ini) are not "
                   "set. Set them on the \"Electronic-scale\" page of \"Settings\"."
                << "6901"
                << "1";
        }
    }
    void failedScaleLabelIsTriedAgainWhole()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, layout);
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(QString, next);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "123456", "Cheese", 2.5));
        QVERIFY_OK(addSaleItem(t.db(), "6901", "Tea", 2.5));
        // The scale layout is written into the MetiageEle section before the Screen is built,
        // since the form reads its options when constructed.
        QVERIFY(t.writeFile("Option.ini", "[MetiageEle]\r\n" + layout));
        Screen s(t);
        // The failed label must stay in the box and be selected whole, so the next scan replaces
        // it instead of being appended.
        s.type(label);
        QCOMPARE(s.ui.messages(), QStringList{message});
        QCOMPARE(s.form->entryEdit()->text(), label);
        QCOMPARE(s.form->entryEdit()->selectedText(), label);

        // Enter alone reads the same label again: the same message a second time and no line, so
        // the product code inside it is not sold at quantity 1.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_Return);
        QCOMPARE(s.ui.messages(), QStringList(2, message));
        QCOMPARE(s.form->billModel()->rowCount(), 0);
        QCOMPARE(s.form->entryEdit()->text(), label);

        // Typing over the selected label replaces it, and the new entry is read normally.
        s.type(next);
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        QTEST(s.cell(0, "Quantity"), "quantity");
        QVERIFY(s.form->entryEdit()->text().isEmpty());
        // Still two messages: the successful entry added none.
        QCOMPARE(s.ui.messages().size(), 2);
    }

    // Two hundred scans of 7 characters plus Enter, cycling through ten codes, must give 200 lines
    // in order with no lost, merged or misread character.
    void scannerSpeed()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // Item i costs 1 + i, so each code maps to a distinct price.
        for (int i = 0; i < 10; ++i)
            QVERIFY_OK(addSaleItem(t.db(), QStringLiteral("69000%1").arg(i),
                                   QStringLiteral("Item %1").arg(i), 1 + i));
        Screen s(t);
        // If the entry box lacks focus the comma expression gives it focus and then yields true,
        // so the condition holds either way.
        QTRY_VERIFY(QApplication::focusWidget() == s.form->entryEdit() ||
                    (s.form->entryEdit()->setFocus(), true));
        for (int n = 0; n < 200; ++n) {
            scan(s.form->entryEdit(), QStringLiteral("69000%1").arg(n % 10));
            // Letting the loop run after each burst handles that scan before the next is posted.
            QCoreApplication::processEvents();
        }
        // Drains whatever the last scan left queued before counting lines.
        QCoreApplication::processEvents();
        QCOMPARE(s.form->billModel()->rowCount(), 200);
        for (int n = 0; n < 200; ++n)
            QCOMPARE(s.cell(n, "Stock Code"), QStringLiteral("69000%1").arg(n % 10));
        QVERIFY(s.ui.messages().isEmpty());
    }

    void plusAndStarNeverReachTheEntryBox()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t);
        // The bill has one line of A at 4 before "12*" is typed.
        s.type("1");
        QString quantity;
        // The handler captures `quantity` by reference; it runs while this test is still on the
        // stack, when "*" opens the quantity dialog.
        s.ui.modalHandlers << [&](QDialog &dialog) {
            auto &qty = static_cast<TfrmPosInputQty &>(dialog);
            quantity = qty.numberEdit()->text();
            qty.numberEdit()->setText("3");
            qty.confirm();
            return qty.result();
        };
        // "12" stays in the entry box and "*" opens the quantity dialog instead of being typed;
        // the dialog shows the line's quantity 1 and is set to 3.
        QTest::keyClicks(s.form->entryEdit(), "12*");
        QCOMPARE(quantity, QStringLiteral("1"));
        QCOMPARE(s.form->entryEdit()->text(), QStringLiteral("12"));
        // 3 × 4 = 12.00.
        QCOMPARE(s.cell(0, "Line Total"), QStringLiteral("12.00"));

        QString due;
        s.ui.modalHandlers << [&](QDialog &dialog) {
            auto &tender = static_cast<TSqForm &>(dialog);
            due = tender.dueEdit()->text();
            tender.tenderedEdit()->setText("20");
            tender.confirm();
            return tender.result();
        };
        QTest::keyClick(s.form->entryEdit(), '+');
        // The due amount carries the total's one-decimal format: 12 becomes "12.0".
        QCOMPARE(due, QStringLiteral("12.0"));
        // "+" opened the tender dialog without being added to the entry, which still holds "12".
        QCOMPARE(s.form->entryEdit()->text(), QStringLiteral("12"));
    }

    // A scanner or a fast hand types on after "+" (or "*") while the dialog opens: those keys
    // reach the dialog, in order, and none is left in the entry box.
    void keysTypedWhileADialogOpensReachIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("received");
        // Keys after "+" must reach the tender dialog's box: "+77" gives "77", "+12.5" gives
        // "12.5".
        QTest::newRow("+77") << "+77"
                             << "77";
        QTest::newRow("+12.5") << "+12.5"
                               << "12.5";
        // The quantity box opens with its text selected, so what is typed replaces it.
        QTest::newRow("*2") << "*2"
                            << "2";
    }
    void keysTypedWhileADialogOpensReachIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, received);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t);
        s.type("1");
        QString got = QStringLiteral("(no dialog)");
        // The handler opens the dialog modeless and waits 100 ms so the keys still queued behind
        // "+" or "*" are delivered to it, then reads its first NumberEdit and rejects it.
        s.ui.modalHandlers << [&](QDialog &dialog) {
            // Up as the cashier sees it, while the rest of the keys come in.
            dialog.open();
            QTest::qWait(100);
            auto *box = dialog.findChild<NumberEdit *>();
            got = box ? box->text() : QStringLiteral("(no number box)");
            dialog.reject();
            return int(QDialog::Rejected);
        };
        // All keys are on their way before the first is handled, as from a scanner.
        for (const QChar c : typed)
            QCoreApplication::postEvent(s.form->entryEdit(),
                                        new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, c));
        // Waits until the handler has been taken from the list, that is until the dialog was
        // opened.
        QTRY_VERIFY(s.ui.modalHandlers.isEmpty());
        // A short wait lets any key still queued reach its target before the entry box is checked.
        QTest::qWait(50);
        QCOMPARE(got, received);
        // An empty entry box means none of the keys after the dialog-opening one stayed there.
        QVERIFY(s.form->entryEdit()->text().isEmpty());
    }

    // A quantity that would take the line out of the till's range is refused with a message and
    // the line and the total stay as they were.
    void quantityOutOfRangeIsRefused()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // A price of 99999999.99 makes quantity 100000 give a line amount far past what the till
        // takes.
        QVERIFY_OK(addSaleItem(t.db(), "1", "Ship", 99999999.99));
        Screen s(t);
        s.type("1");
        s.ui.modalHandlers << [&](QDialog &dialog) {
            auto &qty = static_cast<TfrmPosInputQty &>(dialog);
            qty.numberEdit()->setText("100000");
            qty.confirm();
            return qty.result();
        };
        QTest::keyClick(s.form->entryEdit(), '*');
        // Exactly one message, which must mention "too large"; its full text is printed if it does
        // not.
        QCOMPARE(s.ui.messages().size(), 1);
        QVERIFY2(s.ui.messages().first().contains(QLatin1String("too large")),
                 qPrintable(s.ui.messages().first()));
        QCOMPARE(s.cell(0, "Quantity"), QStringLiteral("1"));
        QCOMPARE(s.cell(0, "Line Total"), QStringLiteral("99999999.99"));
        // The total keeps the one line at quantity 1: 99999999.99 shown with one decimal rounds to
        // "100000000.0".
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("100000000.0"));
    }

    void checkoutPostsAndClears_data() { TestDatabase::addEngineRows(); }
    void checkoutPostsAndClears()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        // ComputerMark 04 puts "04" into the sale numbers; Print=1 in SeleteOPtion is the setting
        // posNotPrintSendsNothing shows sends nothing to the printer.
        QVERIFY(t.writeFile("Option.ini",
                            "[SeleteOPtion]\r\nPrint=1\r\n[other]\r\nComputerMark=04\r\n"));
        Screen s(t, "1");
        s.type("1");
        // Two lines of A at 4 make a bill of 8.
        s.type("1");
        // Builds a handler that tenders the given amount with pay type 3, which the posted rows
        // store as CashType 3.
        const auto pay = [](const QString &tendered) {
            return [tendered](QDialog &dialog) {
                auto &tender = static_cast<TSqForm &>(dialog);
                tender.tenderedEdit()->setText(tendered);
                tender.setPayType(3);
                tender.confirm();
                return tender.result();
            };
        };
        // A cancelled tender writes nothing and keeps the bill.
        s.ui.modalHandlers << [](QDialog &dialog) {
            static_cast<TSqForm &>(dialog).cancel();
            return dialog.result();
        };
        // F10 opens the tender dialog; the cancelled tender leaves both lines and writes no row.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        QCOMPARE(s.form->billModel()->rowCount(), 2);
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM sale_table").value().toInt(), 0);

        // Tender 10 on a bill of 8: change 2.00, one row per line, so two rows under SA0400001.
        s.ui.modalHandlers << pay("10");
        s.form->button(TPosForm::PosButton::Pay)->click();
        QCOMPARE(s.form->billModel()->rowCount(), 0);
        QCOMPARE(s.form->tenderedBox()->text(), QStringLiteral("10"));
        QCOMPARE(s.form->changeBox()->text(), QStringLiteral("2.00"));
        // The label already shows the next number while LastSaleNumber keeps the sale just posted.
        QCOMPARE(s.form->saleNumberLabel()->text(), QStringLiteral("# SA0400002"));
        QCOMPARE(s.form->bill().LastSaleNumber(), QStringLiteral("SA0400001"));
        // PresonSale holds the login user "1" given to the Screen.
        QCOMPARE(Sql::scalar(t.db(), "n",
                             "SELECT count(*) FROM sale_table WHERE SaleSeries = "
                             "'SA0400001' AND CashType = 3 AND PresonSale = '1'")
                     .value()
                     .toInt(),
                 2);
        // One AcrossWork row for the one posted sale.
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM AcrossWork").value().toInt(), 1);
        // The last receipt holds the posted sale's two rows, number and change, for a reprint.
        QVERIFY(s.form->lastReceipt().has_value());
        QCOMPARE(s.form->lastReceipt()->rows.size(), 2);
        QCOMPARE(s.form->lastReceipt()->saleNumber, QStringLiteral("SA0400001"));
        QCOMPARE(s.form->lastReceipt()->change, QStringLiteral("2.00"));
        QVERIFY(s.ui.messages().isEmpty());

        // A database that refuses the sale: the bill stays to be tried again.
        s.type("1");
        // A member is set before the failing sale, to check the member stays on the bill when the
        // save fails.
        s.form->SetMember("V1", 7);
        // Renamed rather than dropped: the stock views depend on the table.
        QVERIFY_OK(Sql::run(t.db(), "drop", "ALTER TABLE sale_table RENAME TO sale_table_gone"));
        s.ui.modalHandlers << pay("5");
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Error, Not be able to save,data Rollback!"));
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        QCOMPARE(s.form->bill().BillMemberNo(), QStringLiteral("V1"));
        // The last receipt still names the sale that was posted, not the one that failed.
        QCOMPARE(s.form->lastReceipt()->saleNumber, QStringLiteral("SA0400001"));
    }

    void checkoutDrivesThePrinter()
    {
        // The queue scripts/test starts; REQUIRE_PRINTER skips or fails the test without it.
        const QString printer = qEnvironmentVariable("SHOPDESK_TEST_PRINTER");
        REQUIRE_PRINTER(printer);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The receipt template is copied into the test folder; failedPreviewSaysWhy shows that
        // without it the page cannot be built.
        QVERIFY(QFile::copy(qEnvironmentVariable("SHOPDESK_BIN_DIR") + "/Ticket58.html",
                            t.folder() + "Ticket58.html"));
        QVERIFY_OK(addSaleItem(t.db(), "1", "Green tea", 4));
        // OutMonery and CutPage list decimal byte values; the checks below compare the printed
        // bytes with the same values written in hex.
        QVERIFY(t.writeFile("Option.ini",
                            "[Hand]\r\nPrintPort=" + printer.toUtf8() +
                                "\r\nOutMonery=27 112 0 100 127\r\nCutPage=27 74 5 27 105\r\n"));
        Screen s(t);
        s.type("1");
        // The capture file's size before the sale is the offset from which printedSince returns
        // the new bytes.
        const qint64 before = QFileInfo(qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE")).size();
        s.ui.modalHandlers << tenderWith("5");
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        // No message may appear, and any that does is printed.
        QVERIFY2(s.ui.messages().isEmpty(), qPrintable(s.ui.messages().join("; ")));
        const QByteArray printed = printedSince(before);
        // The job starts with the OutMonery bytes: 27 112 0 100 127 are 1b 70 00 64 7f in hex.
        QVERIFY2(printed.startsWith(QByteArray("\x1b\x70\x00\x64\x7f", 5)),
                 printed.left(40).toHex());
        // The job ends with the CutPage bytes: 27 74 5 27 105 are 1b 4a 05 1b 69 in hex.
        QVERIFY2(printed.endsWith(QByteArray("\x1b\x4a\x05\x1b\x69", 5)),
                 printed.right(40).toHex());
        QVERIFY(printed.size() > 200); // the receipt page lies between them

        // The reprint prints the finished sale again.
        const qint64 second = QFileInfo(qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE")).size();
        // F8 reprints the last receipt, which ends with the cut again.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F8);
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Print is ok!"));
        QVERIFY(printedSince(second).endsWith(QByteArray("\x1b\x4a\x05\x1b\x69", 5)));

        // Home opens the drawer and nothing else.
        const qint64 third = QFileInfo(qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE")).size();
        // Home sends only the OutMonery bytes, with no page and no cut.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_Home);
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Open Cash Drawer"));
        QCOMPARE(printedSince(third), QByteArray("\x1b\x70\x00\x64\x7f", 5));
    }

    // A printer that does not take the receipt: the cashier hears that the sale is in, and how
    // to get its receipt or stop printing.
    void unknownPrinterSaysSo()
    {
        const QString printer = qEnvironmentVariable("SHOPDESK_TEST_PRINTER");
        REQUIRE_PRINTER(printer);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "Green tea", 4));
        // The print port names a queue the spooler does not know.
        QVERIFY(t.writeFile("Option.ini", "[Hand]\r\nPrintPort=no-such-printer\r\n"));
        Screen s(t);
        s.type("1");
        s.ui.modalHandlers << tenderWith("4");
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        // One message gives the spooler error, that the sale was saved, and the two ways on: F8
        // once the printer works, or the "Pos Not print" option.
        QCOMPARE(s.ui.lastMessage(),
                 QStringLiteral(
                     "Windwos print error,Please check equipment\nThe sale was saved. Press F8 "
                     "to print its receipt again once the printer works, or tick \"Pos Not "
                     "print\" in the options to sell without a receipt."));
        // The sale is in the table although its receipt failed.
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM sale_table").value().toInt(), 1);
    }

    // A drawer that does not open says why, after the sale that is already in, and the next key
    // is the next code.
    void failedDrawerSaysWhy_data()
    {
        // The drawer is asked for once by the "/33" word and once by the Home key.
        QTest::addColumn<QString>("way");
        QTest::newRow("word") << QStringLiteral("/33");
        QTest::newRow("key") << QStringLiteral("Home");
    }
    void failedDrawerSaysWhy()
    {
        QFETCH(QString, way);
        // No queue is needed: the spooler refuses an unknown printer with or without one.
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "Green tea", 4));
        QVERIFY(t.writeFile("Option.ini", "[Hand]\r\nPrintPort=no-such-printer\r\n"));
        Screen s(t);
        s.type("1");
        s.ui.modalHandlers << tenderWith("4");
        // The sale goes in first, so the drawer's failure comes after a finished sale.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM sale_table").value().toInt(), 1);
        // Waits until the focus is back in the entry box after the tender dialog and any box it
        // left.
        QTRY_COMPARE(QApplication::focusWidget(), s.form->entryEdit());

        // Only entries shown after this point belong to the drawer request.
        const qsizetype before = s.ui.shown.size();
        if (way == QLatin1String("Home"))
            QTest::keyClick(s.form->entryEdit(), Qt::Key_Home);
        else
            s.type(way);
        // The request must show exactly one box.
        const QStringList got = seen(s.ui, before);
        QCOMPARE(got.size(), 1);
        // The spooler's own words for the printer it does not know.
        QVERIFY2(got.first().startsWith(QStringLiteral("message|Error|Error: ")),
                 qPrintable(got.first()));
        // More than two characters must follow "Error: ", so the spooler's own text is there and
        // not just the prefix.
        QVERIFY2(got.first().size() > QStringLiteral("message|Error|Error: ").size() + 2,
                 qPrintable(got.first()));
        // Focus and an empty entry box mean the next key or scan goes in as a fresh code.
        QCOMPARE(QApplication::focusWidget(), s.form->entryEdit());
        QCOMPARE(s.form->entryEdit()->text(), QString());
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM sale_table").value().toInt(), 1);
    }

    // The preview of the current bill from the printer settings names what stops it, over the
    // settings window, and the bill stays as it was.
    void failedPreviewSaysWhy()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "Green tea", 4));
        // A printer is set, but its template is not in the program folder.
        QVERIFY(t.writeFile("Option.ini",
                            "[Hand]\r\nPrintPort=no-such-printer\r\nPagerStr=Ticket58.html\r\n"));
        // The template named by PagerStr is absent from the test folder.
        QVERIFY(!QFile::exists(t.folder() + "Ticket58.html"));
        Screen s(t);
        s.type("1");
        QStringList seenOverSettings;
        // Only the settings dialog TFrm_xiaopiao is handled; any other dialog is rejected. The
        // handler clicks Preview and keeps what was shown while the settings were open.
        s.ui.modalHandlers << [&](QDialog &dialog) {
            auto *settings = qobject_cast<TFrm_xiaopiao *>(&dialog);
            if (!settings)
                return int(QDialog::Rejected);
            const qsizetype before = s.ui.shown.size();
            settings->previewButton()->click();
            seenOverSettings = seen(s.ui, before);
            return int(QDialog::Accepted);
        };
        // "/55" opens the printer settings over the sale screen.
        s.type("/55");
        // One error box, naming the missing template.
        QCOMPARE(seenOverSettings.size(), 1);
        QVERIFY2(seenOverSettings.first().startsWith(QStringLiteral("message|Error|")),
                 qPrintable(seenOverSettings.first()));
        QVERIFY2(seenOverSettings.first().contains(QStringLiteral("Ticket58.html")),
                 qPrintable(seenOverSettings.first()));
        // The failed preview leaves the bill's one line as it was.
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        QVERIFY(s.cell(0, "Description").startsWith(QStringLiteral("Green tea")));
    }

    // The link state kept for the next opening: when "Option.ini" cannot be written the cashier
    // hears why as the screen closes.
    void failedOptionsOnCloseSayWhy()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // A directory named Option.ini replaces the file, so writing the options on close fails.
        QFile::remove(t.folder() + "Option.ini");
        QVERIFY(QDir(t.folder()).mkdir(QStringLiteral("Option.ini")));
        Screen s(t);
        // Entries shown while the Screen was built are dropped, so only those from closing are
        // counted.
        s.ui.shown.clear();
        // "/CLOSE" closes the screen, and the one box is a warning naming Option.ini.
        s.type("/CLOSE");
        QVERIFY(!s.form->isVisible());
        QCOMPARE(s.ui.shown.size(), 1);
        QCOMPARE(s.ui.shown.first().title, QStringLiteral("Warning"));
        QVERIFY2(s.ui.lastMessage().contains(QStringLiteral("Option.ini")),
                 qPrintable(s.ui.lastMessage()));
    }

    // Without a receipt printer set, a sale prints no receipt and sends no drawer pulse or cut,
    // and "/33" and Home open nothing, whatever the system's default printer: the default queue
    // receives nothing and the cashier sees no message.
    void emptyPrintPortPrintsNothing_data()
    {
        QTest::addColumn<QByteArray>("hand");
        // Two rows: the port key present with an empty value, and no port key at all, so OutMonery
        // directly follows the section header.
        QTest::newRow("empty") << QByteArray("PrintPort=\r\n");
        QTest::newRow("missing") << QByteArray();
    }
    void emptyPrintPortPrintsNothing()
    {
        QFETCH(QByteArray, hand);
        const QString printer = qEnvironmentVariable("SHOPDESK_TEST_PRINTER");
        REQUIRE_PRINTER(printer);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The template and the drawer and cut bytes are in place, so only the missing port can
        // keep the printer silent.
        QVERIFY(QFile::copy(qEnvironmentVariable("SHOPDESK_BIN_DIR") + "/Ticket58.html",
                            t.folder() + "Ticket58.html"));
        QVERIFY_OK(addSaleItem(t.db(), "1", "Green tea", 4));
        QVERIFY(t.writeFile("Option.ini", "[Hand]\r\n" + hand +
                                              "OutMonery=27 112 0 100 127\r\n"
                                              "CutPage=27 74 5 27 105\r\n"));
        // The test queue is this process's default destination; the other tests on the same
        // cupsd keep none.
        qputenv("LPDEST", printer.toUtf8());
        // The guard clears LPDEST on any return from this test, including a failed check.
        const auto noDefault = qScopeGuard([] { qunsetenv("LPDEST"); });
        Screen s(t);
        const qint64 before = QFileInfo(qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE")).size();
        // Two full sales, each with its own tender handler queued before F10.
        for (int sale = 0; sale < 2; ++sale) {
            s.type("1");
            s.ui.modalHandlers << tenderWith("5");
            QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        }
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM sale_table").value().toInt(), 2);
        // Both drawer requests, "/33" and Home, must give no message and send no bytes.
        s.type("/33");
        QTest::keyClick(s.form->entryEdit(), Qt::Key_Home);
        QVERIFY2(s.ui.messages().isEmpty(), qPrintable(s.ui.messages().join("; ")));
        // An empty array: nothing reached the queue from `before` to the marker.
        QCOMPARE(printedSince(before), QByteArray());
    }

    void posNotPrintSendsNothing()
    {
        const QString printer = qEnvironmentVariable("SHOPDESK_TEST_PRINTER");
        REQUIRE_PRINTER(printer);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "Green tea", 4));
        // Print=1 in SeleteOPtion with a working printer: the sale is saved and nothing is
        // printed, with no message.
        QVERIFY(t.writeFile("Option.ini", "[SeleteOPtion]\r\nPrint=1\r\n[Hand]\r\nPrintPort=" +
                                              printer.toUtf8() + "\r\n"));
        Screen s(t);
        s.type("1");
        const qint64 before = QFileInfo(qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE")).size();
        s.ui.modalHandlers << tenderWith("4");
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT count(*) FROM sale_table").value().toInt(), 1);
        QCOMPARE(printedSince(before), QByteArray());
        QVERIFY(s.ui.messages().isEmpty());
    }

    void fullScreenSwitch()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        Screen s(t);
        QVERIFY(!(s.form->windowState() & Qt::WindowFullScreen));
        // Ctrl+Alt+M switches to full screen and a second press switches back to neither full
        // screen nor maximized; the window stays visible and the key leaves no text in the box.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(s.form->windowState() & Qt::WindowFullScreen);
        QVERIFY(s.form->isVisible());
        QTest::keyClick(s.form->entryEdit(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!(s.form->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)));
        QVERIFY(s.form->isVisible());
        QVERIFY(s.form->entryEdit()->text().isEmpty());
    }

    void reprintAndEmptyCheckout()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        Screen s(t);
        // On an empty bill with no earlier sale, F8 and F10 each give their own "no data" message.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F8);
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("**No Data**"));
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("No Data!,please input Stock code and Enter"));
    }

    void commandWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("modalTitle");
        // Each row pairs a word, key or button with the title of the one modal it must open; "/05"
        // expects an empty title.
        QTest::newRow("/01") << "/01"
                             << "Discount";
        QTest::newRow("/02") << "/02"
                             << "All Discount";
        QTest::newRow("/66 lower case") << "/66"
                                        << "Lock Discount";
        QTest::newRow("/05") << "/05"
                             << "";
        QTest::newRow("F1") << "F1"
                            << "Help";
        QTest::newRow("F2") << "F2"
                            << "Input Pice";
        QTest::newRow("F3") << "F3"
                            << "Discount";
        QTest::newRow("F4") << "F4"
                            << "Delete";
        QTest::newRow("F5") << "F5"
                            << "Input VIP";
        QTest::newRow("F10") << "F10"
                             << "Total";
        QTest::newRow("item list") << "SpeedButton6"
                                   << "Find";
    }
    void commandWords()
    {
        QFETCH(QString, word);
        QFETCH(QString, modalTitle);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t);
        s.type("1");
        const qsizetype shownBefore = s.ui.shown.size();
        // Command words are typed in lower case, so the rows also show that words are matched
        // regardless of case.
        if (word.startsWith('/')) {
            s.type(word.toLower());
        } else if (word.startsWith('F')) {
            // The F keys are consecutive in Qt::Key, so "F10" gives Key_F1 + 10 − 1 = Key_F10.
            const int key = Qt::Key_F1 + word.mid(1).toInt() - 1;
            QTest::keyClick(s.form->entryEdit(), Qt::Key(key));
        } else {
            QCOMPARE(word, QStringLiteral("SpeedButton6"));
            // The item-list button must carry the object name the row uses as its label.
            QCOMPARE(s.form->button(TPosForm::PosButton::ItemList)->objectName(), word);
            s.form->button(TPosForm::PosButton::ItemList)->click();
        }
        // Exactly one new entry, a modal, with the expected title.
        QCOMPARE(s.ui.shown.size(), shownBefore + 1);
        QCOMPARE(s.ui.shown.last().kind, QStringLiteral("modal"));
        QCOMPARE(s.ui.shown.last().title, modalTitle);
        QVERIFY(s.form->entryEdit()->text().isEmpty());
    }

    // Each action of the screen's table is asked for by its command word, keys, button and menu
    // item alike: every way shows the cashier the same, on a bill of one line.
    void everyWayToAnActionDoesTheSame_data()
    {
        QTest::addColumn<int>("index");
        // One row per action that can be asked for in more than one way, tagged with its first
        // way's name and holding its index in actions().
        const auto actions = TPosForm::actions();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const QList<Way> ways = waysTo(actions[i]);
            if (ways.size() > 1)
                QTest::newRow(qPrintable(ways.first().name)) << int(i);
        }
    }
    void everyWayToAnActionDoesTheSame()
    {
        QFETCH(int, index);
        // The index from the data row picks the same action again from the table.
        const TPosForm::Action &action = TPosForm::actions()[std::size_t(index)];
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        const QList<Way> ways = waysTo(action);
        QStringList first;
        for (const Way &way : ways) {
            // A fresh Screen with one line for each way, so one way's effect on the bill does not
            // change what the next way sees; all share one database.
            Screen s(t);
            s.type("1");
            const qsizetype before = s.ui.shown.size();
            way.ask(s);
            const QStringList got = seen(s.ui, before);
            // The first way's result becomes the reference, and each later way must show exactly
            // the same entries.
            if (&way == &ways.first()) {
                first = got;
                // The drawer opens on the receipt printer, which this screen has none of.
                if (action.run != &TPosForm::openDrawer)
                    QVERIFY2(!got.isEmpty(), qPrintable(way.name));
            } else {
                QCOMPARE(got, first);
            }
            // No way may leave text in the entry box.
            QCOMPARE(s.form->entryEdit()->text(), QString());
        }
    }

    // No word, key, character, button or place is given to two actions, and every button is.
    void actionTableGivesEachWayOnce()
    {
        QSet<QString> words;
        QSet<int> keys;
        QSet<char> characters;
        QSet<int> buttons;
        QSet<QPair<int, int>> places;
        QStringList menu;
        // Every action must have a run function; each word, key combination, character, button
        // role and button place may appear only once across the table.
        for (const TPosForm::Action &action : TPosForm::actions()) {
            QVERIFY(action.run);
            if (action.word) {
                // Words are stored in upper case; typing them in lower case works as commandWords
                // shows.
                QCOMPARE(QString::fromLatin1(action.word).toUpper(), action.word);
                QVERIFY2(!words.contains(action.word), action.word);
                words << action.word;
            }
            for (const QKeyCombination key : action.keys) {
                if (key.key() == Qt::Key_unknown)
                    continue;
                // Keys are compared as combined key and modifiers, so F4 and Ctrl+F4 count as
                // different keys.
                QVERIFY(!keys.contains(key.toCombined()));
                keys << key.toCombined();
            }
            if (action.character) {
                QVERIFY(!characters.contains(action.character));
                characters << action.character;
            }
            if (action.button) {
                QVERIFY(!buttons.contains(int(action.button->role)));
                buttons << int(action.button->role);
                // The place is the button's grid row and column, so two buttons may not share a
                // cell.
                const QPair<int, int> place(action.button->row, action.button->column);
                QVERIFY(!places.contains(place));
                places << place;
            }
            if (action.menuCaption)
                menu << action.menuCaption;
        }
        // Every PosButton role below Count must be given to an action.
        QCOMPARE(buttons.size(), qsizetype(TPosForm::PosButton::Count));
        QCOMPARE(words.size(), 16);
        // The menu captions in table order, which must match the line menu lineMenuAsksTheRights
        // reads.
        QCOMPARE(menu,
                 QStringList({"Quantity Edit", "Price Edit", "Discount", "Add Item", "Delete"}));
    }

    void rightsGuardTheLineCommands()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        // User "2" has no right yet: F2, F3, F4 and "/02" each give "Permission denied!", four in
        // all, and no dialog.
        Screen s(t, "2");
        s.type("1");
        for (const Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
            QTest::keyClick(s.form->entryEdit(), key);
        s.type("/02");
        QCOMPARE(s.ui.messages().count("Permission denied!"), 4);
        QVERIFY(s.form->entryEdit()->text().isEmpty());
        // Granting 10203 is enough for F4 to open the Delete dialog.
        QVERIFY_OK(grant(t.db(), "2", 10203));
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F4);
        QCOMPARE(s.ui.shown.last().title, QStringLiteral("Delete"));
    }

    void setTaxOpensTheTaxesPage()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        Screen s(t, "2");
        QCOMPARE(s.form->setTaxButton()->text(), QStringLiteral("Set Tax"));
        // Without the right the button shows the refusal and takes no handler.
        QTest::mouseClick(s.form->setTaxButton(), Qt::LeftButton);
        QCOMPARE(s.ui.messages(), QStringList{"Permission denied!"});
        QVERIFY(s.ui.modalHandlers.isEmpty());

        // Granting 10706 lets the button open the options dialog.
        QVERIFY_OK(grant(t.db(), "2", 10706));
        QString page;
        // The handler records which tab is current, sets a 10.000 rate, the exclusive button, POS
        // ID 04 and 23 in the first position box, and saves.
        s.ui.modalHandlers << [&](QDialog &dialog) {
            auto &options = static_cast<TForm_AllOption &>(dialog);
            page = options.pages()->tabText(options.pages()->currentIndex());
            options.taxRateEdit(0)->setText(QStringLiteral("10.000"));
            options.exclusiveButton()->setChecked(true);
            options.posIdBox()->setEditText(QStringLiteral("04"));
            options.positionEdit(0)->setText(QStringLiteral("23"));
            // save() reports success as true, returned as Accepted.
            return options.save() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        QTest::mouseClick(s.form->setTaxButton(), Qt::LeftButton);
        QCOMPARE(page, QStringLiteral("Taxes"));
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Save Ok!"));

        // The next sale screen reads what was saved.
        s.form->close();
        // A new screen reads the saved options when built: 10.000 percent becomes the rate 0.1,
        // the exclusive button makes onTop true, 04 the mark and 23 Biaoshi; by1 stays 0.
        Screen next(t, "2");
        QCOMPARE(next.form->options().tax.r1(), *Money::parse("0.1"));
        QVERIFY(next.form->options().tax.onTop());
        QCOMPARE(next.form->options().ComputerMark, QStringLiteral("04"));
        QCOMPARE(next.form->options().scale.Biaoshi, 23);
        QCOMPARE(next.form->options().scale.by1, 0);
        // The new mark 04 shows in the next sale number.
        QCOMPARE(next.form->saleNumberLabel()->text(), QStringLiteral("# SA0400001"));
    }

    // "Set Tax" has no key: Tab from the entry box reaches it and Enter or Space runs it, behind
    // its right; a code typed while it has the focus still lands in the entry box.
    void setTaxIsReachedByTab_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void setTaxIsReachedByTab()
    {
        QFETCH(int, key);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "6901", "Tea", 4));
        Screen s(t, "2");
        // The window is activated and waited for, since keyboard focus is only given within the
        // active window.
        s.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        QTRY_COMPARE(QApplication::focusWidget(), s.form->entryEdit());
        QCOMPARE(s.form->setTaxButton()->text(), QStringLiteral("Set Tax"));
        // Tab from the entry box moves the focus to "Set Tax".
        QTest::keyClick(s.form->entryEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.form->setTaxButton());
        // Enter or Space presses the button; user "2" is refused and the focus goes back to the
        // entry box.
        QTest::keyClick(s.form->setTaxButton(), Qt::Key(key));
        QCOMPARE(s.ui.messages(), QStringList{"Permission denied!"});
        QCOMPARE(QApplication::focusWidget(), s.form->entryEdit());

        QTest::keyClick(s.form->entryEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.form->setTaxButton());
        // Keys typed while the button has focus move to the entry box, so a code scanned there is
        // not lost.
        QTest::keyClicks(s.form->setTaxButton(), QStringLiteral("6901"));
        QCOMPARE(QApplication::focusWidget(), s.form->entryEdit());
        QCOMPARE(s.form->entryEdit()->text(), QStringLiteral("6901"));
        // The code becomes a line, and no second message appears.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_Return);
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        QCOMPARE(s.ui.messages().size(), 1);
    }

    // What "Set Tax" saves reaches the open bill: the next line is taxed at the new rate, the
    // total shows the new decimals, the next sale takes the new POS ID and a label of the newly
    // set scale type is read as one. Lines already rung up keep their amounts.
    void savedOptionsApplyToTheNextLine_data() { TestDatabase::addEngineRows(); }
    void savedOptionsApplyToTheNextLine()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Tea at 10 with tax 1; at 20% with TaxType 1 its tax is 2.00 and the total 12.0, so here
        // the tax is added on top of the price.
        QVERIFY_OK(addSaleItem(
            t.db(), SaleItem{.barcode = "1", .goodsname = "Tea", .price = 10, .tax1 = true}));
        QVERIFY_OK(addSaleItem(t.db(), "123456", "Cheese", 9));
        // XiaoShuWei=1 gives the one-decimal total "12.0".
        QVERIFY(t.writeFile("Option.ini", "[SeleteOPtion]\r\nPrint=1\r\nXiaoShuWei=1\r\n"
                                          "[Tax]\r\nTax1Rate=20.000\r\nTaxType=1\r\n"));
        Screen s(t);
        s.type("1");
        QCOMPARE(s.form->bill().line(0).LineTaxs, QStringLiteral("2.00"));
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("12.0"));
        QCOMPARE(s.form->saleNumberLabel()->text(), QStringLiteral("# SA0100001"));

        // The handler sets a 10.000 rate, 2 decimals, POS ID 05, the second scale type and 22 in
        // the first position box, then saves.
        s.ui.modalHandlers << [](QDialog &dialog) {
            auto &options = static_cast<TForm_AllOption &>(dialog);
            options.taxRateEdit(0)->setText(QStringLiteral("10.000"));
            options.decimalsBox()->setCurrentIndex(options.decimalsBox()->findText("2"));
            options.posIdBox()->setEditText(QStringLiteral("05"));
            options.scaleTypeBox()->setCurrentIndex(1); // 13 digits with the total price
            options.positionEdit(0)->setText(QStringLiteral("22"));
            return options.save() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        QTest::mouseClick(s.form->setTaxButton(), Qt::LeftButton);
        QCOMPARE(s.ui.messages(), QStringList{"Save Ok!"});
        // The open bill's total is shown again with two decimals, and its sale number takes mark
        // 05.
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("12.00"));
        QCOMPARE(s.form->saleNumberLabel()->text(), QStringLiteral("# SA0500001"));

        s.type("1");
        // The line rung up before keeps its 2.00; the new line is taxed 10% of 10 = 1.00, so the
        // total is 12.00 + 11.00 = 23.00.
        QCOMPARE(s.form->bill().line(0).LineTaxs, QStringLiteral("2.00"));
        QCOMPARE(s.form->bill().line(1).LineTaxs, QStringLiteral("1.00"));
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("23.00"));
        // The label starts with 22, the value just set in the first position box, so it is read as
        // a scale label for Cheese with a line total of 0.75: 23.00 + 0.75 = 23.75.
        s.type("2212345600750");
        QCOMPARE(s.form->billModel()->rowCount(), 3);
        QCOMPARE(s.cell(2, "Line Total"), QStringLiteral("0.75"));
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("23.75"));
        QCOMPARE(s.ui.messages(), QStringList{"Save Ok!"});

        // Tender 30 on 23.75; all three lines are saved under SA0500001 with ComputerNo 05.
        s.ui.modalHandlers << tenderWith("30");
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F10);
        QCOMPARE(Sql::scalar(t.db(), "n",
                             "SELECT count(*) FROM sale_table WHERE SaleSeries = 'SA0500001' "
                             "AND ComputerNo = '05'")
                     .value()
                     .toInt(),
                 3);
        QCOMPARE(s.form->saleNumberLabel()->text(), QStringLiteral("# SA0500002"));

        // A dialog closed without saving changes nothing.
        s.ui.modalHandlers << [](QDialog &dialog) {
            auto &options = static_cast<TForm_AllOption &>(dialog);
            options.taxRateEdit(0)->setText(QStringLiteral("30.000"));
            options.cancelButton()->click();
            return options.result();
        };
        QTest::mouseClick(s.form->setTaxButton(), Qt::LeftButton);
        s.type("1");
        QCOMPARE(s.form->bill().line(0).LineTaxs, QStringLiteral("1.00"));
    }

    void failingRightsQueryShowsOneBox()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t, "2");
        s.type("1");
        // Dropping the Access table makes the rights query fail.
        QVERIFY_OK(Sql::run(t.db(), "drop", "DROP TABLE Access"));
        const qsizetype shownBefore = s.ui.shown.size();
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F4);
        // The failed query gives exactly one box, which mentions "the rights check".
        QCOMPARE(s.ui.shown.size(), shownBefore + 1);
        QVERIFY(s.ui.lastMessage().contains("the rights check"));
    }

    void notItemDataWithoutLines()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        Screen s(t);
        // On an empty bill "/01", F2, F4 and "*" each say "Not Item Data", four in all.
        s.type("/01");
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F2);
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F4);
        QTest::keyClick(s.form->entryEdit(), '*');
        QCOMPARE(s.ui.messages(), QStringList(4, "Not Item Data"));
    }

    // While the last payment's outcome is not known, the line commands and "/07" say why the
    // bill cannot change, before any dialog opens.
    void lineCommandsWaitForAnUnconfirmedSale()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t);
        s.type("1");
        // Marks the bill as having a sale whose outcome is unknown.
        s.form->bill().setUnconfirmedSale(PostedSale{QStringLiteral("SA0100001"), {}});
        s.type("/01");
        for (const Qt::Key key : {Qt::Key_F2, Qt::Key_F4, Qt::Key_Asterisk})
            QTest::keyClick(s.form->entryEdit(), key);
        s.type("/07");
        // "/01", F2, F4, "*" and "/07" each give changeable()'s error, five in all, and no dialog
        // opens.
        QCOMPARE(s.ui.messages(), QStringList(5, s.form->bill().changeable().error()));
        for (const auto &shown : s.ui.shown)
            QVERIFY(shown.kind != QLatin1String("modal"));
        QCOMPARE(s.form->billModel()->rowCount(), 1);
    }

    void discountsAndClearScreen()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 10));
        Screen s(t);
        // The handler is queued before "/02", so the 90 percent applies to both lines rung up
        // after it: 10 becomes 9.00.
        s.ui.modalHandlers << discount("90", true);
        s.type("/02");
        s.type("1");
        s.type("1");
        QCOMPARE(s.cell(0, "Line Total"), QStringLiteral("9.00"));
        QCOMPARE(s.cell(1, "Line Total"), QStringLiteral("9.00"));
        // "/07" ends the bill and its discount; nothing reaches the database.
        s.type("/07");
        QCOMPARE(s.form->billModel()->rowCount(), 0);
        QCOMPARE(s.form->salespersonLabel()->text(), QStringLiteral("SALESPERSON "));
        s.type("1");
        QCOMPARE(s.cell(0, "#"), QStringLiteral("1"));
        QCOMPARE(s.cell(0, "Line Total"), QStringLiteral("10.00"));
        // Nothing was saved: "/07" does not post the bill.
        QCOMPARE(Sql::scalar(t.db(), "count", "SELECT count(*) FROM sale_table").value().toInt(),
                 0);
        // A cancelled line discount changes nothing.
        s.ui.modalHandlers << discount("50", false);
        s.type("/01");
        QCOMPARE(s.cell(0, "Line Total"), QStringLiteral("10.00"));
        s.ui.modalHandlers << discount("50", true);
        // F3 with 50 percent halves the line's price: 10 becomes 5.00.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F3);
        QCOMPARE(s.cell(0, "Price Each"), QStringLiteral("5.00"));
    }

    // A cancelled "/02" or "/66" after a confirmed one: the earlier percent serves one more line.
    void cancelledDiscountServesOneMoreLine_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("/02") << "/02";
        QTest::newRow("/66") << "/66";
    }
    void cancelledDiscountServesOneMoreLine()
    {
        QFETCH(QString, word);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 10));
        Screen s(t);
        // The 90 percent is confirmed, then a 50 percent is cancelled: the next line still gets
        // 9.00 and the one after is at full price.
        s.ui.modalHandlers << discount("90", true);
        s.type(word);
        s.type("1");
        s.ui.modalHandlers << discount("50", false);
        s.type(word);
        s.type("1");
        s.type("1");
        QCOMPARE(s.cell(0, "Line Total"), QStringLiteral("9.00"));
        QCOMPARE(s.cell(1, "Line Total"), QStringLiteral("9.00"));
        // Third line at 10.00: the earlier percent served just one more line.
        QCOMPARE(s.cell(2, "Line Total"), QStringLiteral("10.00"));
        QVERIFY(s.ui.messages().isEmpty());
    }

    // The price edit scales the line's tax with the price: bread of 3.20 whose tax is 0.50,
    // repriced at 4.00, is taxed 0.50 x 4.00 / 3.20 = 0.625, shown 0.63.
    void priceEditScalesTheTax()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(
            t.db(), {.barcode = "2001", .goodsname = "Bread", .price = 3.2, .tax1 = true}));
        // TaxType 2 with 18.5%: the line's tax of 0.50 is inside the price of 3.20.
        QVERIFY(t.writeFile("Option.ini", "[Tax]\r\nTaxType=2\r\nTax1Rate=18.5\r\n"));
        Screen s(t);
        s.type("2001");
        QCOMPARE(s.form->bill().line(0).LineTaxs, QStringLiteral("0.50"));
        QCOMPARE(s.form->taxesBox()->text(), QStringLiteral("0.50"));
        s.ui.modalHandlers << [](QDialog &dialog) {
            auto &price = static_cast<TFrmPosPriceInput &>(dialog);
            price.priceEdit()->setText("4.00");
            price.confirm();
            return price.result();
        };
        // F2 reprices the line at 4.00; the tax scales as 0.50 × 4.00 / 3.20 = 0.625, shown 0.63.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F2);
        QCOMPARE(s.cell(0, "Price Each"), QStringLiteral("4.00"));
        QCOMPARE(s.cell(0, "Line Total"), QStringLiteral("4.00"));
        QCOMPARE(s.form->bill().line(0).LineTaxs, QStringLiteral("0.63"));
        QCOMPARE(s.form->taxesBox()->text(), QStringLiteral("0.63"));
        // The subtotal is the total without the tax: 4.00 − 0.63 = 3.37; the total stays the
        // price, shown "4.0".
        QCOMPARE(s.form->subtotalBox()->text(), QStringLiteral("3.37"));
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("4.0"));
    }

    void memberAndSalesperson()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // A member V1 exists before F5 asks for one.
        QVERIFY_OK(
            Sql::run(t.db(), "member",
                     "INSERT INTO CtMember (CtMemberNO, CtName, CtLevel) VALUES ('V1', 'Ann', 3)"));
        Screen s(t);
        s.ui.modalHandlers << [](QDialog &dialog) {
            auto &vip = static_cast<TfrmPOSinputVIP &>(dialog);
            vip.vipEdit()->setText("V1");
            vip.confirm();
            return vip.result();
        };
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F5);
        QCOMPARE(s.form->memberLabel()->text(), QStringLiteral("CLIENT(VIP)#:V1"));
        QCOMPARE(s.form->bill().BillMemberNo(), QStringLiteral("V1"));
        // "/04" takes the member off the bill and clears the label.
        s.type("/04");
        QCOMPARE(s.form->memberLabel()->text(), QStringLiteral("CLIENT(VIP)#:"));
        QVERIFY(!s.form->bill().memberSet());
    }

    void escapeAsksWithLines()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 10));
        Screen s(t);
        s.type("1");
        // Each answer is used by the next question: No keeps the screen open, then Yes lets Esc
        // close it.
        s.ui.answers << Ui::Answer::No;
        QTest::keyClick(s.form->entryEdit(), Qt::Key_Escape);
        QVERIFY(s.form->isVisible());
        QCOMPARE(s.ui.shown.last().text, QStringLiteral("Are you sure want to exit?"));
        s.ui.answers << Ui::Answer::Yes;
        QTest::keyClick(s.form->entryEdit(), Qt::Key_Escape);
        QVERIFY(!s.form->isVisible());
    }

    // The title bar's close button (and Alt+F4, which the window manager turns into the same
    // close request) asks as Esc does once the bill has lines.
    void closeButtonAsksWithLines()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 10));
        Screen s(t);
        // An empty bill closes unasked.
        QVERIFY(s.form->close());
        QVERIFY(!s.form->isVisible());
        QVERIFY(s.ui.shown.isEmpty());

        s.form->show();
        s.type("1");
        s.ui.answers << Ui::Answer::No;
        // With a line, close() returns false when the answer is No and the screen and its line
        // stay.
        QVERIFY(!s.form->close());
        QVERIFY(s.form->isVisible());
        QCOMPARE(s.ui.shown.last().kind, QStringLiteral("ask"));
        QCOMPARE(s.ui.shown.last().text, QStringLiteral("Are you sure want to exit?"));
        QCOMPARE(s.form->bill().count(), 1);
        s.ui.answers << Ui::Answer::Yes;
        // Yes lets the same request close the screen.
        QVERIFY(s.form->close());
        QVERIFY(!s.form->isVisible());
    }

    void lineTotalFitsBesideTheScrollBar()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 1.5));
        Screen s(t);
        QTableView *list = s.form->lineList();
        // The window has its final size before the lines come; only the scroll bar narrows the
        // list afterwards.
        QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
        QTest::qWait(50);
        const QSize settled = s.form->size();
        // Adds lines, at most 40, until the vertical scroll bar appears, which narrows the
        // viewport.
        for (int i = 0; i < 40 && !list->verticalScrollBar()->isVisible(); ++i)
            s.type("1");
        QVERIFY(list->verticalScrollBar()->isVisible());
        QCoreApplication::processEvents();
        // The form must keep its size once the scroll bar appears.
        QCOMPARE(s.form->size(), settled);

        const int last = s.form->billModel()->columnCount() - 1;
        const QString text = s.cell(0, last);
        QCOMPARE(text, QStringLiteral("1.50"));
        // The cell's text with the item view's margins on both sides.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
        // The cell's text width plus the style's focus margin and one pixel on each side; with
        // text 30 pixels wide and a margin of 2 it needs 36.
        const int needed = list->fontMetrics().horizontalAdvance(text) + 2 * (margin + 1);
        QVERIFY2(list->columnWidth(last) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(list->columnWidth(last)).arg(needed)));
        // The last column's right edge must lie inside the viewport, so it is not under the scroll
        // bar, and no horizontal bar may be needed.
        const int right = list->columnViewportPosition(last) + list->columnWidth(last);
        QVERIFY2(right <= list->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(list->viewport()->width())));
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    void closeWordClosesWithoutAsking()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 10));
        Screen s(t);
        s.type("1");
        // With a trailing space the entry is not the word and is looked up as a code, which is not
        // found.
        s.type("/CLOSE ");
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Barcode not found!"));
        QVERIFY(s.form->isVisible());
        // "/close" closes the screen without asking, though the bill has a line.
        s.type("/close");
        QVERIFY(!s.form->isVisible());
        QVERIFY(s.ui.answers.isEmpty());
        QFile option(t.folder() + "Option.ini");
        QVERIFY(option.open(QIODevice::ReadOnly));
        // Closing writes the link state to Option.ini as "lianwang=2".
        QVERIFY(option.readAll().contains("lianwang=2"));
    }

    void deleteFromTheLineMenu()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 1));
        QVERIFY_OK(addSaleItem(t.db(), "2", "B", 2));
        QVERIFY_OK(addSaleItem(t.db(), "3", "C", 3));
        Screen s(t);
        for (const char *code : {"1", "2", "3"})
            s.type(code);
        // Deleting the selected middle line renumbers the rest: the line for "3" moves to row 1
        // and shows "#" 2.
        s.form->lineList()->selectRow(1);
        s.form->deleteSelectedLine();
        QCOMPARE(s.form->billModel()->rowCount(), 2);
        QCOMPARE(s.cell(1, "Stock Code"), QStringLiteral("3"));
        QCOMPARE(s.cell(1, "#"), QStringLiteral("2"));
        // DeleteLine takes the number shown in "#", starting at 1: with two lines left, deleting 2
        // and then 1 empties the bill and the total reads 0.0.
        s.form->DeleteLine(2);
        s.form->DeleteLine(1);
        QCOMPARE(s.form->totalBox()->text(), QStringLiteral("0.0"));
    }

    // F6 parks the bill and clears the screen; F7 shows "Pop Data", and Enter there brings the
    // bill back with its last line current.
    void holdAndRecallKeys_data() { TestDatabase::addEngineRows(); }
    void holdAndRecallKeys()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        QVERIFY_OK(addSaleItem(t.db(), "2", "B", 2.5));
        Screen s(t);
        s.type("1");
        s.type("2");
        const QString total = s.form->totalBox()->text();
        // F6 holds the bill and resets the screen, including the salesperson and member labels.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F6);
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Push ok!"));
        QCOMPARE(s.form->billModel()->rowCount(), 0);
        QCOMPARE(s.form->salespersonLabel()->text(), QStringLiteral("SALESPERSON:"));
        QCOMPARE(s.form->memberLabel()->text(), QStringLiteral("CLIENT(VIP)#:"));

        // An unsaved line is on the screen when the held bill is recalled.
        s.type("2");
        int listed = -1;
        QString caption;
        // dynamic_cast on a reference throws if the modal is not the held-bills list; the handler
        // shows the list, reads its row count and first two headers, and presses Enter in the grid
        // to choose the one bill.
        s.ui.modalHandlers << [&](QDialog &dialog) {
            auto &list = dynamic_cast<TFrm_GuadanShow &>(dialog);
            list.show();
            listed = list.model()->rowCount();
            caption = list.model()->headerData(0, Qt::Horizontal).toString() + "," +
                      list.model()->headerData(1, Qt::Horizontal).toString();
            QTest::keyClick(list.grid(), Qt::Key_Return);
            return list.result();
        };
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F7);
        QCOMPARE(s.ui.shown.last().title, QStringLiteral("Pop Data"));
        QCOMPARE(listed, 1);
        QCOMPARE(caption, QStringLiteral("SaleNO,Date"));
        // The recall replaced the unsaved line without asking.
        QCOMPARE(s.form->billModel()->rowCount(), 2);
        QCOMPARE(s.cell(1, "Stock Code"), QStringLiteral("2"));
        QCOMPARE(s.cell(1, "Line Total"), QStringLiteral("2.50"));
        QCOMPARE(s.form->totalBox()->text(), total);
        QCOMPARE(s.form->currentLineLabel()->text(), QStringLiteral("Current# 2"));
        QCOMPARE(s.form->lineList()->currentIndex().row(), 1);
        s.type("1");
        // The next line continues the recalled bill's numbering with 3.
        QCOMPARE(s.cell(2, "#"), QStringLiteral("3"));
    }

    // The buttons do what the keys do; Cancel-F12 leaves the bill on the screen alone, and
    // Delete-F8 takes a bill off the list once confirmed.
    void holdAndRecallButtons()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t);
        QVERIFY(s.form->button(TPosForm::PosButton::Hold)->isEnabled());
        QVERIFY(s.form->button(TPosForm::PosButton::Recall)->isEnabled());
        s.form->button(TPosForm::PosButton::Hold)->click();
        // Hold on an empty bill says "No Data" and holds nothing.
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("No Data"));
        s.type("1");
        s.form->button(TPosForm::PosButton::Hold)->click();
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Push ok!"));
        s.type("1");
        // F12 in the list is its Cancel, which leaves the unsaved line on the screen and no
        // recalled bill number.
        s.ui.modalHandlers << [](QDialog &dialog) {
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_F12);
            return dialog.result();
        };
        s.form->button(TPosForm::PosButton::Recall)->click();
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        QVERIFY(s.form->bill().RecalledBillNo().isEmpty());

        int kept = -1;
        int left = -1;
        // Two answers, used in order: No for the first F8, Yes for the second.
        s.ui.answers << Ui::Answer::No << Ui::Answer::Yes;
        s.ui.modalHandlers << [&](QDialog &dialog) {
            auto &list = dynamic_cast<TFrm_GuadanShow &>(dialog);
            list.show();
            // The first F8 is refused, so the bill stays on the list; the second is confirmed and
            // empties it.
            QTest::keyClick(list.grid(), Qt::Key_F8);
            kept = list.model()->rowCount();
            QTest::keyClick(list.grid(), Qt::Key_F8);
            left = list.model()->rowCount();
            // On an empty list Delete-F8 asks nothing.
            list.deleteButton()->click();
            list.selectButton()->click();
            return list.result();
        };
        s.form->button(TPosForm::PosButton::Recall)->click();
        QCOMPARE(s.ui.shown.at(s.ui.shown.size() - 1).text,
                 QStringLiteral("Are you sure want to delete?"));
        QCOMPARE(kept, 1);
        QCOMPARE(left, 0);
        QVERIFY(s.ui.answers.isEmpty());
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        // The deleted bill's row stays in GuadanMain with Can read back as 0.
        QCOMPARE(Sql::scalar(t.db(), "can", "SELECT Can FROM GuadanMain").value().toInt(), 0);
    }

    // A second screen that chooses a bill the first has recalled is told so and keeps its bill;
    // "/07" on the first lets the bill go again.
    void recalledBillStaysOnOneScreen()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        QVERIFY_OK(addSaleItem(t.db(), "2", "B", 2));
        // Two screens on one database, as two tills would share it.
        Screen first(t);
        Screen second(t);
        first.type("1");
        QTest::keyClick(first.form->entryEdit(), Qt::Key_F6);
        // Shows the list and presses Enter, choosing the first held bill.
        const auto choose = [](QDialog &dialog) {
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Return);
            return dialog.result();
        };
        first.ui.modalHandlers << choose;
        QTest::keyClick(first.form->entryEdit(), Qt::Key_F7);
        QCOMPARE(first.form->billModel()->rowCount(), 1);
        // A recalled bill carries its number, which the other screen's refusal must name.
        const QString number = first.form->bill().RecalledBillNo();
        QVERIFY(!number.isEmpty());

        second.type("2");
        second.ui.modalHandlers << choose;
        QTest::keyClick(second.form->entryEdit(), Qt::Key_F7);
        // The second screen is told which bill is already on another screen and keeps its own
        // line.
        QCOMPARE(second.ui.lastMessage(), HeldBills::alreadyOnScreenText(number));
        QCOMPARE(second.cell(0, "Stock Code"), QStringLiteral("2"));

        // "/07" on the first screen releases the bill, so the second can now recall it.
        first.type("/07");
        second.ui.modalHandlers << choose;
        QTest::keyClick(second.form->entryEdit(), Qt::Key_F7);
        QCOMPARE(second.form->bill().RecalledBillNo(), number);
        QCOMPARE(second.cell(0, "Stock Code"), QStringLiteral("1"));
        // One held row carries a screen sign while the second screen has the bill.
        QCOMPARE(Sql::scalar(t.db(), "sign",
                             "SELECT count(*) FROM GuadanMain WHERE ScreenSign "
                             "IS NOT NULL")
                     .value()
                     .toInt(),
                 1);
        // A screen that closes lets its recalled bill go.
        second.type("/CLOSE");
        QVERIFY(!second.form->isVisible());
        QCOMPARE(Sql::scalar(t.db(), "sign",
                             "SELECT count(*) FROM GuadanMain WHERE ScreenSign "
                             "IS NOT NULL")
                     .value()
                     .toInt(),
                 0);
    }

    // While the last payment's outcome is not known the bill can be neither held nor replaced.
    void holdAndRecallWaitForAnUnconfirmedSale()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t);
        s.type("1");
        // Marks the bill's last payment as unknown before F6 and F7.
        s.form->bill().setUnconfirmedSale(PostedSale{QStringLiteral("SA0100001"), {}});
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F6);
        // The hold refusal ends with changeable()'s error, after text of its own; the recall
        // refusal is that error alone.
        QVERIFY(s.ui.lastMessage().endsWith(s.form->bill().changeable().error()));
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F7);
        QCOMPARE(s.ui.lastMessage(), s.form->bill().changeable().error());
        for (const auto &shown : s.ui.shown)
            QVERIFY(shown.kind != QLatin1String("modal"));
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        // Nothing was held and no list dialog opened.
        QCOMPARE(Sql::scalar(t.db(), "held", "SELECT count(*) FROM GuadanMain").value().toInt(), 0);
    }

    // A hold the database refuses says so and leaves the bill on the screen.
    void failedHoldSaysSo()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t);
        s.type("1");
        // The hook runs during the hold and fails it with "disk full", so the database step can be
        // failed without breaking the database.
        s.form->heldBills().afterLine = [](int) -> Status {
            return fail(QStringLiteral("disk full"));
        };
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F6);
        // The message says the bill stays on the screen and adds the failure's text.
        QCOMPARE(s.ui.lastMessage(),
                 QStringLiteral("The bill was not held and stays on the screen.\ndisk full"));
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        // The line stays on the screen and no held row remains.
        QCOMPARE(Sql::scalar(t.db(), "held", "SELECT count(*) FROM GuadanMain").value().toInt(), 0);
    }

    // The line list's menu asks the rights of the keys it stands for.
    void lineMenuAsksTheRights()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        Screen s(t, "2");
        s.type("1");
        // The menu acts on the selected line, so row 0 is selected first.
        s.form->lineList()->selectRow(0);
        QStringList captions;
        for (QAction *action : s.form->lineMenu()->actions())
            captions << action->text();
        QCOMPARE(captions,
                 QStringList({"Quantity Edit", "Price Edit", "Discount", "Add Item", "Delete"}));
        // Triggers each menu item whose text equals the caption.
        const auto trigger = [&](const QString &caption) {
            for (QAction *action : s.form->lineMenu()->actions()) {
                if (action->text() == caption)
                    action->trigger();
            }
        };
        // User "2" is refused for price edit, discount and delete, three messages, no dialog, and
        // the line stays.
        for (const char *caption : {"Price Edit", "Discount", "Delete"})
            trigger(QString::fromLatin1(caption));
        QCOMPARE(s.ui.messages(), QStringList(3, "Permission denied!"));
        QCOMPARE(s.form->billModel()->rowCount(), 1);
        for (const auto &shown : s.ui.shown)
            QVERIFY(shown.kind != QLatin1String("modal"));
        // F6 and F7 ask no right.
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F7);
        QCOMPARE(s.ui.shown.last().title, QStringLiteral("Pop Data"));
        QTest::keyClick(s.form->entryEdit(), Qt::Key_F6);
        QCOMPARE(s.ui.lastMessage(), QStringLiteral("Push ok!"));
        QVERIFY_OK(grant(t.db(), "2", 10203));
        // Holding emptied the bill, so a line is rung up again before the granted Delete removes
        // it.
        s.type("1");
        s.form->lineList()->selectRow(0);
        trigger("Delete");
        QCOMPARE(s.form->billModel()->rowCount(), 0);
    }
};

// QTEST_MAIN makes the application object and runs the slots; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPosForm)
#include "tst_posform.moc"
