#include "core/secretsettings.h"

#include "core/inifile.h"
#include "core/programfolder.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

constexpr auto kFileName = "secret.ini";
constexpr auto kSection = "secret";

QString randomLetters(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    return text;
}

} // namespace

Result<SecretSettings> SecretSettings::load()
{
    IniFile ini = IniFile::inProgramFolder(QString::fromLatin1(kFileName));
    SecretSettings settings;
    settings.CipherKeyText = ini.readString(kSection, QStringLiteral("CipherKeyText"));
    settings.AccessDbPassword = ini.readString(kSection, QStringLiteral("AccessDbPassword"));

    const bool created = !ini.exists();
    if (!ini.hasKey(kSection, QStringLiteral("CipherKeyText"))) {
        settings.CipherKeyText = randomLetters(7);
        if (auto written =
                ini.writeString(kSection, QStringLiteral("CipherKeyText"), settings.CipherKeyText);
            !written)
            return fail(written.error());
    }
    if (!ini.hasKey(kSection, QStringLiteral("AccessDbPassword"))) {
        settings.AccessDbPassword = randomLetters(15);
        if (auto written = ini.writeString(kSection, QStringLiteral("AccessDbPassword"),
                                           settings.AccessDbPassword);
            !written)
            return fail(written.error());
    }
    if (created)
        QFile::setPermissions(ini.path(), QFile::ReadOwner | QFile::WriteOwner);
    return settings;
}
