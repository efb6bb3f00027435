#include "core/maintenance/backup.h"

#include "core/db/connectionsettings.h"
#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/descriptorio.h"
#include "core/heldnote.h"
#include "core/helpers.h"
#include "core/programfolder.h"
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
#include <QThread>
#include <QVersionNumber>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr SqlStatement kVacuumInto{"backup: vacuum into", "VACUUM INTO :file"};
constexpr SqlStatement kQuickCheck{"restore: quick check", "PRAGMA quick_check"};
constexpr SqlStatement kOurTable{"restore: our table", "SELECT count(*) FROM worker_table"};
constexpr SqlStatement kEndSessions{
    "restore: end other sessions",
    "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = :db AND pid "
    "<> pg_backend_pid()"};

// Names the database and the server it runs on: the database's oid and the cluster's system
// identifier tell apart databases of one name on two servers, and two names on one.
constexpr SqlStatement kIdentity{
    "backup: database identity",
    "SELECT current_database() || '/' || d.oid || '/' || s.system_identifier FROM pg_database "
    "d, pg_control_system() s WHERE d.datname = current_database()"};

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
    // Nor does anything of the user's environment add to or replace what the connection string
    // says: these would send the tool elsewhere.
    for (const char *name : {"PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGUSER", "PGSERVICE",
                             "PGSERVICEFILE", "PGOPTIONS", "PGPASSWORD"})
        environment.remove(QString::fromLatin1(name));
    if (!password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), password);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // The tool ends with the program: a pg_restore or pg_dump left running after the program was
    // killed would go on changing the database, or a backup, that nobody watches any more.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
    });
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

// A libpq connection value in single quotes, so that blanks, quotes, backslashes and "=" in it
// stay part of the value.
QString quotedValue(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString DatabaseBackup::connectionString(const ConnectionSettings &db)
{
    // Given as a whole connection string, every value quoted: a database name that itself reads
    // like a connection string ("dbname=other") stays only a name, and nothing of it can add
    // or replace a setting of the connection.
    QStringList parts{QStringLiteral("dbname=") + quotedValue(db.databaseName)};
    if (!db.hostName.isEmpty())
        parts << QStringLiteral("host=") + quotedValue(db.hostName);
    if (db.port > 0)
        parts << QStringLiteral("port=") + quotedValue(QString::number(db.port));
    if (!db.userName.isEmpty())
        parts << QStringLiteral("user=") + quotedValue(db.userName);
    parts << QStringLiteral("connect_timeout='10'");
    return parts.join(QLatin1Char(' '));
}

QString DatabaseBackup::plainFileName(const QString &name)
{
    QString plain;
    for (const QChar c : name) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        plain += safe ? c : QLatin1Char('_');
    }
    // No hidden file, no "." or "..".
    while (plain.startsWith(QLatin1Char('.')))
        plain.remove(0, 1);
    if (plain.isEmpty())
        plain = QStringLiteral("database");
    return plain.left(100);
}

namespace {

// How pg_dump, pg_restore and psql reach the database of the connection; never a password
// prompt.
QStringList connectionArguments(const ConnectionSettings &db)
{
    return {QStringLiteral("-w"), QStringLiteral("-d"), DatabaseBackup::connectionString(db)};
}

// The copy is a database of this program: SQLite can read it whole and worker_table is there.
Status checkOurFile(const QString &file)
{
    ConnectionSettings copy;
    copy.driver = Dialect(Engine::Sqlite).driverName();
    copy.databaseName = file;
    return copy.with(QStringLiteral("restore check %1").arg(quintptr(QThread::currentThreadId())),
                     [](const QSqlDatabase &db) -> Status {
                         const auto check = Sql::scalar(db, kQuickCheck);
                         if (!check.ok())
                             return fail(check);
                         if (check->toString() != QLatin1String("ok"))
                             return fail(check->toString());
                         const auto ours = Sql::scalar(db, kOurTable);
                         if (!ours.ok())
                             return fail(ours);
                         return {};
                     });
}

// Written straight to the descriptor: the file's own buffer would hide why a write failed (a
// full disk) behind a later flush that names no cause.
Status copyFile(const QString &from, QFile &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read: %2").arg(from, source.errorString()));
    const QString target = to.fileName();
    if (!to.flush())
        return fail(QStringLiteral("%1 cannot be written: %2").arg(target, to.errorString()));
    const int fd = to.handle();
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return fail(QStringLiteral("%1 cannot be read: %2").arg(from, source.errorString()));
        if (!writeAll(fd, chunk))
            return fail(QStringLiteral("%1 cannot be written: %2").arg(target, systemErrorText()));
    }
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("%1 cannot be written: %2").arg(target, systemErrorText()));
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

