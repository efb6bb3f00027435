#include "core/maintenance/backup.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/helpers.h"
#include "core/tdm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVersionNumber>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kVacuumInto = QStringLiteral("VACUUM INTO :file");
const QString kQuickCheck = QStringLiteral("PRAGMA quick_check");
const QString kOurTable = QStringLiteral("SELECT count(*) FROM worker_table");
const QString kEndSessions = QStringLiteral(
    "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = :db AND pid "
    "<> pg_backend_pid()");

constexpr int kCandidates = 51;
// A dump or restore of a large database takes minutes; one that hangs is stopped at last.
constexpr int kProgramTimeoutMs = 60 * 60 * 1000;

QString stamp(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

// `stem` + `suffix`, or with "-1", "-2" ... before the suffix when a file already has that name.
QString unusedName(const QString &stem, const QString &suffix)
{
    QString name = stem + suffix;
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QStringLiteral("-%1").arg(n) + suffix;
    return name;
}

Status runProgram(const QString &program, const QStringList &arguments, const QString &password,
                  QByteArray *output = nullptr)
{
    if (program.isEmpty())
        return fail(QStringLiteral("The PostgreSQL programs pg_dump and pg_restore cannot be "
                                   "found."));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password never goes on a command line, where other users could read it.
    if (!password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), password);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return fail(
            QStringLiteral("%1 could not be started: %2").arg(program, process.errorString()));
    if (!process.waitForFinished(kProgramTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return fail(QStringLiteral("%1 did not finish in time.").arg(program));
    }
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("%1 failed (exit status %2): %3")
                        .arg(QFileInfo(program).fileName())
                        .arg(process.exitCode())
                        .arg(errors));
    if (output)
        *output = process.readAllStandardOutput();
    return {};
}

// How pg_dump and pg_restore reach the database of the connection; never a password prompt.
QStringList connectionArguments(const QSqlDatabase &db)
{
    QStringList arguments{QStringLiteral("-w")};
    if (!db.hostName().isEmpty())
        arguments << QStringLiteral("-h") << db.hostName();
    if (db.port() > 0)
        arguments << QStringLiteral("-p") << QString::number(db.port());
    if (!db.userName().isEmpty())
        arguments << QStringLiteral("-U") << db.userName();
    arguments << QStringLiteral("-d") << db.databaseName();
    return arguments;
}

// Opens a side connection, hands it to `work`, and removes it again.
Status withConnection(const QString &name, Engine engine,
                      const std::function<void(QSqlDatabase &)> &setUp,
                      const std::function<Status(const QSqlDatabase &)> &work)
{
    Status result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Dialect(engine).driverName(), name);
        setUp(db);
        if (!db.open())
            result = fail(db.lastError().text());
        else
            result = work(db);
        Sql::forgetStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The copy is a database of this program: SQLite can read it whole and worker_table is there.
Status checkOurFile(const QString &file)
{
    return withConnection(
        QStringLiteral("restore check"), Engine::Sqlite,
        [&file](QSqlDatabase &db) { db.setDatabaseName(file); },
        [](const QSqlDatabase &db) -> Status {
            const auto check = Sql::scalar(db, "restore: quick check", kQuickCheck);
            if (!check.ok())
                return fail(check.error());
            if (check->toString() != QLatin1String("ok"))
                return fail(check->toString());
            const auto ours = Sql::scalar(db, "restore: our table", kOurTable);
            if (!ours.ok())
                return fail(ours.error());
            return {};
        });
}

Status copyFile(const QString &from, QFile &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return fail(source.errorString());
        if (to.write(chunk) != chunk.size())
            return fail(to.errorString());
    }
    if (!to.flush() || ::fsync(to.handle()) != 0)
        return fail(to.errorString());
    return {};
}

// A second name for the same file (a hard link), or a copy where links cannot be made.
Status keepBeside(const QString &file, const QString &kept)
{
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0)
        return {};
    if (!QFile::copy(file, kept))
        return fail(
            QStringLiteral("The database file %1 could not be kept as %2.").arg(file, kept));
    return {};
}

