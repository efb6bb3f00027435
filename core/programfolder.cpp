/*
 * Resolves paths inside the program folder. The folder is the one set by setProgramFolder, or the
 * running program's directory when none is set, and it always ends in '/'. programFile walks a
 * relative name one piece at a time from that folder, taking each piece as it is when it exists,
 * or else the first directory entry equal to it without case.
 */
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// Empty means no folder has been set, so programFolder falls back to the application directory.
QString g_folder;

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

QString programFolder()
{
    if (g_folder.isEmpty())
        return withSlash(QCoreApplication::applicationDirPath());
    return g_folder;
}

void setProgramFolder(const QString &folder)
{
    // An empty argument clears the setting; a relative folder is made absolute against the current
    // directory at the time of this call.
    g_folder = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

QString programFile(const QString &name)
{
    // Names may carry a sub-folder ("DATA/Torvel.db"); each step is matched without case.
    QString current = programFolder();
    // "DATA\Torvel.db" and "DATA//Torvel.db" both become the two pieces "DATA" and "Torvel.db".
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString exact = current + parts[i];
        QString found;
        // The exact name is tried first, so the directory is only listed when the case differs.
        if (QFileInfo::exists(exact)) {
            found = parts[i];
        } else {
            const QStringList entries =
                QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString &entry : entries) {
                // When several entries differ only in case, the first one in the listing wins.
                if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                    found = entry;
                    break;
                }
            }
        }
        if (found.isEmpty()) {
            // Not there: keep the rest as given, so a writer creates it under that name.
            return current + parts.mid(i).join(u'/');
        }
        current += found;
        // No slash follows the last piece, so a file name comes back without one.
        if (i + 1 < parts.size())
            current += u'/';
    }
    return current;
}
