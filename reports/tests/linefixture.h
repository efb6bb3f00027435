#pragma once

// A small shop's March 2026 for the report tests, the same on both engines:
//
//   categories  1 "Categories" (root), 101 Drinks, 101001 Tea (under Drinks), 102 Snacks
//   goods       6901 Tea (101001, cost 1.50), 6902 Cola (101, cost 2.00), 6903 Chips (102, no
//               cost), 6905 Nuts (102, cost 1.00), 6904 Odd (category 999, which is gone), the
//               pseudo item 0x00 (root, cost 0); 6999 was sold but left the catalogue
//   users       1 Administrator, 2 Alice, 3 Bob; lines of user 9 have no user row
//   members     1 Ann (M001), 2 Ben (M002)
//   suppliers   1 Acme, 2 Brill
//   purchases   PO0001 (Acme, 3/5) Cola 20 at 2.00; PO0002 (Brill, 2/10) Cola 10 at 2.50;
//               PO0003 (no supplier, 3/6) Tea 5 at 1.50; FH0001 (a delivery, 3/7) Chips 3
//
// Sale lines (id order): see kLines below. The period of the tests is March; line 7 is the
// day after it, line 8 the day before.

#include "core/db/sql.h"
#include "core/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>

namespace linefixture {

inline QDate march(int day)
{
    return QDate(2026, 3, day);
}

struct Line
{
    const char *barcode;
    const char *name;
    double number;
    double saleprice;
    double allprice;
    QDate day;
    const char *memo;
    const char *cashier;
    const char *salesperson;
    int member; // 0: none
    const char *terminal;
    const char *series;
    int cashType; // 0: none
};

inline const QList<Line> &lines()
{
    static const QList<Line> all{
        // 1: 4 Tea for 10.00, member Ann, terminal 01, cash
        {"6901", "Tea", 4, 2.5, 10, march(1), "Retail Sale", "2", "Sam", 1, "01", "SA0126030100001",
         1},
        // 2: 10 Cola for 25.00 (5.00 discount), terminal 03, Visa
        {"6902", "Cola", 10, 3, 25, march(15), "Retail Sale", "3", "", 0, "03", "SA0326031500001",
         2},
        // 3: a return of 2 Cola for -5.00, no payment type
        {"6902", "Cola", -2, -2.5, -5, march(20), "SaleReturn", "2", "Sam", 0, "03",
         "SA0326032000001", 0},
        // 4: a concession of 0.30 with line 2
        {"0x00", "Rounding(Discount)", 1, -0.3, -0.3, march(15), "Rounding", "3", "", 0, "03",
         "SA0326031500001", 2},
        // 5: a concession of 0.30 on the period's last day
        {"0x00", "Rounding(Discount)", 1, -0.3, -0.3, march(31), "Rounding", "2", "", 0, "01",
         "SA0126033100001", 1},
        // 6: 2 Chips (no cost) for 5.00 on the last day, member Ben, coupon
        {"6903", "Chips", 2, 2.5, 5, march(31), "Retail Sale", "2", "Tom", 2, "01",
         "SA0126033100001", 3},
        // 7: the day after the period
        {"6902", "Cola", 1, 3, 3, QDate(2026, 4, 1), "Retail Sale", "2", "", 0, "01",
         "SA0126040100001", 1},
        // 8: the day before the period
        {"6901", "Tea", 1, 2.5, 2.5, QDate(2026, 2, 28), "Retail Sale", "2", "", 0, "01",
         "SA0126022800001", 1},
        // 9: an item whose category is gone, sold by a user who is gone, member Ann
        {"6904", "Odd", 1, 1, 1, march(10), "Retail Sale", "9", "", 1, "03", "SA0326031000001", 2},
        // 10: an item that left the catalogue
        {"6999", "Gone", 1, 1, 1, march(10), "Retail Sale", "2", "", 0, "01", "SA0126031000001", 1},
        // 11: 3 Nuts for 9.00 by Bob on terminal 01, Visa, salesperson Sam
        {"6905", "Nuts", 3, 3, 9, march(12), "Retail Sale", "3", "Sam", 0, "01", "SA0126031200001",
         2},
    };
    return all;
}

inline Status run(const QSqlDatabase &db, const QString &text, const SqlValues &values = {})
{
    return Status::from(Sql::run(db, "line fixture", text, values));
}

inline Status item(const QSqlDatabase &db, const char *barcode, const char *name, const char *kind,
                   const QVariant &cost, double price)
{
    return run(db,
               QStringLiteral("INSERT INTO base_table (barcode, goodsname, unit, number, INprice, "
                              "price, ProKindId) VALUES (:b, :n, 'pcs', 0, :c, :p, :k)"),
               {{":b", barcode}, {":n", name}, {":c", cost}, {":p", price}, {":k", kind}});
}

inline Status purchase(const QSqlDatabase &db, int id, const char *number, int type,
                       const QDate &day, const QVariant &supplier, const char *barcode,
                       const char *name, double quantity, double cost)
{
    if (auto s = run(db,
                     QStringLiteral("INSERT INTO InProduct (Inpid, Pan_sn, Pan_date, Memo, Jinhuo, "
                                    "SuppId) VALUES (:id, :sn, :d, :m, :t, :s)"),
                     {{":id", id},
                      {":sn", number},
                      {":d", sqlDate(day)},
                      {":m", QStringLiteral("order %1").arg(number)},
                      {":t", type},
                      {":s", supplier}});
        !s.ok())
        return s;
    return run(db,
               QStringLiteral("INSERT INTO InProduct_Salve (InPid, barcode, goodsname, unit, "
                              "price, INprice, InNumber) VALUES (:id, :b, :n, 'pcs', 0, :c, :q)"),
               {{":id", id}, {":b", barcode}, {":n", name}, {":c", cost}, {":q", quantity}});
}

// Fills the database; gives the ids of the sale lines in the order of lines().
inline Result<QList<qlonglong>> fill(const QSqlDatabase &db)
{
    const QList<Status> steps{
        run(db, "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES ('101', '1', 'Drinks')"),
        run(db, "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES ('101001', '101', "
                "'Tea')"),
        run(db, "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES ('102', '1', 'Snacks')"),
        item(db, "6901", "Tea", "101001", 1.5, 2.5),
        item(db, "6902", "Cola", "101", 2.0, 3.0),
        item(db, "6903", "Chips", "102", QVariant(), 2.5),
        item(db, "6904", "Odd", "999", 0.5, 1.0),
        item(db, "6905", "Nuts", "102", 1.0, 3.0),
        run(db, "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                "VALUES ('2', 'Alice', '', 1)"),
        run(db, "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                "VALUES ('3', 'Bob', '', 1)"),
        run(db, "INSERT INTO CtMember (Auid, CtMemberNO, CtName) VALUES (1, 'M001', 'Ann')"),
        run(db, "INSERT INTO CtMember (Auid, CtMemberNO, CtName) VALUES (2, 'M002', 'Ben')"),
        run(db, "INSERT INTO suppliers (auid, allName) VALUES (1, 'Acme')"),
        run(db, "INSERT INTO suppliers (auid, allName) VALUES (2, 'Brill')"),
        purchase(db, 1, "PO0001", 1, march(5), 1, "6902", "Cola", 20, 2.0),
        purchase(db, 2, "PO0002", 1, QDate(2026, 2, 10), 2, "6902", "Cola", 10, 2.5),
        purchase(db, 3, "PO0003", 1, march(6), QVariant(), "6901", "Tea", 5, 1.5),
        purchase(db, 4, "FH0001", 2, march(7), 1, "6903", "Chips", 3, 1.0),
    };
    for (const Status &step : steps) {
        if (!step.ok())
            return fail(step);
    }
    QList<qlonglong> ids;
    for (const Line &line : lines()) {
        auto id = Sql::insert(
            db, "line fixture sale",
            QStringLiteral("INSERT INTO sale_table (barcode, goodsname, number, saleprice, "
                           "allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, "
                           "MemberId, ComputerNo, SaleSeries, CashType) VALUES (:b, :n, :q, :p, "
                           ":a, 0, :d, '10:00:00', :m, :c, :s, :mem, :t, :ser, :ct)"),
            QStringLiteral("id"),
            {{":b", line.barcode},
             {":n", line.name},
             {":q", line.number},
             {":p", line.saleprice},
             {":a", line.allprice},
             {":d", sqlDate(line.day)},
             {":m", line.memo},
             {":c", line.cashier},
             {":s", line.salesperson},
             {":mem", line.member ? QVariant(line.member) : QVariant(QMetaType(QMetaType::Int))},
             {":t", line.terminal},
             {":ser", line.series},
             {":ct",
              line.cashType ? QVariant(line.cashType) : QVariant(QMetaType(QMetaType::Int))}});
        if (!id.ok())
            return fail(id);
        ids << id.value();
    }
    return ids;
}

// Handovers: JJ1 Alice 3/1 over lines 1 to 6; JJ2 Bob 3/31 over lines 2 to 11; JJ3 of user 9
// (gone); JJ4 Alice 3/31 without stored ids; JJ5 Alice in April.
inline Status handovers(const QSqlDatabase &db, const QList<qlonglong> &ids)
{
    auto one = [&db](const char *number, const char *user, const QDate &day, const char *section,
                     double sold, double soldAmount, double returned, double returnedAmount,
                     const QVariant &first, const QVariant &last) {
        return run(db,
                   QStringLiteral("INSERT INTO JiaoJieban (Danhao, UserId, mData, daoban, "
                                  "xiaoshouNum, xiaoshouAmt, tuihuoNum, tuihuoAmt, mMemo, "
                                  "Sale_StId, Sale_EnId) VALUES (:n, :u, :d, :s, :q, :a, :rq, "
                                  ":ra, '', :f, :l)"),
                   {{":n", number},
                    {":u", user},
                    {":d", sqlDate(day)},
                    {":s", section},
                    {":q", sold},
                    {":a", soldAmount},
                    {":rq", returned},
                    {":ra", returnedAmount},
                    {":f", first},
                    {":l", last}});
    };
    const QVariant none{QMetaType(QMetaType::LongLong)};
    const QList<Status> steps{
        one("JJ1", "2", march(1), "08:00-16:00", 6, 15, 2, 5, ids.value(0), ids.value(5)),
        one("JJ2", "3", march(31), "16:00-22:00", 14, 34, 0, 0, ids.value(1), ids.value(10)),
        one("JJ3", "9", march(10), "08:00-16:00", 1, 1, 0, 0, ids.value(8), ids.value(8)),
        one("JJ4", "2", march(31), "08:00-16:00", 0, 0, 0, 0, none, none),
        one("JJ5", "2", QDate(2026, 4, 1), "08:00-16:00", 1, 3, 0, 0, ids.value(6), ids.value(6)),
    };
    for (const Status &step : steps) {
        if (!step.ok())
            return step;
    }
    return {};
}

} // namespace linefixture
