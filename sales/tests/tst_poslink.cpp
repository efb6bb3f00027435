/*
 * Drives the point-of-sale form against a local TestHeadOffice server through a scripted UI and a
 * test database. Each test writes an Option.ini naming the server's port, or one nothing listens
 * on, and builds a Screen that logs in and shows the form. It then types entry words and barcodes
 * and pays. The checks cover the link's state value, the status and notice labels, and the
 * ShangZhuan column of sale_table. Typing "/close" makes the form write the lianwang key back,
 * which several tests read afterwards.
 */
#include "core/db/sql.h"
#include "core/helpers.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/headofficelink.h"
#include "sales/tests/testheadoffice.h"
#include "sales/ui/billmodel.h"
#include "sales/ui/tposform.h"
#include "sales/ui/tsqform.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Builds the ini text with CRLF line ends. %1 takes lianwang and %2 takes the port, so the two arg
// calls must stay in this order; Print=1 is the same for every test.
QByteArray options(const QString &port, int lianwang)
{
    return QStringLiteral("[SeleteOPtion]\r\nPrint=1\r\n[other]\r\nlianwang=%1\r\n[SocketInfo]\r\n"
                          "serverIP=127.0.0.1\r\nSFileProt=%2\r\n")
        .arg(lianwang)
        .arg(port)
        .toUtf8();
}

// A port nothing listens on.
QString closedPort()
{
    // The server only reports a free port and is destroyed on return, so by the time the form
    // dials that port it has no listener.
    TestHeadOffice gone;
    return gone.portText();
}

// Counts sale rows by ShangZhuan. In these tests a saved but unacknowledged row holds 1 and an
// acknowledged one holds 2. value() assumes the count query succeeded.
int rowsWithState(TestDatabase &t, int state)
{
    return Sql::scalar(t.db(), "state", "SELECT count(*) FROM sale_table WHERE ShangZhuan = :s",
                       {{":s", state}})
        .value()
        .toInt();
}

// Members are destroyed in reverse order, so the form goes before the ui and session it was built
// from.
struct Screen
{
    explicit Screen(TestDatabase &t)
    {
        session.LoginUser = QStringLiteral("1");
        form = std::make_unique<TPosForm>(t.dm(), ui, session);
        form->show();
    }
    // Enters text as a cashier would: the keys go into the entry field, and Return submits a
    // barcode or a command word such as "/21".
    void type(const QString &text)
    {
        QTest::keyClicks(form->entryEdit(), text);
        QTest::keyClick(form->entryEdit(), Qt::Key_Return);
    }
    // The tender dialog runs modally inside the F10 key press, so its handler must be queued
    // before the key is sent. A tendered 100 covers the bills here; three scans at 2.5 come to
    // 7.5.
    void pay()
    {
        ui.modalHandlers << [](QDialog &dialog) {
            auto &tender = static_cast<TSqForm &>(dialog);
            tender.tenderedEdit()->setText(QStringLiteral("100"));
            tender.confirm();
            return tender.result();
        };
        QTest::keyClick(form->entryEdit(), Qt::Key_F10);
    }
    QString label() const { return form->linkStateLabel()->text(); }

    ScriptedUi ui;
    Session session;
    std::unique_ptr<TPosForm> form;
};

} // namespace

