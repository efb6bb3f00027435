// The setup tool: its "db.ini" reading and writing, and the server database it creates on the
// throwaway cluster, which Shopdesk's data module then opens.

#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/login.h"
#include "core/programfolder.h"
#include "core/startup.h"
#include "core/tdm.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "tools/setup/fernwick.h"
#include "tools/setup/ui/tfrmmain.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the open succeeded and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Owner read and write, nothing for anyone else.
bool isPrivate(const QString &path)
{
    // Any group or other bit set makes the file not private.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions permissions = QFile::permissions(path);
    // Both owner read and owner write must be set as well.
    return !(permissions & others) && (permissions & QFile::ReadOwner) &&
           (permissions & QFile::WriteOwner);
}

// The cluster's maintenance database, for looking at and dropping what the tests made.
class Cluster
{
public:
    // Connects to the test cluster's maintenance database under a fixed connection name, so only
    // one Cluster may exist at a time.
    Cluster()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kName);
        db.setHostName(TestDatabase::postgresHost());
        db.setPort(TestDatabase::postgresPort());
        db.setUserName(TestDatabase::postgresUser());
        db.setDatabaseName(QStringLiteral("postgres"));
        db.open();
    }
    // Drops every name newName handed out, whether or not the test created it. IF EXISTS makes
    // absent ones harmless, and quoting as the tool does matches odd names.
    ~Cluster()
    {
        for (const QString &name : std::as_const(m_made))
            (void)Sql::run(db(), "drop",
                           QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                               .arg(Fernwick::quotedIdentifier(name)));
        {
            // The handle is scoped so no copy remains when removeDatabase runs.
            QSqlDatabase connection = db();
            Sql::forgetStatements(connection);
            connection.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(kName, false); }
    bool exists(const QString &name) const
    {
        auto count = Sql::scalar(db(), "lookup",
                                 QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = "
                                                ":name"),
                                 {{":name", name}});
        // A failed query also reads as absent.
        return count.ok() && count.value().toInt() == 1;
    }
    // A database name nobody has used, dropped again at the end.
    QString newName(const QString &stem)
    {
        // Shared by every Cluster, so names keep rising across tests. With stem "sd_fw_", process
        // id 4242 and the first call, the name is "sd_fw_4242_1". The process id keeps parallel
        // runs apart.
        static int serial = 0;
        QString name = QStringLiteral("%1%2_%3")
                           .arg(stem)
                           .arg(QCoreApplication::applicationPid())
                           .arg(++serial);
        m_made << name;
        return name;
    }

private:
    static inline const QString kName = QStringLiteral("tst_fernwick-cluster");
    QStringList m_made;
};

// Local "0" makes server() true. ServerName is "host:port", and the password is left empty.
FernwickSettings serverSettings(const QString &database)
{
    FernwickSettings settings;
    settings.Local = QStringLiteral("0");
    settings.ServerName =
        QStringLiteral("%1:%2").arg(TestDatabase::postgresHost()).arg(TestDatabase::postgresPort());
    settings.DatabaseName = database;
    settings.UserName = TestDatabase::postgresUser();
    return settings;
}

} // namespace

// With no cluster the test is skipped, unless one is required, in which case it fails. The
// do/while lets the macro stand as one statement.
#define REQUIRE_CLUSTER()                                                                          \
    do {                                                                                           \
        if (!TestDatabase::postgresAvailable()) {                                                  \
            if (TestDatabase::postgresRequired())                                                  \
                QFAIL("No test PostgreSQL cluster (SHOPDESK_PG_PORT is not set).");                \
            QSKIP("No test PostgreSQL cluster; scripts/test starts one.");                         \
        }                                                                                          \
    } while (false)