// Takes a new name as an empty file that only its owner can read: a backup holds every password's
// enciphered form, so no other user may open it, not even before its first byte is written.
Status reserveFile(const QString &name)
{
    if (QFileInfo(name).isSymLink())
        return fail(QStringLiteral("%1 is a symbolic link.").arg(name));
    QFile reserved(name);
    if (!reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(reserved.errorString());
    return {};
}

// The lock a restore holds on its incoming copy while it works, so that a start or another
// restore that clears what killed restores left passes over a copy still in use.
class CopyLock
{
public:
    explicit CopyLock(const QString &file)
        : m_fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            release();
    }
    ~CopyLock() { release(); }
    CopyLock(const CopyLock &) = delete;
    CopyLock &operator=(const CopyLock &) = delete;
    bool held() const { return m_fd >= 0; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Stands in the program folder while a restore runs, locked by it, and holds the start of the
// restore's log line: a start that finds it there unlocked knows the restore never ended.
const QString kRunningRestore = QStringLiteral(".restore-running");

const QString kIncomingPrefix = QStringLiteral("restore-");
const QString kIncomingSuffix = QStringLiteral(".db");

// A backup being written: hidden, and never a name a restore's file dialog offers.
const QString kPartialPrefix = QStringLiteral(".bk-partial-");
const QString kPartialSuffix = QStringLiteral(".tmp");
const std::array<QString, 3> kJournalSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                                 QStringLiteral("-shm")};

void removeWithJournals(const QString &file)
{
    for (const QString &suffix : kJournalSuffixes)
        QFile::remove(file + suffix);
    QFile::remove(file);
}

// Removes the files `prefix`*`suffix` of `folder` that no running job holds (a killed backup's
// or restore's), with their journals, and the journals of such a file that is gone already.
void removeUnheld(const QString &folderPath, const QString &prefix, const QString &suffix,
                  QDir::Filters filters)
{
    const QDir folder(folderPath);
    const QStringList names = folder.entryList({prefix + QLatin1Char('*')}, filters);
    for (const QString &name : names) {
        if (!name.endsWith(suffix))
            continue;
        const QString file = folder.filePath(name);
        CopyLock lock(file);
        if (!lock.held())
            continue; // a job is still working on it
        removeWithJournals(file);
    }
    for (const QString &name : names) {
        for (const QString &journal : kJournalSuffixes) {
            if (name.endsWith(suffix + journal) &&
                !QFileInfo::exists(folder.filePath(name.chopped(journal.size()))))
                QFile::remove(folder.filePath(name));
        }
    }
}

// Gives the whole file `from` the name `to` as well, unless a file has that name already: false
// when the name is taken.
Result<bool> publish(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::link(source.constData(), target.constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return fail(systemErrorText());
    // A file system without hard links.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno == EEXIST)
        return false;
    return fail(systemErrorText());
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

QString RestoreOutcome::cause() const
{
    return error.trimmed().isEmpty() ? QString() : BackupTexts::restoreCause(error);
}

QString RestoreOutcome::failureNote(const QString &file) const
{
    if (notOurs)
        return BackupTexts::notOurDatabase(file);
    if (previousInPlace)
        return BackupTexts::previousInPlace();
    return BackupTexts::previousKeptAt(kept);
}

DatabaseBackup::DatabaseBackup(TDM &dm)
    : m_dm(dm), m_owner(std::make_unique<QObject>()),
      m_pgDump(postgresProgram(QStringLiteral("pg_dump"))),
      m_pgRestore(postgresProgram(QStringLiteral("pg_restore"))),
      m_psql(postgresProgram(QStringLiteral("psql")))
{}

DatabaseBackup::~DatabaseBackup() = default;

Status DatabaseBackup::onOwner(const std::function<Status()> &work) const
{
    if (QThread::currentThread() == m_owner->thread())
        return work();
    Status result;
    QMetaObject::invokeMethod(
        m_owner.get(), [&result, &work] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

void DatabaseBackup::progress(const QString &line) const
{
    if (m_progress)
        m_progress(line);
}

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
        QString program = installed.filePath(version + QStringLiteral("/bin/") + name);
        if (QFileInfo(program).isExecutable())
            return program;
    }
    return QStandardPaths::findExecutable(name);
}

void DatabaseBackup::setPostgresPrograms(const QString &dump, const QString &restore,
                                         const QString &psql)
{
    m_pgDump = dump;
    m_pgRestore = restore;
    m_psql = psql;
}

Result<QString> DatabaseBackup::backup(const QString &folder, const QDate &day)
{
    ConnectionSettings settings;
    Status ready = onOwner([this, &settings] {
        const QSqlDatabase db = m_dm.MainConn();
        if (Transaction::depth(db) > 0)
            return Status(fail(QStringLiteral("a transaction is open on the database")));
        settings = ConnectionSettings::of(db);
        return settings.isSqlite() ? Status() : checkToolReaches(db);
    });
    if (!ready.ok()) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(ready.error()));
        return fail(ready.kind() == ErrorKind::ConnectionLost
                        ? BackupTexts::serverUnreachable()
                        : BackupTexts::notMade(ready.error()));
    }
    // A fresh installation has no backup folder yet.
    if (!QDir().mkpath(folder))
        return fail(BackupTexts::folderUnwritable(
            folder, QStringLiteral("the folder does not exist and cannot be made")));
    removeStaleBackups(folder);
    // The backup is written under a name of its own and given its name only once it is whole,
    // so a backup killed midway never leaves a broken file under a backup's name.
    QString partial;
    std::optional<CopyLock> inUse;
    {
        QTemporaryFile reserved(
            QDir(folder).filePath(kPartialPrefix + QStringLiteral("XXXXXX") + kPartialSuffix));
        if (!reserved.open())
            return fail(BackupTexts::folderUnwritable(folder, reserved.errorString()));
        partial = reserved.fileName();
        inUse.emplace(partial);
        reserved.setAutoRemove(false);
    }
    struct PartialGoes
    {
        QString file;
        ~PartialGoes() { removeWithJournals(file); }
    } partialGoes{partial};

    Status written;
    if (settings.isSqlite()) {
        // On a connection of its own, so the work can run on any thread; VACUUM INTO reads one
        // snapshot, whatever other connections write meanwhile. It wants a file that does not
        // exist or is empty, as the reserved one is.
        written =
            settings.with(QStringLiteral("backup %1").arg(quintptr(QThread::currentThreadId())),
                          [&partial](const QSqlDatabase &db) {
                              return Status::from(Sql::exec(db, kVacuumInto, {{":file", partial}}));
                          });
    } else {
        written = dumpServer(settings, partial);
    }
    if (!written.ok()) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(written.error()));
        return fail(BackupTexts::folderUnwritable(folder, written.error()));
    }
    QString reason;
    for (const QString &candidate : candidateNames(folder, day)) {
        // A second name that fails when the name is taken: no backup ever replaces another, also
        // when two are published at once.
        if (QFileInfo(candidate).isSymLink())
            continue;
        const auto published = publish(partial, candidate);
        if (published.ok() && published.value())
            return candidate;
        if (!published.ok() && reason.isEmpty())
            reason = published.error();
    }
    if (reason.isEmpty())
        reason = QStringLiteral("every backup name of the day is taken");
    return fail(BackupTexts::folderUnwritable(folder, reason));
}

