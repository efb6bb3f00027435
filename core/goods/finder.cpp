#include "core/goods/finder.h"

#include "core/db/sql.h"

namespace {

// A prefix is an index range, from the prefix up to the least text above all its extensions; the
// "C" columns on PostgreSQL give the range the code point order SQLite's binary order has.
constexpr auto kPrefixGoods = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND barcode < :after ORDER BY barcode)";
constexpr auto kPrefixGoodsOpen = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code ORDER BY barcode)";

// The barcode-choice list: the range, then the prefix itself, as the range is only as exact as
// the column's collation.
constexpr auto kPrefixList = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND barcode < :after AND substr(barcode, 1, :length) = :prefix)";
constexpr auto kPrefixListOpen = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND substr(barcode, 1, :length) = :prefix)";

// A page reads past the last item of the one before: barcode order with the id breaking ties,
// which the barcode index gives (SQLite's index holds the row id; PostgreSQL sorts only ties).
constexpr auto kPageSelect = R"(SELECT barcode, goodsname, unit, guige, id, ProKindId
    FROM base_table WHERE barcode <> :pseudo)";
constexpr auto kPageAfter = R"( AND (barcode, id) > (:afterBarcode, :afterId))";
constexpr auto kPageKind = R"( AND ProKindId >= :kind)";
constexpr auto kPageKindBefore = R"( AND ProKindId < :kindAfter)";
constexpr auto kPageOrder = R"( ORDER BY barcode, id LIMIT :size)";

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
            query.value(3).toString(), query.value(4).toLongLong()};
}

} // namespace

GoodsFinder::GoodsFinder(const QSqlDatabase &db) : m_db(db)
{}

Result<FinderPage> GoodsFinder::goodsPage(const QString &kindId,
                                          const std::optional<FinderGoods> &after, int size) const
{
    FinderPage page;
    page.last = after;
    if (size <= 0)
        return page;
    // The category is a range on its id; a row outside the prefix would be dropped here, so a
    // page may take more than one read to fill.
    while (page.rows.size() < size) {
        QString statement = QString::fromUtf8(kPageSelect);
        SqlValues values{{":pseudo", pseudoBarcode()}};
        if (page.last) {
            statement += QString::fromUtf8(kPageAfter);
            values.append({":afterBarcode", page.last->barcode});
            values.append({":afterId", page.last->id});
        }
        if (!kindId.isEmpty()) {
            statement += QString::fromUtf8(kPageKind);
            values.append({":kind", kindId});
            if (const QString kindAfter = Sql::prefixSuccessor(kindId); !kindAfter.isNull()) {
                statement += QString::fromUtf8(kPageKindBefore);
                values.append({":kindAfter", kindAfter});
            }
        }
        statement += QString::fromUtf8(kPageOrder);
        const int wanted = size - int(page.rows.size());
        values.append({":size", wanted});
        auto query = Sql::exec(m_db, "a page of the goods list", statement, values);
        if (!query)
            return fail(query);
        int read = 0;
        while (query.value().next()) {
            ++read;
            FinderGoods row = readFinderRow(query.value());
            page.last = row;
            if (kindId.isEmpty() ||
                query.value().value(5).toString().startsWith(kindId, Qt::CaseSensitive))
                page.rows.append(std::move(row));
        }
        if (read < wanted) {
            page.atEnd = true;
            break;
        }
    }
    return page;
}

ListDeclaration GoodsFinder::prefixList(const QString &scanCode)
{
    PrefixRange range =
        prefixRange(kPrefixList, kPrefixListOpen, QStringLiteral(":code"), scanCode);
    range.values.append({QStringLiteral(":length"), int(scanCode.size())});
    range.values.append({QStringLiteral(":prefix"), scanCode});
    return {QStringLiteral("goods sharing a barcode"),
            QStringLiteral("On barcode to more produce"),
            0,
            Statement("the goods sharing a barcode", range.statement, range.values)
                .ordered({{QStringLiteral("barcode")}}, {QStringLiteral("id")}),
            {
                Column("goodsname", "Produce Name").width(220),
                Column("unit", "Unit"),
                Column("price", "Retail Price").format("0.00"),
            }};
}

Result<QList<PrefixGoods>> GoodsFinder::prefixGoods(const QString &scanCode) const
{
    const PrefixRange range =
        prefixRange(kPrefixGoods, kPrefixGoodsOpen, QStringLiteral(":code"), scanCode);
    auto query = Sql::exec(m_db, "the goods sharing a barcode", range.statement, range.values);
    if (!query)
        return fail(query);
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
