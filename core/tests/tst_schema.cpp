/*
 * Qt Test cases that check that the database schema gives the same tables, columns, defaults,
 * sizes, indexes and seed rows on SQLite and PostgreSQL. The helpers in the anonymous namespace
 * read each engine's catalogue into comparable Column lists. rows() flattens any query into
 * pipe-joined strings, so results from two connections can be compared with QCOMPARE. Most slots
 * are data-driven over both engines through TestDatabase::addEngineRows and pass REQUIRE_DB before
 * they touch the connection. The checks cover script splitting, column comments, catalogue
 * equality, column sizes, seed data, case-insensitive names, keys and defaults, dates, and
 * per-connection work tables.
 */
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One catalogue entry from either engine, shaped so that the two engines' lists can be compared
// element by element.
struct Column
{
    // On SQLite, table and name are lowered by sqliteColumns. defaultValue always passes through
    // normalDefault.
    QString table, name, defaultValue;
    // The defaulted comparison needs all three fields equal, so a column that differs only in its
    // default still counts as a mismatch.
    bool operator==(const Column &) const = default;
};

// Example: the server's "'*'::character varying" loses its cast to the regex, then its quotes,
// giving "*". SQLite's "'*'" gives the same "*".
QString normalDefault(QString value)
{
    // PostgreSQL shows '*'::character varying, SQLite '*'.
    value.remove(QRegularExpression(QStringLiteral("::[a-z ]+$")));
    // Quotes go before the nextval test. The regex leaves "nextval(...)" untouched because that
    // text ends in ")", not in a type name.
    value.remove(u'\'');
    if (value.startsWith(QLatin1String("nextval(")))
        return {};
    return value;
}

QList<Column> sqliteColumns(const QSqlDatabase &db)
{
    QList<Column> columns;
    QSqlQuery tables(db);
    tables.exec(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT "
        "LIKE 'sqlite_%' ORDER BY lower(name)"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : names) {
        QSqlQuery info(db);
        info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.next())
            columns.append({table.toLower(), info.value(1).toString().toLower(),
                            normalDefault(info.value(4).toString())});
    }
    return columns;
}

// The server keeps the schema version in a table of its own; SQLite keeps it in the file header.
QList<Column> postgresColumns(const QSqlDatabase &db)
{
    QList<Column> columns;
    QSqlQuery info(db);
    // Names are taken as the server stores them. The SQLite side is lowered to match them.
    info.exec(QStringLiteral(
        "SELECT table_name, column_name, column_default FROM information_schema.columns "
        "WHERE table_schema = 'public' AND table_name <> 'schemaversion' "
        "ORDER BY table_name, ordinal_position"));
    while (info.next())
        columns.append({info.value(0).toString(), info.value(1).toString(),
                        normalDefault(info.value(2).toString())});
    return columns;
}

// Each row becomes its fields joined by '|', for example "1|0|Categories". A failed statement
// returns its error text as a one-element list, so a comparison prints the error rather than an
// empty list.
QStringList rows(const QSqlDatabase &db, const QString &statement)
{
    QStringList out;
    QSqlQuery query(db);
    if (!query.exec(statement))
        return {query.lastError().text()};
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        out << fields.join(u'|');
    }
    return out;
}

// These statements run unchanged on both engines. Their ORDER BY fixes the row order that the
// comparison depends on, and their mixed-case names rely on case-insensitive lookup.
const char *const kSeedQueries[] = {
    "SELECT selfid, Parentid, NameInfo FROM ProKind ORDER BY selfid",
    "SELECT barcode, goodsname, unit, ProKindId, price, INprice FROM base_table ORDER BY id",
    "SELECT CtNO, CtUpdateLevel, Ctzhekou FROM CtMemberRule ORDER BY CtNO",
    "SELECT workername, UserName, password, Shuoyinyuan FROM worker_table ORDER BY id",
};

} // namespace