void DatabaseBackup::removeStaleBackups(const QString &backupFolder)
{
    removeUnheld(backupFolder, kPartialPrefix, kPartialSuffix,
                 QDir::Files | QDir::Hidden | QDir::System);
}

Status DatabaseBackup::checkToolReaches(const QSqlDatabase &db) const
{
    const auto ours = Sql::scalar(db, kIdentity);
    if (!ours.ok())
        return fail(ours);
    QByteArray output;
    QStringList arguments{QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"),
                          QStringLiteral("-q"), QStringLiteral("-c"), kIdentity.statement()};
    arguments += connectionArguments(ConnectionSettings::of(db));
    if (auto probed = runProgram(m_psql, arguments, db.password(), &output); !probed.ok())
        return probed;
    const QString reached = QString::fromUtf8(output).trimmed();
    if (reached != ours->toString())
        return fail(QStringLiteral("the PostgreSQL programs reach the database %1, not %2, "
                                   "which this program works on")
                        .arg(reached, ours->toString()));
    return {};
}

void DatabaseBackup::removeStaleRestoreCopies(const QString &dataFolder)
{
    removeUnheld(dataFolder, kIncomingPrefix, kIncomingSuffix, QDir::Files | QDir::Hidden);
}

QString DatabaseBackup::restoreLogStart(const QDateTime &now, const QString &loginUser) const
{
    return QStringLiteral("datetime:") +
           now.toString(m_dm.ShortDateFmt + QStringLiteral(" hh:mm:ss")) + QStringLiteral(",ID:") +
           loginUser + QStringLiteral(",RESTORE DATABASE. ");
}

