/*
 * Builds a fresh database for each test and connects a new TDM to it. For "sqlite" that is a
 * schema file inside a temporary program folder. For the PostgreSQL engines it is a copy of a
 * template database that is made once per test program and locale, on the cluster the environment
 * variables name. Templates are cached in function statics and dropped when the program exits;
 * each test database is dropped, forced, in the destructor. Failures are kept in m_error instead
 * of being thrown, and a missing cluster sets m_skipped unless CI requires PostgreSQL.
 */
#include "core/tests/support/testdb.h"

#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTest>

#include <cstdlib>

namespace {

// The one connection name every admin statement goes through; QSqlDatabase keys its connections by
// name, so each call reuses the same connection.
QString adminConnectionName()
{
    return QStringLiteral("testdb-admin");
}

// Example: a program "tst-alloption" with pid 4242 gives "sd_tst_alloption_4242". The names go
// unquoted into SQL, where a hyphen is not allowed, and PostgreSQL folds unquoted names to lower
// case. The pid keeps test programs that run at once apart.
QString baseName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QStringLiteral("sd_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
}

// Connects to the "postgres" database, because CREATE and DROP DATABASE cannot run inside the
// database they act on. `error` is written only on failure, so callers pass an empty string and
// test it afterwards. The connection is returned even when it did not open, and the timeout bounds
// the wait when the cluster is down.
QSqlDatabase adminConnection(QString *error)
{
    if (QSqlDatabase::contains(adminConnectionName()))
        return QSqlDatabase::database(adminConnectionName());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminConnectionName());
    db.setHostName(TestDatabase::postgresHost());
    db.setPort(TestDatabase::postgresPort());
    db.setUserName(TestDatabase::postgresUser());
    db.setDatabaseName(QStringLiteral("postgres"));
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db.open())
        *error = QStringLiteral("Cannot reach the test PostgreSQL cluster: %1")
                     .arg(db.lastError().text());
    return db;
}

// One template database per test program and locale holds the schema; each test copies it, which
// is much quicker than running the script again. The language-locale one is made the way a shop's
// server usually is, with an ICU "en-US" collation as the database default.
QString templateDatabase(bool languageLocale, QString *error)
{
    // Index 0 is the plain template and 1 is the ICU one. Once a name or an error is stored, every
    // later call returns it, so a template is built at most once per program and a failed build is
    // not tried again.
    static QString names[2];
    static QString templateErrors[2];
    QString &name = names[languageLocale ? 1 : 0];
    QString &templateError = templateErrors[languageLocale ? 1 : 0];
    if (!name.isEmpty() || !templateError.isEmpty()) {
        *error = templateError;
        return name;
    }
    QSqlDatabase admin = adminConnection(&templateError);
    if (!templateError.isEmpty()) {
        *error = templateError;
        return {};
    }
    // Dropped first in case an earlier run with the same pid left one behind.
    const QString wanted =
        baseName() + (languageLocale ? QStringLiteral("_icu_tpl") : QStringLiteral("_tpl"));
    (void)Sql::run(admin, "drop template",
                   QStringLiteral("DROP DATABASE IF EXISTS %1").arg(wanted));
    // The ICU provider makes en-US the default collation while the libc LOCALE stays 'C'. The
    // plain template gets no locale clause and so takes the cluster's defaults.
    const QString locale = languageLocale ? QStringLiteral(" LOCALE_PROVIDER icu ICU_LOCALE "
                                                           "'en-US' LOCALE 'C'")
                                          : QString();
    // Built from template0, which PostgreSQL requires when a new database sets its own encoding or
    // locale.
    if (auto made = Sql::run(admin, "create template",
                             QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING "
                                            "'UTF8'%2")
                                 .arg(wanted, locale));
        !made.ok()) {
        templateError = made.error();
        *error = templateError;
        return {};
    }
    {
        // A connection separate from the admin one. The inner block destroys the QSqlDatabase
        // handle before removeDatabase, so Qt does not find the connection still in use.
        const QString connection = QStringLiteral("testdb-template");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(TestDatabase::postgresHost());
            db.setPort(TestDatabase::postgresPort());
            db.setUserName(TestDatabase::postgresUser());
            db.setDatabaseName(wanted);
            if (!db.open())
                templateError = db.lastError().text();
            else if (auto applied = Schema::apply(db, Engine::Postgres); !applied)
                templateError = applied.error();
            // Closed before copies are made, because PostgreSQL refuses to copy a template that
            // has another session connected.
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    if (!templateError.isEmpty()) {
        *error = templateError;
        return {};
    }
    // The name is cached only after the schema applied, so a half-built template is never handed
    // out.
    name = wanted;
    // The handlers cannot capture, so each reads its own static slot. Those statics were
    // constructed before the handler was registered, so they are still alive when it runs at exit.
    if (languageLocale)
        std::atexit([] {
            QString ignored;
            QSqlDatabase cleanup = adminConnection(&ignored);
            if (cleanup.isOpen())
                (void)Sql::run(cleanup, "drop template",
                               QStringLiteral("DROP DATABASE IF EXISTS %1").arg(names[1]));
        });
    else
        std::atexit([] {
            QString ignored;
            QSqlDatabase cleanup = adminConnection(&ignored);
            if (cleanup.isOpen())
                (void)Sql::run(cleanup, "drop template",
                               QStringLiteral("DROP DATABASE IF EXISTS %1").arg(names[0]));
        });
    return name;
}

} // namespace

