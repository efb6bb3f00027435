#pragma once

// The upgrade run of Harrowmend on the embedded database file: opens the file read-write (never
// creating it), runs every upgrade step with its memo line, and stamps the version when all are
// there. Shows nothing itself; the window or the log shows the lines.

#include <QString>
#include <QStringList>

namespace Harrowmend {

// "DATA/Torvel.db" under the working folder, made absolute.
QString databasePath();

struct RunResult
{
    QStringList lines;
    bool complete = false; // connected and every step there
};

RunResult run(const QString &path);

QString connectedText();
QString connectFailedText();

} // namespace Harrowmend
