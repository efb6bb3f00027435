#pragma once

// Posting a bill: every line of the bill and the concession row go to sale_table in one
// transaction, with the cashier's shift opened in the same transaction at the first checkout of
// a sale screen opening. Either the whole sale is written or nothing is.

#include "core/result.h"
#include "sales/bill.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HeadOfficeLink;
class Transaction;

// What every sale number of a terminal begins with: "SA" and its mark.
QString SalePrefix(const QString &computerMark);

struct SaleContext
{
    QString user;         // the logged-in user's number
    QString computerMark; // the terminal mark
    int payType = 1;      // CashType 1 Cash, 2 Visa, 3 Coupon, 4 Other
    // The cashier's concession; the concession row also takes the difference between the lines'
    // sum and the due in the total format, and is left out only when both are nothing.
    QString concessionText;
    bool openShift = false; // the first checkout of this opening of the sale screen
    QDateTime now;
};

class Checkout
{
public:
    explicit Checkout(const QSqlDatabase &db);

    // A new GUID text for a row: braced, upper case. Tests may replace it.
    std::function<QString()> newGuid;

    // Ends the sale's transaction; tests replace it to cut the connection at the commit.
    std::function<Status(Transaction &)> commitSale;

    // While set and connected, every sale line is queued for the head office as it is written and
    // the sale's records are sent once it is stored; a sale that is not stored sends nothing.
    HeadOfficeLink *link = nullptr;

    // Opens the shift of `user` unless one is open: its first sale line is the next id.
    Status OpenShiftRecord(const QString &user, const QDateTime &now);
    // Writes the bill; on failure nothing of it is in the database. When the connection is lost
    // at the commit, it reconnects and looks for the sale's GUIDs: found, the sale is stored and
    // posted; absent, it fails; unreachable, it fails with unconfirmedText() and leaves the sale
    // on the bill as its unconfirmed sale. A bill that holds one is looked up first: found, that
    // sale is the one posted and nothing is written; absent, the bill is written afresh;
    // unreachable, it fails with unconfirmedText() again, writing nothing.
    // A recalled held bill is closed with the sale, and the bill then no longer names it.
    Result<PostedSale> post(Bill &bill, const SaleContext &context);

    static QString failureText()
    {
        return QStringLiteral("Error, Not be able to save,data Rollback!");
    }
    static QString unconfirmedText(const QString &saleNumber);
    // What the sale screen shows for a failed post: a lost connection or an unknown outcome in
    // their own words, any other failure as failureText().
    static QString failureMessage(const Result<PostedSale> &posted);

private:
    Result<PostedSale> postSale(Bill &bill, const SaleContext &context);
    Status openShift(const QString &user, const QDateTime &now);
    // On a commit cut off by a lost connection, `cutOff` gets the sale it tried to store.
    Result<PostedSale> writeSale(const Bill &bill, const SaleContext &context,
                                 std::optional<PostedSale> &cutOff);
    // How many of the sale's rows are in the database; fails with unconfirmedText() when the
    // database cannot be asked.
    Result<qsizetype> storedRows(const PostedSale &sale);

    QSqlDatabase m_db;
    int m_linkBatch = 0; // the head-office batch of the sale being posted; 0 for none
};