// Each slot with a _data partner runs once per engine row. The other slots run once.
class TstSchema : public QObject
{
    Q_OBJECT

private slots:
    // Example: the leading "-- head" line and the blank line are dropped, and each trailing
    // semicolon is cut. The newlines inside the CREATE statement are kept.
    void scriptSplitsIntoStatements()
    {
        const QStringList parts = Schema::statements(QStringLiteral(
            "-- head\nCREATE TABLE a (\n  x INTEGER\n);\n\nINSERT INTO a VALUES (1);\n"));
        QCOMPARE(parts,
                 QStringList({"CREATE TABLE a (\n  x INTEGER\n)", "INSERT INTO a VALUES (1)"}));
    }

    // A comment at the end of a column's line reaches the engine with its statement: both scripts
    // say the same, and none holds what the loader, the server's placeholder reading or SQLite's
    // dropping of a last column would take for SQL.
    void columnCommentsAreAlikeAndPlain()
    {
        // Tracks the table named by the latest CREATE TABLE line. Example: under "CREATE TABLE a
        // (", the line "  x INTEGER -- text" records "a.x text". Lines whose first non-space
        // characters are "--" are skipped.
        const auto commentsOf = [](const QString &script) {
            static const QRegularExpression table(QStringLiteral(R"(^CREATE TABLE (\w+))"));
            static const QRegularExpression column(QStringLiteral(R"(^\s+(\w+)\s.*?\s--\s(.*)$)"));
            QStringList found;
            QString current;
            for (const QString &line : script.split(u'\n')) {
                if (const auto created = table.match(line); created.hasMatch())
                    current = created.captured(1);
                else if (const auto c = column.match(line);
                         c.hasMatch() && !line.trimmed().startsWith(QLatin1String("--")))
                    found << current + u'.' + c.captured(1) + u' ' + c.captured(2);
            }
            return found;
        };
        const QStringList lite = commentsOf(Schema::script(Engine::Sqlite));
        // The minimum count stops two empty lists from passing as equal.
        QVERIFY(lite.size() > 100);
        QCOMPARE(lite, commentsOf(Schema::script(Engine::Postgres)));
        static const QRegularExpression sqlLike(QStringLiteral("[,;:'\"]"));
        for (const QString &comment : lite)
            QVERIFY2(!sqlLike.match(comment).hasMatch(), qPrintable(comment));
    }

    // Builds a fresh SQLite file in a temporary directory and compares it with the server database
    // that TestDatabase opened.
    void enginesHaveTheSameCatalogue()
    {
        TestDatabase pg(QStringLiteral("postgres"));
        REQUIRE_DB(pg);
        QTemporaryDir dir;
        const QString connection = QStringLiteral("catalogue-sqlite");
        {
            QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            lite.setDatabaseName(dir.filePath(QStringLiteral("t.db")));
            QVERIFY(lite.open());
            auto applied = Schema::apply(lite, Engine::Sqlite);
            QVERIFY_OK(applied);

            const QList<Column> liteColumns = sqliteColumns(lite);
            const QList<Column> pgColumns = postgresColumns(pg.db());
            QVERIFY(liteColumns.size() > 150);
            // Comparing pair by pair first reports the first differing column by name. The size
            // check afterwards catches extra columns on either side.
            for (qsizetype i = 0; i < qMin(liteColumns.size(), pgColumns.size()); ++i) {
                const Column &a = liteColumns[i];
                const Column &b = pgColumns[i];
                QVERIFY2(a == b, qPrintable(QStringLiteral("%1.%2 default %3 against %4.%5 default "
                                                           "%6")
                                                .arg(a.table, a.name, a.defaultValue, b.table,
                                                     b.name, b.defaultValue)));
            }
            QCOMPARE(liteColumns.size(), pgColumns.size());

            // SQLite's automatic sqlite_ indexes and the server's primary-key indexes ending in
            // _pkey are left out, so only explicitly created indexes are compared.
            QStringList liteIndexes = rows(
                lite, QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index' "
                                     "AND name NOT LIKE 'sqlite_%' ORDER BY 1"));
            QStringList pgIndexes = rows(
                pg.db(), QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                        "'public' AND indexname NOT LIKE '%_pkey' ORDER BY 1"));
            QCOMPARE(liteIndexes, pgIndexes);

