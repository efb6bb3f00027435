/*
 * Runs SaleEntry, which turns one scanned text into a bill line, against a catalogue built by Shop
 * on every test engine. Shop adds items, extra pack barcodes, dated prices, members and level
 * factors through SQL and keeps the first failure, which each case checks with QVERIFY_OK before
 * scanning. Each case builds PosOptions and a Bill, may set a bill discount or a member, pins
 * SaleEntry::today to kToday so dated prices resolve the same on any day, and answers the barcode
 * choice through a callback. The EntryResult and the bill's lines are then compared with the
 * expected message, quantity, price and total.
 */
#include "core/db/sql.h"
#include "core/goods/goodslookup.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/bill.h"
#include "sales/saleentry.h"

#include <QTest>

namespace {

// Every price window is given in days from this date, and each SaleEntry's today returns it, so no
// case depends on the clock.
const QDate kToday(2024, 5, 15);

// One dated price: a barcode, a price, a price type and the first and last day it holds.
constexpr auto kAddPrice = R"(
INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice, BeginDate, EndDate)
VALUES (:barcode, :tprice, :type, :begin, :end))";

constexpr auto kAddMember = R"(
INSERT INTO CtMember (CtMemberNO, CtName, CtLevel) VALUES (:no, :name, :level))";

// Sets the factor of the level rule numbered :no; with no rule of that number the update changes
// no row.
constexpr auto kSetLevelFactor = R"(UPDATE CtMemberRule SET Ctzhekou = :factor WHERE CtNO = :no)";

// The catalogue every case scans from.
class Shop
{
public:
    explicit Shop(const QSqlDatabase &db) : m_db(db) {}

    // Adds one item and returns its id, or 0 after a failure that check() records. An invalid
    // inPrice leaves the cost price empty, as Gift needs.
    qlonglong item(const QString &barcode, const QString &name, const QString &unit,
                   const QVariant &inPrice, double price, bool tax1 = false, int ypdm = 0)
    {
        // In no category.
        auto id = addSaleItem(m_db, {.barcode = barcode,
                                     .goodsname = name,
                                     .price = price,
                                     .cost = inPrice,
                                     .unit = unit,
                                     .tax1 = tax1,
                                     .kind = {},
                                     .Ypdm = ypdm});
        check(id.ok(), id.error());
        return id.valueOr(0);
    }

    // Gives item mid another barcode sold in a unit of factor items at its own price, such as
    // Cola's pack of 6 at 16.50.
    void extraBarcode(qlonglong mid, const QString &barcode, const QString &unit, double factor,
                      double price)
    {
        const auto done = CatalogueBuilder(m_db).extraBarcode(mid, barcode, unit, factor, price);
        check(done.ok(), done.error());
    }

    // Valid from `from` to `to` days after today.
    void price(const QString &barcode, int type, double price, int from, int to)
    {
        // Both ends are stored through sqlDate as offsets from kToday: from -1 to 1 holds from
        // yesterday to tomorrow.
        const auto done = Sql::run(m_db, "addPrice", QLatin1String(kAddPrice),
                                   {{QStringLiteral(":barcode"), barcode},
                                    {QStringLiteral(":tprice"), price},
                                    {QStringLiteral(":type"), type},
                                    {QStringLiteral(":begin"), sqlDate(kToday.addDays(from))},
                                    {QStringLiteral(":end"), sqlDate(kToday.addDays(to))}});
        check(done.ok(), done.error());
    }

    // Adds a card holder at the given level and returns the new Auid narrowed to int, or 0 after a
    // failure.
    int member(const QString &cardNumber, int level)
    {
        auto id = Sql::insert(m_db, "addMember", QLatin1String(kAddMember), QStringLiteral("Auid"),
                              {{QStringLiteral(":no"), cardNumber},
                               {QStringLiteral(":name"), QStringLiteral("Member")},
                               {QStringLiteral(":level"), level}});
        check(id.ok(), id.error());
        return int(id.valueOr(0));
    }

