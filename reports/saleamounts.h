#pragma once

// A sale line's amounts in SQL, counted in the unit its price is for, over a sale_table alias
// `line` joined with its base_table row `item` (a missing item row counts as no pack).
//
// A line sold through a packing unit stores its quantity in base units and the price of the
// pack, so its quantity is first taken back to packs: the pack is the item's packing unit whose
// name ends the line's description (name, four blanks, unit), unless it bears the item's own
// unit name. Lines of the item's own unit, and lines whose pack is no longer among the item's
// packing units, count their quantity as it is stored.

#include <QString>

// How many base units the unit of the line's price holds: the pack's huanSuan, else 1.
QString packSizeSql(const QString &line, const QString &item);
// The name of the line's pack, or `otherwise` (an SQL expression) for a line of base units.
QString packUnitSql(const QString &line, const QString &item, const QString &otherwise);
// The line's quantity in the unit of its price: in packs for a pack's line.
QString soldQuantitySql(const QString &line, const QString &item);
// Quantity x price, negated for a return, the quantity in the unit of the price.
QString grossAmountSql(const QString &line, const QString &item);

// The same, with the pack looked up once per line: a LEFT JOIN, to go after the join of `item`,
// that gives the line's pack as `pack` (its huanSuan, NULL for a line of base units); the
// amounts then read `packJoinedSize(pack)` instead of running the lookup in every column. A
// pack whose name holds four blanks in a row is not looked for: the description could not tell
// it from a shorter pack's name.
QString packJoinSql(const QString &line, const QString &item, const QString &pack);
QString packJoinedSize(const QString &pack);
QString soldQuantityJoinedSql(const QString &line, const QString &pack);
QString grossAmountJoinedSql(const QString &line, const QString &pack);
