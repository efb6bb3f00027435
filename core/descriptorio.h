#pragma once

// Reading and writing whole buffers on a file descriptor, where the program works below QFile: a
// lock the descriptor must keep, a pipe, a file opened without blocking. Both go on after a
// signal interrupts them; on a failure errno says why.

#include <QByteArrayView>
#include <QString>

#include <cerrno>

// The system's words for an error number, errno's by default.
QString systemErrorText(int error = errno);
// Writes every byte of `bytes`; false when the descriptor took no more (errno set).
bool writeAll(int fd, QByteArrayView bytes);
// Reads until `size` bytes are in `into` or the end is reached: the bytes read, or -1 on a
// failure (errno set).
qsizetype readUpTo(int fd, char *into, qsizetype size);
