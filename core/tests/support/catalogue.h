#pragma once

// Builds the rows a back-office test stands on, on the test's connection: goods (one by one or
// many at once, made by the database itself so a 200,000-item catalogue costs a second),
// categories, suppliers, stock documents, sale lines and users with rights.

#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct CatalogueItem
{
    QString barcode{};
    QString goodsname{};
    QString unit = QStringLiteral("pcs");
    double INprice = 1;
    double price = 2;
    QString kind = QStringLiteral("1");
    QString guige{};
    int Ypdm = 0;
};

class CatalogueBuilder
{
public:
    explicit CatalogueBuilder(const QSqlDatabase &db) : m_db(db) {}

    // One item; gives its id.
    Result<qlonglong> item(const CatalogueItem &item);
    // `count` items numbered from 1: barcode prefix + a 7-digit number (prefix + "0000001"...),
    // name "Item " + the number, cost the number / 100, price twice that, in category `kind`.
    Status items(int count, const QString &prefix = QStringLiteral("69"),
                 const QString &kind = QStringLiteral("1"));
    Status extraBarcode(qlonglong itemId, const QString &barcode, const QString &unit,
                        double factor, double price);
    Status category(const QString &selfid, const QString &parentid, const QString &name);
    Result<qlonglong> supplier(const QString &name);
    // A stock document head (`Jinhuo` type) with one line of `barcode`.
    Result<qlonglong> document(const QString &number, int type, const QDate &day,
                               const QString &barcode, double quantity, double cost,
                               qlonglong supplierId = 0);
    Result<qlonglong> saleLine(const QString &barcode, double quantity, double price,
                               const QDate &day,
                               const QString &series = QStringLiteral("SA100001"));
    // A user (worker number `user`) and rights: each code with the C, N, E and D flags given.
    Status user(const QString &user, const QString &name = {});
    Status grant(const QString &user, int code, bool use = true, bool create = true,
                 bool edit = true, bool remove = true);

private:
    QSqlDatabase m_db;
};

// One item as the sale-screen tests sell it: only the columns the till reads; the price levels
// (Tprice, Cprice, Mprice, pifajia), the stock and the second unit stay NULL, as does a null
// QVariant or null text given here.
struct SaleItem
{
    QString barcode{};
    QString goodsname{};
    double price = 0;
    QVariant cost = 1.0; // INprice
    QString unit = QStringLiteral("pcs");
    bool tax1 = false;
    bool tax2 = false;
    QVariant kind = QStringLiteral("1"); // ProKindId
    QString guige{};
    QVariant Ypdm = 0;
};
// Gives the item's id.
Result<qlonglong> addSaleItem(const QSqlDatabase &db, const SaleItem &item);
// Untaxed, in category "1".
Status addSaleItem(const QSqlDatabase &db, const QString &barcode, const QString &name,
                   double price, double cost = 1.0);

// Gives `user` the right `code` to use (the flag every check asks); the other flags stay off.
Status grant(const QSqlDatabase &db, const QString &user, int code);
