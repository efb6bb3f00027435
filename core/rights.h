#pragma once

// Whether the logged-in user may use a command: user "1" may do everything; anyone else needs the
// Access row of that user and rights code with the flag of the mode. Read on every call, so a
// change in the rights editor counts at once.
//
// Also the list of rights codes, the creation of a user's Access rows, and the logic of the rights
// editor, which keeps the shown rows like a dataset: one row is current, a change of "Values" is
// written when the current row is left or saved, and dropped otherwise.

#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// What a refused command says.
inline QString permissionDeniedText()
{
    return QStringLiteral("Permission denied!");
}

// "C" open or use, "N" new, "E" edit, "D" delete; compared exactly, so "c" is refused.
Result<bool> CheckRight(const QSqlDatabase &db, const QString &loginUser, int code,
                        const QString &mode);

// A rights code and the AccessName the editor shows for it (at most 60 characters).
struct RightCode
{
    int code;
    const char *name;
};

// Every code that a command of the program checks, in ascending order.
const QList<RightCode> &AllRightCodes();

// Gives user number userName one Access row for each code of AllRightCodes() that it lacks, all
// flags off, in one transaction; rows the user already has are left as they are.
Status NewAccess(const QSqlDatabase &db, const QString &userName);

// One Access row as the editor holds it.
struct AccessRow
{
    qlonglong AcID = 0;
    QString WorkeName;
    QString AccessName;
    int AccessCode = 0;
    bool control = false;
    bool New = false;
    bool Edit = false;
    bool Del = false;
};

// An entry of the editor's user list: shown by UserName, keyed by workername.
struct WorkerChoice
{
    QString workername;
    QString UserName;
};

class AccessRights
{
public:
    explicit AccessRights(const QSqlDatabase &db);

    // Every user but the administrator, in text order of the user number.
    Result<QList<WorkerChoice>> users() const;

    // The rows of userNo, ordered by code; a cashier sees only the sale-screen codes (those whose
    // text begins with "102"). A user without rows gets them from NewAccess first. When a
    // statement fails the rows shown before stay (empty after a failed NewAccess).
    Status load(const QString &userNo, bool isCashier);
    // The choice of a user in the drop-down list: all rows of userNo, never creating any. A
    // pending change of the current row is written first.
    Status showUser(const QString &userNo);

    const QList<AccessRow> &rows() const { return m_rows; }
    const QString &userNo() const { return m_userNo; }
    // -1 when no row is shown.
    int currentRow() const { return m_current; }
    bool isEditing() const { return m_editing; }

    // Moves to another row, writing the pending change of the row left. When that write fails the
    // change is dropped, the row shows its stored value again, and the move still happens.
    Status setCurrentRow(int row);
    // Ticks or unticks "Values" of a row in memory (making it current first); written later by a
    // move or post(), dropped by cancel().
    Status setControl(int row, bool on);
    // "F5-Save": writes the pending change of the current row, if any.
    Status post();
    // Drops the pending change of the current row.
    void cancel();
    // "All Select" / "All Cancel": sets "Values" of every shown row in one transaction, then makes
    // the first row current. On failure nothing changes.
    Status setAllControl(bool on);

private:
    Result<QList<AccessRow>> query(const QString &userNo, bool cashierOnly) const;
    void show(const QString &userNo, QList<AccessRow> rows);

    QSqlDatabase m_db;
    QString m_userNo;
    QList<AccessRow> m_rows;
    int m_current = -1;
    bool m_editing = false;
    bool m_storedControl = false;
};