// Replaces `target` with `source` in one step: the old or the new file is there at every moment.
Status replaceWith(const QString &source, const QString &target)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) !=
        0)
        return fail(QStringLiteral("%1 could not be put in place of %2.").arg(source, target));
    return {};
}

} // namespace

QString RestoreOutcome::failureNote(const QString &file) const
{
    if (notOurs)
        return BackupTexts::notOurDatabase(file);
    if (previousInPlace)
        return BackupTexts::previousInPlace();
    return BackupTexts::previousKeptAt(kept);
}

DatabaseBackup::DatabaseBackup(TDM &dm)
    : m_dm(dm), m_pgDump(postgresProgram(QStringLiteral("pg_dump"))),
      m_pgRestore(postgresProgram(QStringLiteral("pg_restore")))
{}

QStringList DatabaseBackup::candidateNames(const QString &folder, const QDate &day)
{
    const QString stem =
        QDir(folder).filePath(QStringLiteral("bk") + day.toString(QStringLiteral("yyyyMMdd")));
    QStringList names{stem + QStringLiteral(".bck")};
    for (int n = 0; n < kCandidates - 1; ++n)
        names.append(stem + QStringLiteral("_%1.bck").arg(n));
    return names;
}

QString DatabaseBackup::postgresProgram(const QString &name)
{
    const QString given = qEnvironmentVariable("SHOPDESK_PG_BIN");
    if (!given.isEmpty() && QFileInfo(QDir(given).filePath(name)).isExecutable())
        return QDir(given).filePath(name);
    QDir installed(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = installed.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString &version : versions) {
        const QString program = installed.filePath(version + QStringLiteral("/bin/") + name);
        if (QFileInfo(program).isExecutable())
            return program;
    }
    return QStandardPaths::findExecutable(name);
}

void DatabaseBackup::setPostgresPrograms(const QString &dump, const QString &restore)
{
    m_pgDump = dump;
    m_pgRestore = restore;
}

Result<QString> DatabaseBackup::backup(const QString &folder, const QDate &day)
{
    const QSqlDatabase db = m_dm.MainConn();
    if (Transaction::depth(db) > 0)
        return fail(BackupTexts::backupMiss());
    const bool sqlite = m_dm.dialect().isSqlite();
    for (const QString &candidate : candidateNames(folder, day)) {
        // Taking the name first (a new, empty file) means no backup ever replaces another, also
        // when two are taken at once.
        QFile reserved(candidate);
        if (QFileInfo(candidate).isSymLink() ||
            !reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        reserved.close();
        Status written;
        if (sqlite) {
            auto vacuumed =
                Sql::exec(db, "backup: vacuum into", kVacuumInto, {{":file", candidate}});
            written = Status::from(vacuumed);
        } else {
            written = dumpServer(candidate);
        }
        if (written.ok())
            return candidate;
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(written.error()));
        QFile::remove(candidate);
    }
    return fail(BackupTexts::backupMiss());
}

QString DatabaseBackup::restoreLogLine(const QDateTime &now, const QString &loginUser,
                                       const RestoreOutcome &outcome) const
{
    return QStringLiteral("datetime:") +
           now.toString(m_dm.ShortDateFmt + QStringLiteral(" hh:mm:ss")) + QStringLiteral(",ID:") +
           loginUser + QStringLiteral(",RESTORE DATABASE. ") +
           (outcome.ok ? BackupTexts::restoreOk() : BackupTexts::restoreMiss());
}

