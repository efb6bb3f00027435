#pragma once

// A list as one value: its name, the caption of its window, the right that opens it, its
// statement (ending in a unique order) and its columns. Every list of the back office and the
// reports declares itself once in its logic folder; its window, export, print and tests all read
// that declaration, so a column's title, format or footer is written in one place.
//
// Columns are written one per line with the Column builder:
//
//     Column("allprice", "Total").format("#.00").width(60).sum(),
//     Column("INprice", "Cost Price").format("#.00").maskedWithout(Right::StockCostColumn),

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

class Column
{
public:
    Column(const QString &field, const QString &title);
    Column(const char *field, const char *title);
    Column(const char *field, const QString &title);

    // A display format ("0.00", "#.00", "$#.00", ...; see GridColumn::format) makes the column a
    // number, which sits on the right; "" keeps it as it is.
    Column &format(const QString &format);
    Column &width(int pixels);
    Column &alignRight();
    // Back on the left, for a number column shown like text.
    Column &alignLeft();
    // The footer shows the SQL sum of the whole list, or a fixed text.
    Column &sum();
    Column &footer(const QString &text);
    // Carried by the export only, not shown in the grid or the print.
    Column &exportOnly();
    // Masked ("***") for a user who lacks the right to open `right`.
    Column &maskedWithout(int right);
    // Masked, or not, as the caller decided (an option rather than a right).
    Column &masked(bool masked);
    // A date or time in this format (QDateTime's) rather than the user's short date.
    Column &dateFormat(const QString &format);
    // A yes/no value shown as a check box.
    Column &checkBox();

    operator GridColumn() const { return m_column; }
    const GridColumn &column() const { return m_column; }

private:
    GridColumn m_column;
};

struct ListDeclaration
{
    QString name;
    QString caption;
    int right = 0; // the right that opens the list; 0 for none
    Statement statement;
    GridColumns columns;

    // Whether the statement ends in a unique order and every column names a field; the failure
    // says which.
    Status check() const;
    // The declaration over another statement (narrowed, or for a period), the rest as it is.
    ListDeclaration over(Statement narrowed) const;
};

// The columns as `loginUser` may see them: every column with a maskRight the user lacks is
// masked. A rights check that fails masks too, as the failure is no permission.
GridColumns maskedFor(const QSqlDatabase &db, const QString &loginUser, GridColumns columns);
