#pragma once

// Backup and restore of the program's database. The embedded file is copied with SQLite's
// VACUUM INTO, a consistent copy even while other connections write; a restore checks the
// chosen file, keeps the current file beside it under a time stamp and swaps the new one in with
// one rename, so the database file is whole at every moment. The server database goes through
// pg_dump -Fc and pg_restore in one transaction, after a dump of the current database is kept
// and the other sessions of the database are ended. Any failure once the work began puts the
// previous database back and reopens the connection.
//
// Runs on the thread of the data module's connection; never inside a transaction.

#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TDM;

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
};

class DatabaseBackup
{
public:
    explicit DatabaseBackup(TDM &dm);

    // "bk" + yyyymmdd + ".bck", then the same stem with "_0" to "_49", in the folder.
    static QStringList candidateNames(const QString &folder, const QDate &day);
    // Writes the database to the first candidate that no file has taken yet; the file written.
    // Fails with backupMiss() when every candidate failed.
    Result<QString> backup(const QString &folder, const QDate &day);

    // Puts the backup file in place of the database and appends the restore line, with its
    // outcome, to "SysLog.txt". `keepFolder` receives the dump of the previous server database
    // (the embedded file's copy stays beside the database file).
    RestoreOutcome restore(const QString &file, const QString &loginUser,
                           const QString &keepFolder);

    // "datetime:<now>,ID:<user>,RESTORE DATABASE." followed by the outcome.
    QString restoreLogLine(const QDateTime &now, const QString &loginUser,
                           const RestoreOutcome &outcome) const;

    // The pg_dump / pg_restore to run: SHOPDESK_PG_BIN, then the newest installed PostgreSQL's,
    // then the search path.
    static QString postgresProgram(const QString &name);
    void setPostgresPrograms(const QString &dump, const QString &restore);
    // Tests: called after each step of a restore by its name; a failure there is taken as the
    // failure of that step.
    void setStepHook(std::function<Status(const QString &step)> hook) { m_hook = std::move(hook); }

private:
    Status step(const QString &name) const { return m_hook ? m_hook(name) : Status(); }
    RestoreOutcome restoreFile(const QString &file);
    RestoreOutcome restoreServer(const QString &file, const QString &keepFolder);
    // After the new database went in: the connection opens on it, the steps' hook agreeing.
    Status openReplaced();
    Status dumpServer(const QString &file) const;
    Status restoreServerFrom(const QString &file) const;
    Status putBackServer(const QString &kept);

    TDM &m_dm;
    QString m_pgDump;
    QString m_pgRestore;
    std::function<Status(const QString &)> m_hook;
};
