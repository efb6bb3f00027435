#include "core/inifile.h"

#include "core/programfolder.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(u'[');
}

QString sectionName(const QString &trimmed)
{
    const qsizetype close = trimmed.indexOf(u']');
    return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    m_lines = text.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

IniFile IniFile::inProgramFolder(const QString &name)
{
    return IniFile(programFile(name));
}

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
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const QString text = readString(section, key);
    bool ok = false;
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

QStringList IniFile::sections() const
{
    QStringList names;
    for (const QString &line : m_lines) {
        const QString trimmed = line.trimmed();
        if (isSectionLine(trimmed))
            names << sectionName(trimmed);
    }
    return names;
}

Status IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = m_lines;
    const QString entry = key.trimmed() + u'=' + value;
    const int s = findSection(section);
    if (s < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section.trimmed() + u']' << entry;
    } else {
        int end = 0;
        const int k = findKey(s, key, &end);
        if (k >= 0)
            lines[k] = entry;
        else
            lines.insert(end, entry);
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write the settings file %1: %2")
                        .arg(m_path, file.errorString()));
    file.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    if (!file.commit())
        return fail(QStringLiteral("Cannot write the settings file %1: %2")
                        .arg(m_path, file.errorString()));
    m_lines = lines;
    m_exists = true;
    return {};
}
