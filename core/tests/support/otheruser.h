#pragma once

// A built program run as another user (nobody), for the tests that need a file the program may
// not write: root writes any file. The clone, and so build/bin, may sit where that user cannot
// enter (a home of mode 0700), so the user runs a copy of the program with the shared libraries
// of the program folder beside it, in a folder of its own.

#include <QString>

#include <optional>
#include <sys/types.h>

class QProcess;

struct OtherUser
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// nobody's ids; none when the system has no such user.
std::optional<OtherUser> nobodyUser();
// Copies `program` of the program folder `bin` and the project's shared libraries beside it (which
// the program finds there first) into `folder`, readable and runnable by every user.
bool copyProgram(const QString &bin, const QString &program, const QString &folder);
// Gives `path` and everything under it to `user`.
bool chownTree(const QString &path, const OtherUser &user);
// `process` starts as `user`, without root's supplementary groups.
void startAs(QProcess &process, const OtherUser &user);