RestoreOutcome DatabaseBackup::restore(const QString &file, const QString &loginUser,
                                       const QString &keepFolder)
{
    RestoreOutcome outcome;
    if (Transaction::depth(m_dm.MainConn()) > 0) {
        outcome.previousInPlace = true;
        outcome.error = QStringLiteral("A transaction is open on the database.");
    } else if (m_dm.dialect().isSqlite()) {
        outcome = restoreFile(QFileInfo(file).absoluteFilePath());
    } else {
        outcome = restoreServer(QFileInfo(file).absoluteFilePath(), keepFolder);
    }
    if (!outcome.ok)
        qWarning("%s:%d: restore of %s failed: %s", __FILE__, __LINE__, qPrintable(file),
                 qPrintable(outcome.error));
    // Written once the outcome is known, so the log says what happened.
    const QString line = restoreLogLine(QDateTime::currentDateTime(), loginUser, outcome);
    if (auto logged = AppendLog(QStringLiteral("SysLog.txt"), line); !logged.ok())
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(logged.error()));
    return outcome;
}

RestoreOutcome DatabaseBackup::restoreFile(const QString &file)
{
    RestoreOutcome outcome;
    outcome.previousInPlace = true;
    const QString live = QFileInfo(m_dm.MainConn().databaseName()).absoluteFilePath();
    const QString folder = QFileInfo(live).absolutePath();

    // The copy that goes in is made and checked first, beside the database so that the last
    // step is one rename on one file system.
    QTemporaryFile incoming(folder + QStringLiteral("/restore-XXXXXX.db"));
    incoming.setAutoRemove(true);
    if (!incoming.open()) {
        outcome.error = incoming.errorString();
        return outcome;
    }
    if (auto copied = copyFile(file, incoming); !copied.ok()) {
        outcome.error = copied.error();
        return outcome;
    }
    incoming.close();
    if (auto ours = checkOurFile(incoming.fileName()); !ours.ok()) {
        outcome.notOurs = true;
        outcome.error = ours.error();
        return outcome;
    }
    const auto reopenAfter = [this, &outcome](const Status &failed) {
        outcome.error = failed.error();
        if (auto reopened = m_dm.reopen(); !reopened.ok()) {
            outcome.previousInPlace = false;
            outcome.error += QLatin1Char(' ') + reopened.error();
        }
        return outcome;
    };
    if (auto s = step(QStringLiteral("checked")); !s.ok())
        return reopenAfter(s);

    m_dm.closeConnection();
    // The last connection to close folds the journal back into the file and removes it; a
    // journal left means another program still has the database open.
    if (QFileInfo::exists(live + QStringLiteral("-wal")))
        return reopenAfter(fail(BackupTexts::restoreMissMemo()));
    if (auto s = step(QStringLiteral("closed")); !s.ok())
        return reopenAfter(s);

    outcome.kept = unusedName(live + QLatin1Char('.') + stamp(QDateTime::currentDateTime()), {});
    if (auto kept = keepBeside(live, outcome.kept); !kept.ok()) {
        outcome.kept.clear();
        return reopenAfter(kept);
    }
    if (auto s = step(QStringLiteral("kept")); !s.ok())
        return reopenAfter(s);

    if (auto replaced = replaceWith(incoming.fileName(), live); !replaced.ok())
        return reopenAfter(replaced);
    incoming.setAutoRemove(false);

    const Status opened = openReplaced();
    if (opened.ok()) {
        outcome.ok = true;
        outcome.previousInPlace = false;
        return outcome;
    }
    outcome.error = opened.error();
    // Back to the previous file, by the same one-rename swap.
    m_dm.closeConnection();
    const QString back = unusedName(live + QStringLiteral(".putback"), {});
    Status putBack = keepBeside(outcome.kept, back);
    if (putBack.ok())
        putBack = replaceWith(back, live);
    if (putBack.ok())
        putBack = m_dm.reopen();
    if (!putBack.ok()) {
        QFile::remove(back);
        outcome.previousInPlace = false;
        outcome.error += QLatin1Char(' ') + putBack.error();
    }
    return outcome;
}

Status DatabaseBackup::openReplaced()
{
    Status failed = step(QStringLiteral("replaced"));
    if (failed.ok())
        failed = m_dm.reopen();
    if (failed.ok())
        failed = step(QStringLiteral("reopened"));
    return failed;
}

