/*
 * Reads a Windows-style settings file once, when the object is made, and keeps it as a list of
 * lines that every later call scans. findSection finds a section's header, and findKey finds the
 * first matching key in that section and where a new key would go. setString changes only the
 * lines in memory, after refusal() has accepted the names and the value. save() writes all the
 * lines back through QSaveFile, and writeString does both, undoing its change in memory when the
 * save fails. A file refused on reading blocks every save, so the few lines held here never
 * replace its contents.
 */
#include "core/inifile.h"

#include "core/descriptorio.h"
#include "core/programfolder.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No settings file the program writes comes near this; anything larger is not one.
constexpr qint64 kLargestSettingsFile = qint64(1024) * 1024;

QString cannotRead(const QString &path)
{
    return QStringLiteral("The settings file %1 cannot be read: %2").arg(path, systemErrorText());
}

QString tooLarge(const QString &path)
{
    return QStringLiteral("The settings file %1 is larger than 1 MB, which no settings file is. "
                          "Put the shop's own copy of the file in its place.")
        .arg(path);
}

// The file's bytes, or why they were not read. Opened without blocking and checked on the open
// descriptor, so a FIFO, a device or a huge file is refused before a byte is read; only a missing
// file reads as nothing.
struct ReadOutcome
{
    bool exists = false;
    QByteArray bytes;
    QString refusal;
};

ReadOutcome readSettingsBytes(const QString &path)
{
    ReadOutcome outcome;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open of a FIFO that has no writer from waiting, and O_CLOEXEC keeps the
    // descriptor out of any program started later.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a path through something that is not a folder, reads as no file:
        // exists stays false and no refusal is set, so a later save may create it. Any other
        // failure, such as a denied permission, is a refusal.
        if (errno != ENOENT && errno != ENOTDIR)
            outcome.refusal = cannotRead(path);
        return outcome;
    }
    outcome.exists = true;
    struct stat info = {};
    // The checks run on the open descriptor, so they judge the very file that is read, not
    // whatever the path names a moment later.
    if (::fstat(fd, &info) != 0) {
        outcome.refusal = cannotRead(path);
    } else if (!S_ISREG(info.st_mode)) {
        outcome.refusal = QStringLiteral("The settings file %1 is not a regular file. Put the "
                                         "shop's own copy of the file in its place.")
                              .arg(path);
    } else if (info.st_size > kLargestSettingsFile) {
        outcome.refusal = tooLarge(path);
    } else {
        // A file that grows while it is read still stops at the bound.
        outcome.bytes.resize(kLargestSettingsFile + 1);
        // Asking for one byte more than the bound shows whether the file grew past it: 1048577
        // bytes read means too large, while 1048576 or fewer are kept.
        const qsizetype got = readUpTo(fd, outcome.bytes.data(), outcome.bytes.size());
        if (got < 0)
            outcome.refusal = cannotRead(path);
        else if (got > kLargestSettingsFile)
            outcome.refusal = tooLarge(path);
        // On a refusal no bytes are kept, so nothing partial is parsed.
        if (outcome.refusal.isEmpty())
            outcome.bytes.truncate(got);
        else
            outcome.bytes.clear();
    }
    ::close(fd);
    return outcome;
}

// Any trimmed line that begins with '[' ends the section above it, even when it has no closing
// ']'.
bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(u'[');
}

