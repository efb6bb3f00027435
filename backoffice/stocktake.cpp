/*
 * Keeps stocktake sheets: a header in PAN_MAIN and its lines in PAN_salve, each line holding the
 * book quantity, the counted one and their difference. StocktakeSheet::start or open first
 * rebuilds the stock work tables and snapshots tmp2, so book quantities come from that snapshot,
 * corrected for the sheet's own lines. saveLine, deleteLine and saveHeader then write single rows.
 * StocktakeLineEditor reads a line from its record fields, checks it in beforePost and stores it
 * in write through the sheet it was given. Two settable hooks run at fixed points of deleting a
 * sheet and numbering a new one.
 */
#include "backoffice/stocktake.h"

#include "backoffice/stock.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/helpers.h"

namespace {

constexpr SqlStatement kSheets{
    "stocktake_sheets", R"(SELECT PanId, Pan_date, Pan_SN, Memo FROM PAN_MAIN ORDER BY PanId)"};
constexpr SqlStatement kHeader{"stocktake_header",
                               R"(SELECT Pan_SN, Pan_date, Memo, Out_Sign FROM PAN_MAIN
    WHERE PanId = :id)"};
// The sign is written, not left to the column's default, so a sheet counts whatever the default
// of an older database says.
constexpr SqlStatement kInsertHeader{"stocktake_insert_header",
                                     R"(INSERT INTO PAN_MAIN (Pan_SN, Pan_date, Memo, Out_Sign)
    VALUES (:sn, :date, :memo, '*'))"};
// Lets start tell a number lost to another insert from any other insert failure.
constexpr SqlStatement kNumberTaken{"stocktake_number_taken",
                                    R"(SELECT COUNT(*) FROM PAN_MAIN WHERE Pan_SN = :sn)"};
constexpr SqlStatement kUpdateHeader{"stocktake_update_header",
                                     R"(UPDATE PAN_MAIN SET Pan_date = :date, Memo = :memo
    WHERE PanId = :id)"};
constexpr SqlStatement kDeleteLines{"stocktake_delete_lines",
                                    R"(DELETE FROM PAN_salve WHERE PanID = :id)"};
constexpr SqlStatement kDeleteHeader{"stocktake_delete_header",
                                     R"(DELETE FROM PAN_MAIN WHERE PanId = :id)"};
// Read after RebuildStockTables, so it holds the stock at the moment the sheet was started or
// opened.
constexpr SqlStatement kStock{"stocktake_snapshot", R"(SELECT barcode, Qty FROM tmp2)"};
constexpr SqlStatement kSheetDiffs{"stocktake_sheet_diffs",
                                   R"(SELECT barcode, SUM(Diff_Number) FROM PAN_salve
    WHERE PanID = :id GROUP BY barcode)"};
// The except parameter leaves out the line being edited; a new line passes 0.
constexpr SqlStatement kSheetDiffOfItem{"stocktake_sheet_diff_of_item",
                                        R"(SELECT SUM(Diff_Number) FROM PAN_salve
    WHERE PanID = :id AND barcode = :barcode AND PanSalveID <> :except)"};
constexpr SqlStatement kLines{
    "stocktake_lines", R"(SELECT PanSalveID, barcode, goodsname, unit, Old_Number, Fact_Number,
    Diff_Number, Memo FROM PAN_salve WHERE PanID = :id ORDER BY PanSalveID)"};
constexpr SqlStatement kItemExists{"stocktake_item_exists",
                                   R"(SELECT COUNT(*) FROM base_table WHERE barcode = :barcode)"};
constexpr SqlStatement kInsertLine{"stocktake_insert_line",
                                   R"(INSERT INTO PAN_salve (PanID, barcode, goodsname, unit,
    Old_Number, Fact_Number, Diff_Number, Memo)
    VALUES (:id, :barcode, :goodsname, :unit, :old, :fact, :diff, :memo))"};
// Both the row id and the sheet id must match, so a line of another sheet is never changed;
// kDeleteLine matches on the same pair.
constexpr SqlStatement kUpdateLine{
    "stocktake_update_line", R"(UPDATE PAN_salve SET barcode = :barcode, goodsname = :goodsname,
    unit = :unit, Old_Number = :old, Fact_Number = :fact, Diff_Number = :diff, Memo = :memo
    WHERE PanSalveID = :row AND PanID = :id)"};
