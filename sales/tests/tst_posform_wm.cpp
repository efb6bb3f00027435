// The sale screen under a real window manager: what only a window manager does to a window
// (maximising it, full screen, the close request of Alt+F4, the focus moving to a dialog).

#include "core/db/sql.h"
#include "core/office/tform_alloption.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/ui.h"
#include "sales/headofficelink.h"
#include "sales/tests/testheadoffice.h"
#include "sales/ui/tposform.h"
#include "sales/ui/tsqform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace xkeys;

namespace {

// Runs the form as the main window does (modally, through exec) and works it from inside the
// modal run; the checks are collected and compared once exec has returned.
struct ModalRun
{
    TPosForm &form;
    bool returnedEarly = false;
    bool finished = false;

    void run(const std::function<void()> &work)
    {
        QTimer::singleShot(0, &form, [&] {
            (void)QTest::qWaitFor([&] { return form.isActiveWindow(); }, 5000);
            work();
            finished = true;
            if (form.isVisible())
                form.done(QDialog::Rejected);
        });
        form.exec();
        returnedEarly = !finished;
        // Let a late single shot run while the test still owns what it captured.
        (void)QTest::qWaitFor([&] { return finished; }, 5000);
    }
};

// The cashier's part while a box of the sale screen is up. The boxes run their own modal loops
// inside the entry, so the part is played from a timer, which every loop serves: step() does what
// is due at each tick, and what was seen is kept for the test.
struct BoxCashier
{
    enum class Stage
    {
        Scan,
        BoxUp,
        Kept,
        Closing,
        Done
    };

    BoxCashier(TPosForm &posForm, QString firstCode, bool inBurst, bool withMember, int memberAuid)
        : form(posForm), first(std::move(firstCode)), burst(inBurst), member(withMember),
          memberId(memberAuid)
    {}

    TPosForm &form;
    QString first; // what the cashier scans first
    bool burst;    // the next code comes in the same burst
    bool member;   // a member is put on the bill first
    int memberId;  // that member
    Stage stage = Stage::Scan;
    QString shownText;
    bool keptOpen = false;
    QString entryWhileUp = QStringLiteral("(not seen)");
    int boxesClosed = 0;
    QMessageBox *closing = nullptr;
    QElapsedTimer clock;

    static QMessageBox *boxUp()
    {
        auto *up = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return up && up->isActiveWindow() ? up : nullptr;
    }

    void step()
    {
        switch (stage) {
        case Stage::Scan:
            scan();
            return;
        case Stage::BoxUp:
            seeTheBox();
            return;
        case Stage::Kept:
            seeTheBoxKept();
            return;
        case Stage::Closing:
            closeTheBoxes();
            return;
        case Stage::Done:
            return;
        }
    }

    void scan()
    {
        if (member)
            form.SetMember(QStringLiteral("V0"), memberId);
        stage = Stage::BoxUp;
        clock.start();
        scanCodes(burst ? QStringList{first, QStringLiteral("2")} : QStringList{first});
    }

    void seeTheBox()
    {
        if (!boxUp()) {
            if (clock.elapsed() > 5000)
                stage = Stage::Done;
            return;
        }
        shownText = boxUp()->text();
        entryWhileUp = form.entryEdit()->text();
        if (!burst)
            scanCodes({QStringLiteral("2")});
        stage = Stage::Kept;
        clock.start();
    }

    void seeTheBoxKept()
    {
        if (clock.elapsed() < 500)
            return;
        // Neither the digits nor the scanner's Enter have worked the box.
        keptOpen = boxUp() != nullptr;
        stage = Stage::Closing;
    }

