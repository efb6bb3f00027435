#include "core/maintenance/cleardata.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr SqlStatement kTables{
    "compaction: tables",
    "SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY "
    "tablename"};

} // namespace

const QList<ClearGroup> &ClearData::groups()
{
    static const QList<ClearGroup> groups = {
        {"Button1",
         "Clear Sales Data",
         {{"clear: sales", "delete from Sale_table"}},
         "Successfully cleared"},
        {"Button2",
         "Clear inventory ",
         {{"clear: stocktaking heads", "delete from Pan_main"},
          {"clear: stocktaking lines", "delete from Pan_salve"}},
         "Successfully cleared!"},
        {"Button3",
         "Clear stock && shipment",
         {{"clear: stock document heads", "delete from Inproduct"},
          {"clear: stock document lines", "delete from InProduct_salve"}},
         "Successfully cleared!"},
        {"Button4",
         "Clear Commodity Definition(Set Barcode)",
         {{"clear: items", "delete from Base_table"},
          {"clear: extra barcodes", "delete from BaseDetail"}},
         "Successfully cleared!"},
        {"Button5",
         "Clear shift info",
         {{"clear: shifts", "delete from AcrossWork"},
          {"clear: handovers", "delete from JiaoJieban"}},
         "Successfully cleared!"},
        {"Button6",
         "Clear supplier && commodity category",
         {{"clear: suppliers", "delete from suppliers"},
          {"clear: categories", "delete from Prokind where selfId <> '1'"}},
         "Successfully cleared!"},
        {"Button7",
         "Clear invalid coupon / Clear coupon used",
         {{"clear: coupons", "delete from JifenZengsong"}},
         "Successfully cleared!"},
    };
    return groups;
}

Status ClearData::clear(const QSqlDatabase &db, const ClearGroup &group)
{
    Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    for (const ClearStatement &statement : group.statements) {
        if (auto done = Sql::run(db, statement.name, QString::fromLatin1(statement.text));
            !done.ok())
            return fail(done);
    }
    return transaction.commit();
}

Status ClearData::compact(const QSqlDatabase &db)
{
    if (Transaction::depth(db) > 0)
        return fail(QStringLiteral("The database cannot be compacted inside a transaction."));
    // A statement left open on the connection would keep VACUUM from running.
    Sql::forgetStatements(db);
    if (Dialect::of(db).isSqlite())
        return Status::from(Sql::exec(db, "compaction", QStringLiteral("VACUUM")));

    const auto tables = Sql::rows(db, kTables);
    if (!tables.ok())
        return fail(tables);
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    QStringList names;
    for (const QVariantList &row : tables.value()) {
        const QString name = row.value(0).toString();
        if (plainName.match(name).hasMatch())
            names.append(name);
    }
    if (names.isEmpty())
        return {};
    // VACUUM takes no bound values; the names come from the catalogue and are plain.
    return Status::from(Sql::exec(
        db, "compaction", QStringLiteral("VACUUM (ANALYZE) ") + names.join(QStringLiteral(", "))));
}
