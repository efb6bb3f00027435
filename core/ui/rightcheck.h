#pragma once

// The rights check of a command as every window asks it: true when the logged-in user may run
// the command. A refusal says "Permission denied!"; a failing query shows only the general error
// box, as the refusal it causes is no verdict on the user's rights.

#include "core/rights.h"

#include <QSqlDatabase>
#include <QString>

class Ui;

bool AllowedOrSay(Ui &ui, const QSqlDatabase &db, const QString &loginUser, int code);
