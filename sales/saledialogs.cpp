#include "sales/saledialogs.h"

#include "core/db/sql.h"

namespace {

constexpr SqlStatement kFindMemberCard{"the member card look-up",
                                       R"(SELECT CtMemberNO, Auid FROM CtMember
    WHERE CtMemberNO = :cardNo)"};
constexpr SqlStatement kSalespersonNames{"the salesperson list",
                                         R"(SELECT UserName FROM worker_table ORDER BY id)"};

} // namespace

Result<std::optional<MemberCard>> FindMemberCard(const QSqlDatabase &db, const QString &cardNo)
{
    auto query = Sql::exec(db, kFindMemberCard, {{":cardNo", cardNo}});
    if (!query)
        return fail(query);
    if (!query.value().next())
        return std::optional<MemberCard>();
    MemberCard card;
    card.CtMemberNO = query.value().value(0).toString();
    card.Auid = query.value().value(1).toInt();
    return std::optional<MemberCard>(card);
}

Result<QStringList> SalespersonNames(const QSqlDatabase &db)
{
    auto query = Sql::exec(db, kSalespersonNames);
    if (!query)
        return fail(query);
    QStringList names;
    while (query.value().next())
        names << query.value().value(0).toString();
    return names;
}

namespace SaleInput {

Check checkNumber(const QString &text, bool zeroRefused)
{
    const auto value = Money::parse(text.trimmed());
    if (!value)
        return Check::NotANumber;
    if (zeroRefused && value->isZero())
        return Check::Zero;
    return Check::Ok;
}

Check checkPercent(const QString &text)
{
    const auto value = Money::parse(text.trimmed());
    if (!value)
        return Check::NotANumber;
    if (value->isNegative() || *value > Money::fromInt(100))
        return Check::NotAPercent;
    return Check::Ok;
}

std::optional<int> lineNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

} // namespace SaleInput
