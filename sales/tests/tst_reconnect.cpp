// The sale screen across a restart of the database server. The test runs a PostgreSQL cluster of
// its own, since restarting the shared one would cut the other tests off.

#include "core/db/sql.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/ui/billmodel.h"
#include "sales/ui/tposform.h"
#include "sales/ui/tsqform.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

QString postgresBin()
{
    QString given = qEnvironmentVariable("SHOPDESK_PG_BIN");
    if (!given.isEmpty())
        return given;
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (qsizetype i = versions.size() - 1; i >= 0; --i) {
        QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions[i]);
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

// initdb and pg_ctl on a folder and port of its own; as root they run as the postgres user.
class PrivateCluster
{
public:
    QString start()
    {
        m_bin = postgresBin();
        if (m_bin.isEmpty())
            return QStringLiteral("No PostgreSQL programs (SHOPDESK_PG_BIN is not set).");
        if (!m_dir.isValid())
            return QStringLiteral("No temporary folder.");
        if (::geteuid() == 0) {
            const passwd *postgres = ::getpwnam("postgres");
            if (!postgres ||
                ::chown(QFile::encodeName(m_dir.path()).constData(), postgres->pw_uid, 0) != 0)
                return QStringLiteral("The postgres user cannot own the cluster folder.");
        }
        m_port = freePort();
        if (auto made = run(QStringLiteral("initdb"), {"-D", data(), "-A", "trust", "-U",
                                                       "postgres", "-E", "UTF8", "--locale=C"});
            !made.isEmpty())
            return made;
        return pgCtl(QStringLiteral("start"));
    }
    QString restart() { return pgCtl(QStringLiteral("restart")); }
    QString startAgain() { return pgCtl(QStringLiteral("start")); }
    // Starts a watcher that stops the server at once (as a crash or a cut cable would) when a
    // backend is found sleeping in pg_sleep, so that a commit held there is cut off midway.
    QString stopWhenACommitSleeps(QProcess &watcher)
    {
        const QString script =
            QStringLiteral("i=0; until [ \"$(\"$0/psql\" -h 127.0.0.1 -p \"$1\" -U postgres -d "
                           "postgres -tAc \"SELECT count(*) FROM pg_stat_activity WHERE "
                           "wait_event = 'PgSleep'\")\" = 1 ]; do i=$((i + 1)); [ $i -lt 600 ] || "
                           "exit 1; sleep 0.1; done; exec \"$0/pg_ctl\" -D \"$2\" -m immediate "
                           "stop");
        QStringList arguments{"-c", script, m_bin, QString::number(m_port), data()};
        QString program = QStringLiteral("/bin/sh");
        if (::geteuid() == 0) {
            arguments = QStringList({"-u", "postgres", "--", program}) + arguments;
            program = QStringLiteral("runuser");
        }
        watcher.setProgram(program);
        watcher.setArguments(arguments);
        watcher.setStandardInputFile(QProcess::nullDevice());
        watcher.setProcessChannelMode(QProcess::MergedChannels);
        watcher.start();
        return watcher.waitForStarted() ? QString() : watcher.errorString();
    }
    void stop()
    {
        if (!m_bin.isEmpty() && QFileInfo::exists(data() + QStringLiteral("/postmaster.pid")))
            (void)run(QStringLiteral("pg_ctl"), {"-D", data(), "-m", "immediate", "stop"});
    }
    int port() const { return m_port; }

private:
    QString data() const { return m_dir.path() + QStringLiteral("/data"); }
    QString pgCtl(const QString &action)
    {
        return run(QStringLiteral("pg_ctl"),
                   {"-D", data(), "-w", "-t", "60", "-m", "fast", "-l",
                    m_dir.path() + QStringLiteral("/log"), "-o",
                    QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                        .arg(m_port)
                        .arg(m_dir.path()),
                    action});
    }
    QString run(const QString &tool, QStringList arguments)
    {
        QProcess process;
        QString program = m_bin + u'/' + tool;
        if (::geteuid() == 0) {
            arguments = QStringList({"-u", "postgres", "--", program}) + arguments;
            program = QStringLiteral("runuser");
        }
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start();
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return QStringLiteral("%1 failed: %2")
                .arg(tool, QString::fromLocal8Bit(process.readAll()));
        return {};
    }

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
};

int storedRows(const QSqlDatabase &db, const QString &where = QStringLiteral("1 = 1"))
{
    return Sql::scalar(db, "rows", "SELECT count(*) FROM sale_table WHERE " + where)
        .value()
        .toInt();
}

} // namespace

class TstReconnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString started = m_cluster.start();
        if (!started.isEmpty()) {
            if (TestDatabase::postgresRequired())
                QFAIL(qPrintable(started));
            QSKIP(qPrintable(started));
        }
        // The test databases are made in this cluster, not in the shared one.
        qputenv("SHOPDESK_PG_HOST", "127.0.0.1");
        qputenv("SHOPDESK_PG_PORT", QByteArray::number(m_cluster.port()));
        qputenv("SHOPDESK_PG_USER", "postgres");
    }
    void cleanupTestCase() { m_cluster.stop(); }

    // The server restarts under an open sale screen: the first action after it reports the lost
    // connection once in plain words, the bill stays, and the next action carries on on a
    // reopened connection; the bill is paid and stored once.
    void saleSurvivesARestart_data()
    {
        QTest::addColumn<bool>("payFirst");
        QTest::addColumn<bool>("scanAgain"); // the refused code is scanned again, not retried
        QTest::newRow("scan after the restart, Enter retries") << false << false;
        QTest::newRow("scan after the restart, scanned again") << false << true;
        QTest::newRow("pay after the restart") << true << false;
    }
    void saleSurvivesARestart()
    {
        QFETCH(bool, payFirst);
        QFETCH(bool, scanAgain);
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "Tea", 4));
        QVERIFY(t.writeFile("Option.ini", "[SeleteOPtion]\r\nPrint=1\r\n"));
        ScriptedUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        form.show();
        const auto type = [&](const QString &text) {
            QTest::keyClicks(form.entryEdit(), text);
            QTest::keyClick(form.entryEdit(), Qt::Key_Return);
        };
        const auto pay = [&] {
            ui.modalHandlers << [](QDialog &dialog) {
                auto &tender = static_cast<TSqForm &>(dialog);
                tender.tenderedEdit()->setText("20");
                tender.confirm();
                return tender.result();
            };
            QTest::keyClick(form.entryEdit(), Qt::Key_F10);
        };
        type("1");
        QCOMPARE(form.billModel()->rowCount(), 1);

        QVERIFY2(m_cluster.restart().isEmpty(), "the cluster did not restart");
        const QString lost =
            QStringLiteral("The connection to the database was lost; trying again.");
        if (payFirst)
            pay();
        else
            type("1");
        QCOMPARE(ui.messages(), QStringList({lost}));
        QCOMPARE(form.billModel()->rowCount(), 1);

        if (payFirst) {
            type("1");
        } else {
            // The refused code stays in the box, selected: Enter tries it again, and a new scan
            // replaces it rather than running on from it.
            QCOMPARE(form.entryEdit()->text(), QStringLiteral("1"));
            QCOMPARE(form.entryEdit()->selectedText(), QStringLiteral("1"));
            if (scanAgain) {
                QTest::keyClicks(form.entryEdit(), "1");
                QCOMPARE(form.entryEdit()->text(), QStringLiteral("1"));
            }
            QTest::keyClick(form.entryEdit(), Qt::Key_Return);
        }
        QCOMPARE(form.billModel()->rowCount(), 2);
        pay();
        QCOMPARE(ui.messages(), QStringList({lost}));
        QCOMPARE(form.billModel()->rowCount(), 0);
        QCOMPARE(storedRows(t.db()), 2);
        QCOMPARE(storedRows(t.db(), "SaleSeries = 'SA0100001'"), 2);
    }

    // The server goes down in the middle of the commit and stays down for the first payment and
    // for the cashier's second try: the sale screen says the outcome is not known, keeps the bill
    // as it was paid, and writes nothing. Back up, a third payment looks the sale up, finds it
    // missing, and stores the bill once.
    void serverDownForTheFirstPayment()
    {
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        QVERIFY_OK(addSaleItem(t.db(), "1", "Tea", 4));
        // Holds every commit that stores a sale line until the watcher has stopped the server.
        QVERIFY_OK(Sql::run(t.db(), "function",
                            "CREATE FUNCTION hold_commit() RETURNS trigger AS $$ BEGIN PERFORM "
                            "pg_sleep(60); RETURN NULL; END $$ LANGUAGE plpgsql"));
        QVERIFY_OK(Sql::run(t.db(), "trigger",
                            "CREATE CONSTRAINT TRIGGER hold_commit AFTER INSERT ON sale_table "
                            "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                            "hold_commit()"));
        QVERIFY(t.writeFile("Option.ini", "[SeleteOPtion]\r\nPrint=1\r\n"));
        ScriptedUi ui;
        Session session;
        session.LoginUser = QStringLiteral("1");
        TPosForm form(t.dm(), ui, session);
        form.show();
        const auto pay = [&] {
            ui.modalHandlers << [](QDialog &dialog) {
                auto &tender = static_cast<TSqForm &>(dialog);
                tender.tenderedEdit()->setText("20");
                tender.confirm();
                return tender.result();
            };
            QTest::keyClick(form.entryEdit(), Qt::Key_F10);
        };
        QTest::keyClicks(form.entryEdit(), "1");
        QTest::keyClick(form.entryEdit(), Qt::Key_Return);
        QCOMPARE(form.billModel()->rowCount(), 1);

        QProcess watcher;
        QVERIFY2(m_cluster.stopWhenACommitSleeps(watcher).isEmpty(), "no watcher");
        pay();
        QVERIFY(watcher.waitForFinished(60000));
        QCOMPARE(watcher.exitCode(), 0);
        const QString unknown = QStringLiteral(
            "The connection to the database was lost while sale SA0100001 was being saved, and "
            "whether it was stored is not known yet. Pay again once the database answers: the "
            "sale is looked up first and stored only if it is not there.");
        QCOMPARE(ui.messages(), QStringList({unknown}));
        QCOMPARE(form.billModel()->rowCount(), 1);

        // A scan would change what was paid: refused, the code stays in the box.
        QTest::keyClicks(form.entryEdit(), "1");
        QTest::keyClick(form.entryEdit(), Qt::Key_Return);
        const QString held = QStringLiteral("Whether sale SA0100001 was stored is not known yet. "
                                            "Pay again to look it up; the bill cannot be changed "
                                            "until then.");
        QCOMPARE(ui.messages(), QStringList({unknown, held}));
        QCOMPARE(form.entryEdit()->text(), QStringLiteral("1"));
        form.entryEdit()->clear();
        pay();
        QCOMPARE(ui.messages(), QStringList({unknown, held, unknown}));
        QCOMPARE(form.billModel()->rowCount(), 1);

        QVERIFY2(m_cluster.startAgain().isEmpty(), "the cluster did not start again");
        QVERIFY_OK(Sql::run(t.db(), "no hold", "DROP TRIGGER hold_commit ON sale_table"));
        QCOMPARE(storedRows(t.db()), 0);
        pay();
        QCOMPARE(ui.messages(), QStringList({unknown, held, unknown}));
        QCOMPARE(form.billModel()->rowCount(), 0);
        QCOMPARE(storedRows(t.db()), 1);
        QCOMPARE(storedRows(t.db(), "SaleSeries = 'SA0100001'"), 1);
    }

private:
    PrivateCluster m_cluster;
};

QTEST_MAIN(TstReconnect)
#include "tst_reconnect.moc"
