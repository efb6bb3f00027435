#pragma once

// Members' points: the sales total of a card as a whole number (halves to even), less the points
// already given away as gifts (JifenZengsong), and the booking of a gift.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/result.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct GiftRow
{
    QDateTime SendDate;
    QString MemberNo;
    QString jiFenShu; // as stored, in its shortest form
    QString Beizhu;
};

struct PointsAccount
{
    QString card;
    qlonglong all = 0;
    qlonglong used = 0;
    qlonglong usable() const { return all - used; }
    QList<GiftRow> gifts;
};

namespace Points {

inline QString notEnoughText()
{
    return QStringLiteral("Point not enough!!!!!");
}
inline QString notEnoughState()
{
    return QStringLiteral("State： Point not enough");
}
inline QString okState()
{
    return QStringLiteral("State: OK!!!");
}
QString usableText(qlonglong usable);
QString giftQuestion(const QString &card, qlonglong points);

// The ranking: members with sales, highest total first (CtMemberNO, CtName, Jifen).
Statement rankingStatement();
ListDeclaration rankingList();

// The account of card `card` as typed; a card no member has gives zero points.
Result<PointsAccount> account(const QSqlDatabase &db, const QString &card);
// The account as the gifts window's text area shows it.
QString accountText(const PointsAccount &account);

// The points a gift asks for: a whole number of at least 1.
Result<qlonglong> giftPoints(const QString &text);

// Books a gift of `points` on `card` after checking, in the writing transaction, that a member
// has the card and that its usable points cover the gift.
Status give(const QSqlDatabase &db, const QString &card, qlonglong points, const QString &goods,
            const QDateTime &now);

} // namespace Points

// What the gifts window holds between its buttons: the account of the last query.
class PointGifts
{
public:
    explicit PointGifts(const QSqlDatabase &db) : m_db(db) {}

    Result<PointsAccount> query(const QString &card);
    const PointsAccount &last() const { return m_last; }

    // The card and points "Gifts go" would book: the card in the field now (queried again when
    // it is not the one of the last query) and the points asked. Fails with notEnoughText() when
    // the usable points do not cover them.
    struct Offer
    {
        QString card;
        qlonglong points = 0;
    };
    Result<Offer> offer(const QString &cardField, const QString &needText);
    // Books the offer, then queries the card again.
    Status book(const Offer &offer, const QString &goods, const QDateTime &now);

private:
    QSqlDatabase m_db;
    PointsAccount m_last;
    bool m_queried = false;
};
