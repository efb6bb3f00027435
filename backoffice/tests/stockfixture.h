#pragma once

// The history a stock test stands on, written with plain statements: base quantities, sale
// lines, stock documents of any kind (counted or not) and stocktake sheets.

#include "backoffice/tests/catalogue.h"
#include "core/db/sql.h"
#include "core/tests/support/records.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace stock {

inline bool setBase(const QSqlDatabase &db, const QString &barcode, const QVariant &number)
{
    return Sql::run(db, "test_base", "UPDATE base_table SET number = :n WHERE barcode = :b",
                    {{":n", number}, {":b", barcode}})
        .ok();
}

inline bool setLimits(const QSqlDatabase &db, const QString &barcode, const QVariant &upper,
                      const QVariant &lower)
{
    return Sql::run(db, "test_limits",
                    "UPDATE base_table SET shangxian = :u, xiaxian = :l WHERE barcode = :b",
                    {{":u", upper}, {":l", lower}, {":b", barcode}})
        .ok();
}

// An item with its base stock and its two limits (a null QVariant for a limit not set).
struct LimitedItem
{
    const char *barcode;
    double stock;
    QVariant upper;
    QVariant lower;
};

inline bool limitedItems(const QSqlDatabase &db, std::initializer_list<LimitedItem> items)
{
    for (const LimitedItem &item : items) {
        if (!catalogue::item(db, item.barcode) || !setBase(db, item.barcode, item.stock) ||
            !setLimits(db, item.barcode, item.upper, item.lower))
            return false;
    }
    return true;
}

inline QVariant noLimit()
{
    return QVariant(QMetaType(QMetaType::Double));
}

inline bool sale(const QSqlDatabase &db, const QString &barcode, double number,
                 const QVariant &memo = QVariant(QMetaType(QMetaType::QString)))
{
    return Sql::run(
               db, "test_sale",
               "INSERT INTO sale_table (barcode, goodsname, number, saledate, Memo) "
               "VALUES (:b, 'x', :n, :d, :m)",
               {{":b", barcode}, {":n", number}, {":d", sqlDate(QDate(2026, 3, 2))}, {":m", memo}})
        .ok();
}

// A document of kind `jinhuo` with one line; gives the head's id (0 on failure).
inline qlonglong document(const QSqlDatabase &db, int jinhuo, const QString &barcode, double number,
                          const QString &sign = "*", qlonglong supplier = 0)
{
    // Numbers are unique within a kind.
    static int made = 0;
    ++made;
    auto head = Sql::insert(db, "test_doc_head",
                            "INSERT INTO InProduct (Pan_sn, Pan_date, Jinhuo, SuppId, Out_Sign) "
                            "VALUES (:sn, :d, :k, :s, :sign)",
                            "Inpid",
                            {{":sn", QString("T%1").arg(made, 4, 10, QChar('0'))},
                             {":d", sqlDate(QDate(2026, 3, 1))},
                             {":k", jinhuo},
                             {":s", supplier},
                             {":sign", sign}});
    if (!head.ok())
        return 0;
    const bool line = Sql::run(db, "test_doc_line",
                               "INSERT INTO InProduct_Salve (InPid, barcode, goodsname, InNumber) "
                               "VALUES (:h, :b, 'x', :n)",
                               {{":h", head.value()}, {":b", barcode}, {":n", number}})
                          .ok();
    return line ? head.value() : 0;
}

// A stocktake sheet with one line of difference `diff`; gives the sheet's id (0 on failure).
inline qlonglong stocktake(const QSqlDatabase &db, const QString &number, const QString &barcode,
                           double diff, const QString &sign = "*")
{
    auto head = Sql::insert(db, "test_pan_head",
                            "INSERT INTO PAN_MAIN (Pan_SN, Pan_date, Out_Sign) "
                            "VALUES (:sn, :d, :sign)",
                            "PanId",
                            {{":sn", number}, {":d", sqlDate(QDate(2026, 3, 3))}, {":sign", sign}});
    if (!head.ok())
        return 0;
    const bool line = Sql::run(db, "test_pan_line",
                               "INSERT INTO PAN_salve (PanID, barcode, goodsname, Old_Number, "
                               "Fact_Number, Diff_Number) VALUES (:h, :b, 'x', 0, :n, :n2)",
                               {{":h", head.value()}, {":b", barcode}, {":n", diff}, {":n2", diff}})
                          .ok();
    return line ? head.value() : 0;
}

// The stock of `barcode` in tmp2; an invalid QVariant when it has no row, a null one when the
// row's quantity is null.
inline QVariant tmp2Qty(const QSqlDatabase &db, const QString &barcode)
{
    auto rows = records(db, "SELECT Qty FROM tmp2 WHERE barcode = :b", {{":b", barcode}});
    if (!rows.ok() || rows.value().isEmpty())
        return {};
    return rows.value().first().value("Qty");
}

inline QVariant viewQty(const QSqlDatabase &db, const QString &barcode)
{
    auto rows = records(db, "SELECT Qty FROM StockInfo WHERE Barcode = :b", {{":b", barcode}});
    if (!rows.ok() || rows.value().isEmpty())
        return {};
    return rows.value().first().value("Qty");
}

} // namespace stock