            // Seed rows must match field for field across engines, in the order fixed by each
            // query.
            for (const char *seed : kSeedQueries)
                QCOMPARE(rows(lite, QString::fromLatin1(seed)),
                         rows(pg.db(), QString::fromLatin1(seed)));
            lite.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // The inputs take their lengths from the schema: every text column's size as the database
    // holds it, on each engine.
    void columnSizesAreTheCatalogues_data() { TestDatabase::addEngineRows(); }
    // The fixed cases show that lookup ignores case in both table and column names. They also show
    // that an unknown table, or a column without a length, gives 0.
    void columnSizesAreTheCatalogues()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QCOMPARE(Schema::columnSize("InProduct_Salve", "goodsname"), 60);
        QCOMPARE(Schema::columnSize("BASE_TABLE", "Unit"), 10);
        QCOMPARE(Schema::columnSize("CtMember", "CtMemo"), 100);
        QCOMPARE(Schema::columnSize("UnitInfo", "UnitName"), 0);
        QCOMPARE(Schema::columnSize("base_table", "price"), 0);
        QCOMPARE(Schema::columnSize("nosuch", "barcode"), 0);
        QList<std::tuple<QString, QString, int>> sizes;
        if (engine == QLatin1String("postgres")) {
            QSqlQuery info(t.db());
            // A null character_maximum_length, meaning a non-text or unsized column, is turned
            // into 0. The list is limited to base tables so that views add nothing.
            QVERIFY(info.exec(QStringLiteral(
                "SELECT table_name, column_name, coalesce(character_maximum_length, 0) FROM "
                "information_schema.columns WHERE table_schema = 'public' AND table_name IN "
                "(SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                "AND table_type = 'BASE TABLE')")));
            while (info.next())
                sizes.append(
                    {info.value(0).toString(), info.value(1).toString(), info.value(2).toInt()});
        } else {
            QSqlQuery tables(t.db());
            QVERIFY(tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                               "'table' AND name NOT LIKE 'sqlite_%'")));
            // The length is read from a declared type such as "varchar(60)", giving 60. Any other
            // declaration, such as "TEXT", gives 0.
            static const QRegularExpression sized(QStringLiteral(R"(^VARCHAR\((\d+)\)$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
            while (tables.next()) {
                QSqlQuery info(t.db());
                QVERIFY(info.exec(
                    QStringLiteral("PRAGMA table_info(%1)").arg(tables.value(0).toString())));
                while (info.next()) {
                    const auto m = sized.match(info.value(2).toString().trimmed());
                    sizes.append({tables.value(0).toString(), info.value(1).toString(),
                                  m.hasMatch() ? m.captured(1).toInt() : 0});
                }
            }
        }
        // Both counts guard against an empty catalogue or one where every size is 0, either of
        // which would pass the loop without testing anything.
        QVERIFY(sizes.size() > 150);
        int sized = 0;
        for (const auto &[table, column, size] : sizes) {
            QVERIFY2(Schema::columnSize(table, column) == size,
                     qPrintable(QStringLiteral("%1.%2: %3 against %4")
                                    .arg(table, column)
                                    .arg(Schema::columnSize(table, column))
                                    .arg(size)));
            // A bool is added as 0 or 1, so this counts the columns that have a length.
            sized += size > 0;
        }
        QVERIFY(sized > 30);
    }

    void seedRows_data() { TestDatabase::addEngineRows(); }
    // Each engine must start with one category, one product row, member rules 1 to 3, and one
    // worker whose password is empty.
    void seedRows()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QCOMPARE(rows(t.db(), "SELECT selfid, Parentid, NameInfo FROM ProKind"),
                 QStringList{"1|0|Categories"});
        QCOMPARE(rows(t.db(), "SELECT goodsname, ProKindId FROM base_table WHERE barcode = '0x00'"),
                 QStringList{"Rounding(Discount)|1"});
        QCOMPARE(rows(t.db(), "SELECT CtNO FROM CtMemberRule ORDER BY CtNO"),
                 QStringList({"1", "2", "3"}));
        QCOMPARE(rows(t.db(), "SELECT workername, password FROM worker_table"), QStringList{"1|"});
    }

