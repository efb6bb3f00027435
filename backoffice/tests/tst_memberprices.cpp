#include "backoffice/memberprices.h"
#include "backoffice/tests/catalogue.h"
#include "backoffice/tests/memberfixture.h"
#include "core/db/sql.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/xlsx/xlsxreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace memberfixture;

namespace {

const QString kAdmin = QStringLiteral("1");
const QString kClerk = QStringLiteral("2");
const QDate kToday(2024, 5, 15);

MemberPrice price(const QString &barcode, const QString &amount, const QDate &first,
                  const QDate &last)
{
    MemberPrice p;
    p.Barcode = barcode;
    p.Tprice = *Money::parse(amount);
    p.BeginDate = first;
    p.EndDate = last;
    return p;
}

QVariantList header(const QString &title)
{
    return {"Barcode", "Description", "Unit",   "Cost price", "Retail Price",
            title,     "FromDate",    "ToDate", "Remark"};
}

QVariantList priceRow(const QString &barcode, const QVariant &amount = 8.5)
{
    return {barcode, "", "", "", "", amount, QDate(2024, 5, 1), QDate(2024, 5, 31), "may"};
}

int priceCount(const QSqlDatabase &db)
{
    return value(db, "SELECT count(*) FROM CtmemberPrice").toInt();
}

} // namespace

