#pragma once

// The one place a list's rows become the texts people see: the grid, the export, the print and
// the print templates all read a row through a RowFormatter. It finds each column's field in the
// result once (by name, in any case), then gives a row's values and shown texts in column order.

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

class RowFormatter
{
public:
    enum class Columns
    {
        Shown,    // what the grid and the print show
        Exported, // the shown and the export-only columns
        All,      // every column, for templates that pick fields by name
    };

    RowFormatter() = default;
    RowFormatter(const GridColumns &columns, const QStringList &fieldNames, Columns which);
    RowFormatter(const GridColumns &columns, const QSqlRecord &record, Columns which);

    qsizetype size() const { return m_columns.size(); }
    const GridColumn &column(qsizetype i) const { return m_columns.at(i); }
    // The position of column i in the list's own columns.
    int listColumn(qsizetype i) const { return m_listColumns.at(i); }
    QStringList fields() const;
    QStringList titles() const;

    // Column i's value in a row (a QSqlQuery on a row, or a row read as a QVariantList); an
    // invalid value when the result has no such field.
    template <class Row> QVariant value(const Row &row, qsizetype i) const
    {
        const int at = m_positions.at(i);
        return at < 0 ? QVariant() : row.value(at);
    }
    template <class Row> QString text(const Row &row, qsizetype i) const
    {
        return m_columns.at(i).text(value(row, i));
    }
    template <class Row> QStringList texts(const Row &row) const
    {
        QStringList out;
        out.reserve(m_columns.size());
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            out << text(row, i);
        return out;
    }

private:
    GridColumns m_columns;
    QList<int> m_listColumns;
    QList<int> m_positions;
};

// Every row of `statement` as the texts of `columns` (all of them, in order), with the field
// names: the datasets a print template reads.
struct ListTexts
{
    QStringList fields;
    QList<QStringList> rows;
};
Result<ListTexts> listTexts(const QSqlDatabase &db, const Statement &statement,
                            const GridColumns &columns);

// The footer of each column (its SQL sum in its format, its text, or empty), read in one pass.
Result<QStringList> footerTexts(const QSqlDatabase &db, const Statement &statement,
                                const GridColumns &columns);