    // The cashier closes each box; the kept code then becomes a line (and, for the member, opens
    // the box again).
    void closeTheBoxes()
    {
        if (closing && boxUp() == closing) {
            if (clock.elapsed() > 3000)
                stage = Stage::Done;
            return;
        }
        if (closing) {
            ++boxesClosed;
            closing = nullptr;
            clock.start();
            return;
        }
        if (boxUp()) {
            closing = boxUp();
            clock.start();
            pressKeys(QStringLiteral("Return"));
        } else if (clock.elapsed() > 1000) {
            stage = Stage::Done;
        }
    }
};

// The cashier scans on while the head office drops the link: the link's two boxes follow one
// another ("Disconnect the server network accident." and the socket error), the cashier scans a
// code while each is up and closes it; then scans once more. Played from a timer, as BoxCashier.
struct LinkDropCashier
{
    enum class Stage
    {
        Drop,
        FirstBox,
        SecondBox,
        AfterBoxes,
        Answer,
        Done
    };

    LinkDropCashier(TPosForm &posForm, TestHeadOffice &headOffice)
        : form(posForm), office(headOffice)
    {}

    TPosForm &form;
    TestHeadOffice &office;
    Stage stage = Stage::Drop;
    QStringList boxTexts;
    QStringList billAfterBoxes; // the bill's barcodes once the kept keys were handed on
    qint64 answeredAfter = -1;  // milliseconds from the last scan to its line
    QMessageBox *up = nullptr;
    bool scannedOnBox = false;
    QElapsedTimer clock;

    QStringList barcodes() const
    {
        QStringList codes;
        for (const BillLine &line : form.bill().lines())
            codes << line.barcode;
        return codes;
    }

    void step()
    {
        switch (stage) {
        case Stage::Drop:
            office.dropClient();
            // The scanner's next two codes are on their way as the link goes.
            scanCodes({QStringLiteral("1"), QStringLiteral("2")});
            stage = Stage::FirstBox;
            clock.start();
            return;
        case Stage::FirstBox:
            workBox(Stage::SecondBox, QStringLiteral("1"));
            return;
        case Stage::SecondBox:
            workBox(Stage::AfterBoxes, QStringLiteral("2"));
            return;
        case Stage::AfterBoxes:
            if (BoxCashier::boxUp()) {
                if (clock.elapsed() > 5000)
                    stage = Stage::Done;
                return;
            }
            if (barcodes().size() < 4 && clock.elapsed() < 3000)
                return;
            billAfterBoxes = barcodes();
            scanCodes({QStringLiteral("1")});
            clock.start();
            stage = Stage::Answer;
            return;
        case Stage::Answer:
            if (barcodes().size() > billAfterBoxes.size()) {
                answeredAfter = clock.elapsed();
                stage = Stage::Done;
            } else if (clock.elapsed() > 5000) {
                stage = Stage::Done;
            }
            return;
        case Stage::Done:
            return;
        }
    }

    // Waits for a new box, scans `code` while it is up, then closes it.
    void workBox(Stage next, const QString &code)
    {
        QMessageBox *box = BoxCashier::boxUp();
        if (!up) {
            if (box) {
                up = box;
                boxTexts << box->text();
                scanCodes({code});
                clock.start();
            } else if (clock.elapsed() > 5000) {
                stage = Stage::Done;
            }
            return;
        }
        if (box == up && clock.elapsed() < 300)
            return;
        if (box == up) {
            pressKeys(QStringLiteral("Escape"));
            return;
        }
        up = nullptr;
        stage = next;
        clock.start();
    }
};

bool maximizedOnScreen(const TPosForm &form)
{
    const QRect available = form.screen()->availableGeometry();
    return (form.windowState() & Qt::WindowMaximized) && form.frameGeometry() == available;
}

} // namespace

