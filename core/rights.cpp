#include "core/rights.h"

#include "core/db/sql.h"

namespace {

constexpr auto kRight = R"(SELECT control, New, Edit, Del FROM Access
    WHERE WorkeName = :user AND AccessCode = :code)";

} // namespace

Result<bool> CheckRight(const QSqlDatabase &db, const QString &loginUser, int code,
                        const QString &mode)
{
    if (loginUser == QLatin1String("1"))
        return true;
    if (loginUser.isEmpty())
        return false;
    const QString m = mode.toUpper();
    const int column = m == QLatin1String("C")   ? 0
                       : m == QLatin1String("N") ? 1
                       : m == QLatin1String("E") ? 2
                       : m == QLatin1String("D") ? 3
                                                 : -1;
    if (column < 0)
        return false;
    auto query = Sql::exec(db, "the rights check", QString::fromUtf8(kRight),
                           {{":user", loginUser}, {":code", code}});
    if (!query)
        return fail(query.error());
    if (!query.value().next())
        return false;
    return query.value().value(column).toInt() != 0;
}
