#include "core/startup.h"

#include "core/inifile.h"
#include "core/maintenance/backup.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"
#include "core/scratchcopy.h"
#include "core/secretsettings.h"
#include "core/tdm.h"
#include "core/users.h"

#include <QFileInfo>

Result<DbIniSettings> OpenInstallation(TDM &dm)
{
    // Every window reads the option files; one that cannot be read would be taken for defaults.
    for (const QString &name : {optionFileName(), appOptionFileName()}) {
        const IniFile options = IniFile::inProgramFolder(name);
        if (!options.unreadable().isEmpty())
            return fail(options.unreadable());
    }
    auto secrets = SecretSettings::read();
    if (!secrets.ok())
        return fail(secrets);
    const bool keyMissing = !secrets.value().has_value();
    if (!keyMissing)
        dm.secrets = *secrets.value();

    // Without the file there is no key to decipher the server password with; with it, the key is
    // the one the passwords were stored under.
    auto settings = ReadDbIni(keyMissing ? QString() : dm.secrets.CipherKeyText);
    if (!settings.ok())
        return fail(settings);
    DbIniSettings ini = settings.value();
    if (keyMissing && ini.Local == QLatin1String("0") && !ini.Password.isEmpty())
        return fail(SecretSettings::withoutKeyText());
    dm.LocalFlag = ini.Local;

    const QString dataSource = ini.Local == QLatin1String("1")
                                   ? programFile(QStringLiteral("DATA/Torvel.db"))
                                   : ini.ServerName;
    // A restore killed midway is logged as such, and its incoming copy beside the file goes;
    // nothing else would do either.
    DatabaseBackup::logUnfinishedRestore();
    if (ini.Local == QLatin1String("1"))
        DatabaseBackup::removeStaleRestoreCopies(QFileInfo(dataSource).absolutePath());
    // So does a backup killed midway, in the backup folder, and the marked copy of a workbook
    // beside it that a killed import left.
    DatabaseBackup::removeStaleBackups(readOptionFolder(Opt::backpath));
    ScratchCopy::removeAbandoned();
    if (auto connected =
            dm.ConnectDatabase(dataSource, ini.DatabaseName, ini.Local, ini.Password, ini.UserName);
        !connected.ok())
        return fail(connected);
    if (!keyMissing)
        return ini;

    auto stored = AnyPasswordStored(dm.MainConn());
    if (!stored.ok() || stored.value()) {
        dm.close();
        return fail(stored.ok() ? SecretSettings::withoutKeyText() : stored.error());
    }
    auto made = SecretSettings::create();
    if (!made.ok()) {
        dm.close();
        return fail(made);
    }
    dm.secrets = made.value();
    return ini;
}
