#pragma once

// The two settings of an installation that are not ini keys of "Option.ini" or "db.ini": the key
// text of the password cipher, shared with the setup tool, and the database password of the
// embedded file. They live in "secret.ini" in the program folder, readable by its owner only.
//
// The key cannot be made up again once passwords are stored under it: a new key locks out every
// user with a password. So a missing file is made only for a fresh database (see
// OpenInstallation in core/startup.h).

#include "core/result.h"

#include <QString>

#include <optional>

struct SecretSettings
{
    QString CipherKeyText;
    QString AccessDbPassword;

    static QString fileName() { return QStringLiteral("secret.ini"); }
    // The file of the program folder.
    static QString path();

    // Reads the file; nullopt when there is none or it holds no key text. A file that others may
    // read or write is first tightened to owner read and write (and the log says so); a missing
    // AccessDbPassword is written.
    static Result<std::optional<SecretSettings>> read();
    // Writes a new file with a random key text, readable by its owner only from its first byte.
    // Fails when a key text is already there.
    static Result<SecretSettings> create();

    // Refusing to start without the file, as a new key would lock everyone out.
    static QString missingText();
    // The same for a file that is there but holds no key text (damaged, or not this file).
    static QString damagedText();
    // Whichever of the two the program folder's file calls for.
    static QString withoutKeyText();
};
