#pragma once

// One column of a list as every grid, export and print shows it: the result field it reads, its
// title, display format, width and alignment, what its footer shows, whether the grid shows it
// or only the export carries it, and whether its values are masked ("***") for a user who lacks
// the right to see them. Lists declare their columns once in a GridColumns list; nothing else
// keeps a second list of positions.

#include "core/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>

#include <optional>

struct GridColumn
{
    enum class Footer
    {
        None,
        Sum,  // the SQL sum over the whole result, in the column's format
        Text, // footerText as it is
    };
    enum class Visibility
    {
        Shown,
        ExportOnly, // carried by the export, hidden in the grid and the print
    };

    QString field{};
    QString title{};
    // "" (the value as it is), "0.00", "#.00" (no digit before the point below 1), "$0.00",
    // "$#.00"; the number of zeros after the point gives the decimals.
    QString format{};
    // Pixels on the screen in the original's font (the grid scales it to its own); 0 for none:
    // the grid fits the title and a typical value.
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Footer footer = Footer::None;
    QString footerText{};
    Visibility visibility = Visibility::Shown;
    bool masked = false;
    // The right (opened, mode "C") a user needs to see this column's values; 0 for none. A list
    // masks the column for a user without it (see maskedFor).
    int maskRight = 0;
    // A date or time shown in this format (QDateTime's) rather than the user's short date.
    QString dateFormat{};
    // A yes/no value the grid shows as a check box rather than as text.
    bool checkBox = false;

    bool shown() const { return visibility == Visibility::Shown; }
    bool isNumeric() const { return !format.isEmpty(); }

    // What a cell of this column shows for a value read from the database: "***" when masked,
    // the formatted number when the column has a format and the value is a number, else its text.
    QString text(const QVariant &value) const;
    // The footer's text given the column's SQL sum (used only for Footer::Sum).
    QString footerTextFor(const std::optional<Money> &sum) const;
};

// A column of `field` under `title`; one with a display format is a number and sits on the right.
GridColumn numberAwareColumn(const QString &field, const QString &title,
                             const QString &format = {});

// A value written in one of the display formats; an invalid amount gives an empty text.
QString formatAmount(const Money &value, const QString &format);
// A date and time as the grids show it: the date in the user's short format, then "HH:mm:ss".
QString dateTimeText(const QDateTime &value);
// The decimals a display format asks for ("#.00" gives 2, "" gives -1: as it is).
int formatDecimals(const QString &format);

using GridColumns = QList<GridColumn>;

// The column whose title is `title`, or whose field is `field`; -1 when none.
int columnByTitle(const GridColumns &columns, const QString &title);
int columnByField(const GridColumns &columns, const QString &field);
// The fields of the Footer::Sum columns, in column order.
QStringList summedFields(const GridColumns &columns);
// "Count: " and the number.
QString countText(qlonglong rows);