constexpr SqlStatement kDeleteLine{
    "stocktake_delete_line", R"(DELETE FROM PAN_salve WHERE PanSalveID = :row AND PanID = :id)"};

// How many numbers start draws before giving up when each one collides.
constexpr int kNumberAttempts = 5;

// Empty by default. deleteSheet calls it only when set, since calling an empty std::function
// throws.
std::function<Status()> &afterLinesDeletedHook()
{
    static std::function<Status()> hook;
    return hook;
}

// Likewise empty unless set. start checks it before each call and passes the drawn number.
std::function<void(const QString &)> &beforeHeaderInsertHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Reads a quantity from text or a number. A null gives nothing, and the trimmed text must parse
// whole: " 3.5 " gives 3.5, while "" or "3 kg" gives nothing.
std::optional<double> quantity(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

namespace Stocktake {

QString numberPrefix()
{
    return QStringLiteral("SA");
}

Statement sheets()
{
    return Statement(kSheets).ordered({}, {QStringLiteral("PanId")});
}

ListDeclaration sheetList()
{
    return {"stocktake sheets",
            QStringLiteral("Stock Qty Adjustments"),
            Right::StockAdjustments,
            sheets(),
            {
                Column("Pan_date", "Date"),
                Column("Pan_SN", "No."),
                Column("Memo", "Comments").width(240),
            }};
}

Status deleteSheet(const QSqlDatabase &db, qlonglong sheetId)
{
    // Lines are deleted before the header, both in one transaction; any early return leaves the
    // transaction uncommitted.
    Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    const SqlValues id{{QStringLiteral(":id"), sheetId}};
    if (auto done = Sql::run(db, kDeleteLines, id); !done.ok())
        return Status::from(done);
    // The hook runs between the two deletes, and a failed status from it returns before the header
    // is deleted.
    if (afterLinesDeletedHook()) {
        if (Status hooked = afterLinesDeletedHook()(); !hooked)
            return hooked;
    }
    if (auto done = Sql::run(db, kDeleteHeader, id); !done.ok())
        return Status::from(done);
    return transaction.commit();
}

void setAfterLinesDeletedHook(std::function<Status()> hook)
{
    afterLinesDeletedHook() = std::move(hook);
}

void setBeforeHeaderInsertHook(std::function<void(const QString &number)> hook)
{
    beforeHeaderInsertHook() = std::move(hook);
}

} // namespace Stocktake

Result<StocktakeSheet> StocktakeSheet::start(const QSqlDatabase &db, const QDate &date)
{
    // The snapshot is taken while the id is still 0, so the sheet's own diffs at open stay empty,
    // as a new sheet has no lines.
    StocktakeSheet sheet(db);
    if (Status taken = sheet.takeSnapshot(); !taken)
        return fail(taken);
    QString lastError;
    // Each attempt draws a number and inserts the header in its own transaction, which is
    // committed only after a successful insert.
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        QString number;
        {
            Transaction transaction(db);
            if (!transaction.begun())
                return fail(transaction.begun());
            auto next = NextPanSn(db, Stocktake::numberPrefix());
            if (!next)
                return fail(next);
            number = next.value();
            // The hook sees the number after it is drawn and before it is stored.
            if (beforeHeaderInsertHook())
                beforeHeaderInsertHook()(number);
            auto id = Sql::insert(db, kInsertHeader, QStringLiteral("PanId"),
                                  {{QStringLiteral(":sn"), number},
                                   {QStringLiteral(":date"), sqlDate(date)},
                                   {QStringLiteral(":memo"), QString()}});
            // The members are filled only after the commit succeeds; a failed commit returns its
            // error and no sheet.
            if (id.ok()) {
                if (Status committed = transaction.commit(); !committed)
                    return fail(committed);
                sheet.m_id = id.value();
                sheet.m_number = number;
                sheet.m_date = date;
                return sheet;
            }
            lastError = id.error();
        }
        // Another terminal stored the same number meanwhile: draw the next one.
        auto taken = Sql::scalar(db, kNumberTaken, {{QStringLiteral(":sn"), number}});
        // Retry only when the number is now in use. A failed check, or a number still unused,
        // means the insert failed for another reason, which is reported as lastError.
        if (!taken.ok() || taken.value().toInt() == 0)
            return fail(lastError);
    }
    // After five collisions, the last insert error is returned.
    return fail(lastError);
}

