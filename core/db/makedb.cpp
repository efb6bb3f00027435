// Writes the delivered embedded database from the SQLite script. An existing file is never
// overwritten, as it may hold a shop's sales; one of an older version gets the upgrade steps
// Harrowmend would run, so a build tree's file keeps opening after a schema change.

#include "core/db/schema.h"
#include "core/db/schemasteps.h"
#include "core/db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <cstdio>

static int upgradeExisting(const QString &target)
{
    bool upgraded = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "makedb-upgrade");
        db.setDatabaseName(target);
        if (db.open()) {
            auto stored = SchemaSteps::storedVersion(db);
            if (stored.ok() && stored.value() < SchemaSteps::currentVersion())
                upgraded = SchemaSteps::upgrade(db, [](const QString &line) {
                    if (!line.endsWith(SchemaSteps::presentText("")))
                        std::fprintf(stderr, "shop_makedb: %s\n", qPrintable(line));
                });
            Sql::forgetStatements(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("makedb-upgrade"));
    return upgraded ? 0 : 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: shop_makedb DATA/Torvel.db\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    // An empty file is what a stray sqlite3 call leaves behind, not a database.
    if (QFileInfo(target).size() > 0)
        return upgradeExisting(target);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString partial = target + QStringLiteral(".new");
    QFile::remove(partial);
    const Status made = Schema::createSqliteFile(partial);
    const QString &error = made.error();
    if (error.isEmpty())
        QFile::remove(target);
    if (!error.isEmpty() || !QFile::rename(partial, target)) {
        std::fprintf(stderr, "shop_makedb: cannot write %s: %s\n", argv[1], qPrintable(error));
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
