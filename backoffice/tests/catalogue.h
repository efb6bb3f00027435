#pragma once

// The back-office tests' short forms over the shared catalogue builder, and the few rows it does
// not build: package units, counts, and a write the database is made to refuse.

#include "core/db/sql.h"
#include "core/tests/support/catalogue.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTest>

namespace catalogue {

inline qlonglong item(const QSqlDatabase &db, const QString &barcode, const QString &kind = "1",
                      const QString &price = "2")
{
    CatalogueItem row;
    row.barcode = barcode;
    row.goodsname = "Item " + barcode;
    row.price = price.toDouble();
    row.kind = kind;
    auto id = CatalogueBuilder(db).item(row);
    if (!id.ok())
        qWarning("%s", qPrintable(id.error()));
    return id.valueOr(0);
}

inline bool kind(const QSqlDatabase &db, const QString &selfid, const QString &parent,
                 const QString &name)
{
    return CatalogueBuilder(db).category(selfid, parent, name).ok();
}

inline bool unit(const QSqlDatabase &db, int number, const QString &name)
{
    return Sql::run(db, "test_unit", "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (:no, :n)",
                    {{":no", number}, {":n", name}})
        .ok();
}

inline bool extraBarcode(const QSqlDatabase &db, qlonglong mid, const QString &barcode)
{
    return CatalogueBuilder(db).extraBarcode(mid, barcode, "Box", 10, 20).ok();
}

// A user with the rights given, each with every flag, and none of the others.
inline Status userWith(const QSqlDatabase &db, const QString &user, const QList<int> &codes)
{
    CatalogueBuilder build(db);
    if (auto made = build.user(user); !made)
        return made;
    for (int code : codes) {
        if (auto granted = build.grant(user, code); !granted)
            return granted;
    }
    return {};
}

inline int count(const QSqlDatabase &db, const QString &statement, const SqlValues &values = {})
{
    return Sql::scalar(db, "test_count", statement, values).valueOr(QVariant(-1)).toInt();
}

// Makes the database refuse every `operation` ("UPDATE", "DELETE") on a table, as a full disk or
// a lost server refuses a write in the middle of a change.
inline bool refuse(const QSqlDatabase &db, const QString &engine, const QString &table,
                   const QString &operation)
{
    if (engine == QLatin1String("sqlite"))
        return Sql::run(db, "test_refuse",
                        QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 BEGIN SELECT "
                                       "RAISE(ABORT, 'refused'); END")
                            .arg(table, operation))
            .ok();
    return Sql::run(db, "test_refuse_function",
                    "CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE "
                    "EXCEPTION 'refused'; END $$ LANGUAGE plpgsql")
               .ok() &&
           Sql::run(db, "test_refuse",
                    QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 FOR EACH ROW EXECUTE "
                                   "FUNCTION refuse()")
                        .arg(table, operation))
               .ok();
}

} // namespace catalogue
