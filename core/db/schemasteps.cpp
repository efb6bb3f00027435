/*
 * Keeps the ordered table of upgrade steps, whose row count is the schema version, together with
 * the code that brings an existing database up to that version. upgrade walks every step: it asks
 * the engine's catalogue whether the step's objects exist, applies the missing ones each in its
 * own transaction, runs an optional repair, and reports each outcome through a line callback. The
 * version is stamped only when every step is there or is held back by duplicate rows.
 * storedVersion and stampVersion keep the number in SQLite's user_version or in a one-row
 * SchemaVersion table on PostgreSQL, and checkVersion compares it with currentVersion.
 */
#include "core/db/schemasteps.h"

#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QStringList>

namespace {

using SchemaSteps::Kind;
using SchemaSteps::Step;

// The upgrade steps, oldest first; a step's place in this table is its version, so rows are only
// ever appended. To add a step for a change of the schema scripts:
//   1. make the change in both core/db/schema_sqlite.sql and core/db/schema_postgres.sql;
//   2. append a row here: its memo labels, what the catalogue shows once it is there (kind,
//      table, names) and the statements of each engine that make it, as the scripts write it;
//   3. append to kUndo in core/tests/tst_schemasteps.cpp the statement that takes it out of a
//      fresh file again, from which the test builds the old file it upgrades.
// For example, a new unique index on the members' card numbers would be:
//   {">add Index ux_ctmember_ctmemberno ", ">ux_ctmember_ctmemberno ", Kind::Index, "CtMember",
//    "ux_ctmember_ctmemberno",
//    "CREATE UNIQUE INDEX ux_ctmember_ctmemberno ON CtMember (CtMemberNO);",
//    "CREATE UNIQUE INDEX ux_ctmember_ctmemberno ON CtMember (CtMemberNO);"},
// with "DROP INDEX ux_ctmember_ctmemberno;" as its undo in the test. A change that replaces what
// an earlier step makes (a plain index made unique) drops the old object in its own statements,
// as the two index steps below that begin with DROP INDEX IF EXISTS do.
constexpr auto kFirstStockwarning = R"(CREATE VIEW Stockwarning AS
SELECT Barcode AS barcode, goodsname, unit, shangxian AS Shangxian, xiaxian AS xiaXian, Qty, Price
FROM StockInfo
WHERE (shangxian IS NOT NULL AND Qty > shangxian) OR (xiaxian IS NOT NULL AND Qty < xiaxian);)";