Status DatabaseBackup::dumpServer(const QString &file) const
{
    QStringList arguments{QStringLiteral("-Fc"), QStringLiteral("-f"), file};
    arguments += connectionArguments(m_dm.MainConn());
    return runProgram(m_pgDump, arguments, m_dm.MainConn().password());
}

Status DatabaseBackup::restoreServerFrom(const QString &file) const
{
    const QSqlDatabase db = m_dm.MainConn();
    // The other sessions would hold the tables that the restore drops; it is run from the
    // maintenance database, where ending them does not end this one.
    Status ended = withConnection(
        QStringLiteral("restore maintenance"), Engine::Postgres,
        [&db](QSqlDatabase &maintenance) {
            maintenance.setHostName(db.hostName());
            maintenance.setPort(db.port());
            maintenance.setUserName(db.userName());
            maintenance.setPassword(db.password());
            maintenance.setDatabaseName(QStringLiteral("postgres"));
            maintenance.setConnectOptions(QStringLiteral("connect_timeout=5"));
        },
        [&db](const QSqlDatabase &maintenance) {
            return Status::from(Sql::scalar(maintenance, "restore: end other sessions",
                                            kEndSessions, {{":db", db.databaseName()}}));
        });
    if (!ended.ok())
        return ended;
    // One transaction: a restore that fails or is killed midway leaves the database as it was.
    QStringList arguments{QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                          QStringLiteral("--single-transaction"), QStringLiteral("--no-owner")};
    arguments += connectionArguments(db);
    arguments << file;
    return runProgram(m_pgRestore, arguments, db.password());
}

Status DatabaseBackup::putBackServer(const QString &kept)
{
    m_dm.closeConnection();
    Status putBack = restoreServerFrom(kept);
    if (putBack.ok())
        putBack = m_dm.reopen();
    return putBack;
}

RestoreOutcome DatabaseBackup::restoreServer(const QString &file, const QString &keepFolder)
{
    RestoreOutcome outcome;
    outcome.previousInPlace = true;
    QByteArray contents;
    if (auto listed = runProgram(m_pgRestore, {QStringLiteral("-l"), file}, {}, &contents);
        !listed.ok()) {
        outcome.notOurs = true;
        outcome.error = listed.error();
        return outcome;
    }
    static const QRegularExpression ourTable(QStringLiteral("\\bTABLE \\S+ worker_table\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!ourTable.match(QString::fromUtf8(contents)).hasMatch()) {
        outcome.notOurs = true;
        outcome.error = QStringLiteral("The archive holds no worker_table.");
        return outcome;
    }
    if (auto s = step(QStringLiteral("checked")); !s.ok()) {
        outcome.error = s.error();
        return outcome;
    }

    const QSqlDatabase db = m_dm.MainConn();
    outcome.kept = unusedName(
        QDir(keepFolder)
            .filePath(db.databaseName() + QLatin1Char('-') + stamp(QDateTime::currentDateTime())),
        QStringLiteral(".bck"));
    if (auto kept = dumpServer(outcome.kept); !kept.ok()) {
        QFile::remove(outcome.kept);
        outcome.kept.clear();
        outcome.error = kept.error();
        return outcome;
    }
    if (auto s = step(QStringLiteral("kept")); !s.ok()) {
        outcome.error = s.error();
        return outcome;
    }

    m_dm.closeConnection();
    Status failed = step(QStringLiteral("closed"));
    if (failed.ok())
        failed = restoreServerFrom(file);
    if (failed.ok())
        failed = openReplaced();
    if (failed.ok()) {
        outcome.ok = true;
        outcome.previousInPlace = false;
        return outcome;
    }
    outcome.error = failed.error();
    // Also after a failed restore: one killed after its commit has replaced the data.
    if (auto putBack = putBackServer(outcome.kept); !putBack.ok()) {
        outcome.previousInPlace = false;
        outcome.error += QLatin1Char(' ') + putBack.error();
    }
    return outcome;
}
