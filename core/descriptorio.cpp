/*
 * Wraps POSIX write and read in loops that retry after EINTR and carry on after partial transfers
 * until the whole buffer is done or the descriptor stops.
 */
#include "core/descriptorio.h"

#include <cstring>
#include <unistd.h>

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put =
            ::write(fd, bytes.data() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes ends the loop as a failure instead of retrying it forever.
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

qsizetype readUpTo(int fd, char *into, qsizetype size)
{
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, into + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // Zero means end of input: the count so far is returned, e.g. 4 when 10 were asked and
        // only 4 remained.
        if (n == 0)
            break;
        got += n;
    }
    return got;
}