// Rows run in order, so a later row may rely on an earlier one: the SaleSeries index comes after
// its column, and the views come after the columns they read. Within a row come two labels, then
// the kind, the table, the comma-separated names and the statement texts for SQLite and
// PostgreSQL, then optionally a repair, its label and a duplicates query. An empty statement text
// on a View or ViewColumn row means the text is taken from the script; nullptr in the repair slots
// leaves a step without a repair.
constexpr Step kSteps[] = {
    {">add Field Ypdm ", ">Ypdm ", Kind::Column, "base_table", "Ypdm",
     "ALTER TABLE base_table ADD COLUMN Ypdm INTEGER;",
     "ALTER TABLE base_table ADD COLUMN Ypdm INTEGER;"},
    {">Create Table AcrossWork ", ">AcrossWork ", Kind::Table, "AcrossWork", "AcrossWork",
     "CREATE TABLE AcrossWork (SaleStartId INTEGER, StDate TIMESTAMP, EnDate TIMESTAMP,\n"
     "    Userid VARCHAR(50), ispass INTEGER);",
     "CREATE TABLE AcrossWork (SaleStartId INTEGER, StDate TIMESTAMP, EnDate TIMESTAMP,\n"
     "    Userid VARCHAR(50), ispass INTEGER);"},
    {">add Field Sale_StId,Sale_EnId ", ">Sale_StId,Sale_EnId ", Kind::Column, "JiaoJieban",
     "Sale_StId,Sale_EnId",
     "ALTER TABLE JiaoJieban ADD COLUMN Sale_StId INTEGER;\n"
     "ALTER TABLE JiaoJieban ADD COLUMN Sale_EnId INTEGER;",
     "ALTER TABLE JiaoJieban ADD COLUMN Sale_StId INTEGER, ADD COLUMN Sale_EnId INTEGER;"},
    {">add Field Ctzhekou ", ">Ctzhekou ", Kind::Column, "CtMemberRule", "Ctzhekou",
     "ALTER TABLE CtMemberRule ADD COLUMN Ctzhekou REAL DEFAULT 1;",
     "ALTER TABLE CtMemberRule ADD COLUMN Ctzhekou DOUBLE PRECISION DEFAULT 1;",
     "UPDATE CtMemberRule SET Ctzhekou = 1 WHERE Ctzhekou IS NULL", ">update Ctzhekou=1 "},
    {">add Field shangxian,xiaxian ", ">shangxian,xiaxian ", Kind::Column, "base_table",
     "shangxian,xiaxian",
     "ALTER TABLE base_table ADD COLUMN shangxian REAL;\n"
     "ALTER TABLE base_table ADD COLUMN xiaxian REAL;",
     "ALTER TABLE base_table ADD COLUMN shangxian DOUBLE PRECISION,\n"
     "    ADD COLUMN xiaxian DOUBLE PRECISION;"},
    {">Create Table JifenZengsong ", ">JifenZengsong ", Kind::Table, "JifenZengsong",
     "JifenZengsong",
     "CREATE TABLE JifenZengsong (SendDate TIMESTAMP, MemberNo VARCHAR(100) NOT NULL,\n"
     "    jiFenShu REAL, Beizhu TEXT);",
     "CREATE TABLE JifenZengsong (SendDate TIMESTAMP, MemberNo VARCHAR(100) NOT NULL,\n"
     "    jiFenShu DOUBLE PRECISION, Beizhu TEXT);"},
    {">add Field StockPrice GuadanDetail ", ">StockPrice GuadanDetail ", Kind::Column,
     "GuadanDetail", "StockPrice", "ALTER TABLE GuadanDetail ADD COLUMN StockPrice REAL;",
     "ALTER TABLE GuadanDetail ADD COLUMN StockPrice DOUBLE PRECISION;"},
    {">add Field StockPrice sale_table", ">StockPrice sale_table ", Kind::Column, "sale_table",
     "StockPrice", "ALTER TABLE sale_table ADD COLUMN StockPrice REAL;",
     "ALTER TABLE sale_table ADD COLUMN StockPrice DOUBLE PRECISION;"},
    {">add Field pifajia base_table", ">pifajia base_table ", Kind::Column, "base_table", "pifajia",
     "ALTER TABLE base_table ADD COLUMN pifajia REAL;",
     "ALTER TABLE base_table ADD COLUMN pifajia DOUBLE PRECISION;"},
    {">add Field SaleSeries sale_table", ">SaleSeries sale_table ", Kind::Column, "sale_table",
     "SaleSeries", "ALTER TABLE sale_table ADD COLUMN SaleSeries VARCHAR(200);",
     "ALTER TABLE sale_table ADD COLUMN SaleSeries VARCHAR(200) COLLATE \"C\";"},
    {">add Field CashType sale_table", ">CashType sale_table ", Kind::Column, "sale_table",
     "CashType", "ALTER TABLE sale_table ADD COLUMN CashType INTEGER;",
     "ALTER TABLE sale_table ADD COLUMN CashType INTEGER;"},
    {">add Field Pinyin base_table", ">Pinyin base_table ", Kind::Column, "base_table", "Pinyin",
     "ALTER TABLE base_table ADD COLUMN Pinyin VARCHAR(100);",
     "ALTER TABLE base_table ADD COLUMN Pinyin VARCHAR(100);"},

    // Codes range and sort as bytes whatever the server's locale; SQLite does so already.
    {">Collate C code columns ", ">Collate C code columns ", Kind::CodeCollation, "sale_table",
     "barcode", "",
     "ALTER TABLE sale_table ALTER COLUMN barcode TYPE VARCHAR(50) COLLATE \"C\";\n"
     "ALTER TABLE base_table ALTER COLUMN barcode TYPE VARCHAR(50) COLLATE \"C\",\n"
     "    ALTER COLUMN ProKindId TYPE VARCHAR(50) COLLATE \"C\";\n"
     "ALTER TABLE BaseDetail ALTER COLUMN Barcode TYPE TEXT COLLATE \"C\";\n"
     "ALTER TABLE ProKind ALTER COLUMN selfid TYPE TEXT COLLATE \"C\",\n"
     "    ALTER COLUMN Parentid TYPE TEXT COLLATE \"C\";\n"
     "ALTER TABLE InProduct ALTER COLUMN Pan_sn TYPE VARCHAR(60) COLLATE \"C\";\n"
     "ALTER TABLE InProduct_Salve ALTER COLUMN barcode TYPE VARCHAR(60) COLLATE \"C\";\n"
     "ALTER TABLE PAN_MAIN ALTER COLUMN Pan_SN TYPE TEXT COLLATE \"C\";\n"
     "ALTER TABLE PAN_salve ALTER COLUMN barcode TYPE TEXT COLLATE \"C\";\n"
     "ALTER TABLE CtmemberPrice ALTER COLUMN Barcode TYPE VARCHAR(100) COLLATE \"C\";\n"
     "ALTER TABLE JiaoJieban ALTER COLUMN Danhao TYPE TEXT COLLATE \"C\";\n"
     "ALTER TABLE GuadanMain ALTER COLUMN Danhao TYPE TEXT COLLATE \"C\";\n"
     "ALTER TABLE GuadanDetail ALTER COLUMN Danhao TYPE TEXT COLLATE \"C\",\n"
     "    ALTER COLUMN barcode TYPE TEXT COLLATE \"C\";\n"
     "ALTER TABLE Sletmp ALTER COLUMN barcode TYPE VARCHAR(50) COLLATE \"C\";"},

#define SHOP_INDEX_STEP(index, onTable, definition)                                                \
    {                                                                                              \
        ">add Index " index " ", ">" index " ", Kind::Index, onTable, index, definition ";",       \
            definition ";"                                                                         \
    }
    SHOP_INDEX_STEP("ux_worker_table_workername", "worker_table",
                    "CREATE UNIQUE INDEX ux_worker_table_workername ON worker_table (workername)"),
    SHOP_INDEX_STEP("ux_access_user_code", "Access",
                    "CREATE UNIQUE INDEX ux_access_user_code ON Access (WorkeName, AccessCode)"),
    SHOP_INDEX_STEP("ix_base_table_barcode", "base_table",
                    "CREATE INDEX ix_base_table_barcode ON base_table (barcode)"),
    SHOP_INDEX_STEP("ix_sale_table_saleseries", "sale_table",
                    "CREATE INDEX ix_sale_table_saleseries ON sale_table (SaleSeries)"),
    SHOP_INDEX_STEP("ix_sale_table_guidsign", "sale_table",
                    "CREATE INDEX ix_sale_table_guidsign ON sale_table (GuidSign)"),
    SHOP_INDEX_STEP("ix_basedetail_barcode", "BaseDetail",
                    "CREATE INDEX ix_basedetail_barcode ON BaseDetail (Barcode)"),
    SHOP_INDEX_STEP("ix_basedetail_mid", "BaseDetail",
                    "CREATE INDEX ix_basedetail_mid ON BaseDetail (Mid)"),
    SHOP_INDEX_STEP("ix_ctmemberprice_barcode", "CtmemberPrice",
                    "CREATE INDEX ix_ctmemberprice_barcode ON CtmemberPrice (Barcode)"),
    // A card number names one member; older files have a plain index in its place.
    {">add Index ux_ctmember_ctmemberno ", ">ux_ctmember_ctmemberno ", Kind::Index, "CtMember",
     "ux_ctmember_ctmemberno",
     "DROP INDEX IF EXISTS ix_ctmember_ctmemberno;\n"
     "CREATE UNIQUE INDEX ux_ctmember_ctmemberno ON CtMember (CtMemberNO);",
     "DROP INDEX IF EXISTS ix_ctmember_ctmemberno;\n"
     "CREATE UNIQUE INDEX ux_ctmember_ctmemberno ON CtMember (CtMemberNO);"},
    SHOP_INDEX_STEP("ix_inproduct_salve_inpid", "InProduct_Salve",
                    "CREATE INDEX ix_inproduct_salve_inpid ON InProduct_Salve (InPid)"),
    SHOP_INDEX_STEP("ix_pan_salve_panid", "PAN_salve",
                    "CREATE INDEX ix_pan_salve_panid ON PAN_salve (PanID)"),
    SHOP_INDEX_STEP("ix_guadandetail_danhao", "GuadanDetail",
                    "CREATE INDEX ix_guadandetail_danhao ON GuadanDetail (Danhao)"),
    // Replaces the date-only index of the first schema: sale numbers are looked up by both.
    {">add Index ix_sale_table_saledate_series ", ">ix_sale_table_saledate_series ", Kind::Index,
     "sale_table", "ix_sale_table_saledate_series",
     "DROP INDEX IF EXISTS ix_sale_table_saledate;\n"
     "CREATE INDEX ix_sale_table_saledate_series ON sale_table (saledate, SaleSeries);",
     "DROP INDEX IF EXISTS ix_sale_table_saledate;\n"
     "CREATE INDEX ix_sale_table_saledate_series ON sale_table (saledate, SaleSeries);"},
    SHOP_INDEX_STEP("ix_sale_table_presonsale_id", "sale_table",
                    "CREATE INDEX ix_sale_table_presonsale_id ON sale_table (PresonSale, id)"),
    {">add Field ScreenSign GuadanMain", ">ScreenSign GuadanMain ", Kind::Column, "GuadanMain",
     "ScreenSign", "ALTER TABLE GuadanMain ADD COLUMN ScreenSign TEXT;",
     "ALTER TABLE GuadanMain ADD COLUMN ScreenSign TEXT COLLATE \"C\";"},
    // SQLite adds no key column to a table that has rows, so the table is made anew.
    {">add Field id AcrossWork", ">id AcrossWork ", Kind::Column, "AcrossWork", "id",
     "CREATE TABLE AcrossWork_upgrade (\n"
     "    id          INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "    SaleStartId INTEGER,\n"
     "    StDate      TIMESTAMP,\n"
     "    EnDate      TIMESTAMP,\n"
     "    Userid      VARCHAR(50),\n"
     "    ispass      INTEGER\n"
     ");\n"
     "INSERT INTO AcrossWork_upgrade (SaleStartId, StDate, EnDate, Userid, ispass)\n"
     "SELECT SaleStartId, StDate, EnDate, Userid, ispass FROM AcrossWork ORDER BY rowid;\n"
     "DROP TABLE AcrossWork;\n"
     "ALTER TABLE AcrossWork_upgrade RENAME TO AcrossWork;",
     "ALTER TABLE AcrossWork ADD COLUMN id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY "
     "KEY;"},
    SHOP_INDEX_STEP(
        "ux_acrosswork_open_userid", "AcrossWork",
        "CREATE UNIQUE INDEX ux_acrosswork_open_userid ON AcrossWork (Userid) WHERE ispass = 0"),
    SHOP_INDEX_STEP("ux_guadanmain_danhao", "GuadanMain",
                    "CREATE UNIQUE INDEX ux_guadanmain_danhao ON GuadanMain (Danhao)"),
    SHOP_INDEX_STEP("ix_base_table_prokindid", "base_table",
                    "CREATE INDEX ix_base_table_prokindid ON base_table (ProKindId)"),
    // Was a plain index at first; a document number is now given once per kind.
    {">add Index ux_inproduct_jinhuo_pan_sn ", ">ux_inproduct_jinhuo_pan_sn ", Kind::Index,
     "InProduct", "ux_inproduct_jinhuo_pan_sn",
     "DROP INDEX IF EXISTS ix_inproduct_jinhuo_pan_sn;\n"
     "CREATE UNIQUE INDEX ux_inproduct_jinhuo_pan_sn ON InProduct (Jinhuo, Pan_sn);",
     "DROP INDEX IF EXISTS ix_inproduct_jinhuo_pan_sn;\n"
     "CREATE UNIQUE INDEX ux_inproduct_jinhuo_pan_sn ON InProduct (Jinhuo, Pan_sn);",
     nullptr, nullptr,
     "SELECT Pan_sn, count(*) FROM InProduct WHERE Jinhuo IS NOT NULL AND Pan_sn IS NOT NULL\n"
     "GROUP BY Jinhuo, Pan_sn HAVING count(*) > 1 ORDER BY Pan_sn"},
    // A stocktake number is given once.
    {">add Index ux_pan_main_pan_sn ", ">ux_pan_main_pan_sn ", Kind::Index, "PAN_MAIN",
     "ux_pan_main_pan_sn", "CREATE UNIQUE INDEX ux_pan_main_pan_sn ON PAN_MAIN (Pan_SN);",
     "CREATE UNIQUE INDEX ux_pan_main_pan_sn ON PAN_MAIN (Pan_SN);", nullptr, nullptr,
     "SELECT Pan_SN, count(*) FROM PAN_MAIN WHERE Pan_SN IS NOT NULL\n"
     "GROUP BY Pan_SN HAVING count(*) > 1 ORDER BY Pan_SN"},
    // A report's first page of a period is read from here, whatever the history's length.
    SHOP_INDEX_STEP("ix_sale_table_saledate_id", "sale_table",
                    "CREATE INDEX ix_sale_table_saledate_id ON sale_table (saledate, id)"),
    // The stock of one item and its ledger are read by barcode.
    SHOP_INDEX_STEP("ix_sale_table_barcode", "sale_table",
                    "CREATE INDEX ix_sale_table_barcode ON sale_table (barcode)"),
    SHOP_INDEX_STEP("ix_inproduct_salve_barcode", "InProduct_Salve",
                    "CREATE INDEX ix_inproduct_salve_barcode ON InProduct_Salve (barcode)"),
    // Stocktake lines get a key of their own; SQLite makes the table anew to add one, and its
    // index with it.
    {">add Field PanSalveID PAN_salve", ">PanSalveID PAN_salve ", Kind::Column, "PAN_salve",
     "PanSalveID",
     "CREATE TABLE PAN_salve_upgrade (\n"
     "    PanSalveID  INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "    PanID       INTEGER,\n"
     "    barcode     TEXT,\n"
     "    goodsname   TEXT,\n"
     "    unit        TEXT,\n"
     "    Old_Number  REAL,\n"
     "    Fact_Number REAL,\n"
     "    Diff_Number REAL,\n"
     "    Memo        TEXT\n"
     ");\n"
     "INSERT INTO PAN_salve_upgrade (PanID, barcode, goodsname, unit, Old_Number, Fact_Number,\n"
     "    Diff_Number, Memo)\n"
     "SELECT PanID, barcode, goodsname, unit, Old_Number, Fact_Number, Diff_Number, Memo\n"
     "FROM PAN_salve ORDER BY rowid;\n"
     "DROP TABLE PAN_salve;\n"
     "ALTER TABLE PAN_salve_upgrade RENAME TO PAN_salve;\n"
     "CREATE INDEX ix_pan_salve_panid ON PAN_salve (PanID);",
     "ALTER TABLE PAN_salve ADD COLUMN PanSalveID INTEGER GENERATED BY DEFAULT AS IDENTITY "
     "PRIMARY KEY;"},
    SHOP_INDEX_STEP("ix_pan_salve_barcode", "PAN_salve",
                    "CREATE INDEX ix_pan_salve_barcode ON PAN_salve (barcode)"),
    // The stock views are long and differ by engine: their text is taken from the schema script
    // of the connection's engine, so it cannot drift from what a new database gets.
    {">Create View StockInfo ", ">StockInfo ", Kind::View, "StockInfo", "StockInfo", "", ""},
    {">Create View StockSup ", ">StockSup ", Kind::View, "StockSup", "StockSup", "", ""},
    // The alert's first form; the step after it gives the view its present definition.
    {">Create View Stockwarning ", ">Stockwarning ", Kind::View, "Stockwarning", "Stockwarning",
     kFirstStockwarning, kFirstStockwarning},
    // A barcode names one item; the writers of new items also take the catalogue's lock.
    {">add Index ux_base_table_barcode ", ">ux_base_table_barcode ", Kind::Index, "base_table",
     "ux_base_table_barcode", "CREATE UNIQUE INDEX ux_base_table_barcode ON base_table (barcode);",
     "CREATE UNIQUE INDEX ux_base_table_barcode ON base_table (barcode);", nullptr, nullptr,
     "SELECT barcode, count(*) FROM base_table WHERE barcode IS NOT NULL\n"
     "GROUP BY barcode HAVING count(*) > 1 ORDER BY barcode"},
    // A limit of 0 is no limit, as the goods list's filters have it; the alert tells its side.
    {">Recreate View Stockwarning ", ">Stockwarning WarnSide ", Kind::ViewColumn, "Stockwarning",
     "WarnSide", "", ""},
    // "Find Name" of the goods list reads a range of names in code point order ("C" on
    // PostgreSQL, where the column keeps the database's collation).
    {">add Index ix_base_table_goodsname ", ">ix_base_table_goodsname ", Kind::Index, "base_table",
     "ix_base_table_goodsname", "CREATE INDEX ix_base_table_goodsname ON base_table (goodsname);",
     "CREATE INDEX ix_base_table_goodsname ON base_table (goodsname COLLATE \"C\");"},
#undef SHOP_INDEX_STEP
};