    // An invalid QVariant of type Double writes a NULL factor, which memberLevelFactor must read
    // as no factor.
    void levelFactor(int level, const QVariant &factor)
    {
        const auto done =
            Sql::run(m_db, "setLevelFactor", QLatin1String(kSetLevelFactor),
                     {{QStringLiteral(":factor"), factor}, {QStringLiteral(":no"), level}});
        check(done.ok(), done.error());
    }

    // The shared fixture. With kToday as day 0, Bread has two prices that both hold today, and Tea
    // has one expired, one ending today and one starting tomorrow.
    void standardCatalogue()
    {
        item(QStringLiteral("6901"), QStringLiteral("Apple"), QStringLiteral("kg"), 1.5, 2.5, true);
        const qlonglong cola =
            item(QStringLiteral("6902"), QStringLiteral("Cola"), QStringLiteral("can"), 1, 3);
        extraBarcode(cola, QStringLiteral("6902006"), QStringLiteral("pack"), 6, 16.5);

        // Shirt's last argument sets Ypdm to 1; the entry cases expect the barcode choice to be
        // asked only when 7000 is scanned.
        item(QStringLiteral("7000"), QStringLiteral("Shirt"), QStringLiteral("pc"), 4, 10, false,
             1);
        item(QStringLiteral("7000-L"), QStringLiteral("Shirt L"), QStringLiteral("pc"), 4, 12);
        price(QStringLiteral("7000"), 3, 5, -1, 1);
        price(QStringLiteral("7000-L"), 3, 9, -1, 1);

        item(QStringLiteral("6903"), QStringLiteral("Bread"), QStringLiteral("pc"), 2, 5);
        price(QStringLiteral("6903"), 3, 4, -2, 2);
        // Both Bread prices hold today; the entry case expects 4.00, the one added first.
        price(QStringLiteral("6903"), 2, 3, -1, 1);

        item(QStringLiteral("6904"), QStringLiteral("Milk"), QStringLiteral("l"), 2, 6);
        price(QStringLiteral("6904"), 1, 5, -2, 2);
        price(QStringLiteral("6904"), 3, 4.5, -1, 1);

        item(QStringLiteral("6905"), QStringLiteral("Tea"), QStringLiteral("box"), 2, 7);
        // Tea's 1 ended yesterday, 6.5 ends today and still holds, and 2 starts tomorrow, so only
        // 6.50 applies.
        price(QStringLiteral("6905"), 3, 1, -5, -1);
        price(QStringLiteral("6905"), 3, 6.5, -3, 0);
        price(QStringLiteral("6905"), 3, 2, 1, 5);

        // Gift has no cost price, which the entry refuses with "Cost price Can not Empty!".
        item(QStringLiteral("8000"), QStringLiteral("Gift"), QStringLiteral("pc"), QVariant(), 4);
        item(QStringLiteral("123456"), QStringLiteral("Cheese"), QStringLiteral("kg"), 1, 2.5);
        // Sample is priced 0, so an amount label for it must fail instead of dividing the amount
        // by the price.
        item(QStringLiteral("654321"), QStringLiteral("Sample"), QStringLiteral("kg"), 0, 0);
        // This 13-character code is an ordinary barcode; scanned with label type 1 it must be sold
        // as itself and not read as a scale label.
        item(QStringLiteral("2112345601250"), QStringLiteral("Label"), QStringLiteral("pc"), 1,
             1.25);
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    // Keeps only the first error, so a later failure cannot hide the step that went wrong first.
    void check(bool ok, const QString &error)
    {
        if (!ok && m_error.isEmpty())
            m_error = error;
    }

    QSqlDatabase m_db;
    QString m_error;
};

// Label options with by1 to by4 at 15 to 18, the positions of a second value; label types 1 and 2
// are sold even with them at 0.
PosOptions scaleOptions(int mgeType)
{
    PosOptions o;
    o.scale.MgeType = mgeType;
    o.scale.by1 = 15;
    o.scale.by2 = 16;
    o.scale.by3 = 17;
    o.scale.by4 = 18;
    return o;
}

} // namespace

