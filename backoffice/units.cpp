/*
 * Reads and writes package units and items' extra barcodes through named SQL statements.
 * Units::save checks the typed number and name against the table before a single insert or update.
 * ExtraBarcodes::store replaces an item's whole extra-barcode list inside a transaction by
 * deleting it and inserting it again. ExtraBarcodeEditor keeps the item's list in memory: write
 * and removeRow build a changed copy, store it whole and adopt the copy only when storing
 * succeeds, so a failed store leaves m_rows as it was. Numbers pass between text and database
 * through Money parsing in both directions.
 */
#include "backoffice/units.h"

#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/money.h"
#include "core/rights.h"

namespace {

constexpr SqlStatement kAll{"units_all", "SELECT UnitNO, UnitName FROM UnitInfo ORDER BY UnitNO"};
// On an empty table max() gives NULL, which nextNumber turns into 1.
constexpr SqlStatement kMax{"units_max", "SELECT max(UnitNO) FROM UnitInfo"};
constexpr SqlStatement kNumberUsed{"units_number_used",
                                   "SELECT count(*) FROM UnitInfo WHERE UnitNO = :no"};
// Leaving out the original number lets an edit keep its own number: editing unit 3 and saving it
// as 3 counts 0.
constexpr SqlStatement kNumberUsedByOther{
    "units_number_used_by_other",
    "SELECT count(*) FROM UnitInfo WHERE UnitNO = :no AND UnitNO <> :original"};
constexpr SqlStatement kInsert{"units_insert",
                               "INSERT INTO UnitInfo (UnitNO, UnitName) VALUES (:no, :name)"};
constexpr SqlStatement kUpdate{
    "units_update", "UPDATE UnitInfo SET UnitNO = :no, UnitName = :name WHERE UnitNO = :original"};
constexpr SqlStatement kDelete{"units_delete", "DELETE FROM UnitInfo WHERE UnitNO = :no"};

// The rows have no key of their own, so the editor's "row" place is an index into this Barcode
// order as held in memory.
constexpr SqlStatement kExtraOf{
    "extra_barcodes_of",
    "SELECT Barcode, Danwei, huanSuan, xiaojia FROM BaseDetail WHERE Mid = :mid ORDER BY Barcode"};
constexpr SqlStatement kExtraClear{"extra_barcodes_clear",
                                   "DELETE FROM BaseDetail WHERE Mid = :mid"};
constexpr SqlStatement kExtraInsert{
    "extra_barcodes_insert",
    "INSERT INTO BaseDetail (Mid, Barcode, Danwei, huanSuan, xiaojia) VALUES (:mid, :barcode, "
    ":danwei, :huansuan, :xiaojia)"};

// Blank or unparsable text gives a null QVariant. store refuses unparsable non-blank text before
// it gets here, so a null it binds only ever comes from blank text.
QVariant numberOrNull(const QString &text)
{
    const std::optional<Money> money = Money::parse(text.trimmed());
    return money && money->isValid() ? QVariant(money->toDouble()) : QVariant();
}

QString numberText(const QVariant &value)
{
    // A NULL column becomes empty text, so it is stored back as NULL and not as a number.
    return value.isNull() ? QString() : Money::fromVariant(value).toShortest();
}

} // namespace

