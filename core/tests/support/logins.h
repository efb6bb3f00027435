#pragma once

// Works the login dialog like a user: types the number and the password, confirms with Enter in
// the password box, and gives up with Cancel when the dialog is still open. For
// ScriptedUi::modalHandlers.

#include "core/ui/tloginform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

inline std::function<int(QDialog &)> typeLogin(const QString &user, const QString &password)
{
    return [user, password](QDialog &dialog) {
        auto &login = static_cast<TLoginForm &>(dialog);
        login.userNameEdit()->setText(user);
        login.passwordEdit()->setText(password);
        QTest::keyClick(login.passwordEdit(), Qt::Key_Return);
        if (!login.loggedIn())
            login.cancelButton()->click();
        return login.result();
    };
}
