/*
 * Parks sale bills in GuadanMain (one head row per number, listed while Can is 1) and GuadanDetail
 * (its lines), and brings them back, using the head's ScreenSign as the claim of the one sale
 * screen showing a recalled bill. HoldBill frees and rewrites a recalled bill under its number, or
 * inserts a head under a fresh number. RecallHeldBill claims a number, builds a copy of the bill
 * from its lines and swaps it in only after commit; releaseRecalledBill, deleteHeldBill and
 * CloseRecalledBill end a claim or a listing. Nothing here deletes a head row, so an unlisted
 * bill's number stays taken. A screen sign is till sign, run sign, then screen id, which lets
 * freeClaimsOfEarlierRuns find leftover claims by prefix.
 */
#include "sales/heldbills.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/singleinstance.h"
#include "sales/saledialogs.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QUuid>

namespace {

// Counts heads whatever their Can, so the number of a deleted or paid bill is never drawn again.
constexpr SqlStatement kNumberTaken{"a held bill number",
                                    R"(SELECT count(*) FROM GuadanMain WHERE Danhao = :no)"};
// A new head starts listed (Can 1), and this statement sets no ScreenSign.
constexpr SqlStatement kInsertHead{"the held bill", R"(INSERT INTO GuadanMain (Danhao, DanDate, Can)
    VALUES (:no, :date, 1))"};
// Holding the recalled bill again frees it; only the screen that has it may do so.
constexpr SqlStatement kFreeOwn{"the recalled held bill", R"(UPDATE GuadanMain SET ScreenSign = NULL
    WHERE Danhao = :no AND Can = 1 AND ScreenSign = :screen)"};
// A recalled bill's lines are replaced wholesale rather than matched line by line.
constexpr SqlStatement kDeleteLines{"the old held lines",
                                    R"(DELETE FROM GuadanDetail WHERE Danhao = :no)"};
// Danwei receives the quantity text as typed, and shuliang receives the same quantity as a number;
// quantityOf relies on both when reading them back.
constexpr SqlStatement kInsertLine{"a held line",
                                   R"(INSERT INTO GuadanDetail (Danhao, barcode, GoodNames, Danwei,
    shuliang, Danjia, Xiaoji, HuanSuan, StockPrice, Taxs, JingShou, MemberNO)
    VALUES (:no, :barcode, :names, :danwei, :shuliang, :danjia, :xiaoji, :huansuan, :stockprice,
    :taxs, :jingshou, :member))"};
// Succeeds only while the bill is held and no other screen has it.
constexpr SqlStatement kClaim{"the claim of a held bill",
                              R"(UPDATE GuadanMain SET ScreenSign = :screen
    WHERE Danhao = :no AND Can = 1 AND (ScreenSign IS NULL OR ScreenSign = :screen))"};
// Tells a bill claimed by another screen (still counted) from one no longer held (0) after a claim
// or delete touched no row.
constexpr SqlStatement kIsListed{
    "the held bill", R"(SELECT count(*) FROM GuadanMain WHERE Danhao = :no AND Can = 1)"};
// A plain string rather than an SqlStatement, so RecallHeldBill converts it and supplies its own
// label; ordering by auid gives back the lines in the order they were written.
constexpr auto kLines = R"(SELECT barcode, GoodNames, Danwei, shuliang, Danjia, Xiaoji, HuanSuan,
    StockPrice, Taxs, JingShou, MemberNO FROM GuadanDetail WHERE Danhao = :no ORDER BY auid)";
// The columns of kLines.
enum LineColumn
{
    BarcodeColumn,
    GoodNamesColumn,
    DanweiColumn,
    ShuliangColumn,
    DanjiaColumn,
    XiaojiColumn,
    HuanSuanColumn,
    StockPriceColumn,
    TaxsColumn,
    JingShouColumn,
    // JingShou and MemberNO are the same on every line of a hold; RecallHeldBill reads them from
    // the first row only.
    MemberNOColumn,
};
constexpr SqlStatement kListed{
    "the held bills", R"(SELECT Danhao, DanDate FROM GuadanMain WHERE Can = 1 ORDER BY auid)"};