class TstPosLink : public QObject
{
    Q_OBJECT

private slots:
    // Each engine runs twice: once with the office never reachable, and once with the link up and
    // the office dropping the client partway through the bill.
    void saleOutlastsTheLink_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("officeDown");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, head office down", qPrintable(engine)) << engine << true;
            QTest::addRow("%s, closed mid-bill", qPrintable(engine)) << engine << false;
        }
    }
    void saleOutlastsTheLink()
    {
        QFETCH(QString, engine);
        QFETCH(bool, officeDown);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "6901", "Tea", 2.5));
        TestHeadOffice office;
        QVERIFY(
            t.writeFile("Option.ini", options(officeDown ? closedPort() : office.portText(), 2)));
        Screen s(t);
        s.type("/21");
        // State 1 is read straight after "/21", before any connection can complete, so both rows
        // see it.
        QCOMPARE(s.form->link()->state(), 1);
        if (!officeDown) {
            QTRY_VERIFY(s.form->link()->isConnected());
            QCOMPARE(s.label(), QStringLiteral("SERVICE STATE:ONLINE"));
        }
        s.type("6901");
        s.type("6901");
        // The drop comes after two scans, so the third scan and the payment happen with the link
        // already lost.
        if (!officeDown)
            office.dropClient();
        s.type("6901");
        s.pay();
        QCOMPARE(s.form->billModel()->rowCount(), 0);
        // Each scan saved its own row, and none was acknowledged, so all three rows keep state 1.
        QCOMPARE(rowsWithState(t, 1), 3);
        // A lost link shows "Service state:Discon", which differs in case from the "SERVICE
        // STATE:DISCON" shown when the link is off by choice.
        QTRY_COMPARE(s.label(), QStringLiteral("Service state:Discon"));
        QCOMPARE(s.form->link()->state(), 2);
        QTRY_VERIFY(s.form->noticeLabel()->isVisible());
        QCOMPARE(s.form->noticeLabel()->text(),
                 QStringLiteral("Network can not connect(5 seconds to hide)"));
        // The notice claims five seconds; the 10000 ms timeout leaves room for the hide timer.
        QTRY_VERIFY_WITH_TIMEOUT(!s.form->noticeLabel()->isVisible(), 10000);
        QVERIFY(
            !s.ui.messages().contains(QStringLiteral("Error, Not be able to save,data Rollback!")));
        // With the office never reachable no message at all may appear; in the drop case only the
        // rollback message is ruled out.
        if (officeDown)
            QCOMPARE(s.ui.messages(), QStringList());
        QCOMPARE(rowsWithState(t, 1), 3);
    }

    // The office must record both scanned rows, after which both sale rows move to state 2 within
    // 20 s.
    void onlineSaleIsAcknowledged()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "6901", "Tea", 2.5));
        TestHeadOffice office;
        QVERIFY(t.writeFile("Option.ini", options(office.portText(), 2)));
        Screen s(t);
        s.type("/21");
        QTRY_VERIFY(s.form->link()->isConnected());
        s.type("6901");
        s.type("6901");
        s.pay();
        QTRY_COMPARE(office.records.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(rowsWithState(t, 2), 2, 20000);
        QCOMPARE(s.ui.messages(), QStringList());
    }

    // A port that is not a number starts nothing and shows no notice, even though the ini said 1.
    // Closing then stores 2.
    void portThatIsNoPortStaysOfflineSilently()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(t.writeFile("Option.ini", options(QStringLiteral("abc"), 1)));
        Screen s(t);
        s.type("/21");
        QCOMPARE(s.form->link()->state(), 2);
        QVERIFY(!s.form->link()->isActive());
        QCOMPARE(s.label(), QStringLiteral("SERVICE STATE:DISCON"));
        QVERIFY(!s.form->noticeLabel()->isVisible());
        QCOMPARE(s.ui.messages(), QStringList());
        s.type("/close");
        QCOMPARE(ReadIniStr("Option.ini", "other", "lianwang"), QStringLiteral("2"));
    }

    // The values are those found in the ini at start-up.
    void startUpReconnects_data()
    {
        QTest::addColumn<int>("lianwang");
        QTest::newRow("online at the last closing") << 1;
        QTest::newRow("offline at the last closing") << 2;
    }
    void startUpReconnects()
    {
        QFETCH(int, lianwang);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        TestHeadOffice office;
        QVERIFY(t.writeFile("Option.ini", options(office.portText(), lianwang)));
        Screen s(t);
        // On start-up the form arms a 3000 ms timer; once it has fired it stops, which is why
        // 10000 ms is allowed.
        QCOMPARE(s.form->linkTimer()->interval(), 3000);
        QVERIFY(s.form->linkTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!s.form->linkTimer()->isActive(), 10000);
        if (lianwang == 1) {
            QTRY_VERIFY(s.form->link()->isConnected());
            QCOMPARE(s.label(), QStringLiteral("SERVICE STATE:ONLINE"));
        } else {
            // Gives any connection attempt time to reach the server before checking that there
            // were none.
            QTest::qWait(100);
            QCOMPARE(office.connections, 0);
            QCOMPARE(s.label(), QStringLiteral("SERVICE STATE:DISCON"));
        }
        s.type("/close");
        // Closing stores the value the form started with, since no command word changed it.
        QCOMPARE(ReadIniStr("Option.ini", "other", "lianwang"), QString::number(lianwang));
    }

    // A second "/21" while connected opens no second connection. "/22" then closes the link, and
    // closing the form stores 2.
    void offlineWordClosesTheLink()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        TestHeadOffice office;
        QVERIFY(t.writeFile("Option.ini", options(office.portText(), 2)));
        Screen s(t);
        s.type("/21");
        QTRY_VERIFY(s.form->link()->isConnected());
        s.type("/21");
        QTest::qWait(50);
        QCOMPARE(office.connections, 1);
        s.type("/22");
        QCOMPARE(s.label(), QStringLiteral("SERVICE STATE:DISCON"));
        QVERIFY(!s.form->link()->isActive());
        s.type("/close");
        QCOMPARE(ReadIniStr("Option.ini", "other", "lianwang"), QStringLiteral("2"));
        QCOMPARE(s.ui.messages(), QStringList());
    }
};

// Creates a QApplication, which the form's widgets need.
QTEST_MAIN(TstPosLink)
#include "tst_poslink.moc"