bool TestDatabase::postgresRequired()
{
    // Only the exact value "true" counts.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

bool TestDatabase::postgresAvailable()
{
    // Only the port decides; host and user fall back to defaults.
    return qEnvironmentVariableIsSet("SHOPDESK_PG_PORT");
}
QString TestDatabase::postgresHost()
{
    const QString host = qEnvironmentVariable("SHOPDESK_PG_HOST");
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}
int TestDatabase::postgresPort()
{
    // Gives 0 when the variable is unset or not a number.
    return qEnvironmentVariableIntValue("SHOPDESK_PG_PORT");
}
QString TestDatabase::postgresUser()
{
    const QString user = qEnvironmentVariable("SHOPDESK_PG_USER");
    return user.isEmpty() ? QStringLiteral("postgres") : user;
}

void TestDatabase::addLocaleEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &engine : engines())
        QTest::newRow(qPrintable(engine)) << engine;
    // The ICU row comes after the "sqlite" and "postgres" rows.
    QTest::newRow(qPrintable(languageLocaleEngine())) << languageLocaleEngine();
}

void TestDatabase::addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &engine : engines())
        QTest::newRow(qPrintable(engine)) << engine;
}

bool TestDatabase::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(folder() + name);
    // Succeeds only when every byte was written. `name` is relative, because folder() ends with
    // '/'.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool TestDatabase::writeDbIni(const QByteArray &extra) const
{
    // CRLF lines. For sqlite, DatabaseName and UserName stay empty and Local is "1". `extra` is
    // appended as it is, so it must end its own lines.
    return writeFile(QStringLiteral("db.ini"),
                     "[db]\r\nLocal=" + local().toLatin1() + "\r\nServerName=" +
                         m_dataSource.toLatin1() + "\r\nDatabaseName=" + m_databaseName.toLatin1() +
                         "\r\nUserName=" + m_userName.toLatin1() + "\r\n" + extra);
}

QString TestDatabase::folder() const
{
    return m_dir.path() + QLatin1Char('/');
}

TestDatabase::TestDatabase(const QString &engine) : m_engine(engine), m_dm(std::make_unique<TDM>())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("No temporary folder.");
        return;
    }
    // Ini files and logs go to the temporary folder and vanish with it; the destructor clears this
    // again.
    setProgramFolder(m_dir.path());
    // Kept equal to the secret.ini written below, so start-ups that read the file and the TDM set
    // here use the same key.
    m_dm->secrets.CipherKeyText = QStringLiteral("testkey");
    m_dm->secrets.AccessDbPassword = QStringLiteral("testaccesspassw");
    // The key the test's passwords are enciphered under, for start-ups that read it.
    if (!writeFile(SecretSettings::fileName(),
                   "[secret]\r\nCipherKeyText=testkey\r\nAccessDbPassword=testaccesspassw\r\n") ||
        !QFile::setPermissions(folder() + SecretSettings::fileName(),
                               QFile::ReadOwner | QFile::WriteOwner)) {
        m_error = QStringLiteral("Cannot write secret.ini.");
        return;
    }

    // The file lands at <folder>/DATA/Torvel.db and is connected with empty database and user
    // names.
    if (engine == QLatin1String("sqlite")) {
        QDir(m_dir.path()).mkpath(QStringLiteral("DATA"));
        m_dataSource = folder() + QStringLiteral("DATA/Torvel.db");
        if (auto made = Schema::createSqliteFile(m_dataSource); !made)
            m_error = made.error();
        if (!m_error.isEmpty())
            return;
        if (auto connected = m_dm->ConnectDatabase(m_dataSource, {}, local(), {}, {}); !connected)
            m_error = connected.error();
        return;
    }

    if (!postgresAvailable()) {
        m_error = QStringLiteral("No test PostgreSQL cluster (SHOPDESK_PG_PORT is not set); "
                                 "scripts/test starts one.");
        // Under CI this stays false, so REQUIRE_DB fails the test instead of skipping it.
        m_skipped = !postgresRequired();
        return;
    }
    QString error;
    const QString source = templateDatabase(engine == languageLocaleEngine(), &error);
    if (!error.isEmpty()) {
        m_error = error;
        return;
    }
    // Shared by every instance in the program: the second database made is "<base>_2".
    static int counter = 0;
    m_databaseName = QStringLiteral("%1_%2").arg(baseName()).arg(++counter);
    // The connection was already opened by templateDatabase and is reused here.
    QSqlDatabase admin = adminConnection(&error);
    (void)Sql::run(admin, "drop test database",
                   QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_databaseName));
    if (auto made =
            Sql::run(admin, "create test database",
                     QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_databaseName, source));
        !made.ok()) {
        m_error = made.error();
        return;
    }
    m_userName = postgresUser();
    m_dataSource = QStringLiteral("%1:%2").arg(postgresHost()).arg(postgresPort());
    if (auto connected =
            m_dm->ConnectDatabase(m_dataSource, m_databaseName, local(), {}, m_userName);
        !connected)
        m_error = connected.error();
}

TestDatabase::~TestDatabase()
{
    // The TDM goes first so its connections close. FORCE still drops the database if sessions
    // remain.
    m_dm.reset();
    if (!m_databaseName.isEmpty()) {
        QString error;
        QSqlDatabase admin = adminConnection(&error);
        if (admin.isOpen())
            (void)Sql::run(
                admin, "drop test database",
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName));
    }
    // Cleared so nothing later points at the deleted temporary folder.
    setProgramFolder({});
}
