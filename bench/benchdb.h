#pragma once

// A fresh database of the current schema for one benchmark: a SQLite file in a temporary folder,
// or a PostgreSQL database made anew on the cluster that SHOPDESK_PG_HOST, SHOPDESK_PG_PORT and
// SHOPDESK_PG_USER name. Each benchmark fills it with its own history.

#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/db/sql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace bench {

struct Database
{
    QTemporaryDir dir;
    QString connection;
    QString error; // empty when the database is open
};

// `tag` names the connections ("bench-TAG-sqlite") and the server database ("shopdesk_bench_TAG").
inline std::unique_ptr<Database> openDatabase(const QString &tag, bool sqlite)
{
    auto made = std::make_unique<Database>();
    made->connection = QStringLiteral("bench-%1-%2").arg(tag, sqlite ? "sqlite" : "postgres");
    const QString name = QStringLiteral("shopdesk_bench_%1").arg(tag);
    const auto server = [](QSqlDatabase &db, const QString &database) {
        db.setHostName(qEnvironmentVariable("SHOPDESK_PG_HOST", "127.0.0.1"));
        db.setPort(qEnvironmentVariableIntValue("SHOPDESK_PG_PORT"));
        db.setUserName(qEnvironmentVariable("SHOPDESK_PG_USER", "postgres"));
        db.setDatabaseName(database);
    };
    QSqlDatabase db;
    if (sqlite) {
        const QString path = made->dir.filePath(QStringLiteral("Torvel.db"));
        if (auto created = Schema::createSqliteFile(path); !created) {
            made->error = created.error();
            return made;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), made->connection);
        db.setDatabaseName(path);
    } else {
        const QString adminName = QStringLiteral("bench-%1-admin").arg(tag);
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminName);
            server(admin, QStringLiteral("postgres"));
            if (!admin.open()) {
                made->error = admin.lastError().text();
                return made;
            }
            (void)Sql::run(admin, "drop", QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            (void)Sql::run(admin, "create", QStringLiteral("CREATE DATABASE %1").arg(name));
            admin.close();
        }
        QSqlDatabase::removeDatabase(adminName);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), made->connection);
        server(db, name);
    }
    if (!db.open()) {
        made->error = db.lastError().text();
        return made;
    }
    if (!sqlite) {
        if (auto applied = Schema::apply(db, Engine::Postgres); !applied)
            made->error = applied.error();
    }
    return made;
}

// Opens the connection anew, its prepared statements forgotten first: on a server, a new
// session in a new server process.
inline Status reopen(QSqlDatabase db)
{
    Sql::forgetStatements(db);
    db.close();
    if (!db.open())
        return Status::failure(db.lastError().text());
    return {};
}

// The runner takes the path of a data module's connection only on a connection whose owner says
// how it is reopened: the benchmark's connection is made one, so that the project side runs as the
// programs run.
inline void runAsDataModule(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    Sql::setReopener(name,
                     [name]() -> Status { return reopen(QSqlDatabase::database(name, false)); });
}

// Readies a freshly filled database for timing, as a shop's data is once it has settled: analysed,
// and on PostgreSQL also vacuumed and written out, else the server's own vacuum of the new rows
// and the checkpoint it spreads over the next seconds run during the timed rounds. An empty
// text when done, else the error.
inline QString settle(const QSqlDatabase &db)
{
    const bool sqlite = Dialect::of(db).isSqlite();
    const QStringList statements =
        sqlite ? QStringList{QStringLiteral("ANALYZE")}
               : QStringList{QStringLiteral("VACUUM ANALYZE"), QStringLiteral("CHECKPOINT")};
    for (const QString &statement : statements) {
        if (auto done = Sql::run(db, "settle", statement); !done.ok())
            return done.error();
    }
    return {};
}

} // namespace bench
