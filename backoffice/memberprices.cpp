/*
 * Lists, checks, saves, deletes and imports the special prices in CtmemberPrice, each price
 * belonging to one mode stored in TypePrice. Every write passes checkShape on a trimmed barcode,
 * whether it comes from the editor, from save or from a workbook row. The editor's beforePost
 * checks a row, looks for other prices of the same barcode and mode whose days meet it, and lets a
 * confirm callback refuse the save. write then calls save, which inserts when Auid is 0 and
 * updates otherwise. importWorkbook checks every row before any is stored.
 */
#include "backoffice/memberprices.h"

#include "backoffice/workbookimport.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/rights.h"
#include "core/xlsx/textpool.h"

namespace {

// Joining on the smallest base_table id for the barcode keeps one list row per price even when
// several catalogue rows share a barcode; a price whose barcode is not in the catalogue still
// shows, with empty item fields.
constexpr SqlStatement kList{
    "member_prices_list",
    "SELECT p.Auid, p.Barcode, b.goodsname AS ProductName, b.Unit, b.Inprice AS InPrice, "
    "b.Price AS SalePrice, p.Tprice, p.TypePrice, p.BeginDate, p.EndDate, p.Ctmemo "
    "FROM CtmemberPrice p LEFT JOIN base_table b ON b.id = "
    "(SELECT min(id) FROM base_table WHERE barcode = p.Barcode) "
    "WHERE p.TypePrice = :MbType ORDER BY p.Auid"};
constexpr SqlStatement kOfMode{
    "member_prices_of_mode",
    "SELECT Auid, Barcode, Tprice, TypePrice, BeginDate, EndDate, Ctmemo FROM CtmemberPrice "
    "WHERE TypePrice = :MbType ORDER BY Auid"};
// Two periods meet when each begins on or before the other's end, so a price from the 1st to the
// 10th meets one from the 10th to the 20th; leaving out :own keeps an edited row from meeting
// itself.
constexpr SqlStatement kOverlapping{
    "member_prices_overlapping",
    "SELECT Auid, Barcode, Tprice, TypePrice, BeginDate, EndDate, Ctmemo FROM CtmemberPrice "
    "WHERE Barcode = :barcode AND TypePrice = :type AND Auid <> :own AND BeginDate <= :last "
    "AND EndDate >= :first ORDER BY Auid"};
constexpr SqlStatement kInsert{
    "member_prices_insert",
    "INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice, BeginDate, EndDate, Ctmemo) "
    "VALUES (:barcode, :tprice, :type, :begin, :end, :memo)"};
constexpr SqlStatement kUpdate{
    "member_prices_update",
    "UPDATE CtmemberPrice SET Barcode = :barcode, Tprice = :tprice, TypePrice = :type, "
    "BeginDate = :begin, EndDate = :end, Ctmemo = :memo WHERE Auid = :auid"};
constexpr SqlStatement kDelete{"member_prices_delete",
                               "DELETE FROM CtmemberPrice WHERE Auid = :auid"};
// Removes prices whose last day is before :d1; a price that ends today is kept.
constexpr SqlStatement kPurge{"member_prices_purge",
                              "DELETE FROM CtmemberPrice WHERE EndDate < :d1"};

constexpr int kBarcodeLength = 100;
constexpr int kMemoLength = 100;

SqlValues priceValues(const MemberPrice &p)
{
    // Auid is not bound here, so the update appends :auid itself.
    return {{":barcode", p.Barcode},      {":tprice", p.Tprice.toDouble()},
            {":type", p.TypePrice},       {":begin", sqlDate(p.BeginDate)},
            {":end", sqlDate(p.EndDate)}, {":memo", p.Ctmemo}};
}

QList<MemberPrice> pricesOf(const QList<QVariantList> &rows)
{
    QList<MemberPrice> out;
    // Columns are read by position, so kOfMode and kOverlapping must keep this select order.
    for (const QVariantList &r : rows)
        out.append({r.value(0).toLongLong(), r.value(1).toString(), Money::fromVariant(r.value(2)),
                    r.value(3).toInt(), readDate(r.value(4)), readDate(r.value(5)),
                    r.value(6).toString()});
    return out;
}

// Callers trim the barcode first, so a barcode of blanks fails as empty. The order of the checks
// decides which message a row with several problems gets.
Status checkShape(const MemberPrice &p)
{
    if (p.Barcode.isEmpty())
        return Status::failure(QStringLiteral("The barcode must not be empty."));
    if (p.Barcode.size() > kBarcodeLength)
        return Status::failure(
            QStringLiteral("A barcode takes at most %1 characters.").arg(kBarcodeLength));
    if (p.Ctmemo.size() > kMemoLength)
        return Status::failure(
            QStringLiteral("Comments take at most %1 characters.").arg(kMemoLength));
    if (!p.Tprice.isValid())
        return Status::failure(QStringLiteral("The price is not a number."));
    // A price under nothing would pay the customer for taking the item.
    if (p.Tprice.isNegative())
        return Status::failure(QStringLiteral("The price must not be below 0."));
    // An invalid date, such as one from an empty cell, is refused here before the order check
    // compares the dates.
    if (!p.BeginDate.isValid() || !p.EndDate.isValid())
        return Status::failure(QStringLiteral("Both the start and the end date are needed."));
    if (p.BeginDate > p.EndDate)
        return Status::failure(QStringLiteral("The start date lies after the end date."));
    return {};
}

} // namespace

