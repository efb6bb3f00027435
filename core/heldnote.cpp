#include "core/heldnote.h"

#include "core/descriptorio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

const QString kWritingSuffix = QStringLiteral(".writing");
// No note comes near this; more is not a note of ours.
constexpr qsizetype kMaxText = qsizetype(64) * 1024;

// The hidden name a note is written under before it takes its own.
QString writingName(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral(".%1.%2%3").arg(info.fileName()).arg(::getpid()).arg(kWritingSuffix));
}

// A descriptor of the file with its lock taken, or -1 when a living job holds it (or it is gone).
int lockAbandoned(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray readText(int fd)
{
    QByteArray text(kMaxText, Qt::Uninitialized);
    text.truncate(std::max<qsizetype>(readUpTo(fd, text.data(), text.size()), 0));
    return text;
}

} // namespace

HeldNote::HeldNote(const QString &path, const QByteArray &text) : m_path(path)
{
    const QByteArray writing = QFile::encodeName(writingName(path));
    const QByteArray native = QFile::encodeName(path);
    // A program clearing abandoned notes at this moment may take the hidden file between its
    // creation and its lock; the next try then makes it anew.
    for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt) {
        const int fd = ::open(writing.constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_error = systemErrorText();
            return;
        }
        if (::flock(fd, LOCK_EX) != 0 || !writeAll(fd, text)) {
            m_error = systemErrorText();
            ::close(fd);
            ::unlink(writing.constData());
            return;
        }
        if (::rename(writing.constData(), native.constData()) == 0) {
            m_fd = fd;
            m_error.clear();
            return;
        }
        m_error = systemErrorText();
        ::close(fd);
    }
    ::unlink(writing.constData());
}

HeldNote::~HeldNote()
{
    if (m_fd >= 0)
        ::unlink(QFile::encodeName(m_path).constData());
    release();
}

HeldNote::HeldNote(HeldNote &&other) noexcept
    : m_path(std::move(other.m_path)), m_error(std::move(other.m_error)),
      m_fd(std::exchange(other.m_fd, -1))
{}

HeldNote &HeldNote::operator=(HeldNote &&other) noexcept
{
    if (this != &other) {
        HeldNote gone(std::move(*this));
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void HeldNote::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void HeldNote::clearAbandoned(const QString &path, const Undo &undo)
{
    const int fd = lockAbandoned(path);
    if (fd < 0)
        return;
    // Removed while still locked, so no other program undoes it a second time.
    if (undo(readText(fd)))
        ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}

void HeldNote::clearAbandonedIn(const QString &folder, const Undo &undo)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (!name.endsWith(kWritingSuffix)) {
            clearAbandoned(path, undo);
            continue;
        }
        // Killed before the note took its name: the job had not begun, nothing to undo.
        if (const int fd = lockAbandoned(path); fd >= 0) {
            ::unlink(QFile::encodeName(path).constData());
            ::close(fd);
        }
    }
}
