#pragma once

// A settings file with the rules of Windows ini files, which the shipped files follow: section
// and key names match without case, the first occurrence wins, values are trimmed, lines end in
// CR LF when written. Not QSettings, whose ini dialect escapes and groups differently.
// The file is read when the object is made. writeString saves the whole file at once; setString
// changes only the copy in memory, so several keys can go to disk in one save(). Every save
// writes a temporary file beside the old one and renames it over, so a crash leaves one or the
// other whole. Names and values that would not read back as written are refused: a key with "="
// or a section with "]" (or either empty, or beginning like a comment or a section), and
// anything with a line break, which would add lines of its own to the file.
// Only a regular file of at most 1 MB is read; anything else (a FIFO, a device, a huge file)
// reads as empty, unreadable() says why, and save() refuses to write over it.

#include "core/result.h"

#include <QString>
#include <QStringList>

class IniFile
{
public:
    explicit IniFile(const QString &path);
    // "Option.ini" and the like, found in the program folder without regard to case.
    static IniFile inProgramFolder(const QString &name);

    const QString &path() const { return m_path; }
    bool exists() const { return m_exists; }
    // Why the file that is there could not be read, or an empty text.
    const QString &unreadable() const { return m_unreadable; }

    QString readString(const QString &section, const QString &key,
                       const QString &fallback = {}) const;
    // The fallback when the key is missing or not a whole number.
    int readInteger(const QString &section, const QString &key, int fallback) const;
    bool hasKey(const QString &section, const QString &key) const;

    Status writeString(const QString &section, const QString &key, const QString &value);
    [[nodiscard]] Status setString(const QString &section, const QString &key,
                                   const QString &value);
    [[nodiscard]] Status save();

    // Why the name or value cannot be written, or an empty text when it can.
    static QString refusal(const QString &section, const QString &key, const QString &value);

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key, int *sectionEnd) const;

    QString m_path;
    QStringList m_lines;
    bool m_exists = false;
    QString m_unreadable;
};