namespace MemberPrices {

Status check(const MemberPrice &price)
{
    // Works on a copy, so the caller's barcode keeps its blanks.
    MemberPrice trimmed = price;
    trimmed.Barcode = trimmed.Barcode.trimmed();
    return checkShape(trimmed);
}

QString importedText(const ImportCount &count)
{
    return QStringLiteral("Import Ok! Count:  %1. Added %2, skipped %3.")
        .arg(count.read)
        .arg(count.added)
        .arg(count.skipped);
}

// The header title the import expects in the price column: modes 2 and 3 have their own, and any
// other mode expects "MPrice".
QString priceTitle(int mode)
{
    switch (mode) {
    case 2:
        return QStringLiteral("APrice");
    case 3:
        return QStringLiteral("SPrice");
    default:
        return QStringLiteral("MPrice");
    }
}

Statement listStatement(int mode)
{
    return Statement(kList, {{":MbType", mode}}).ordered({}, {QStringLiteral("Auid")});
}

ListDeclaration list(int mode)
{
    // The amounts sit on the left like the texts. Until a mode is chosen the price column keeps
    // the title it opens with.
    return {"member prices",
            QStringLiteral("Member Price and Other Price"),
            Right::Promotion,
            listStatement(mode),
            {
                Column("Barcode", "Barcode").width(130),
                Column("ProductName", "Description").width(200),
                Column("Unit", "Unit").width(60),
                Column("InPrice", "Cost price")
                    .format("0.00")
                    .alignLeft()
                    .maskedWithout(Right::GoodsCostColumn),
                Column("SalePrice", "Retail Price").format("0.00").alignLeft(),
                Column("Tprice", "Mprice").format("0.00").alignLeft(),
                Column("BeginDate", "Start Date").width(90),
                Column("EndDate", "End Date").width(90),
                Column("Ctmemo", "Comments").width(200),
            }};
}

Result<QList<MemberPrice>> ofMode(const QSqlDatabase &db, int mode)
{
    auto rows = Sql::rows(db, kOfMode, {{":MbType", mode}});
    if (!rows.ok())
        return fail(rows);
    return pricesOf(rows.value());
}

Result<QList<MemberPrice>> overlapping(const QSqlDatabase &db, const MemberPrice &price, int mode)
{
    // The barcode is trimmed as save trims it, so a typed " 123 " finds the stored "123".
    auto rows = Sql::rows(db, kOverlapping,
                          {{":barcode", price.Barcode.trimmed()},
                           {":type", mode},
                           {":own", price.Auid},
                           {":last", sqlDate(price.EndDate)},
                           {":first", sqlDate(price.BeginDate)}});
    if (!rows.ok())
        return fail(rows);
    return pricesOf(rows.value());
}

QString overlapQuestion(const MemberPrice &price, const QList<MemberPrice> &others)
{
    QStringList periods;
    for (const MemberPrice &other : others)
        periods << QStringLiteral("%1 from %2 to %3")
                       .arg(other.Tprice.toString(2), other.BeginDate.toString(Qt::ISODate),
                            other.EndDate.toString(Qt::ISODate));
    return QStringLiteral("Barcode %1 already has a price of this kind on some of these days "
                          "(%2); the sale screen uses the one entered first. Save anyway?")
        .arg(price.Barcode.trimmed(), periods.join(QStringLiteral("; ")));
}

Result<qlonglong> save(const QSqlDatabase &db, MemberPrice price, int mode)
{
    // The mode comes from the caller, so an edited row cannot move to another kind of price
    // through TypePrice.
    price.Barcode = price.Barcode.trimmed();
    price.TypePrice = mode;
    if (const Status shape = checkShape(price); !shape.ok())
        return fail(shape);
    // Auid 0 marks a row not yet stored, and insert returns its new Auid; an update returns the
    // Auid it was given.
    if (price.Auid == 0)
        return Sql::insert(db, kInsert, QStringLiteral("Auid"), priceValues(price));
    SqlValues values = priceValues(price);
    values.append({":auid", price.Auid});
    auto updated = Sql::run(db, kUpdate, values);
    if (!updated.ok())
        return fail(updated);
    return price.Auid;
}

Status remove(const QSqlDatabase &db, qlonglong auid)
{
    return Status::from(Sql::run(db, kDelete, {{":auid", auid}}));
}

Result<int> purgeExpired(const QSqlDatabase &db, const QDate &today)
{
    return Sql::run(db, kPurge, {{":d1", sqlDate(today)}});
}

// The price of a row's cells (barcode, price, from, to, remark), checked.
Result<MemberPrice> priceOfCells(const QStringList &cells, int row, int mode)
{
    // The cells are columns 0, 5, 6, 7 and 8 of a sheet row in that order, so cells.at(1) is the
    // column titled by priceTitle.
    MemberPrice p;
    p.Barcode = cells.at(0).trimmed();
    p.TypePrice = mode;
    const auto price = Money::parse(cells.at(1).trimmed());
    if (!price || !price->isValid())
        return fail(WorkbookImport::rowError(
            row, QStringLiteral("the price %1 is not a number.").arg(cells.at(1))));
    p.Tprice = *price;
    const auto first = WorkbookImport::cellDate(cells.at(2));
    const auto lastDay = WorkbookImport::cellDate(cells.at(3));
    // Either date failing to read refuses the row, with one message for both.
    if (!first || !lastDay)
        return fail(WorkbookImport::rowError(row, QStringLiteral("a date is no date.")));
    p.BeginDate = *first;
    p.EndDate = *lastDay;
    p.Ctmemo = cells.at(4);
    if (const Status shape = checkShape(p); !shape.ok())
        return fail(WorkbookImport::rowError(row, shape.error()));
    return p;
}

Result<ImportCount> importWorkbook(const QSqlDatabase &db, const QString &loginUser,
                                   const QString &fileName, int mode,
                                   const WorkbookImport::ImportProgress &progress)
{
    auto sheet =
        WorkbookImport::openFor(db, loginUser, Right::MemberPriceAdd, fileName, usedBeforeText());
    if (!sheet.ok())
        return fail(sheet);
    // The header must carry these titles at columns 0, 5, 6, 7 and 8; the other columns are never
    // read.
    if (!WorkbookImport::headerMatches(sheet.value().header, {0, 5, 6, 7, 8},
                                       {QStringLiteral("Barcode"), priceTitle(mode),
                                        QStringLiteral("FromDate"), QStringLiteral("ToDate"),
                                        QStringLiteral("Remark")}))
        return fail(badHeaderText(), ErrorKind::Refused);
    // The marked copy is written while the rows are read, checked and stored; a bad row or a
    // cancel is still the error given, and the copy is then removed.
    WorkbookImport::MarkingThread marking(fileName);

    // The checked rows wait as their cell texts in one block until all are checked.
    const QList<int> columns{0, 5, 6, 7, 8};
    ImportCount count;
    TextRows checked(int(columns.size()));
    SheetRows &rows = *sheet.value().rows;
    XlsxRow row;
    QStringList cells;
    while (rows.next(row)) {
        ++count.read;
        // Progress is reported every kProgressEvery rows with -1 as the total while the rows are
        // being read; a false answer cancels before anything is written.
        if (progress && count.read % WorkbookImport::kProgressEvery == 0 &&
            !progress(count.read, -1))
            return fail(WorkbookImport::cancelledText());
        // A row without a barcode counts as skipped instead of failing, so blank rows in the sheet
        // do not stop the import.
        if (row.text(0).trimmed().isEmpty()) {
            ++count.skipped;
            continue;
        }
        cells.clear();
        for (const int c : columns)
            cells << row.text(c);
        // The first bad row ends the import with its row number, before any row is stored.
        if (auto p = priceOfCells(cells, row.number, mode); !p.ok())
            return fail(p.error());
        checked.append(cells);
    }
    // A read error is reported only after the loop, since next returns false both at the end and
    // on failure.
    if (rows.failed())
        return fail(rows.error());
    return WorkbookImport::writeAll(
        db, "member_prices_import_insert", kInsert.statement(), checked.size(),
        [&checked, mode](qsizetype i) {
            // Each row is converted again from its stored texts; it passed priceOfCells in the
            // loop, so value() here holds a price.
            return priceValues(priceOfCells(checked.row(i), 0, mode).value());
        },
        count, marking, progress);
}

} // namespace MemberPrices

