#include "sales/finder.h"

#include "core/db/sql.h"

namespace {

constexpr auto kAllGoods = R"(SELECT barcode, goodsname, unit, guige FROM base_table
    WHERE barcode <> :pseudo ORDER BY barcode)";
// A prefix is an index range, from the prefix up to the least text above all its extensions; the
// "C" columns on PostgreSQL give the range the code point order SQLite's binary order has.
constexpr auto kKindGoods = R"(SELECT barcode, goodsname, unit, guige, ProKindId FROM base_table
    WHERE ProKindId >= :kind AND ProKindId < :after AND barcode <> :pseudo ORDER BY barcode)";
constexpr auto kKindGoodsOpen = R"(SELECT barcode, goodsname, unit, guige, ProKindId
    FROM base_table WHERE ProKindId >= :kind AND barcode <> :pseudo ORDER BY barcode)";
constexpr auto kPrefixGoods = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND barcode < :after ORDER BY barcode)";
constexpr auto kPrefixGoodsOpen = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code ORDER BY barcode)";

// The statement of a prefix range and its values; a prefix with no successor leaves the range
// open above.
struct PrefixRange
{
    QString statement;
    SqlValues values;
};

PrefixRange prefixRange(const char *bounded, const char *open, const QString &name,
                        const QString &prefix)
{
    const QString after = Sql::prefixSuccessor(prefix);
    if (after.isNull())
        return {QString::fromUtf8(open), {{name, prefix}}};
    return {QString::fromUtf8(bounded), {{name, prefix}, {QStringLiteral(":after"), after}}};
}

FinderGoods readFinderRow(const QSqlQuery &query)
{
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString()};
}

} // namespace

GoodsFinder::GoodsFinder(const QSqlDatabase &db) : m_db(db)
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
    PrefixRange range = prefixRange(kKindGoods, kKindGoodsOpen, QStringLiteral(":kind"), kindId);
    range.values.append({QStringLiteral(":pseudo"), pseudoBarcode()});
    auto query = Sql::exec(m_db, "the goods of a category", range.statement, range.values);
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
    const PrefixRange range =
        prefixRange(kPrefixGoods, kPrefixGoodsOpen, QStringLiteral(":code"), scanCode);
    auto query = Sql::exec(m_db, "the goods sharing a barcode", range.statement, range.values);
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
