/*
 * Defines the SQL for emptying groups of tables and for compacting the database, the fixed list of
 * clear groups, and the two operations that run them on a connection. Each group pairs an object
 * name and caption with its delete statements and a success message. clear() runs one group's
 * deletes inside a Transaction, stops at the first failure and commits only when every statement
 * succeeded. compact() refuses to run while a transaction is open and drops the connection's kept
 * statements. It then issues a plain VACUUM on SQLite or, on other dialects, lists the current
 * schema's tables and vacuums those whose names pass a lowercase identifier pattern.
 */
#include "core/maintenance/cleardata.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Reads the PostgreSQL catalogue, so compact() uses it only after ruling out SQLite.
constexpr SqlStatement kTables{
    "compaction: tables",
    "SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY "
    "tablename"};
constexpr SqlStatement kVacuum{"compaction", "VACUUM"};
// The tables go in as a list of plain names read from the catalogue: VACUUM takes no bound values.
constexpr SqlStatement kVacuumTables{"compaction", "VACUUM (ANALYZE) %1"};

constexpr SqlStatement kClearSales{"clear: sales", "delete from Sale_table"};
constexpr SqlStatement kClearStocktakeHeads{"clear: stocktaking heads", "delete from Pan_main"};
constexpr SqlStatement kClearStocktakeLines{"clear: stocktaking lines", "delete from Pan_salve"};
constexpr SqlStatement kClearDocumentHeads{"clear: stock document heads", "delete from Inproduct"};
constexpr SqlStatement kClearDocumentLines{"clear: stock document lines",
                                           "delete from InProduct_salve"};
constexpr SqlStatement kClearItems{"clear: items", "delete from Base_table"};
constexpr SqlStatement kClearExtraBarcodes{"clear: extra barcodes", "delete from BaseDetail"};
constexpr SqlStatement kClearShifts{"clear: shifts", "delete from AcrossWork"};
constexpr SqlStatement kClearHandovers{"clear: handovers", "delete from JiaoJieban"};
constexpr SqlStatement kClearSuppliers{"clear: suppliers", "delete from suppliers"};
// Keeps the category whose selfId is '1' while every other category row is deleted.
constexpr SqlStatement kClearCategories{"clear: categories",
                                        "delete from Prokind where selfId <> '1'"};
constexpr SqlStatement kClearCoupons{"clear: coupons", "delete from JifenZengsong"};

} // namespace

const QList<ClearGroup> &ClearData::groups()
{
    // Built once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QList<ClearGroup> groups = {
        {"Button1", "Clear Sales Data", {kClearSales}, "Successfully cleared"},
        {"Button2",
         "Clear inventory ",
         {kClearStocktakeHeads, kClearStocktakeLines},
         "Successfully cleared!"},
        {"Button3",
         "Clear stock && shipment",
         {kClearDocumentHeads, kClearDocumentLines},
         "Successfully cleared!"},
        {"Button4",
         "Clear Commodity Definition(Set Barcode)",
         {kClearItems, kClearExtraBarcodes},
         "Successfully cleared!"},
        {"Button5", "Clear shift info", {kClearShifts, kClearHandovers}, "Successfully cleared!"},
        {"Button6",
         "Clear supplier && commodity category",
         {kClearSuppliers, kClearCategories},
         "Successfully cleared!"},
        {"Button7",
         "Clear invalid coupon / Clear coupon used",
         {kClearCoupons},
         "Successfully cleared!"},
    };
    return groups;
}

Status ClearData::clear(const QSqlDatabase &db, const ClearGroup &group)
{
    Transaction transaction(db);
    // The failed begin status is handed back as it stands, so the caller sees why the transaction
    // could not start.
    if (!transaction.begun())
        return transaction.begun();
    for (const SqlStatement &statement : group.statements) {
        // The first failing statement ends the group before commit(), so the group's earlier
        // deletes are never committed.
        if (auto done = Sql::run(db, statement); !done.ok())
            return fail(done);
    }
    return transaction.commit();
}

Status ClearData::compact(const QSqlDatabase &db)
{
    // A depth above zero means a transaction is open on this connection, and VACUUM cannot run
    // inside one.
    if (Transaction::depth(db) > 0)
        return fail(QStringLiteral("The database cannot be compacted inside a transaction."));
    // A statement left open on the connection would keep VACUUM from running.
    Sql::forgetStatements(db);
    if (Dialect::of(db).isSqlite())
        return Status::from(Sql::exec(db, kVacuum));

    const auto tables = Sql::rows(db, kTables);
    if (!tables.ok())
        return fail(tables);
    // Only names of lowercase letters, digits and underscores are spliced into the statement; any
    // other name is skipped rather than quoted.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    QStringList names;
    for (const QVariantList &row : tables.value()) {
        const QString name = row.value(0).toString();
        if (plainName.match(name).hasMatch())
            names.append(name);
    }
    // An empty schema, or one where no name passes, succeeds without running anything.
    if (names.isEmpty())
        return {};
    // With tables a and b the statement becomes "VACUUM (ANALYZE) a, b".
    return Status::from(Sql::exec(db, kVacuumTables.name,
                                  kVacuumTables.statement().arg(names.join(QStringLiteral(", ")))));
}
