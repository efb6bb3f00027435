#pragma once

// The POS IDs the report windows' terminal boxes offer: "01" to "20".

#include <QStringList>

inline QStringList reportTerminals()
{
    QStringList terminals;
    for (int i = 1; i <= 20; ++i)
        terminals << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return terminals;
}
