/*
 * Builds a small shop in a test database through CatalogueBuilder and direct SQL, and answers a
 * date-range dialog with the last month. fillShop runs its steps in a fixed order and returns the
 * first Status that fails, leaving the rows already written in place. Later steps use earlier
 * ones: the purchases take the supplier's value, and the member is linked to the sales rows
 * written before it.
 */
#include "shopdesk/tests/shopfixture.h"

#include "core/db/sql.h"
#include "core/tests/support/catalogue.h"
#include "core/ui/datebox.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tmainform.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QPushButton>

Status fillShop(const QSqlDatabase &db, const QString &user)
{
    CatalogueBuilder build(db);
    if (Status made = build.user(user, QStringLiteral("Manager")); !made)
        return made;
    // Collects the rights of the main menu once each, skipping a right of 0, so that the user is
    // granted every one a menu item names.
    QList<int> rights;
    for (const MainMenuItem &item : TMainForm::menuItems()) {
        if (item.right != 0 && !rights.contains(item.right))
            rights << item.right;
    }
    for (int code : rights) {
        if (Status granted = build.grant(user, code); !granted)
            return granted;
    }
    if (Status kind =
            build.category(QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("Drinks"));
        !kind)
        return kind;
    // Each of these goods is written with the same category "101", size and prices, so only
    // barcode and name differ.
    const QList<QPair<const char *, const char *>> goods{
        {"6901234567892", "Water 500ml"},
        {"6901234567908", "Northwind Tea 250g"},
        {"6901234567915", "Oat biscuits 200g"},
        {"4014500513017024", "Pressed apple juice 6x1l"}};
    const auto supplier = build.supplier(QStringLiteral("Northwind Traders"));
    if (!supplier.ok())
        return Status::from(supplier);
    // A supplier of a long name and a few of its particulars, after one of a short name.
    if (auto greenfield = build.supplier(QStringLiteral("Greenfield Organic Produce Wholesale"));
        !greenfield.ok())
        return Status::from(greenfield);
    if (auto details = Sql::run(db, "supplier_details",
                                "UPDATE suppliers SET lianxiren = 'Margaret Okonkwo-Hughes', "
                                "tel = '+44 1632 960 0183', "
                                "dezhi = '14 Orchard Lane, Market Harborough', "
                                "Email = 'orders@greenfield-organic.co.uk' "
                                "WHERE allName LIKE 'Greenfield%'");
        !details.ok())
        return Status::from(details);
    // Numbers the documents of each item: the first gives PR000001, SS000001 and sale SA0300001,
    // the second PR000002 and so on.
    int n = 0;
    for (const auto &[barcode, name] : goods) {
        CatalogueItem row;
        row.barcode = QString::fromLatin1(barcode);
        row.goodsname = QString::fromLatin1(name);
        row.kind = QStringLiteral("101");
        row.guige = QStringLiteral("500ml");
        row.INprice = 1.25;
        row.price = 2.40;
        if (auto item = build.item(row); !item.ok())
            return Status::from(item);
        const QDate day = QDate::currentDate();
        ++n;
        // A document of type 1 from the first supplier for 24 units, then one of type 3 for 1
        // unit, both dated today.
        if (auto bought = build.document(QStringLiteral("PR00000%1").arg(n), 1, day, row.barcode,
                                         24, 1.25, supplier.value());
            !bought.ok())
            return Status::from(bought);
        if (auto sent =
                build.document(QStringLiteral("SS00000%1").arg(n), 3, day, row.barcode, 1, 1.25);
            !sent.ok())
            return Status::from(sent);
        if (auto sold =
                build.saleLine(row.barcode, 2, 2.40, day, QStringLiteral("SA030000%1").arg(n));
            !sold.ok())
            return Status::from(sold);
    }
    // One item over its upper limit and one under its lower, so the alert has a row of each.
    if (auto over =
            Sql::run(db, "limits_over",
                     "UPDATE base_table SET shangxian = 10 WHERE barcode = '6901234567892'");
        !over.ok())
        return Status::from(over);
    if (auto under = Sql::run(db, "limits_under",
                              "UPDATE base_table SET xiaxian = 50 WHERE barcode = '6901234567908'");
        !under.ok())
        return Status::from(under);
    // The birth date is today 36 years back, so her birthday falls on the day the tests run.
    if (auto member =
            Sql::run(db, "member",
                     "INSERT INTO CtMember (CtMemberNO, CtName, CtSex, CtAge, CtTel, CtHomeAddr, "
                     "CtLevel, CtActivate) VALUES ('8800012345678', 'Ada Lovelace', 'F', :d, "
                     "'0123456789', '12 Harbour Street', 1, 1)",
                     {{":d", sqlDate(QDate::currentDate().addYears(-36))}});
        !member.ok())
        return Status::from(member);
    // Links every sale row to the member with the largest Auid; the outcome of this last statement
    // is the function's result.
    return Status::from(Sql::run(
        db, "member_sales", "UPDATE sale_table SET MemberId = (SELECT max(Auid) FROM CtMember)"));
}

int takeLastMonth(TForm_selectOption &range)
{
    // The box named DateTimePicker1 gets the day 31 days back, every other DateBox today, giving
    // the range's start and end.
    for (DateBox *box : range.findChildren<DateBox *>())
        box->setDate(box->objectName() == QLatin1String("DateTimePicker1")
                         ? QDate::currentDate().addDays(-31)
                         : QDate::currentDate());
    // Clicks BitBtn1 and returns the dialog's result as it stands after that click.
    range.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    return range.result();
}