namespace Units {

int nameSize()
{
    return Schema::columnSize(QStringLiteral("base_table"), QStringLiteral("unit"));
}

Result<QList<UnitRow>> all(const QSqlDatabase &db)
{
    auto rows = Sql::rows(db, kAll);
    if (!rows.ok())
        return fail(rows);
    QList<UnitRow> out;
    for (const QVariantList &row : rows.value())
        out.append({row.value(0).toInt(), row.value(1).toString()});
    return out;
}

Statement listStatement()
{
    return Statement("units_list", kAll.statement()).ordered({}, {QStringLiteral("UnitNO")});
}

ListDeclaration list()
{
    return {"units",
            QStringLiteral("Package unit"),
            Right::PackageUnit,
            listStatement(),
            {
                Column("UnitNO", "NO"),
                Column("UnitName", "UnitName").width(160),
            }};
}

Result<int> nextNumber(const QSqlDatabase &db)
{
    auto max = Sql::scalar(db, kMax);
    if (!max.ok())
        return fail(max);
    // Example: numbers 1, 2 and 7 give 8; no rows gives 1.
    return max.value().isNull() ? 1 : max.value().toInt() + 1;
}

Status save(const QSqlDatabase &db, const QString &numberText, const QString &name,
            std::optional<int> originalNo)
{
    bool isNumber = false;
    // The text is trimmed first, so " 12 " is 12, while "12a", blank text or a value outside int
    // all fail.
    const int number = numberText.trimmed().toInt(&isNumber);
    if (!isNumber)
        return Status::failure(notNumberText());
    // The checks run in a fixed order (number, then duplicate, then blank name, then length), so a
    // duplicate number is reported before a blank name, and the database is queried before the
    // name is looked at.
    auto used = originalNo ? Sql::scalar(db, kNumberUsedByOther,
                                         {{QStringLiteral(":no"), number},
                                          {QStringLiteral(":original"), *originalNo}})
                           : Sql::scalar(db, kNumberUsed, {{QStringLiteral(":no"), number}});
    if (!used.ok())
        return fail(used);
    if (used.value().toInt() > 0)
        return Status::failure(repeatedText());
    if (name.trimmed().isEmpty())
        return Status::failure(nameEmptyText());
    if (const QString refusal = Schema::lengthRefusal(
            QStringLiteral("base_table"), QStringLiteral("unit"), name, QStringLiteral("Unit"));
        !refusal.isEmpty())
        return Status::failure(refusal);
    // An update may change the number itself, so the row is found by the original number.
    auto written =
        originalNo ? Sql::run(db, kUpdate,
                              {{QStringLiteral(":no"), number},
                               {QStringLiteral(":name"), name},
                               {QStringLiteral(":original"), *originalNo}})
                   : Sql::run(db, kInsert,
                              {{QStringLiteral(":no"), number}, {QStringLiteral(":name"), name}});
    return Status::from(written);
}

Status remove(const QSqlDatabase &db, int unitNo)
{
    auto removed = Sql::run(db, kDelete, {{QStringLiteral(":no"), unitNo}});
    return Status::from(removed);
}

} // namespace Units

namespace ExtraBarcodes {

Result<QList<ExtraBarcode>> of(const QSqlDatabase &db, qlonglong itemId)
{
    auto rows = Sql::rows(db, kExtraOf, {{QStringLiteral(":mid"), itemId}});
    if (!rows.ok())
        return fail(rows);
    QList<ExtraBarcode> out;
    for (const QVariantList &row : rows.value())
        out.append({row.value(0).toString(), row.value(1).toString(), numberText(row.value(2)),
                    numberText(row.value(3))});
    return out;
}

Status store(const QSqlDatabase &db, qlonglong itemId, const QList<ExtraBarcode> &rows)
{
    // Every failure below returns before commit(), so neither the delete nor any insert is
    // committed.
    Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    // Deleting first makes `rows` replace the item's list rather than add to it.
    if (auto cleared = Sql::run(db, kExtraClear, {{QStringLiteral(":mid"), itemId}}); !cleared.ok())
        return fail(cleared);
    for (const ExtraBarcode &row : rows) {
        const QString barcode = row.Barcode.trimmed();
        if (barcode.isEmpty())
            continue;
        // A number that is not one is refused rather than stored as nothing.
        for (const QString &number : {row.huanSuan, row.xiaojia}) {
            // Example: "abc" is refused, while "" or "  " is stored as NULL.
            if (!number.trimmed().isEmpty() && numberOrNull(number).isNull())
                return Status::failure(
                    QStringLiteral("The text \"%1\" of the extra barcode %2 is not a number.")
                        .arg(number, barcode));
        }
        auto inserted = Sql::run(db, kExtraInsert,
                                 {{QStringLiteral(":mid"), itemId},
                                  {QStringLiteral(":barcode"), barcode},
                                  {QStringLiteral(":danwei"), row.Danwei},
                                  {QStringLiteral(":huansuan"), numberOrNull(row.huanSuan)},
                                  {QStringLiteral(":xiaojia"), numberOrNull(row.xiaojia)}});
        if (!inserted.ok())
            return fail(inserted);
    }
    return transaction.commit();
}

GridColumns columns()
{
    return {Column("Barcode", "Barcode").width(130), Column("Danwei", "Unit"),
            Column("huanSuan", "ChangeRate").alignRight(),
            Column("xiaojia", "Retail Price").alignRight()};
}

QList<QVariantList> listRows(const QList<ExtraBarcode> &rows)
{
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const ExtraBarcode &row : rows)
        out.append({row.Barcode, row.Danwei, row.huanSuan, row.xiaojia});
    return out;
}

} // namespace ExtraBarcodes

