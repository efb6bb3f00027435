/*
 * Checks a cashier's password and work time, refuses a day and work time that already have a
 * handover, then sums the cashier's sale lines of the open shift and builds the printed sheet and
 * the memo from them. query() reads only and does no locking; store() later repeats the
 * already-handed-over check inside a transaction under the JiaoJieban numbering lock, inserts the
 * record, closes the shift and ends through the replaceable commitHandover. The sheet-file helpers
 * write and read "<user>.txt" in the program folder, apart from the database.
 */
#include "sales/handover.h"

#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/helpers.h"
#include "core/programfolder.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

// A null password reads as text here, so the comparison in query() always compares two strings.
constexpr SqlStatement kPassword{"the cashier's password",
                                 R"(SELECT coalesce(password, ''), UserName FROM worker_table
    WHERE workername = :cashier)"};
constexpr SqlStatement kHandedOver{"the handover of the day", R"(SELECT count(*) FROM JiaoJieban
    WHERE UserId = :cashier AND mData = :day AND daoban = :worktime)"};
// query() takes only the first row, so when several shifts are open the one with the lowest id is
// handed over.
constexpr SqlStatement kOpenShift{"the open shift",
                                  R"(SELECT id, StDate, SaleStartId FROM AcrossWork
    WHERE Userid = :cashier AND ispass = 0 ORDER BY id)"};
// One pass over the cashier's lines of the shift gives every sum; the last line of each kind
// tells whether there is one.
constexpr SqlStatement kShiftSums{"the shift's sums", R"(SELECT
    sum(CASE WHEN coalesce(Memo, '') NOT IN ('SaleReturn', 'Rounding') THEN number END),
    sum(CASE WHEN coalesce(Memo, '') <> 'SaleReturn' THEN allprice END),
    sum(CASE WHEN coalesce(Memo, '') <> 'SaleReturn' THEN Taxs END),
    max(CASE WHEN coalesce(Memo, '') <> 'SaleReturn' THEN id END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN number END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN allprice END),
    sum(CASE WHEN Memo = 'SaleReturn' THEN Taxs END),
    max(CASE WHEN Memo = 'SaleReturn' THEN id END)
    FROM sale_table WHERE PresonSale = :cashier AND id >= :start)"};
// Gives the sheet's End Date from the line whose id is sums().lastId.
constexpr SqlStatement kLineDate{"the shift's last day",
                                 R"(SELECT saledate FROM sale_table WHERE id = :id)"};
constexpr SqlStatement kInsertHandover{"the handover record",
                                       R"(INSERT INTO JiaoJieban (Danhao, UserId, mData, daoban,
    xiaoshouNum, xiaoshouAmt, tuihuoNum, tuihuoAmt, mMemo, ShangZhuan, Sale_StId, Sale_EnId)
    VALUES (:number, :cashier, :day, :worktime, :saleqty, :saleamt, :returnqty, :returnamt,
    :memo, 1, :startid, :endid))"};
// The ispass = 0 condition makes a shift closed meanwhile by another counter update no row, which
// store() turns into shiftClosedText().
constexpr SqlStatement kCloseShift{"the close of the shift",
                                   R"(UPDATE AcrossWork SET EnDate = :now, ispass = 1
    WHERE id = :row AND ispass = 0)"};

// The sheet's figures: "0.00" when the shift has no such line.
QString figure(Money value, bool any)
{
    return any ? Handover::hashFormat(value) : QStringLiteral("0.00");
}

} // namespace

Handover::Handover(const QSqlDatabase &db, QString cipherKeyText)
    : m_db(db), m_key(std::move(cipherKeyText))
{
    // The default only commits; its Status is what store() returns on success.
    commitHandover = [](Transaction &transaction) {
        return transaction.commit();
    };
}

QStringList Handover::workTimes()
{
    // The "----" entries only separate groups; query() refuses them as if no work time were
    // chosen.
    return {
        QStringLiteral("Morning"),   QStringLiteral("Afternoon"),   QStringLiteral("Night"),
        QStringLiteral("----"),      QStringLiteral("Day Cashier"), QStringLiteral("Night Cashier"),
        QStringLiteral("----"),      QStringLiteral("1 Section"),   QStringLiteral("2 Section"),
        QStringLiteral("3 Section"), QStringLiteral("4 Section")};
}