QString DatabaseBackup::restoreLogLine(const QDateTime &now, const QString &loginUser,
                                       const RestoreOutcome &outcome) const
{
    return restoreLogStart(now, loginUser) +
           (outcome.ok ? BackupTexts::restoreOk() : BackupTexts::restoreMiss());
}

void DatabaseBackup::logUnfinishedRestore()
{
    HeldNote::clearAbandoned(programFolder() + kRunningRestore, [](const QByteArray &text) {
        const QString start = QString::fromUtf8(text.left(4096)).trimmed() + QLatin1Char(' ');
        if (auto logged =
                AppendLog(QStringLiteral("SysLog.txt"), start + BackupTexts::restoreUnfinished());
            !logged.ok()) {
            qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(logged.error()));
            return false; // told at the next start, then
        }
        return true;
    });
}

RestoreOutcome DatabaseBackup::restore(const QString &file, const QString &loginUser,
                                       const QString &keepFolder)
{
    RestoreOutcome outcome;
    ConnectionSettings settings;
    const Status ready = onOwner([this, &settings] {
        const QSqlDatabase db = m_dm.MainConn();
        settings = ConnectionSettings::of(db);
        if (Transaction::depth(db) > 0)
            return Status(fail(QStringLiteral("A transaction is open on the database.")));
        return Status();
    });
    // Removed once the outcome is logged; a restore killed before that is logged at the next start.
    HeldNote running;
    if (ready.ok()) {
        running = HeldNote(programFolder() + kRunningRestore,
                           restoreLogStart(QDateTime::currentDateTime(), loginUser).toUtf8());
        if (!running.held())
            qWarning("%s:%d: the mark of the running restore could not be written: %s", __FILE__,
                     __LINE__, qPrintable(running.errorString()));
    }
    if (!ready.ok()) {
        outcome.previousInPlace = true;
        outcome.error = ready.error();
    } else if (settings.isSqlite()) {
        outcome = restoreFile(settings, QFileInfo(file).absoluteFilePath());
    } else {
        outcome = restoreServer(settings, QFileInfo(file).absoluteFilePath(), keepFolder);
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

RestoreOutcome DatabaseBackup::restoreFile(const ConnectionSettings &settings, const QString &file)
{
    RestoreOutcome outcome;
    outcome.previousInPlace = true;
    const QString live = QFileInfo(settings.databaseName).absoluteFilePath();
    const QString folder = QFileInfo(live).absolutePath();

    // What a restore killed midway left there goes first.
    removeStaleRestoreCopies(folder);
    // The copy that goes in is made and checked first, beside the database so that the last
    // step is one rename on one file system. It becomes the live database, and closing any
    // descriptor of a file drops the locks that SQLite's connection holds on it: a QTemporaryFile
    // keeps its descriptor until the object goes (its close() only seeks), so it goes here.
    QString incoming;
    std::optional<CopyLock> inUse;
    {
        QTemporaryFile copy(folder + QLatin1Char('/') + kIncomingPrefix + QStringLiteral("XXXXXX") +
                            kIncomingSuffix);
        if (!copy.open()) {
            outcome.error = QStringLiteral("No copy of the backup can be made in %1: %2")
                                .arg(folder, copy.errorString());
            return outcome;
        }
        incoming = copy.fileName();
        inUse.emplace(incoming);
        if (auto copied = copyFile(file, copy); !copied.ok()) {
            outcome.error = copied.error();
            return outcome;
        }
        copy.setAutoRemove(false);
    }
    // Until it is put in place the copy and whatever the check's connection left beside it go
    // when the restore ends.
    struct CopyGoes
    {
        QString copy;
        bool keep = false;
        ~CopyGoes()
        {
            for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(copy + suffix);
            if (!keep)
                QFile::remove(copy);
        }
    } copyGoes{incoming};
    if (auto ours = checkOurFile(incoming); !ours.ok()) {
        outcome.notOurs = true;
        outcome.error = ours.error();
        return outcome;
    }
    const auto reopenAfter = [this, &outcome](const Status &failed) {
        outcome.error = failed.error();
        if (auto reopened = reopenMain(); !reopened.ok()) {
            outcome.previousInPlace = false;
            outcome.error += QLatin1Char(' ') + reopened.error();
        }
        return outcome;
    };
    if (auto s = step(QStringLiteral("checked")); !s.ok())
        return reopenAfter(s);
    progress(BackupTexts::fileChecked());

    closeMain();
    // The last connection to close folds the journal back into the file and removes it; a
    // journal left means another program still has the database open.
    if (QFileInfo::exists(live + QStringLiteral("-wal")))
        return reopenAfter(fail(BackupTexts::databaseInUse()));
    if (auto s = step(QStringLiteral("closed")); !s.ok())
        return reopenAfter(s);

    outcome.kept = unusedName(live + QLatin1Char('.') + stamp(QDateTime::currentDateTime()), {});
    if (auto kept = keepBeside(live, outcome.kept); !kept.ok()) {
        outcome.kept.clear();
        return reopenAfter(kept);
    }
    if (auto s = step(QStringLiteral("kept")); !s.ok())
        return reopenAfter(s);
    progress(BackupTexts::previousKept(outcome.kept));

    // The lock's descriptor must be closed before the copy becomes the live file: closing any
    // descriptor of a file drops the SQLite connection's locks on it.
    inUse.reset();
    if (auto replaced = replaceWith(incoming, live); !replaced.ok())
        return reopenAfter(replaced);
    copyGoes.keep = true;

    const Status opened = openReplaced();
    if (opened.ok()) {
        outcome.ok = true;
        outcome.previousInPlace = false;
        return outcome;
    }
    outcome.error = opened.error();
    // Back to the previous file, by the same one-rename swap.
    closeMain();
    const QString back = unusedName(live + QStringLiteral(".putback"), {});
    Status putBack = keepBeside(outcome.kept, back);
    if (putBack.ok())
        putBack = replaceWith(back, live);
    if (putBack.ok())
        putBack = reopenMain();
    if (!putBack.ok()) {
        QFile::remove(back);
        outcome.previousInPlace = false;
        outcome.error += QLatin1Char(' ') + putBack.error();
    }
    return outcome;
}

void DatabaseBackup::closeMain() const
{
    // Closing gives no failure: onOwner() only carries the work to the connection's thread.
    (void)onOwner([this] {
        m_dm.closeConnection();
        return Status();
    });
}

Status DatabaseBackup::reopenMain() const
{
    return onOwner([this] { return m_dm.reopen(); });
}

Status DatabaseBackup::openReplaced()
{
    Status failed = step(QStringLiteral("replaced"));
    if (failed.ok())
        failed = reopenMain();
    if (failed.ok())
        failed = step(QStringLiteral("reopened"));
    return failed;
}

Status DatabaseBackup::dumpServer(const ConnectionSettings &settings, const QString &file) const
{
    QStringList arguments{QStringLiteral("-Fc"), QStringLiteral("-f"), file};
    arguments += connectionArguments(settings);
    return runProgram(m_pgDump, arguments, settings.password);
}

Status DatabaseBackup::restoreServerFrom(const ConnectionSettings &settings,
                                         const QString &file) const
{
    // The other sessions would hold the tables that the restore drops; it is run from the
    // maintenance database, where ending them does not end this one.
    ConnectionSettings maintenance = settings;
    maintenance.databaseName = QStringLiteral("postgres");
    maintenance.connectOptions = QStringLiteral("connect_timeout=5");
    Status ended = maintenance.with(
        QStringLiteral("restore maintenance %1").arg(quintptr(QThread::currentThreadId())),
        [&settings](const QSqlDatabase &db) {
            return Status::from(Sql::scalar(db, kEndSessions, {{":db", settings.databaseName}}));
        });
    if (!ended.ok())
        return ended;
    // One transaction: a restore that fails or is killed midway leaves the database as it was.
    QStringList arguments{QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                          QStringLiteral("--single-transaction"), QStringLiteral("--no-owner")};
    arguments += connectionArguments(settings);
    arguments << file;
    return runProgram(m_pgRestore, arguments, settings.password);
}

Status DatabaseBackup::putBackServer(const ConnectionSettings &settings, const QString &kept)
{
    closeMain();
    Status putBack = restoreServerFrom(settings, kept);
    if (putBack.ok())
        putBack = reopenMain();
    return putBack;
}

RestoreOutcome DatabaseBackup::restoreServer(const ConnectionSettings &settings,
                                             const QString &file, const QString &keepFolder)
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
    progress(BackupTexts::fileChecked());

    // Before anything is touched: the programs reach this very database, not one whose name
    // merely reads alike.
    if (auto reached = onOwner([this] { return checkToolReaches(m_dm.MainConn()); });
        !reached.ok()) {
        outcome.error = reached.error();
        return outcome;
    }
    outcome.kept = unusedName(QDir(keepFolder)
                                  .filePath(plainFileName(settings.databaseName) +
                                            QLatin1Char('-') + stamp(QDateTime::currentDateTime())),
                              QStringLiteral(".bck"));
    Status kept = reserveFile(outcome.kept);
    if (kept.ok())
        kept = dumpServer(settings, outcome.kept);
    if (!kept.ok()) {
        outcome.error = QStringLiteral("The current database could not be kept as %1: %2")
                            .arg(outcome.kept, kept.error());
        QFile::remove(outcome.kept);
        outcome.kept.clear();
        return outcome;
    }
    if (auto s = step(QStringLiteral("kept")); !s.ok()) {
        outcome.error = s.error();
        return outcome;
    }
    progress(BackupTexts::previousKept(outcome.kept));

    closeMain();
    Status failed = step(QStringLiteral("closed"));
    if (failed.ok())
        failed = restoreServerFrom(settings, file);
    if (failed.ok())
        failed = openReplaced();
    if (failed.ok()) {
        outcome.ok = true;
        outcome.previousInPlace = false;
        return outcome;
    }
    outcome.error = failed.error();
    // Also after a failed restore: one killed after its commit has replaced the data.
    if (auto putBack = putBackServer(settings, outcome.kept); !putBack.ok()) {
        outcome.previousInPlace = false;
        outcome.error += QLatin1Char(' ') + putBack.error();
    }
    return outcome;
}