// Both sides are lowered, so a step's spelling matches however the object was written when it was
// made; :type is 'table', 'view' or 'index'.
constexpr SqlStatement kSqliteTable{"the catalogue", R"(SELECT count(*) FROM sqlite_master
WHERE type = :type AND lower(name) = lower(:name))"};
constexpr SqlStatement kSqliteColumn{"the catalogue",
                                     R"(SELECT count(*) FROM pragma_table_info(:table)
WHERE lower(name) = lower(:name))"};
// PostgreSQL folds unquoted names to lower case, so :name is lowered and compared exactly; only
// the current schema is searched.
constexpr SqlStatement kPostgresTable{"the catalogue",
                                      R"(SELECT count(*) FROM information_schema.tables
WHERE table_schema = current_schema() AND table_name = lower(:name) AND table_type = :type)"};
constexpr SqlStatement kPostgresColumn{"the catalogue",
                                       R"(SELECT count(*) FROM information_schema.columns
WHERE table_schema = current_schema() AND table_name = lower(:table)
  AND column_name = lower(:name))"};
// A column counts as present only once its collation is "C", so an uncollated column still needs
// the step.
constexpr SqlStatement kPostgresCollation{"the catalogue",
                                          R"(SELECT count(*) FROM information_schema.columns
WHERE table_schema = current_schema() AND table_name = lower(:table)
  AND column_name = lower(:name) AND collation_name = 'C')"};