MemberPriceEditor::MemberPriceEditor(const QSqlDatabase &db, int mode)
    : RecordEditor(db, {}), m_mode(mode)
{}

MemberPrice MemberPriceEditor::price() const
{
    // Looks a field up by its name and, when that is absent, by the lowercase name, so the editor
    // works whether its values come as "Tprice" or "tprice".
    const auto field = [this](const char *name) {
        const QString key = QString::fromLatin1(name);
        const QVariant v = value(key);
        return v.isValid() ? v : value(key.toLower());
    };
    MemberPrice p;
    p.Auid = field("Auid").toLongLong();
    p.Barcode = field("Barcode").toString().trimmed();
    const QVariant price = field("Tprice");
    // A null price stays invalid, so check refuses it as not a number; typed text is parsed, and a
    // stored number is taken directly.
    if (price.isNull())
        p.Tprice = Money::invalid();
    else if (price.typeId() == QMetaType::QString)
        p.Tprice = Money::parse(price.toString().trimmed()).value_or(Money::invalid());
    else
        p.Tprice = Money::fromVariant(price);
    p.TypePrice = m_mode;
    p.BeginDate = readDate(field("BeginDate"));
    p.EndDate = readDate(field("EndDate"));
    p.Ctmemo = field("Ctmemo").toString();
    return p;
}

