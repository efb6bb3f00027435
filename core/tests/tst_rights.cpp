/*
 * Tests user rights against a test database for each engine. It covers the yes/no checks
 * CheckRight and AllowedOrSay, the code table AllRightCodes and the Right names, and NewAccess,
 * which gives a user one Access row per code. It also covers AccessRights and its editor window
 * TForm_Access. The helpers add workers, count Access rows and make the database refuse chosen
 * writes, which shows that NewAccess and setAllControl write all or nothing. User "1" is treated
 * as the administrator: it passes with no Access rows.
 */
#include "core/db/sql.h"
#include "core/rights.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/columns.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/rightcheck.h"
#include "core/ui/tform_access.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

// Inserts a worker_table row with an empty password and memo, with the cashier flag stored as 1 or
// 0. It returns the statement's status for QVERIFY_OK.
Status addWorker(const TestDatabase &t, const QString &no, const QString &name, bool cashier)
{
    return Status::from(
        Sql::run(t.db(), "test worker",
                 QStringLiteral("INSERT INTO worker_table (workername, UserName, "
                                "password, Shuoyinyuan, Memo) VALUES (:no, :name, '', "
                                ":cashier, '')"),
                 {{":no", no}, {":name", name}, {":cashier", cashier ? 1 : 0}}));
}

// Runs a one-value query and returns it as an int. On failure it logs a warning and returns -1,
// which no count can equal, so a broken query fails the comparison instead of passing as 0.
int count(const TestDatabase &t, const QString &statement, const SqlValues &values = {})
{
    auto value = Sql::scalar(t.db(), "test count", statement, values);
    if (!value) {
        qWarning("%s", qPrintable(value.error()));
        return -1;
    }
    return value.value().toInt();
}

// Number of Access rows held by the user, whatever their flags.
int rowsOf(const TestDatabase &t, const QString &user)
{
    return count(t, QStringLiteral("SELECT COUNT(*) FROM Access WHERE WorkeName = :u"),
                 {{":u", user}});
}

// Number of the user's rows with control = 1, that is, ticks already written to the database.
int ticked(const TestDatabase &t, const QString &user)
{
    return count(t,
                 QStringLiteral("SELECT COUNT(*) FROM Access WHERE WorkeName = :u AND "
                                "control = 1"),
                 {{":u", user}});
}

// The control value of the user's row for one code, read through count().
int controlOf(const TestDatabase &t, const QString &user, int code)
{
    return count(t,
                 QStringLiteral("SELECT control FROM Access WHERE WorkeName = :u AND "
                                "AccessCode = :c"),
                 {{":u", user}, {":c", code}});
}

// AccessCode of each row in the order the rights object holds them, for comparing with expected
// lists.
QList<int> codesOf(const AccessRights &rights)
{
    QList<int> codes;
    for (const AccessRow &row : rights.rows())
        codes << row.AccessCode;
    return codes;
}

// Makes the database refuse to write an Access row matching condition, whose column names carry
// the "%1" prefix (NEW. in a SQLite trigger, nothing in a PostgreSQL check).
Status forbid(const TestDatabase &t, const QString &condition)
{
    QStringList statements;
    // SQLite gets one BEFORE trigger for INSERT and one for UPDATE. Each aborts the statement with
    // 'forbidden' when the condition holds for the new row.
    if (t.engine() == QLatin1String("sqlite")) {
        const QString when = condition.arg(QStringLiteral("NEW."));
        for (const char *event : {"INSERT", "UPDATE"})
            statements << QStringLiteral("CREATE TRIGGER forbid_%1 BEFORE %1 ON Access WHEN %2 "
                                         "BEGIN SELECT RAISE(ABORT, 'forbidden'); END")
                              .arg(QLatin1String(event), when);
    } else {
        // Other engines get a CHECK constraint on the negated condition, with the "%1" prefix
        // filled with nothing.
        statements << QStringLiteral("ALTER TABLE Access ADD CONSTRAINT forbidden CHECK (NOT (%1))")
                          .arg(condition.arg(QString()));
    }
    for (const QString &statement : statements) {
        // Stops at the first statement the database refuses and returns its failure, so the
        // caller's QVERIFY_OK shows the engine's error.
        if (auto made = Sql::run(t.db(), "test forbid", statement); !made.ok())
            return fail(made);
    }
    return {};
}

} // namespace

