#pragma once

// A test's own input file written whole, or why it could not be.

#include "core/result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline Status writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size())
        return fail(QStringLiteral("Cannot write all of %1: %2").arg(path, file.errorString()));
    return {};
}
