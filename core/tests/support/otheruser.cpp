/*
 * Prepares a run as the system's nobody user. It looks up that user's ids, copies the program and
 * its libshop_*.so libraries into a folder everyone may read and run, and hands a file tree over
 * to that user. startAs only installs a modifier that drops root's identity in the child, so it
 * must be called before QProcess::start.
 */
#include "core/tests/support/otheruser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

std::optional<OtherUser> nobodyUser()
{
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    return OtherUser{nobody->pw_uid, nobody->pw_gid};
}

bool copyProgram(const QString &bin, const QString &program, const QString &folder)
{
    // Mode 0755: the owner may read, write and run; group and others may read and run.
    const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther;
    // The window module (libshopdesk_windows.so) is left out: it is loaded only after a login.
    QStringList files = QDir(bin).entryList({QStringLiteral("libshop_*.so")}, QDir::Files);
    files.prepend(program);
    for (const QString &file : std::as_const(files)) {
        const QString target = folder + u'/' + file;
        // An existing copy is removed first, because QFile::copy does not overwrite a target.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            return false;
        if (!QFile::copy(bin + u'/' + file, target) || !QFile::setPermissions(target, everyone))
            return false;
    }
    // The folder itself also needs these bits, or the other user cannot enter it.
    return QFile::setPermissions(folder, everyone);
}

bool chownTree(const QString &path, const OtherUser &user)
{
    // The parent changes owner before its entries. The walk stops at the first failure, and
    // entries already changed keep their new owner.
    if (::chown(QFile::encodeName(path).constData(), user.uid, user.gid) != 0)
        return false;
    if (!QFileInfo(path).isDir())
        return true;
    const auto entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                  QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!chownTree(entry.absoluteFilePath(), user))
            return false;
    }
    return true;
}

void startAs(QProcess &process, const OtherUser &user)
{
    process.setChildProcessModifier([user] {
        // setgroups and setgid need root, so they run before setuid. If any of them fails, the
        // child exits with 120 instead of running as root.
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
            ::_exit(120);
    });
}
