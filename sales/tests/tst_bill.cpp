/*
 * Exercises the sales Bill: how a scanned line's total and taxes are worked out, how edits,
 * deletions and restored lines keep the line fields, the boxes and the running bill total in step,
 * and how bill, locked and line discounts are set, cancelled and limited. Most tests build options
 * through taxOptions and add lines made by item. They then read back the BillLine strings and the
 * edt box texts, which hold amounts as formatted text. Each data-driven test pairs a _data
 * function, which declares columns and rows, with a test function that reads those columns by name
 * through QFETCH and QTEST. The last tests read PosOptions from an ini file and split scale
 * barcodes with ParseScaleBarcode.
 */
#include "core/inifile.h"
#include "core/tests/support/verify.h"
#include "sales/bill.h"
#include "sales/posoptions.h"
#include "sales/scalebarcode.h"
#include "sales/taxes.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Parses a literal amount and dereferences the result at once, so it is meant only for amount
// texts written into the tests.
Money money(const char *text)
{
    return *Money::parse(QLatin1String(text));
}

// Builds options for the tax tests. XiaoShuWei 2 gives the bill total two decimals, as
// billTotalDecimals shows. TaxType 1 puts taxes on top of the price, while the rows expect any
// other value to count them as included. Rates are percent texts such as "10". Rates 2 and 3
// default to zero, and compounding and Tax3able default to off.
PosOptions taxOptions(int taxType, const char *r1, const char *r2 = "0", const char *r3 = "0",
                      bool compound = false, bool tax3able = false)
{
    PosOptions o;
    o.XiaoShuWei = 2;
    o.tax.TaxType = taxType;
    o.tax.Tax1Rate = money(r1);
    o.tax.Tax2Rate = money(r2);
    o.tax.Tax3Rate = money(r3);
    o.tax.TaxCompound = compound;
    o.tax.Tax3able = tax3able;
    return o;
}

// Makes a line with a fixed barcode, name, unit and stock price. Price and quantity stay strings,
// as typed, so the bill must parse them. The flags choose whether tax 1 and tax 2 apply to the
// line.
NewLine item(const QString &price, const QString &quantity = QStringLiteral("1"), bool tax1 = false,
             bool tax2 = false)
{
    NewLine line;
    line.barcode = QStringLiteral("6901");
    line.goodsname = QStringLiteral("Apple");
    line.unit = QStringLiteral("kg");
    line.price = price;
    line.quantity = quantity;
    line.LineStockPrice = QStringLiteral("1.5");
    line.tax1 = tax1;
    line.tax2 = tax2;
    return line;
}

// A scan as the entry makes it: the line, then the end-of-entry discount rule.
Status scan(Bill &bill, const NewLine &line)
{
    // A refused line returns its failure at once, so entryDone runs only after a line was really
    // added.
    if (auto added = bill.addLine(line); !added)
        return fail(added);
    bill.entryDone();
    return {};
}

} // namespace

// QTest runs these private slots in the order they are declared. Each slot builds its own Bill, so
// no state passes from one test to the next.
class TstBill : public QObject
{
    Q_OBJECT

private slots:
    void lineTaxAndTotals_data()
    {
        // Each row gives the options, the two line flags and the line total, then the taxes,
        // subtotal and bill total expected, all as two-decimal strings.
        QTest::addColumn<PosOptions>("options");
        QTest::addColumn<bool>("tax1");
        QTest::addColumn<bool>("tax2");
        QTest::addColumn<QString>("lineTotal");
        QTest::addColumn<QString>("taxs");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("billTotal");

        // On top and compound: tax 1 is 10% of 100.00 = 10.00 and tax 2 is 5% of 110.00 = 5.50.
        // That makes 15.50 of tax and a bill of 115.50, while the subtotal stays 100.00.
        QTest::newRow("on top, compound")
            << taxOptions(1, "10", "5", "0", true) << true << true << "100.00"
            << "15.50"
            << "100.00"
            << "115.50";
        // Not compound, each rate is taken on 100.00: 10.00 + 5.00 = 15.00.
        QTest::newRow("on top, not compound")
            << taxOptions(1, "10", "5") << true << true << "100.00"
            << "15.00"
            << "100.00"
            << "115.00";
        // Included: 110.00 / 1.10 = 100.00 is the subtotal and the 10.00 left is tax 1. The bill
        // total is the line total itself.
        QTest::newRow("included, tax 1 only") << taxOptions(2, "10") << true << false << "110.00"
                                              << "10.00"
                                              << "100.00"
                                              << "110.00";
        // Included, not compound: tax 1 is 110.00 − 100.00 = 10.00 and tax 2 is 5% of the 100.00
        // left = 5.00, so the subtotal is 110.00 − 15.00 = 95.00.
        QTest::newRow("included, not compound")
            << taxOptions(2, "10", "5") << true << true << "110.00"
            << "15.00"
            << "95.00"
            << "110.00";
        // Included and compound: tax 2 is 5% of the whole 110.00 = 5.50, giving 15.50 of tax and a
        // subtotal of 94.50.
        QTest::newRow("included, compound")
            << taxOptions(2, "10", "5", "0", true) << true << true << "110.00"
            << "15.50"
            << "94.50"
            << "110.00";
        // TaxType 7 must give the figures of TaxType 2, since only 1 puts taxes on top.
        QTest::newRow("any type but 1 includes the taxes")
            << taxOptions(7, "10") << true << false << "110.00"
            << "10.00"
            << "100.00"
            << "110.00";
        // 4.00 / 1.10 = 3.6363…, which rounds to a subtotal of 3.64 and leaves 0.36 of tax.
        QTest::newRow("included, rounded to cents")
            << taxOptions(2, "10") << true << false << "4.00"
            << "0.36"
            << "3.64"
            << "4.00";
        // An item without tax 1 is not taxed as if part of its price were tax 1.
        QTest::newRow("included, no tax 1: tax 2 on the whole price")
            << taxOptions(2, "10", "5") << false << true << "110.00"
            << "5.50"
            << "104.50"
            << "110.00";
        // With Tax3able set and no tax 1, tax 3 is 2% of the whole 110.00 = 2.20, leaving a
        // subtotal of 107.80.
        QTest::newRow("included, no tax 1: tax 3 on the whole price")
            << taxOptions(2, "10", "0", "2", false, true) << false << false << "110.00"
            << "2.20"
            << "107.80"
            << "110.00";
        // With tax 1 the price less tax 1 is 100.00, and tax 3 is 2% of that: 10.00 + 2.00 =
        // 12.00, subtotal 98.00.
        QTest::newRow("included, tax 1: tax 3 on the price less tax 1")
            << taxOptions(2, "10", "0", "2", false, true) << true << false << "110.00"
            << "12.00"
            << "98.00"
            << "110.00";
        // Compounding adds nothing without tax 1: tax 2 is 5% of 100.00 alone.
        QTest::newRow("on top, compound, no tax 1")
            << taxOptions(1, "10", "5", "0", true) << false << true << "100.00"
            << "5.00"
            << "100.00"
            << "105.00";
        // Tax 3 needs no flag on the line: with Tax3able set, 2% of 100.00 is added though both
        // line flags are off.
        QTest::newRow("on top, tax 3 on every line")
            << taxOptions(1, "10", "0", "2", false, true) << false << false << "100.00"
            << "2.00"
            << "100.00"
            << "102.00";
        // With neither flag and Tax3able off, the rates are ignored and the taxes read 0.00.
        QTest::newRow("no flags, no tax") << taxOptions(1, "10", "5") << false << false << "100.00"
                                          << "0.00"
                                          << "100.00"
                                          << "100.00";
    }
    void lineTaxAndTotals()
    {
        // Checks each row twice: once through computeLineTax alone, then through a Bill whose line
        // tax, tax box, subtotal box and total box must agree with it.
        QFETCH(PosOptions, options);
        QFETCH(bool, tax1);
        QFETCH(bool, tax2);
        QFETCH(QString, lineTotal);

        // Dereferencing is fine here because every row's lineTotal is a readable amount.
        const LineTax direct = computeLineTax(*Money::parse(lineTotal), tax1, tax2, options.tax);
        QTEST(direct.taxs, "taxs");
        QTEST(direct.subtotal, "subtotal");

        Bill bill(options);
        // Quantity 1 makes the line total equal to the price, so the row's lineTotal can be passed
        // as the price.
        QVERIFY_OK(bill.addLine(item(lineTotal, QStringLiteral("1"), tax1, tax2)));
        QCOMPARE(bill.line(0).total, lineTotal);
        QTEST(bill.line(0).LineTaxs, "taxs");
        QTEST(bill.edtTaxs(), "taxs");
        QTEST(bill.edtSubTotal(), "subtotal");
        QTEST(bill.edtTotal(), "billTotal");
    }