// Unordered here; heldList adds the auid ordering.
constexpr SqlStatement kListedRows{"the held bill list",
                                   R"(SELECT Danhao, DanDate, auid FROM GuadanMain WHERE Can = 1)"};
// Leaves the row in place with Can 0, and touches no bill that any screen has claimed.
constexpr SqlStatement kDelete{"the held bill", R"(UPDATE GuadanMain SET Can = 0
    WHERE Danhao = :no AND Can = 1 AND ScreenSign IS NULL)"};
// Ignores ScreenSign, so paying clears the claim whichever screen holds it.
constexpr SqlStatement kClose{"the close of the recalled bill",
                              R"(UPDATE GuadanMain SET Can = 0, ScreenSign = NULL
    WHERE Danhao = :no AND Can = 1)"};

// A range on the till sign: every sign starting with the till prefix sorts at or after it and
// before its prefix successor.
constexpr SqlStatement kClaimsOfTill{"the claims of this till",
                                     R"(SELECT Danhao, ScreenSign FROM GuadanMain
    WHERE Can = 1 AND ScreenSign >= :till AND ScreenSign < :after)"};
// Matches the sign as read, so a claim that changed since the read is left alone.
constexpr SqlStatement kFreeClaim{"the claim of an earlier run",
                                  R"(UPDATE GuadanMain SET ScreenSign = NULL
    WHERE Danhao = :no AND ScreenSign = :sign)"};

// Draws of a new number before giving up: each draw is taken only in a second where it is free.
constexpr int kNumberDraws = 50;

// Parses the text as Money and binds a double; unparseable or empty text becomes a typed null, so
// an empty stock price is stored as NULL rather than 0.
QVariant number(const QString &text)
{
    const auto value = Money::parse(text.trimmed());
    return value ? QVariant(value->toDouble()) : QVariant(QMetaType(QMetaType::Double));
}

// A null text would be bound as NULL.
QString orEmpty(const QString &text)
{
    // The salesperson and member columns get an empty string instead.
    return text.isNull() ? QStringLiteral("") : text;
}

// The quantity as the cashier typed it, kept in Danwei, while it still says the stored number.
QString quantityOf(const QVariant &typed, const QVariant &stored)
{
    // Example: typed "1.50" with stored 1.5 parses equal, so "1.50" is kept; typed text that does
    // not parse, or that disagrees, gives the stored number's shortest text, such as "1.5".
    const Money value = Money::fromVariant(stored);
    const std::optional<Money> text = Money::parse(typed.toString().trimmed());
    if (text && *text == value)
        return typed.toString();
    return value.toShortest();
}

BillLine lineOf(const QVariantList &row)
{
    BillLine line;
    line.barcode = row.at(BarcodeColumn).toString();
    line.description = row.at(GoodNamesColumn).toString();
    // The description is the name, four blanks and the unit.
    const qsizetype gap = line.description.lastIndexOf(QLatin1String("    "));
    line.goodsname = gap < 0 ? line.description : line.description.left(gap);
    line.unit = gap < 0 ? QString() : line.description.mid(gap + 4);
    line.quantity = quantityOf(row.at(DanweiColumn), row.at(ShuliangColumn));
    line.price = Money::fromVariant(row.at(DanjiaColumn)).toString(2);
    line.total = Money::fromVariant(row.at(XiaojiColumn)).toString(2);
    // A null conversion reads back as "1" and a null stock price as an empty string, while price,
    // total and tax always get two decimals.
    line.LineHuanSuan = row.at(HuanSuanColumn).isNull()
                            ? QStringLiteral("1")
                            : Money::fromVariant(row.at(HuanSuanColumn)).toShortest();
    line.LineStockPrice = row.at(StockPriceColumn).isNull()
                              ? QString()
                              : Money::fromVariant(row.at(StockPriceColumn)).toShortest();
    line.LineTaxs = Money::fromVariant(row.at(TaxsColumn)).toString(2);
    return line;
}

} // namespace

