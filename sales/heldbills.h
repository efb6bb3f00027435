#pragma once

// Held bills: a bill parked in GuadanMain/GuadanDetail to be brought back later, at this or any
// counter sharing the database. A recalled bill is claimed for the one sale screen it is on (its
// ScreenSign), so no second screen can take it; holding it again frees it, paying it closes it.
// Every change of a held bill is one transaction. Runs on the thread of its connection.

#include "core/grid/listdeclaration.h"
#include "core/result.h"
#include "sales/bill.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct HeldBill
{
    QString Danhao;
    QDateTime DanDate;
};

class HeldBills
{
public:
    // screenSign names the sale screen for as long as it is open; two screens never share one.
    HeldBills(const QSqlDatabase &db, const QString &screenSign);

    // The local time and the random suffix (0 to 999) of a new bill number; tests fix them.
    std::function<QDateTime()> now;
    std::function<int()> randomSuffix;
    // Called after each line of a hold is written, inside its transaction; a failure ends the
    // hold there. Tests use it to break a hold half-way.
    std::function<Status(int written)> afterLine;

    // A sign for a new sale screen: this till's sign, then the program run's, then the screen's
    // own. The till is the host and the program's one-copy lock, so a till runs one program at a
    // time and a claim of an earlier run on the same till is a leftover.
    static QString newScreenSign();
    static QString tillSign();
    static QString runSign();

    // "DAN" + yyyyMMddHHmmss + the suffix without leading zeros.
    static QString billNumber(const QDateTime &at, int suffix);

    const QString &screenSign() const { return m_screenSign; }

    // Parks the bill: a recalled bill under its own number with its lines replaced, any other
    // under a new number; then the screen is cleared for the next customer (a bill discount
    // ends). Gives the number. On failure nothing is written and the bill is as it was.
    Result<QString> HoldBill(Bill &bill);

    // Puts held bill `number` on the screen in place of the bill there, claiming it for this
    // screen; a bill recalled before is left for other screens. The last line becomes current.
    // Fails, leaving database and bill as they were, when the bill may not change, when another
    // screen has it (alreadyOnScreenText()) or when it is no longer held.
    Status RecallHeldBill(Bill &bill, const QString &number);

    // The bill on the screen is no longer the recalled one ("/07", the screen closing): the held
    // bill waits in the list again, with the lines it had when it was last held.
    Status releaseRecalledBill(Bill &bill);

    // A run of the program that ended without letting its recalled bills go (a crash, a power
    // cut) left them claimed: when this screen's sign is of this till, they are freed. Gives how
    // many were.
    Result<int> freeClaimsOfEarlierRuns();

    // The listed held bills, in the order they were first held.
    Result<QList<HeldBill>> listed() const;
    // The same bills as their list shows them, the date in dateFormat (QDateTime's).
    static ListDeclaration heldList(const QString &dateFormat);
    const QSqlDatabase &db() const { return m_db; }
    // Takes a bill off the list; refused while a sale screen has it.
    Status deleteHeldBill(const QString &number);

    static QString alreadyOnScreenText(const QString &number);

private:
    Result<QString> freshNumber();
    Status claim(const QString &number);

    QSqlDatabase m_db;
    QString m_screenSign;
};

// Inside the checkout's transaction: the recalled bill `number` is paid, so it leaves the list
// for good. Nothing to do for an empty number.
Status CloseRecalledBill(const QSqlDatabase &db, const QString &number);