    void namesMatchWithoutCase_data() { TestDatabase::addEngineRows(); }
    // The row is written with one spelling and read back with three spellings and an upper-case
    // column name. Each read must find exactly that row.
    void namesMatchWithoutCase()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(Sql::run(t.db(), "insert",
                            "INSERT INTO Sale_table (barcode, Memo) VALUES ('a', "
                            "'Retail Sale')"));
        for (const char *name : {"sale_table", "Sale_table", "SALE_TABLE"}) {
            auto count = Sql::scalar(t.db(), "count",
                                     QStringLiteral("SELECT count(*) FROM %1 WHERE MEMO = "
                                                    "'Retail Sale'")
                                         .arg(QLatin1String(name)));
            QVERIFY_OK(count);
            QCOMPARE(count.value().toInt(), 1);
        }
    }

    void identityAndDefaults_data() { TestDatabase::addEngineRows(); }
    // A query that matches nothing must still succeed and yield no row. The two inserted keys must
    // increase, and both document tables must give Out_Sign its default "*".
    void identityAndDefaults()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        auto none = Sql::exec(t.db(), "empty", "SELECT * FROM sale_table WHERE id = -1");
        QVERIFY_OK(none);
        QVERIFY(!none.value().next());
        auto first = Sql::insert(t.db(), "sale", "INSERT INTO sale_table (barcode) VALUES (:b)",
                                 "id", {{":b", "1"}});
        auto second = Sql::insert(t.db(), "sale", "INSERT INTO sale_table (barcode) VALUES (:b)",
                                  "id", {{":b", "2"}});
        QVERIFY2(first.ok() && second.ok(), qPrintable(first.error() + second.error()));
        QVERIFY(second.value() > first.value());

        QVERIFY_OK(
            Sql::run(t.db(), "doc", "INSERT INTO InProduct (Pan_sn, Jinhuo) VALUES ('PO0001', 1)"));
        QVERIFY_OK(Sql::run(t.db(), "sheet", "INSERT INTO PAN_MAIN (Pan_SN) VALUES ('SA0001')"));
        QCOMPARE(rows(t.db(), "SELECT Out_Sign FROM InProduct"), QStringList{"*"});
        QCOMPARE(rows(t.db(), "SELECT Out_Sign FROM PAN_MAIN"), QStringList{"*"});
    }

    void datesRoundTrip_data() { TestDatabase::addEngineRows(); }
    // A date written with sqlDate must be found by an equality lookup and must count as later than
    // the day before. So the stored form has to compare as dates do on both engines.
    void datesRoundTrip()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const QDate day(2026, 3, 4);
        QVERIFY_OK(Sql::run(t.db(), "sale",
                            "INSERT INTO sale_table (barcode, saledate) VALUES ('d', :d)",
                            {{":d", sqlDate(day)}}));
        auto read =
            Sql::scalar(t.db(), "read", "SELECT saledate FROM sale_table WHERE saledate = :d",
                        {{":d", sqlDate(day)}});
        QVERIFY_OK(read);
        QCOMPARE(readDate(read.value()), day);
        auto later =
            Sql::scalar(t.db(), "range", "SELECT count(*) FROM sale_table WHERE saledate > :d",
                        {{":d", sqlDate(day.addDays(-1))}});
        QCOMPARE(later.value().toInt(), 1);
    }

    void workTablesArePerConnection_data() { TestDatabase::addEngineRows(); }
    // Rows put into tmp1 and tmp2 on the first connection must not be visible to a second
    // connection that creates its own work tables. They must still be there for the first
    // connection after the second closes.
    void workTablesArePerConnection()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY_OK(Sql::run(t.db(), "fill", "INSERT INTO tmp2 (barcode, Qty) VALUES ('a', 3)"));
        QVERIFY_OK(Sql::run(t.db(), "fill", "INSERT INTO tmp1 (barcode, number) VALUES ('a', 3)"));
        const QString name = QStringLiteral("second-terminal");
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(t.db(), name);
            QVERIFY(other.open());
            QVERIFY(Schema::createWorkTables(other));
            QCOMPARE(Sql::scalar(other, "count", "SELECT count(*) FROM tmp2").value().toInt(), 0);
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(Sql::scalar(t.db(), "count", "SELECT count(*) FROM tmp2").value().toInt(), 1);
    }
};

// Runs the suite with a core application and no GUI. The moc include that follows is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
