#include "core/db/sql.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

constexpr auto kWord = "SELECT word FROM probe WHERE id = :id";

// A table of the connection alone: the same statement reads another word on each connection.
Status makeProbe(const QSqlDatabase &db, const QString &word)
{
    if (auto made = Sql::run(db, "the probe table",
                             "CREATE TEMPORARY TABLE probe (id INTEGER PRIMARY KEY, word "
                             "VARCHAR(20))");
        !made.ok())
        return fail(made);
    return Status::from(
        Sql::run(db, "a probe row", "INSERT INTO probe (id, word) VALUES (1, :w)", {{":w", word}}));
}

QString word(const QSqlDatabase &db)
{
    auto read = Sql::scalar(db, "the probe word", QString::fromLatin1(kWord), {{":id", 1}});
    return read.ok() ? read.value().toString() : QStringLiteral("error: ") + read.error();
}

} // namespace

class TstSqlCache : public QObject
{
    Q_OBJECT

private slots:
    // Each connection runs its own prepared copy, and one closed and opened again prepares anew
    // instead of running a statement its former session knew.
    void statementStaysWithItsConnection_data() { TestDatabase::addEngineRows(); }
    void statementStaysWithItsConnection()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QString otherName = QStringLiteral("tst-sqlcache-other");
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), otherName);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QVERIFY_OK(makeProbe(t.db(), "main"));
            QVERIFY_OK(makeProbe(other, "other"));
            QCOMPARE(word(t.db()), QStringLiteral("main"));
            QCOMPARE(word(other), QStringLiteral("other"));
            QCOMPARE(word(t.db()), QStringLiteral("main"));
            QCOMPARE(word(other), QStringLiteral("other"));

            other.close();
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QVERIFY_OK(makeProbe(other, "reopened"));
            QCOMPARE(word(other), QStringLiteral("reopened"));
            QCOMPARE(word(t.db()), QStringLiteral("main"));
            QCOMPARE(word(other), QStringLiteral("reopened"));
            Sql::forgetStatements(other);
            other.close();
        }
        QSqlDatabase::removeDatabase(otherName);
    }

    // The server keeps one prepared statement for a statement run many times, prepared through
    // the protocol (values sent apart from the text), not by an SQL PREPARE run by text.
    void postgresPreparesOnce()
    {
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "main"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(word(t.db()), QStringLiteral("main"));
        auto count = Sql::scalar(t.db(), "the prepared statements",
                                 "SELECT count(*) FROM pg_prepared_statements WHERE statement "
                                 "LIKE '%word FROM probe%' AND NOT from_sql");
        QVERIFY_OK(count);
        QCOMPARE(count.value().toInt(), 1);
    }

    // A reused statement that fails says what a fresh one says, and works again afterwards.
    void failureReadsTheSame_data() { TestDatabase::addEngineRows(); }
    void failureReadsTheSame()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "main"));
        const auto insert = [&](int id) {
            return Sql::run(t.db(), "a probe line",
                            "INSERT INTO probe (id, word) VALUES (:id, 'x')", {{":id", id}});
        };
        QVERIFY_OK(insert(2));
        auto first = insert(2);
        QVERIFY(!first.ok());
        QVERIFY2(first.error().startsWith("The database refused a probe line: "),
                 qPrintable(first.error()));
        auto second = insert(2);
        QVERIFY(!second.ok());
        QCOMPARE(second.error(), first.error());
        QVERIFY_OK(insert(3));
        QCOMPARE(Sql::scalar(t.db(), "the probe count", "SELECT count(*) FROM probe WHERE id > :id",
                             {{":id", 0}})
                     .value()
                     .toInt(),
                 3);
    }

    // Whichever way the runner reaches the engine, a value comes back as QtSql gives it.
    void valuesReadAsQtSqlReadsThem_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QVariant>("value");
        const QList<std::pair<const char *, QVariant>> values{
            {"int", QVariant(42)},
            {"long long", QVariant(qlonglong(1) << 40)},
            {"double", QVariant(2.5)},
            {"negative double", QVariant(-0.3)},
            {"bool", QVariant(true)},
            {"text", QVariant(QStringLiteral("Grüner Tee 绿茶"))},
            {"empty text", QVariant(QStringLiteral(""))},
            {"null text", QVariant(QMetaType::fromType<QString>())},
            {"null double", QVariant(QMetaType::fromType<double>())},
            {"date text", sqlDate(QDate(2026, 6, 1))},
            {"date", QVariant(QDate(2026, 6, 1))},
            {"null date", QVariant(QDate())},
            {"null text as QString()", QVariant(QString())},
            {"large unsigned", QVariant(qulonglong(1) << 50)},
        };
        for (const QString &engine : TestDatabase::engines()) {
            for (const auto &[name, value] : values)
                QTest::newRow(qPrintable(engine + u' ' + QLatin1String(name))) << engine << value;
        }
    }
    void valuesReadAsQtSqlReadsThem()
    {
        QFETCH(QString, engine);
        QFETCH(QVariant, value);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "main"));
        QVERIFY_OK(Sql::run(t.db(), "the probe value", "UPDATE probe SET word = :w WHERE id = :id",
                            {{":w", value}, {":id", 1}}));
        // Columns of the types the engines give back: text, integer, the value itself, a count,
        // numbers, a comparison and a date.
        const QString statement = QStringLiteral(
            "SELECT word, id, :v, (SELECT count(*) FROM probe) AS n, 1.5 * id AS half, "
            "CAST(id AS NUMERIC(10, 2)) AS amount, (id = :id) AS same, "
            "CAST('2026-06-01' AS DATE) AS day, CAST(NULL AS INTEGER) AS absent "
            "FROM probe WHERE id = :id");
        QSqlQuery plain(t.db());
        QVERIFY2(plain.prepare(statement), qPrintable(plain.lastError().text()));
        plain.bindValue(QStringLiteral(":v"), value);
        plain.bindValue(QStringLiteral(":id"), 1);
        QVERIFY2(plain.exec() && plain.next(), qPrintable(plain.lastError().text()));
        for (int round = 0; round < 2; ++round) {
            auto read = Sql::rows(t.db(), "the probe", statement, {{":v", value}, {":id", 1}});
            QVERIFY_OK(read);
            QCOMPARE(read.value().size(), 1);
            const QVariantList &row = read.value().constFirst();
            QCOMPARE(row.size(), 9);
            for (int c = 0; c < row.size(); ++c) {
                QCOMPARE(row[c].metaType(), plain.value(c).metaType());
                QCOMPARE(row[c].isNull(), plain.value(c).isNull());
                QCOMPARE(row[c], plain.value(c));
            }
        }
    }

    // Down a column, a text that repeats the row above, a NULL and an empty text each read as
    // QtSql reads them, however they follow one another.
    void repeatedTextsReadAsQtSqlReadsThem_data() { TestDatabase::addEngineRows(); }
    void repeatedTextsReadAsQtSqlReadsThem()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "a"));
        const QVariant null(QMetaType::fromType<QString>());
        const QVariantList words{"a", null, "a", "", "", null, "", "ab", "a", "a", null, null, "b"};
        for (qsizetype i = 0; i < words.size(); ++i)
            QVERIFY_OK(Sql::run(t.db(), "a probe row",
                                "INSERT INTO probe (id, word) VALUES (:id, :w)",
                                {{":id", int(i) + 2}, {":w", words.at(i)}}));
        const QString statement =
            QStringLiteral("SELECT word, id FROM probe WHERE id > :from ORDER BY id");
        QSqlQuery plain(t.db());
        QVERIFY2(plain.prepare(statement), qPrintable(plain.lastError().text()));
        plain.bindValue(QStringLiteral(":from"), 0);
        QVERIFY2(plain.exec(), qPrintable(plain.lastError().text()));
        for (int round = 0; round < 2; ++round) {
            auto read = Sql::rows(t.db(), "the probe", statement, {{":from", 0}});
            QVERIFY_OK(read);
            QCOMPARE(read.value().size(), words.size() + 1);
            QVERIFY2(plain.exec(), qPrintable(plain.lastError().text()));
            for (const QVariantList &row : read.value()) {
                QVERIFY(plain.next());
                QCOMPARE(row[0].metaType(), plain.value(0).metaType());
                QCOMPARE(row[0].isNull(), plain.value(0).isNull());
                QCOMPARE(row[0], plain.value(0));
                QCOMPARE(row[1], plain.value(1));
            }
        }
    }

    // Values bind by name whatever their order, a name used twice gets its value at each place,
    // a value the statement does not name is left out, and the next run with the names in
    // another order binds afresh.
    void valuesBindByName_data() { TestDatabase::addEngineRows(); }
    void valuesBindByName()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "a"));
        const QString statement = QStringLiteral(
            "SELECT :b || word || :a || :b FROM probe WHERE id = :id AND word <> :b");
        const QList<SqlValues> orders{
            {{":a", "1"}, {":b", "2"}, {":id", 1}},
            {{":id", 1}, {":unused", "x"}, {":b", "2"}, {":a", "1"}},
            {{":b", "2"}, {":a", "1"}, {":id", 1}},
        };
        for (const SqlValues &values : orders) {
            auto read = Sql::scalar(t.db(), "the probe", statement, values);
            QVERIFY_OK(read);
            QCOMPARE(read.value().toString(), QStringLiteral("2a12"));
        }
    }

    // A statement planned for each run's values reads what one kept prepared reads; on
    // PostgreSQL its prepared copy is only described, and every run is planned anew for its own
    // values, where the kept one's runs are counted on its prepared copy.
    void plannedEachRunReadsTheSameRows_data() { TestDatabase::addEngineRows(); }
    void plannedEachRunReadsTheSameRows()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "a"));
        for (int id = 2; id <= 9; ++id)
            QVERIFY_OK(Sql::run(t.db(), "a probe row",
                                "INSERT INTO probe (id, word) VALUES (:id, :w)",
                                {{":id", id}, {":w", QString(QChar(u'a' + id))}}));
        // The runner takes the engine's own path only on a connection it can reopen.
        const QString connection = t.db().connectionName();
        Sql::setReopener(connection, [] { return Status(); });
        const auto forget = qScopeGuard([&] { Sql::setReopener(connection, {}); });
        const QString kept = QStringLiteral("SELECT id, word FROM probe WHERE id >= :from ORDER "
                                            "BY id");
        const QString eachRun = QStringLiteral("SELECT id, word FROM probe WHERE id >= :from AND "
                                               "1 = 1 ORDER BY id");
        const int runs = 7;
        for (int from = 1; from <= runs; ++from) {
            auto plain = Sql::rows(t.db(), "kept", kept, {{":from", from}});
            auto planned =
                Sql::rows(t.db(), "each run", eachRun, {{":from", from}}, Sql::Planning::EachRun);
            QVERIFY_OK(plain);
            QVERIFY_OK(planned);
            QCOMPARE(planned.value().size(), 10 - from);
            QCOMPARE(planned.value(), plain.value());
            auto held = Sql::heldRows(t.db(), "each run", eachRun, {{":from", from}},
                                      Sql::Planning::EachRun);
            QVERIFY_OK(held);
            QCOMPARE(valuesOf(held.value()), plain.value());
        }
        if (engine == QLatin1String("sqlite"))
            return;
        const auto runsOn = [&](const char *text) {
            return Sql::scalar(t.db(), "the statement's runs",
                               QStringLiteral("SELECT COALESCE(SUM(generic_plans + custom_plans), "
                                              "-1) FROM pg_prepared_statements WHERE statement "
                                              "= '%1'")
                                   .arg(QLatin1String(text)));
        };
        auto keptRuns = runsOn("SELECT id, word FROM probe WHERE id >= $1 ORDER BY id");
        auto eachRunRuns =
            runsOn("SELECT id, word FROM probe WHERE id >= $1 AND 1 = 1 ORDER BY id");
        QVERIFY_OK(keptRuns);
        QVERIFY_OK(eachRunRuns);
        QCOMPARE(keptRuns.value().toInt(), runs);
        QCOMPARE(eachRunRuns.value().toInt(), 0);
    }

    // Rows made values only when read give what rows() gives, cell by cell or whole, in copies
    // and with their last column dropped, and keep their values while the same statement runs
    // again for other rows.
    void heldRowsReadAsRowsRead_data() { TestDatabase::addEngineRows(); }
    void heldRowsReadAsRowsRead()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "a"));
        const QVariant null(QMetaType::fromType<QString>());
        const QVariantList words{"a", null, "a", "", "Grüner Tee 绿茶", "ab", null, "b"};
        for (qsizetype i = 0; i < words.size(); ++i)
            QVERIFY_OK(Sql::run(t.db(), "a probe row",
                                "INSERT INTO probe (id, word) VALUES (:id, :w)",
                                {{":id", int(i) + 2}, {":w", words.at(i)}}));
        const QString statement = QStringLiteral(
            "SELECT word, id, 1.5 * id AS half, CAST(NULL AS INTEGER) AS absent, "
            "CAST('2026-06-01' AS DATE) AS day FROM probe WHERE id > :from ORDER BY id");
        auto expected = Sql::rows(t.db(), "the probe", statement, {{":from", 0}});
        QVERIFY_OK(expected);
        QCOMPARE(expected.value().size(), words.size() + 1);
        auto held = Sql::heldRows(t.db(), "the probe", statement, {{":from", 0}});
        QVERIFY_OK(held);
        const SqlRows copies = held.value();
        // The same statement again, for fewer rows, before any held row is read.
        auto later = Sql::heldRows(t.db(), "the probe", statement, {{":from", 5}});
        QVERIFY_OK(later);
        QCOMPARE(later.value().size(), words.size() - 4);
        QCOMPARE(held.value().size(), expected.value().size());
        for (qsizetype r = 0; r < held.value().size(); ++r) {
            const QVariantList &want = expected.value().at(r);
            SqlRow &row = held.value()[r];
            QCOMPARE(row.size(), want.size());
            for (int c = 0; c < want.size(); ++c) {
                QCOMPARE(row.value(c).metaType(), want.at(c).metaType());
                QCOMPARE(row.value(c).isNull(), want.at(c).isNull());
                QCOMPARE(row.value(c), want.at(c));
            }
            QVERIFY(!row.value(want.size()).isValid());
            QVERIFY(!row.value(-1).isValid());
            QCOMPARE(row.values(), want);
            QCOMPARE(copies.at(r).values(), want);
            // Dropped before and after the row is made.
            SqlRow shorter = copies.at(r);
            shorter.dropLast();
            SqlRow unmade = r >= 5 ? later.value().at(r - 5) : SqlRow(want);
            unmade.dropLast();
            QCOMPARE(shorter.size(), want.size() - 1);
            QCOMPARE(shorter.values(), want.mid(0, want.size() - 1));
            QCOMPARE(unmade.size(), want.size() - 1);
            QCOMPARE(unmade.values().size(), want.size() - 1);
        }
        QCOMPARE(valuesOf(later.value()), expected.value().mid(5));
    }

    // A statement the database refuses and a connection that is gone are told apart by their
    // kind, not by their words.
    void failuresCarryTheirKind_data() { TestDatabase::addEngineRows(); }
    void failuresCarryTheirKind()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(makeProbe(t.db(), "main"));
        auto refused = Sql::run(t.db(), "a second probe row",
                                "INSERT INTO probe (id, word) VALUES (:id, 'x')", {{":id", 1}});
        QVERIFY(!refused.ok());
        QCOMPARE(refused.kind(), ErrorKind::Failed);
        QVERIFY(
            refused.error().startsWith(QLatin1String("The database refused a second probe row")));
        QCOMPARE(Status::from(refused).kind(), ErrorKind::Failed);

        // A connection nobody reopens, closed under its user: every way of running says so.
        const QString otherName = QStringLiteral("tst-sqlcache-closed");
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), otherName);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QVERIFY_OK(makeProbe(other, "other"));
            QCOMPARE(word(other), QStringLiteral("other"));
            Sql::forgetStatements(other);
            other.close();
            const auto scalar =
                Sql::scalar(other, "the probe word", QString::fromLatin1(kWord), {{":id", 1}});
            const auto run = Sql::run(other, "the probe word",
                                      "UPDATE probe SET word = 'x' WHERE id = :id", {{":id", 1}});
            const auto exec =
                Sql::exec(other, "the probe word", QString::fromLatin1(kWord), {{":id", 1}});
            const auto rows = Sql::rows(other, "the probe words", "SELECT word FROM probe");
            for (const Status &lost : {Status::from(scalar), Status::from(run), Status::from(exec),
                                       Status::from(rows)}) {
                QVERIFY(!lost.ok());
                QCOMPARE(lost.kind(), ErrorKind::ConnectionLost);
                QCOMPARE(lost.error(), Sql::connectionLostText());
            }
        }
        QSqlDatabase::removeDatabase(otherName);
    }

    // The server ends the session under a connection: the next statement fails as lost, and the
    // one after it runs on a fresh session.
    void aSessionEndedByTheServerIsLost()
    {
        TestDatabase t(QStringLiteral("postgres"));
        REQUIRE_DB(t);
        auto pid = Sql::scalar(t.db(), "the backend", "SELECT pg_backend_pid()");
        QVERIFY_OK(pid);
        const QString otherName = QStringLiteral("tst-sqlcache-killer");
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), otherName);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QVERIFY_OK(Sql::scalar(other, "the end of the backend",
                                   "SELECT pg_terminate_backend(:pid)", {{":pid", pid.value()}}));
            Sql::forgetStatements(other);
            other.close();
        }
        QSqlDatabase::removeDatabase(otherName);
        auto lost = Sql::scalar(t.db(), "the backend again", "SELECT pg_backend_pid() + :one",
                                {{":one", 0}});
        QVERIFY(!lost.ok());
        QCOMPARE(lost.kind(), ErrorKind::ConnectionLost);
        QCOMPARE(lost.error(), Sql::connectionLostText());
        auto again = Sql::scalar(t.db(), "the new backend", "SELECT pg_backend_pid() <> :pid",
                                 {{":pid", pid.value()}});
        QVERIFY_OK(again);
        QCOMPARE(again.value().toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TstSqlCache)
#include "tst_sqlcache.moc"
