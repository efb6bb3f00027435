/*
 * Finds a host's address by running ping once, sending its output to a file in the program folder,
 * and scanning that file for the first text in brackets. ResolveServerIP reads the host and two
 * flags from the options and calls lookupServerAddress only when neither flag rules a lookup out;
 * addressInPingOutput and bracketedAt do the scanning.
 */
#include "core/serverlookup.h"

#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"

#include <QFile>
#include <QList>
#include <QProcess>

namespace {

constexpr qsizetype kLongestAddress = 20;

QString outputFile()
{
    return programFolder() + QStringLiteral("Ipinfo.kst");
}

// The bracketed text that starts after `open` in `line`, when it closes within the longest
// address and holds no opening bracket of its own.
QString bracketedAt(const QString &line, qsizetype open)
{
    const QChar closing = line[open] == u'[' ? u']' : u')';
    // The closing bracket must come within 20 characters of the opening one; for "(::1)" with the
    // opening at 0, i reaches 4 and the result is mid(1, 3), "::1".
    for (qsizetype i = open + 1; i < line.size() && i <= open + kLongestAddress; ++i) {
        if (line[i] == closing)
            return line.mid(open + 1, i - open - 1);
        // Another opening bracket ends this attempt; the outer loop then tries that inner bracket.
        if (line[i] == u'[' || line[i] == u'(')
            return {};
    }
    return {};
}

} // namespace

QString addressInPingOutput(const QByteArray &output)
{
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &bytes : lines) {
        const QString line = QString::fromLocal8Bit(bytes);
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] != u'[' && line[i] != u'(')
                continue;
            // Text that is only spaces, such as "( )", is skipped, and the scan goes on.
            if (QString found = bracketedAt(line, i); !found.trimmed().isEmpty())
                return found;
        }
    }
    return {};
}

TResultIP lookupServerAddress(const QString &host, int timeLimitMs)
{
    TResultIP result{host, {}};
    // ping would read such a name as one of its options.
    if (host.trimmed().isEmpty() || host.startsWith(u'-'))
        return result;
    // Only what this run of ping writes is ever read.
    const QString file = outputFile();
    // The old file is removed first, so a ping that fails to write cannot leave stale output to be
    // read.
    QFile::remove(file);
    QProcess ping;
    ping.setProgram(QStringLiteral("ping"));
    // This sends one echo request, and "--" makes the host the only operand after the options.
    ping.setArguments({QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                       QStringLiteral("5"), QStringLiteral("--"), host});
    ping.setStandardOutputFile(file, QIODevice::Truncate);
    ping.setStandardErrorFile(QProcess::nullDevice());
    ping.start();
    if (!ping.waitForStarted(timeLimitMs))
        return result;
    if (!ping.waitForFinished(timeLimitMs)) {
        ping.kill();
        // The process is given up to one second to end after it is killed.
        ping.waitForFinished(1000);
        return result;
    }
    if (ping.exitStatus() != QProcess::NormalExit)
        return result;
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly))
        return result;
    result.address = addressInPingOutput(written.readAll());
    return result;
}

TResultIP ResolveServerIP()
{
    const IniFile ini = IniFile::inProgramFolder(QStringLiteral("Option.ini"));
    const QString host = optionText(ini, Opt::YiMing);
    // No lookup is done here, so the caller keeps its configured address.
    if (optionInt(ini, Opt::Server) == 1 || optionInt(ini, Opt::NetType) == 2)
        return {host, {}};
    return lookupServerAddress(host);
}
