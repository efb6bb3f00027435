#pragma once

// The users of worker_table and their passwords: the list, the checks and writes of the user
// dialog, deletion, the password change of the logged-in user, the administrator password check
// and the lock screen's check. Passwords are stored and compared only in enciphered form. User "1"
// is the administrator: it cannot be deleted and keeps its number and name.

#include "core/grid/listdeclaration.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct WorkerRow
{
    qlonglong id = 0;
    QString workerName; // the user number, "1" to "18"
    QString userName;
    QString password; // enciphered
    bool cashier = false;
    QString memo;
};

// What the user dialog hands back: the texts as typed.
struct UserInput
{
    QString number;
    QString name;
    QString memo;
    QString password;
    QString passwordAgain;
    bool cashier = false;
};

// Why the user dialog may not save yet; title empty means the application's title.
struct SaveRefusal
{
    QString text;
    QString title;
};

// A row as written by a save.
struct SavedUser
{
    qlonglong id = 0;
    QString workerName;
    QString password;         // enciphered, as stored
    bool passwordSet = false; // false when a modification kept the stored password
};

class Users
{
public:
    static constexpr int MaxUserName = 50; // worker_table.UserName is VARCHAR(50)
    static constexpr int MaxMemo = 200;
    static constexpr int MaxPassword = 100;
    static constexpr int LowestNumber = 1;
    static constexpr int HighestNumber = 18;

    Users(const QSqlDatabase &db, QString cipherKeyText);

    static QString administrator() { return QStringLiteral("1"); }
    static bool isAdministrator(const QString &workerName) { return workerName == administrator(); }
    // Only the administrator may change the administrator's row.
    static bool mayModify(const QString &loginUser, const QString &workerName);

    static QString notANumberText() { return QStringLiteral("UserNo By the numbers!"); }
    static QString emptyNameText() { return QStringLiteral("UserName can not be empty!"); }
    static QString outOfRangeText()
    {
        return QStringLiteral("UserNO from 1 to 18, It is a restriction!");
    }
    static QString passwordsDifferText() { return QStringLiteral("Password is not the same!"); }
    static QString passwordsDifferTitle() { return QStringLiteral("Warning"); }
    static QString duplicateNumberText()
    {
        return QStringLiteral("UserNO already exists,Please again!");
    }
    static QString systemUserText() { return QStringLiteral("This Name is system keep Used!"); }
    static QString adminRowRefusedText()
    {
        return QStringLiteral("Only the administrator (user 1) may change the administrator's "
                              "details.");
    }
    static QString oldPasswordWrongText() { return QStringLiteral("Old Password is mistake!"); }
    static QString newPasswordsDifferText()
    {
        return QStringLiteral("brother Password is Not same!");
    }
    static QString passwordChangedText() { return QStringLiteral("Successful password changed!"); }
    static QString adminPasswordWrongText() { return QStringLiteral("Password is Wrong!"); }
    static QString cipherErrorText() { return QStringLiteral("MD5 is Error!"); }
    static QString noSuchUserText() { return QStringLiteral("This user no longer exists."); }

    // All rows, in text order of the number (1, 10, 11, ..., 18, 2, ...).
    Result<QList<WorkerRow>> list() const;
    // The same rows as the user list shows them; its rows read back by rowOf().
    static ListDeclaration userList();
    // A row of the user list by field.
    static WorkerRow rowOf(const QVariantMap &values);

    // The first of the dialog's checks that fails, or nullopt when it may save. editingId is the
    // row being modified, which does not count as a duplicate of itself.
    Result<std::optional<SaveRefusal>> checkSave(const UserInput &input,
                                                 std::optional<qlonglong> editingId) const;

    // Both run checkSave first and fail with the refusal's text.
    Result<SavedUser> addUser(const UserInput &input) const;
    // Both password texts empty keep the stored password. The administrator keeps its number and
    // name whatever the input says.
    Result<SavedUser> modifyUser(qlonglong id, const UserInput &input) const;

    // Deletes the row and the user's Access rows together, so a later user with the same number
    // starts without rights. Refuses the administrator.
    Status deleteUser(qlonglong id) const;

    // The new enciphered password of userNo.
    Result<QString> changePassword(const QString &userNo, const QString &oldPassword,
                                   const QString &newPassword, const QString &newAgain) const;

    // Whether typed is the administrator's password; false when there is no user "1".
    Result<bool> checkAdminPassword(const QString &typed) const;

    // Whether typed enciphers to the password of the login.
    static bool unlocks(const QString &typed, const QString &loginPassword,
                        const QString &cipherKeyText);

private:
    Result<QString> encipher(const QString &text) const;

    QSqlDatabase m_db;
    QString m_key;
};

// Whether any user has a password other than the empty one (NULL counts as empty): a database
// whose passwords depend on the cipher key.
Result<bool> AnyPasswordStored(const QSqlDatabase &db);
