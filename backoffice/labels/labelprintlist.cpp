/*
 * Builds print list entries from catalogue rows and gives the list's grid its columns and cell
 * values. entryOf is the one place where a row's fields become an entry; entryOfBarcode runs the
 * barcode query and feeds its first row to entryOf through a lookup from field name to position.
 * The list keeps its rows in the order they were added, remove and setNumber ignore an index
 * outside the list, and numberSum adds up the copy counts of all rows.
 */
#include "backoffice/labels/labelprintlist.h"

#include "core/db/sql.h"
#include "core/grid/listdeclaration.h"

#include <QStringList>

namespace {

// Only the first row found is read, so when several catalogue rows share a barcode, ordering by id
// makes the lookup take the earliest one.
constexpr SqlStatement kItemOfBarcode{
    "label_item_of_barcode",
    "SELECT barcode, goodsname, guige, price, Mprice FROM base_table WHERE barcode = :barcode "
    "ORDER BY id"};

Money twoDecimals(const QVariant &value)
{
    return Money::fromVariant(value).rounded(2);
}

} // namespace

LabelRow LabelPrintList::entryOf(const std::function<QVariant(const QString &)> &field)
{
    LabelRow row;
    row.barcode = field(QStringLiteral("barcode")).toString();
    row.goodsname = field(QStringLiteral("goodsname")).toString();
    row.guige = field(QStringLiteral("guige")).toString();
    row.price = twoDecimals(field(QStringLiteral("price")));
    // A member price that is null or only blanks stays unset, so the grid's "VIP Price" cell shows
    // nothing rather than 0.00.
    const QVariant member = field(QStringLiteral("Mprice"));
    if (!member.isNull() && !member.toString().trimmed().isEmpty())
        row.memberPrice = twoDecimals(member);
    row.number = Money::fromInt(1);
    return row;
}

Result<std::optional<LabelRow>> LabelPrintList::entryOfBarcode(const QSqlDatabase &db,
                                                               const QString &barcode)
{
    auto found = Sql::rows(db, kItemOfBarcode, {{QStringLiteral(":barcode"), barcode}});
    if (!found.ok())
        return fail(found);
    if (found.value().isEmpty())
        return std::optional<LabelRow>();
    // The fields in the statement's order.
    static const QStringList fields = {QStringLiteral("barcode"), QStringLiteral("goodsname"),
                                       QStringLiteral("guige"), QStringLiteral("price"),
                                       QStringLiteral("mprice")};
    // The lookup lowercases the name it is asked for, so "Mprice" from entryOf finds "mprice" at
    // position 4; an unknown name gives index -1, and value() then returns an invalid QVariant.
    const QVariantList values = found.value().front();
    return std::optional<LabelRow>(entryOf(
        [&values](const QString &name) { return values.value(fields.indexOf(name.toLower())); }));
}

const GridColumns &LabelPrintList::columns()
{
    static const GridColumns columns{
        Column("barcode", "Barcode"),
        Column("goodsname", "Description"),
        Column("price", "Price").format("0.00"),
        Column("memberPrice", "VIP Price").format("0.00"),
        // Copies may be a fraction ("2.5"): shown as they were typed, not to the cent.
        Column("number", "Qty").alignRight(),
    };
    return columns;
}

QVariant LabelPrintList::valueOf(const LabelRow &row, const QString &field)
{
    if (field == QLatin1String("barcode"))
        return row.barcode;
    if (field == QLatin1String("goodsname"))
        return row.goodsname;
    if (field == QLatin1String("price"))
        return row.price.toString(2);
    if (field == QLatin1String("memberPrice"))
        return row.memberPrice ? QVariant(row.memberPrice->toString(2)) : QVariant();
    if (field == QLatin1String("number"))
        return row.number.toShortest();
    return {};
}

void LabelPrintList::remove(int index)
{
    if (index >= 0 && index < m_rows.size())
        m_rows.removeAt(index);
}

bool LabelPrintList::setNumber(int index, const QString &text)
{
    const auto value = Money::parse(text.trimmed());
    // The index and the parsed value are checked together, so a bad index or an unparsable text
    // leaves the row untouched and returns false.
    if (index < 0 || index >= m_rows.size() || !value || !value->isValid())
        return false;
    m_rows[index].number = *value;
    return true;
}

Money LabelPrintList::numberSum() const
{
    // An empty list's total is this default Money.
    Money sum;
    for (const LabelRow &row : m_rows)
        sum = sum + row.number;
    return sum;
}
