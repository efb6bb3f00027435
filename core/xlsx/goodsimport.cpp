#include "core/xlsx/goodsimport.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/goods/cataloguelock.h"
#include "core/xlsx/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Rows between two calls of the progress.
constexpr int kProgressEvery = 500;

// Rows are stored a batch at a time, one statement a batch, and the catalogue's unique index on
// the barcode leaves out a barcode it holds already (or that an earlier row of the batch added):
// a statement a row would make a full sheet take many times as long as reading it, on a server
// above all, and a lookup planned while the catalogue was empty would scan it for every batch.
constexpr int kBatchRows = 200;
// The batch's rows of placeholders go in as %1.
constexpr SqlStatement kAddItems{
    "import: add items",
    "INSERT INTO base_table (barcode, goodsname, guige, unit, INprice, price, Tprice, Cprice, "
    "Mprice, pifajia, number, ProKindId, beilv, unit2) VALUES %1 ON CONFLICT (barcode) DO NOTHING"};

enum class Kind
{
    Text,
    Number,
    Whole
};

// The fourteen columns read from each row, in workbook order, with the column each fills.
struct ImportColumn
{
    const char *placeholder;
    Kind kind;
    int length; // text columns: the width of the base_table column
};
constexpr ImportColumn kColumns[] = {
    {":barcode", Kind::Text, 50},  {":goodsname", Kind::Text, 50}, {":guige", Kind::Text, 20},
    {":unit", Kind::Text, 10},     {":inprice", Kind::Number, 0},  {":price", Kind::Number, 0},
    {":tprice", Kind::Number, 0},  {":cprice", Kind::Number, 0},   {":mprice", Kind::Number, 0},
    {":pifajia", Kind::Number, 0}, {":number", Kind::Number, 0},   {":kind", Kind::Text, 50},
    {":beilv", Kind::Whole, 0},    {":unit2", Kind::Text, 20},
};

// What the column stores for the cell's text; nothing when the column cannot take it. The cell
// is converted here rather than by the engine, as SQLite would keep "abc" in a number column.
std::optional<QVariant> valueOf(const ImportColumn &column, const QString &cell)
{
    if (column.kind == Kind::Text) {
        if (cell.size() > column.length)
            return std::nullopt;
        return QVariant(cell);
    }
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return QVariant(
            QMetaType(column.kind == Kind::Whole ? QMetaType::LongLong : QMetaType::Double));
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    if (column.kind == Kind::Number)
        return QVariant(number);
    if (number != std::floor(number) || std::fabs(number) > 2147483647.0)
        return std::nullopt;
    return QVariant(static_cast<qlonglong>(number));
}

// A row waiting in a batch: its row count (for the message of a failure) and its column values.
struct PendingItem
{
    int row = 0;
    QVariantList values;
};

QString placeholder(int column, size_t row)
{
    return QString::fromLatin1(kColumns[column].placeholder) + u'_' + QString::number(row);
}

// The item of a sheet row with a barcode, numbered `number` for the messages; nothing when a cell
// does not fit its column.
std::optional<PendingItem> itemOf(const XlsxRow &row, const QString &barcode, int number)
{
    PendingItem item{number, {}};
    item.values.reserve(qsizetype(std::size(kColumns)));
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        const auto value = valueOf(kColumns[c], c == 0 ? barcode : row.text(c));
        if (!value)
            return std::nullopt;
        item.values.append(*value);
    }
    return item;
}

// Reads the first row into `row` and checks that it holds the import's titles. A failure's error
// is the message to show.
Status readTitles(SheetRows &rows, XlsxRow &row)
{
    if (!rows.next(row)) {
        if (rows.failed())
            return fail(GoodsImportTexts::otherWrong(0) + u'\n' + rows.error());
        row = {};
    }
    const QStringList &expected = GoodsImport::titles();
    for (int c = 0; c < expected.size(); ++c) {
        if (row.text(c).trimmed() != expected.at(c))
            return fail(GoodsImportTexts::wrongFormat());
    }
    return {};
}

// The message of an import the database refused at the row count `row`, with the reason.
QString failedAt(int row, const QString &why)
{
    return GoodsImportTexts::otherWrong(row) + u'\n' + GoodsImportTexts::notStored(why);
}