Result<StocktakeSheet> StocktakeSheet::open(const QSqlDatabase &db, qlonglong sheetId)
{
    StocktakeSheet sheet(db);
    sheet.m_id = sheetId;
    // The header is read first, so a missing sheet fails before the stock tables are rebuilt. With
    // m_id set, the snapshot also reads the sheet's diffs.
    if (Status read = sheet.readHeader(); !read)
        return fail(read);
    if (Status taken = sheet.takeSnapshot(); !taken)
        return fail(taken);
    return sheet;
}

Status StocktakeSheet::readHeader()
{
    auto header = Sql::rows(m_db, kHeader, {{QStringLiteral(":id"), m_id}});
    if (!header)
        return Status::from(header);
    // An id with no header is a failure, not an empty sheet.
    if (header.value().isEmpty())
        return Status::failure(QStringLiteral("The stocktake sheet %1 is not stored.").arg(m_id));
    const QVariantList &row = header.value().first();
    m_number = row.value(0).toString();
    m_date = readDate(row.value(1));
    m_memo = row.value(2).toString();
    return {};
}

Status StocktakeSheet::takeSnapshot()
{
    if (Status rebuilt = RebuildStockTables(m_db); !rebuilt)
        return rebuilt;
    auto stock = Sql::rows(m_db, kStock);
    if (!stock)
        return Status::from(stock);
    // Both maps are cleared, so a second snapshot replaces the first instead of merging with it.
    m_stock.clear();
    for (const QVariantList &row : stock.value())
        m_stock.insert(row.value(0).toString(), row.value(1).toDouble());
    m_sheetAtOpen.clear();
    // m_sheetAtOpen holds, per barcode, the sum of this sheet's differences as stored when the
    // snapshot was taken.
    if (m_id != 0) {
        auto diffs = Sql::rows(m_db, kSheetDiffs, {{QStringLiteral(":id"), m_id}});
        if (!diffs)
            return Status::from(diffs);
        for (const QVariantList &row : diffs.value())
            m_sheetAtOpen.insert(row.value(0).toString(), row.value(1).toDouble());
    }
    return {};
}

Statement StocktakeSheet::lines() const
{
    return Statement(kLines, {{QStringLiteral(":id"), m_id}})
        .ordered({}, {QStringLiteral("PanSalveID")});
}

ListDeclaration StocktakeSheet::lineList() const
{
    return {QStringLiteral("stocktake lines"), QStringLiteral("Input Detail"), 0, lines(),
            lineColumns()};
}

GridColumns StocktakeSheet::lineColumns()
{
    return {Column("barcode", "Barcode").width(130),
            Column("goodsname", "Description").width(200),
            Column("unit", "Unit"),
            Column("Old_Number", "Stock Qty").format("0.00"),
            Column("Fact_Number", "Physical Qty").format("0.00"),
            Column("Diff_Number", "Difference Qty").format("0.00"),
            Column("Memo", "Remark")};
}

StocktakeLine StocktakeSheet::lineOf(const QVariantMap &values)
{
    StocktakeLine line;
    line.rowId = values.value(QStringLiteral("pansalveid")).toLongLong();
    line.barcode = values.value(QStringLiteral("barcode")).toString();
    line.goodsname = values.value(QStringLiteral("goodsname")).toString();
    line.unit = values.value(QStringLiteral("unit")).toString();
    line.Old_Number = values.value(QStringLiteral("old_number"));
    line.Fact_Number = values.value(QStringLiteral("fact_number")).toString();
    line.Diff_Number = values.value(QStringLiteral("diff_number"));
    line.Memo = values.value(QStringLiteral("memo")).toString();
    return line;
}

Result<QList<StocktakeLine>> StocktakeSheet::readLines() const
{
    // Unlike lineOf, this reads by position, so the column order of kLines must stay as it is.
    auto rows = Sql::rows(m_db, kLines, {{QStringLiteral(":id"), m_id}});
    if (!rows)
        return fail(rows);
    QList<StocktakeLine> out;
    for (const QVariantList &row : rows.value()) {
        StocktakeLine line;
        line.rowId = row.value(0).toLongLong();
        line.barcode = row.value(1).toString();
        line.goodsname = row.value(2).toString();
        line.unit = row.value(3).toString();
        line.Old_Number = row.value(4);
        line.Fact_Number = row.value(5).toString();
        line.Diff_Number = row.value(6);
        line.Memo = row.value(7).toString();
        out << line;
    }
    return out;
}

