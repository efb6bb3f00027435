#pragma once

// Backup and restore of the program's database. The embedded file is copied with SQLite's
// VACUUM INTO, a consistent copy even while other connections write; a restore checks the
// chosen file, keeps the current file beside it under a time stamp and swaps the new one in with
// one rename, so the database file is whole at every moment. The server database goes through
// pg_dump -Fc and pg_restore in one transaction, after a dump of the current database is kept
// and the other sessions of the database are ended. Any failure once the work began puts the
// previous database back and reopens the connection.
//
// Made on the thread of the data module's connection; backup() and restore() may run on another
// thread (the window's worker), which then waits for that thread for every use of the
// connection. Never inside a transaction.

#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QSqlDatabase;
class TDM;
struct ConnectionSettings;

namespace BackupTexts {
inline QString backupOk()
{
    return QStringLiteral("backup ok!");
}
inline QString backupMiss()
{
    return QStringLiteral("backup miss!");
}
inline QString backupMissBox()
{
    return QStringLiteral("backup miss!,please a again");
}
// A reason that ends a sentence of ours: without its own full stop.
inline QString withoutFullStop(QString reason)
{
    reason = reason.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}
// What the window adds to "backup miss!,please a again": which folder, and why.
inline QString folderUnwritable(const QString &folder, const QString &reason)
{
    return QStringLiteral("The backup could not be written to the folder %1: %2.")
        .arg(folder, withoutFullStop(reason));
}
// The same when the database could not be read for the backup, the folder not being the cause.
inline QString serverUnreachable()
{
    return QStringLiteral("The backup could not be made: the database server could not be "
                          "reached.");
}
inline QString notMade(const QString &reason)
{
    return QStringLiteral("The backup could not be made: %1.").arg(withoutFullStop(reason));
}
inline QString fileChecked()
{
    return QStringLiteral("The backup file is a whole database of this program.");
}
inline QString previousKept(const QString &kept)
{
    return QStringLiteral("The current database is kept as %1.").arg(kept);
}
inline QString restoreOk()
{
    return QStringLiteral("Restore is ok");
}
inline QString restoreMiss()
{
    return QStringLiteral("Restore Miss");
}
inline QString restoreMissMemo()
{
    return QStringLiteral("Restore Miss,Database may be used");
}
inline QString restoreMissBox()
{
    return QStringLiteral("Restore Miss,please a again");
}
// Why a restore failed, between "Restore Miss,Database may be used" and what became of the
// database.
inline QString restoreCause(const QString &error)
{
    return QStringLiteral("The restore could not be done: %1.").arg(withoutFullStop(error));
}
inline QString databaseInUse()
{
    return QStringLiteral("another program still has the database open");
}
inline QString restoreUnfinished()
{
    return QStringLiteral("The restore did not end: the program stopped while it ran. Check that "
                          "the database holds what it should, and restore again if not.");
}
inline QString notOurDatabase(const QString &file)
{
    return QStringLiteral("The file %1 is not a database of this program. Nothing was changed.")
        .arg(file);
}
inline QString previousInPlace()
{
    return QStringLiteral("The previous database is in place again and open.");
}
inline QString previousKeptAt(const QString &kept)
{
    return QStringLiteral("The previous database could not be put back; a copy of it is kept "
                          "as %1.")
        .arg(kept);
}
} // namespace BackupTexts

struct RestoreOutcome
{
    bool ok = false;
    // A failure: whether the database in use is the previous one, open again. True also when
    // the failure came before anything was touched.
    bool previousInPlace = false;
    bool notOurs = false; // the chosen file is no database of this program
    QString kept;         // the copy of the previous database kept beside (file or dump)
    QString error;        // what failed, for the log and the memo

    // The sentence after the failure box: what became of the database.
    QString failureNote(const QString &file) const;
    // The sentence before it: why the restore failed; empty when nothing says.
    QString cause() const;
};

class DatabaseBackup
{
public:
    explicit DatabaseBackup(TDM &dm);
    ~DatabaseBackup();
    DatabaseBackup(const DatabaseBackup &) = delete;
    DatabaseBackup &operator=(const DatabaseBackup &) = delete;

