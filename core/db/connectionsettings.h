#pragma once

// What it takes to open a connection like another one on a thread of its own: a connection may
// only be used on the thread that made it, so a worker gets the settings, not the connection.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

struct ConnectionSettings
{
    QString driver;
    QString databaseName;
    QString hostName;
    int port = -1;
    QString userName;
    QString password;
    QString connectOptions;

    static ConnectionSettings of(const QSqlDatabase &db);
    bool isSqlite() const { return driver == QLatin1String("QSQLITE"); }

    // Opens a connection under `name` on the calling thread, hands it to `work` and removes it
    // again, whatever `work` returns.
    Status with(const QString &name, const std::function<Status(const QSqlDatabase &)> &work) const;
};
