#pragma once

// Copies a job writes beside a user's file under a hidden name and renames over it only when
// whole (a workbook marked by an import). Each is noted in the program folder while it exists, so
// that when the job is killed the next job of its kind, or the next start, removes what it left
// beside the file, wherever that is.

#include "core/heldnote.h"

#include <QString>

namespace ScratchCopy {

// Notes `copy` (an absolute path whose file name begins with ".") until
// the note is destroyed: destroy it after the copy is renamed or removed. held() is false when
// the note could not be written.
HeldNote note(const QString &copy);
// Removes every noted copy whose job is gone, with the temporary files beside it that a library
// writing the copy names after it (the copy's name and a dot and six characters).
void removeAbandoned();

} // namespace ScratchCopy