HeldBills::HeldBills(const QSqlDatabase &db, const QString &screenSign)
    : m_db(db), m_screenSign(screenSign)
{
    // Defaults of the hooks; afterLine stays empty, so HoldBill skips it.
    now = [] {
        return QDateTime::currentDateTime();
    };
    randomSuffix = [] {
        return int(QRandomGenerator::global()->bounded(1000));
    };
}

QString HeldBills::tillSign()
{
    // The closing '|' keeps one till's sign from being a prefix of another's: "A|p|" is no prefix
    // of "A|p2|".
    return QSysInfo::machineHostName() + u'|' + SingleInstance().path() + u'|';
}

QString HeldBills::runSign()
{
    // Made once per process, so every screen of this run shares it and a later run gets a new one.
    static const QString run =
        tillSign() + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'|';
    return run;
}

QString HeldBills::newScreenSign()
{
    return runSign() + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Result<int> HeldBills::freeClaimsOfEarlierRuns()
{
    const QString till = tillSign();
    const QString run = runSign();
    // A sign not made by this run's runSign frees nothing and gives 0.
    if (!m_screenSign.startsWith(run))
        return 0;
    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun)
        return fail(begun);
    auto claims =
        Sql::rows(m_db, kClaimsOfTill, {{":till", till}, {":after", Sql::prefixSuccessor(till)}});
    if (!claims.ok())
        return fail(claims);
    int freed = 0;
    for (const QVariantList &claim : claims.value()) {
        const QString sign = claim.at(1).toString();
        // Re-checks the prefix in code and skips claims of this run, which belong to screens still
        // open.
        if (!sign.startsWith(till) || sign.startsWith(run))
            continue;
        auto done = Sql::run(m_db, kFreeClaim, {{":no", claim.at(0)}, {":sign", sign}});
        if (!done.ok())
            return fail(done);
        // Adds the rows each update touched, 0 if the claim changed in between.
        freed += done.value();
    }
    if (auto committed = transaction.commit(); !committed)
        return fail(committed);
    return freed;
}

QString HeldBills::billNumber(const QDateTime &at, int suffix)
{
    // QLocale::c() keeps the digits ASCII whatever the system locale. The number is "DAN", 14
    // digits, then 1 to 3 digits: suffix 7 gives 18 characters, 999 gives 20.
    return QStringLiteral("DAN") + QLocale::c().toString(at, QStringLiteral("yyyyMMddHHmmss")) +
           QString::number(suffix);
}

QString HeldBills::alreadyOnScreenText(const QString &number)
{
    return QStringLiteral("The held bill %1 is already on another sale screen.").arg(number);
}

Result<QString> HeldBills::freshNumber()
{
    // Inside the hold's transaction: a second counter holding in the same second waits here and
    // then sees the number this one took.
    if (auto locked = LockNumbering(m_db, QStringLiteral("GuadanMain")); !locked)
        return fail(locked);
    // now() is called on each draw, so later draws may fall in a later second.
    for (int draw = 0; draw < kNumberDraws; ++draw) {
        const QString candidate = billNumber(now(), randomSuffix());
        auto taken = Sql::scalar(m_db, kNumberTaken, {{":no", candidate}});
        if (!taken)
            return fail(taken);
        // Returns at the first draw no head row uses.
        if (taken.value().toInt() == 0)
            return candidate;
    }
    return fail(QStringLiteral("No free held bill number was found; hold the bill again."));
}

