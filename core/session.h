#pragma once

// The logged-in user of a main window: set by each login, replaced by a change of user, gone
// with the main window at log-out. Windows that check or change the user's password share it.

#include <QString>

struct Session
{
    QString LoginUser;     // the user number as typed at the login
    QString LoginPassword; // enciphered
    bool IsCashier = false;
};
