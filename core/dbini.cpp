/*
 * Reads the "db" section of db.ini in the program folder into DbIniSettings and deciphers the
 * stored password with the given key text.
 */
#include "core/dbini.h"

#include "core/cipher.h"
#include "core/inifile.h"

Result<DbIniSettings> ReadDbIni(const QString &cipherKeyText)
{
    const IniFile ini = IniFile::inProgramFolder(QStringLiteral("db.ini"));
    // An unreadable file fails with the IniFile's own message.
    if (!ini.unreadable().isEmpty())
        return fail(ini.unreadable());
    const QString section = QStringLiteral("db");
    DbIniSettings settings;
    settings.ServerName = ini.readString(section, QStringLiteral("ServerName"));
    settings.DatabaseName = ini.readString(section, QStringLiteral("DatabaseName"));
    settings.Local = ini.readString(section, QStringLiteral("Local"));
    settings.UserName = ini.readString(section, QStringLiteral("UserName"));
    const QString stored = ini.readString(section, QStringLiteral("Password"));
    // An empty stored password skips deciphering and stays empty; a failed deciphering fails the
    // whole read.
    if (!stored.isEmpty()) {
        auto plain = DecryptString(stored, cipherKeyText);
        if (!plain)
            return fail(plain);
        settings.Password = plain.value();
    }
    return settings;
}
