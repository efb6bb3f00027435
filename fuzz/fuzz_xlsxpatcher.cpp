// libFuzzer target: any bytes, as a workbook file, marked; a marked workbook must read back with
// the marker in Z1 and every other cell as before.

#include "fuzz/workbookchecks.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder =
        QDir::temp().filePath(QStringLiteral("fuzz-marker-%1").arg(::getpid()));
    QDir().mkpath(folder);
    const QString fileName = QDir(folder).filePath(QStringLiteral("book.xlsx"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    workbookchecks::checkMarker(fileName);
    return 0;
}