Result<QString> HeldBills::HoldBill(Bill &bill)
{
    // Nothing is written and no number is drawn for an empty bill.
    if (bill.isEmpty())
        return fail(QStringLiteral("No Data"));
    if (auto open = bill.changeable(); !open)
        return fail(open);

    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun)
        return fail(begun);
    QString danhao = bill.RecalledBillNo();
    // Freeing must touch exactly one row: zero means another screen claimed it, or it was paid or
    // deleted, and the hold fails before any line is touched.
    if (!danhao.isEmpty()) {
        auto freed = Sql::run(m_db, kFreeOwn, {{":no", danhao}, {":screen", m_screenSign}});
        if (!freed.ok())
            return fail(freed);
        if (freed.value() != 1)
            return fail(
                QStringLiteral("The held bill %1 is no longer on this sale screen.").arg(danhao));
        if (auto cleared = Sql::run(m_db, kDeleteLines, {{":no", danhao}}); !cleared.ok())
            return fail(cleared);
    } else {
        // A new bill gets its number under the numbering lock, so the head insert below cannot
        // clash with a concurrent hold.
        auto fresh = freshNumber();
        if (!fresh)
            return fail(fresh);
        danhao = fresh.value();
        if (auto head =
                Sql::run(m_db, kInsertHead, {{":no", danhao}, {":date", sqlDateTime(now())}});
            !head.ok())
            return fail(head);
    }

    const QString salesperson = orEmpty(bill.BillSalesperson());
    const QString member = orEmpty(bill.BillMemberNo());
    int written = 0;
    // Every return before commit leaves the transaction uncommitted, so a partial set of lines is
    // never kept.
    for (const BillLine &line : bill.lines()) {
        auto stored = Sql::run(m_db, kInsertLine,
                               {{":no", danhao},
                                {":barcode", line.barcode},
                                {":names", line.description},
                                {":danwei", line.quantity},
                                {":shuliang", number(line.quantity)},
                                {":danjia", number(line.price)},
                                {":xiaoji", number(line.total)},
                                {":huansuan", number(line.LineHuanSuan)},
                                {":stockprice", number(line.LineStockPrice)},
                                {":taxs", number(line.LineTaxs)},
                                {":jingshou", salesperson},
                                {":member", member}});
        if (!stored.ok())
            return fail(stored);
        ++written;
        // written counts lines stored so far, starting at 1 for the first.
        if (afterLine) {
            if (auto going = afterLine(written); !going)
                return fail(going);
        }
    }
    if (auto committed = transaction.commit(); !committed)
        return fail(committed);
    // The screen is cleared only after the commit succeeded; on any failure the bill stays as it
    // was.
    bill.clearScreen();
    return danhao;
}

Status HeldBills::claim(const QString &number)
{
    // One row touched means the claim is now this screen's, including a bill it already had.
    auto claimed = Sql::run(m_db, kClaim, {{":screen", m_screenSign}, {":no", number}});
    if (!claimed.ok())
        return fail(claimed);
    if (claimed.value() == 1)
        return {};
    auto listed = Sql::scalar(m_db, kIsListed, {{":no", number}});
    if (!listed)
        return fail(listed);
    // Still listed but not claimable means another screen has it.
    if (listed.value().toInt() > 0)
        return fail(alreadyOnScreenText(number));
    return fail(QStringLiteral("The bill %1 is no longer held.").arg(number));
}