    // "bk" + yyyymmdd + ".bck", then the same stem with "_0" to "_49", in the folder.
    static QStringList candidateNames(const QString &folder, const QDate &day);
    // Writes the database to the first candidate that no file has taken yet, making the folder
    // when it is missing; the file written, readable by its owner only. When every candidate
    // failed, the error says which folder and why (folderUnwritable()).
    Result<QString> backup(const QString &folder, const QDate &day);

    // Puts the backup file in place of the database and appends the restore line, with its
    // outcome, to "SysLog.txt". `keepFolder` receives the dump of the previous server database
    // (the embedded file's copy stays beside the database file).
    RestoreOutcome restore(const QString &file, const QString &loginUser,
                           const QString &keepFolder);

    // "datetime:<now>,ID:<user>,RESTORE DATABASE." followed by the outcome.
    QString restoreLogLine(const QDateTime &now, const QString &loginUser,
                           const RestoreOutcome &outcome) const;

    // Logs, at a start, the restore that a program stopped midway (killed, or the power lost)
    // never logged, with the time and user it began with.
    static void logUnfinishedRestore();

    // The pg_dump / pg_restore to run: SHOPDESK_PG_BIN, then the newest installed PostgreSQL's,
    // then the search path.
    static QString postgresProgram(const QString &name);
    void setPostgresPrograms(const QString &dump, const QString &restore,
                             const QString &psql = postgresProgram(QStringLiteral("psql")));

    // How the PostgreSQL programs are told the connection: one connection string whose every
    // value is quoted, so a name is only ever a name.
    static QString connectionString(const ConnectionSettings &db);
    // A database name made a plain file name: no folder, no hidden file.
    static QString plainFileName(const QString &name);
    // Removes what backups killed midway left in the backup folder; a backup still writing keeps
    // its file.
    static void removeStaleBackups(const QString &backupFolder);
    // Removes the incoming copies (and their journals) that restores killed midway left in the
    // database's folder; a copy a running restore holds stays.
    static void removeStaleRestoreCopies(const QString &dataFolder);
    // Tests: called after each step of a restore by its name; a failure there is taken as the
    // failure of that step.
    void setStepHook(std::function<Status(const QString &step)> hook) { m_hook = std::move(hook); }
    // Called with a line for the memo as each step of a restore ends, on the working thread.
    void setProgress(std::function<void(const QString &line)> progress)
    {
        m_progress = std::move(progress);
    }

private:
    Status step(const QString &name) const { return m_hook ? m_hook(name) : Status(); }
    // Runs `work` on the thread that made this object (the data module's): the connection may
    // be used only there. From that thread itself it runs at once; from another it waits.
    Status onOwner(const std::function<Status()> &work) const;
    void progress(const QString &line) const;
    // "datetime:<now>,ID:<user>,RESTORE DATABASE. "
    QString restoreLogStart(const QDateTime &now, const QString &loginUser) const;
    void closeMain() const;
    Status reopenMain() const;
    RestoreOutcome restoreFile(const ConnectionSettings &settings, const QString &file);
    RestoreOutcome restoreServer(const ConnectionSettings &settings, const QString &file,
                                 const QString &keepFolder);
    // After the new database went in: the connection opens on it, the steps' hook agreeing.
    Status openReplaced();
    Status dumpServer(const ConnectionSettings &settings, const QString &file) const;
    // The PostgreSQL programs, given the connection, reach the very database the connection is
    // on (its name, its oid and the server's system identifier).
    Status checkToolReaches(const QSqlDatabase &db) const;
    Status restoreServerFrom(const ConnectionSettings &settings, const QString &file) const;
    Status putBackServer(const ConnectionSettings &settings, const QString &kept);

    TDM &m_dm;
    std::unique_ptr<QObject> m_owner; // lives on the thread the connection belongs to
    QString m_pgDump;
    QString m_pgRestore;
    QString m_psql;
    std::function<Status(const QString &)> m_hook;
    std::function<void(const QString &)> m_progress;
};