class TstFernwick : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole test object; init clears its files before each test.
    QTemporaryDir m_folder;

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // Points every program file, db.ini and secret.ini among them, at the temporary folder.
        setProgramFolder(m_folder.path());
        QFile::remove(m_folder.filePath(QStringLiteral("db.ini")));
        QFile::remove(m_folder.filePath(QStringLiteral("secret.ini")));
    }
    // Runs after each test, so a test cannot leave the program folder redirected.
    void cleanup() { setProgramFolder({}); }

    // Without db.ini every key reads "1". The form then starts on the embedded choice with the
    // server fields disabled until the server button is chosen.
    void withoutDbIniEveryKeyIsOne()
    {
        const FernwickSettings settings = Fernwick::readSettings(QStringLiteral("key"));
        QCOMPARE(settings.Local, QStringLiteral("1"));
        QCOMPARE(settings.ServerName, QStringLiteral("1"));
        QCOMPARE(settings.DatabaseName, QStringLiteral("1"));
        QCOMPARE(settings.UserName, QStringLiteral("1"));
        QCOMPARE(settings.Password, QString());

        ScriptedUi ui;
        TfrmMain form(ui);
        form.loadSettings();
        QVERIFY(form.accessButton()->isChecked());
        QVERIFY(!form.serverEdit()->isEnabled());
        QCOMPARE(form.serverEdit()->text(), QStringLiteral("1"));
        QCOMPARE(form.passwordEdit()->text(), QString());
        form.serverButton()->setChecked(true);
        QVERIFY(form.serverEdit()->isEnabled() && form.passwordEdit()->isEnabled());
    }

    // OK on the embedded choice writes the file at once, without any server, and says so.
    void okOnTheEmbeddedChoiceWritesAtOnce()
    {
        ScriptedUi ui;
        TfrmMain form(ui);
        form.loadSettings();
        // The embedded choice contacts no server; the file holds exactly the section and Local,
        // with CRLF line ends.
        form.okButton()->click();
        QCOMPARE(ui.messages(), QStringList{Fernwick::settingOkText()});
        QCOMPARE(readFile(m_folder.filePath(QStringLiteral("db.ini"))),
                 QByteArray("[db]\r\nLocal=1\r\n"));
    }

    // The server choice stops at the server's error and leaves "db.ini" alone.
    void aFailedServerCheckWritesNothing()
    {
        ScriptedUi ui;
        TfrmMain form(ui);
        form.loadSettings();
        form.serverButton()->setChecked(true);
        // The server part of the address names port 1, which gives the master failure without the
        // cluster.
        form.serverEdit()->setText(QStringLiteral("127.0.0.1:1"));
        form.databaseEdit()->setText(QStringLiteral("pos"));
        form.okButton()->click();
        // Only the master failure is shown: no success text follows it.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY(ui.messages().value(0).startsWith(Fernwick::masterFailedText()));
        QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("db.ini"))));
        // The failure comes before any create, so the creating notice was never shown.
        QVERIFY(form.creatingLabel()->isHidden());
    }

    // A damaged password is typed again in the tool instead of stopping it.
    void aPasswordThatIsNotHexReadsEmpty()
    {
        // The password is not a valid enciphered text, so reading must yield an empty password
        // with the other keys intact.
        QVERIFY(writeFile(m_folder.filePath("db.ini"),
                          "[db]\r\nLocal=0\r\nServerName=shop:5433\r\nDatabaseName=pos\r\n"
                          "UserName=clerk\r\nPassword=XYZ-not-hex\r\n"));
        const FernwickSettings settings = Fernwick::readSettings(QStringLiteral("key"));
        QVERIFY(settings.server());
        QCOMPARE(settings.ServerName, QStringLiteral("shop:5433"));
        QCOMPARE(settings.UserName, QStringLiteral("clerk"));
        QCOMPARE(settings.Password, QString());
    }

    void serverSettingsAreWrittenEncipheredAndPrivate()
    {
        FernwickSettings settings = serverSettings(QStringLiteral("pos"));
        settings.Password = QStringLiteral("s3cret");
        QVERIFY_OK(Fernwick::writeSettings(settings, QStringLiteral("key")));
        const QString path = m_folder.filePath(QStringLiteral("db.ini"));
        QVERIFY(isPrivate(path));
        const QByteArray text = readFile(path);
        QVERIFY(!text.contains("s3cret"));
        // This match holds only because EncryptString gives the same text for the same password
        // and key.
        QVERIFY(text.contains("Password=" + EncryptString("s3cret", "key").value().toLatin1()));
        const FernwickSettings back = Fernwick::readSettings(QStringLiteral("key"));
        QCOMPARE(back.Local, QStringLiteral("0"));
        QCOMPARE(back.DatabaseName, QStringLiteral("pos"));
        QCOMPARE(back.Password, QStringLiteral("s3cret"));
    }

    void theEmbeddedChoiceWritesLocalOnly()
    {
        const QString path = m_folder.filePath(QStringLiteral("db.ini"));
        // Existing server keys must survive unchanged when the embedded choice is written.
        QVERIFY(writeFile(path, "[db]\r\nLocal=0\r\nServerName=shop\r\nPassword=\r\n"));
        FernwickSettings settings;
        settings.Local = QStringLiteral("1");
        settings.ServerName = QStringLiteral("other");
        settings.Password = QStringLiteral("typed");
        QVERIFY_OK(Fernwick::writeSettings(settings, QStringLiteral("key")));
        QCOMPARE(readFile(path), QByteArray("[db]\r\nLocal=1\r\nServerName=shop\r\nPassword=\r\n"));
        QVERIFY(isPrivate(path));
    }

    void unusableNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // Each row breaks one rule of nameRefusal: empty, blank, 64 bytes against the limit of 63,
        // and a control character.
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("   ");
        QTest::newRow("too long") << QString(64, u'a');
        QTest::newRow("line break") << QStringLiteral("shop\nx");
    }
    void unusableNamesAreRefused()
    {
        QFETCH(QString, name);
        QVERIFY(!Fernwick::nameRefusal(name).isEmpty());
        // Needs no cluster: prepareServer returns the refusal itself before connecting.
        const Fernwick::ServerOutcome outcome = Fernwick::prepareServer(serverSettings(name));
        QCOMPARE(outcome.error, Fernwick::nameRefusal(name));
    }

    void createsADatabaseShopdeskOpens_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << QStringLiteral("sd_fw_");
        // Quote, apostrophe, blank and semicolon prove that the quoted identifier creates and
        // later drops exactly this name.
        QTest::newRow("quote and blank") << QStringLiteral("sd fw \"q'; DROP ");
    }
    void createsADatabaseShopdeskOpens()
    {
        REQUIRE_CLUSTER();
        QFETCH(QString, stem);
        Cluster cluster;
        const QString name = cluster.newName(stem);
        // init removed secret.ini, so this call makes a new key.
        auto key = Fernwick::cipherKeyText();
        QVERIFY_OK(key);
        const FernwickSettings settings = serverSettings(name);
        QList<bool> shown;
        const Fernwick::ServerOutcome outcome =
            Fernwick::prepareServer(settings, [&](bool creating) { shown << creating; });
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QVERIFY(outcome.created);
        QCOMPARE(outcome.notices, QStringList{Fernwick::createdText()});
        QCOMPARE(shown, QList<bool>({true, false}));
        QVERIFY(cluster.exists(name));
        QVERIFY_OK(Fernwick::writeSettings(settings, key.value()));

        TDM dm;
        // Opens the installation through db.ini as written just above, as Shopdesk's data module
        // does.
        auto opened = OpenInstallation(dm);
        QVERIFY_OK(opened);
        QCOMPARE(dm.LocalFlag, QStringLiteral("0"));
        QCOMPARE(opened.value().DatabaseName, name);
        auto user = LoginCheck(dm.MainConn(), dm.secrets.CipherKeyText)
                        .login(QStringLiteral("1"), QString(), false);
        QVERIFY_OK(user);
        // The work on the database goes on through the data module.
        QVERIFY_OK(Sql::run(dm.MainConn(), "a user",
                            QStringLiteral("INSERT INTO worker_table (workername, UserName) VALUES "
                                           "('2', 'Clerk')")));
        dm.close();

        // A second run finds the database and leaves it as it is.
        const Fernwick::ServerOutcome again = Fernwick::prepareServer(settings);
        QVERIFY2(again.ok(), qPrintable(again.error));
        QVERIFY(!again.created);
        QCOMPARE(again.notices, QStringList{Fernwick::existsText(name)});
        // Reconnects after dm.close() to count the rows in the same database.
        QVERIFY_OK(dm.ConnectDatabase(settings.ServerName, name, "0", {}, settings.UserName));
        QCOMPARE(
            Sql::scalar(dm.MainConn(), "users", QStringLiteral("SELECT count(*) FROM worker_table"))
                .value()
                .toInt(),
            2);
    }

    void aFailingScriptLeavesNoDatabase()
    {
        REQUIRE_CLUSTER();
        Cluster cluster;
        const QString name = cluster.newName(QStringLiteral("sd_fw_fail_"));
        const Fernwick::ServerOutcome outcome =
            Fernwick::prepareServer(serverSettings(name), {}, [](const QSqlDatabase &db) -> Status {
                if (auto applied = Fernwick::applyServerSchema(db); !applied.ok())
                    return applied;
                return Status::from(Sql::run(
                    db, "the broken line", QStringLiteral("CREATE TABLE sale_table (x INTEGER)")));
            });
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.error.contains(QStringLiteral("sale_table")), qPrintable(outcome.error));
        // The error returns before created is set.
        QVERIFY(!outcome.created);
        // The drop in createDatabase removed the database the failing script left.
        QVERIFY(!cluster.exists(name));
    }

    void aServerThatDoesNotAnswerIsReported()
    {
        // Needs no cluster: the unreachable port fails at the maintenance connection, and
        // prepareServer writes no db.ini.
        FernwickSettings settings = serverSettings(QStringLiteral("pos"));
        settings.ServerName = QStringLiteral("127.0.0.1:1");
        const Fernwick::ServerOutcome outcome = Fernwick::prepareServer(settings);
        QVERIFY(outcome.error.startsWith(Fernwick::masterFailedText()));
        QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("db.ini"))));
    }
};

// Builds the application object and runs each private slot, with init and cleanup around every
// test.
QTEST_MAIN(TstFernwick)
#include "tst_fernwick.moc"