// Index names are looked up in the current schema only, whichever table they are on.
constexpr SqlStatement kPostgresIndex{"the catalogue", R"(SELECT count(*) FROM pg_indexes
WHERE schemaname = current_schema() AND indexname = lower(:name))"};

// user_version is an integer in the SQLite file header; it reads 0 on a file that was never
// stamped.
constexpr SqlStatement kSqliteVersion{"the schema version", "PRAGMA user_version"};
constexpr SqlStatement kPostgresVersion{"the schema version",
                                        "SELECT max(Version) FROM SchemaVersion"};
constexpr SqlStatement kPostgresVersionTable{"the schema version",
                                             R"(CREATE TABLE IF NOT EXISTS SchemaVersion (
    Version INTEGER NOT NULL))"};
// Emptied before each insert, so the table keeps one row after every stamp.
constexpr SqlStatement kPostgresVersionClear{"the schema version", "DELETE FROM SchemaVersion"};
// A pragma takes no bound value; the number is ours, not typed text.
constexpr SqlStatement kSqliteVersionSet{"the schema version", "PRAGMA user_version = %1"};
// A view that a step makes anew as the script has it.
constexpr SqlStatement kDropView{"the upgrade step", "DROP VIEW IF EXISTS %1"};
constexpr SqlStatement kPostgresVersionSet{"the schema version",
                                           "INSERT INTO SchemaVersion (Version) VALUES (:version)"};

