#pragma once

// The small shop every report test stands on: four items in three categories (one a subcategory)
// and the concession pseudo item, two cashiers, two salespeople, two members, and sale lines in
// December 2026 on terminals "01", "02", an empty and a missing one, with every payment type, a
// return (negated quantity, price and amounts), a concession line, an item with a second name, a
// line of an item that left the catalogue, and lines the day before and after the month. Tests
// sum lines() themselves to check what a report shows.

#include "core/db/sql.h"
#include "core/result.h"
#include "reports/reportperiod.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

namespace ReportFixture {

struct Line
{
    QString barcode;
    QString goodsname;
    double number = 0;
    double saleprice = 0;
    double allprice = 0;
    double taxs = 0;
    QDate saledate;
    QVariant computerNo; // a null QVariant: no terminal stored
    QString memo;
    QString cashier;     // PresonSale
    QString salesperson; // jinshouren
    int memberId = 0;
    int cashType = 0; // 0: none stored (returns)
    QString series;
};

struct Item
{
    QString barcode;
    QString goodsname;
    double cost = 0; // INprice, the current cost
    double price = 0;
    QString kind;
    double baseStock = 0;
};

inline QDate day(int d)
{
    return QDate(2026, 12, d);
}
// The month the lines are in, its last day included.
inline ReportPeriod month()
{
    return {day(1), day(31)};
}
inline QDate dayBefore()
{
    return QDate(2026, 11, 30);
}
inline QDate dayAfter()
{
    return QDate(2027, 1, 1);
}

inline const QList<Item> &items()
{
    static const QList<Item> all{
        {"6901", "Tea", 2, 3.5, "11", 50},
        {"6902", "Coffee", 4, 6, "11", 20},
        {"6903", "Bread", 1, 2.5, "12", 30},
        {"6904", "Juice", 0.8, 1.5, "1101", 10},
    };
    return all;
}

inline const QList<Line> &lines()
{
    static const QList<Line> all{
        // 1-2: Tea on two terminals, the second discounted, to a member.
        {"6901", "Tea", 2, 3.5, 7, 0.7, day(14), "01", "Retail Sale", "1", "Ann", 0, 1, "SA001"},
        {"6901", "Tea", 1, 3.5, 3, 0.3, day(14), "02", "Retail Sale", "2", "Bob", 1, 2, "SA002"},
        // 3-4: Coffee sold and partly returned on the month's last day.
        {"6902", "Coffee", 3, 6, 18, 1.8, day(31), "01", "Retail Sale", "1", "Bob", 2, 1, "SA003"},
        {"6902", "Coffee", -1, -6, -6, -0.6, day(31), "01", "SaleReturn", "1", "Bob", 0, 0,
         "SA004"},
        // 5: the concession of the first sale.
        {"0x00", "Rounding(Discount)", 1, -0.5, -0.5, 0, day(14), "01", "Rounding", "1", "Ann", 0,
         1, "SA001"},
        // 6-7: Bread on an empty and a missing terminal, the second under another name.
        {"6903", "Bread", 4, 2.5, 10, 0, day(1), QString(""), "Retail Sale", "2", "Ann", 0, 3,
         "SA005"},
        {"6903", "Bread white", 1, 2.5, 2.5, 0, day(1), QVariant(), "Retail Sale", "2", "Ann", 0, 4,
         "SA006"},
        // 8: Juice, in the subcategory of Tea and Coffee's.
        {"6904", "Juice", 2, 1.5, 3, 0.3, day(14), "02", "Retail Sale", "2", "Bob", 1, 1, "SA007"},
        // 9: an item no longer in the catalogue.
        {"7777", "Gone", 1, 9, 9, 0, day(14), "01", "Retail Sale", "1", "Ann", 0, 1, "SA008"},
        // 10-11: the days around the month.
        {"6901", "Tea", 5, 3.5, 17.5, 1.75, dayBefore(), "01", "Retail Sale", "1", "Ann", 0, 1,
         "SA000"},
        {"6901", "Tea", 1, 3.5, 3.5, 0.35, dayAfter(), "01", "Retail Sale", "1", "Ann", 0, 1,
         "SA009"},
    };
    return all;
}

inline bool inCatalogue(const Line &line)
{
    if (line.barcode == QLatin1String("0x00"))
        return true;
    for (const Item &item : items()) {
        if (item.barcode == line.barcode)
            return true;
    }
    return false;
}

// The gross amount of a line, negated for a return.
inline double amt(const Line &line)
{
    const double gross = line.number * line.saleprice;
    return line.memo == QLatin1String("SaleReturn") ? -gross : gross;
}

// The sum of `value` over the catalogue's lines of the period that `keep` lets through.
inline double sum(const ReportPeriod &period, const std::function<double(const Line &)> &value,
                  const std::function<bool(const Line &)> &keep = {})
{
    double total = 0;
    for (const Line &line : lines()) {
        if (!inCatalogue(line) || line.saledate < period.first || line.saledate > period.last)
            continue;
        if (keep && !keep(line))
            continue;
        total += value(line);
    }
    return total;
}

inline Status build(const QSqlDatabase &db)
{
    const QList<QStringList> kinds{
        {"11", "1", "Drinks"}, {"12", "1", "Food"}, {"1101", "11", "Cold drinks"}};
    for (const QStringList &kind : kinds) {
        auto added =
            Sql::run(db, "fixture category",
                     "INSERT INTO ProKind (selfid, Parentid, NameInfo) VALUES (:s, :p, :n)",
                     {{":s", kind.at(0)}, {":p", kind.at(1)}, {":n", kind.at(2)}});
        if (!added.ok())
            return fail(added);
    }
    for (const Item &item : items()) {
        auto added = Sql::run(
            db, "fixture item",
            "INSERT INTO base_table (barcode, goodsname, unit, number, INprice, price, Tprice, "
            "Cprice, Mprice, pifajia, ProKindId, guige, beilv, unit2, Ypdm, Tax1, Tax2) VALUES "
            "(:b, :n, 'pcs', :q, :c, :p, :p, :p, :p, :p, :k, '', 1, 'pcs', 0, 0, 0)",
            {{":b", item.barcode},
             {":n", item.goodsname},
             {":q", item.baseStock},
             {":c", item.cost},
             {":p", item.price},
             {":k", item.kind}});
        if (!added.ok())
            return fail(added);
    }
    const QList<QStringList> workers{{"2", "Mary"}, {"3", "Ann"}, {"4", "Bob"}};
    for (const QStringList &worker : workers) {
        auto added = Sql::run(db, "fixture worker",
                              "INSERT INTO worker_table (workername, UserName, password, "
                              "Shuoyinyuan) VALUES (:w, :n, '', 1)",
                              {{":w", worker.at(0)}, {":n", worker.at(1)}});
        if (!added.ok())
            return fail(added);
    }
    const QList<QStringList> members{{"M001", "Lee"}, {"M002", "Kim"}};
    for (const QStringList &member : members) {
        auto added = Sql::run(db, "fixture member",
                              "INSERT INTO CtMember (CtMemberNO, CtName, CtLevel, CtActivate) "
                              "VALUES (:no, :n, 1, 1)",
                              {{":no", member.at(0)}, {":n", member.at(1)}});
        if (!added.ok())
            return fail(added);
    }
    for (const Line &line : lines()) {
        auto added = Sql::run(
            db, "fixture sale line",
            "INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, Taxs, "
            "saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, ComputerNo, SaleSeries, "
            "CashType, ShangZhuan, StockPrice) VALUES (:b, :n, :q, :p, :a, :t, :d, '10:00:00', "
            ":m, :c, :s, :mem, :pos, :ser, :cash, 1, 0)",
            {{":b", line.barcode},
             {":n", line.goodsname},
             {":q", line.number},
             {":p", line.saleprice},
             {":a", line.allprice},
             {":t", line.taxs},
             {":d", sqlDate(line.saledate)},
             {":m", line.memo},
             {":c", line.cashier},
             {":s", line.salesperson},
             {":mem", line.memberId == 0 ? QVariant(QMetaType(QMetaType::Int)) : line.memberId},
             {":pos",
              line.computerNo.isNull() ? QVariant(QMetaType(QMetaType::QString)) : line.computerNo},
             {":ser", line.series},
             {":cash", line.cashType == 0 ? QVariant(QMetaType(QMetaType::Int)) : line.cashType}});
        if (!added.ok())
            return fail(added);
    }
    return {};
}

} // namespace ReportFixture
