// The returns window under a real window manager, worked with key strokes typed through the X
// server as a cashier types them: what a save stores is the item whose barcode stands in the box,
// with the quantity and the tax as they stand in theirs.

#include "core/db/sql.h"
#include "core/session.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/xkeys.h"
#include "sales/ui/tfrm_tuihuo.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// One step of the cashier: "type:TEXT" types the text, "key:KEYS" presses xdotool's keys,
// "click:barcode" puts the focus in the barcode box with its text selected, as a click and a
// drag over it would.
bool play(TFrm_tuihuo &window, const QString &step)
{
    const QString what = step.section(u':', 0, 0);
    const QString arg = step.section(u':', 1);
    bool done = false;
    if (what == QLatin1String("type")) {
        done = xkeys::typeText(arg);
    } else if (what == QLatin1String("key")) {
        done = xkeys::pressKeys(arg);
    } else if (what == QLatin1String("click") && arg == QLatin1String("barcode")) {
        window.barcodeEdit()->setFocus(Qt::MouseFocusReason);
        window.barcodeEdit()->selectAll();
        done = true;
    }
    // Time for the window to take the keys from the X server.
    QTest::qWait(250);
    return done;
}

// The stored returns, one text a row: barcode, quantity, price and tax.
QStringList storedReturns(const QSqlDatabase &db)
{
    const auto rows = Sql::rows(db, "returns",
                                "SELECT barcode, number, saleprice, Taxs FROM sale_table "
                                "WHERE Memo = 'SaleReturn' ORDER BY id");
    if (!rows.ok())
        return {rows.error()};
    QStringList texts;
    for (const QVariantList &row : rows.value()) {
        QStringList cells;
        for (const QVariant &cell : row)
            cells << (cell.isNull() ? QStringLiteral("NULL") : cell.toString());
        texts << cells.join(u'|');
    }
    return texts;
}

} // namespace

class TstReturnsWm : public QObject
{
    Q_OBJECT

private slots:
    void savesWhatStandsInTheBoxes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stored");
        // At the end: barcode|description|price|tax|quantity, and the last message.
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("said");

        const QString succeeded = SaleReturns::succeededText();
        const QStringList t1Found{"type:T1", "key:Return"};
        // The quantity of the found item typed after Enter in the tax box.
        const QStringList t1Typed = t1Found + QStringList{"key:Return", "key:Return", "type:1"};
        const QStringList t2OverT1 = t1Typed + QStringList{"click:barcode", "type:T2", "key:F5"};
        for (const QString &engine : TestDatabase::engines()) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", qPrintable(engine), name) << engine;
            };
            // Enter takes the price; the quantity typed next lands in the quantity box whole.
            row("quantity typed after the price")
                << t1Found + QStringList{"key:Return", "type:13", "key:F5"}
                << QStringList{"T1|-13|-10|0"} << "|Tea||0.00|" << succeeded;
            row("quantity typed after the taxed price")
                << QStringList{"type:T2", "key:Return", "key:Return", "type:2", "key:F5"}
                << QStringList{"T2|-2|-7.5|-1.5"} << "|Soap||0.75|" << succeeded;
            // Tab walks the boxes in their order: price, tax, quantity.
            row("Tab from the price and from the tax")
                << t1Found + QStringList{"key:Tab", "key:Tab", "type:2", "key:F5"}
                << QStringList{"T1|-2|-10|0"} << "|Tea||0.00|" << succeeded;
            row("Enter in the tax box")
                << t1Found + QStringList{"key:Return", "key:Return", "type:4", "key:F5"}
                << QStringList{"T1|-4|-10|0"} << "|Tea||0.00|" << succeeded;
            // A code typed over the found one is looked up by the save, which stops there for
            // the cashier to see the new item; the next save stores it.
            row("code typed over the found one")
                << t2OverT1 << QStringList{} << "T2|Soap|7.5|0.75|1" << QString();
            row("code typed over the found one, saved again")
                << t2OverT1 + QStringList{"key:F5"} << QStringList{"T2|-1|-7.5|-0.75"}
                << "|Soap||0.75|" << succeeded;
            row("unknown code typed over the found one")
                << t1Typed + QStringList{"click:barcode", "type:NOPE", "key:F5", "key:F5"}
                << QStringList{} << "||10|0.00|1" << SaleReturns::notFoundText();
        }
    }
    void savesWhatStandsInTheBoxes()
    {
        REQUIRE_WM();
        QFETCH(QString, engine);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stored);
        QFETCH(QString, boxes);
        QFETCH(QString, said);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeFile("Option.ini", "[Tax]\r\nTax1Rate=10\r\nTaxType=1\r\n"));
        QVERIFY_OK(addSaleItem(t.db(), {.barcode = "T1", .goodsname = "Tea", .price = 10}));
        QVERIFY_OK(addSaleItem(t.db(),
                               {.barcode = "T2", .goodsname = "Soap", .price = 7.5, .tax1 = true}));
        ScriptedUi ui;
        ui.answers = {Ui::Answer::Yes, Ui::Answer::Yes, Ui::Answer::Yes};
        Session session;
        session.LoginUser = "3";
        TFrm_tuihuo window(t.dm(), ui, session);
        QVERIFY(xkeys::showActive(window));
        QCOMPARE(QApplication::focusWidget(), window.barcodeEdit());

        for (const QString &step : steps)
            QVERIFY2(play(window, step), qPrintable(step));

        QCOMPARE(storedReturns(t.db()), stored);
        const QStringList shown{window.barcodeEdit()->text(), window.descriptionEdit()->text(),
                                window.priceEdit()->text(), window.taxEdit()->text(),
                                window.quantityEdit()->text()};
        QCOMPARE(shown.join(u'|'), boxes);
        QCOMPARE(ui.lastMessage(), said);
        QCOMPARE(ui.messages().count(SaleReturns::succeededText()), stored.size());
    }
};

QTEST_MAIN(TstReturnsWm)
#include "tst_returns_wm.moc"
