/*
 * Exercises sale returns, the cashier handover report and the open-shift records against each
 * engine that TestDatabase offers. The helpers at the top seed items and cashiers, build tax
 * settings and return entries, and read query results back as text so rows compare the same way on
 * every engine. sellAndReturn builds one shared shift (3 units at 10 less a 0.30 concession, then
 * 1 unit returned), and the handover tests report on it. SaleReturns needs a lookUp before
 * checkEntry or save, because a save of a barcode other than the one last found is refused.
 * Handover runs query first and store second, closing the AcrossWork row that Checkout opened,
 * while the now, newGuid and commitHandover members let the tests fix the clock, the GUID and the
 * commit outcome.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/programfolder.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/handover.h"
#include "sales/salereturn.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <thread>

namespace {

// Runs a statement and returns each row as a list of strings, so whole result sets can be compared
// with QCOMPARE on any engine; a NULL field becomes a null QString instead of the driver's
// converted value.
QList<QStringList> rows(const QSqlDatabase &db, const QString &statement)
{
    QList<QStringList> out;
    QSqlQuery query(db);
    // A failed statement comes back as one row holding the error text, so a comparison shows the
    // database message instead of an empty list.
    if (!query.exec(statement))
        return {{query.lastError().text()}};
    while (query.next()) {
        QStringList fields;
        // The PostgreSQL driver reads a NULL number as 0.
        for (int i = 0; i < query.record().count(); ++i)
            fields << (query.isNull(i) ? QString() : query.value(i).toString());
        out << fields;
    }
    return out;
}

int count(const QSqlDatabase &db, const QString &table)
{
    // The table name is concatenated into the SQL, so callers pass only fixed table names.
    return Sql::scalar(db, "count", "SELECT count(*) FROM " + table).value().toInt();
}

Status addItem(const QSqlDatabase &db, const QString &barcode, const QString &price, bool tax1,
               bool tax2)
{
    // No cost: a return stores none.
    return Status::from(addSaleItem(db, {.barcode = barcode,
                                         .goodsname = "Tea " + barcode,
                                         .price = price.toDouble(),
                                         .cost = {},
                                         .unit = "box",
                                         .tax1 = tax1,
                                         .tax2 = tax2}));
}

// The password is encrypted with the database's cipher key, the same key the Handover is built
// with, so Handover::query can check it. Shuoyinyuan is set to 1 here, where addUser in the window
// tests sets it to 0.
Status addCashier(TestDatabase &t, const QString &number, const QString &name,
                  const QString &password)
{
    const QString stored = EncryptString(password, t.dm().secrets.CipherKeyText).value();
    return Status::from(
        Sql::run(t.db(), "cashier",
                 "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                 "VALUES (:w, :n, :p, 1)",
                 {{":w", number}, {":n", name}, {":p", stored}}));
}

// Rates are percentage text such as "13" and are parsed into Money; rate2 defaults to zero.
TaxSettings taxes(int taxType, const QString &rate1, const QString &rate2 = "0")
{
    TaxSettings tax;
    tax.TaxType = taxType;
    tax.Tax1Rate = *Money::parse(rate1);
    tax.Tax2Rate = *Money::parse(rate2);
    return tax;
}

// Every field is text, as the returns window would hand it over, so checkEntry and save see the
// same strings a user would type.
ReturnEntry entry(const QString &barcode, const QString &price, const QString &tax,
                  const QString &quantity)
{
    ReturnEntry e;
    e.barcode = barcode;
    e.price = price;
    e.tax = tax;
    e.quantity = quantity;
    return e;
}

// The shift begins at this time in every shift test, so it shows up as the sheet's Begin Date.
const QDateTime kMorning(QDate(2024, 1, 31), QTime(9, 15, 0));
// The handover's print time. Its date and time digits form the handover number, and its time of
// day is what a return saved at this moment stores in SaleTime.
const QDateTime kEvening(QDate(2024, 1, 31), QTime(18, 30, 5));

// The worked shift: 3 units of 10 with a concession of 0.30, and 1 unit of 10 returned.
Status sellAndReturn(TestDatabase &t)
{
    // The item has no tax flags, so both the sale and the return report zero tax.
    if (auto added = addItem(t.db(), "T1", "10", false, false); !added)
        return added;
    Bill bill;
    NewLine l;
    l.barcode = "T1";
    l.goodsname = "Tea T1";
    l.unit = "box";
    l.quantity = "3";
    l.price = "10.00";
    // Three units at 10.00 with a 0.30 concession post as 29.70, which is the "Sale total" on the
    // sheet.
    if (auto added = bill.addLine(l); !added)
        return fail(added);
    SaleContext context;
    context.user = "3";
    context.computerMark = "01";
    context.concessionText = "0.30";
    // openShift makes the post start the cashier's shift. That start supplies ShiftStartId and the
    // Begin Date that the handover later reads and closes.
    context.openShift = true;
    context.now = kMorning;
    Checkout checkout(t.db());
    if (const auto posted = checkout.post(bill, context); !posted)
        return fail(posted);

    SaleReturns returns(t.db(), "3", "01", TaxSettings());
    // The return is stamped ten minutes after the sale, inside the shift, so it counts as one
    // returned unit worth 10.00.
    returns.now = [] {
        return kMorning.addSecs(600);
    };
    // lookUp must come before save; save only takes the barcode that was last found.
    if (auto found = returns.lookUp("T1"); !found.ok())
        return fail(found);
    return Status::from(returns.save(entry("T1", "10", "", "1")));
}

// Points the program folder at a fresh temporary directory for the lifetime of the object and
// clears it again on destruction, so sheet files land in a folder that is deleted afterwards.
struct Folder
{
    QTemporaryDir dir;
    Folder() { setProgramFolder(dir.path()); }
    ~Folder() { setProgramFolder({}); }
};

} // namespace

class TstShift : public QObject
{
    Q_OBJECT

private slots:
    // Each engine gets two rows, tax type 1 with the tax added on top of the price and tax type 2
    // with the tax included in it. Both use a 13 % rate on one tax.
    void returnTwoAtTen_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("taxType");
        QTest::addColumn<QString>("unitTax");
        QTest::addColumn<QString>("taxs");
        for (const QString &engine : TestDatabase::engines()) {
            // 13 % on top of 10 is 1.30; inside 10 it is 10 - 10 / 1.13.
            QTest::newRow(qPrintable(engine + " on top")) << engine << 1 << "1.30"
                                                          << "-2.6";
            // Tax included: 10 - 10 / 1.13 = 1.1504, which shows as 1.15; two units give 2.30,
            // stored negated as -2.3. On top: 2 × 1.30 = 2.60, stored as -2.6.
            QTest::newRow(qPrintable(engine + " included")) << engine << 2 << "1.15"
                                                            << "-2.3";
        }
    }
    void returnTwoAtTen()
    {
        QFETCH(QString, engine);
        QFETCH(int, taxType);
        QFETCH(QString, unitTax);
        QFETCH(QString, taxs);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addItem(t.db(), "T1", "10", true, false));
        SaleReturns returns(t.db(), "3", "02", taxes(taxType, "13"));
        returns.now = [] {
            return kEvening;
        };
        returns.newGuid = [] {
            return QStringLiteral("{GUID-1}");
        };
        // The code is looked up with its spaces trimmed, since "  T1 " finds T1.
        const auto item = returns.lookUp("  T1 ");
        QVERIFY(item.ok() && item.value());
        // unitTaxText derives the per-unit tax from the item's price and the tax settings. That
        // text is then fed back in as the entry's tax, just as the window would do.
        QCOMPARE(returns.unitTaxText(**item, item.value()->price), unitTax);

        ReturnEntry e = entry("T1", "10", unitTax, "2");
        e.salesperson = "Mei";
        e.saleNumber = "SA0200001";
        QVERIFY_OK(returns.checkEntry(e));
        const auto saved = returns.save(e);
        QVERIFY_OK(saved);
        QCOMPARE(saved.value()[4], QStringLiteral("Total:20"));
        QCOMPARE(saved.value()[3], QStringLiteral("Retail:10      Quantity2"));

        // A return is stored as a negated sale line: number -2, saleprice -10, allprice -20 and
        // negative Taxs. SaleTime keeps only the time of day, PresonSale is the user given to
        // SaleReturns, ComputerNo is its computer mark and Memo is "SaleReturn". The goods name is
        // followed by four spaces and the unit.
        QCOMPARE(rows(t.db(), "SELECT barcode, goodsname, number, saleprice, allprice, Taxs, "
                              "SaleTime, PresonSale, jinshouren, ShangZhuan, GuidSign, "
                              "ComputerNo, Memo, SaleSeries, MemberId, CashType, StockPrice "
                              "FROM sale_table"),
                 QList<QStringList>(
                     {{"T1", "Tea T1    box", "-2", "-10", "-20", taxs, "18:30:05", "3", "Mei", "1",
                       "{GUID-1}", "02", "SaleReturn", "SA0200001", "", "", ""}}));
        // The date is kept in a separate column and read through readDate, because the engines
        // return date types differently.
        QCOMPARE(readDate(Sql::scalar(t.db(), "d", "SELECT saledate FROM sale_table").value()),
                 kEvening.date());
    }

    // Zero and negative quantities are refused as not above zero. Text that does not parse,
    // whether in the quantity or in the price ("1O" with a letter O), is refused as not a number.
    void returnRefusesQuantities_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toLatin1();
            QTest::newRow(e + " zero") << engine << "0"
                                       << "10" << SaleReturns::notAboveZeroText();
            QTest::newRow(e + " negative") << engine << "-2"
                                           << "10" << SaleReturns::notAboveZeroText();
            QTest::newRow(e + " text") << engine << "two"
                                       << "10" << SaleReturns::notANumberText();
            QTest::newRow(e + " price") << engine << "1"
                                        << "1O" << SaleReturns::notANumberText();
        }
    }
    // checkEntry and save must refuse with the same message and ErrorKind::InvalidInput, and no
    // row may be written. Every call is made after a successful lookUp, so only the entry values
    // decide the outcome.
    void returnRefusesQuantities()
    {
        QFETCH(QString, engine);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addItem(t.db(), "T1", "10", false, false));
        SaleReturns returns(t.db(), "3", "01", TaxSettings());
        QVERIFY_OK(returns.lookUp("T1"));
        const ReturnEntry e = entry("T1", price, "0", quantity);
        QCOMPARE(returns.checkEntry(e).error(), message);
        QCOMPARE(returns.checkEntry(e).kind(), ErrorKind::InvalidInput);
        QCOMPARE(returns.save(e).error(), message);
        QCOMPARE(returns.save(e).kind(), ErrorKind::InvalidInput);
        QCOMPARE(count(t.db(), "sale_table"), 0);
    }

    void returnMemberBelongsToItsCard_data() { TestDatabase::addEngineRows(); }
    // A successful CheckReturnMember makes the next save record that card's Auid in MemberId. The
    // member is used by one save only. A failed check clears any member found earlier, and
    // changing the entry's card number after its check also drops the member.
    void returnMemberBelongsToItsCard()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addItem(t.db(), "T1", "10", false, false));
        QVERIFY_OK(
            Sql::run(t.db(), "members",
                     "INSERT INTO CtMember (Auid, CtMemberNO) VALUES (41, 'V41'), (42, 'V42')"));
        SaleReturns returns(t.db(), "3", "01", TaxSettings());
        QVERIFY_OK(returns.lookUp("T1"));
        ReturnEntry e = entry("T1", "10", "0", "1");
        const auto memberOfSave = [&]() {
            const auto saved = returns.save(e);
            if (!saved.ok())
                return saved.error();
            // Reads the MemberId of the newest row by id, that is, of the save just made.
            return rows(t.db(), "SELECT MemberId FROM sale_table ORDER BY id DESC").first().first();
        };

        auto check = returns.CheckReturnMember("V41");
        QVERIFY(check.ok() && check.value().found);
        QCOMPARE(check.value().journal, QStringLiteral("MemberNo.:V41 is right"));
        e.memberNo = "V41";
        // 41 is the Auid inserted for card V41.
        QCOMPARE(memberOfSave(), QStringLiteral("41"));
        // Applied once only.
        QCOMPARE(memberOfSave(), QString());

        // A card that is not found leaves no member of an earlier check.
        QVERIFY(returns.CheckReturnMember("V42").value().found);
        check = returns.CheckReturnMember("V99");
        QVERIFY(check.ok() && !check.value().found);
        QCOMPARE(check.value().journal, QStringLiteral("MemberNo.:V99 ,it not found!"));
        e.memberNo = "V99";
        QCOMPARE(memberOfSave(), QString());

        // A card changed after its check is not that member.
        QVERIFY(returns.CheckReturnMember("V42").value().found);
        e.memberNo = "V41";
        QCOMPARE(memberOfSave(), QString());
    }

    // A save stores the item looked up for the code in the box, never one found for another.
    void returnStoresTheItemOfTheBox_data() { TestDatabase::addEngineRows(); }
    // Looking up T1 and then saving T2 must be refused with ErrorKind::Refused, so the price or
    // name of one item can never be stored under another code.
    void returnStoresTheItemOfTheBox()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addItem(t.db(), "T1", "10", false, false));
        QVERIFY_OK(addItem(t.db(), "T2", "7.5", false, false));
        SaleReturns returns(t.db(), "3", "01", TaxSettings());
        QVERIFY_OK(returns.lookUp("T1"));
        const auto refused = returns.save(entry("T2", "10", "0", "1"));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.kind(), ErrorKind::Refused);
        QCOMPARE(count(t.db(), "sale_table"), 0);

        QVERIFY_OK(returns.lookUp("T2"));
        QVERIFY_OK(returns.save(entry("T2", "7.5", "0", "1")));
        // A code that is not found leaves no item for the next save.
        QVERIFY_OK(returns.lookUp("NOPE"));
        QVERIFY(!returns.save(entry("T2", "7.5", "0", "1")).ok());
        QCOMPARE(rows(t.db(), "SELECT barcode, number FROM sale_table"),
                 QList<QStringList>({{"T2", "-1"}}));
    }

    void returnNameFitsTheColumn_data() { TestDatabase::addEngineRows(); }
    // 50 characters of name, four spaces and the 10-character unit "carton box" make 64
    // characters, which the stored goodsname keeps whole.
    void returnNameFitsTheColumn()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString name(50, u'N');
        QVERIFY_OK(addSaleItem(
            t.db(),
            {.barcode = "L1", .goodsname = name, .price = 2, .cost = {}, .unit = "carton box"}));
        SaleReturns returns(t.db(), "3", "01", TaxSettings());
        QVERIFY_OK(returns.lookUp("L1"));
        const auto saved = returns.save(entry("L1", "2", "", "1"));
        QVERIFY_OK(saved);
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT goodsname FROM sale_table").value().toString(),
                 name + "    carton box");
        // Only the SQLite catalogue is given the 70-character name below.
        if (engine != QLatin1String("sqlite"))
            return;
        // SQLite keeps a longer catalogue name whole; the line still fits its 64 characters.
        QVERIFY_OK(addSaleItem(t.db(), {.barcode = "L2",
                                        .goodsname = QString(70, u'M'),
                                        .price = 2,
                                        .cost = {},
                                        .unit = "box"}));
        QVERIFY_OK(returns.lookUp("L2"));
        QVERIFY_OK(returns.save(entry("L2", "2", "", "1")));
        // The line is cut to its first 64 characters. With 70 + 4 + 3 = 77 characters, only the
        // first 64 Ms remain and the unit drops off.
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT goodsname FROM sale_table WHERE barcode = 'L2'")
                     .value()
                     .toString(),
                 QString(64, u'M'));
    }

    void hashFormat_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("below one") << "0.4"
                                   << ".40";
        QTest::newRow("half") << "0.5"
                              << ".50";
        QTest::newRow("zero") << "0"
                              << ".00";
        QTest::newRow("amount") << "29.7"
                                << "29.70";
        QTest::newRow("rounded") << "3.005"
                                 << "3.01";
        QTest::newRow("negative") << "-0.5"
                                  << "-.50";
    }
    // hashFormat always gives two decimals and rounds 3.005 up to 3.01. A zero before the point is
    // left out, so 0.4 becomes ".40" and -0.5 becomes "-.50".
    void hashFormat()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(Handover::hashFormat(*Money::parse(value)), text);
    }

    // The handover number is "JB" followed by the date and the 24-hour time as digits, whatever
    // the default locale is.
    void handoverNumberHasFixedDigits()
    {
        // A 12-hour locale must not turn 18:30:05 into "6:30:05 PM".
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(Handover::HandoverNumber(kEvening), QStringLiteral("JB20240131183005"));
        // Puts the previous default locale back so later tests format as before.
        QLocale::setDefault(before);
    }

    void plainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("number") << "3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("up") << ".." << false;
        QTest::newRow("path") << "../3" << false;
        QTest::newRow("absolute") << "/tmp/3" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("control") << "3\n" << false;
    }
    // isPlainFileName accepts only a bare name. Empty names, "." and "..", anything with either
    // slash, and control characters such as a newline are all refused.
    void plainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(Handover::isPlainFileName(name), plain);
    }

    // writeSheetFile writes each line followed by a newline and replaces any earlier content. A
    // name that is not plain is refused, and no file appears outside the folder. Reading a sheet
    // that was never written gives an empty string.
    void sheetFileStaysInTheFolder()
    {
        Folder folder;
        QVERIFY_OK(Handover::writeSheetFile("3", {"a", "b"}));
        QCOMPARE(Handover::readSheetFile("3"), QStringLiteral("a\nb\n"));
        QVERIFY_OK(Handover::writeSheetFile("3", {"c"}));
        QCOMPARE(Handover::readSheetFile("3"), QStringLiteral("c\n"));
        QVERIFY(!Handover::writeSheetFile("../3", {"x"}).ok());
        QVERIFY(!QFile::exists(folder.dir.filePath("../3.txt")));
        QCOMPARE(Handover::readSheetFile("4"), QString());
    }

    void handoverOfTheWorkedShift_data() { TestDatabase::addEngineRows(); }
    // Covers the full query and store path on the worked shift, together with the refusals before
    // it and the refusals after it.
    void handoverOfTheWorkedShift()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Folder folder;
        QVERIFY_OK(addCashier(t, "3", "Ann", "pw"));
        QVERIFY_OK(sellAndReturn(t));
        // Another cashier's line inside the range is not Ann's.
        QVERIFY_OK(Sql::run(t.db(), "other",
                            "INSERT INTO sale_table (barcode, number, allprice, PresonSale, Memo) "
                            "VALUES ('T1', 5, 50, '4', 'Retail Sale')"));

        Handover handover(t.db(), t.dm().secrets.CipherKeyText);
        bool already = true;
        const QString dateFmt = "yyyy-MM-dd";
        const QString timeFmt = "yyyy-MM-dd HH:mm:ss";
        // A wrong password and an empty cashier number both give the same password message. The
        // "----" work time is refused as no work time chosen.
        QCOMPARE(
            handover.query("3", "wrong", "Morning", kEvening, dateFmt, timeFmt, already).error(),
            Handover::passwordWrongText());
        QCOMPARE(handover.query("", "pw", "Morning", kEvening, dateFmt, timeFmt, already).error(),
                 Handover::passwordWrongText());
        QCOMPARE(handover.query("3", "pw", "----", kEvening, dateFmt, timeFmt, already).error(),
                 Handover::selectWorkTimeText());

        const auto q = handover.query("3", "pw", "Morning", kEvening, dateFmt, timeFmt, already);
        QVERIFY_OK(q);
        // already is cleared when the shift has not been printed yet.
        QVERIFY(!already);
        const QStringList &sheet = q.value().sheet;
        // The sheet has 31 lines in all; only the header and figure blocks are compared here.
        QCOMPARE(sheet.size(), 31);
        // Begin Date is the shift's start (kMorning). End Date uses only the date format, and
        // Print Date is the time passed in, formatted with the time format.
        QCOMPARE(sheet.mid(0, 8),
                 QStringList({"---Cashier Report---", "-", "NO:JB20240131183005", "Cashiers:Ann",
                              "WorkTime:Morning", "Begin Date:2024-01-31 09:15:00",
                              "End Date:2024-01-31", "Print Date:2024-01-31 18:30:05"}));
        // Net figures: 3 sold - 1 returned = 2, and 29.70 - 10.00 = 19.7. The "Money" and "Qty"
        // lines print without fixed decimals, unlike the hashFormat lines above them.
        QCOMPARE(sheet.mid(9, 11),
                 QStringList({"Sale Quantity:3.00", "Sale total:29.70", "Tax total:.00",
                              "-----------------", "Return Qiamtity:1.00", "Return total:10.00",
                              "Return Tax:.00", "------TOTAL------", "Qty  :2", "Money:19.7",
                              "Tax  :0(Include Tax or Not)"}));
        // Three sale_table rows exist at query time (sale, return and the other cashier's row),
        // and 3 is what the record stores as Sale_EnId.
        QCOMPARE(q.value().ShiftStartId, 1);
        QCOMPARE(q.value().ShiftEndId.value_or(0), 3);

        // store writes one JiaoJieban record and marks the AcrossWork row passed with EnDate set
        // to the print time.
        QVERIFY_OK(handover.store(q.value()));
        QCOMPARE(rows(t.db(), "SELECT Danhao, UserId, daoban, xiaoshouNum, xiaoshouAmt, "
                              "tuihuoNum, tuihuoAmt, ShangZhuan, Sale_StId, Sale_EnId "
                              "FROM JiaoJieban"),
                 QList<QStringList>({{"JB20240131183005", "3", "Morning", "3", "29.7", "1", "10",
                                      "1", "1", "3"}}));
        QCOMPARE(readDate(Sql::scalar(t.db(), "d", "SELECT mData FROM JiaoJieban").value()),
                 kEvening.date());
        QCOMPARE(Sql::scalar(t.db(), "m", "SELECT mMemo FROM JiaoJieban").value().toString(),
                 QStringLiteral("Print date:2024-01-31 18:30:05   Begin date:2024-01-31 "
                                "09:15:00(+Tax:.00,-Tax:.00)"));
        QCOMPARE(rows(t.db(), "SELECT ispass FROM AcrossWork"), QList<QStringList>({{"1"}}));
        QCOMPARE(readDateTime(Sql::scalar(t.db(), "e", "SELECT EnDate FROM AcrossWork").value()),
                 kEvening);

        // Once per day and work time; another work time finds no open shift.
        QCOMPARE(handover.query("3", "pw", "Morning", kEvening, dateFmt, timeFmt, already).error(),
                 Handover::alreadyPrintedText());
        QVERIFY(already);
        QCOMPARE(
            handover.query("3", "pw", "Afternoon", kEvening, dateFmt, timeFmt, already).error(),
            Handover::noShiftText());
        QVERIFY(!already);
        QCOMPARE(handover.store(q.value()).error(), Handover::printRefusedText());
        QCOMPARE(count(t.db(), "JiaoJieban"), 1);
    }

    void shiftWithoutReturns_data() { TestDatabase::addEngineRows(); }
    // The shift is opened directly, with no sales and an empty password. The date and time formats
    // are single letters because only the figure lines are compared.
    void shiftWithoutReturns()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addCashier(t, "3", "Ann", ""));
        Checkout checkout(t.db());
        QVERIFY_OK(checkout.OpenShiftRecord("3", kMorning));
        Handover handover(t.db(), t.dm().secrets.CipherKeyText);
        bool already = false;
        const auto q = handover.query("3", "", "Night", kEvening, "d", "d", already);
        QVERIFY_OK(q);
        QCOMPARE(q.value().sheet.mid(9, 7),
                 QStringList({"Sale Quantity:0.00", "Sale total:0.00", "Tax total:0.00",
                              "-----------------", "Return Qiamtity:0.00", "Return total:0.00",
                              "Return Tax:0.00"}));
        // With no sale rows there is no end id, and store writes Sale_EnId as NULL.
        QVERIFY(!q.value().ShiftEndId);
        QVERIFY_OK(handover.store(q.value()));
        QVERIFY(Sql::scalar(t.db(), "e", "SELECT Sale_EnId FROM JiaoJieban").value().isNull());
    }

    void failedHandoverStoresNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("atCommit");
        for (const QString &engine : TestDatabase::engines()) {
            // Two ways for store to fail: the commit hook reports an error, or the shift is closed
            // by someone else between query and store.
            QTest::newRow(qPrintable(engine + " commit")) << engine << true;
            QTest::newRow(qPrintable(engine + " shift closed meanwhile")) << engine << false;
        }
    }
    void failedHandoverStoresNothing()
    {
        QFETCH(QString, engine);
        QFETCH(bool, atCommit);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addCashier(t, "3", "Ann", "pw"));
        QVERIFY_OK(sellAndReturn(t));
        Handover handover(t.db(), t.dm().secrets.CipherKeyText);
        bool already = false;
        const auto q = handover.query("3", "pw", "Morning", kEvening, "d", "d", already);
        QVERIFY_OK(q);
        const auto before = rows(t.db(), "SELECT id, ispass, EnDate FROM AcrossWork");
        if (atCommit) {
            handover.commitHandover = [](Transaction &) {
                return Status::failure("disk full");
            };
        } else {
            // The record goes in first; the close finds the shift gone and takes it back out.
            QVERIFY_OK(Sql::run(t.db(), "close", "UPDATE AcrossWork SET ispass = 1"));
        }
        const Status stored = handover.store(q.value());
        QVERIFY(!stored.ok());
        if (!atCommit)
            QCOMPARE(stored.error(), Handover::shiftClosedText());
        QCOMPARE(count(t.db(), "JiaoJieban"), 0);
        // When the commit fails, the AcrossWork row keeps its id, ispass and EnDate exactly as
        // before.
        if (atCommit)
            QCOMPARE(rows(t.db(), "SELECT id, ispass, EnDate FROM AcrossWork"), before);
        // No transaction may be left open on the connection after either failure.
        QCOMPARE(Transaction::depth(t.db()), 0);
    }

    void oneOpenShiftPerCashier_data() { TestDatabase::addEngineRows(); }
    // The database holds at most one open shift per cashier. A plain second insert fails, the same
    // insert with ON CONFLICT DO NOTHING is accepted without a row, and OpenShiftRecord for a
    // cashier who already has an open shift succeeds without adding one.
    void oneOpenShiftPerCashier()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        Checkout checkout(t.db());
        QVERIFY_OK(checkout.OpenShiftRecord("3", kMorning));
        // Another counter that checked before the first one wrote finds the row at its insert.
        QVERIFY(!Sql::run(t.db(), "second",
                          "INSERT INTO AcrossWork (SaleStartId, Userid, ispass) VALUES (9, '3', 0)")
                     .ok());
        QVERIFY_OK(
            Sql::run(t.db(), "joined",
                     "INSERT INTO AcrossWork (SaleStartId, Userid, ispass) VALUES (9, '3', 0) "
                     "ON CONFLICT DO NOTHING"));
        QVERIFY_OK(checkout.OpenShiftRecord("3", kEvening));
        QVERIFY_OK(checkout.OpenShiftRecord("4", kEvening));
        QCOMPARE(rows(t.db(), "SELECT Userid, ispass FROM AcrossWork ORDER BY id"),
                 QList<QStringList>({{"3", "0"}, {"4", "0"}}));
        // Closed shifts do not count.
        QVERIFY_OK(
            Sql::run(t.db(), "close", "UPDATE AcrossWork SET ispass = 1 WHERE Userid = '3'"));
        // After cashier 3's shift is closed, a new one may open, giving three rows in all.
        QVERIFY_OK(checkout.OpenShiftRecord("3", kEvening));
        QCOMPARE(count(t.db(), "AcrossWork"), 3);
    }

    // PostgreSQL only: the first counter's shift row is inserted in a transaction that is still
    // open when a second connection on another thread opens a shift for the same cashier.
    void twoCountersOpenOneShift()
    {
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        // The first counter's shift is written but not yet committed when the second one looks.
        Transaction first(t.db());
        QVERIFY_OK(first.begun());
        QVERIFY_OK(Checkout(t.db()).OpenShiftRecord("3", kMorning));
        Status second;
        std::thread other([&] {
            {
                // A separate named connection is used because a QSqlDatabase connection is not
                // used across threads.
                QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "second counter");
                db.setHostName(TestDatabase::postgresHost());
                db.setPort(TestDatabase::postgresPort());
                db.setUserName(TestDatabase::postgresUser());
                db.setDatabaseName(t.databaseName());
                second = db.open() ? Checkout(db).OpenShiftRecord("3", kEvening)
                                   : Status::failure(db.lastError().text());
                // The inner block ends the last use of the connection handle before
                // removeDatabase, as Qt requires for removing a connection.
                Sql::forgetStatements(db);
                db.close();
            }
            QSqlDatabase::removeDatabase("second counter");
        });
        // Gives the other thread time to reach its insert, which waits on the uncommitted row,
        // before the first transaction commits.
        QTest::qWait(300);
        const Status committed = first.commit();
        other.join();
        QVERIFY_OK(committed);
        // Once the first commit lands, the second counter must succeed by joining the shift that
        // now exists, leaving exactly one open row.
        QVERIFY_OK(second);
        QCOMPARE(rows(t.db(), "SELECT Userid, ispass FROM AcrossWork"),
                 QList<QStringList>({{"3", "0"}}));
    }
};

// The tests use no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TstShift)
#include "tst_shift.moc"
