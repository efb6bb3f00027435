#include "backoffice/members.h"
#include "backoffice/tests/memberfixture.h"
#include "core/db/sql.h"
#include "core/tests/support/testdb.h"
#include "core/xlsx/xlsxreader.h"

#include "core/db/connectionsettings.h"
#include "core/db/transaction.h"
#include "core/tests/support/verify.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace memberfixture;

namespace {

const QString kAdmin = QStringLiteral("1");
const QString kClerk = QStringLiteral("2"); // no rights at all

const QVariantList kHeader{"MemberNo.", "MemberName", "Sex",    "Birthday", "HomeAddr",
                           "Tel",       "Level",      "Active", "Comments"};

QVariantList memberRow(const QString &card, const QVariant &level = 3)
{
    return {card, "Ann", "Woman", QDate(1990, 4, 2), "High St", "555", level, "True", "memo"};
}

Member complete(const QString &card)
{
    Member m;
    m.CtMemberNO = card;
    m.CtName = QStringLiteral("Bea");
    m.CtSex = QStringLiteral("Woman");
    m.CtAge = QDate(1985, 6, 1);
    m.CtHomeAddr = QStringLiteral("Low St");
    m.CtLevel = 3;
    return m;
}

int memberCount(const QSqlDatabase &db)
{
    return value(db, "SELECT count(*) FROM CtMember").toInt();
}

int levelOf(const QSqlDatabase &db, const QString &card)
{
    return value(db, "SELECT CtLevel FROM CtMember WHERE CtMemberNO = :c", {{":c", card}}).toInt();
}

bool setThresholds(const QSqlDatabase &db, double t1, double t2)
{
    return Sql::run(db, "thresholds",
                    "UPDATE CtMemberRule SET CtUpdateLevel = CASE CtNO WHEN 1 THEN :t1 WHEN 2 "
                    "THEN :t2 ELSE CtUpdateLevel END",
                    {{":t1", t1}, {":t2", t2}})
        .ok();
}

} // namespace