// A count above 0 is true; a failed query is passed on as a failure, not read as absence.
Result<bool> counted(const QSqlDatabase &db, const SqlStatement &statement, const SqlValues &values)
{
    auto count = Sql::scalar(db, statement, values);
    if (!count.ok())
        return fail(count);
    return count.value().toInt() > 0;
}

// Checks a single name of the step; isPresent calls it once for each name.
Result<bool> objectPresent(const QSqlDatabase &db, const Step &step, const QString &name)
{
    const bool sqlite = Dialect::of(db).isSqlite();
    const QString table = QString::fromLatin1(step.table);
    switch (step.kind) {
    case Kind::Table:
    case Kind::View:
        // Example: the AcrossWork step on SQLite asks for type "table" and name "AcrossWork".
        if (sqlite)
            return counted(
                db, kSqliteTable,
                {{":type", step.kind == Kind::Table ? "table" : "view"}, {":name", name}});
        // information_schema writes a table's type as 'BASE TABLE' and a view's as 'VIEW'.
        return counted(
            db, kPostgresTable,
            {{":name", name}, {":type", step.kind == Kind::Table ? "BASE TABLE" : "VIEW"}});
    case Kind::Index:
        if (sqlite)
            return counted(db, kSqliteTable, {{":type", "index"}, {":name", name}});
        return counted(db, kPostgresIndex, {{":name", name}});
    // For ViewColumn, the table is the view itself, e.g. Stockwarning with column WarnSide, which
    // appears only after the view is made anew.
    case Kind::Column:
    case Kind::ViewColumn:
        return counted(db, sqlite ? kSqliteColumn : kPostgresColumn,
                       {{":table", table}, {":name", name}});
    case Kind::CodeCollation:
        // Only the column named in the step, sale_table.barcode, is checked, although the step
        // alters many columns. On SQLite this is always true, and appliesTo keeps the step out
        // there anyway.
        if (sqlite)
            return true;
        return counted(db, kPostgresCollation, {{":table", table}, {":name", name}});
    }
    // Reached only by a kind value outside the cases above, which reads as "not present".
    return false;
}

