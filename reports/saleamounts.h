#pragma once

// The gross amount of a sale line in SQL, for the reports that show it beside the line's amount
// and take the difference as its discount.

#include <QString>

// Quantity x price, negated for a return, over a sale_table alias `line` joined with its
// base_table row `item`. A line sold through a packing unit stores its quantity in base units
// and the price of the pack, so its quantity is first taken back to packs: the pack is the item's
// packing unit whose name ends the line's description (name, four blanks, unit), unless it bears
// the item's own unit name. Lines of the item's own unit, and lines whose pack is no longer among
// the item's packing units, count their quantity as it is stored.
QString grossAmountSql(const QString &line, const QString &item);
