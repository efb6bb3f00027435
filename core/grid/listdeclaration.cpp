/*
 * Builds GridColumn values one setting at a time with chained Column calls, each returning the
 * same builder, which converts to a GridColumn when placed in a GridColumns list. ListDeclaration
 * checks its statement's order and its columns, and can copy itself over another statement.
 * maskedFor turns each column's maskRight into its masked flag for one user.
 */
#include "core/grid/listdeclaration.h"

#include "core/rights.h"

Column::Column(const QString &field, const QString &title)
{
    m_column.field = field;
    m_column.title = title;
}

Column::Column(const char *field, const char *title)
    : Column(QString::fromLatin1(field), QString::fromUtf8(title))
{}

Column::Column(const char *field, const QString &title) : Column(QString::fromLatin1(field), title)
{}

// A non-empty format moves the column right, but an empty one leaves the alignment as it was, so
// order matters: format then alignLeft stays left, while alignLeft then format ends right.
Column &Column::format(const QString &format)
{
    m_column.format = format;
    if (m_column.isNumeric())
        m_column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return *this;
}

Column &Column::width(int pixels)
{
    m_column.width = pixels;
    return *this;
}

Column &Column::alignRight()
{
    m_column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return *this;
}

Column &Column::alignLeft()
{
    m_column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return *this;
}

Column &Column::sum()
{
    m_column.footer = GridColumn::Footer::Sum;
    return *this;
}

Column &Column::footer(const QString &text)
{
    m_column.footer = GridColumn::Footer::Text;
    m_column.footerText = text;
    return *this;
}

Column &Column::exportOnly()
{
    m_column.visibility = GridColumn::Visibility::ExportOnly;
    return *this;
}

Column &Column::maskedWithout(int right)
{
    m_column.maskRight = right;
    return *this;
}

Column &Column::masked(bool masked)
{
    m_column.masked = masked;
    return *this;
}

Column &Column::dateFormat(const QString &format)
{
    m_column.dateFormat = format;
    return *this;
}

// Centres the cell; a later format with a non-empty value moves it right again.
Column &Column::checkBox()
{
    m_column.checkBox = true;
    m_column.alignment = Qt::AlignCenter;
    return *this;
}

Status ListDeclaration::check() const
{
    // The order is checked before the fields, so a statement without a unique order is reported
    // even when a column also lacks its field.
    if (Status order = statement.checkOrder(); !order)
        return fail(QStringLiteral("The list %1: %2").arg(name, order.error()));
    for (const GridColumn &column : columns) {
        if (column.field.isEmpty())
            return fail(QStringLiteral("The list %1 has a column without a field (\"%2\").")
                            .arg(name, column.title));
    }
    return {};
}

ListDeclaration ListDeclaration::over(Statement narrowed) const
{
    ListDeclaration list = *this;
    list.statement = std::move(narrowed);
    return list;
}

// Works on its own copy of the columns and returns it. A column with maskRight 0 keeps whatever
// masked(bool) set, while any other column has that flag overwritten by the rights check.
GridColumns maskedFor(const QSqlDatabase &db, const QString &loginUser, GridColumns columns)
{
    for (GridColumn &column : columns) {
        if (column.maskRight == 0)
            continue;
        auto allowed = CheckRight(db, loginUser, column.maskRight, QStringLiteral("C"));
        column.masked = !allowed.ok() || !allowed.value();
    }
    return columns;
}