class TstMembers : public QObject
{
    Q_OBJECT

private slots:
    void cardCheck_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("expected");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " trimmed") << engine << "  N7 " << false << "N7";
            QTest::newRow(e + " blanks") << engine << "   " << false << Members::emptyCardText();
            QTest::newRow(e + " other's") << engine << " M1" << false << Members::cardUsedText();
            QTest::newRow(e + " own unchanged") << engine << "M1 " << true << "M1";
        }
    }
    void cardCheck()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(bool, own);
        QFETCH(QString, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const qlonglong m1 = addMember(t.db(), "M1");
        auto card = Members::checkCard(t.db(), typed, own ? std::optional(m1) : std::nullopt);
        QCOMPARE(card.ok() ? card.value() : card.error(), expected);
    }

    void saveChecksTheCardOnEveryPath_data() { TestDatabase::addEngineRows(); }
    void saveChecksTheCardOnEveryPath()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        addMember(t.db(), "M1");
        auto dup = Members::save(t.db(), complete(" M1 "));
        QCOMPARE(dup.error(), Members::cardUsedText());
        QCOMPARE(dup.kind(), ErrorKind::Refused);
        QCOMPARE(Members::save(t.db(), complete("  ")).error(), Members::emptyCardText());
        Member missing = complete("M2");
        missing.CtHomeAddr.clear();
        QCOMPARE(Members::save(t.db(), missing).error(), Members::incompleteText());
        // No level, or one that is none of the three: refused, as the card number is.
        for (const std::optional<int> level :
             {std::optional<int>(), std::optional<int>(0), std::optional<int>(4)}) {
            Member levelless = complete("M2");
            levelless.CtLevel = level;
            QCOMPARE(Members::save(t.db(), levelless).error(), Members::noLevelText());
        }

        auto id = Members::save(t.db(), complete(" M2 "));
        QVERIFY_OK(id);
        auto stored = Members::byId(t.db(), id.value());
        QCOMPARE(stored.value().CtMemberNO, QStringLiteral("M2"));
        QCOMPARE(Members::byId(t.db(), id.value() + 100).kind(), ErrorKind::NotFound);
        QVERIFY(stored.value().CtActivate);
        QCOMPARE(stored.value().CtAge, QDate(1985, 6, 1));
        // Saving a member again with its own number is no clash.
        Member again = stored.value();
        again.CtName = QStringLiteral("Cleo");
        QVERIFY_OK(Members::save(t.db(), again));
        again.CtMemberNO = QStringLiteral("M1");
        QCOMPARE(Members::save(t.db(), again).error(), Members::cardUsedText());
        QCOMPARE(memberCount(t.db()), 2);
        // A member without a birthday is stored without one, never with the day of entry.
        Member unknownBirthday = complete("M3");
        unknownBirthday.CtAge = QDate();
        auto withoutBirthday = Members::save(t.db(), unknownBirthday);
        QVERIFY2(withoutBirthday.ok(), qPrintable(withoutBirthday.error()));
        QVERIFY(Members::byId(t.db(), withoutBirthday.value()).value().CtAge.isNull());
        QCOMPARE(
            Sql::scalar(t.db(), "no_birthday",
                        "SELECT count(*) FROM CtMember WHERE CtMemberNO = 'M3' AND CtAge IS NULL")
                .valueOr(QVariant(-1))
                .toInt(),
            1);
    }

    void cardNumbersAreUnique_data() { TestDatabase::addEngineRows(); }
    void cardNumbersAreUnique()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        addMember(t.db(), "M1");
        QVERIFY(!Sql::run(t.db(), "dup", "INSERT INTO CtMember (CtMemberNO) VALUES ('M1')").ok());
    }

    // Two tills save a member with one card number at the same moment: the one that loses the
    // race is told the check's own "Barcode be used!", not the database's words.
    void cardRaceLoserIsToldTheCardIsUsed()
    {
        TestDatabase t("postgres");
        REQUIRE_DB(t);
        const ConnectionSettings settings = ConnectionSettings::of(t.db());
        Result<qlonglong> lost = fail(QStringLiteral("The loser's save did not run."));
        {
            QSqlDatabase winner = QSqlDatabase::cloneDatabase(t.db(), "winner");
            QVERIFY(winner.open());
            {
                // The winner's row is written, not committed: it holds the card's unique key.
                Transaction transaction(winner);
                QVERIFY_OK(transaction.begun());
                QVERIFY_OK(Sql::run(winner, "winner",
                                    "INSERT INTO CtMember (CtMemberNO, CtName) "
                                    "VALUES ('M7', 'Winner')"));
                // The loser's check finds no M7 yet; its insert waits for the winner's key.
                std::unique_ptr<QThread> loser(QThread::create([&settings, &lost] {
                    (void)settings.with("loser", [&lost](const QSqlDatabase &db) {
                        lost = Members::save(db, complete("M7"));
                        return Status();
                    });
                }));
                loser->start();
                QTRY_COMPARE_WITH_TIMEOUT(
                    value(t.db(), "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                  "current_database() AND wait_event_type = 'Lock'")
                        .toInt(),
                    1, 20000);
                QVERIFY_OK(transaction.commit());
                QVERIFY(loser->wait(20000));
            }
            Sql::forgetStatements(winner);
            winner.close();
        }
        QSqlDatabase::removeDatabase("winner");
        QVERIFY(!lost.ok());
        QCOMPARE(lost.error(), Members::cardUsedText());
        QCOMPARE(lost.kind(), ErrorKind::Refused);
        QCOMPARE(value(t.db(), "SELECT count(*) FROM CtMember WHERE CtMemberNO = 'M7'").toInt(), 1);
    }

    void giftsFollowAChangedCard_data() { TestDatabase::addEngineRows(); }
    void giftsFollowAChangedCard()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        auto id = Members::save(t.db(), complete("OLD"));
        QVERIFY_OK(id);
        QVERIFY_OK(Sql::run(t.db(), "gift",
                            "INSERT INTO JifenZengsong (MemberNo, jiFenShu) VALUES ('OLD', 40)"));
        Member m = Members::byId(t.db(), id.value()).value();
        m.CtMemberNO = QStringLiteral("NEW");
        QVERIFY_OK(Members::save(t.db(), m));
        QCOMPARE(value(t.db(), "SELECT count(*) FROM JifenZengsong WHERE MemberNo = 'NEW'").toInt(),
                 1);
        QCOMPARE(value(t.db(), "SELECT count(*) FROM JifenZengsong WHERE MemberNo = 'OLD'").toInt(),
                 0);
    }

    void raiseLevels_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("t2");
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<double>>("sales");
        QTest::addColumn<int>("expected");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " 3 to 2 to 1")
                << engine << 2000.0 << 1000.0 << 3 << QList<double>{1500, 600} << 1;
            QTest::newRow(e + " 3 to 2")
                << engine << 2000.0 << 1000.0 << 3 << QList<double>{1500} << 2;
            QTest::newRow(e + " equal stays")
                << engine << 2000.0 << 1000.0 << 3 << QList<double>{1000} << 3;
            QTest::newRow(e + " 1000.4 over 1000")
                << engine << 2000.0 << 1000.0 << 3 << QList<double>{1000.4} << 2;
            QTest::newRow(e + " half to even down")
                << engine << 2000.0 << 1000.5 << 3 << QList<double>{1000.4} << 2;
            QTest::newRow(e + " half to even up")
                << engine << 2000.0 << 1001.5 << 3 << QList<double>{1001.9} << 3;
            QTest::newRow(e + " never lowered")
                << engine << 2000.0 << 1000.0 << 1 << QList<double>{300, -500} << 1;
            QTest::newRow(e + " over T1 not T2")
                << engine << 500.0 << 1000.0 << 3 << QList<double>{800} << 3;
            QTest::newRow(e + " 2 to 1")
                << engine << 2000.0 << 1000.0 << 2 << QList<double>{2000.01} << 1;
        }
    }
    void raiseLevels()
    {
        QFETCH(QString, engine);
        QFETCH(double, t1);
        QFETCH(double, t2);
        QFETCH(int, level);
        QFETCH(QList<double>, sales);
        QFETCH(int, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(setThresholds(t.db(), t1, t2));
        const qlonglong id = addMember(t.db(), "M1", level);
        addMember(t.db(), "QUIET", 3);
        for (double amount : sales)
            QVERIFY(addSale(t.db(), id, amount));
        // The clerk's opening of the list changes nothing and says nothing.
        auto silent = Members::raiseLevels(t.db(), kClerk);
        QVERIFY_OK(silent);
        QCOMPARE(silent.value(), 0);
        QCOMPARE(levelOf(t.db(), "M1"), level);

        auto raised = Members::raiseLevels(t.db(), kAdmin);
        QVERIFY_OK(raised);
        QCOMPARE(levelOf(t.db(), "M1"), expected);
        QCOMPARE(levelOf(t.db(), "QUIET"), 3);
    }

    void saveRules_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("thresholds");
        QTest::addColumn<QStringList>("discounts");
        QTest::addColumn<bool>("saved");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " good") << engine << QStringList{"2000", "1000", "0"}
                                       << QStringList{"0.8", "0.9", "1"} << true;
            QTest::newRow(e + " last discount bad") << engine << QStringList{"2000", "1000", "0"}
                                                    << QStringList{"0.8", "0.9", "1.5"} << false;
            QTest::newRow(e + " last threshold bad") << engine << QStringList{"2000", "1000", "x"}
                                                     << QStringList{"0.8", "0.9", "1"} << false;
        }
    }
    void saveRules()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, thresholds);
        QFETCH(QStringList, discounts);
        QFETCH(bool, saved);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QCOMPARE(MemberLevels::saveRules(t.db(), thresholds, discounts).ok(), saved);
        auto rules = MemberLevels::rules(t.db());
        QCOMPARE(rules.value().size(), 3);
        // A refused save leaves even the good first level unwritten.
        QCOMPARE(rules.value().at(0).CtUpdateLevel.toShortest(), saved ? "2000" : "0");
        QCOMPARE(rules.value().at(0).Ctzhekou.toShortest(), saved ? "0.8" : "1");
    }

    void discountBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("example");
        QTest::newRow("fine") << "0.85"
                              << "0.85" << false;
        QTest::newRow("over one") << "1.5"
                                  << "1" << true;
        QTest::newRow("cleared") << ""
                                 << "1" << false;
    }
    void discountBox()
    {
        QFETCH(QString, typed);
        bool example = false;
        QTEST(MemberLevels::checkedDiscount(typed, &example), "shown");
        QTEST(example, "example");
    }

    void importAddsCheckedRows_data() { TestDatabase::addEngineRows(); }
    void importAddsCheckedRows()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        addMember(t.db(), "E1");
        addMember(t.db(), "E2");
        QTemporaryDir dir;
        const QString file = dir.filePath("members.xlsx");
        Cells rows{kHeader};
        for (const char *card : {"N1", " N2 ", "", "E1", "N3", "  ", "E2", "N4", "", "N5"})
            rows << memberRow(card);
        rows[1][6] = 1;
        QVERIFY(writeWorkbook(file, rows));

        QCOMPARE(Members::importWorkbook(t.db(), kClerk, file).error(),
                 QStringLiteral("Permission denied!"));
        auto count = Members::importWorkbook(t.db(), kAdmin, file);
        QVERIFY_OK(count);
        QCOMPARE(count.value().read, 10);
        QCOMPARE(count.value().added, 5);
        QCOMPARE(count.value().skipped, 5);
        QVERIFY(count.value().renamed);
        QCOMPARE(Members::importedText(count.value()),
                 QStringLiteral("Import is ok, Count: 10. Added 5, skipped 5."));
        QCOMPARE(memberCount(t.db()), 7);
        QCOMPARE(levelOf(t.db(), "N1"), 1);
        QCOMPARE(levelOf(t.db(), "N2"), 3);
        QCOMPARE(readDate(value(t.db(), "SELECT CtAge FROM CtMember WHERE CtMemberNO = 'N2'")),
                 QDate(1990, 4, 2));
        QCOMPARE(value(t.db(), "SELECT CtActivate FROM CtMember WHERE CtMemberNO = 'N3'").toInt(),
                 1);

        // The workbook now carries the marker and its new name; a second import refuses it.
        QVERIFY(!QFile::exists(file));
        const QString imported = dir.filePath("Imported-members.xlsx");
        auto sheet = XlsxReader::readSheet(imported);
        QVERIFY_OK(sheet);
        QCOMPARE(sheet.value().cell(0, 25), QStringLiteral("A123456"));
        QCOMPARE(sheet.value().cell(0, 8), QStringLiteral("Comments"));
        QCOMPARE(sheet.value().cell(10, 0), QStringLiteral("N5"));
        QVERIFY(QFile::rename(imported, file));
        QCOMPARE(Members::importWorkbook(t.db(), kAdmin, file).error(), Members::usedBeforeText());
        QCOMPARE(Members::importWorkbook(t.db(), kAdmin, file).kind(), ErrorKind::Refused);
        QCOMPARE(memberCount(t.db()), 7);
    }

    void importWithOneBadRowAddsNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<QVariant>("birthday");
        QTest::addColumn<QString>("error");
        const QVariant born(QDate(1990, 1, 1));
        const QString noLevel =
            QStringLiteral("Row 4: Level is empty; a member needs a level of 1, 2 or 3.");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " level 4")
                << engine << QVariant(4) << born << "Row 4: the level 4 is not 1, 2 or 3.";
            QTest::newRow(e + " level 0")
                << engine << QVariant(0) << born << "Row 4: the level 0 is not 1, 2 or 3.";
            QTest::newRow(e + " level 2.5")
                << engine << QVariant(2.5) << born << "Row 4: the level 2.5 is not 1, 2 or 3.";
            QTest::newRow(e + " level text")
                << engine << QVariant("gold") << born << "Row 4: the level gold is not 1, 2 or 3.";
            // A member without a level cannot be saved in the editor either.
            QTest::newRow(e + " no level") << engine << QVariant() << born << noLevel;
            QTest::newRow(e + " level blanks") << engine << QVariant("  ") << born << noLevel;
            QTest::newRow(e + " no date") << engine << QVariant(1) << QVariant("31 Febtober")
                                          << "Row 4: the birthday 31 Febtober is no date.";
        }
    }
    void importWithOneBadRowAddsNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QVariant, level);
        QFETCH(QVariant, birthday);
        QFETCH(QString, error);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir dir;
        const QString file = dir.filePath("members.xlsx");
        QVariantList bad = memberRow("N3", level);
        bad[3] = birthday;
        QVERIFY(writeWorkbook(file, {kHeader, memberRow("N1"), memberRow("N2"), bad}));
        auto count = Members::importWorkbook(t.db(), kAdmin, file);
        QVERIFY(!count.ok());
        QCOMPARE(count.error(), error);
        QCOMPARE(memberCount(t.db()), 0);
        QVERIFY(QFile::exists(file));
        QVERIFY(XlsxReader::readSheet(file).value().cell(0, 25).isEmpty());
    }

    void importChecksTheHeader_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("accepted");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " A other") << engine << 0 << "Card" << false;
            QTest::newRow(e + " A blanks") << engine << 0 << " MemberNo. " << true;
            QTest::newRow(e + " B blanks") << engine << 1 << "MemberName " << false;
            QTest::newRow(e + " I other") << engine << 8 << "Memo" << false;
            QTest::newRow(e + " G blanks") << engine << 6 << " Level" << true;
        }
    }
    void importChecksTheHeader()
    {
        QFETCH(QString, engine);
        QFETCH(int, column);
        QFETCH(QString, title);
        QFETCH(bool, accepted);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir dir;
        const QString file = dir.filePath("members.xlsx");
        QVariantList header = kHeader;
        header[column] = title;
        QVERIFY(writeWorkbook(file, {header, memberRow("N1")}));
        auto count = Members::importWorkbook(t.db(), kAdmin, file);
        QCOMPARE(count.ok(), accepted);
        if (!accepted) {
            QCOMPARE(count.error(), Members::badHeaderText());
            QCOMPARE(count.kind(), ErrorKind::Refused);
        }
        QCOMPARE(memberCount(t.db()), accepted ? 1 : 0);
    }

    void importStopsWhenTheCardsCannotBeRead_data() { TestDatabase::addEngineRows(); }
    void importStopsWhenTheCardsCannotBeRead()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir dir;
        const QString file = dir.filePath("members.xlsx");
        QVERIFY(writeWorkbook(file, {kHeader, memberRow("N1")}));
        QVERIFY_OK(Sql::run(t.db(), "gone", "ALTER TABLE CtMember RENAME TO CtMemberGone"));
        auto count = Members::importWorkbook(t.db(), kAdmin, file);
        QVERIFY(!count.ok());
        QVERIFY(!count.error().isEmpty());
        QVERIFY(QFile::exists(file));
        QVERIFY(XlsxReader::readSheet(file).value().cell(0, 25).isEmpty());
    }

    // A cancel while the rows are read or stored, or a workbook whose marked copy cannot be made
    // (the folder of the copies' notes taken by a file, as a read-only program folder refuses
    // it), stores nothing and leaves the workbook as it was; the copy's failure is the one
    // reported.
    void importStoresNothingWhenCancelledOrUnmarked_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("cancel"); // "", "reading" or "storing"
        QTest::addColumn<bool>("unmarkable");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " cancelled reading") << engine << "reading" << false;
            QTest::newRow(e + " cancelled storing") << engine << "storing" << false;
            QTest::newRow(e + " unmarkable") << engine << "" << true;
            QTest::newRow(e + " unmarkable and cancelled") << engine << "storing" << true;
        }
    }
    void importStoresNothingWhenCancelledOrUnmarked()
    {
        QFETCH(QString, engine);
        QFETCH(QString, cancel);
        QFETCH(bool, unmarkable);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QTemporaryDir dir;
        const QString file = dir.filePath("members.xlsx");
        Cells rows{kHeader};
        for (int i = 1; i <= 1200; ++i)
            rows << memberRow(QStringLiteral("N%1").arg(i));
        QVERIFY(writeWorkbook(file, rows));
        QFile notes(t.folder() + QStringLiteral(".scratch-copies"));
        if (unmarkable)
            QVERIFY(notes.open(QIODevice::WriteOnly));
        bool storing = false;
        auto count = Members::importWorkbook(t.db(), kAdmin, file, [&](qlonglong, qlonglong total) {
            storing = total >= 0;
            return cancel.isEmpty() || (cancel == QLatin1String("storing")) != storing;
        });
        QVERIFY(!count.ok());
        QCOMPARE(count.error(), unmarkable
                                    ? QStringLiteral("The workbook %1 cannot be written.").arg(file)
                                    : WorkbookImport::cancelledText());
        if (!cancel.isEmpty())
            QCOMPARE(storing, cancel == QLatin1String("storing"));
        QCOMPARE(memberCount(t.db()), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"members.xlsx"});
        QVERIFY(XlsxReader::readSheet(file).value().cell(0, 25).isEmpty());
        // Nothing is left half done: the same workbook imports whole afterwards.
        if (unmarkable)
            QVERIFY(notes.remove());
        auto again = Members::importWorkbook(t.db(), kAdmin, file);
        QVERIFY_OK(again);
        QCOMPARE(again.value().added, 1200);
    }

    // Cards are looked up a few hundred rows at a time: a card in use or met before is skipped in
    // every stretch of the sheet, its cells unchecked, and the first bad row of the others is
    // reported before the progress goes on past it.
    void importSkipsUsedCardsAcrossTheSheet_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("badRow"); // 0: none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qlonglong>>("progress");
        const QList<qlonglong> all{500, 1000};
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " all good") << engine << 0 << QString() << all;
            QTest::newRow(e + " bad in the third stretch")
                << engine << 1150 << "Row 1151: " << QList<qlonglong>{500, 1000};
            QTest::newRow(e + " bad in the first stretch")
                << engine << 20 << "Row 21: " << QList<qlonglong>{};
            QTest::newRow(e + " bad at a progress step")
                << engine << 500 << "Row 501: " << QList<qlonglong>{500};
        }
    }
    void importSkipsUsedCardsAcrossTheSheet()
    {
        QFETCH(QString, engine);
        QFETCH(int, badRow);
        QFETCH(QString, error);
        QFETCH(QList<qlonglong>, progress);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        for (const char *card : {"N3", "N700", "N1100"})
            addMember(t.db(), card);
        QTemporaryDir dir;
        const QString file = dir.filePath("members.xlsx");
        Cells rows{kHeader};
        for (int i = 1; i <= 1200; ++i)
            rows << memberRow(QStringLiteral("N%1").arg(i));
        // Bad cells in rows that are skipped are never read.
        rows[700][6] = 9;
        rows[1100][3] = "31 Febtober";
        rows << memberRow("N5", "gold") << memberRow(" N900 ", 7);
        if (badRow > 0)
            rows[badRow][6] = 4;
        QVERIFY(writeWorkbook(file, rows));
        QList<qlonglong> calls;
        auto count =
            Members::importWorkbook(t.db(), kAdmin, file, [&](qlonglong done, qlonglong total) {
                if (total < 0)
                    calls << done;
                return true;
            });
        if (badRow > 0) {
            QVERIFY(!count.ok());
            QVERIFY2(count.error().startsWith(error), qPrintable(count.error()));
            QCOMPARE(calls, progress);
            QCOMPARE(memberCount(t.db()), 3);
            return;
        }
        QVERIFY_OK(count);
        QCOMPARE(calls, progress);
        QCOMPARE(count.value().read, 1202);
        QCOMPARE(count.value().added, 1197);
        QCOMPARE(count.value().skipped, 5);
        QCOMPARE(memberCount(t.db()), 1200);
        QCOMPARE(levelOf(t.db(), "N900"), 3);
    }

    void importWhenTheNewNameIsTaken()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QTemporaryDir dir;
        const QString file = dir.filePath("members.xlsx");
        QVERIFY(writeWorkbook(file, {kHeader, memberRow("N1")}));
        QFile taken(dir.filePath("Imported-members.xlsx"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        auto count = Members::importWorkbook(t.db(), kAdmin, file);
        QVERIFY_OK(count);
        QVERIFY(!count.value().renamed);
        QCOMPARE(XlsxReader::readSheet(file).value().cell(0, 25), QStringLiteral("A123456"));
    }

    void levelNames()
    {
        QCOMPARE(Members::levelName(1), QStringLiteral("Gold member"));
        QCOMPARE(Members::levelName(3), QStringLiteral("Public member"));
        QCOMPARE(Members::levelName(4), QString());
        QCOMPARE(Members::levelName(QVariant()), QString());
        QCOMPARE(Members::sexFromKey("2"), QStringLiteral("Woman"));
    }
};

QTEST_GUILESS_MAIN(TstMembers)
#include "tst_members.moc"