Result<std::optional<GoodsItem>> StocktakeSheet::lookup(const QString &code) const
{
    // A blank code is no error: it gives an empty result.
    if (code.trimmed().isEmpty())
        return std::optional<GoodsItem>();
    const GoodsLookup goods(m_db);
    auto item = goods.findByBarcode(code);
    // An error, or a hit on the main barcode, returns at once; only a miss goes on to the extra
    // barcodes.
    if (!item.ok() || item.value())
        return item;
    auto extra = goods.findByExtraBarcode(code);
    if (!extra.ok() || !extra.value())
        return extra;
    // A packing unit's code counts its item, in the item's own unit.
    return goods.findByBarcode(extra.value()->barcode);
}

// Suppose the snapshot shows 10 and this sheet's stored lines held +2 for the barcode at that
// time, so 8 was the stock without them. If its other lines now hold +1, the result is 9. SUM over
// no lines is NULL and adds 0, and a failed query adds nothing.
double StocktakeSheet::bookQuantity(const QString &barcode, qlonglong exceptRowId) const
{
    // The snapshot held this sheet's lines as they were then; their present state counts instead.
    double book = m_stock.value(barcode) - m_sheetAtOpen.value(barcode);
    auto current = Sql::scalar(m_db, kSheetDiffOfItem,
                               {{QStringLiteral(":id"), m_id},
                                {QStringLiteral(":barcode"), barcode},
                                {QStringLiteral(":except"), exceptRowId}});
    if (current.ok())
        book += current.value().toDouble();
    return book;
}

StocktakeLine StocktakeSheet::lineFor(const GoodsItem &item, const QString &counted,
                                      qlonglong rowId) const
{
    StocktakeLine line;
    line.rowId = rowId;
    line.barcode = item.barcode;
    line.goodsname = item.goodsname;
    line.unit = item.unit;
    // The book quantity is fixed when the item is chosen. The difference is filled only when
    // counted parses; otherwise it stays null.
    line.Old_Number = bookQuantity(item.barcode, rowId);
    line.Fact_Number = counted;
    if (const auto fact = quantity(counted))
        line.Diff_Number = *fact - line.Old_Number.toDouble();
    return line;
}

Result<qlonglong> StocktakeSheet::saveLine(StocktakeLine &line)
{
    // An empty barcode, and a barcode unknown to base_table, both fail as not found before
    // anything is written.
    if (line.barcode.isEmpty())
        return fail(QStringLiteral("Not found!"), ErrorKind::NotFound);
    auto known = Sql::scalar(m_db, kItemExists, {{QStringLiteral(":barcode"), line.barcode}});
    if (!known)
        return fail(known);
    if (known.value().toInt() == 0)
        return fail(QStringLiteral("Not found!"), ErrorKind::NotFound);
    // Both quantities must parse. The difference is recomputed here, not taken from the caller,
    // and written back into line.
    const auto book = quantity(line.Old_Number);
    const auto fact = quantity(line.Fact_Number);
    if (!book || !fact)
        return fail(quantityText());
    line.Diff_Number = *fact - *book;
    const SqlValues values{
        {QStringLiteral(":barcode"), line.barcode}, {QStringLiteral(":goodsname"), line.goodsname},
        {QStringLiteral(":unit"), line.unit},       {QStringLiteral(":old"), *book},
        {QStringLiteral(":fact"), *fact},           {QStringLiteral(":diff"), line.Diff_Number},
        {QStringLiteral(":memo"), line.Memo}};
    // Row id 0 marks a line not yet stored: it is inserted under this sheet, and line gets the new
    // id.
    if (line.rowId == 0) {
        SqlValues inserted{{QStringLiteral(":id"), m_id}};
        inserted << values;
        auto id = Sql::insert(m_db, kInsertLine, QStringLiteral("PanSalveID"), inserted);
        if (!id.ok())
            return fail(id);
        line.rowId = id.value();
        return line.rowId;
    }
    SqlValues updated = values;
    updated << qMakePair(QStringLiteral(":row"), QVariant(line.rowId))
            << qMakePair(QStringLiteral(":id"), QVariant(m_id));
    if (auto done = Sql::run(m_db, kUpdateLine, updated); !done.ok())
        return fail(done);
    return line.rowId;
}