    void billTotalDecimals_data()
    {
        QTest::addColumn<int>("xiaoShuWei");
        QTest::addColumn<QString>("total");
        // 1.05 + 2.12 = 3.17, which reads 3.2 with one decimal. XiaoShuWei 3 is shown with one
        // decimal, like any value but 2.
        QTest::newRow("2 decimals") << 2 << "3.17";
        QTest::newRow("1 decimal") << 1 << "3.2";
        QTest::newRow("any other number: 1 decimal") << 3 << "3.2";
    }
    void billTotalDecimals()
    {
        QFETCH(int, xiaoShuWei);
        // Default options carry no tax, so each line adds its total unchanged.
        PosOptions o;
        o.XiaoShuWei = xiaoShuWei;
        Bill bill(o);
        QVERIFY_OK(bill.addLine(item(QStringLiteral("1.05"))));
        QVERIFY_OK(bill.addLine(item(QStringLiteral("2.12"))));
        QTEST(bill.edtTotal(), "total");
        // Only the bill total takes the format: the line boxes show the last line.
        QCOMPARE(bill.edtSubTotal(), QStringLiteral("2.12"));
    }

    void lineTotalOfNewLine_data()
    {
        // discount is the bill discount percent, where "100" means none. huiZKCK 1 lets huiZKED
        // act as the member discount factor. levelFactor is the line's member level factor.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("huiZKCK");
        QTest::addColumn<QString>("huiZKED");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("levelFactor"); // empty: could not be read
        QTest::addColumn<QString>("amount");      // empty: no scale amount
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("memberPriceError");

        // 2.50 × 3 = 7.50 with no discount of any kind.
        QTest::newRow("plain") << "2.50"
                               << "3"
                               << "100" << 0 << "1" << false << ""
                               << ""
                               << "7.50" << false;
        // A bill discount of 90 takes 7.50 to 6.75.
        QTest::newRow("bill discount") << "2.50"
                                       << "3"
                                       << "90" << 0 << "1" << false << ""
                                       << ""
                                       << "6.75" << false;
        // Both the member factor 0.8 and the level factor 0.9 are ignored until a member is set,
        // so the total stays 10.00.
        QTest::newRow("member discount needs a member") << "10.00"
                                                        << "1"
                                                        << "100" << 1 << "0.8" << false << "0.9"
                                                        << ""
                                                        << "10.00" << false;
        // With a member both apply: 10.00 × 0.8 = 8.00, then × 0.9 = 7.20.
        QTest::newRow("member discount and level factor") << "10.00"
                                                          << "1"
                                                          << "100" << 1 << "0.8" << true << "0.9"
                                                          << ""
                                                          << "7.20" << false;
        // With huiZKCK 0 only the level factor applies: 10.00 × 0.9 = 9.00.
        QTest::newRow("level factor without member discount")
            << "10.00"
            << "1"
            << "100" << 0 << "0.8" << true << "0.9"
            << ""
            << "9.00" << false;
        // Each step reads the cents of the step before: 1.005 is 1.01, and half of it 0.51.
        QTest::newRow("level factor on the rounded total") << "2.01"
                                                           << "1"
                                                           << "50" << 0 << "1" << true << "0.5"
                                                           << ""
                                                           << "0.51" << false;
        // With no level factor, the bill discount 90 and member factor 0.8 still give 10.00 × 0.9
        // × 0.8 = 7.20. The added line reports memberPriceError.
        QTest::newRow("level without factor keeps the discounts")
            << "10.00"
            << "1"
            << "90" << 1 << "0.8" << true << ""
            << ""
            << "7.20" << true;
        // The scale amount 01.25 becomes the total as it is, although bill, member and level
        // discounts are all set.
        QTest::newRow("scale amount whatever the discount") << "2.50"
                                                            << "0.50"
                                                            << "90" << 1 << "0.8" << true << "0.5"
                                                            << "01.25"
                                                            << "1.25" << false;
        // A price typed as "3" is read as 3.00, and the total is written with cents: 6.00.
        QTest::newRow("price written with cents") << "3"
                                                  << "2"
                                                  << "100" << 0 << "1" << false << ""
                                                  << ""
                                                  << "6.00" << false;
    }
    void lineTotalOfNewLine()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, discount);
        QFETCH(int, huiZKCK);
        QFETCH(QString, huiZKED);
        QFETCH(bool, member);
        QFETCH(QString, levelFactor);
        QFETCH(QString, amount);

        PosOptions o;
        o.HuiZKCK = huiZKCK;
        o.HuiZKED = *Money::parse(huiZKED);
        Bill bill(o);
        // A bill discount of 100 leaves prices whole, so it is only confirmed when the row asks
        // for another value.
        if (discount != QLatin1String("100"))
            QVERIFY_OK(bill.confirmBillDiscount(discount));
        // The member is set before the line is added, so the line is priced with the member's
        // discounts.
        if (member)
            bill.SetMember(QStringLiteral("M01"), 7);
        NewLine line = item(price, quantity);
        // The line's levelFactor is set only when the cell holds one. Otherwise the line goes in
        // without a factor, as in the memberPriceError row.
        if (!levelFactor.isEmpty())
            line.levelFactor = *Money::parse(levelFactor);
        if (!amount.isEmpty())
            line.amount = amount;

        // The result of addLine is both a status, checked by QVERIFY_OK, and a value whose
        // memberPriceError is read through ->.
        const auto added = bill.addLine(line);
        QVERIFY_OK(added);
        QTEST(bill.line(0).total, "total");
        QTEST(added->memberPriceError, "memberPriceError");
        QCOMPARE(bill.line(0).quantity, quantity);
        QCOMPARE(bill.line(0).description, QStringLiteral("Apple    kg"));
        QCOMPARE(bill.CurrentLine(), 0);
    }

    void incompleteLineLeavesTheBill_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        // Each row makes one field unreadable: a price of "abc", a quantity of "." or a scale
        // amount of ".".
        QTest::newRow("price") << "abc"
                               << "1"
                               << "";
        QTest::newRow("quantity") << "2.00"
                                  << "."
                                  << "";
        QTest::newRow("scale amount") << "2.00"
                                      << "1"
                                      << ".";
    }
    void incompleteLineLeavesTheBill()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        // Default options. The first line, at 4.00, must survive the refused one.
        Bill bill;
        QVERIFY_OK(bill.addLine(item(QStringLiteral("4.00"))));
        NewLine line = item(price, quantity);
        if (!amount.isEmpty())
            line.amount = amount;
        // After the refusal the count, the current line and both boxes are as before. The total
        // box reads 4.0 with the default one decimal, and the subtotal box shows the first line's
        // 4.00.
        QVERIFY(!bill.addLine(line).ok());
        QCOMPARE(bill.count(), 1);
        QCOMPARE(bill.CurrentLine(), 0);
        QCOMPARE(bill.edtTotal(), QStringLiteral("4.0"));
        QCOMPARE(bill.edtSubTotal(), QStringLiteral("4.00"));
    }

    void deleteMiddleLine()
    {
        // Three lines at 1.00, 2.00 and 3.00, with tax 1 on top at 10%. Each line's barcode,
        // LineHuanSuan and stock price are made from its price, so the line that moves up can be
        // told apart by every field.
        Bill bill(taxOptions(1, "10"));
        for (const char *price : {"1.00", "2.00", "3.00"}) {
            NewLine line = item(QLatin1String(price), QStringLiteral("1"), true);
            line.barcode = QLatin1String(price);
            line.LineHuanSuan = QString(QLatin1Char(price[0]));
            line.LineStockPrice = QLatin1String(price).left(1) + QStringLiteral(".5");
            QVERIFY_OK(bill.addLine(line));
        }
        // CurrentLine counts from 0, while DeleteLine takes a line number counted from 1. Number 4
        // is past the three lines and is refused.
        QCOMPARE(bill.CurrentLine(), 2);
        QVERIFY(!bill.DeleteLine(4));
        QCOMPARE(bill.count(), 3);

        QVERIFY(bill.DeleteLine(2));
        QCOMPARE(bill.count(), 2);
        const BillLine &moved = bill.line(1);
        QCOMPARE(moved.barcode, QStringLiteral("3.00"));
        QCOMPARE(moved.LineHuanSuan, QStringLiteral("3"));
        QCOMPARE(moved.LineStockPrice, QStringLiteral("3.5"));
        QCOMPARE(moved.LineTaxs, QStringLiteral("0.30"));
        QCOMPARE(bill.CurrentLine(), 1);
        QCOMPARE(bill.edtTotal(), QStringLiteral("4.40"));

        bill.setCurrentLine(0);
        QVERIFY(bill.DeleteLine(1));
        QCOMPARE(bill.CurrentLine(), 0);
        QCOMPARE(bill.line(0).barcode, QStringLiteral("3.00"));
    }

    void deleteOnlyLineShowsZero_data()
    {
        QTest::addColumn<int>("xiaoShuWei");
        QTest::addColumn<QString>("total");
        QTest::newRow("1 decimal") << 1 << "0.0";
        QTest::newRow("2 decimals") << 2 << "0.00";
    }
    void deleteOnlyLineShowsZero()
    {
        QFETCH(int, xiaoShuWei);
        // Once the only line goes, the total box shows zero in the chosen decimals, while in both
        // rows the subtotal and tax boxes show two decimals.
        PosOptions o = taxOptions(1, "10");
        o.XiaoShuWei = xiaoShuWei;
        Bill bill(o);
        QVERIFY_OK(bill.addLine(item(QStringLiteral("5.00"), QStringLiteral("1"), true)));
        QVERIFY(bill.DeleteLine(1));
        QVERIFY(bill.isEmpty());
        // An empty bill has current line -1 and nothing left to delete, yet the next line added
        // becomes index 0.
        QCOMPARE(bill.CurrentLine(), -1);
        QTEST(bill.edtTotal(), "total");
        QCOMPARE(bill.edtSubTotal(), QStringLiteral("0.00"));
        QCOMPARE(bill.edtTaxs(), QStringLiteral("0.00"));
        QVERIFY(!bill.DeleteLine(1));
        // The next scan is line 1 again.
        QVERIFY_OK(bill.addLine(item(QStringLiteral("1.00"))));
        QCOMPARE(bill.CurrentLine(), 0);
    }

    void editCurrentLine_data()
    {
        // Each row adds a line with tax 1 and then changes its price, line discount or quantity.
        // oldTax is the line's tax before the change; the remaining columns are the line, box and
        // bill figures after it.
        QTest::addColumn<PosOptions>("options");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("edit"); // price, discount or quantity
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("oldTax");
        QTest::addColumn<QString>("newPrice");
        QTest::addColumn<QString>("newQuantity");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("billTotal");

        const PosOptions onTop = taxOptions(1, "10");
        const PosOptions included = taxOptions(2, "10");
        // 2.00 × 2 = 4.00 with a tax of 0.40. At a price of 3 the line is 6.00, and the tax
        // follows the total: 0.40 × 6.00 / 4.00 = 0.60. The price is stored as 3.00.
        QTest::newRow("price 2.00 to 3.00") << onTop << "2.00"
                                            << "2"
                                            << "100"
                                            << "price"
                                            << "3"
                                            << "0.40"
                                            << "3.00"
                                            << "2"
                                            << "6.00"
                                            << "0.60"
                                            << "6.00"
                                            << "6.60";
        // The same 6.00 is reached through the quantity, with the same tax of 0.60.
        QTest::newRow("quantity 2 to 3") << onTop << "2.00"
                                         << "2"
                                         << "100"
                                         << "quantity"
                                         << "3"
                                         << "0.40"
                                         << "2.00"
                                         << "3"
                                         << "6.00"
                                         << "0.60"
                                         << "6.00"
                                         << "6.60";
        // 2.00 × 1.5 = 3.00 and the tax is 0.40 × 3.00 / 4.00 = 0.30. The quantity keeps the text
        // "1.5".
        QTest::newRow("quantity kept as typed") << onTop << "2.00"
                                                << "2"
                                                << "100"
                                                << "quantity"
                                                << "1.5"
                                                << "0.40"
                                                << "2.00"
                                                << "1.5"
                                                << "3.00"
                                                << "0.30"
                                                << "3.00"
                                                << "3.30";
        // A line discount of 90 lowers the stored price to 1.80: 1.80 × 2 = 3.60, with a tax of
        // 0.36.
        QTest::newRow("line discount 90") << onTop << "2.00"
                                          << "2"
                                          << "100"
                                          << "discount"
                                          << "90"
                                          << "0.40"
                                          << "1.80"
                                          << "2"
                                          << "3.60"
                                          << "0.36"
                                          << "3.60"
                                          << "3.96";
        // Scaled from the old tax, not computed afresh from the new total (0.55).
        QTest::newRow("included, price 2.00 to 3.00") << included << "2.00"
                                                      << "2"
                                                      << "100"
                                                      << "price"
                                                      << "3"
                                                      << "0.36"
                                                      << "3.00"
                                                      << "2"
                                                      << "6.00"
                                                      << "0.54"
                                                      << "5.46"
                                                      << "6.00";
        // The bread of 3.20 with a tax of 0.50 repriced at 4.00: 0.50 x 4.00 / 3.20 = 0.625,
        // where the tax rule on 4.00 would give 0.62.
        QTest::newRow("bread 3.20 to 4.00") << taxOptions(2, "18.5") << "3.20"
                                            << "1"
                                            << "100"
                                            << "price"
                                            << "4.00"
                                            << "0.50"
                                            << "4.00"
                                            << "1"
                                            << "4.00"
                                            << "0.63"
                                            << "3.37"
                                            << "4.00";
        // A line at 0.00 has a tax of 0.00 and nothing to scale it from. At 5.00 the tax stays
        // 0.00, though 10% on top of 5.00 would be 0.50.
        QTest::newRow("price 0.00 to 5.00 has no tax to scale") << onTop << "0.00"
                                                                << "1"
                                                                << "100"
                                                                << "price"
                                                                << "5"
                                                                << "0.00"
                                                                << "5.00"
                                                                << "1"
                                                                << "5.00"
                                                                << "0.00"
                                                                << "5.00"
                                                                << "5.00";
        // The same holds when the quantity goes from 0 to 2: the tax stays 0.00.
        QTest::newRow("quantity 0 to 2 has no tax to scale") << onTop << "2.00"
                                                             << "0"
                                                             << "100"
                                                             << "quantity"
                                                             << "2"
                                                             << "0.00"
                                                             << "2.00"
                                                             << "2"
                                                             << "4.00"
                                                             << "0.00"
                                                             << "4.00"
                                                             << "4.00";
        QTest::newRow("price edit drops the bill discount") << onTop << "2.00"
                                                            << "2"
                                                            << "90"
                                                            << "price"
                                                            << "2.00"
                                                            << "0.36"
                                                            << "2.00"
                                                            << "2"
                                                            << "4.00"
                                                            << "0.36"
                                                            << "4.00"
                                                            << "4.36";
        // The same happens when the quantity 2 is entered again.
        QTest::newRow("quantity edit drops the bill discount") << onTop << "2.00"
                                                               << "2"
                                                               << "90"
                                                               << "quantity"
                                                               << "2"
                                                               << "0.36"
                                                               << "2.00"
                                                               << "2"
                                                               << "4.00"
                                                               << "0.36"
                                                               << "4.00"
                                                               << "4.36";
    }
    void editCurrentLine()
    {
        QFETCH(PosOptions, options);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, discount);
        QFETCH(QString, edit);
        QFETCH(QString, value);

        // The discount is confirmed before both lines, so in the rows with 90 it applies to the
        // first line as well.
        Bill bill(options);
        QVERIFY_OK(bill.confirmBillDiscount(discount));
        QVERIFY_OK(bill.addLine(item(QStringLiteral("9.99"), QStringLiteral("1"), true)));
        QVERIFY_OK(bill.addLine(item(price, quantity, true)));
        QTEST(bill.line(1).LineTaxs, "oldTax");
        bill.setCurrentLine(1);
        const QString otherTotal = bill.line(0).total;
        const Money otherLine =
            *Money::parse(bill.line(0).total) +
            (options.tax.onTop() ? *Money::parse(bill.line(0).LineTaxs) : Money());

        Status done;
        if (edit == QLatin1String("price"))
            done = bill.editPrice(value);
        else if (edit == QLatin1String("discount"))
            done = bill.applyLineDiscount(value);
        else
            done = bill.editQuantity(value);
        QVERIFY_OK(done);

        const BillLine &line = bill.line(1);
        QTEST(line.price, "newPrice");
        QTEST(line.quantity, "newQuantity");
        QTEST(line.total, "total");
        QTEST(line.LineTaxs, "tax");
        QTEST(bill.edtTaxs(), "tax");
        QTEST(bill.edtSubTotal(), "subtotal");
        QFETCH(QString, billTotal);
        QCOMPARE(bill.edtTotal(), (*Money::parse(billTotal) + otherLine).toString(2));
        QCOMPARE(bill.line(0).total, otherTotal); // the other line is untouched
    }

    void editWithoutLineOrNumberChangesNothing()
    {
        // Every edit is refused on an empty bill. A price or quantity that is not a number is
        // refused on a line, and the line's total and quantity stay as they were.
        Bill bill;
        QVERIFY(!bill.editPrice(QStringLiteral("3")).ok());
        QVERIFY(!bill.editQuantity(QStringLiteral("3")).ok());
        QVERIFY(!bill.applyLineDiscount(QStringLiteral("90")).ok());
        QVERIFY_OK(bill.addLine(item(QStringLiteral("2.00"), QStringLiteral("2"))));
        QVERIFY(!bill.editPrice(QStringLiteral("x")).ok());
        QVERIFY(!bill.editQuantity(QString()).ok());
        QCOMPARE(bill.line(0).total, QStringLiteral("4.00"));
        QCOMPARE(bill.line(0).quantity, QStringLiteral("2"));
    }

    // A held bill's line: its tax follows an edit in proportion, as every line's does.
    void recalledLineTaxFollowsEdits()
    {
        // Lines restored from a held bill bring their own total and tax strings, and the last
        // restored line becomes current.
        Bill bill(taxOptions(1, "10"));
        BillLine held;
        held.barcode = QStringLiteral("6901");
        held.description = QStringLiteral("Apple    kg");
        held.quantity = QStringLiteral("2");
        held.price = QStringLiteral("2.00");
        held.total = QStringLiteral("4.00");
        held.LineTaxs = QStringLiteral("0.40");
        QVERIFY_OK(bill.restoreLines({held, held}));
        QCOMPARE(bill.CurrentLine(), 1);
        // Each held line adds 4.00 plus 0.40 of tax on top: 2 × 4.40 = 8.80.
        QCOMPARE(bill.edtTotal(), QStringLiteral("8.80"));
        // The new total is 3.00 × 2 = 6.00, and the tax becomes 0.40 × 6.00 / 4.00 = 0.60. The
        // restored description stays.
        QVERIFY_OK(bill.editPrice(QStringLiteral("3.00")));
        QCOMPARE(bill.line(1).LineTaxs, QStringLiteral("0.60"));
        QCOMPARE(bill.line(1).description, QStringLiteral("Apple    kg"));

        // A held line whose total is not an amount makes restoreLines fail and leaves the two
        // lines already in the bill.
        held.total = QStringLiteral("n/a");
        QVERIFY(!bill.restoreLines({held}).ok());
        QCOMPARE(bill.count(), 2);
    }

    void discountState_data()
    {
        // The steps are: "scan" adds a line at 100.00 through scan(), "checkout" calls finishSale,
        // and "/07" clears the screen. "/02=p" and "/66=p" confirm a bill or a locked discount of
        // p, and a trailing x cancels that dialog.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lineTotals"); // one per scan of an item at 100.00

        // Splits a row written as one string into its words; it is used for both the steps and the
        // expected totals.
        auto steps = [](const char *text) {
            return QString::fromLatin1(text).split(u' ');
        };
        QTest::newRow("no discount") << steps("scan scan") << steps("100.00 100.00");
        // The bill discount 90 holds for both scans of the sale. After checkout the next scan is
        // 100.00.
        QTest::newRow("/02 for the bill, not after the checkout")
            << steps("/02=90 scan scan checkout scan") << steps("90.00 90.00 100.00");
        // A cancelled dialog leaves the percent for exactly one more line.
        QTest::newRow("/66 stays across sales until cancelled")
            << steps("/66=90 scan checkout scan /07 scan /66x scan scan")
            << steps("90.00 90.00 90.00 90.00 100.00");
        // After a confirmed 90, cancelling /02 still prices the next line at 90.00; the one after
        // that is 100.00.
        QTest::newRow("cancelled /02 after a confirmed one")
            << steps("/02=90 scan /02x scan scan") << steps("90.00 90.00 100.00");
        // Cancelling /66 right after confirming it gives one line at 90.00, then 100.00.
        QTest::newRow("cancelled /66 after a confirmed one")
            << steps("/66=90 /66x scan scan") << steps("90.00 100.00");
        // With nothing confirmed before, a cancelled /02 leaves the price whole.
        QTest::newRow("cancelled /02 without an earlier one")
            << steps("/02x scan") << steps("100.00");
        // After a checkout the earlier /02 has ended, so cancelling it leaves no extra discounted
        // line.
        QTest::newRow("cancelled /02 after a checkout")
            << steps("/02=90 scan checkout /02x scan") << steps("90.00 100.00");
        // /07 ends the bill discount, as a checkout does.
        QTest::newRow("/07 ends the bill discount")
            << steps("/02=80 scan /07 scan") << steps("80.00 100.00");
        // With a locked 90 and then a bill 80, scans take 80 until checkout, and the locked 90
        // applies in the next sale.
        QTest::newRow("after the bill discount the locked one is back")
            << steps("/66=90 /02=80 scan checkout scan") << steps("80.00 90.00");
        // Cancelling /02 still gives one line at 80, and then the locked 90 returns.
        QTest::newRow("cancelled /02 keeps the locked discount")
            << steps("/66=90 /02=80 /02x scan scan") << steps("80.00 90.00");
        // Confirmed after /02, the /66 of 90 is the one applied. Once it is cancelled, one more
        // line takes 90.00, then the bill's 80 returns until checkout.
        QTest::newRow("cancelled /66 keeps the bill discount")
            << steps("/02=80 /66=90 scan /66x scan scan checkout scan")
            << steps("90.00 90.00 80.00 100.00");
        // A percent that does not parse is refused, and the line keeps its full price.
        QTest::newRow("percent that is not a number") << steps("/02=abc scan") << steps("100.00");
        // A discount is a percent from 0 to 100: 500 would raise the price fivefold.
        QTest::newRow("/02 over 100 refused") << steps("/02=500 scan") << steps("100.00");
        // 100.01 is just over 100 and is refused.
        QTest::newRow("/66 over 100 refused") << steps("/66=100.01 scan") << steps("100.00");
        // A refused bill discount does not push aside the locked 90.
        QTest::newRow("refused /02 keeps the locked discount")
            << steps("/66=90 /02=150 scan") << steps("90.00");
        // Both ends of the range are accepted: 100 keeps the price, and 0 makes it 0.00.
        QTest::newRow("/02 of 100") << steps("/02=100 scan") << steps("100.00");
        QTest::newRow("/02 of 0") << steps("/02=0 scan") << steps("0.00");
    }
    void discountState()
    {
        QFETCH(QStringList, steps);
        Bill bill;
        QStringList totals;
        // Each step calls the matching Bill method, and each scan records the current line's total
        // for the comparison at the end. Confirmation results are dropped, so a refused percent
        // shows only in the totals. An unknown word fails with that word as the message.
        for (const QString &step : steps) {
            if (step == QLatin1String("scan")) {
                QVERIFY_OK(scan(bill, item(QStringLiteral("100.00"))));
                totals << bill.line(bill.CurrentLine()).total;
            } else if (step == QLatin1String("checkout")) {
                bill.finishSale();
            } else if (step == QLatin1String("/07")) {
                bill.clearScreen();
            } else if (step == QLatin1String("/02x")) {
                bill.cancelBillDiscount();
            } else if (step == QLatin1String("/66x")) {
                bill.cancelLockedDiscount();
            } else if (step.startsWith(QLatin1String("/02="))) {
                (void)bill.confirmBillDiscount(step.mid(4));
            } else if (step.startsWith(QLatin1String("/66="))) {
                (void)bill.confirmLockedDiscount(step.mid(4));
            } else {
                QFAIL(qPrintable(step));
            }
        }
        QTEST(totals, "lineTotals");
    }

    void lineDiscountIsAPercent_data()
    {
        // percent is the line discount entered, accepted whether applyLineDiscount takes it, and
        // price the stored price expected afterwards.
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("price");
        // Any percent outside 0 to 100 is refused with a message naming that range, and the price
        // stays 10.00.
        QTest::newRow("500") << "500" << false << "10.00";
        QTest::newRow("just over 100") << "100.001" << false << "10.00";
        QTest::newRow("below 0") << "-5" << false << "10.00";
        QTest::newRow("100") << "100" << true << "10.00";
        QTest::newRow("0") << "0" << true << "0.00";
        // 25 takes 10.00 to 2.50: the percent is the part of the price that is kept, as 90 keeps
        // 1.80 of 2.00 elsewhere.
        QTest::newRow("25") << "25" << true << "2.50";
    }
    void lineDiscountIsAPercent()
    {
        QFETCH(QString, percent);
        QFETCH(bool, accepted);
        QFETCH(QString, price);
        Bill bill;
        // With default options the total box has one decimal, so the expected text is the price
        // times quantity 2 with one decimal; for 25, 2.50 × 2 gives 5.0.
        QVERIFY_OK(bill.addLine(item(QStringLiteral("10.00"), QStringLiteral("2"))));
        const Status applied = bill.applyLineDiscount(percent);
        QCOMPARE(applied.ok(), accepted);
        if (!accepted)
            QVERIFY2(applied.error().contains(QLatin1String("0 to 100")),
                     qPrintable(applied.error()));
        QCOMPARE(bill.line(0).price, price);
        QCOMPARE(bill.edtTotal(), (*Money::parse(price) * Money::fromInt(2)).toString(1));
    }

    // The sale of 99999999.99 x 1000 wrapped to 9223372036.85; it is well inside the
    // range now and comes out exact.
    // The bill keeps its total as lines come and go; after every change it must be the total of
    // the same lines added up afresh.
    void runningTotalFollowsEveryChange()
    {
        // freshTotal builds a second Bill with the same options and restores the same lines into
        // it, returning Money::invalid() instead of a total when that restore fails.
        Bill bill(taxOptions(1, "10"));
        const auto freshTotal = [&bill] {
            Bill fresh(bill.options());
            if (!fresh.restoreLines(bill.lines()).ok())
                return Money::invalid();
            return fresh.exactTotal();
        };
        // Three scans: 2.50 × 2 and 7.35 × 3 with tax 1 on top, and 1.10 without tax.
        QVERIFY_OK(scan(bill, item(QStringLiteral("2.50"), QStringLiteral("2"), true)));
        QVERIFY_OK(scan(bill, item(QStringLiteral("1.10"))));
        QVERIFY_OK(scan(bill, item(QStringLiteral("7.35"), QStringLiteral("3"), true)));
        QCOMPARE(bill.exactTotal(), freshTotal());
        QVERIFY_OK(bill.editPrice(QStringLiteral("8.00")));
        QCOMPARE(bill.exactTotal(), freshTotal());
        QVERIFY_OK(bill.editQuantity(QStringLiteral("5")));
        QCOMPARE(bill.exactTotal(), freshTotal());
        QVERIFY(bill.DeleteLine(2));
        QCOMPARE(bill.exactTotal(), freshTotal());
        // Taxes inside the prices no longer add to the total.
        const Money onTop = bill.exactTotal();
        // setOptions on a bill that has lines must redo its running total. freshTotal reads
        // bill.options(), so its copy uses the new options too.
        bill.setOptions(taxOptions(2, "10"));
        QCOMPARE(bill.exactTotal(), freshTotal());
        QVERIFY(bill.exactTotal() < onTop);
        // clearScreen empties the bill, so the total is zero, and a later scan counts from zero:
        // exactly 4.00.
        bill.clearScreen();
        QCOMPARE(bill.exactTotal(), Money());
        QVERIFY_OK(scan(bill, item(QStringLiteral("4.00"))));
        QCOMPARE(bill.exactTotal(), money("4.00"));
    }

    void bigAmountsAreExact()
    {
        // 99999999.99 × 1000 = 99999999990.00, kept exactly. The total box shows it with the
        // default one decimal, and two such lines make 199999999980.00.
        Bill bill;
        QVERIFY_OK(bill.addLine(item(QStringLiteral("99999999.99"), QStringLiteral("1000"))));
        QCOMPARE(bill.line(0).total, QStringLiteral("99999999990.00"));
        QCOMPARE(bill.edtTotal(), QStringLiteral("99999999990.0"));
        QVERIFY_OK(bill.addLine(item(QStringLiteral("99999999.99"), QStringLiteral("1000"))));
        QCOMPARE(bill.edtTotal(), QStringLiteral("199999999980.0"));
        QCOMPARE(bill.exactTotal().toString(2), QStringLiteral("199999999980.00"));
    }

    // A line, a quantity or a price whose amounts would leave Money's range is refused with a
    // message, and the bill stays exactly as it was.
    void amountsOutOfRangeLeaveTheBill_data()
    {
        // action is "add" for a new line, or "price" or "quantity" for an edit of the current
        // line. value is the price or the edited number. quantity and factor are used only by
        // "add", and factor goes into LineHuanSuan.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quantity"); // of a new line
        QTest::addColumn<QString>("factor");   // base units per unit of a new line
        // The line total would be 9999999999000.00.
        QTest::newRow("line of 99999999.99 x 100000") << "add"
                                                      << "99999999.99"
                                                      << "100000"
                                                      << "1";
        // The line alone is 6000000000000.00. With the 4000000000004.00 already in the bill, the
        // sum would be 10000000000004.00.
        QTest::newRow("line past the bill total") << "add"
                                                  << "3000000000000.00"
                                                  << "2"
                                                  << "1";
        // Fourteen nines as a price, and in the next row as a quantity, must both fail with the
        // too-large message.
        QTest::newRow("price too large to read") << "add"
                                                 << "99999999999999"
                                                 << "1"
                                                 << "1";
        QTest::newRow("quantity too large to read") << "add"
                                                    << "1.00"
                                                    << "99999999999999"
                                                    << "1";
        // The price is 0.00, so the line total is zero. What must be refused is the quantity times
        // its factor, 1000000000000 × 100.
        QTest::newRow("base quantity past the range") << "add"
                                                      << "0.00"
                                                      << "1000000000000"
                                                      << "100";
        // Editing the current 4000000000000.00 line to quantity 3 would make 12000000000000.00.
        QTest::newRow("quantity edit") << "quantity"
                                       << "3"
                                       << ""
                                       << "";
        // Both price edits apply to the current 4000000000000.00 line, whose quantity is 1.
        QTest::newRow("price edit at the limit") << "price"
                                                 << "9223372036852"
                                                 << ""
                                                 << "";
        QTest::newRow("price edit too large to read") << "price"
                                                      << "100000000000000000000"
                                                      << ""
                                                      << "";
    }
    void amountsOutOfRangeLeaveTheBill()
    {
        QFETCH(QString, action);
        QFETCH(QString, value);
        QFETCH(QString, quantity);
        QFETCH(QString, factor);
        Bill bill;
        // Two lines are added, and the large one is current, so every refused edit is aimed at it.
        QVERIFY_OK(bill.addLine(item(QStringLiteral("4.00"))));
        QVERIFY_OK(bill.addLine(item(QStringLiteral("4000000000000.00"))));
        // The lines and box texts are copied before the change, to be compared field by field
        // after the refusal.
        const QList<BillLine> before = bill.lines();
        const QString total = bill.edtTotal();
        const QString subtotal = bill.edtSubTotal();
        QCOMPARE(total, QStringLiteral("4000000000004.0"));

        QString error;
        if (action == QLatin1String("add")) {
            NewLine line = item(value, quantity);
            line.LineHuanSuan = factor;
            const auto added = bill.addLine(line);
            QVERIFY(!added.ok());
            error = added.error();
        } else {
            const Status edited =
                action == QLatin1String("price") ? bill.editPrice(value) : bill.editQuantity(value);
            QVERIFY(!edited.ok());
            error = edited.error();
        }
        // Every refusal must carry a message containing "too large". The count, the current line,
        // each line's fields and both boxes must stay as they were.
        QVERIFY2(error.contains(QLatin1String("too large")), qPrintable(error));
        QCOMPARE(bill.count(), 2);
        QCOMPARE(bill.CurrentLine(), 1);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(bill.line(row).quantity, before[row].quantity);
            QCOMPARE(bill.line(row).price, before[row].price);
            QCOMPARE(bill.line(row).total, before[row].total);
            QCOMPARE(bill.line(row).LineTaxs, before[row].LineTaxs);
        }
        QCOMPARE(bill.edtTotal(), total);
        QCOMPARE(bill.edtSubTotal(), subtotal);
    }

    void clearingTheBill()
    {
        // Default options, so the total box has one decimal and a 3.00 line reads 3.0.
        Bill bill;
        bill.SetMember(QStringLiteral("M01"), 7);
        // The salesperson name is cut to its first 20 characters.
        bill.setSalesperson(QStringLiteral("A salesperson with a long name"));
        QCOMPARE(bill.BillSalesperson(), QStringLiteral("A salesperson with a"));
        bill.setRecalledBillNo(QStringLiteral("DAN202401311830057"));
        QVERIFY_OK(bill.addLine(item(QStringLiteral("3.00"))));

        // finishSale empties the lines, drops the member and the salesperson, and sets the current
        // line back to -1.
        bill.finishSale();
        QVERIFY(bill.isEmpty());
        QCOMPARE(bill.CurrentLine(), -1);
        QVERIFY(!bill.memberSet());
        QCOMPARE(bill.BillMemberId(), 0);
        QVERIFY(bill.BillSalesperson().isEmpty());
        // Left for the closing of the recalled bill; the boxes keep the finished sale.
        QCOMPARE(bill.RecalledBillNo(), QStringLiteral("DAN202401311830057"));
        QCOMPARE(bill.edtTotal(), QStringLiteral("3.0"));

        // clearScreen clears the lines and member as finishSale does, and also the recalled bill
        // number. The total box still shows 3.0.
        bill.SetMember(QStringLiteral("M01"), 7);
        QVERIFY_OK(bill.addLine(item(QStringLiteral("3.00"))));
        bill.clearScreen();
        QVERIFY(bill.isEmpty());
        QVERIFY(!bill.memberSet());
        QVERIFY(bill.RecalledBillNo().isEmpty());
        QCOMPARE(bill.edtTotal(), QStringLiteral("3.0"));
    }

    // After a payment whose outcome is not known, the bill stays as it was paid until a checkout
    // has looked that payment up: a changed bill, paid again, would store its old lines twice.
    void unconfirmedSaleHoldsTheLines_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new line") << "add";
        QTest::newRow("deletion") << "delete";
        QTest::newRow("quantity") << "quantity";
        QTest::newRow("price") << "price";
        QTest::newRow("line discount") << "discount";
        QTest::newRow("held bill's lines") << "restore";
        QTest::newRow("clear screen") << "clear";
    }
    void unconfirmedSaleHoldsTheLines()
    {
        QFETCH(QString, change);
        // Two scans are added, 3.00 and 2.00 × 2. changeable() is OK until a sale is marked
        // unconfirmed.
        Bill bill;
        QVERIFY_OK(scan(bill, item(QStringLiteral("3.00"))));
        QVERIFY_OK(scan(bill, item(QStringLiteral("2.00"), QStringLiteral("2"))));
        const QList<BillLine> paid = bill.lines();
        const QString total = bill.edtTotal();
        QVERIFY_OK(bill.changeable());
        // The pending sale's number appears in the refusal message that every change must return.
        bill.setUnconfirmedSale(PostedSale{QStringLiteral("SA0100007"), {}});

        const Status refused = bill.changeable();
        QCOMPARE(refused.error(),
                 QStringLiteral("Whether sale SA0100007 was stored is not known yet. Pay again to "
                                "look it up; the bill cannot be changed until then."));
        // done starts as a failure with another message, so a change that returned nothing of its
        // own would not match the refusal below.
        Status done = Status::failure(QStringLiteral("not tried"));
        // Tries one kind of change per row. DeleteLine reports only a bool and clearScreen reports
        // nothing, so those two are checked through the lines alone.
        if (change == QLatin1String("add"))
            done = Status::from(bill.addLine(item(QStringLiteral("1.00"))));
        else if (change == QLatin1String("delete"))
            QVERIFY(!bill.DeleteLine(1));
        else if (change == QLatin1String("quantity"))
            done = bill.editQuantity(QStringLiteral("5"));
        else if (change == QLatin1String("price"))
            done = bill.editPrice(QStringLiteral("9.00"));
        else if (change == QLatin1String("discount"))
            done = bill.applyLineDiscount(QStringLiteral("50"));
        else if (change == QLatin1String("restore"))
            done = bill.restoreLines({paid.first()});
        else
            bill.clearScreen();
        if (change != QLatin1String("delete") && change != QLatin1String("clear"))
            QCOMPARE(done.error(), refused.error());
        // Whatever was tried, both paid lines stay, the second line keeps its quantity and price,
        // the total box is as paid, and the sale is still unconfirmed.
        QCOMPARE(bill.count(), 2);
        QCOMPARE(bill.line(1).quantity, paid[1].quantity);
        QCOMPARE(bill.line(1).price, paid[1].price);
        QCOMPARE(bill.edtTotal(), total);
        QVERIFY(bill.unconfirmedSale());

        // Once the payment is looked up, the bill is free again.
        bill.clearUnconfirmedSale();
        // After clearUnconfirmedSale, the same deletion that was refused now works.
        QVERIFY(bill.DeleteLine(1));
        QCOMPARE(bill.count(), 1);
    }

    void optionsFromFile_data()
    {
        // file is the ini text to write, or a null array for no file at all. The other columns are
        // the values fromIni must produce.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("biaoshi");
        QTest::addColumn<int>("by1");
        QTest::addColumn<QString>("r1");
        QTest::addColumn<QString>("huiZKED");
        QTest::addColumn<int>("taxType");
        QTest::addColumn<bool>("compound");

        // Without a file every value is a default: one decimal, Biaoshi 20, by1 0, a tax 1 rate of
        // 0, HuiZKED 1, TaxType 2 and no compounding.
        QTest::newRow("missing file") << QByteArray() << 1 << 20 << 0 << "0"
                                      << "1" << 2 << false;
        // Tax1Rate=05.000 is a percent, read back as the fraction 0.05. TaxCompound=1 turns
        // compounding on, and XiaoShuWei=2 gives two decimals.
        QTest::newRow("written by the options dialog")
            << QByteArray("[SeleteOPtion]\r\nXiaoShuWei=2\r\n[MetiageEle]\r\nBiaoshi=22\r\n"
                          "by1=15\r\n[Tax]\r\nTax1Rate=05.000\r\nTaxType=1\r\nTaxCompound=1\r\n"
                          "[other]\r\nHuiZKED=0.8\r\n")
            << 2 << 22 << 15 << "0.05"
            << "0.8" << 1 << true;
        // Values that do not parse give the defaults of the missing-file row.
        QTest::newRow("numbers that cannot be read")
            << QByteArray("[seleteoption]\r\nxiaoshuwei=abc\r\n[MetiageEle]\r\nBiaoshi=2x\r\n"
                          "[Tax]\r\nTax1Rate=\r\nTaxType=x\r\n[other]\r\nHuiZKED=one\r\n")
            << 1 << 20 << 0 << "0"
            << "1" << 2 << false;
        // XiaoShuWei 3 gives one decimal, as it does for the bill total.
        QTest::newRow("any other decimals: one")
            << QByteArray("[SeleteOPtion]\r\nXiaoShuWei=3\r\n") << 1 << 20 << 0 << "0"
            << "1" << 2 << false;
        // TaxCompound=abc reads as false, a rate of 150 as 0, and a HuiZKED of 8 as 1.
        QTest::newRow("a boolean abc, a factor and a rate out of range")
            << QByteArray("[Tax]\r\nTaxCompound=abc\r\nTax1Rate=150\r\n"
                          "[other]\r\nHuiZKED=8\r\n")
            << 1 << 20 << 0 << "0"
            << "1" << 2 << false;
    }
    void optionsFromFile()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Option.ini"));
        // A null array means no file, so the path in the empty temporary directory stays missing.
        // QTemporaryDir removes the directory when the test ends.
        if (!file.isNull()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        // ComputerMark, PagerStr and pr4 appear in no row's file, so every row must show their
        // defaults.
        const PosOptions o = PosOptions::fromIni(IniFile(path));
        QTEST(o.totalDecimals(), "decimals");
        QTEST(o.scale.Biaoshi, "biaoshi");
        QTEST(o.scale.by1, "by1");
        QTEST(o.tax.r1().toShortest(), "r1");
        QTEST(o.HuiZKED.toShortest(), "huiZKED");
        QTEST(o.tax.TaxType, "taxType");
        QTEST(o.tax.TaxCompound, "compound");
        QCOMPARE(o.ComputerMark, QStringLiteral("01"));
        QCOMPARE(o.PagerStr, QStringLiteral("Ticket58.fr3"));
        QCOMPARE(o.scale.pr4, 12);
    }

    void scaleLabel_data()
    {
        // type becomes MgeType, and layout lists key=value changes to the ScaleLayout defaults.
        // code, amount and weight are what ParseScaleBarcode must return, empty when nothing is
        // read.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("layout"); // changes to the default positions
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("weight");

        // Moves the by positions for the longer labels of types 3 and 4.
        const QString wide = QStringLiteral("by1=15 by2=16 by3=17 by4=18");
        // With the default layout and prefix 20, the 13-character label gives code 123456 and
        // amount 01.25.
        QTest::newRow("type 1 amount") << 1 << ""
                                       << "2012345601250"
                                       << "123456"
                                       << "01.25"
                                       << "";
        // Type 2 reads the same places as a weight, 00.75.
        QTest::newRow("type 2 weight") << 2 << ""
                                       << "2012345600750"
                                       << "123456"
                                       << ""
                                       << "00.75";
        // Type 3 reads both a weight and an amount. Type 4, in the next row, reads a unit price,
        // 03.40, into the amount.
        QTest::newRow("type 3 weight and amount") << 3 << wide << "201234560075000125"
                                                  << "123456"
                                                  << "01.25"
                                                  << "00.75";
        QTest::newRow("type 4 weight and unit price") << 4 << wide << "201234560075000340"
                                                      << "123456"
                                                      << "03.40"
                                                      << "00.75";
        // MgeType 0, and the unknown type 5 in the next row, read nothing.
        QTest::newRow("no scale labels") << 0 << ""
                                         << "2012345601250"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("unknown type") << 5 << ""
                                      << "2012345601250"
                                      << ""
                                      << ""
                                      << "";
        // A label whose prefix is not Biaoshi is not read.
        QTest::newRow("another prefix") << 1 << ""
                                        << "2112345601250"
                                        << ""
                                        << ""
                                        << "";
        // Biaoshi=22 makes 22 the prefix to match.
        QTest::newRow("prefix 22") << 1 << "Biaoshi=22"
                                   << "2212345601250"
                                   << "123456"
                                   << "01.25"
                                   << "";
        // A Biaoshi of 5 is expected to read nothing from a label starting "50".
        QTest::newRow("prefix 5 is one character") << 1 << "Biaoshi=5"
                                                   << "5012345601250"
                                                   << ""
                                                   << ""
                                                   << "";
        // A five-character label still gives the code it has, 123, and an amount made of just the
        // decimal point.
        QTest::newRow("short label") << 1 << ""
                                     << "20123"
                                     << "123"
                                     << "."
                                     << "";
        // A label of the prefix alone has nothing to read.
        QTest::newRow("only the prefix") << 1 << ""
                                         << "20"
                                         << ""
                                         << ""
                                         << "";
        // pr4=20 runs past the label's end, so the reading stops there and gives 01.250.
        QTest::newRow("range past the end") << 1 << "pr4=20"
                                            << "2012345601250"
                                            << "123456"
                                            << "01.250"
                                            << "";
        // A pd1 of -3 counts as 1, so with pd2=2 the code is the first two characters, 20.
        QTest::newRow("positions below 1 count as 1") << 1 << "pd1=-3 pd2=2"
                                                      << "2012345601250"
                                                      << "20"
                                                      << "01.25"
                                                      << "";
        // Only the code is kept: the label is refused, never read from the first character.
        QTest::newRow("unset second value is not read") << 3 << ""
                                                        << "2012345600751250"
                                                        << "123456"
                                                        << ""
                                                        << "";
        // Wider ranges on a 22-character label give code ABCDEF and weight 600.751.
        QTest::newRow("any length") << 2 << "pr1=14 pr2=16 pr3=17 pr4=19"
                                    << "20ABCDEF12345600751250"
                                    << "ABCDEF"
                                    << ""
                                    << "600.751";
    }
    void scaleLabel()
    {
        QFETCH(int, type);
        QFETCH(QString, layout);
        QFETCH(QString, text);
        ScaleLayout s;
        s.MgeType = type;
        // Maps each layout key to the ScaleLayout field it changes, so a row can override any
        // default by name.
        const QHash<QString, int *> fields = {
            {QStringLiteral("Biaoshi"), &s.Biaoshi}, {QStringLiteral("pd1"), &s.pd1},
            {QStringLiteral("pd2"), &s.pd2},         {QStringLiteral("pr1"), &s.pr1},
            {QStringLiteral("pr2"), &s.pr2},         {QStringLiteral("pr3"), &s.pr3},
            {QStringLiteral("pr4"), &s.pr4},         {QStringLiteral("by1"), &s.by1},
            {QStringLiteral("by2"), &s.by2},         {QStringLiteral("by3"), &s.by3},
            {QStringLiteral("by4"), &s.by4}};
        // Each change is split at '='. A value that is not a number becomes 0, and an unknown key
        // fails the test with the key as the message.
        const QStringList changes = layout.split(u' ', Qt::SkipEmptyParts);
        for (const QString &change : changes) {
            const QString key = change.section(u'=', 0, 0);
            const int value = change.section(u'=', 1).toInt();
            int *field = fields.value(key);
            QVERIFY2(field, qPrintable(key));
            *field = value;
        }
        // Parses with the row's layout. Fields that are not read compare as empty strings.
        const ScaleLabel label = ParseScaleBarcode(text, s);
        QTEST(label.code, "code");
        QTEST(label.ScaleAmount, "amount");
        QTEST(label.ScaleWeight, "weight");
    }
};

// QTEST_MAIN gives the test a main() that runs TstBill. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstBill)
#include "tst_bill.moc"
