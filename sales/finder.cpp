/*
 * Reads goods from base_table for the sale screen's finder. goodsPage walks the list in keyset
 * pages of barcode and id, optionally within a category prefix, and prefixGoods lists the items
 * whose barcode begins with a scanned code. Both pass the user's text through Sql::likeEscape,
 * then check the prefix again case-sensitively in C++, because LIKE can match more loosely than
 * startsWith.
 */
#include "sales/finder.h"

#include "core/db/sql.h"

namespace {

constexpr auto kPrefixGoods = R"(SELECT id, barcode, goodsname, unit, price FROM base_table
    WHERE barcode LIKE :code ESCAPE '\' ORDER BY barcode)";

// A page reads past the last item of the one before: barcode order with the id breaking ties,
// which the barcode index gives (SQLite's index holds the row id; PostgreSQL sorts only ties).
constexpr auto kPageSelect = R"(SELECT barcode, goodsname, unit, guige, id, ProKindId
    FROM base_table WHERE barcode <> :pseudo)";
// The row-value comparison resumes strictly after the last row read, so duplicate barcodes are
// neither skipped nor repeated: with ("A1", 7) as the last row, ("A1", 9) and then ("A2", 3)
// follow.
constexpr auto kPageAfter = R"( AND (barcode, id) > (:afterBarcode, :afterId))";
constexpr auto kPageKind = R"( AND ProKindId LIKE :kind ESCAPE '\')";
constexpr auto kPageOrder = R"( ORDER BY barcode, id LIMIT :size)";

QString prefixPattern(const QString &prefix)
{
    return Sql::likeEscape(prefix) + u'%';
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
    // last starts at the caller's cursor and moves to every row read, whether kept or dropped, so
    // the next call resumes past rows that the category check rejected.
    page.last = after;
    if (size <= 0)
        return page;
    // Rows of another category that LIKE let through (it ignores case on SQLite) are dropped
    // here, so a page may take more than one read to fill.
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
            values.append({":kind", prefixPattern(kindId)});
        }
        statement += QString::fromUtf8(kPageOrder);
        // Each read asks only for the rows still missing: for size 20 with 15 rows kept, the next
        // read has LIMIT 5.
        const int wanted = size - int(page.rows.size());
        values.append({":size", wanted});
        auto query = Sql::exec(m_db, "a page of the goods list", statement, values);
        if (!query)
            return fail(query.error());
        int read = 0;
        while (query.value().next()) {
            ++read;
            FinderGoods row = readFinderRow(query.value());
            page.last = row;
            if (kindId.isEmpty() ||
                query.value().value(5).toString().startsWith(kindId, Qt::CaseSensitive))
                page.rows.append(std::move(row));
        }
        // A short read means no rows remain past the cursor; a full read with some rows dropped
        // loops for another read.
        if (read < wanted) {
            page.atEnd = true;
            break;
        }
    }
    return page;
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
        // Rows that LIKE matched only by ignoring case are skipped here, before their price is
        // read.
        if (!row.barcode.startsWith(scanCode, Qt::CaseSensitive))
            continue;
        row.goodsname = q.value(2).toString();
        row.unit = q.value(3).toString();
        row.price = Money::fromVariant(q.value(4));
        // One out-of-range price fails the whole lookup instead of dropping just that item.
        if (!row.price.isValid())
            return fail(QStringLiteral("The price of item %1 in the database is out of range.")
                            .arg(row.barcode));
        rows.append(row);
    }
    return rows;
}