Status HeldBills::RecallHeldBill(Bill &bill, const QString &number)
{
    if (auto open = bill.changeable(); !open)
        return open;
    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    // The claim runs inside this transaction, so a later failure here leaves the bill unclaimed.
    if (auto claimed = claim(number); !claimed.ok())
        return claimed;
    const QString earlier = bill.RecalledBillNo();
    // Recalling the same number again keeps its claim; a different earlier bill is freed, and only
    // a database error stops the recall, not a zero row count.
    if (!earlier.isEmpty() && earlier != number) {
        if (auto freed = Sql::run(m_db, kFreeOwn, {{":no", earlier}, {":screen", m_screenSign}});
            !freed.ok())
            return fail(freed);
    }
    auto rows = Sql::rows(m_db, "the held lines", QString::fromUtf8(kLines), {{":no", number}});
    if (!rows)
        return fail(rows);

    QList<BillLine> lines;
    for (const QVariantList &row : rows.value())
        lines.append(lineOf(row));
    // A bill with no lines recalls with no salesperson and no member, clearing whatever the screen
    // had.
    const QString salesperson =
        rows.value().isEmpty() ? QString() : rows.value().first().at(JingShouColumn).toString();
    const QString cardNo =
        rows.value().isEmpty() ? QString() : rows.value().first().at(MemberNOColumn).toString();
    std::optional<MemberCard> card;
    if (!cardNo.isEmpty()) {
        auto found = FindMemberCard(m_db, cardNo);
        // A failed member lookup fails the whole recall before the bill is touched.
        if (!found.ok())
            return fail(found);
        card = found.value();
    }

    // The bill changes only once the claim is stored.
    Bill recalled = bill;
    if (auto restored = recalled.restoreLines(lines); !restored)
        return restored;
    if (salesperson.isEmpty())
        recalled.clearSalesperson();
    else
        recalled.setSalesperson(salesperson);
    if (card)
        recalled.SetMember(card->CtMemberNO, card->Auid);
    else
        recalled.clearMember();
    recalled.setRecalledBillNo(number);
    if (auto committed = transaction.commit(); !committed)
        return committed;
    // The screen's bill is replaced only after commit, so a failed commit leaves it as it was.
    bill = recalled;
    return {};
}

Status HeldBills::releaseRecalledBill(Bill &bill)
{
    const QString number = bill.RecalledBillNo();
    if (number.isEmpty())
        return {};
    // The number is dropped from the bill before the update, so the bill no longer points at it
    // even when the update fails.
    bill.setRecalledBillNo(QString());
    // Runs outside any transaction as a single statement; a bill another screen has claimed
    // meanwhile is not touched.
    auto freed = Sql::run(m_db, kFreeOwn, {{":no", number}, {":screen", m_screenSign}});
    if (!freed.ok())
        return fail(freed);
    return {};
}

Result<QList<HeldBill>> HeldBills::listed() const
{
    auto rows = Sql::rows(m_db, kListed);
    if (!rows)
        return fail(rows);
    QList<HeldBill> bills;
    for (const QVariantList &row : rows.value())
        bills.append({row.at(0).toString(), readDateTime(row.at(1))}); // Danhao, DanDate
    return bills;
}

ListDeclaration HeldBills::heldList(const QString &dateFormat)
{
    return {QStringLiteral("held bills"),
            QStringLiteral("Pop Data"),
            0,
            Statement(kListedRows).ordered({}, {QStringLiteral("auid")}),
            {
                Column("Danhao", "SaleNO").width(220),
                Column("DanDate", "Date").dateFormat(dateFormat),
            }};
}

Status HeldBills::deleteHeldBill(const QString &number)
{
    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    auto deleted = Sql::run(m_db, kDelete, {{":no", number}});
    if (!deleted.ok())
        return fail(deleted);
    // Zero rows touched is an error only while the bill is still listed; an unknown or already
    // unlisted number commits and succeeds.
    if (deleted.value() == 0) {
        auto listed = Sql::scalar(m_db, kIsListed, {{":no", number}});
        if (!listed)
            return fail(listed);
        if (listed.value().toInt() > 0)
            return fail(QStringLiteral("The held bill %1 is on a sale screen and cannot be "
                                       "deleted.")
                            .arg(number));
    }
    return transaction.commit();
}

Status CloseRecalledBill(const QSqlDatabase &db, const QString &number)
{
    // Opens no transaction; it runs in the caller's checkout transaction.
    if (number.isEmpty())
        return {};
    // The row count is not checked, so a bill that is already unlisted closes without error.
    auto closed = Sql::run(db, kClose, {{":no", number}});
    if (!closed.ok())
        return fail(closed);
    return {};
}