class TstSaleEntry : public QObject
{
    Q_OBJECT

private slots:
    void entry_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mgeType");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("memberLevel"); // 0: no member
        QTest::addColumn<bool>("memberDiscount");
        QTest::addColumn<QString>("chosen"); // answer of the barcode choice
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("barcode"); // empty: no line
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("huanSuan");
        QTest::addColumn<bool>("memberPriceError");

        struct Case
        {
            const char *name;
            const char *text;
            int mgeType;
            const char *discount;
            int memberLevel;
            bool memberDiscount;
            const char *chosen;
            const char *message;
            const char *barcode;
            const char *description;
            const char *quantity;
            const char *price;
            const char *total;
            const char *huanSuan;
            bool memberPriceError;
        };
        // Worked label totals: weight 0.75 × 2.50 = 1.875 shows 1.88, and with discount 90 it is
        // 1.6875, shown 1.69. An amount label keeps its amount 1.25 even under discount 90, and
        // its quantity is amount over price, 1.25 / 2.50 = 0.50. A unit-price label gives 0.75 ×
        // 3.40 = 2.55. Labels in the table start with 20, and the one starting with 21 is sold as
        // a plain barcode.
        const Case cases[] = {
            {"own barcode", "6901", 0, "100", 0, false, "", "", "6901", "Apple    kg", "1", "2.50",
             "2.50", "1", false},
            {"blanks around the code", " 6901 ", 0, "100", 0, false, "", "", "6901", "Apple    kg",
             "1", "2.50", "2.50", "1", false},
            {"extra barcode of a pack of 6", "6902006", 0, "100", 0, false, "", "", "6902",
             "Cola    pack", "1", "16.50", "16.50", "6", false},
            {"chosen item's own price", "7000", 0, "100", 0, false, "7000-L", "", "7000-L",
             "Shirt L    pc", "1", "9.00", "9.00", "1", false},
            {"no choice keeps the scanned item", "7000", 0, "100", 0, false, "", "", "7000",
             "Shirt    pc", "1", "5.00", "5.00", "1", false},
            {"first valid price decides", "6903", 0, "100", 0, false, "", "", "6903", "Bread    pc",
             "1", "4.00", "4.00", "1", false},
            {"member price without member", "6904", 0, "100", 0, false, "", "", "6904", "Milk    l",
             "1", "6.00", "6.00", "1", false},
            // The member's level factor 0.9 applies on top of the member price.
            {"member price with member", "6904", 0, "100", 1, false, "", "", "6904", "Milk    l",
             "1", "5.00", "4.50", "1", false},
            {"promotion ending today", "6905", 0, "100", 0, false, "", "", "6905", "Tea    box",
             "1", "6.50", "6.50", "1", false},
            {"pseudo item is not sold", "0x00", 0, "100", 0, false, "", "Barcode not found!", "",
             "", "", "", "", "", false},
            {"unknown code", "999", 0, "100", 0, false, "", "Barcode not found!", "", "", "", "",
             "", "", false},
            {"no cost price", "8000", 0, "100", 0, false, "", "Cost price Can not Empty!", "", "",
             "", "", "", "", false},
            {"amount label", "2012345601250", 1, "90", 0, false, "", "", "123456", "Cheese    kg",
             "0.50", "2.50", "1.25", "1", false},
            {"weight label", "2012345600750", 2, "100", 0, false, "", "", "123456", "Cheese    kg",
             "0.75", "2.50", "1.88", "1", false},
            {"weight label with discount", "2012345600750", 2, "90", 0, false, "", "", "123456",
             "Cheese    kg", "0.75", "2.50", "1.69", "1", false},
            {"weight and amount label", "201234560075000125", 3, "90", 0, false, "", "", "123456",
             "Cheese    kg", "0.75", "2.50", "1.25", "1", false},
            {"weight and unit price label", "201234560075000340", 4, "100", 0, false, "", "",
             "123456", "Cheese    kg", "0.75", "3.40", "2.55", "1", false},
            {"another prefix is a barcode", "2112345601250", 1, "100", 0, false, "", "",
             "2112345601250", "Label    pc", "1", "1.25", "1.25", "1", false},
            {"amount label of an item priced 0", "2065432101250", 1, "100", 0, false, "", "*", "",
             "", "", "", "", "", false},
            {"short weight label", "20123456", 2, "100", 0, false, "", "*", "", "", "", "", "", "",
             false},
            {"level factor", "6901", 0, "100", 1, false, "", "", "6901", "Apple    kg", "1", "2.50",
             "2.25", "1", false},
            {"level without rule", "6901", 0, "90", 9, true, "", "", "6901", "Apple    kg", "1",
             "2.50", "1.80", "1", true},
        };
        // Each case runs once per engine, and the row name carries both so a failure names its
        // database.
        for (const QString &engine : TestDatabase::engines()) {
            for (const Case &c : cases) {
                QTest::addRow("%s: %s", qPrintable(engine), c.name)
                    << engine << c.text << c.mgeType << c.discount << c.memberLevel
                    << c.memberDiscount << c.chosen << c.message << c.barcode << c.description
                    << c.quantity << c.price << c.total << c.huanSuan << c.memberPriceError;
            }
        }
    }
    void entry()
    {
        QFETCH(QString, engine);
        QFETCH(QString, text);
        QFETCH(int, mgeType);
        QFETCH(QString, discount);
        QFETCH(int, memberLevel);
        QFETCH(bool, memberDiscount);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(QString, barcode);

        TestDatabase t(engine);
        REQUIRE_DB(t);
        Shop shop(t.db());
        shop.standardCatalogue();
        // Level 1 gets factor 0.9 in every case. The member cases expect it: Apple 2.50 × 0.9 =
        // 2.25, and Milk's price 5 becomes 4.50, while without a member Milk stays at 6.00.
        shop.levelFactor(1, 0.9);
        QVERIFY_OK(shop);

        PosOptions options = scaleOptions(mgeType);
        // Only the level-without-rule case sets HuiZKCK and HuiZKED 0.8; it expects 2.50 × 0.8 ×
        // 0.9 = 1.80 with the bill discount 90, and memberPriceError set because level 9 has no
        // rule.
        if (memberDiscount) {
            options.HuiZKCK = 1;
            options.HuiZKED = *Money::parse(QStringLiteral("0.8"));
        }
        Bill bill(options);
        // 100 means no bill discount, so confirmBillDiscount is only called for other values.
        if (discount != QLatin1String("100"))
            QVERIFY_OK(bill.confirmBillDiscount(discount));
        if (memberLevel != 0) {
            const int id = shop.member(QStringLiteral("M01"), memberLevel);
            QVERIFY_OK(shop);
            bill.SetMember(QStringLiteral("M01"), id);
        }

        SaleEntry entry(t.db(), bill, options);
        entry.today = [] {
            return kToday;
        };
        QStringList asked;
        // Records every code the entry asks about and answers with the row's chosen barcode; an
        // empty answer keeps the scanned item, Shirt at its dated 5.00.
        entry.chooseBarcode = [&](const QString &scanCode) {
            asked << scanCode;
            return chosen;
        };

        const EntryResult r = entry.run(text);
        // An asterisk accepts any non-empty message titled Error, for labels whose number cannot
        // be read or divided.
        if (message == QLatin1String("*")) {
            QVERIFY(!r.message.isEmpty()); // a value that is not a number
            QCOMPARE(r.messageTitle, QStringLiteral("Error"));
        } else {
            QCOMPARE(r.message, message);
        }
        if (message == QLatin1String("Cost price Can not Empty!"))
            QCOMPARE(r.messageTitle, QStringLiteral("Error"));
        // Only the 7000 scans, whose item has Ypdm 1, may ask for a choice, and only once with the
        // scanned code itself.
        if (text.startsWith(QLatin1String("7000")))
            QCOMPARE(asked, QStringList{QStringLiteral("7000")});
        else
            QVERIFY(asked.isEmpty());

        // A refused scan leaves the bill empty with no current line, which is -1.
        if (barcode.isEmpty()) {
            QVERIFY(!r.lineAdded);
            QVERIFY(bill.isEmpty());
            QCOMPARE(bill.CurrentLine(), -1);
            return;
        }
        QVERIFY(r.lineAdded);
        QCOMPARE(bill.count(), 1);
        QCOMPARE(r.row, 0);
        QCOMPARE(bill.CurrentLine(), 0);
        const BillLine &line = bill.line(0);
        QCOMPARE(line.barcode, barcode);
        QTEST(line.description, "description");
        QTEST(line.quantity, "quantity");
        QTEST(line.price, "price");
        QTEST(line.total, "total");
        QTEST(line.LineHuanSuan, "huanSuan");
        QTEST(r.memberPriceError, "memberPriceError");
        // The price shown equals the line's price, default options ask for no price dialog, and
        // the entry text is cleared for the next scan.
        QCOMPARE(r.displayPrice, line.price);
        QVERIFY(!r.openPriceDialog);
        QVERIFY(r.entryText.isEmpty());
    }

    void costPriceAndTaxFlagsReachTheLine_data() { TestDatabase::addEngineRows(); }
    void costPriceAndTaxFlagsReachTheLine()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Shop shop(t.db());
        shop.standardCatalogue();
        QVERIFY_OK(shop);

        // TaxType 1 with a rate of 10 makes Apple's tax 0.25, 10% of 2.50, while the untaxed Cola
        // pack gets 0.00.
        PosOptions options;
        options.tax.TaxType = 1;
        options.tax.Tax1Rate = Money::fromInt(10);
        // ShowPricBox 1 makes the scan ask for the price dialog, yet the line is still added.
        options.ShowPricBox = 1;
        Bill bill(options);
        SaleEntry entry(t.db(), bill, options);
        entry.today = [] {
            return kToday;
        };

        const EntryResult apple = entry.run(QStringLiteral("6901"));
        QVERIFY(apple.openPriceDialog);
        // The cost price reaches the line as stored: the pack keeps Cola's cost 1, not six times
        // it.
        QCOMPARE(bill.line(0).LineStockPrice, QStringLiteral("1.5"));
        QCOMPARE(bill.line(0).LineTaxs, QStringLiteral("0.25"));
        QVERIFY(entry.run(QStringLiteral("6902006")).lineAdded);
        QCOMPARE(bill.line(1).LineStockPrice, QStringLiteral("1"));
        QCOMPARE(bill.line(1).LineTaxs, QStringLiteral("0.00"));
        QCOMPARE(bill.CurrentLine(), 1);
        // 19.3 is 2.50 + 0.25 + 16.50 = 19.25 shown to one decimal.
        QCOMPARE(bill.edtTotal(), QStringLiteral("19.3"));

        // A failed scan leaves the lines and the totals as they were.
        const EntryResult none = entry.run(QStringLiteral("8000"));
        QVERIFY(!none.lineAdded);
        QCOMPARE(bill.count(), 2);
        QCOMPARE(bill.edtTotal(), QStringLiteral("19.3"));
        // An empty scan adds nothing and leaves the two lines.
        QVERIFY(!entry.run(QString()).lineAdded);
        QCOMPARE(bill.count(), 2);
    }

    // While the bill's last payment is not confirmed, a scan is refused before anything is looked
    // up or asked, and the code stays in the box for after.
    void scanWhileAPaymentIsUnconfirmed_data() { TestDatabase::addEngineRows(); }
    void scanWhileAPaymentIsUnconfirmed()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Shop shop(t.db());
        shop.standardCatalogue();
        QVERIFY_OK(shop);
        PosOptions options;
        Bill bill(options);
        SaleEntry entry(t.db(), bill, options);
        entry.today = [] {
            return kToday;
        };
        int asked = 0;
        entry.chooseBarcode = [&asked](const QString &) {
            ++asked;
            return QStringLiteral("7000-L");
        };
        QVERIFY(entry.run(QStringLiteral("6901")).lineAdded);
        // A posted but unconfirmed sale makes bill.changeable() fail; the entry must give that
        // same error before chooseBarcode is asked or a line is added.
        bill.setUnconfirmedSale(PostedSale{QStringLiteral("SA0100002"), {}});

        const EntryResult refused = entry.run(QStringLiteral("7000"));
        QVERIFY(!refused.lineAdded);
        QCOMPARE(refused.message, bill.changeable().error());
        QCOMPARE(refused.messageTitle, QStringLiteral("Error"));
        // The refused code stays as the entry text so it can be scanned again once the sale is
        // confirmed.
        QCOMPARE(refused.entryText, QStringLiteral("7000"));
        QCOMPARE(asked, 0);
        QCOMPARE(bill.count(), 1);

        // Once cleared, the same scan goes through and asks for the choice exactly once.
        bill.clearUnconfirmedSale();
        QVERIFY(entry.run(QStringLiteral("7000")).lineAdded);
        QCOMPARE(asked, 1);
    }

    // A label that stops the entry stays whole in the box, so Enter alone reads the same label
    // again instead of selling its product code at quantity 1.
    void failedLabelStaysWhole_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("mgeType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        struct Case
        {
            const char *name;
            int mgeType;
            const char *text;
            const char *message;
        };
        const Case cases[] = {
            {"short weight label", 2, "20123456", "\".\" is not a valid number."},
            {"amount label of an item priced 0", 1, "2065432101250",
             "Division by zero: the item's price is 0.00."},
            {"unit price that is not a number", 4, "201234560075000X40",
             "\"0X.40\" is not a valid number."},
        };
        for (const QString &engine : TestDatabase::engines()) {
            for (const Case &c : cases) {
                QTest::addRow("%s: %s", qPrintable(engine), c.name)
                    << engine << c.mgeType << c.text << c.message;
            }
        }
    }
    void failedLabelStaysWhole()
    {
        QFETCH(QString, engine);
        QFETCH(int, mgeType);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Shop shop(t.db());
        shop.standardCatalogue();
        QVERIFY_OK(shop);
        const PosOptions options = scaleOptions(mgeType);
        Bill bill(options);
        SaleEntry entry(t.db(), bill, options);
        entry.today = [] {
            return kToday;
        };

        // Each attempt scans what the previous one left in the box; since the box keeps the whole
        // label, the second attempt gets the same message and the bill stays empty.
        QString box = text;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const EntryResult r = entry.run(box);
            QVERIFY(!r.lineAdded);
            QCOMPARE(r.message, message);
            QCOMPARE(r.messageTitle, QStringLiteral("Error"));
            QCOMPARE(r.entryText, text);
            QVERIFY(bill.isEmpty());
            box = r.entryText;
        }
    }

    // A label type with a second value reads it only from positions that are set: a position
    // left at 0 (the sale screen's default while the file has none) refuses the label with a
    // message naming the keys, instead of reading the label's first characters.
    void secondValueNeedsItsPositions_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("mgeType");
        QTest::addColumn<QList<int>>("by"); // by1 to by4
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unset"); // empty: the label is sold
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");
        struct Case
        {
            const char *name;
            int mgeType;
            QList<int> by;
            const char *text;
            const char *unset;
            const char *quantity;
            const char *price;
            const char *total;
        };
        // A position of 0 or below counts as unset, and the message lists every unset key joined
        // with commas and "and": {13, 14, 0, 0} gives "by3 and by4", {-1, 14, 15, 16} gives "by1".
        // With all four set, a unit price 12.34 gives 12.34 × 0.75 = 9.255, shown 9.26, and an
        // amount 12.34 becomes the total.
        const Case cases[] = {
            {"amount without positions",
             3,
             {0, 0, 0, 0},
             "2012345600751234",
             "by1, by2, by3 and by4",
             "",
             "",
             ""},
            {"unit price without positions",
             4,
             {0, 0, 0, 0},
             "2012345600751234",
             "by1, by2, by3 and by4",
             "",
             "",
             ""},
            {"amount without its decimals",
             3,
             {13, 14, 0, 0},
             "2012345600751234",
             "by3 and by4",
             "",
             "",
             ""},
            {"unit price without its last position",
             4,
             {13, 14, 15, 0},
             "2012345600751234",
             "by4",
             "",
             "",
             ""},
            {"negative position", 3, {-1, 14, 15, 16}, "2012345600751234", "by1", "", "", ""},
            {"amount at its positions",
             3,
             {13, 14, 15, 16},
             "2012345600751234",
             "",
             "0.75",
             "2.50",
             "12.34"},
            {"unit price at its positions",
             4,
             {13, 14, 15, 16},
             "2012345600751234",
             "",
             "0.75",
             "12.34",
             "9.26"},
            {"weight label needs no second value",
             2,
             {0, 0, 0, 0},
             "2012345600750",
             "",
             "0.75",
             "2.50",
             "1.88"},
            {"amount label needs no second value",
             1,
             {0, 0, 0, 0},
             "2012345601250",
             "",
             "0.50",
             "2.50",
             "1.25"},
        };
        for (const QString &engine : TestDatabase::engines()) {
            for (const Case &c : cases) {
                QTest::addRow("%s: %s", qPrintable(engine), c.name)
                    << engine << c.mgeType << c.by << c.text << c.unset << c.quantity << c.price
                    << c.total;
            }
        }
    }
    void secondValueNeedsItsPositions()
    {
        QFETCH(QString, engine);
        QFETCH(int, mgeType);
        QFETCH(QList<int>, by);
        QFETCH(QString, text);
        QFETCH(QString, unset);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Shop shop(t.db());
        shop.standardCatalogue();
        QVERIFY_OK(shop);
        // Options start from defaults with only the label type and the four positions set, so a
        // zero here is a real unset position.
        PosOptions options;
        options.scale.MgeType = mgeType;
        options.scale.by1 = by[0];
        options.scale.by2 = by[1];
        options.scale.by3 = by[2];
        options.scale.by4 = by[3];
        Bill bill(options);
        SaleEntry entry(t.db(), bill, options);
        entry.today = [] {
            return kToday;
        };

        const EntryResult r = entry.run(text);
        if (!unset.isEmpty()) {
            QVERIFY(!r.lineAdded);
            QVERIFY(bill.isEmpty());
            // The message names the label type and the unset keys, and the label stays whole in
            // the entry text.
            QCOMPARE(r.message,
                     QStringLiteral("Scale labels of type %1 carry a second value, but the "
                                    "settings of its positions (%2 in section MetiageEle of "
                                    "Option.ini) are not set. Set them on the \"Electronic-scale\" "
                                    "page of \"Settings\".")
                         .arg(mgeType)
                         .arg(unset));
            QCOMPARE(r.messageTitle, QStringLiteral("Error"));
            QCOMPARE(r.entryText, text);
            return;
        }
        QVERIFY2(r.lineAdded, qPrintable(r.message));
        QCOMPARE(bill.line(0).barcode, QStringLiteral("123456"));
        QTEST(bill.line(0).quantity, "quantity");
        QTEST(bill.line(0).price, "price");
        QTEST(bill.line(0).total, "total");
    }

    // A stored amount that Money cannot hold stops the entry with a message instead of selling
    // at a price of zero; big amounts inside the range are sold exactly.
    void storedAmountsOutOfRange_data() { TestDatabase::addEngineRows(); }
    void storedAmountsOutOfRange()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Shop shop(t.db());
        // 1e13 as a price, a cost price or a pack price lies outside what Money holds; 99999999.99
        // lies inside.
        shop.item(QStringLiteral("9001"), QStringLiteral("Yacht"), QStringLiteral("pc"), 1, 1e13);
        shop.item(QStringLiteral("9002"), QStringLiteral("Dock"), QStringLiteral("pc"), 1e13, 5);
        const qlonglong rope =
            shop.item(QStringLiteral("9003"), QStringLiteral("Rope"), QStringLiteral("m"), 1, 2);
        shop.extraBarcode(rope, QStringLiteral("9003100"), QStringLiteral("roll"), 1e13, 5);
        shop.item(QStringLiteral("9004"), QStringLiteral("Ship"), QStringLiteral("pc"), 1,
                  99999999.99);
        QVERIFY_OK(shop);

        PosOptions options;
        Bill bill(options);
        SaleEntry entry(t.db(), bill, options);
        entry.today = [] {
            return kToday;
        };
        // Each out-of-range amount refuses its scan with an "out of range" message instead of
        // selling, and leaves the bill empty.
        for (const char *code : {"9001", "9002", "9003100"}) {
            const EntryResult r = entry.run(QString::fromLatin1(code));
            QVERIFY2(!r.lineAdded, code);
            QVERIFY2(r.message.contains(QLatin1String("out of range")), qPrintable(r.message));
            QCOMPARE(bill.count(), 0);
        }

        QVERIFY(entry.run(QStringLiteral("9004")).lineAdded);
        QCOMPARE(bill.line(0).price, QStringLiteral("99999999.99"));
        // The quantity that used to wrap the total is refused and the line stays as it was.
        QVERIFY(!bill.editQuantity(QStringLiteral("100000")).ok());
        // The refused quantity 100000 would give 99999999.99 × 100000; quantity 1 and the total
        // stay as they were.
        QCOMPARE(bill.line(0).quantity, QStringLiteral("1"));
        QCOMPARE(bill.line(0).total, QStringLiteral("99999999.99"));
        // edtTotal shows one decimal, so 99999999.99 rounds to 100000000.0.
        QCOMPARE(bill.edtTotal(), QStringLiteral("100000000.0"));
        // 1000 × 99999999.99 = 99999999990.00 stays inside the range and is stored exactly.
        QVERIFY_OK(bill.editQuantity(QStringLiteral("1000")));
        QCOMPARE(bill.line(0).total, QStringLiteral("99999999990.00"));
        QCOMPARE(bill.edtTotal(), QStringLiteral("99999999990.0"));
    }

    void memberLevelFactor_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("level");
        QTest::addColumn<QVariant>("factor");  // written to level 1's rule
        QTest::addColumn<QString>("expected"); // empty: none
        for (const QString &engine : TestDatabase::engines()) {
            // Level 1 with factor 0.85 reads back 0.85. Level 4 has no rule row, and a NULL factor
            // on level 1's rule also gives no value.
            QTest::addRow("%s: factor", qPrintable(engine))
                << engine << 1 << QVariant(0.85) << "0.85";
            QTest::addRow("%s: no rule", qPrintable(engine)) << engine << 4 << QVariant(0.85) << "";
            QTest::addRow("%s: no factor", qPrintable(engine))
                << engine << 1 << QVariant(QMetaType(QMetaType::Double)) << "";
        }
    }
    void memberLevelFactor()
    {
        QFETCH(QString, engine);
        QFETCH(int, level);
        QFETCH(QVariant, factor);
        QFETCH(QString, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Shop shop(t.db());
        shop.levelFactor(1, factor);
        const int id = shop.member(QStringLiteral("M01"), level);
        QVERIFY_OK(shop);

        // memberLevelFactor's result holds either an error or an optional factor; an empty
        // optional is compared as an empty string.
        const auto got = GoodsLookup(t.db()).memberLevelFactor(id);
        QVERIFY_OK(got);
        QCOMPARE(got->has_value() ? got->value().toShortest() : QString(), expected);
    }
};

QTEST_MAIN(TstSaleEntry)
#include "tst_saleentry.moc"
