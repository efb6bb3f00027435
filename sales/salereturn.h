#pragma once

// Goods a customer brings back, one item at a time: the item looked up by its barcode, its tax
// of one unit by the sale screen's line-tax rule, an optional member check, and one sale_table
// row per save with negative quantity, amounts and tax ("SaleReturn"). Each save is its own
// statement; the clock and the GUID are injected for tests. User-interface thread.

#include "core/money.h"
#include "core/result.h"
#include "sales/posoptions.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct ReturnItem
{
    QString barcode;
    QString goodsname;
    QString unit;
    Money price;
    bool Tax1 = false;
    bool Tax2 = false;
};

// The texts of the returns window's boxes at a save.
struct ReturnEntry
{
    QString barcode;
    QString price;
    QString tax;
    QString quantity;
    QString salesperson;
    QString saleNumber;
    QString memberNo;
};

struct ReturnMemberCheck
{
    bool found = false;
    QString journal; // the journal line of the check
};

class SaleReturns
{
public:
    SaleReturns(const QSqlDatabase &db, QString user, QString computerMark, TaxSettings tax);

    std::function<QString()> newGuid;
    std::function<QDateTime()> now;

    // The item of the barcode (blanks around it removed), kept as the item of the next save;
    // nullopt, and no item kept, when there is none.
    Result<std::optional<ReturnItem>> lookUp(const QString &barcodeText);
    const std::optional<ReturnItem> &item() const { return m_item; }
    // Whether the item kept is the one looked up for this barcode box text: a code typed over
    // the found one and not yet looked up is not.
    bool isLookedUp(const QString &barcodeText) const;
    // The tax of one unit of the item at the price, "0.00", as a sale line of one unit carries.
    QString unitTaxText(const ReturnItem &item, Money price) const;

    // CheckReturnMember: the member of the card number, for the next save only. A card that is
    // not found leaves no member, so a row never carries an earlier card's member.
    Result<ReturnMemberCheck> CheckReturnMember(const QString &memberNo);
    const QString &ReturnMemberId() const { return m_memberId; }

    // Whether a save can go on: false while there is no item or no barcode (nothing to do).
    bool canSave(const ReturnEntry &entry) const;
    // The shape of the boxes: the message to show when a number is not one or the quantity is
    // not above zero.
    Status checkEntry(const ReturnEntry &entry) const;
    // Writes the row of the item looked up for the entry's barcode; on success the journal lines
    // of the save. The member is cleared either way.
    Result<QStringList> save(const ReturnEntry &entry);

    static QString notFoundText() { return QStringLiteral("Barcode not found!"); }
    static QString notANumberText() { return QStringLiteral("Please Enter Nmber"); }
    static QString notAboveZeroText()
    {
        return QStringLiteral("The quantity returned must be above zero.");
    }
    static QString notLookedUpText(const QString &barcode)
    {
        return QStringLiteral("The barcode %1 has not been looked up yet.").arg(barcode);
    }
    static QString memberNotFoundText() { return QStringLiteral("Member not found!"); }
    static QString succeededText() { return QStringLiteral("Sale return succeed!"); }
    // The first line of a stored return's journal entry, its widest.
    static QString journalHeading()
    {
        return QStringLiteral("======*****--Return Succeed!--*****========");
    }

private:
    QSqlDatabase m_db;
    QString m_user;
    QString m_computerMark;
    TaxSettings m_tax;
    std::optional<ReturnItem> m_item;
    QString m_lookedUp; // the barcode box text m_item was found for, trimmed
    QString m_memberId;
    QString m_memberNo; // the card number m_memberId was found for
};
