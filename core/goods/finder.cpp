#include "core/goods/finder.h"

#include "core/db/sql.h"

namespace {

// A prefix is an index range, from the prefix up to the least text above all its extensions; the
// "C" columns on PostgreSQL give the range the code point order SQLite's binary order has.
constexpr SqlStatement kPrefixGoods{"the goods sharing a barcode",
                                    R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND barcode < :after ORDER BY barcode)"};
constexpr SqlStatement kPrefixGoodsOpen{
    "the goods sharing a barcode",
    R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code ORDER BY barcode)"};

// The barcode-choice list: the range, then the prefix itself, as the range is only as exact as
// the column's collation.
constexpr SqlStatement kPrefixList{"the goods sharing a barcode",
                                   R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND barcode < :after AND substr(barcode, 1, :length) = :prefix)"};
constexpr SqlStatement kPrefixListOpen{"the goods sharing a barcode",
                                       R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode >= :code AND substr(barcode, 1, :length) = :prefix)"};

// The finder's list; a category is a range on its id, then the prefix itself, as the range is
// only as exact as the column's collation.
constexpr SqlStatement kGoodsList{"a page of the goods list",
                                  R"(SELECT barcode, goodsname, unit, guige, id FROM base_table
    WHERE barcode <> :pseudo)"};
constexpr auto kGoodsKind = R"( AND ProKindId >= :kind AND substr(ProKindId, 1, :kindLength) =
    :kindPrefix)";
constexpr auto kGoodsKindBefore = R"( AND ProKindId < :kindAfter)";

// The statement of a prefix range and its values; a prefix with no successor leaves the range
// open above.
struct PrefixRange
{
    const char *name;
    QString statement;
    SqlValues values;
};

PrefixRange prefixRange(const SqlStatement &bounded, const SqlStatement &open, const QString &name,
                        const QString &prefix)
{
    const QString after = Sql::prefixSuccessor(prefix);
    if (after.isNull())
        return {open.name, open.statement(), {{name, prefix}}};
    return {bounded.name, bounded.statement(), {{name, prefix}, {QStringLiteral(":after"), after}}};
}

} // namespace

GoodsFinder::GoodsFinder(const QSqlDatabase &db) : m_db(db)
{}

ListDeclaration GoodsFinder::goodsList(const QString &kindId)
{
    QString statement = kGoodsList.statement();
    SqlValues values{{QStringLiteral(":pseudo"), pseudoBarcode()}};
    if (!kindId.isEmpty()) {
        statement += QString::fromUtf8(kGoodsKind);
        values.append({QStringLiteral(":kind"), kindId});
        values.append({QStringLiteral(":kindLength"), int(kindId.size())});
        values.append({QStringLiteral(":kindPrefix"), kindId});
        if (const QString kindAfter = Sql::prefixSuccessor(kindId); !kindAfter.isNull()) {
            statement += QString::fromUtf8(kGoodsKindBefore);
            values.append({QStringLiteral(":kindAfter"), kindAfter});
        }
    }
    return {QStringLiteral("finder goods"),
            QStringLiteral("Find"),
            0,
            Statement(kGoodsList.name, statement, values)
                .ordered({{QStringLiteral("barcode")}}, {QStringLiteral("id")}),
            {
                Column("barcode", "Barcode").width(120),
                Column("goodsname", "Produce name").width(180),
                Column("unit", "Unit"),
                Column("guige", "Size"),
            }};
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
            Statement(range.name, range.statement, range.values)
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
    // Kept prepared on the connection: a scan at the till runs the one statement, not a fresh
    // preparation, run and release of it.
    auto read = Sql::rows(m_db, range.name, range.statement, range.values);
    if (!read)
        return fail(read);
    QList<PrefixGoods> rows;
    rows.reserve(read.value().size());
    for (const QVariantList &values : read.value()) {
        PrefixGoods row;
        row.id = values.at(0).toLongLong();
        row.barcode = values.at(1).toString();
        if (!row.barcode.startsWith(scanCode, Qt::CaseSensitive))
            continue;
        row.goodsname = values.at(2).toString();
        row.unit = values.at(3).toString();
        row.price = Money::fromVariant(values.at(4));
        if (!row.price.isValid())
            return fail(QStringLiteral("The price of item %1 in the database is out of range.")
                            .arg(row.barcode));
        rows.append(row);
    }
    return rows;
}