// The CREATE VIEW statement of `name` in the engine's schema script, empty when it has none.
QString viewFromScript(Engine engine, const QString &name)
{
    // The trailing space keeps "StockInfo" from matching a view whose name merely begins with it.
    // The script must write exactly one space after CREATE VIEW and after the name, since
    // statements() keeps the inner whitespace.
    const QString head = QStringLiteral("CREATE VIEW %1 ").arg(name);
    // The script is read and split again on each call.
    for (const QString &statement : Schema::statements(Schema::script(engine))) {
        if (statement.startsWith(head, Qt::CaseInsensitive))
            return statement;
    }
    return {};
}

} // namespace

namespace SchemaSteps {

std::span<const Step> steps()
{
    return kSteps;
}

int currentVersion()
{
    // Appending a row raises this by one, so every file stamped before the change reads as older,
    // and checkVersion refuses an embedded one until it has been upgraded.
    return int(std::size(kSteps));
}

Result<bool> isPresent(const QSqlDatabase &db, const Step &step)
{
    // "Sale_StId,Sale_EnId" checks two columns, each trimmed. The step is present only when all of
    // them are, and the first failure or absence is returned as it is.
    const QStringList names = QString::fromLatin1(step.names).split(u',');
    for (const QString &name : names) {
        auto present = objectPresent(db, step, name.trimmed());
        if (!present.ok() || !present.value())
            return present;
    }
    return true;
}

Status apply(const QSqlDatabase &db, const Step &step)
{
    const Dialect dialect = Dialect::of(db);
    // The step's text is split like a script, so texts of several statements, such as the
    // AcrossWork rebuild, run one at a time; an empty text gives an empty list.
    QStringList statements =
        Schema::statements(QString::fromLatin1(dialect.isSqlite() ? step.sqlite : step.postgres));
    // The view named by the step's table is dropped and then made again from the engine's script.
    // Stockwarning gets its WarnSide column this way.
    if (step.kind == Kind::ViewColumn && statements.isEmpty()) {
        // The view is made anew as the script has it; nothing else is built on it.
        statements << kDropView.statement().arg(QString::fromLatin1(step.table))
                   << viewFromScript(dialect.isSqlite() ? Engine::Sqlite : Engine::Postgres,
                                     QString::fromLatin1(step.table));
        // The last entry is the script's statement; it is empty when the script holds no such
        // view.
        if (statements.constLast().isEmpty())
            return fail(QStringLiteral("The schema script has no view %1.")
                            .arg(QString::fromLatin1(step.table)));
    }
    // Here the step's names give the view's name. Nothing is dropped first, because upgrade calls
    // apply only when the view is absent.
    if (step.kind == Kind::View && statements.isEmpty()) {
        statements << viewFromScript(dialect.isSqlite() ? Engine::Sqlite : Engine::Postgres,
                                     QString::fromLatin1(step.names));
        if (statements.constFirst().isEmpty())
            return fail(QStringLiteral("The schema script has no view %1.")
                            .arg(QString::fromLatin1(step.names)));
    }
    // Both engines run these DDL statements inside a transaction. The commit comes only after
    // every statement has succeeded; an early return skips it, so a rebuild that fails after
    // creating its _upgrade table is not committed.
    Transaction transaction(db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    for (const QString &statement : statements) {
        if (auto done = Sql::run(db, "the upgrade step", statement); !done.ok())
            return fail(done);
    }
    return transaction.commit();
}

Result<int> repair(const QSqlDatabase &db, const Step &step)
{
    // A step without a repair reports 0 rows, which upgrade treats as nothing to announce.
    if (!step.repair)
        return 0;
    // The count returned here is what upgrade compares with 0 to decide whether to announce the
    // repair.
    return Sql::run(db, "the upgrade repair", QString::fromLatin1(step.repair));
}

QString doneText(const char *label)
{
    // Labels end with a space, so ">Ypdm " gives ">Ypdm >>Update Succeed".
    return QString::fromUtf8(label) + QStringLiteral(">>Update Succeed");
}

QString presentText(const char *label)
{
    // With an empty label this gives the suffix alone, which a caller can test the end of a line
    // against to tell which steps were found present.
    return QString::fromUtf8(label) + QStringLiteral("×Eixst×");
}

QString notNeededText(const char *label)
{
    return QString::fromUtf8(label) + QStringLiteral("not needed on this database");
}

bool appliesTo(const QSqlDatabase &db, const Step &step)
{
    // Only the collation step on SQLite is excluded; every other step applies on both engines.
    return !(step.kind == Kind::CodeCollation && Dialect::of(db).isSqlite());
}

QString failedText(const char *label, const QString &error)
{
    return QString::fromUtf8(label) + QStringLiteral("failed: ") + error;
}

// Reports the values that block a unique index. It is empty when the step has no duplicates query
// or when the query finds no values.
Result<QString> duplicatesText(const QSqlDatabase &db, const Step &step)
{
    if (!step.duplicates)
        return QString();
    // Each row holds the repeated value in column 0 and its row count in column 1.
    auto held = Sql::rows(db, "the duplicate values", QString::fromLatin1(step.duplicates));
    if (!held.ok())
        return fail(held);
    if (held->isEmpty())
        return QString();
    // At most 20 values are named, while the row total covers them all. Example: 23 values give 20
    // named, then " and 3 more", with rows summing the counts of all 23.
    constexpr int kNamed = 20;
    qlonglong rows = 0;
    QStringList named;
    for (const QVariantList &row : held.value()) {
        rows += row.value(1).toLongLong();
        if (named.size() < kNamed)
            named << QStringLiteral("%1 (%2 rows)")
                         .arg(row.value(0).toString(), row.value(1).toString());
    }
    QString list = named.join(QStringLiteral(", "));
    if (held->size() > kNamed)
        list += QStringLiteral(" and %1 more").arg(held->size() - kNamed);
    // The two-string arg fills %1 and %2; each following arg then fills the lowest marker left: %3
    // the number of values, %4 the row total, %5 the list.
    return QStringLiteral("The unique index %1 of %2 is not there yet: %3 values are held by "
                          "more than one row, %4 rows in all: %5. It is added by the first run "
                          "of Harrowmend after each of them is held by one row.")
        .arg(QString::fromLatin1(step.names), QString::fromLatin1(step.table))
        .arg(held->size())
        .arg(rows)
        .arg(list);
}

// One sentence per line for each step that has a duplicates query and is still absent. A failed
// check or a failed query is skipped silently, and the result is empty when nothing is held back.
QString keptOutNotice(const QSqlDatabase &db)
{
    QStringList sentences;
    for (const Step &step : steps()) {
        if (!step.duplicates)
            continue;
        auto present = isPresent(db, step);
        if (!present.ok() || present.value())
            continue;
        auto text = duplicatesText(db, step);
        if (text.ok() && !text->isEmpty())
            sentences << text.value();
    }
    return sentences.join(QLatin1Char('\n'));
}

bool upgrade(const QSqlDatabase &db, const std::function<void(const QString &)> &line)
{
    // complete means every applicable step is there at the end; stampable is the weaker test that
    // gates the version stamp.
    bool complete = true;
    // Every step there, or kept out only by rows the shop stored.
    bool stampable = true;
    for (const Step &step : steps()) {
        // Presence is read before appliesTo. On SQLite the collation check answers true without a
        // query.
        auto present = isPresent(db, step);
        bool there = present.ok() && present.value();
        bool added = false;
        // A step that does not apply changes neither complete nor stampable.
        if (!appliesTo(db, step)) {
            line(notNeededText(step.presentLabel));
            continue;
        }
        // Kept out by rows the shop stored: reported, tried again next run, no lock-out.
        bool keptOut = false;
        if (!present.ok()) {
            line(failedText(step.presentLabel, present.error()));
        } else if (there) {
            line(presentText(step.presentLabel));
        } else if (auto applied = apply(db, step); applied.ok()) {
            line(doneText(step.doneLabel));
            there = added = true;
        } else if (auto held = duplicatesText(db, step); held.ok() && !held->isEmpty()) {
            line(failedText(step.presentLabel, held.value()));
            keptOut = true;
        } else {
            line(failedText(step.presentLabel, applied.error()));
        }
        // Example: a unique index held back by duplicates leaves complete false but stampable
        // true, so the version is still stamped and upgrade returns false. The next run retries
        // the step, because every step's presence is checked whatever the version.
        complete = complete && there;
        stampable = stampable && (there || keptOut);
        // A repair runs on every run once its object is there. The Ctzhekou update is announced
        // only when its step was just added or it changed rows.
        if (!there || !step.repair)
            continue;
        auto mended = repair(db, step);
        if (!mended.ok()) {
            line(failedText(step.presentLabel, mended.error()));
            // A failed repair also blocks stamping.
            complete = stampable = false;
        } else if (added || mended.value() > 0) {
            line(doneText(step.repairLabel));
        }
    }
    // Returns without stamping, so the stored version stays as it was and checkVersion keeps
    // refusing an embedded file.
    if (!stampable)
        return false;
    auto stored = storedVersion(db);
    if (!stored.ok()) {
        line(stored.error());
        return false;
    }
    // A stored version at or above the current one is never lowered.
    if (stored.value() >= currentVersion())
        return complete;
    if (auto stamped = stampVersion(db, currentVersion()); !stamped.ok()) {
        line(stamped.error());
        return false;
    }
    return complete;
}

Result<int> storedVersion(const QSqlDatabase &db)
{
    if (Dialect::of(db).isSqlite()) {
        auto version = Sql::scalar(db, kSqliteVersion);
        if (!version.ok())
            return fail(version);
        return version.value().toInt();
    }
    // A PostgreSQL database without the SchemaVersion table reads as version 0.
    auto hasTable =
        counted(db, kPostgresTable, {{":name", "SchemaVersion"}, {":type", "BASE TABLE"}});
    if (!hasTable.ok())
        return fail(hasTable);
    if (!hasTable.value())
        return 0;
    auto version = Sql::scalar(db, kPostgresVersion);
    if (!version.ok())
        return fail(version);
    return version.value().toInt();
}

Status stampVersion(const QSqlDatabase &db, int version)
{
    if (Dialect::of(db).isSqlite()) {
        return Status::from(
            Sql::run(db, kSqliteVersionSet.name, kSqliteVersionSet.statement().arg(version)));
    }
    // Table creation, clearing and the insert share one transaction, so the stamp lands whole:
    // afterwards the table holds exactly one row, the given version.
    Transaction transaction(db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    for (const SqlStatement &statement : {kPostgresVersionTable, kPostgresVersionClear}) {
        if (auto done = Sql::run(db, statement); !done.ok())
            return fail(done);
    }
    if (auto done = Sql::run(db, kPostgresVersionSet, {{":version", version}}); !done.ok())
        return fail(done);
    return transaction.commit();
}

QString olderText(const QString &where, int stored)
{
    return QStringLiteral("The database %1 has the layout of an older release (version %2; this "
                          "program needs version %3). Run Harrowmend in the program folder to "
                          "bring it up to date, then start again.")
        .arg(where)
        .arg(stored)
        .arg(currentVersion());
}

QString newerText(const QString &where, int stored)
{
    return QStringLiteral("The database %1 was made by a newer release of Shopdesk (version %2; "
                          "this program knows versions up to %3). Start the newer release, or "
                          "restore a backup made for this one.")
        .arg(where)
        .arg(stored)
        .arg(currentVersion());
}

// A newer version is refused on both engines, an older one only on SQLite. Example: a PostgreSQL
// database stamped 3 passes while currentVersion is above 3.
Status checkVersion(const QSqlDatabase &db, const QString &where)
{
    auto stored = storedVersion(db);
    if (!stored.ok())
        return fail(stored);
    if (stored.value() > currentVersion())
        return fail(newerText(where, stored.value()));
    // Harrowmend upgrades the embedded file only; a server database is made by Fernwick whole.
    if (stored.value() < currentVersion() && Dialect::of(db).isSqlite())
        return fail(olderText(where, stored.value()));
    return {};
}

} // namespace SchemaSteps
