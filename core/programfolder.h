#pragma once

// The folder the settings files, logs, templates and the embedded database are found in: the
// folder of the running program, unless a test points it elsewhere.

#include <QString>

// With a trailing '/'.
QString programFolder();
void setProgramFolder(const QString &folder);
// A file name relative to the program folder, found without regard to case ("DB.ini" is "db.ini");
// when no such file exists, the name as given inside the program folder.
QString programFile(const QString &name);
