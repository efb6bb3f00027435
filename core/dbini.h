#pragma once

// The connection settings of "db.ini" (section "db"), written by the setup tool.

#include "core/result.h"

#include <QString>

struct DbIniSettings
{
    QString ServerName;
    QString DatabaseName;
    QString Local;
    QString UserName;
    QString Password; // deciphered
};

// Reads "db.ini" of the program folder; a missing file or key gives empty values. Fails only when
// the stored password is not an enciphered text.
Result<DbIniSettings> ReadDbIni(const QString &cipherKeyText);