// Each slot builds its own TestDatabase, so no rows or triggers carry over from one row or slot to
// the next.
class TstRights : public QObject
{
    Q_OBJECT

private slots:
    // The one check every window asks: one box at most, and only the error when the query fails.
    void allowedOrSay_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("breakQuery");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message"); // "" none
        // User 1 is allowed with no Access rows and no message. User 2 is allowed only with a
        // grant for code 203.
        QTest::newRow("administrator") << "1" << false << false << true << "";
        QTest::newRow("granted") << "2" << true << false << true << "";
        QTest::newRow("refused") << "2" << false << false << false << "Permission denied!";
        // Dropping Access makes the check's query fail. The one message shown is the database
        // error, and access is refused.
        QTest::newRow("query fails")
            << "2" << true << true << false << "The database refused the rights check";
    }
    // ScriptedUi records the messages that would be shown. Exactly one is expected whenever a
    // message is given, and only its start is compared, since the rest comes from the engine.
    void allowedOrSay()
    {
        QFETCH(QString, user);
        QFETCH(bool, granted);
        QFETCH(bool, breakQuery);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        if (granted)
            QVERIFY_OK(grant(t.db(), QStringLiteral("2"), 203));
        if (breakQuery)
            QVERIFY_OK(Sql::run(t.db(), "drop", "DROP TABLE Access"));
        ScriptedUi ui;
        QCOMPARE(AllowedOrSay(ui, t.db(), user, 203), allowed);
        QCOMPARE(ui.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(ui.lastMessage().startsWith(message), qPrintable(ui.lastMessage()));
    }

    // For each engine, rows cover the administrator, a missing row, each of four flags against
    // each of four modes, and some edge cases. Only a flag asked with its own mode letter allows
    // access.
    void checkRight_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("flag"); // the one flag set; "" no row, "null" control null
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("expected");
        const QStringList flags = {"control", "New", "Edit", "Del"};
        const QStringList modes = {"C", "N", "E", "D"};
        for (const QString &engine : TestDatabase::engines()) {
            auto row = [&](const QString &name) -> QTestData & {
                return QTest::newRow(qPrintable(engine + QLatin1Char(' ') + name)) << engine;
            };
            row("admin without row") << "1"
                                     << ""
                                     << "C" << true;
            // The administrator passes even with a lower-case mode.
            row("admin lower-case mode") << "1"
                                         << ""
                                         << "c" << true;
            row("no row") << "5"
                          << ""
                          << "C" << false;
            // That makes 16 rows per engine. expected is f == m because flags and modes are listed
            // in matching order: control with C, New with N, Edit with E, Del with D.
            for (int f = 0; f < flags.size(); ++f)
                for (int m = 0; m < modes.size(); ++m)
                    row(flags[f] + QStringLiteral(" asked ") + modes[m])
                        << "5" << flags[f] << modes[m] << (f == m);
            // Mode letters are matched exactly for other users: "c" does not ask for control, so a
            // set control flag still gives false.
            row("lower-case c") << "5"
                                << "control"
                                << "c" << false;
            row("other mode") << "5"
                              << "control"
                              << "X" << false;
            // A NULL control counts as not set.
            row("null flag") << "5"
                             << "null"
                             << "C" << false;
            // The row is inserted for user 5 only, so user 6 has none and is refused.
            row("row of another user") << "6"
                                       << "control"
                                       << "C" << false;
        }
    }
    void checkRight()
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QFETCH(QString, flag);
        QFETCH(QString, mode);
        QFETCH(bool, expected);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Inserts one row for user 5 and code 102 with only the named flag at 1. For "null",
        // control is NULL and every other flag is 0.
        if (!flag.isEmpty()) {
            const auto on = [&](const char *column) {
                return flag == QLatin1String(column) ? 1 : 0;
            };
            // A null QVariant typed as Int, so the query binds a NULL integer for control.
            const QVariant control = flag == QLatin1String("null")
                                         ? QVariant(QMetaType(QMetaType::Int))
                                         : QVariant(on("control"));
            auto added = Sql::run(
                t.db(), "test right",
                QStringLiteral("INSERT INTO Access (WorkeName, AccessName, AccessCode, control, "
                               "New, Edit, Del) VALUES ('5', 'x', 102, :c, :n, :e, :d)"),
                {{":c", control}, {":n", on("New")}, {":e", on("Edit")}, {":d", on("Del")}});
            QVERIFY_OK(added);
        }
        // Even with no matching row, the query itself succeeds, so the result must be ok and hold
        // the expected answer.
        auto allowed = CheckRight(t.db(), user, 102, mode);
        QVERIFY_OK(allowed);
        QCOMPARE(allowed.value(), expected);
    }

    void checkRightReportsAFailingQuery()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(Sql::run(t.db(), "test drop", QStringLiteral("DROP TABLE Access")));
        QVERIFY(!CheckRight(t.db(), QStringLiteral("5"), 102, QStringLiteral("C")).ok());
        // With Access gone, user 5's check fails, yet the administrator's still succeeds with
        // true, so the administrator's answer does not depend on the table.
        QVERIFY(CheckRight(t.db(), QStringLiteral("1"), 102, QStringLiteral("C")).valueOr(false));
    }

    void codeTableHoldsTheCode_data()
    {
        QTest::addColumn<int>("code");
        // Codes from short and long ranges, up to seven digits, must each be found in the table.
        for (int code : {101, 102, 10203, 10204, 10705, 9010606, 9010607, 90115, 41708})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void codeTableHoldsTheCode()
    {
        QFETCH(int, code);
        const auto &codes = AllRightCodes();
        const auto found = std::find_if(codes.begin(), codes.end(),
                                        [code](const RightCode &r) { return r.code == code; });
        QVERIFY(found != codes.end());
    }

    void codeTableIsSound()
    {
        const auto &codes = AllRightCodes();
        // The table holds exactly 101 codes, each with a non-blank name of at most 60 characters
        // and none listed twice.
        QCOMPARE(codes.size(), 101);
        QSet<int> seen;
        for (const RightCode &right : codes) {
            const QString name = QString::fromUtf8(right.name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(QString::number(right.code)));
            QVERIFY2(name.size() <= 60, right.name);
            QVERIFY2(!seen.contains(right.code), qPrintable(QString::number(right.code)));
            seen.insert(right.code);
        }
    }

    // The names stand for the codes of the shop's rights table, each its own code, each one the
    // rights editor lists and NewAccess creates a row for.
    void namedRightsAreTheCodesOfTheTable()
    {
        // The codes in the table's own order. The named constants and AllRightCodes must both list
        // them in this same order.
        const QList<int> shopCodes{
            101,   102,   103,   104,     105,    106,   107,   108,   109,   201,   202,   203,
            204,   205,   206,   207,     401,    402,   404,   405,   406,   407,   408,   413,
            414,   415,   416,   417,     418,    419,   420,   421,   422,   10203, 10204, 10302,
            10402, 10502, 10503, 10504,   10505,  10506, 10701, 10702, 10703, 10705, 10706, 10707,
            10801, 10802, 10803, 10902,   10903,  10904, 20201, 20202, 20203, 20206, 20207, 20208,
            20301, 20302, 20303, 20401,   20402,  20403, 20404, 20405, 20406, 20701, 20702, 20703,
            40103, 40104, 40201, 40202,   41306,  41406, 41506, 41507, 41508, 41606, 41607, 41608,
            41706, 41707, 41708, 90101,   90102,  90103, 90106, 90107, 90108, 90109, 90110, 90111,
            90113, 90114, 90115, 9010606, 9010607};
        const QList<int> named{Right::ImportItems,
                               Right::PointOfSale,
                               Right::DailySummary,
                               Right::MonthlySummary,
                               Right::SalesSummary,
                               Right::SalesReturn,
                               Right::Users,
                               Right::StockAdjustments,
                               Right::StockLevels,
                               Right::Backup,
                               Right::PurchaseOrder,
                               Right::Items,
                               Right::AddClients,
                               Right::MemberRules,
                               Right::PointSorting,
                               Right::Promotion,
                               Right::StockInitial,
                               Right::ConsultPurchase,
                               Right::CategorySummary,
                               Right::DailyDetail,
                               Right::MonthlyDetail,
                               Right::SalesDetail,
                               Right::CategoryIncome,
                               Right::CategoryAndWholesale,
                               Right::WholesaleReturn,
                               Right::ReturnPurchase,
                               Right::ReceivedStock,
                               Right::DeliveryStock,
                               Right::PurchaseReturnReport,
                               Right::WholesaleReport,
                               Right::WholesaleReturnReport,
                               Right::ReceivedSummary,
                               Right::DeliverySummary,
                               Right::SaleLineDelete,
                               Right::SaleLinePrice,
                               Right::DailySummaryExport,
                               Right::MonthlySummaryExport,
                               Right::SummaryExport,
                               Right::ReturnReport,
                               Right::CashierSales,
                               Right::StaffSales,
                               Right::IncomeSummary,
                               Right::UserNew,
                               Right::UserModify,
                               Right::UserDelete,
                               Right::UserPermission,
                               Right::Options,
                               Right::ClearData,
                               Right::StocktakeNew,
                               Right::StocktakeModify,
                               Right::StocktakeDelete,
                               Right::ListExport,
                               Right::StockCostColumn,
                               Right::StockTotalColumn,
                               Right::DocumentNew,
                               Right::DocumentOpen,
                               Right::DocumentDelete,
                               Right::DocumentOpenTypes1To4,
                               Right::Document1Cost,
                               Right::Document1Total,
                               Right::GoodsNew,
                               Right::GoodsModify,
                               Right::GoodsCostColumn,
                               Right::MemberNew,
                               Right::MemberModify,
                               Right::MemberDelete,
                               Right::Gifts,
                               Right::MemberDetail,
                               Right::BirthdayPrompt,
                               Right::MemberPriceAdd,
                               Right::MemberPriceEdit,
                               Right::MemberPriceDelete,
                               Right::Document4Cost,
                               Right::Document4Total,
                               Right::ReplenishmentCost,
                               Right::ReplenishmentTotal,
                               Right::DocumentOpenType6,
                               Right::DocumentOpenType7,
                               Right::DocumentOpenType5,
                               Right::Document5Cost,
                               Right::Document5Total,
                               Right::DocumentOpenType8,
                               Right::Document8Cost,
                               Right::Document8Total,
                               Right::DocumentOpenType9,
                               Right::Document9Cost,
                               Right::Document9Total,
                               Right::PackageUnit,
                               Right::Suppliers,
                               Right::CashierReport,
                               Right::DamagedGoods,
                               Right::PurchaseDetail,
                               Right::DeliveryDetail,
                               Right::RejectedDetail,
                               Right::CashierReportQuery,
                               Right::SupplierPurchase,
                               Right::ChangePassword,
                               Right::ChangeUser,
                               Right::SupplierSale,
                               Right::Document3Cost,
                               Right::Document3Total};
        // Lists are compared, not sets, so a constant in the wrong place or with the wrong value
        // fails as well.
        QCOMPARE(named, shopCodes);
        QList<int> listed;
        for (const RightCode &right : AllRightCodes())
            listed.append(right.code);
        QCOMPARE(listed, shopCodes);
        // This also catches a value listed twice in shopCodes itself, which both list comparisons
        // above would let through.
        QCOMPARE(QSet<int>(named.begin(), named.end()).size(), named.size());
        QCOMPARE(Right::SaleLinePrice, 10204);
        QCOMPARE(Right::MemberPriceEdit, 20702);
    }

    // One data row per engine, from TestDatabase.
    void newAccessGivesOneRowPerCode_data() { TestDatabase::addEngineRows(); }
    // NewAccess gives the user one row per code, every flag at 0, and names from the code table.
    // Calling it again adds only the codes the user lacks, keeping existing rows, their ticks and
    // their ids.
    void newAccessGivesOneRowPerCode()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const int all = int(AllRightCodes().size());
        const QString user = QStringLiteral("5");

        auto made = NewAccess(t.db(), user);
        QVERIFY_OK(made);
        QCOMPARE(rowsOf(t, user), all);
        QCOMPARE(count(t, QStringLiteral("SELECT COUNT(DISTINCT AccessCode) FROM Access WHERE "
                                         "WorkeName = '5'")),
                 all);
        // Every flag starts at 0, so a new user has no right until one is ticked.
        QCOMPARE(count(t, QStringLiteral("SELECT COUNT(*) FROM Access WHERE WorkeName = '5' AND "
                                         "(control <> 0 OR New <> 0 OR Edit <> 0 OR Del <> 0)")),
                 0);
        QCOMPARE(count(t,
                       QStringLiteral("SELECT COUNT(*) FROM Access WHERE WorkeName = '5' AND "
                                      "AccessCode = 10203 AND AccessName = :n"),
                       {{":n", QStringLiteral("Sale screen: delete a line")}}),
                 1);

        // A second call on a full set adds nothing.
        made = NewAccess(t.db(), user);
        QVERIFY_OK(made);
        QCOMPARE(rowsOf(t, user), all);

        // A ticked right survives; only the deleted rows come back.
        QVERIFY_OK(
            Sql::run(t.db(), "test tick",
                     QStringLiteral("UPDATE Access SET control = 1 WHERE WorkeName = '5' AND "
                                    "AccessCode = 102")));
        QVERIFY_OK(Sql::run(t.db(), "test delete",
                            QStringLiteral("DELETE FROM Access WHERE WorkeName = '5' AND "
                                           "AccessCode IN (10204, 90115)")));
        // The smallest AcID is read before the rows are restored. It must be unchanged afterwards,
        // which holds only if existing rows are kept rather than deleted and inserted again.
        const int keptId = count(t, QStringLiteral("SELECT MIN(AcID) FROM Access"));
        made = NewAccess(t.db(), user);
        QVERIFY_OK(made);
        QCOMPARE(rowsOf(t, user), all);
        QCOMPARE(controlOf(t, user, 102), 1);
        // The restored row for 90115 starts unticked, while 102 keeps its tick.
        QCOMPARE(controlOf(t, user, 90115), 0);
        QCOMPARE(count(t, QStringLiteral("SELECT MIN(AcID) FROM Access")), keptId);
        // Rows are made only for the user named.
        QCOMPARE(rowsOf(t, QStringLiteral("6")), 0);
    }

    void newAccessIsAllOrNothing_data() { TestDatabase::addEngineRows(); }
    // The row for 90115 comes late in the table's order, yet after the refusal user 5 has no rows
    // at all, so the inserts written before it must not remain.
    void newAccessIsAllOrNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(forbid(t, QStringLiteral("%1AccessCode = 90115")));
        QVERIFY(!NewAccess(t.db(), QStringLiteral("5")).ok());
        QCOMPARE(rowsOf(t, QStringLiteral("5")), 0);
    }

    void userListLeavesOutTheAdministrator_data() { TestDatabase::addEngineRows(); }
    // The list holds worker number and name. The expected order is 10, 2, 3 with the names
    // alongside, which differs from the order the workers were added in (2, 10, 3).
    void userListLeavesOutTheAdministrator()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addWorker(t, QStringLiteral("2"), QStringLiteral("Bea"), false));
        QVERIFY_OK(addWorker(t, QStringLiteral("10"), QStringLiteral("Cy"), true));
        QVERIFY_OK(addWorker(t, QStringLiteral("3"), QStringLiteral("Al"), false));
        AccessRights rights(t.db());
        auto users = rights.users();
        QVERIFY_OK(users);
        QStringList numbers;
        QStringList names;
        for (const WorkerChoice &user : users.value()) {
            numbers << user.workername;
            names << user.UserName;
        }
        QCOMPARE(numbers, QStringList({"10", "2", "3"}));
        QCOMPARE(names, QStringList({"Cy", "Bea", "Al"}));
    }

    void loadRights_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("cashier");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(engine + QStringLiteral(" cashier"))) << engine << true;
            QTest::newRow(qPrintable(engine + QStringLiteral(" manager"))) << engine << false;
        }
    }
    // load() first gives the user its rows, one per code. A cashier then sees only codes 102,
    // 10203 and 10204; anyone else sees every code in table order. The first row is current.
    void loadRights()
    {
        QFETCH(QString, engine);
        QFETCH(bool, cashier);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        AccessRights rights(t.db());
        auto loaded = rights.load(QStringLiteral("3"), cashier);
        QVERIFY_OK(loaded);
        QCOMPARE(rowsOf(t, QStringLiteral("3")), int(AllRightCodes().size()));
        QList<int> expected;
        if (cashier) {
            expected = {102, 10203, 10204};
        } else {
            for (const RightCode &right : AllRightCodes())
                expected << right.code;
        }
        QCOMPARE(codesOf(rights), expected);
        QCOMPARE(rights.currentRow(), 0);

        // The drop-down list shows every row, even of the same cashier.
        auto shown = rights.showUser(QStringLiteral("3"));
        QVERIFY_OK(shown);
        // showUser applies no cashier filter, so all rows appear.
        QCOMPARE(rights.rows().size(), AllRightCodes().size());
    }

    void onlyLoadCreatesRows_data() { TestDatabase::addEngineRows(); }
    // load() adds rows only for a user who has none: user 4, already holding 203, keeps that
    // single row. showUser on user 7 creates no rows and leaves no current row, shown as -1.
    void onlyLoadCreatesRows()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(grant(t.db(), QStringLiteral("4"), 203));
        AccessRights rights(t.db());
        QVERIFY_OK(rights.load(QStringLiteral("4"), false));
        QCOMPARE(codesOf(rights), QList<int>{203});
        QCOMPARE(rowsOf(t, QStringLiteral("4")), 1);

        QVERIFY_OK(rights.showUser(QStringLiteral("7")));
        QVERIFY(rights.rows().isEmpty());
        QCOMPARE(rights.currentRow(), -1);
        QCOMPARE(rowsOf(t, QStringLiteral("7")), 0);
    }

    void aTickIsWrittenOnlyByMovingOrSaving_data() { TestDatabase::addEngineRows(); }
    // A tick changes only the held row until the current row moves or post() is called; cancel()
    // drops it.
    void aTickIsWrittenOnlyByMovingOrSaving()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString user = QStringLiteral("3");
        AccessRights rights(t.db());
        QVERIFY_OK(rights.load(user, true));

        // For a cashier, row 1 is code 10203, following the load order 102, 10203, 10204.
        QVERIFY_OK(rights.setControl(1, true));
        QVERIFY(rights.isEditing());
        QVERIFY(rights.rows().at(1).control);
        QCOMPARE(controlOf(t, user, 10203), 0);
        rights.cancel();
        QVERIFY(!rights.rows().at(1).control);

        QVERIFY_OK(rights.setControl(1, true));
        // Leaving row 1 for row 2 writes the tick on 10203.
        QVERIFY_OK(rights.setCurrentRow(2));
        QCOMPARE(controlOf(t, user, 10203), 1);

        // Ticking another row moves there, which writes the row left.
        QVERIFY_OK(rights.setControl(2, true));
        // Ticking row 0 moves there from row 2, which writes 10204; the tick on 102 stays
        // unwritten until post().
        QVERIFY_OK(rights.setControl(0, true));
        QCOMPARE(controlOf(t, user, 10204), 1);
        QCOMPARE(controlOf(t, user, 102), 0);
        QVERIFY_OK(rights.post());
        QCOMPARE(controlOf(t, user, 102), 1);
        QVERIFY(!rights.isEditing());
    }

    void allSelectAndAllCancel_data() { TestDatabase::addEngineRows(); }
    // setAllControl writes every row shown at once and makes row 0 current. In the cashier view
    // that is 3 rows, in the full view every code, and false clears them all.
    void allSelectAndAllCancel()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        AccessRights rights(t.db());
        QVERIFY_OK(rights.load(QStringLiteral("3"), true));
        QVERIFY_OK(rights.setCurrentRow(2));

        auto done = rights.setAllControl(true);
        QVERIFY_OK(done);
        QCOMPARE(ticked(t, QStringLiteral("3")), 3); // only the shown rows
        QCOMPARE(rights.currentRow(), 0);
        for (const AccessRow &row : rights.rows())
            QVERIFY(row.control);

        QVERIFY_OK(rights.showUser(QStringLiteral("3")));
        QVERIFY_OK(rights.setAllControl(true));
        QCOMPARE(ticked(t, QStringLiteral("3")), int(AllRightCodes().size()));
        QVERIFY_OK(rights.setAllControl(false));
        QCOMPARE(ticked(t, QStringLiteral("3")), 0);
        for (const AccessRow &row : rights.rows())
            QVERIFY(!row.control);
    }

    void allSelectIsAllOrNothing_data() { TestDatabase::addEngineRows(); }
    void allSelectIsAllOrNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        AccessRights rights(t.db());
        QVERIFY_OK(rights.load(QStringLiteral("3"), true));
        // Refuses only a tick on 10204, the last of the cashier's three rows. setAllControl must
        // then leave both the database and the held rows unticked.
        QVERIFY_OK(forbid(t, QStringLiteral("%1AccessCode = 10204 AND %1control = 1")));
        QVERIFY(!rights.setAllControl(true).ok());
        QCOMPARE(ticked(t, QStringLiteral("3")), 0);
        for (const AccessRow &row : rights.rows())
            QVERIFY(!row.control);
    }

    void editorDeclaresItsColumns()
    {
        // The four columns are pinned in the form describedColumns gives them, including the
        // centring of the control column.
        QCOMPARE(describedColumns(AccessRights::columns()),
                 (QStringList{"No|NO||0|", "WorkeName|UserName||80|",
                              "AccessName|Permission name||360|", "control|Values||0||centre"}));
        // The column the window calls ValuesColumn must be the one shown as a check box.
        QVERIFY(AccessRights::columns().at(TForm_Access::ValuesColumn).checkBox);
    }

    void editorWindow_data() { TestDatabase::addEngineRows(); }
    // Opens the form on a database with one cashier and one manager. It checks the title, the
    // maximised state, the grid after LoadRights and the user drop-down. QAbstractItemModelTester
    // reports any broken model rule as a test failure.
    void editorWindow()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(addWorker(t, QStringLiteral("3"), QStringLiteral("Cashier Cy"), true));
        QVERIFY_OK(addWorker(t, QStringLiteral("12"), QStringLiteral("Manager Mo"), false));
        ScriptedUi ui;
        TForm_Access form(t.dm(), ui);
        QAbstractItemModelTester tester(form.grid()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(form.windowTitle(), QStringLiteral("The distribution of permission"));
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        // The title label repeats the window title.
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("lblTitle"))->text() == form.windowTitle());

        // Loading cashier 3 gives the three cashier rows with no message shown.
        form.LoadRights(QStringLiteral("3"), true);
        QVERIFY(ui.messages().isEmpty());
        QAbstractItemModel *model = form.grid()->model();
        QCOMPARE(model->columnCount(), 4);
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"NO", "UserName", "Permission name", "Values"}));
        QCOMPARE(model->rowCount(), 3);
        // Row index 2 shows 3 in the first column, and row 0 shows the user number in the second.
        QCOMPARE(model->index(2, 0).data().toInt(), 3);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("3"));
        QCOMPARE(model->index(1, 2).data().toString(),
                 QStringLiteral("Sale screen: delete a line"));
        // Permission names cannot be edited in the grid.
        QVERIFY(!(model->flags(model->index(1, 2)) & Qt::ItemIsEditable));

        QComboBox *combo = form.userCombo();
        // Both workers are listed, with the manager first and the loaded cashier current.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Manager Mo"));
        QCOMPARE(combo->currentText(), QStringLiteral("Cashier Cy"));

        // Choosing the same cashier again shows all rows; another user without rows, none.
        emit combo->activated(combo->currentIndex());
        QCOMPARE(model->rowCount(), int(AllRightCodes().size()));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(model->rowCount(), 0);
        // Choosing the manager shows no rows and creates none for them.
        QCOMPARE(rowsOf(t, QStringLiteral("12")), 0);
        QVERIFY(ui.messages().isEmpty());
    }

    // For each engine: closing alone drops the tick, while moving down or saving writes it before
    // the window closes.
    void editorWritesTheTick_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("written");
        for (const QString &engine : TestDatabase::engines()) {
            const auto row = [&](const char *then, bool written) {
                QTest::newRow(qPrintable(engine + QLatin1Char(' ') + QLatin1String(then)))
                    << engine << QString::fromLatin1(then) << written;
            };
            row("close", false);
            row("move down", true);
            row("save", true);
        }
    }
    // Drives the real widget with keys. Space on row 1's values cell ticks it in the model only;
    // then the row is left by Down, saved with the Save button, or neither, before Exit is
    // clicked.
    void editorWritesTheTick()
    {
        QFETCH(QString, engine);
        QFETCH(QString, then);
        QFETCH(bool, written);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString user = QStringLiteral("3");
        QVERIFY_OK(addWorker(t, user, QStringLiteral("Cy"), true));
        ScriptedUi ui;
        TForm_Access form(t.dm(), ui);
        form.LoadRights(user, true);
        form.show();
        // Key clicks reach the grid only once the window is exposed and the grid has focus.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTableView *grid = form.grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, TForm_Access::ValuesColumn));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(grid->model()->index(1, TForm_Access::ValuesColumn).data(Qt::CheckStateRole),
                 QVariant(Qt::Checked));
        // The tick is shown but not yet written.
        QCOMPARE(controlOf(t, user, 10203), 0);

        if (then == QLatin1String("move down"))
            QTest::keyClick(grid, Qt::Key_Down);
        else if (then == QLatin1String("save"))
            form.saveButton()->click();
        form.exitButton()->click();
        QVERIFY(!form.isVisible());

        QVERIFY(ui.messages().isEmpty());
        QCOMPARE(controlOf(t, user, 10203), written ? 1 : 0);
        // No cache stands between the editor and the check.
        QCOMPARE(CheckRight(t.db(), user, 10203, QStringLiteral("C")).valueOr(!written), written);
    }

    void editorReportsAFailingStatement_data() { TestDatabase::addEngineRows(); }
    // With writes of 90115 refused, LoadRights cannot create rows for user 5. The window shows one
    // message and an empty grid, and no rows remain in the table.
    void editorReportsAFailingStatement()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(forbid(t, QStringLiteral("%1AccessCode = 90115")));
        ScriptedUi ui;
        TForm_Access form(t.dm(), ui);
        form.LoadRights(QStringLiteral("5"), false);
        QCOMPARE(ui.messages().size(), 1);
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        QCOMPARE(rowsOf(t, QStringLiteral("5")), 0);
    }
};

QTEST_MAIN(TstRights)
#include "tst_rights.moc"