ExtraBarcodeEditor::ExtraBarcodeEditor(const QSqlDatabase &db, qlonglong itemId,
                                       QList<ExtraBarcode> rows)
    : RecordEditor(db, {}), m_itemId(itemId), m_rows(std::move(rows))
{}

// The place is stored as "row" so that write can find the row again when it is edited.
QVariantMap ExtraBarcodeEditor::valuesOf(const ExtraBarcode &row, int place)
{
    return {{QStringLiteral("Barcode"), row.Barcode},
            {QStringLiteral("Danwei"), row.Danwei},
            {QStringLiteral("huanSuan"), row.huanSuan},
            {QStringLiteral("xiaojia"), row.xiaojia},
            {QStringLiteral("row"), place}};
}

ExtraBarcode ExtraBarcodeEditor::rowOf() const
{
    const auto text = [this](const char *field) {
        return value(QString::fromLatin1(field)).toString();
    };
    // Only the barcode is trimmed; the other texts stay as typed, and store and numberOrNull trim
    // them when used.
    return {text("Barcode").trimmed(), text("Danwei"), text("huanSuan"), text("xiaojia")};
}

Status ExtraBarcodeEditor::beforePost()
{
    const ExtraBarcode row = rowOf();
    if (!row.Barcode.isEmpty())
        return {};
    // Only a new row that is blank throughout is dropped, and the Cancelled kind marks this. An
    // existing row whose barcode is cleared falls through to the refusal, even when its other
    // texts are blank too.
    if (state() == State::Inserting && row.Danwei.trimmed().isEmpty() &&
        row.huanSuan.trimmed().isEmpty() && row.xiaojia.trimmed().isEmpty()) {
        cancel();
        return fail(QStringLiteral("The new extra barcode row is empty, so it was dropped."),
                    ErrorKind::Cancelled);
    }
    return fail(noBarcodeText());
}

Result<qlonglong> ExtraBarcodeEditor::write()
{
    // A copy, so that a failed store leaves m_rows untouched.
    QList<ExtraBarcode> rows = m_rows;
    // A new row goes at the end: with 3 rows it takes place 3.
    int place = int(rows.size());
    if (state() == State::Editing) {
        place = original().value(QStringLiteral("row")).toInt();
        // A place outside the list is refused instead of writing past its end.
        if (place < 0 || place >= rows.size())
            return fail(QStringLiteral("The extra barcode being edited is no longer listed."));
        rows[place] = rowOf();
    } else {
        rows.append(rowOf());
    }
    if (Status stored = ExtraBarcodes::store(db(), m_itemId, rows); !stored.ok())
        return fail(stored);
    m_rows = rows;
    // The new row's place is recorded, so a later edit of the row just inserted finds it.
    setValue(QStringLiteral("row"), place);
    return qlonglong(place);
}

Status ExtraBarcodeEditor::removeRow(int place)
{
    if (place < 0 || place >= m_rows.size())
        return fail(QStringLiteral("There is no extra barcode to delete."));
    QList<ExtraBarcode> rows = m_rows;
    rows.removeAt(place);
    // The row is taken out of a copy and the rest stored whole; m_rows changes only if storing
    // succeeds.
    if (Status stored = ExtraBarcodes::store(db(), m_itemId, rows); !stored.ok())
        return stored;
    m_rows = rows;
    return {};
}
