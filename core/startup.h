#pragma once

// What every main window's creation does before its login: reads "secret.ini" and "db.ini" and
// connects the data module to the embedded file or the server. Also where a missing
// "secret.ini" is made, and only for a fresh database, one without stored passwords: with
// passwords it refuses, since a new key would lock their users out.

#include "core/dbini.h"
#include "core/result.h"

class TDM;

// On success the data module is connected and holds the secrets; on failure it is closed and
// the error is the message to show before the program ends.
Result<DbIniSettings> OpenInstallation(TDM &dm);
