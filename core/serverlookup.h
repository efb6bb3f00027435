#pragma once

// The head-office server's current address found from its host name by running the system's
// ping (an argument list, never a shell) and reading the address it prints. Blocks the calling
// thread until ping ends or the time limit kills it.

#include <QByteArray>
#include <QString>

struct TResultIP
{
    QString host;
    QString address; // empty: keep the configured server address
};

// Reads YiMing, Server and NetType of section SocketInfo of "Option.ini"; looks the host up only
// when Server is not 1 and NetType is not 2.
TResultIP ResolveServerIP();

// Runs ping for `host`, writes its output to "Ipinfo.kst" in the program folder and reads the
// address from it once ping has ended. No address for a host name that could be taken for an
// option (it starts with "-"), a ping that cannot run or outlives `timeLimitMs`, or output
// without one.
inline constexpr int kServerLookupLimitMs = 30000;
TResultIP lookupServerAddress(const QString &host, int timeLimitMs = kServerLookupLimitMs);

// The first text of at most 20 characters in brackets or parentheses, line by line; nested
// brackets skip to the inner text ("localhost(localhost (::1))" gives "::1").
QString addressInPingOutput(const QByteArray &output);