QString Handover::HandoverNumber(const QDateTime &now)
{
    // Fixed digits: a locale's time format could give "6:30:05 PM".
    return QStringLiteral("JB") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString Handover::hashFormat(Money value)
{
    // toString(2) gives two decimals and the leading zero is cut: -0.25 gives "-0.25" and then
    // "-.25", while 12.3 stays "12.30".
    QString text = value.toString(2);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

Result<bool> Handover::handedOver(const QString &cashier, const QDate &day,
                                  const QString &workTime) const
{
    auto count =
        Sql::scalar(m_db, kHandedOver,
                    {{":cashier", cashier}, {":day", sqlDate(day)}, {":worktime", workTime}});
    if (!count.ok())
        return fail(count);
    return count.value().toInt() > 0;
}

Result<ShiftSums> Handover::sums(const QString &cashier, qlonglong startId) const
{
    auto rows = Sql::rows(m_db, kShiftSums, {{":cashier", cashier}, {":start", startId}});
    if (!rows.ok())
        return fail(rows);
    ShiftSums sums;
    // An aggregate without GROUP BY still returns one row; with no matching lines every column is
    // NULL, so both max(id) columns give false flags.
    if (rows.value().isEmpty())
        return sums;
    const QVariantList &r = rows.value().first();
    const auto cents = [](const QVariant &value) {
        return Money::fromVariant(value).rounded(2);
    };
    sums.saleQuantity = cents(r[0]);
    sums.saleAmount = cents(r[1]);
    sums.saleTax = cents(r[2]);
    sums.anySale = !r[3].isNull();
    // The return sums are negated, so return lines stored as -3 units read 3 here.
    sums.returnQuantity = -cents(r[4]);
    sums.returnAmount = -cents(r[5]);
    sums.returnTax = -cents(r[6]);
    sums.anyReturn = !r[7].isNull();
    if (sums.anySale || sums.anyReturn)
        sums.lastId = std::max(r[3].toLongLong(), r[7].toLongLong());
    for (const Money m : {sums.saleQuantity, sums.saleAmount, sums.saleTax, sums.returnQuantity,
                          sums.returnAmount, sums.returnTax}) {
        // A sum that Money cannot hold fails the whole result rather than printing a wrong figure.
        if (!m.isValid())
            return fail(QStringLiteral("The sums of the shift are too large for the till."));
    }
    return sums;
}

Result<HandoverQuery> Handover::query(const QString &cashier, const QString &password,
                                      const QString &workTime, const QDateTime &now,
                                      const QString &dateFormat, const QString &dateTimeFormat,
                                      bool &alreadyPrinted) const
{
    // An empty cashier gets the password message without touching the database.
    if (cashier.isEmpty())
        return fail(passwordWrongText());
    auto user = Sql::rows(m_db, kPassword, {{":cashier", cashier}});
    if (!user.ok())
        return fail(user);
    // The typed password is encrypted with m_key and compared with the stored text; an unknown
    // cashier and a wrong password give the same message.
    const auto typed = EncryptString(password, m_key);
    if (!typed.ok())
        return fail(typed);
    if (user.value().isEmpty() || user.value().first()[0].toString() != typed.value())
        return fail(passwordWrongText());
    if (workTime.isEmpty() || workTime == QLatin1String("----"))
        return fail(selectWorkTimeText());

    const auto done = handedOver(cashier, now.date(), workTime);
    if (!done.ok())
        return fail(done);
    // alreadyPrinted is written only once the password and work time pass, so on earlier failures
    // the caller's value stands.
    alreadyPrinted = done.value();
    if (alreadyPrinted)
        return fail(alreadyPrintedText());

    auto shift = Sql::rows(m_db, kOpenShift, {{":cashier", cashier}});
    if (!shift.ok())
        return fail(shift);
    if (shift.value().isEmpty())
        return fail(noShiftText());

    HandoverQuery q;
    q.cashier = cashier;
    q.cashierName = user.value().first()[1].toString();
    q.workTime = workTime;
    q.now = now;
    // Columns follow kOpenShift: id, StDate, SaleStartId.
    q.shiftRow = shift.value().first()[0].toLongLong();
    q.start = readDateTime(shift.value().first()[1]);
    q.ShiftStartId = shift.value().first()[2].toLongLong();
    auto summed = sums(cashier, q.ShiftStartId);
    if (!summed.ok())
        return fail(summed);
    q.sums = summed.value();
    q.ShiftEndId = q.sums.lastId;
    // Without any line the end date stays null and the sheet's End Date comes out empty.
    if (q.ShiftEndId) {
        auto day = Sql::scalar(m_db, kLineDate, {{":id", *q.ShiftEndId}});
        if (!day.ok())
            return fail(day);
        q.endDate = readDate(day.value());
    }
    // The number changes only once a second, so two queries within one second get the same number.
    q.number = HandoverNumber(now);

    const ShiftSums &s = q.sums;
    // The six figures print "0.00" for a kind with no lines, while the totals below use
    // toShortest() on the numbers themselves, so the two can be formatted differently.
    const QString saleQty = figure(s.saleQuantity, s.anySale);
    const QString saleAmt = figure(s.saleAmount, s.anySale);
    const QString saleTax = figure(s.saleTax, s.anySale);
    const QString returnQty = figure(s.returnQuantity, s.anyReturn);
    const QString returnAmt = figure(s.returnAmount, s.anyReturn);
    const QString returnTax = figure(s.returnTax, s.anyReturn);
    const QString printDate = now.toString(dateTimeFormat);
    const QString startText = q.start.toString(dateTimeFormat);
    q.sheet = QStringList{
        QStringLiteral("---Cashier Report---"),
        QStringLiteral("-"),
        QStringLiteral("NO:") + q.number,
        QStringLiteral("Cashiers:") + q.cashierName,
        QStringLiteral("WorkTime:") + workTime,
        QStringLiteral("Begin Date:") + startText,
        QStringLiteral("End Date:") + q.endDate.toString(dateFormat),
        QStringLiteral("Print Date:") + printDate,
        QStringLiteral("-----------------------------"),
        QStringLiteral("Sale Quantity:") + saleQty,
        QStringLiteral("Sale total:") + saleAmt,
        QStringLiteral("Tax total:") + saleTax,
        QStringLiteral("-----------------"),
        QStringLiteral("Return Qiamtity:") + returnQty,
        QStringLiteral("Return total:") + returnAmt,
        QStringLiteral("Return Tax:") + returnTax,
        QStringLiteral("------TOTAL------"),
        QStringLiteral("Qty  :") + (s.saleQuantity - s.returnQuantity).toShortest(),
        QStringLiteral("Money:") + (s.saleAmount - s.returnAmount).toShortest(),
        QStringLiteral("Tax  :") + (s.saleTax - s.returnTax).toShortest() +
            QStringLiteral("(Include Tax or Not)"),
        QStringLiteral("-----------------------------"),
        QStringLiteral("-"),
        QStringLiteral("Cashiers signature:________"),
        QStringLiteral("-"),
        QStringLiteral("Manager signature:________"),
        QStringLiteral("-"),
        QStringLiteral("Notice:No signature will be invalid!"),
        QStringLiteral("-"),
        QStringLiteral("-"),
        QStringLiteral("-"),
        QStringLiteral("-"),
    };
    // This text is stored in mMemo with the record and repeats the sheet's printed tax figures.
    q.memo = QStringLiteral("Print date:") + printDate + QStringLiteral("   Begin date:") +
             startText + QStringLiteral("(+Tax:") + saleTax + QStringLiteral(",-Tax:") + returnTax +
             QStringLiteral(")");
    return q;
}

Status Handover::store(const HandoverQuery &query) const
{
    // Every check after this returns without reaching commitHandover, so nothing this call wrote
    // is committed.
    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    // Two counters handing over one cashier's shift queue here; the second finds it done.
    if (auto locked = LockNumbering(m_db, QStringLiteral("JiaoJieban")); !locked)
        return locked;
    // query() ran without the lock, so the check is repeated here: a second counter that waited on
    // the lock finds the first one's record.
    const auto done = handedOver(query.cashier, query.now.date(), query.workTime);
    if (!done.ok())
        return fail(done);
    if (done.value())
        return fail(printRefusedText());
    const ShiftSums &s = query.sums;
    auto stored =
        Sql::run(m_db, kInsertHandover,
                 {{":number", query.number},
                  {":cashier", query.cashier},
                  {":day", sqlDate(query.now.date())},
                  {":worktime", query.workTime},
                  {":saleqty", s.saleQuantity.toDouble()},
                  {":saleamt", s.saleAmount.toDouble()},
                  {":returnqty", s.returnQuantity.toDouble()},
                  {":returnamt", s.returnAmount.toDouble()},
                  {":memo", query.memo},
                  {":startid", query.ShiftStartId},
                  {":endid", query.ShiftEndId ? QVariant(*query.ShiftEndId)
                                              : QVariant(QMetaType(QMetaType::LongLong))}});
    if (!stored.ok())
        return fail(stored);
    auto closed =
        Sql::run(m_db, kCloseShift, {{":now", sqlDateTime(query.now)}, {":row", query.shiftRow}});
    if (!closed.ok())
        return fail(closed);
    // Anything but one updated row means the shift was no longer open, and the record inserted
    // above is not committed.
    if (closed.value() != 1)
        return fail(shiftClosedText());
    // The handover succeeds only if this commit does; tests replace commitHandover to fail here.
    return commitHandover(transaction);
}

// The user number becomes a file name inside the program folder, so separators, "." and ".." are
// refused, along with any character that is not printable.
bool Handover::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || !c.isPrint())
            return false;
    }
    return true;
}

Status Handover::writeSheetFile(const QString &user, const QStringList &lines)
{
    if (!isPlainFileName(user))
        return fail(QStringLiteral("The user number %1 cannot name a file.").arg(user));
    const QString path = programFile(user + QStringLiteral(".txt"));
    // QSaveFile writes to a temporary file and replaces the earlier sheet only on commit, so a
    // failed write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The file %1 cannot be written.").arg(path));
    // Lines are joined with "\n", end with a final newline and are stored as UTF-8, which
    // readSheetFile() decodes again.
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("The file %1 cannot be written.").arg(path));
    return {};
}

QString Handover::readSheetFile(const QString &user)
{
    // A name that cannot be a file and a file that cannot be opened both give an empty text, so
    // the caller cannot tell them apart.
    if (!isPlainFileName(user))
        return {};
    QFile file(programFile(user + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
