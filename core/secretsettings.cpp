/*
 * Reads and creates the owner-only ini file that holds the cipher key text and the embedded
 * database's password. Both read and create call tighten on an existing file before they open it,
 * so a file that others may read is either narrowed to owner read and write or refused. create
 * either writes a new file that is private from the moment it is opened, or adds the keys to an
 * existing file that lacks a key text. The three text functions build the refusal messages, and
 * withoutKeyText picks one of them by whether the file is there.
 */
#include "core/secretsettings.h"

#include "core/inifile.h"
#include "core/programfolder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr auto kSection = "secret";
constexpr auto kKeyText = "CipherKeyText";
constexpr auto kDbPassword = "AccessDbPassword";
constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner;

QString randomLetters(int count)
{
    // bounded(26) gives 0 to 25, so each character is a lowercase letter from a to z.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    return text;
}

// The Unix mode bits of Qt's permissions (Qt keeps owner and user apart; the owner's count).
int modeBits(QFile::Permissions p)
{
    // For example, ReadOwner, WriteOwner and ReadGroup give 0640.
    int mode = 0;
    mode |= p & QFile::ReadOwner ? 0400 : 0;
    mode |= p & QFile::WriteOwner ? 0200 : 0;
    mode |= p & QFile::ExeOwner ? 0100 : 0;
    mode |= p & QFile::ReadGroup ? 040 : 0;
    mode |= p & QFile::WriteGroup ? 020 : 0;
    mode |= p & QFile::ExeGroup ? 010 : 0;
    mode |= p & QFile::ReadOther ? 04 : 0;
    mode |= p & QFile::WriteOther ? 02 : 0;
    mode |= p & QFile::ExeOther ? 01 : 0;
    return mode;
}

Status tighten(const QString &path)
{
    const int mode = modeBits(QFile::permissions(path));
    // Any bit outside owner read and write fails this test, for example group read 040 or owner
    // execute 0100; files at 0600, 0400 or 0 pass unchanged.
    if ((mode & ~0600) == 0)
        return {};
    if (!QFile::setPermissions(path, kPrivate))
        return fail(QStringLiteral("The file %1 can be read by other users of this computer, and "
                                   "its permissions cannot be set to 0600.")
                        .arg(path));
    // The old mode is logged in octal and padded to four digits, for example 0644.
    qWarning().noquote() << QStringLiteral("%1 had mode %2; tightened to 0600.")
                                .arg(path, QString::number(mode, 8).rightJustified(4, u'0'));
    return {};
}

} // namespace

QString SecretSettings::path()
{
    return programFile(fileName());
}

QString SecretSettings::missingText()
{
    return QStringLiteral(
               "The file %1 is missing. The stored passwords are enciphered under the key "
               "it holds, so a new one would lock every user out. Restore the file from "
               "a backup of this installation and start the program again.")
        .arg(path());
}

QString SecretSettings::damagedText()
{
    return QStringLiteral(
               "The file %1 is damaged: it holds no key text that can be read. The stored "
               "passwords are enciphered under the key it held, so a new one would lock every "
               "user out. Restore the file from a backup of this installation and start the "
               "program again.")
        .arg(path());
}

QString SecretSettings::withoutKeyText()
{
    const QFileInfo file(path());
    // QFileInfo::exists follows links, so a link whose target is gone is reported as damaged, not
    // missing.
    return file.exists() || file.isSymLink() ? damagedText() : missingText();
}

Result<std::optional<SecretSettings>> SecretSettings::read()
{
    const QString file = path();
    // No file is not an error: the empty optional leaves the choice to the caller.
    if (!QFile::exists(file))
        return std::optional<SecretSettings>();
    if (auto tight = tighten(file); !tight.ok())
        return fail(tight);
    IniFile ini(file);
    if (!ini.unreadable().isEmpty())
        return fail(ini.unreadable());
    // A file without the key text is treated as having none, just as if there were no file.
    if (!ini.hasKey(kSection, QString::fromLatin1(kKeyText)))
        return std::optional<SecretSettings>();
    SecretSettings settings;
    settings.CipherKeyText = ini.readString(kSection, QString::fromLatin1(kKeyText));
    settings.AccessDbPassword = ini.readString(kSection, QString::fromLatin1(kDbPassword));
    // A missing password is written back at once, so every later read returns the same value.
    if (!ini.hasKey(kSection, QString::fromLatin1(kDbPassword))) {
        settings.AccessDbPassword = randomLetters(15);
        if (auto written = ini.writeString(kSection, QString::fromLatin1(kDbPassword),
                                           settings.AccessDbPassword);
            !written.ok())
            return fail(written);
    }
    return std::optional<SecretSettings>(settings);
}

Result<SecretSettings> SecretSettings::create()
{
    const QString file = path();
    SecretSettings settings;
    settings.CipherKeyText = randomLetters(7);
    if (!QFile::exists(file)) {
        settings.AccessDbPassword = randomLetters(15);
        // Written straight into a file made private, so the key never sits where others may
        // read it, not even for a moment.
        QFile out(file);
        // NewOnly makes the open fail if a file appeared after the exists check, so an existing
        // file is never overwritten.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivate))
            return fail(
                QStringLiteral("The file %1 cannot be created: %2").arg(file, out.errorString()));
        // CRLF lines, for example "[secret]", then "CipherKeyText=…", then "AccessDbPassword=…".
        const QByteArray text =
            QStringLiteral("[%1]\r\n%2=%3\r\n%4=%5\r\n")
                .arg(QString::fromLatin1(kSection), QString::fromLatin1(kKeyText),
                     settings.CipherKeyText, QString::fromLatin1(kDbPassword),
                     settings.AccessDbPassword)
                .toUtf8();
        // A file that was only partly written is removed, so the next start finds no file rather
        // than one that lacks a key.
        if (out.write(text) != text.size() || !out.flush()) {
            const QString error = out.errorString();
            out.close();
            QFile::remove(file);
            return fail(QStringLiteral("The file %1 cannot be written: %2").arg(file, error));
        }
    } else {
        if (auto tight = tighten(file); !tight.ok())
            return fail(tight);
        IniFile ini(file);
        if (ini.hasKey(kSection, QString::fromLatin1(kKeyText)))
            return fail(QStringLiteral("The file %1 already holds a key text.").arg(file));
        // A password already in the file is kept, because the embedded database may already be
        // locked with it.
        settings.AccessDbPassword = ini.hasKey(kSection, QString::fromLatin1(kDbPassword))
                                        ? ini.readString(kSection, QString::fromLatin1(kDbPassword))
                                        : randomLetters(15);
        // The key text is written before the password.
        for (const auto &[key, value] : {std::pair{kKeyText, settings.CipherKeyText},
                                         std::pair{kDbPassword, settings.AccessDbPassword}}) {
            if (auto written = ini.writeString(kSection, QString::fromLatin1(key), value);
                !written.ok())
                return fail(written);
        }
    }
    qInfo().noquote()
        << QStringLiteral("Made %1 with a new key text for a fresh database.").arg(file);
    return settings;
}
