// The members' windows on the main window's menu.
//
//   Tfrm_MemberInfo     the member list with its editor
//   Tfrm_MemberRule     the level rules: the sales totals that raise a member's level
//   Tfrm_memberjifen    the points ranking
//   TFrm_JifenZengsong  the gifts that points pay for, booked on a card
//   Tfrm_MemberPrice    member, abatement and special prices of items by period
//   TFrmMemberBirthday  the members whose birthday is near (also shown at the start)

#include "backoffice/ui/registermembers.h"

#include "backoffice/ui/tfrm_memberinfo.h"
#include "backoffice/ui/tfrm_memberjifen.h"
#include "backoffice/ui/tfrm_memberprice.h"
#include "backoffice/ui/tfrmmemberbirthday.h"
#include "core/tdm.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"

#include <QDateTime>

void registerMembers(TMainForm &form)
{
    form.setOpener(QStringLiteral("AddClients"), [&form] {
        Tfrm_MemberInfo members(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (members.openWindow())
            form.ui().runModal(members);
    });
    form.setOpener(QStringLiteral("MemberRules"), [&form] {
        Tfrm_MemberRule rules(form.ui(), form.dm().MainConn(), &form);
        if (rules.openWindow())
            form.ui().runModal(rules);
    });
    form.setOpener(QStringLiteral("PointSorting"), [&form] {
        Tfrm_memberjifen ranking(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (ranking.openWindow())
            form.ui().runModal(ranking);
    });
    form.setOpener(QStringLiteral("Gifts"), [&form] {
        TFrm_JifenZengsong gifts(form.ui(), form.dm().MainConn(), &form);
        form.ui().runModal(gifts);
    });
    form.setOpener(QStringLiteral("Promotion"), [&form] {
        Tfrm_MemberPrice prices(form.ui(), form.dm().MainConn(), form.session().LoginUser, &form);
        if (prices.openWindow())
            form.ui().runModal(prices);
    });
    const auto birthdays = [&form] {
        TFrmMemberBirthday window(form.ui(), form.dm().MainConn(), &form);
        window.openLists(QDateTime::currentDateTime());
        form.ui().runModal(window);
    };
    form.setOpener(QStringLiteral("BirthdayPrompt"), birthdays);
    form.setBirthdayOpener(birthdays);
}