class TstPosFormWm : public QObject
{
    Q_OBJECT

private slots:
    void opensMaximizedEveryTime()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        // The main window the sale screen opens over.
        QWidget main;
        main.resize(640, 480);
        main.showMaximized();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        for (int opening = 0; opening < 10; ++opening) {
            ScriptedUi ui;
            Session session;
            session.LoginUser = QStringLiteral("1");
            TPosForm form(t.dm(), ui, session, &main);
            // What the window asks of the window manager before it is mapped.
            const QSize firstMinimum = form.minimumSizeHint();
            QSize settledMinimum;
            ModalRun modal{form};
            bool maximized = false;
            QRect frame;
            QRect available;
            bool labelsApart = false;
            modal.run([&] {
                // The window manager maps the window, then maximises it; give it the time.
                maximized = QTest::qWaitFor([&] { return maximizedOnScreen(form); }, 3000);
                // It stays so once the window has settled (its clock set, its layout done).
                QTest::qWait(300);
                maximized = maximized && maximizedOnScreen(form);
                settledMinimum = form.minimumSizeHint();
                frame = form.frameGeometry();
                available = form.screen()->availableGeometry();
                // The header labels each show their whole text, side by side.
                const QList<QLabel *> header{form.saleNumberLabel(), form.clockLabel(),
                                             form.salespersonLabel(), form.memberLabel(),
                                             form.linkStateLabel()};
                labelsApart = true;
                for (QLabel *label : header) {
                    labelsApart = labelsApart && label->width() >= label->sizeHint().width();
                    for (QLabel *other : header) {
                        if (other != label && other->geometry().intersects(label->geometry()))
                            labelsApart = false;
                    }
                }
            });
            QVERIFY2(maximized, qPrintable(QStringLiteral("opening %1: %2,%3 %4x%5 on %6x%7")
                                               .arg(opening)
                                               .arg(frame.x())
                                               .arg(frame.y())
                                               .arg(frame.width())
                                               .arg(frame.height())
                                               .arg(available.width())
                                               .arg(available.height())));
            QVERIFY2(labelsApart, qPrintable(QString::number(opening)));
            // A window whose minimum grows once it is mapped (its clock and sale number set)
            // resizes itself while the window manager maximises it, and loses that race now and
            // then: it never may.
            QVERIFY2(settledMinimum.width() <= firstMinimum.width() &&
                         settledMinimum.height() <= firstMinimum.height(),
                     qPrintable(QStringLiteral("%1x%2 grew to %3x%4")
                                    .arg(firstMinimum.width())
                                    .arg(firstMinimum.height())
                                    .arg(settledMinimum.width())
                                    .arg(settledMinimum.height())));
            QVERIFY(!modal.returnedEarly);
        }
    }

    void fullScreenSwitchKeepsTheModalBill()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        ScriptedUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        ModalRun modal{form};
        QList<bool> shown, modalOn, focused, fullScreen;
        QList<int> lines;
        modal.run([&] {
            QTest::keyClicks(form.entryEdit(), QStringLiteral("1"));
            QTest::keyClick(form.entryEdit(), Qt::Key_Return);
            for (int i = 0; i < 2; ++i) {
                const bool wasFull = form.isFullScreen();
                pressKeys(QStringLiteral("ctrl+alt+m"));
                (void)QTest::qWaitFor([&] { return form.isFullScreen() != wasFull; }, 3000);
                (void)QTest::qWaitFor([&] { return form.isActiveWindow(); }, 3000);
                QTest::qWait(200);
                shown << form.isVisible();
                modalOn << (QApplication::activeModalWidget() == &form);
                focused << (form.isActiveWindow() && form.entryEdit()->hasFocus());
                fullScreen << form.isFullScreen();
                lines << form.bill().count();
            }
        });
        QVERIFY(!modal.returnedEarly);
        QCOMPARE(shown, (QList<bool>{true, true}));
        QCOMPARE(modalOn, (QList<bool>{true, true}));
        QCOMPARE(focused, (QList<bool>{true, true}));
        QCOMPARE(fullScreen, (QList<bool>{true, false}));
        QCOMPARE(lines, (QList<int>{1, 1}));
    }

    void altF4AsksBeforeDroppingTheBill()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        ScriptedUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        ModalRun modal{form};
        bool keptAfterNo = false;
        int linesAfterNo = 0;
        bool closedAfterYes = false;
        modal.run([&] {
            QTest::keyClicks(form.entryEdit(), QStringLiteral("1"));
            QTest::keyClick(form.entryEdit(), Qt::Key_Return);
            ui.answers << Ui::Answer::No;
            pressKeys(QStringLiteral("alt+F4"));
            (void)QTest::qWaitFor([&] { return ui.answers.isEmpty(); }, 3000);
            QTest::qWait(200);
            keptAfterNo = form.isVisible();
            linesAfterNo = form.bill().count();
            ui.answers << Ui::Answer::Yes;
            (void)QTest::qWaitFor([&] { return form.isActiveWindow(); }, 3000);
            pressKeys(QStringLiteral("alt+F4"));
            closedAfterYes = QTest::qWaitFor([&] { return !form.isVisible(); }, 3000);
        });
        QVERIFY(keptAfterNo);
        QCOMPARE(linesAfterNo, 1);
        QVERIFY(closedAfterYes);
        QCOMPARE(ui.shown.size(), 2);
        for (const auto &asked : ui.shown) {
            QCOMPARE(asked.kind, QStringLiteral("ask"));
            QCOMPARE(asked.text, QStringLiteral("Are you sure want to exit?"));
        }
    }

    // A box of the sale screen is up ("Member Price error" for a member without a level, "Barcode
    // not found!") and the scanner reads the next code: the code is kept from the box, whose
    // buttons it never reaches, and becomes the next line once the cashier has closed the box.
    void codeScannedWhileABoxIsUpBecomesTheNextLine_data()
    {
        QTest::addColumn<QString>("first");     // what the cashier scans first
        QTest::addColumn<bool>("burst");        // the next code comes in the same burst
        QTest::addColumn<bool>("member");       // a member without a level is on the bill
        QTest::addColumn<QString>("box");       // the box the first scan opens
        QTest::addColumn<QStringList>("lines"); // the bill's barcodes at the end
        QTest::newRow("member price error")
            << "1" << false << true << "Member Price error" << QStringList{"1", "2"};
        QTest::newRow("member price error, one burst")
            << "1" << true << true << "Member Price error" << QStringList{"1", "2"};
        QTest::newRow("barcode not found")
            << "9" << false << false << "Barcode not found!" << QStringList{"2"};
        QTest::newRow("barcode not found, one burst")
            << "9" << true << false << "Barcode not found!" << QStringList{"2"};
    }
    void codeScannedWhileABoxIsUpBecomesTheNextLine()
    {
        REQUIRE_WM();
        QFETCH(QString, first);
        QFETCH(bool, burst);
        QFETCH(bool, member);
        QFETCH(QString, box);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        QVERIFY_OK(addSaleItem(t.db(), "2", "B", 5));
        // As a member saved before levels were required: no level, so no price factor.
        auto auid = Sql::insert(t.db(), "member",
                                "INSERT INTO CtMember (CtMemberNO, CtName) VALUES ('V0', 'Ann')",
                                QStringLiteral("Auid"));
        QVERIFY_OK(auid);
        WidgetUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        ModalRun modal{form};
        BoxCashier cashier(form, first, burst, member, int(auid.value()));
        QTimer ticks;
        ticks.setInterval(50);
        QObject::connect(&ticks, &QTimer::timeout, [&cashier] { cashier.step(); });
        modal.run([&] {
            ticks.start();
            (void)QTest::qWaitFor([&] { return cashier.stage == BoxCashier::Stage::Done; }, 20000);
            ticks.stop();
        });
        QVERIFY(!modal.returnedEarly);
        QCOMPARE(cashier.shownText, box);
        QVERIFY(cashier.keptOpen);
        QCOMPARE(cashier.entryWhileUp, first);
        QFETCH(QStringList, lines);
        QStringList barcodes;
        for (const BillLine &line : form.bill().lines())
            barcodes << line.barcode;
        QCOMPARE(barcodes, lines);
        QCOMPARE(cashier.boxesClosed, member ? 2 : 1);
        QVERIFY(form.entryEdit()->text().isEmpty());
    }

    // A weight label too short for its weight stops with a box; once the cashier has closed it,
    // the whole label stands selected in the focused code box, so Enter reads the label again
    // (the same box, no line at quantity 1) and the next scan replaces it.
    void enterTriesAFailedScaleLabelAgain()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "123456", "Cheese", 2.5));
        QVERIFY(t.writeFile("Option.ini", "[MetiageEle]\r\nMgeType=2\r\nBiaoshi=20\r\n"));
        WidgetUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        ModalRun modal{form};

        // The cashier's steps: each waits for what it needs, then acts; the boxes run their own
        // loops inside the entry, so the steps are played from a timer that every loop serves.
        struct Step
        {
            std::function<bool()> due;
            std::function<void()> act;
        };
        QStringList boxes;
        QString afterBox, selectedAfterBox;
        bool focusedAfterBox = false;
        int linesAfterRetry = -1;
        const auto box = [] {
            return BoxCashier::boxUp() != nullptr;
        };
        const auto atTheCodeBox = [&form] {
            return !BoxCashier::boxUp() && form.isActiveWindow() && form.entryEdit()->hasFocus();
        };
        const auto closeBox = [&boxes] {
            boxes << BoxCashier::boxUp()->text();
            pressKeys(QStringLiteral("Return"));
        };
        const QList<Step> steps = {
            {atTheCodeBox,
             [] {
                 scanCodes({QStringLiteral("20123456")});
             }},
            {box, closeBox},
            {atTheCodeBox,
             [&] {
                 afterBox = form.entryEdit()->text();
                 selectedAfterBox = form.entryEdit()->selectedText();
                 focusedAfterBox = form.entryEdit()->hasFocus();
                 pressKeys(QStringLiteral("Return"));
             }},
            {box, closeBox},
            {atTheCodeBox,
             [&] {
                 linesAfterRetry = int(form.bill().count());
                 scanCodes({QStringLiteral("2012345600750")});
             }},
            {[&form] { return form.bill().count() == 1; },
             [] {
             }},
        };
        qsizetype next = 0;
        QTimer ticks;
        ticks.setInterval(50);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (next < steps.size() && steps[next].due()) {
                const qsizetype current = next++;
                steps[current].act();
            }
        });
        modal.run([&] {
            ticks.start();
            (void)QTest::qWaitFor([&] { return next == steps.size(); }, 20000);
            ticks.stop();
        });
        QVERIFY(!modal.returnedEarly);
        QCOMPARE(afterBox, QStringLiteral("20123456"));
        QCOMPARE(selectedAfterBox, QStringLiteral("20123456"));
        QVERIFY(focusedAfterBox);
        const QString notANumber = QStringLiteral("\".\" is not a valid number.");
        QCOMPARE(boxes, QStringList(2, notANumber));
        QCOMPARE(linesAfterRetry, 0);
        QCOMPARE(next, steps.size());
        QCOMPARE(form.bill().count(), 1);
        QCOMPARE(form.bill().line(0).barcode, QStringLiteral("123456"));
        QCOMPARE(form.bill().line(0).quantity, QStringLiteral("0.75"));
        QVERIFY(form.entryEdit()->text().isEmpty());
    }

    // The head office drops the link while the cashier scans: its two boxes follow one another,
    // every code scanned before and while they are up becomes a line once, in order, and the
    // screen takes the next scan at once.
    void linkDroppedWhileScanningKeepsEveryCode()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        QVERIFY_OK(addSaleItem(t.db(), "2", "B", 5));
        TestHeadOffice office;
        QVERIFY(office.listening());
        QVERIFY(t.writeFile("Option.ini", QStringLiteral("[other]\r\nlianwang=2\r\n[SocketInfo]\r\n"
                                                         "serverIP=127.0.0.1\r\nSFileProt=%1\r\n")
                                              .arg(office.portText())
                                              .toUtf8()));
        WidgetUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        ModalRun modal{form};
        LinkDropCashier cashier(form, office);
        bool connected = false;
        QTimer ticks;
        ticks.setInterval(50);
        QObject::connect(&ticks, &QTimer::timeout, [&cashier] { cashier.step(); });
        modal.run([&] {
            QTest::keyClicks(form.entryEdit(), QStringLiteral("/21"));
            QTest::keyClick(form.entryEdit(), Qt::Key_Return);
            connected = QTest::qWaitFor([&] { return office.connections == 1; }, 5000) &&
                        QTest::qWaitFor([&] { return form.link()->isConnected(); }, 5000);
            if (!connected)
                return;
            ticks.start();
            (void)QTest::qWaitFor([&] { return cashier.stage == LinkDropCashier::Stage::Done; },
                                  30000);
            ticks.stop();
        });
        QVERIFY(!modal.returnedEarly);
        QVERIFY(connected);
        QCOMPARE(cashier.boxTexts.size(), 2);
        QCOMPARE(cashier.boxTexts.first(),
                 QStringLiteral("Disconnect the server network accident."));
        QVERIFY2(cashier.boxTexts.last().contains(QStringLiteral("10053")),
                 qPrintable(cashier.boxTexts.last()));
        QCOMPARE(cashier.billAfterBoxes, (QStringList{"1", "2", "1", "2"}));
        QVERIFY2(cashier.answeredAfter >= 0 && cashier.answeredAfter < 1000,
                 qPrintable(QString::number(cashier.answeredAfter)));
        QCOMPARE(cashier.barcodes(), (QStringList{"1", "2", "1", "2", "1"}));
        QCOMPARE(form.link()->state(), 2);
        QVERIFY(form.entryEdit()->text().isEmpty());
    }

    // A scanner or a fast hand types on while the tender dialog opens: the keys reach it in order.
    // "Set Tax", reached with Tab from the entry box and run with Enter, opens the options on
    // their taxes page; the focus is back in the entry box afterwards.
    void setTaxByTabAndEnter()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        ScriptedUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        ModalRun modal{form};
        QString page = QStringLiteral("(no options window)");
        ui.modalHandlers << [&](QDialog &dialog) {
            auto &options = static_cast<TForm_AllOption &>(dialog);
            page = options.pages()->tabText(options.pages()->currentIndex());
            return int(QDialog::Rejected);
        };
        bool reached = false;
        bool backInTheEntry = false;
        modal.run([&] {
            (void)QTest::qWaitFor([&] { return form.entryEdit()->hasFocus(); }, 3000);
            pressKeys(QStringLiteral("Tab"));
            reached = QTest::qWaitFor([&] { return form.setTaxButton()->hasFocus(); }, 3000);
            screenshot(QStringLiteral("pos-set-tax-focused"));
            pressKeys(QStringLiteral("Return"));
            (void)QTest::qWaitFor([&] { return ui.modalHandlers.isEmpty(); }, 3000);
            backInTheEntry = QTest::qWaitFor([&] { return form.entryEdit()->hasFocus(); }, 3000);
        });
        QVERIFY(reached);
        QCOMPARE(page, QStringLiteral("Taxes"));
        QVERIFY(backInTheEntry);
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
    }

    void keysAfterPlusReachTheTender()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "A", 4));
        ScriptedUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        ModalRun modal{form};
        QString tendered = QStringLiteral("(no tender dialog)");

        ui.modalHandlers << [&](QDialog &dialog) {
            auto &tender = static_cast<TSqForm &>(dialog);
            tender.open();
            QTest::qWait(1500);
            tendered = tender.tenderedEdit()->text();
            tender.cancel();
            return tender.result();
        };
        modal.run([&] {
            QTest::keyClicks(form.entryEdit(), QStringLiteral("1"));
            QTest::keyClick(form.entryEdit(), Qt::Key_Return);
            typeText(QStringLiteral("+77"));
            (void)QTest::qWaitFor([&] { return ui.modalHandlers.isEmpty(); }, 3000);
            QTest::qWait(1700);
        });
        QCOMPARE(tendered, QStringLiteral("77"));
        QVERIFY(form.entryEdit()->text().isEmpty());
    }
};

QTEST_MAIN(TstPosFormWm)
#include "tst_posform_wm.moc"
