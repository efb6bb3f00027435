#pragma once

// A few catalogue rows for the back-office tests: items, categories, units and lines that carry
// a barcode, each one statement, failing the test when the database refuses.

#include "core/db/sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QTest>

namespace catalogue {

inline qlonglong item(const QSqlDatabase &db, const QString &barcode, const QString &kind = "1",
                      const QString &price = "2")
{
    auto id = Sql::insert(
        db, "test_item",
        "INSERT INTO base_table (barcode, goodsname, unit, price, INprice, "
        "ProKindId, Ypdm) VALUES (:b, :n, 'pcs', :p, 1, :k, 0)",
        "id", {{":b", barcode}, {":n", "Item " + barcode}, {":p", price.toDouble()}, {":k", kind}});
    if (!id.ok())
        qWarning("%s", qPrintable(id.error()));
    return id.valueOr(0);
}

inline bool kind(const QSqlDatabase &db, const QString &selfid, const QString &parent,
                 const QString &name)
{
    return Sql::run(db, "test_kind",
                    "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES (:s, :p, :n)",
                    {{":s", selfid}, {":p", parent}, {":n", name}})
        .ok();
}

inline bool unit(const QSqlDatabase &db, int number, const QString &name)
{
    return Sql::run(db, "test_unit", "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (:no, :n)",
                    {{":no", number}, {":n", name}})
        .ok();
}

inline bool extraBarcode(const QSqlDatabase &db, qlonglong mid, const QString &barcode)
{
    return Sql::run(db, "test_extra",
                    "INSERT INTO BaseDetail (Mid, Barcode, Danwei, huanSuan, xiaojia) VALUES "
                    "(:m, :b, 'Box', 10, 20)",
                    {{":m", mid}, {":b", barcode}})
        .ok();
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
