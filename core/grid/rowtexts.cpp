/*
 * Turns a list's columns and a query result into shown values, texts and footers. The RowFormatter
 * constructor keeps the wanted columns and, once, each one's index among the list's columns and
 * its field's position in the result. The header's template methods read rows through those
 * positions. listTexts formats every row over all columns; footerTexts reads the summed columns'
 * sums together.
 */
#include "core/grid/rowtexts.h"

#include <QSqlQuery>

namespace {

// Only Shown drops columns, by the column's shown(); Exported and All keep every one here, and the
// return after the switch covers a value outside the enum.
bool wanted(const GridColumn &column, RowFormatter::Columns which)
{
    switch (which) {
    case RowFormatter::Columns::Shown:
        return column.shown();
    case RowFormatter::Columns::Exported:
    case RowFormatter::Columns::All:
        return true;
    }
    return true;
}

QStringList namesOf(const QSqlRecord &record)
{
    QStringList names;
    names.reserve(record.count());
    for (int f = 0; f < record.count(); ++f)
        names << record.fieldName(f);
    return names;
}

} // namespace

RowFormatter::RowFormatter(const GridColumns &columns, const QStringList &fieldNames, Columns which)
{
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const GridColumn &column = columns.at(c);
        if (!wanted(column, which))
            continue;
        // A column whose field the result lacks is still kept with position -1, so value() gives
        // an invalid QVariant for it; among fields differing only in case, the first wins.
        int position = -1;
        for (qsizetype f = 0; f < fieldNames.size(); ++f) {
            if (fieldNames.at(f).compare(column.field, Qt::CaseInsensitive) == 0) {
                position = int(f);
                break;
            }
        }
        m_columns << column;
        m_listColumns << int(c);
        m_positions << position;
    }
}

RowFormatter::RowFormatter(const GridColumns &columns, const QSqlRecord &record, Columns which)
    : RowFormatter(columns, namesOf(record), which)
{}

QStringList RowFormatter::fields() const
{
    QStringList out;
    for (const GridColumn &column : m_columns)
        out << column.field;
    return out;
}

QStringList RowFormatter::titles() const
{
    QStringList out;
    for (const GridColumn &column : m_columns)
        out << column.title;
    return out;
}

Result<ListTexts> listTexts(const QSqlDatabase &db, const Statement &statement,
                            const GridColumns &columns)
{
    auto query = statement.exec(db);
    if (!query.ok())
        return fail(query);
    QSqlQuery &rows = query.value();
    const RowFormatter formatter(columns, rows.record(), RowFormatter::Columns::All);
    ListTexts texts{formatter.fields(), {}};
    while (rows.next())
        texts.rows << formatter.texts(rows);
    // next() also stops on a fetch error, so this is checked after the loop, and part of the rows
    // never passes for all of them.
    if (rows.lastError().isValid())
        return Sql::failure(db, statement.name().constData(), rows.lastError());
    return texts;
}

Result<QStringList> footerTexts(const QSqlDatabase &db, const Statement &statement,
                                const GridColumns &columns)
{
    const QStringList summed = summedFields(columns);
    QList<Money> sums;
    if (!summed.isEmpty()) {
        auto read = statementSums(db, statement, summed);
        if (!read.ok())
            return fail(read);
        sums = read.value();
    }
    QStringList out;
    for (const GridColumn &column : columns) {
        // Example: summed {"qty", "total"} and a Sum column "total" give at 1 and so sums.at(1); a
        // column that does not sum gets no value.
        const qsizetype at =
            column.footer == GridColumn::Footer::Sum ? summed.indexOf(column.field) : -1;
        out << column.footerTextFor(at < 0 ? std::nullopt : std::optional<Money>(sums.at(at)));
    }
    return out;
}