// Stores the items of `batch` whose barcode neither the catalogue nor an earlier item holds, in
// workbook order; counts them added, the others skipped. A failure's error is the message to show.
Status storeBatch(const QSqlDatabase &db, const std::vector<PendingItem> &batch,
                  GoodsImportCount &count)
{
    if (batch.empty())
        return {};
    QString rows;
    SqlValues values;
    values.reserve(qsizetype(batch.size()) * qsizetype(std::size(kColumns)));
    for (size_t i = 0; i < batch.size(); ++i) {
        rows += i ? QStringLiteral(", (") : QStringLiteral("(");
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
            const QString name = placeholder(c, i);
            rows += (c ? QStringLiteral(", ") : QString()) + name;
            values.append({name, batch[i].values.at(c)});
        }
        rows += u')';
    }
    const auto stored = Sql::run(db, kAddItems.name, kAddItems.statement().arg(rows), values);
    const QString why = stored.ok() ? QStringLiteral("The database reported %1 items added of %2.")
                                          .arg(stored.value())
                                          .arg(batch.size())
                                    : stored.error();
    if (!stored.ok() || stored.value() < 0 || size_t(stored.value()) > batch.size()) {
        qWarning("%s:%d: rows %d to %d: %s", __FILE__, __LINE__, batch.front().row,
                 batch.back().row, qPrintable(why));
        // A batch fails as a whole (a full disk, a lost connection), never for one of its rows,
        // whose cells were checked before: the count is where the reading had got to.
        return fail(failedAt(batch.back().row, why));
    }
    count.added += stored.value();
    count.skipped += int(batch.size()) - stored.value();
    return {};
}

} // namespace

QString GoodsImportTexts::succeeded(const GoodsImportCount &count)
{
    return QStringLiteral("Import Succeed! Count: %1.").arg(count.rows) +
           QStringLiteral("\nAdded %1 items, skipped %2 rows (barcode already in the catalogue "
                          "or empty).")
               .arg(count.added)
               .arg(count.skipped);
}

const QStringList &GoodsImport::titles()
{
    static const QStringList titles = {
        QStringLiteral("Barcode/SKU"),
        QStringLiteral("Description"),
        QStringLiteral("Depart"),
        QStringLiteral("Size"),
        QStringLiteral("Cost Price"),
        QStringLiteral("Selling price"),
        QStringLiteral("Special Price"),
        QStringLiteral("Promotion Price"),
        QStringLiteral("Member Price"),
        QStringLiteral("Wholesale Price"),
        QStringLiteral("Base Stock"),
        QStringLiteral("Categories"),
        QStringLiteral("UnitRate"),
        QStringLiteral("Second Unit"),
        QStringLiteral("Max Stock Warning"),
        QStringLiteral("Min Stock Warning"),
    };
    return titles;
}

Result<GoodsImportCount> GoodsImport::importFile(const QSqlDatabase &db, const QString &fileName,
                                                 const ImportProgress &progress)
{
    GoodsImportCount count;
    // The sheet is read a row at a time inside the transaction: a row costs its cells only while
    // it is stored, so the largest sheet fits in a few megabytes.
    auto opened = SheetRows::open(fileName, 0, SheetRows::OldFormat::Read);
    if (!opened.ok()) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(opened.error()));
        return fail(GoodsImportTexts::otherWrong(0) + u'\n' + opened.error());
    }
    SheetRows &rows = *opened.value();
    XlsxRow row;
    if (const Status read = readTitles(rows, row); !read.ok())
        return fail(read.error());

    Transaction transaction(db);
    if (!transaction.begun()) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(transaction.begun().error()));
        return fail(failedAt(0, transaction.begun().error()));
    }
    // Another import or editor between a row's "not in the catalogue yet" and its insert would
    // store the barcode twice; the writers of new items take turns.
    if (auto locked = LockCatalogue(db); !locked.ok()) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(locked.error()));
        return fail(failedAt(0, locked.error()));
    }
    std::vector<PendingItem> batch;
    batch.reserve(kBatchRows);
    while (rows.next(row)) {
        ++count.rows;
        if (progress && count.rows % kProgressEvery == 0 && !progress(count.rows))
            return fail(GoodsImportTexts::cancelled());
        const QString barcode = row.text(0).trimmed();
        if (barcode.isEmpty()) {
            ++count.skipped;
            continue;
        }
        std::optional<PendingItem> item = itemOf(row, barcode, count.rows);
        if (!item)
            return fail(GoodsImportTexts::otherWrong(count.rows));
        batch.push_back(std::move(*item));
        if (batch.size() == size_t(kBatchRows)) {
            if (const Status stored = storeBatch(db, batch, count); !stored.ok())
                return fail(stored.error());
            batch.clear();
        }
    }
    if (const Status stored = storeBatch(db, batch, count); !stored.ok())
        return fail(stored.error());
    if (rows.failed())
        return fail(GoodsImportTexts::otherWrong(count.rows + 1) + u'\n' + rows.error());
    if (auto committed = transaction.commit(); !committed.ok()) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(committed.error()));
        return fail(failedAt(count.rows, committed.error()));
    }
    return count;
}

QString GoodsImport::importedName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.absoluteDir().filePath(QStringLiteral("Import-") + info.fileName());
}

Status GoodsImport::markImported(const QString &fileName)
{
    // QFile::rename never replaces a file of the new name.
    if (!QFile::rename(fileName, importedName(fileName)))
        return fail(GoodsImportTexts::fileUsed());
    return {};
}
