#pragma once

// The catalogue reads of the sale screen's entry: an item by its barcode or by an extra barcode
// of a packing unit, its dated member or promotion price, and the level factor of a member.

#include "core/money.h"
#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

struct GoodsItem
{
    qlonglong id = 0;
    QString barcode;
    QString goodsname;
    QString unit;     // Unit, or the packing unit's Danwei for an extra barcode
    QVariant INprice; // null when the item has no cost price
    Money price;      // retail price; xiaojia of the packing unit for an extra barcode
    bool Tax1 = false;
    bool Tax2 = false;
    int Ypdm = 0; // 1 = several items share the code: the cashier chooses
    bool extraBarcode = false;
    QString huanSuan = QStringLiteral("1"); // base units per sold unit, as text

    // The first dated price of datedPriceCode valid on datedPriceDay, read with the item; only
    // when datedPriceRead. A null datedPriceType means there was none.
    bool datedPriceRead = false;
    QString datedPriceCode;
    QDate datedPriceDay;
    QVariant datedPriceType;
    QVariant datedPrice;

    bool hasCostPrice() const { return !INprice.isNull(); }
    // LineStockPrice: the cost price as text ("2.5", "3").
    QString costPriceText() const;
};

class GoodsLookup
{
public:
    explicit GoodsLookup(const QSqlDatabase &db) : m_db(db) {}

    // The item of base_table with this barcode (blanks around the text removed); nullopt when
    // there is none. The "0x00" pseudo item of concessions is never sold and is not found.
    Result<std::optional<GoodsItem>> findByBarcode(const QString &text) const;
    // The same, with the dated price that LookupMemberPrice(priceCode, today, ...) would use,
    // in one statement.
    Result<std::optional<GoodsItem>> findByBarcode(const QString &text, const QString &priceCode,
                                                   const QDate &today) const;
    // The base item of the BaseDetail row with this barcode (trimmed), with the packing unit's
    // unit, price and factor; nullopt when there is none.
    Result<std::optional<GoodsItem>> findByExtraBarcode(const QString &text) const;

    // The unit price for code today, "0.00": the first CtmemberPrice row valid today (lowest
    // Auid) decides: types 3 and 2 give its Tprice, type 1 its Tprice while a member is set;
    // otherwise, and without a row, itemPrice.
    Result<QString> LookupMemberPrice(const QString &code, const QDate &today, bool memberSet,
                                      Money itemPrice) const;

    // LookupMemberPrice from the dated price read with the item by findByBarcode(text, code,
    // today).
    static Result<QString> memberPriceOf(const GoodsItem &item, bool memberSet, Money itemPrice);

    // Ctzhekou of the member's level; nullopt when the level has no rule or its factor is not a
    // number.
    Result<std::optional<Money>> memberLevelFactor(int memberId) const;

private:
    QSqlDatabase m_db;
};
