/*
 * Computes a card's points from the sum of its sales and the sum of the points it already gave
 * away, formats that account for the gifts window, and books new gifts. The Points functions read
 * and write the database directly. PointGifts keeps the last queried account so that offer() can
 * check a gift against it without a new query. give() checks the usable points again inside its
 * own writing transaction, and book() always queries again afterwards, so last() follows what is
 * stored.
 */
#include "backoffice/points.h"

#include "core/dateformats.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/money.h"
#include "core/rights.h"

namespace {

// The inner join leaves out members without sales, so they never appear in the ranking; the
// grouping also uses Auid, so two members with the same card number and name still get separate
// totals.
constexpr SqlStatement kRanking{
    "points_ranking",
    "SELECT m.CtMemberNO, m.CtName, sum(s.allPrice) AS Jifen, m.Auid FROM CtMember m "
    "JOIN sale_table s ON s.MemberId = m.Auid "
    "GROUP BY m.Auid, m.CtMemberNO, m.CtName"};
// The sum is NULL when the card has no sales or no member has it; wholeSum() reads that as 0
// points.
constexpr SqlStatement kAllPoints{
    "points_all", "SELECT sum(s.allPrice) FROM sale_table s JOIN CtMember m ON s.MemberId = m.Auid "
                  "WHERE m.CtMemberNO = :card"};
// Gifts are matched by card number as typed, with no join to CtMember.
constexpr SqlStatement kUsedPoints{
    "points_used", "SELECT sum(jiFenShu) FROM JifenZengsong WHERE MemberNo = :card"};
constexpr SqlStatement kGifts{"points_gifts",
                              "SELECT SendDate, MemberNo, jiFenShu, Beizhu FROM "
                              "JifenZengsong WHERE MemberNo = :card ORDER BY SendDate"};
constexpr SqlStatement kIsMember{"points_is_member",
                                 "SELECT count(*) FROM CtMember WHERE CtMemberNO = :card"};
constexpr SqlStatement kGive{"points_give",
                             "INSERT INTO JifenZengsong (SendDate, MemberNo, jiFenShu, "
                             "Beizhu) VALUES (:date, :card, :points, :goods)"};

// Reads one SUM as whole points. A NULL sum (no rows) gives 0. Otherwise the value is rounded to
// no decimals with halves to even, so 12.5 gives 12 and 13.5 gives 14. A Money outside the money
// range fails with the card in the message rather than giving a wrong count.
Result<qlonglong> wholeSum(const QSqlDatabase &db, const SqlStatement &statement,
                           const QString &card)
{
    auto sum = Sql::scalar(db, statement, {{":card", card}});
    if (!sum.ok())
        return fail(sum);
    if (sum.value().isNull())
        return qlonglong(0);
    const Money whole = Money::fromVariant(sum.value()).rounded(0, Money::Rounding::HalfEven);
    if (!whole.isValid())
        return fail(QStringLiteral("The points of card %1 are out of range.").arg(card));
    return qlonglong(whole.toDouble());
}

// The ruler lines that frame the blocks of accountText().
const QString kEquals(62, u'=');
const QString kStars(62, u'*');

} // namespace

