#pragma once

// The shift handover: the cashier's open shift (the first open AcrossWork row, by its id) summed
// over the cashier's sale lines from its first id, the shift sheet's lines, and the handover
// record stored with the close of the shift in one transaction. Sums are kept as numbers and
// formatted only for the sheet. The sheet's text file lies in the program folder. The clock is
// the caller's; user-interface thread.

#include "core/money.h"
#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Transaction;

// The sums of a shift, each rounded to cents. Quantities count sold units only: concession
// ("Rounding") rows count in the amount and tax, not as units.
struct ShiftSums
{
    Money saleQuantity;
    Money saleAmount;
    Money saleTax;
    bool anySale = false;
    Money returnQuantity; // returns read positive
    Money returnAmount;
    Money returnTax;
    bool anyReturn = false;
    std::optional<qlonglong> lastId; // the cashier's last line in the shift
};

struct HandoverQuery
{
    QString cashier;     // the user number (workername)
    QString cashierName; // UserName
    QString workTime;
    QDateTime now;
    qlonglong shiftRow = 0; // AcrossWork.id of the open shift
    QDateTime start;
    QDate endDate; // null when the shift has no line
    qlonglong ShiftStartId = 0;
    std::optional<qlonglong> ShiftEndId;
    QString number;
    ShiftSums sums;
    QStringList sheet;
    QString memo; // mMemo
};

class Handover
{
public:
    Handover(const QSqlDatabase &db, QString cipherKeyText);

    // Ends the handover's transaction; tests replace it to fail there.
    std::function<Status(Transaction &)> commitHandover;

    static QStringList workTimes();
    // "JB" + yyyyMMdd + HHmmss.
    static QString HandoverNumber(const QDateTime &now);
    // "#.00": two decimals, no digit before the point below 1 (0.5 gives ".50").
    static QString hashFormat(Money value);

    // The query of the window: password, work time, done already, open shift, sums, sheet. A
    // failure's text is the message to show; alreadyPrinted tells whether this cashier, day and
    // work time have a handover. dateTimeFormat writes the sheet's moments, dateFormat its dates.
    Result<HandoverQuery> query(const QString &cashier, const QString &password,
                                const QString &workTime, const QDateTime &now,
                                const QString &dateFormat, const QString &dateTimeFormat,
                                bool &alreadyPrinted) const;
    // The sums of a shift of `cashier` from startId; with them the cashier's last line.
    Result<ShiftSums> sums(const QString &cashier, qlonglong startId) const;

    // Stores the handover record and closes its shift together, or neither.
    Status store(const HandoverQuery &query) const;

    // The sheet as "<user number>.txt" in the program folder, replacing an earlier one.
    static Status writeSheetFile(const QString &user, const QStringList &lines);
    // The text of that file; empty when there is none.
    static QString readSheetFile(const QString &user);
    // A name that stays inside the program folder: no separators, no "." or "..", printable.
    static bool isPlainFileName(const QString &name);

    static QString passwordWrongText() { return QStringLiteral("Password wrong!"); }
    static QString selectWorkTimeText() { return QStringLiteral("Select WorkTime"); }
    static QString alreadyPrintedText() { return QStringLiteral("It be used of print"); }
    static QString noShiftText()
    {
        return QStringLiteral("You have already handed over or you have today receivable billing!");
    }
    static QString printRefusedText()
    {
        return QStringLiteral("It be used,dont print,now,please next tiem again!");
    }
    // The sheet prints twice: one copy for the cashier, one for the manager.
    static constexpr int copies() { return 2; }
    // Said once the handover is stored, after the copies that printed: the record stands either
    // way, and the sheet can be printed again from the window or the shift report.
    static QString savedText(int copiesPrinted)
    {
        if (copiesPrinted >= copies())
            return QStringLiteral("Print completed, Save Ok");
        if (copiesPrinted <= 0)
            return QStringLiteral("Print failed, Save Ok");
        return QStringLiteral("Print failed after %1 of %2 copies, Save Ok")
            .arg(copiesPrinted)
            .arg(copies());
    }
    static QString shiftClosedText()
    {
        return QStringLiteral("The shift was handed over on another counter meanwhile; nothing "
                              "was stored.");
    }

private:
    Result<bool> handedOver(const QString &cashier, const QDate &day,
                            const QString &workTime) const;

    QSqlDatabase m_db;
    QString m_key;
};
