// libFuzzer target: any bytes, as a workbook file, marked; a marked workbook must read back with
// the marker in Z1 and every other cell as before, and nothing but the workbook is left beside it.

#include "core/programfolder.h"
#include "fuzz/workbookchecks.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The marker notes its copy in the program folder while the copy exists; with no
    // application object that folder would be the root, so the target has one of its own.
    static const QString folder = [] {
        const QString path =
            QDir::temp().filePath(QStringLiteral("fuzz-marker-%1").arg(::getpid()));
        QDir().mkpath(path + QStringLiteral("/book"));
        QDir().mkpath(path + QStringLiteral("/program"));
        setProgramFolder(path + QStringLiteral("/program"));
        return path + QStringLiteral("/book");
    }();
    const QString fileName = QDir(folder).filePath(QStringLiteral("book.xlsx"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    workbookchecks::checkMarker(fileName);
    if (QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System) !=
        QStringList{QStringLiteral("book.xlsx")})
        workbookchecks::broken("marking left a file beside the workbook", fileName);
    return 0;
}
