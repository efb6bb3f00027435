#pragma once

// Checks a user number and password against worker_table. Passwords are compared in enciphered
// form; the plain password is never kept.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

struct LoggedInUser
{
    QString LoginUser;     // the user number as typed
    QString LoginPassword; // enciphered
    bool IsCashier = false;
};

class LoginCheck
{
public:
    LoginCheck(const QSqlDatabase &db, QString cipherKeyText);

    // Fails with the message to show; the dialog stays open. A cashier is let in only when the
    // program was started with a command-line parameter.
    Result<LoggedInUser> login(const QString &userNo, const QString &password,
                               bool startedWithParameter) const;

    static QString noSuchUserText();
    static QString wrongPasswordText();
    static QString cashierRefusedText();
    static QString cipherErrorText();

private:
    QSqlDatabase m_db;
    QString m_key;
};