namespace Points {

QString usableText(qlonglong usable)
{
    return QStringLiteral("Usable point:") + QString::number(usable);
}

QString giftQuestion(const QString &card, qlonglong points)
{
    return QStringLiteral("Are you sure?\nThe gift of %1 points is booked on card %2.")
        .arg(points)
        .arg(card);
}

// Highest total first, as rankingList() declares it.
Statement rankingStatement()
{
    return Statement(kRanking).ordered({{QStringLiteral("Jifen"), true, true}},
                                       {QStringLiteral("Auid")});
}

// The list opens only with Right::PointSorting; the sales total shows with two decimals.
ListDeclaration rankingList()
{
    return {"member ranking",
            QStringLiteral("Member sorting"),
            Right::PointSorting,
            rankingStatement(),
            {
                Column("CtMemberNO", "MemberNo.").width(120),
                Column("CtName", "MemberName").width(160),
                Column("Jifen", "SaleSum").format("$#.00"),
            }};
}

Result<PointsAccount> account(const QSqlDatabase &db, const QString &card)
{
    PointsAccount out;
    out.card = card;
    auto all = wholeSum(db, kAllPoints, card);
    if (!all.ok())
        return fail(all);
    auto used = wholeSum(db, kUsedPoints, card);
    if (!used.ok())
        return fail(used);
    out.all = all.value();
    out.used = used.value();
    auto gifts = Sql::rows(db, kGifts, {{":card", card}});
    if (!gifts.ok())
        return fail(gifts);
    for (const QVariantList &r : gifts.value())
        out.gifts.append({readDateTime(r.value(0)), r.value(1).toString(),
                          Money::fromVariant(r.value(2)).toShortest(), r.value(3).toString()});
    return out;
}

// Builds the window's plain text: the three totals framed by "=" lines, three blank lines, then
// one line per gift in date order, with its fields separated by five spaces.
QString accountText(const PointsAccount &a)
{
    QStringList lines{kEquals,
                      QStringLiteral("All point: ") + QString::number(a.all),
                      QStringLiteral("Used point: ") + QString::number(a.used),
                      QStringLiteral("Usable point: ") + QString::number(a.usable()),
                      kEquals,
                      QStringLiteral(" "),
                      QStringLiteral(" "),
                      QStringLiteral(" "),
                      kStars,
                      QStringLiteral("Used Detail"),
                      QStringLiteral("Date                    MemberNO         Used       Remark")};
    // The date part follows the locale's short date format, so the gift lines match the dates
    // shown elsewhere.
    const QString format = DateFormats::fromLocale().ShortDateFmt + QStringLiteral(" hh:mm:ss");
    const QString gap(5, u' ');
    for (const GiftRow &g : a.gifts)
        lines << g.SendDate.toString(format) + gap + g.MemberNo + gap + g.jiFenShu + gap + g.Beizhu;
    // Without gifts the detail block holds a single marker line instead of an empty table.
    if (a.gifts.isEmpty())
        lines << QStringLiteral(">>Not Data");
    lines << QString(63, u'*');
    return lines.join(u'\n');
}

// Surrounding blanks are removed before reading, so " 7 " gives 7. Text such as "", "2.5", "0" or
// "-3" is refused with the same message.
Result<qlonglong> giftPoints(const QString &text)
{
    bool isNumber = false;
    const qlonglong points = text.trimmed().toLongLong(&isNumber);
    if (!isNumber || points < 1)
        return fail(QStringLiteral("Need point must be a whole number of at least 1."));
    return points;
}

// The minimum is checked here too, because callers can pass a number that never went through
// giftPoints().
Status give(const QSqlDatabase &db, const QString &card, qlonglong points, const QString &goods,
            const QDateTime &now)
{
    if (points < 1)
        return Status::failure(QStringLiteral("Need point must be a whole number of at least 1."));
    // The transaction is not committed on any early return below, so a refused gift writes
    // nothing.
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    // Checked first so that a mistyped card is reported as such; otherwise it would fail later as
    // "not enough points", because an unknown card reads zero points.
    auto member = Sql::scalar(db, kIsMember, {{":card", card}});
    if (!member.ok())
        return fail(member);
    if (member.value().toInt() == 0)
        return Status::failure(QStringLiteral("No member has the card %1.").arg(card));
    // The account is read again inside the transaction, so gifts booked since the window's query
    // count against the usable points.
    auto now_ = account(db, card);
    if (!now_.ok())
        return fail(now_);
    // ErrorKind::Refused marks this as the user's refusal rather than a database fault.
    if (now_.value().usable() < points)
        return Status::failure(notEnoughText(), ErrorKind::Refused);
    auto given = Sql::run(
        db, kGive,
        {{":date", sqlDateTime(now)}, {":card", card}, {":points", points}, {":goods", goods}});
    if (!given.ok())
        return fail(given);
    return transaction.commit();
}

} // namespace Points

// m_last and m_queried change only on success, so a failed query keeps the account of the previous
// one.
Result<PointsAccount> PointGifts::query(const QString &card)
{
    auto a = Points::account(m_db, card);
    if (!a.ok())
        return a;
    m_last = a.value();
    m_queried = true;
    return a;
}

// The points are checked before any query, so bad text never costs a database round trip.
Result<PointGifts::Offer> PointGifts::offer(const QString &cardField, const QString &needText)
{
    auto points = Points::giftPoints(needText);
    if (!points.ok())
        return fail(points);
    // The card is compared as typed: a field of " 12" after a query of "12" counts as another card
    // and is queried again.
    if (!m_queried || cardField != m_last.card) {
        auto again = query(cardField);
        if (!again.ok())
            return fail(again);
    }
    // This check uses the cached account only; give() repeats it against the stored state.
    if (m_last.usable() < points.value())
        return fail(Points::notEnoughText(), ErrorKind::Refused);
    return Offer{m_last.card, points.value()};
}

// The card is queried even when give() failed, so the window shows the current account after a
// refusal too.
Status PointGifts::book(const Offer &offer, const QString &goods, const QDateTime &now)
{
    Status given = Points::give(m_db, offer.card, offer.points, goods, now);
    auto again = query(offer.card);
    // The failure of give() is reported in preference to any failure of the query that follows it.
    if (!given.ok())
        return given;
    return Status::from(again);
}
