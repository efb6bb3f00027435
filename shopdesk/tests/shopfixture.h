#pragma once

// A small shop for the tests that open every window: a user with every right of the main menu,
// a category, three items with purchases, deliveries and sales of today, a supplier, a member
// with her birthday today who made the sales, and one item over and one under its stock limits.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

class TForm_selectOption;

Status fillShop(const QSqlDatabase &db, const QString &user);

// Answers a date range asked for by a menu item with the last month; the dialog's result.
int takeLastMonth(TForm_selectOption &range);
