// libFuzzer target: any bytes, as a workbook file (.xls when they start as a compound file),
// through the readers.

#include "fuzz/workbookchecks.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString stem =
        QDir::temp().filePath(QStringLiteral("fuzz-reader-%1").arg(::getpid()));
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString fileName = workbookchecks::fileNameFor(bytes, stem);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    workbookchecks::checkReader(fileName);
    return 0;
}
