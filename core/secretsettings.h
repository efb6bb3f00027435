#pragma once

// The two settings of an installation that are not ini keys of "Option.ini" or "db.ini": the key
// text of the password cipher, shared with the setup tool, and the database password of the
// embedded file. They live in "secret.ini" in the program folder, readable by its owner only, and
// are made up at random the first time.

#include "core/result.h"

#include <QString>

struct SecretSettings
{
    QString CipherKeyText;
    QString AccessDbPassword;

    // Reads "secret.ini" of the program folder, writing what is missing.
    static Result<SecretSettings> load();
};