QString sectionName(const QString &trimmed)
{
    // With no ']' the rest of the line is the name, so "[Main" gives "Main"; text after ']' is
    // ignored, so "[ Main ] x" also gives "Main".
    const qsizetype close = trimmed.indexOf(u']');
    return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    // An empty path reads nothing: the object is empty, does not exist and has no refusal.
    if (path.isEmpty())
        return;
    ReadOutcome read = readSettingsBytes(path);
    m_exists = read.exists;
    m_unreadable = read.refusal;
    if (!m_exists || !m_unreadable.isEmpty())
        return;
    // CR LF, a lone CR and LF all become LF, so a file with any line endings splits into the same
    // lines.
    QString text = QString::fromUtf8(read.bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    m_lines = text.split(u'\n');
    // The final line break leaves an empty last element, for example "a\r\nb\r\n" becomes
    // ["a","b",""]. Dropping it keeps save(), which adds CR LF after the last line, from adding a
    // blank line on every round trip.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

IniFile IniFile::inProgramFolder(const QString &name)
{
    return IniFile(programFile(name));
}

// The first header that matches wins; both names are trimmed and compared without case. Returns -1
// when no header matches.
int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines[i].trimmed();
        if (isSectionLine(trimmed) &&
            sectionName(trimmed).compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Scans to the next header. After a match it keeps going only to find where the section ends, so
// the first occurrence of the key wins. Lines beginning with ';' are skipped, and eq > 0 means a
// line that begins with '=' has no key. Example: a header at 0, then "k=1", "", "", then "[B]":
// the scan stops at 4 and sectionEnd becomes 2.
int IniFile::findKey(int sectionLine, const QString &key, int *sectionEnd) const
{
    int i = sectionLine + 1;
    int found = -1;
    for (; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines[i].trimmed();
        if (isSectionLine(trimmed))
            break;
        if (found >= 0 || trimmed.startsWith(u';'))
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq > 0 && trimmed.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            found = i;
    }
    if (sectionEnd) {
        // Insert after the last non-blank line of the section, not after trailing blank lines.
        int end = i;
        while (end > sectionLine + 1 && m_lines[end - 1].trimmed().isEmpty())
            --end;
        *sectionEnd = end;
    }
    return found;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &fallback) const
{
    const int s = findSection(section);
    if (s < 0)
        return fallback;
    const int k = findKey(s, key, nullptr);
    if (k < 0)
        return fallback;
    const QString &line = m_lines[k];
    // The value is everything after the first '=', trimmed, so "a = b=c" reads as "b=c".
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const QString text = readString(section, key);
    bool ok = false;
    // "0x1F" or "0X1f" read as 31 and "12" as 12; "12abc", an empty text or a missing key give the
    // fallback.
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toInt(&ok, 16)
                          : text.toInt(&ok, 10);
    return ok ? value : fallback;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key, nullptr) >= 0;
}

QString IniFile::refusal(const QString &section, const QString &key, const QString &value)
{
    const auto hasLineBreak = [](const QString &text) {
        return text.contains(u'\n') || text.contains(u'\r');
    };
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // Each refusal matches something the reader would misread: ']' would end the section name
    // early, '=' would split the key, a key beginning with '[' or ';' would read as a header or a
    // comment, and a line break would start a new line.
    if (s.isEmpty() || s.contains(u']') || hasLineBreak(s))
        return QStringLiteral("The section name \"%1\" cannot be written to a settings file.")
            .arg(section);
    if (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') ||
        hasLineBreak(k))
        return QStringLiteral("The key name \"%1\" cannot be written to a settings file.").arg(key);
    if (hasLineBreak(value))
        return QStringLiteral("The value of %1 holds a line break, which a settings file cannot "
                              "keep.")
            .arg(k);
    // The reader trims values, so blanks at either end would not read back.
    if (value != value.trimmed())
        return QStringLiteral("The value of %1 begins or ends with a blank, which a settings "
                              "file cannot keep.")
            .arg(k);
    return {};
}

Status IniFile::setString(const QString &section, const QString &key, const QString &value)
{
    if (const QString refused = refusal(section, key, value); !refused.isEmpty())
        return fail(refused);
    const QString entry = key.trimmed() + u'=' + value;
    const int s = findSection(section);
    // A missing section goes at the end of the file, after one blank line unless the file is empty
    // or already ends blank. A found key is replaced in place, and a new key goes after the
    // section's last non-blank line. Names are written trimmed.
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << u'[' + section.trimmed() + u']' << entry;
    } else {
        int end = 0;
        const int k = findKey(s, key, &end);
        if (k >= 0)
            m_lines[k] = entry;
        else
            m_lines.insert(end, entry);
    }
    return {};
}

Status IniFile::save()
{
    // Writing would put the few keys set here in place of whatever the file holds.
    if (!m_unreadable.isEmpty())
        return fail(m_unreadable);
    // QSaveFile writes a temporary file in the same folder and renames it over the old one.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write the settings file %1: %2")
                        .arg(m_path, file.errorString()));
    // The lines are joined with CR LF and end with one more, matching what the constructor
    // removed.
    file.write((m_lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    if (!file.commit())
        return fail(QStringLiteral("Cannot write the settings file %1: %2")
                        .arg(m_path, file.errorString()));
    // After the first successful save a file that was missing now exists.
    m_exists = true;
    return {};
}

Status IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // The snapshot lets a failed save put the lines back as they were before this call, so this
    // call's change is not left in memory.
    const QStringList before = m_lines;
    if (Status set = setString(section, key, value); !set.ok())
        return set;
    Status saved = save();
    if (!saved.ok())
        m_lines = before;
    return saved;
}