class TstMemberPrices : public QObject
{
    Q_OBJECT

private slots:
    void saveTakesTheMode_data() { TestDatabase::addEngineRows(); }
    void saveTakesTheMode()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        MemberPrice p = price(" 690 ", "7.5", kToday, kToday);
        p.TypePrice = 1;
        auto id = MemberPrices::save(t.db(), p, 3);
        QVERIFY_OK(id);
        auto special = MemberPrices::ofMode(t.db(), 3);
        QCOMPARE(special.value().size(), 1);
        QCOMPARE(special.value().first().Barcode, QStringLiteral("690"));
        QCOMPARE(special.value().first().TypePrice, 3);
        QCOMPARE(special.value().first().BeginDate, kToday);
        QVERIFY(MemberPrices::ofMode(t.db(), 1).value().isEmpty());
        // Dates are stored as days, without a time of day.
        QCOMPARE(value(t.db(), "SELECT count(*) FROM CtmemberPrice WHERE EndDate = :d",
                       {{":d", sqlDate(kToday)}})
                     .toInt(),
                 1);
        QVERIFY(!MemberPrices::save(t.db(), price("690", "1", kToday, kToday.addDays(-1)), 1).ok());
        QVERIFY(!MemberPrices::save(t.db(), price(" ", "1", kToday, kToday), 1).ok());
    }

    void listShowsTheItem_data() { TestDatabase::addEngineRows(); }
    void listShowsTheItem()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "690", "1", "9.9") > 0);
        QVERIFY_OK(MemberPrices::save(t.db(), price("690", "7", kToday, kToday), 2));
        QVERIFY_OK(MemberPrices::save(t.db(), price("NOPE", "7", kToday, kToday), 2));
        const Statement list = MemberPrices::listStatement(2);
        auto rows = records(t.db(), list, list.page(t.db(), 0, 10));
        QVERIFY_OK(rows);
        QCOMPARE(rows.value().size(), 2);
        QCOMPARE(rows.value().at(0).value("ProductName").toString(), QStringLiteral("Item 690"));
        QCOMPARE(Money::fromVariant(rows.value().at(0).value("SalePrice")).toShortest(),
                 QStringLiteral("9.9"));
        QVERIFY(rows.value().at(1).isNull("ProductName"));
        QCOMPARE(MemberPrices::priceTitle(2), QStringLiteral("APrice"));
    }

    void overlapsAreFound_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("found");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " inside")
                << engine << QDate(2024, 5, 10) << QDate(2024, 5, 12) << 1 << 1;
            QTest::newRow(e + " on the last day")
                << engine << QDate(2024, 5, 20) << QDate(2024, 6, 2) << 1 << 1;
            QTest::newRow(e + " the day after")
                << engine << QDate(2024, 5, 21) << QDate(2024, 6, 2) << 1 << 0;
            QTest::newRow(e + " other kind")
                << engine << QDate(2024, 5, 10) << QDate(2024, 5, 12) << 2 << 0;
        }
    }
    void overlapsAreFound()
    {
        QFETCH(QString, engine);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, mode);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        auto stored =
            MemberPrices::save(t.db(), price("690", "7", QDate(2024, 5, 1), QDate(2024, 5, 20)), 1);
        QVERIFY_OK(stored);
        const MemberPrice fresh = price("690", "6", first, last);
        auto others = MemberPrices::overlapping(t.db(), fresh, mode);
        QVERIFY_OK(others);
        QTEST(int(others.value().size()), "found");
        // A stored row never overlaps itself.
        MemberPrice self = MemberPrices::ofMode(t.db(), 1).value().first();
        QVERIFY(MemberPrices::overlapping(t.db(), self, 1).value().isEmpty());
        if (!others.value().isEmpty())
            QVERIFY(MemberPrices::overlapQuestion(fresh, others.value()).contains("690"));
    }

    void purgeExpiredInAllModes_data() { TestDatabase::addEngineRows(); }
    void purgeExpiredInAllModes()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        for (int mode = 1; mode <= 3; ++mode) {
            for (int offset : {-1, 0, 1})
                QVERIFY_OK(MemberPrices::save(
                    t.db(), price("690", "7", kToday.addDays(-30), kToday.addDays(offset)), mode));
        }
        auto purged = MemberPrices::purgeExpired(t.db(), kToday);
        QVERIFY_OK(purged);
        QCOMPARE(purged.value(), 3);
        QCOMPARE(value(t.db(), "SELECT count(*) FROM CtmemberPrice WHERE EndDate < :d",
                       {{":d", sqlDate(kToday)}})
                     .toInt(),
                 0);
        QCOMPARE(priceCount(t.db()), 6);
    }

    void importRowsOfTheMode_data() { TestDatabase::addEngineRows(); }
    void importRowsOfTheMode()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir dir;
        const QString file = dir.filePath("prices.xlsx");
        QVERIFY(writeWorkbook(
            file, {header(" SPrice "), priceRow(" 690 "), priceRow(""), priceRow("691", "4.25")}));
        QCOMPARE(MemberPrices::importWorkbook(t.db(), kAdmin, file, 1).error(),
                 MemberPrices::badHeaderText());
        QCOMPARE(MemberPrices::importWorkbook(t.db(), kAdmin, file, 1).kind(), ErrorKind::Refused);
        QCOMPARE(MemberPrices::importWorkbook(t.db(), kClerk, file, 3).error(),
                 QStringLiteral("Permission denied!"));
        QCOMPARE(MemberPrices::importWorkbook(t.db(), kClerk, file, 3).kind(), ErrorKind::Refused);
        auto count = MemberPrices::importWorkbook(t.db(), kAdmin, file, 3);
        QVERIFY_OK(count);
        QCOMPARE(MemberPrices::importedText(count.value()),
                 QStringLiteral("Import Ok! Count:  3. Added 2, skipped 1."));
        const auto rows = MemberPrices::ofMode(t.db(), 3).value();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).Barcode, QStringLiteral("690"));
        QCOMPARE(rows.at(0).BeginDate, QDate(2024, 5, 1));
        QCOMPARE(rows.at(0).EndDate, QDate(2024, 5, 31));
        QCOMPARE(rows.at(1).Tprice.toShortest(), QStringLiteral("4.25"));
        QCOMPARE(rows.at(1).Ctmemo, QStringLiteral("may"));

        const QString imported = dir.filePath("Imported-prices.xlsx");
        QVERIFY(!QFile::exists(file));
        QCOMPARE(XlsxReader::readSheet(imported).value().cell(0, 25), QStringLiteral("A123456"));
        QCOMPARE(MemberPrices::importWorkbook(t.db(), kAdmin, imported, 3).error(),
                 MemberPrices::usedBeforeText());
        QCOMPARE(MemberPrices::importWorkbook(t.db(), kAdmin, imported, 3).kind(),
                 ErrorKind::Refused);
    }

    void importWithOneBadRowAddsNothing_data() { TestDatabase::addEngineRows(); }
    void importWithOneBadRowAddsNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir dir;
        const QString file = dir.filePath("prices.xlsx");
        QVERIFY(writeWorkbook(file, {header("MPrice"), priceRow("690"), priceRow("691", "cheap")}));
        auto count = MemberPrices::importWorkbook(t.db(), kAdmin, file, 1);
        QVERIFY(!count.ok());
        QVERIFY2(count.error().startsWith("Row 3: "), qPrintable(count.error()));
        QCOMPARE(priceCount(t.db()), 0);
        QVERIFY(XlsxReader::readSheet(file).value().cell(0, 25).isEmpty());
    }

    // A price below 0, typed or imported, is refused with its reason; 0 is a price.
    void negativePriceIsRefused_data() { TestDatabase::addEngineRows(); }
    void negativePriceIsRefused()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        MemberPrice typed = price("690", "-5", kToday, kToday);
        typed.TypePrice = 1;
        auto saved = MemberPrices::save(t.db(), typed, 1);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.error(), QStringLiteral("The price must not be below 0."));
        QCOMPARE(priceCount(t.db()), 0);
        QVERIFY_OK(MemberPrices::save(t.db(), price("690", "0", kToday, kToday), 3));

        QTemporaryDir dir;
        const QString file = dir.filePath("prices.xlsx");
        QVERIFY(writeWorkbook(file, {header("MPrice"), priceRow("691"), priceRow("692", -5)}));
        auto count = MemberPrices::importWorkbook(t.db(), kAdmin, file, 1);
        QVERIFY(!count.ok());
        QCOMPARE(count.error(), QStringLiteral("Row 3: The price must not be below 0."));
        QCOMPARE(priceCount(t.db()), 1);
    }

    // A blank new row and an overlap the user will not have are dropped as cancelled, so the
    // grid says nothing; the overlap keeps the row in editing, the blank row leaves it.
    void editorDropsAreCancelled()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(MemberPrices::save(t.db(), price("690", "5", kToday, kToday), 1));
        MemberPriceEditor editor(t.db(), 1);
        int asked = 0;
        editor.setOverlapConfirm([&asked](const MemberPrice &, const QList<MemberPrice> &) {
            ++asked;
            return false;
        });
        QVERIFY_OK(editor.insert());
        auto blank = editor.post();
        QVERIFY(!blank.ok());
        QCOMPARE(blank.kind(), ErrorKind::Cancelled);
        QVERIFY(!blank.error().isEmpty());
        QVERIFY(!editor.isEditing());

        QVERIFY_OK(editor.insert(MemberPriceEditor::valuesOf(price("690", "4", kToday, kToday))));
        auto declined = editor.post();
        QVERIFY(!declined.ok());
        QCOMPARE(declined.kind(), ErrorKind::Cancelled);
        QCOMPARE(asked, 1);
        QVERIFY(editor.isEditing());
        QCOMPARE(priceCount(t.db()), 1);
    }
};

QTEST_GUILESS_MAIN(TstMemberPrices)
#include "tst_memberprices.moc"
