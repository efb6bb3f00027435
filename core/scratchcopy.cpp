#include "core/scratchcopy.h"

#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString notesFolder()
{
    return programFolder() + QStringLiteral(".scratch-copies");
}

// Only a name such a job takes is ever removed, whatever a note says.
bool isScratchName(const QString &path)
{
    const QFileInfo info(path);
    return info.isAbsolute() && info.fileName().startsWith(QLatin1Char('.')) &&
           info.fileName().size() > 1;
}

bool removeCopy(const QByteArray &text)
{
    if (!text.endsWith('\n'))
        return true; // written only in part: the copy was not made yet
    const QString copy = QFile::decodeName(text.chopped(1));
    if (!isScratchName(copy))
        return true;
    const QFileInfo info(copy);
    const QDir dir = info.dir();
    QFile::remove(copy);
    static const QRegularExpression libraryTemp(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QStringList beside =
        dir.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : beside) {
        if (libraryTemp.match(QStringView(name).mid(info.fileName().size())).hasMatch())
            QFile::remove(dir.filePath(name));
    }
    return !QFileInfo::exists(copy);
}

} // namespace

namespace ScratchCopy {

HeldNote note(const QString &copy)
{
    QDir().mkpath(notesFolder());
    // A name of its own: a note never takes the place of another job's.
    const quint64 random = QRandomGenerator::system()->generate64();
    const QString name = QStringLiteral("%1").arg(random, 16, 16, QLatin1Char('0'));
    return HeldNote(QDir(notesFolder()).filePath(name + QStringLiteral(".note")),
                    QFile::encodeName(copy) + '\n');
}

void removeAbandoned()
{
    if (QFileInfo::exists(notesFolder()))
        HeldNote::clearAbandonedIn(notesFolder(), removeCopy);
}

} // namespace ScratchCopy