QVariantMap MemberPriceEditor::valuesOf(const MemberPrice &price)
{
    // An invalid price goes out as a null QVariant, which price() reads back as invalid.
    return {{QStringLiteral("Auid"), price.Auid},
            {QStringLiteral("Barcode"), price.Barcode},
            {QStringLiteral("Tprice"),
             price.Tprice.isValid() ? QVariant(price.Tprice.toShortest()) : QVariant()},
            {QStringLiteral("BeginDate"), price.BeginDate},
            {QStringLiteral("EndDate"), price.EndDate},
            {QStringLiteral("Ctmemo"), price.Ctmemo}};
}

Status MemberPriceEditor::beforePost()
{
    const MemberPrice p = price();
    // A new row with nothing typed is dropped with a Cancelled error instead of being checked, so
    // an empty row never reports a missing barcode.
    if (state() == State::Inserting && p.Barcode.isEmpty() && value("Tprice").isNull() &&
        !p.BeginDate.isValid() && !p.EndDate.isValid() && p.Ctmemo.isEmpty()) {
        cancel();
        return fail(QStringLiteral("The new price row is empty, so it was dropped."),
                    ErrorKind::Cancelled);
    }
    // The row is checked before anyone is asked about other rows.
    if (Status checked = MemberPrices::check(p); !checked.ok())
        return checked;
    auto others = MemberPrices::overlapping(db(), p, m_mode);
    if (!others.ok())
        return fail(others);
    // Without a confirm callback, overlapping prices are saved without asking.
    if (!others.value().isEmpty() && m_confirm && !m_confirm(p, others.value()))
        return fail(QStringLiteral("The price was not saved: the prices it overlaps were kept."),
                    ErrorKind::Cancelled);
    return {};
}

Result<qlonglong> MemberPriceEditor::write()
{
    // price() is read again here, after beforePost passed, and save checks its shape once more.
    return MemberPrices::save(db(), price(), m_mode);
}
