// libFuzzer target: any bytes, as a workbook file, through the readers.

#include "fuzz/workbookchecks.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString fileName =
        QDir::temp().filePath(QStringLiteral("fuzz-reader-%1.xlsx").arg(::getpid()));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    workbookchecks::checkReader(fileName);
    return 0;
}
