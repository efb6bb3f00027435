/*
 * Checks one command right for the login user, showing the query's error as a critical box, or the
 * denial text when the right is refused.
 */
#include "core/ui/rightcheck.h"

#include "core/rights.h"
#include "core/ui/ui.h"

bool AllowedOrSay(Ui &ui, const QSqlDatabase &db, const QString &loginUser, int code)
{
    const auto allowed = CheckRight(db, loginUser, code, QStringLiteral("C"));
    if (!allowed.ok()) {
        ui.message(allowed.error(), QString(), Ui::Icon::Critical);
        return false;
    }
    // Reached only when the query succeeded, so false here is a verdict on the user's rights.
    if (!allowed.value()) {
        ui.message(permissionDeniedText());
        return false;
    }
    return true;
}
