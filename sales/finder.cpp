#include "sales/finder.h"

#include "core/db/sql.h"

namespace {

constexpr auto kAllGoods = R"(SELECT barcode, goodsname, unit, guige FROM base_table
    WHERE barcode <> :pseudo ORDER BY barcode)";
constexpr auto kKindGoods = R"(SELECT barcode, goodsname, unit, guige, ProKindId FROM base_table
    WHERE ProKindId LIKE :kind ESCAPE '\' AND barcode <> :pseudo ORDER BY barcode)";
constexpr auto kPrefixGoods = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode LIKE :code ESCAPE '\' ORDER BY barcode)";

QString prefixPattern(const QString &prefix)
{
    return Sql::likeEscape(prefix) + u'%';
}

FinderGoods readFinderRow(const QSqlQuery &query)
{
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString()};
}

} // namespace

GoodsFinder::GoodsFinder(QSqlDatabase db) : m_db(std::move(db))
{}

Result<QList<FinderGoods>> GoodsFinder::allGoods() const
{
    auto query = Sql::exec(m_db, "the goods list", QString::fromUtf8(kAllGoods),
                           {{":pseudo", pseudoBarcode()}});
    if (!query)
        return fail(query.error());
    QList<FinderGoods> rows;
    while (query.value().next())
        rows.append(readFinderRow(query.value()));
    return rows;
}

Result<QList<FinderGoods>> GoodsFinder::kindGoods(const QString &kindId) const
{
    auto query = Sql::exec(m_db, "the goods of a category", QString::fromUtf8(kKindGoods),
                           {{":kind", prefixPattern(kindId)}, {":pseudo", pseudoBarcode()}});
    if (!query)
        return fail(query.error());
    QList<FinderGoods> rows;
    while (query.value().next()) {
        if (query.value().value(4).toString().startsWith(kindId, Qt::CaseSensitive))
            rows.append(readFinderRow(query.value()));
    }
    return rows;
}

Result<QList<PrefixGoods>> GoodsFinder::prefixGoods(const QString &scanCode) const
{
    auto query = Sql::exec(m_db, "the goods sharing a barcode", QString::fromUtf8(kPrefixGoods),
                           {{":code", prefixPattern(scanCode)}});
    if (!query)
        return fail(query.error());
    QList<PrefixGoods> rows;
    while (query.value().next()) {
        const QSqlQuery &q = query.value();
        PrefixGoods row;
        row.id = q.value(0).toLongLong();
        row.barcode = q.value(1).toString();
        if (!row.barcode.startsWith(scanCode, Qt::CaseSensitive))
            continue;
        row.goodsname = q.value(2).toString();
        row.unit = q.value(3).toString();
        row.price = Money::fromVariant(q.value(4));
        if (!row.price.isValid())
            return fail(QStringLiteral("The price of item %1 in the database is out of range.")
                            .arg(row.barcode));
        rows.append(row);
    }
    return rows;
}
