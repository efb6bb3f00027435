// Writes the delivered embedded database from the SQLite script. An existing file is left alone:
// it may hold a shop's sales, and a build must never overwrite them.

#include "core/db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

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
        return 0;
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