Status StocktakeSheet::deleteLine(qlonglong rowId)
{
    return Status::from(Sql::run(m_db, kDeleteLine,
                                 {{QStringLiteral(":row"), rowId}, {QStringLiteral(":id"), m_id}}));
}

Status StocktakeSheet::saveHeader(const QDate &date, const QString &memo)
{
    auto done = Sql::run(m_db, kUpdateHeader,
                         {{QStringLiteral(":date"), sqlDate(date)},
                          {QStringLiteral(":memo"), memo},
                          {QStringLiteral(":id"), m_id}});
    if (!done.ok())
        return Status::from(done);
    // The members change only after the update succeeds.
    m_date = date;
    m_memo = memo;
    return {};
}

StocktakeLineEditor::StocktakeLineEditor(const QSqlDatabase &db, StocktakeSheet *sheet)
    : RecordEditor(db, {}), m_sheet(sheet)
{}

StocktakeLine StocktakeLineEditor::line() const
{
    // The field names match valuesOf, so a line written in and read back keeps its values.
    StocktakeLine l;
    l.rowId = value(QStringLiteral("rowId")).toLongLong();
    l.barcode = value(QStringLiteral("barcode")).toString().trimmed();
    l.goodsname = value(QStringLiteral("goodsname")).toString();
    l.unit = value(QStringLiteral("unit")).toString();
    l.Old_Number = value(QStringLiteral("Old_Number"));
    const QVariant fact = value(QStringLiteral("Fact_Number"));
    // A double in the field becomes text with up to 15 significant digits, so 2.5 becomes "2.5";
    // any other value is taken as trimmed text.
    l.Fact_Number = fact.typeId() == QMetaType::Double ? QString::number(fact.toDouble(), 'g', 15)
                                                       : fact.toString().trimmed();
    l.Diff_Number = value(QStringLiteral("Diff_Number"));
    l.Memo = value(QStringLiteral("Memo")).toString();
    return l;
}

QVariantMap StocktakeLineEditor::valuesOf(const StocktakeLine &line)
{
    return {{QStringLiteral("rowId"), line.rowId},
            {QStringLiteral("barcode"), line.barcode},
            {QStringLiteral("goodsname"), line.goodsname},
            {QStringLiteral("unit"), line.unit},
            {QStringLiteral("Old_Number"), line.Old_Number},
            {QStringLiteral("Fact_Number"), line.Fact_Number},
            {QStringLiteral("Diff_Number"), line.Diff_Number},
            {QStringLiteral("Memo"), line.Memo}};
}

std::optional<double> StocktakeLineEditor::difference() const
{
    const StocktakeLine l = line();
    // No count yet means no difference; an unparseable book quantity or count also gives none.
    if (l.Fact_Number.isEmpty())
        return std::nullopt;
    const auto book = quantity(l.Old_Number);
    const auto fact = quantity(l.Fact_Number);
    if (!book || !fact)
        return std::nullopt;
    return *fact - *book;
}

Status StocktakeLineEditor::beforePost()
{
    const StocktakeLine l = line();
    const bool fresh = l.rowId == 0;
    const auto diff = difference();
    // A new row left without an item or without a usable count is dropped by cancel and reported
    // as an empty last row. A stored row must have a count.
    if (fresh && (l.goodsname.isEmpty() || !diff)) {
        cancel();
        return Status::failure(lastRowEmptyText());
    }
    if (!diff)
        return Status::failure(physicalQtyText());
    // The field then shows the value saveLine will compute from the same two quantities.
    setValue(QStringLiteral("Diff_Number"), *diff);
    return {};
}

Result<qlonglong> StocktakeLineEditor::write()
{
    // The editor does not open a sheet itself; it needs the one passed to its constructor.
    if (!m_sheet)
        return fail(QStringLiteral("The stocktake sheet is not open."));
    StocktakeLine l = line();
    auto saved = m_sheet->saveLine(l);
    if (!saved.ok())
        return saved;
    // The stored row id and difference go back into the fields, so a new row is updated, not
    // inserted again, on its next write.
    setValue(QStringLiteral("rowId"), l.rowId);
    setValue(QStringLiteral("Diff_Number"), l.Diff_Number);
    return l.rowId;
}
