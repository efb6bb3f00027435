/*
 * Keeps stock documents: one head row per document in InProduct, of a kind (Jinhuo) from the kind
 * table, with its lines in InProduct_Salve linked by InPid. create() draws a number and inserts
 * the head, drawing again when another writer stored that number first. saveHeader() and
 * saveLine() check lengths and numbers before they write, and remove() deletes the lines, then the
 * head, in one transaction. Imports read a sheet's head row and check every row before any line is
 * written, then store all lines through saveLine() in one transaction. DocumentLineEditor turns
 * the grid editor's values into a DocumentLine and back, recomputing the amount when price or
 * quantity change.
 */
#include "backoffice/stockdocuments.h"

#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/helpers.h"
#include "core/rights.h"
#include "core/xlsx/textpool.h"
#include "core/xlsx/xlsxreader.h"

#include <QStringList>

#include <functional>

namespace {

// Ordered by identity: a new document is the last row, and rows of one date keep their order.
constexpr SqlStatement kList{
    "stock documents", R"(SELECT Inpid, Pan_date, Pan_sn, SuppName, Memo, Jinhuo FROM InProduct
    WHERE Jinhuo = :JP ORDER BY Inpid)"};
// Both period bounds are inclusive.
constexpr SqlStatement kListPeriod{"stock documents of a period",
                                   R"(SELECT Inpid, Pan_date, Pan_sn, SuppName, Memo, Jinhuo
    FROM InProduct WHERE Jinhuo = :JP AND Pan_date >= :date1 AND Pan_date <= :date2
    ORDER BY Inpid)"};
// The sign is written, not left to the column's default: a database made by an older script may
// lack the default, and a document must count in stock from the moment it exists.
constexpr SqlStatement kInsertHead{"new stock document",
                                   R"(INSERT INTO InProduct (Pan_sn, Pan_date, Jinhuo, Out_Sign)
    VALUES (:sn, :day, :type, :sign))"};
// Used only after a failed insert in create(), to tell a number stored by another writer from
// other failures.
constexpr SqlStatement kNumberTaken{"stock document number taken",
                                    R"(SELECT COUNT(*) FROM InProduct WHERE Jinhuo = :type
    AND Pan_sn = :sn)"};
// The lines go before their head, in the same transaction as kDeleteHead.
constexpr SqlStatement kDeleteLines{"delete stock document lines",
                                    R"(DELETE FROM InProduct_Salve WHERE InPid = :id)"};
constexpr SqlStatement kDeleteHead{"delete stock document",
                                   R"(DELETE FROM InProduct WHERE Inpid = :id)"};
constexpr SqlStatement kHead{"stock document head",
                             R"(SELECT Inpid, Pan_sn, Pan_date, Memo, Jinhuo, SuppId, SuppName
    FROM InProduct WHERE Inpid = :id)"};
constexpr SqlStatement kSaveHead{"save stock document head",
                                 R"(UPDATE InProduct SET Pan_date = :day, Memo = :memo
    WHERE Inpid = :id)"};
// Used only when the header names a supplier.
constexpr SqlStatement kSaveHeadSupplier{"save stock document head with supplier",
                                         R"(UPDATE InProduct SET Pan_date = :day, Memo = :memo,
    SuppId = :supp, SuppName = :suppname WHERE Inpid = :id)"};
// The amount is computed by the database, not stored.
constexpr SqlStatement kLines{"stock document lines",
                              R"(SELECT SalveID, InPid, barcode, goodsname, unit, INprice, InNumber,
    INprice * InNumber AS Amt, Memo FROM InProduct_Salve WHERE InPid = :id ORDER BY SalveID)"};
// If several items share a barcode, the one with the lowest id is taken.
constexpr SqlStatement kItemByBarcode{"document item by barcode",
                                      R"(SELECT id, barcode, goodsname, unit, unit2, beilv, Ypdm,
    INprice, pifajia FROM base_table WHERE barcode = :code ORDER BY id LIMIT 1)"};
// The second lookup: an extra barcode in BaseDetail leads to its main item through Mid.
constexpr SqlStatement kItemByExtra{
    "document item by extra barcode",
    R"(SELECT b.id, b.barcode, b.goodsname, b.unit, b.unit2, b.beilv,
    b.Ypdm, b.INprice, b.pifajia FROM BaseDetail d JOIN base_table b ON b.id = d.Mid
    WHERE d.Barcode = :code ORDER BY b.id LIMIT 1)"};
constexpr SqlStatement kInsertLine{"new stock document line",
                                   R"(INSERT INTO InProduct_Salve (InPid, barcode, goodsname, unit,
    INprice, InNumber, Memo) VALUES (:pid, :barcode, :goodsname, :unit, :inprice, :qty, :memo))"};
constexpr SqlStatement kUpdateLine{"change stock document line",
                                   R"(UPDATE InProduct_Salve SET barcode = :barcode,
    goodsname = :goodsname, unit = :unit, INprice = :inprice, InNumber = :qty, Memo = :memo
    WHERE SalveID = :id)"};
constexpr SqlStatement kDeleteLine{"delete stock document line",
                                   R"(DELETE FROM InProduct_Salve WHERE SalveID = :id)"};
constexpr SqlStatement kLine{"stock document line",
                             R"(SELECT SalveID, barcode, goodsname, unit, INprice, InNumber, Memo
    FROM InProduct_Salve WHERE SalveID = :id)"};
// The import accepts only main barcodes; extra barcodes from BaseDetail are not looked up here.
constexpr SqlStatement kKnownBarcode{"import barcode known",
                                     R"(SELECT COUNT(*) FROM base_table WHERE barcode = :code)"};
constexpr SqlStatement kSuppliers{"supplier choices",
                                  R"(SELECT auid, allName FROM suppliers ORDER BY auid)"};
constexpr SqlStatement kLineReport{"stock document line report",
                                   R"(SELECT m.Inpid, s.SalveID, m.Pan_sn, m.Pan_date, m.Memo,
    s.barcode, s.goodsname, s.unit, s.INprice, s.InNumber, s.INprice * s.InNumber AS jine
    FROM InProduct m JOIN InProduct_Salve s ON m.Inpid = s.InPid
    WHERE m.Pan_date >= :date1 AND m.Pan_date <= :date2 AND m.Jinhuo = :JinType
    ORDER BY m.Inpid, s.SalveID)"};

// A draw of a number that another writer may have stored first.
constexpr int kNumberAttempts = 5;

// NULL reads as an empty text, not as a text such as "0".
QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// A stored number is shown in its shortest form; NULL stays empty.
QString amountText(const QVariant &value)
{
    return value.isNull() ? QString() : Money::fromVariant(value).toShortest();
}

// A number as every entry takes it, typed or imported: a plain decimal written with "." within
// the money range ("1e3" is no number here, as it is none in a cell or the item editor).
std::optional<Money> readNumber(const QString &written)
{
    // Surrounding blanks are removed first. A value that parses but lies outside the money range
    // counts as no number, like one that does not parse.
    const auto money = Money::parse(written.trimmed());
    if (!money || !money->isValid())
        return std::nullopt;
    return money;
}

// The texts of a line by field, with the title the grid gives each.
struct LineText
{
    const char *field;
    const char *title;
    QString DocumentLine::*text;
};
// Members by pointer, so one loop checks all four text fields; the order decides which refusal is
// reported when several fields are too long.
constexpr LineText kLineTexts[] = {
    {"barcode", "Barcode", &DocumentLine::barcode},
    {"goodsname", "Description", &DocumentLine::goodsname},
    {"unit", "Spec", &DocumentLine::unit},
    {"Memo", "Remark", &DocumentLine::Memo},
};

// A text longer than its column is refused, never cut: what is stored is what was given.
QString lineTextRefusal(const QString &field, const QString &text, const QString &title)
{
    // Gives an empty text when the value fits the column of InProduct_Salve.
    return Schema::lengthRefusal(QStringLiteral("InProduct_Salve"), field, text, title);
}

// Only the first refusal is returned.
QString lineTextRefusal(const DocumentLine &line)
{
    for (const LineText &t : kLineTexts) {
        if (QString refusal = lineTextRefusal(QString::fromLatin1(t.field), line.*t.text,
                                              QString::fromLatin1(t.title));
            !refusal.isEmpty())
            return refusal;
    }
    return {};
}

// Price times quantity to the cent, as a line shows and sums it (an invalid Money beyond the
// money range); nullopt while either is no number.
std::optional<Money> lineAmount(const QString &price, const QString &quantity)
{
    // Rounded to two places: a price of 0.333 times 3 gives 0.999, which is 1.00 under any
    // rounding to nearest.
    const auto p = readNumber(price);
    const auto q = readNumber(quantity);
    if (!p || !q)
        return std::nullopt;
    return (*p * *q).rounded(2);
}

// An empty or unreadable text is bound as a NULL of type double, so an empty price is stored as
// NULL rather than 0.
QVariant numberOrNull(const QString &written)
{
    const auto number = readNumber(written);
    return number ? QVariant(number->toDouble()) : QVariant(QMetaType(QMetaType::Double));
}

// Reads the nine columns of kItemByBarcode and kItemByExtra in their order. INprice and pifajia
// stay as raw values so that lineFor() can choose between them by the kind's price source.
DocumentItem itemOfRow(const QVariantList &row)
{
    DocumentItem item;
    item.id = row.value(0).toLongLong();
    item.barcode = text(row.value(1));
    item.goodsname = text(row.value(2));
    item.unit = text(row.value(3));
    item.unit2 = text(row.value(4));
    item.beilv = amountText(row.value(5));
    item.Ypdm = row.value(6).toInt();
    item.INprice = row.value(7);
    item.pifajia = row.value(8);
    return item;
}

// Stored ends create(). Taken means the insert or the commit failed and the number may belong to
// another writer, so it is checked and drawn again. Failed means no number could be drawn, so
// nothing is retried.
enum class Attempt
{
    Stored,
    Taken,
    Failed
};

} // namespace

namespace StockDocuments {

// Ordered by Inpid.
Statement list(int type)
{
    return Statement(kList, {{QStringLiteral(":JP"), type}}).ordered({}, {QStringLiteral("Inpid")});
}

Statement list(int type, const QDate &from, const QDate &to)
{
    return Statement(kListPeriod, {{QStringLiteral(":JP"), type},
                                   {QStringLiteral(":date1"), sqlDate(from)},
                                   {QStringLiteral(":date2"), sqlDate(to)}})
        .ordered({}, {QStringLiteral("Inpid")});
}

// An unknown kind borrows kind 1's titles and list right but still lists documents of its own
// number. For any kind other than 1, the supplier column is kept only for export.
ListDeclaration documentList(int type)
{
    const StockDocumentType *kind = stockDocumentType(type);
    const StockDocumentType &shown = kind ? *kind : *stockDocumentType(1);
    // Kind 1 keeps the window's own titles; it alone names a supplier.
    const bool purchase = shown.jinhuo == 1;
    Column supplier = Column("SuppName", "Supplier").width(160);
    if (!purchase)
        supplier.exportOnly();
    return {
        "stock documents",
        kind && !kind->listCaption.isEmpty() ? kind->listCaption : QStringLiteral("Purchase List"),
        shown.listRight,
        list(type),
        {
            Column("Pan_date", purchase ? QStringLiteral("Date") : shown.dateTitle).width(100),
            Column("Pan_sn", purchase ? QStringLiteral("OrderNo.") : shown.numberTitle).width(100),
            supplier,
            Column("Memo", "Comments").width(240),
        }};
}

// Only kinds with an editor can be created. Without a number source, NextInProductSn draws the
// number. Each attempt runs in its own transaction inside the lambda, so that transaction has
// ended before kNumberTaken is asked whether the number now exists.
Result<DocumentHeader> create(const QSqlDatabase &db, int type, const QDate &day,
                              const NumberSource &next)
{
    const StockDocumentType *kind = stockDocumentType(type);
    if (!kind || !kind->hasEditor())
        return fail(QStringLiteral("Documents of kind %1 cannot be made here.").arg(type));
    // The draw takes the kind's prefix, so each kind numbers its documents in its own series.
    const NumberSource draw = next ? next : NumberSource(NextInProductSn);
    DocumentHeader header;
    header.type = type;
    header.date = day;
    QString error;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        QString number;
        const Attempt outcome = [&] {
            Transaction transaction(db);
            if (!transaction.begun().ok()) {
                error = transaction.begun().error();
                return Attempt::Failed;
            }
            auto drawn = draw(db, kind->prefix);
            if (!drawn.ok()) {
                error = drawn.error();
                return Attempt::Failed;
            }
            number = drawn.value();
            auto id = Sql::insert(db, kInsertHead, QStringLiteral("Inpid"),
                                  {{QStringLiteral(":sn"), number},
                                   {QStringLiteral(":day"), sqlDate(day)},
                                   {QStringLiteral(":type"), type},
                                   {QStringLiteral(":sign"), QStringLiteral("*")}});
            if (!id.ok()) {
                error = id.error();
                return Attempt::Taken; // confirmed below, once the transaction is rolled back
            }
            // A failed commit is treated like a failed insert: the number may have been stored by
            // another writer meanwhile.
            if (Status committed = transaction.commit(); !committed.ok()) {
                error = committed.error();
                return Attempt::Taken;
            }
            header.id = id.value();
            return Attempt::Stored;
        }();
        if (outcome == Attempt::Stored) {
            header.number = number;
            return header;
        }
        // An empty drawn number cannot be looked up, so the error is reported as it is.
        if (outcome == Attempt::Failed || number.isEmpty())
            return fail(error);
        auto taken = Sql::scalar(
            db, kNumberTaken, {{QStringLiteral(":type"), type}, {QStringLiteral(":sn"), number}});
        // When no document of this kind holds the number, the failure had another cause and
        // drawing again would not help; the error of the attempt is returned.
        if (!taken.ok() || taken.value().toInt() == 0)
            return fail(error);
    }
    // After kNumberAttempts taken numbers, the last error is returned.
    return fail(error);
}

// Deletes the lines and the head together, so a failure between them leaves the document whole.
Status remove(const QSqlDatabase &db, qlonglong id)
{
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    if (auto lines = Sql::run(db, kDeleteLines, {{QStringLiteral(":id"), id}}); !lines.ok())
        return Status::from(lines);
    if (auto head = Sql::run(db, kDeleteHead, {{QStringLiteral(":id"), id}}); !head.ok())
        return Status::from(head);
    return transaction.commit();
}

// A missing document fails with ErrorKind::NotFound. A NULL SuppId reads as 0, the value
// saveHeader() takes to mean no supplier.
Result<DocumentHeader> header(const QSqlDatabase &db, qlonglong id)
{
    auto found = Sql::rows(db, kHead, {{QStringLiteral(":id"), id}});
    if (!found.ok())
        return fail(found);
    if (found.value().isEmpty())
        return fail(QStringLiteral("The document %1 is not stored.").arg(id), ErrorKind::NotFound);
    const QVariantList &row = found.value().first();
    DocumentHeader h;
    h.id = row.value(0).toLongLong();
    h.number = text(row.value(1));
    h.date = readDate(row.value(2));
    h.memo = text(row.value(3));
    h.type = row.value(4).toInt();
    h.supplierId = row.value(5).toLongLong();
    h.supplierName = text(row.value(6));
    return h;
}

// Only the date and memo change, plus the supplier when supplierId is not 0. With 0, the supplier
// already stored is left as it is; it is not cleared.
Status saveHeader(const QSqlDatabase &db, const DocumentHeader &header)
{
    if (QString refusal = Schema::lengthRefusal(QStringLiteral("InProduct"), QStringLiteral("Memo"),
                                                header.memo, QStringLiteral("Comments"));
        !refusal.isEmpty())
        return fail(refusal);
    SqlValues values{{QStringLiteral(":day"), sqlDate(header.date)},
                     {QStringLiteral(":memo"), header.memo}};
    if (header.supplierId != 0) {
        values << QPair<QString, QVariant>(QStringLiteral(":supp"), header.supplierId)
               << QPair<QString, QVariant>(QStringLiteral(":suppname"), header.supplierName);
    }
    // :id is appended after the optional supplier values and is bound in both statements.
    values << QPair<QString, QVariant>(QStringLiteral(":id"), header.id);
    auto saved = header.supplierId != 0 ? Sql::run(db, kSaveHeadSupplier, values)
                                        : Sql::run(db, kSaveHead, values);
    return Status::from(saved);
}

// Ordered by SalveID, so lines keep the order in which they were stored.
Statement lines(qlonglong documentId)
{
    return Statement(kLines, {{QStringLiteral(":id"), documentId}})
        .ordered({}, {QStringLiteral("SalveID")});
}

// The list needs no right of its own (0); the price and total columns are masked for users without
// the kind's costRight and totalRight.
ListDeclaration lineList(const StockDocumentType &type, qlonglong documentId)
{
    // Kind 1 keeps the editor's own caption.
    const bool ownCaption = type.jinhuo == 1 || type.editorCaption.isEmpty();
    return {
        "stock document lines",
        ownCaption ? QStringLiteral("Order detail") : type.editorCaption,
        0,
        lines(documentId),
        {
            Column("barcode", "Barcode").width(120),
            Column("goodsname", "Description").width(180),
            Column("unit", "Spec"),
            Column("INprice", type.priceTitle()).format("#.00").sum().maskedWithout(type.costRight),
            Column("InNumber", "Quantity").alignRight(),
            Column("Amt", "Total").format("#.00").sum().maskedWithout(type.totalRight),
            Column("Memo", "Remark"),
        }};
}

// An empty code gives no item without running a query. The main barcode is tried before the extra
// barcodes, and a query failure in either stops the search.
Result<std::optional<DocumentItem>> findItem(const QSqlDatabase &db, const QString &code)
{
    if (code.isEmpty())
        return std::optional<DocumentItem>();
    for (const SqlStatement &statement : {kItemByBarcode, kItemByExtra}) {
        auto found = Sql::rows(db, statement, {{QStringLiteral(":code"), code}});
        if (!found.ok())
            return fail(found);
        if (!found.value().isEmpty())
            return std::optional<DocumentItem>(itemOfRow(found.value().first()));
    }
    return std::optional<DocumentItem>();
}

// Only the item fields are filled; the quantity and the memo stay empty. The price comes from
// pifajia for wholesale kinds and from INprice for the rest.
DocumentLine lineFor(const StockDocumentType &type, const DocumentItem &item)
{
    DocumentLine line;
    line.barcode = item.barcode;
    line.goodsname = item.goodsname;
    line.unit = item.unit;
    line.INprice =
        amountText(type.priceSource == LinePriceSource::Wholesale ? item.pifajia : item.INprice);
    return line;
}

// "0.5" is Ok, "0" and "-1" are NotPositive, and "" or "abc" are NotNumber.
QuantityCheck checkQuantity(const QString &text)
{
    const auto number = readNumber(text);
    if (!number)
        return QuantityCheck::NotNumber;
    return *number > Money::fromInt(0) ? QuantityCheck::Ok : QuantityCheck::NotPositive;
}

// When either text is no number, this gives true: the quantity check or the price check already
// refuses that case, and an empty price leaves no amount to measure.
bool amountInRange(const QString &price, const QString &quantity)
{
    // What is no number is refused as such, and an empty price is no amount.
    const auto amount = lineAmount(price, quantity);
    return !amount || amount->isValid();
}

// The checks run in the order quantity, price, amount, then texts, so only the first fault is
// reported. An empty price is allowed and stored as NULL. Writes no transaction of its own;
// storeRows() supplies one for imports.
Status saveLine(const QSqlDatabase &db, qlonglong documentId, DocumentLine &line)
{
    if (checkQuantity(line.InNumber) != QuantityCheck::Ok)
        return fail(StockDocumentTexts::quantityError());
    if (!line.INprice.trimmed().isEmpty() && !readNumber(line.INprice))
        return fail(QStringLiteral("The price %1 is not a number.").arg(line.INprice));
    if (!amountInRange(line.INprice, line.InNumber))
        return fail(StockDocumentTexts::amountTooLarge(line.INprice, line.InNumber));
    if (const QString refusal = lineTextRefusal(line); !refusal.isEmpty())
        return fail(refusal);
    SqlValues values{{QStringLiteral(":barcode"), line.barcode},
                     {QStringLiteral(":goodsname"), line.goodsname},
                     {QStringLiteral(":unit"), line.unit},
                     {QStringLiteral(":inprice"), numberOrNull(line.INprice)},
                     {QStringLiteral(":qty"), numberOrNull(line.InNumber)},
                     {QStringLiteral(":memo"), line.Memo}};
    // A stored line (id not 0) is updated and keeps its document.
    if (line.id != 0) {
        values << QPair<QString, QVariant>(QStringLiteral(":id"), line.id);
        return Status::from(Sql::run(db, kUpdateLine, values));
    }
    // Only an insert binds the document id; line.id then receives the new SalveID.
    values.prepend({QStringLiteral(":pid"), documentId});
    auto id = Sql::insert(db, kInsertLine, QStringLiteral("SalveID"), values);
    if (!id.ok())
        return Status::from(id);
    line.id = id.value();
    return {};
}

Status deleteLine(const QSqlDatabase &db, qlonglong lineId)
{
    return Status::from(Sql::run(db, kDeleteLine, {{QStringLiteral(":id"), lineId}}));
}

// Price and quantity come back as shortest texts, the same form line() and saveLine() work with.
Result<DocumentLine> line(const QSqlDatabase &db, qlonglong lineId)
{
    auto found = Sql::rows(db, kLine, {{QStringLiteral(":id"), lineId}});
    if (!found.ok())
        return fail(found);
    if (found.value().isEmpty())
        return fail(QStringLiteral("The line %1 is not stored.").arg(lineId), ErrorKind::NotFound);
    const QVariantList &row = found.value().first();
    DocumentLine l;
    l.id = row.value(0).toLongLong();
    l.barcode = text(row.value(1));
    l.goodsname = text(row.value(2));
    l.unit = text(row.value(3));
    l.INprice = amountText(row.value(4));
    l.InNumber = amountText(row.value(5));
    l.Memo = text(row.value(6));
    return l;
}

namespace {

// The rows of a sheet one at a time: false at the end.
using RowSource = std::function<bool(XlsxRow &)>;

// At most this many faults are listed; the rest are counted.
constexpr int kListedFaults = 100;

// The faults found in a sheet's rows: the first kListedFaults are listed, the rest counted.
class ImportFaults
{
public:
    // Faults past the hundredth are only counted, so a large broken sheet does not produce an
    // endless message.
    void add(const QString &text)
    {
        if (m_listed.size() < kListedFaults)
            m_listed << text;
        else
            ++m_more;
    }
    // Checking the listed faults is enough: the first faults are always listed before any is
    // counted.
    bool isEmpty() const { return m_listed.isEmpty(); }
    // The import error text heads the list, followed by a count line for the faults that were not
    // listed.
    QString text() const
    {
        QStringList lines = m_listed;
        if (m_more > 0)
            lines << QStringLiteral("... and %1 more.").arg(m_more);
        return StockDocumentTexts::importError() + u'\n' + lines.join(u'\n');
    }

private:
    QStringList m_listed;
    qlonglong m_more = 0;
};

// The titles of cells A to E, compared after trimming and with case.
const QStringList &importHead()
{
    static const QStringList head{QStringLiteral("Barcode"), QStringLiteral("Description"),
                                  QStringLiteral("Unit"), QStringLiteral("Cost Price"),
                                  QStringLiteral("Quantity")};
    return head;
}

// Reads the sheet's first row into `row`: whether it is the head of an import sheet.
bool readHead(const RowSource &next, XlsxRow &row)
{
    const QStringList &head = importHead();
    // Clears `row` so that an empty sheet is compared as an empty row rather than as a stale row.
    if (!next(row))
        row = {};
    for (int c = 0; c < head.size(); ++c) {
        if (row.text(c).trimmed() != head.at(c))
            return false;
    }
    return true;
}

// Notes what is wrong with the five texts of the sheet's row rowNumber.
Status checkRow(const QSqlDatabase &db, int rowNumber, const QStringList &texts,
                ImportFaults &faults)
{
    // Every fault of the row is noted rather than only the first. Only a database failure stops
    // the check and the import.
    const QString &barcode = texts.at(0);
    auto known = Sql::scalar(db, kKnownBarcode, {{QStringLiteral(":code"), barcode}});
    if (!known.ok())
        return fail(known);
    if (known.value().toInt() == 0)
        faults.add(
            QStringLiteral("Row %1: no item has the barcode %2.").arg(rowNumber).arg(barcode));
    // The sheet's own titles name the cells.
    for (const auto &[column, field] :
         {std::pair{0, "barcode"}, std::pair{1, "goodsname"}, std::pair{2, "unit"}}) {
        if (const QString refusal = lineTextRefusal(QString::fromLatin1(field), texts.at(column),
                                                    importHead().at(column));
            !refusal.isEmpty())
            faults.add(QStringLiteral("Row %1: %2").arg(rowNumber).arg(refusal));
    }
    if (!readNumber(texts.at(3)))
        faults.add(QStringLiteral("Row %1: the cost price \"%2\" is not a number.")
                       .arg(rowNumber)
                       .arg(texts.at(3)));
    // The amount is checked only for a quantity above zero; a price that is no number passes
    // amountInRange() and is reported only by the check above.
    if (checkQuantity(texts.at(4)) != QuantityCheck::Ok)
        faults.add(QStringLiteral("Row %1: the quantity \"%2\" is not a number above zero.")
                       .arg(rowNumber)
                       .arg(texts.at(4)));
    else if (!amountInRange(texts.at(3), texts.at(4)))
        faults.add(QStringLiteral("Row %1: %2")
                       .arg(rowNumber)
                       .arg(StockDocumentTexts::amountTooLarge(texts.at(3), texts.at(4))));
    return {};
}

// Reads and checks the rows after the head, keeping their five texts in `rows`; fails when a row
// is wrong.
Status checkRows(const QSqlDatabase &db, const RowSource &next, XlsxRow &row, TextRows &rows)
{
    // Rows with a blank barcode are skipped, not reported. row.number + 1 is the row number given
    // in messages. Rows are kept only while no fault has been found, because any fault refuses the
    // whole sheet.
    ImportFaults faults;
    while (next(row)) {
        const QString barcode = row.text(0).trimmed();
        if (barcode.isEmpty())
            continue;
        const QStringList texts{barcode, row.text(1).trimmed(), row.text(2).trimmed(),
                                row.text(3).trimmed(), row.text(4).trimmed()};
        if (Status checked = checkRow(db, row.number + 1, texts, faults); !checked.ok())
            return fail(checked);
        if (faults.isEmpty())
            rows.append(texts);
    }
    if (!faults.isEmpty())
        return fail(faults.text());
    return {};
}

// Stores the checked rows as lines of the document, all of them or none.
Status storeRows(const QSqlDatabase &db, qlonglong documentId, const TextRows &rows)
{
    // saveLine() checks each row again. A failure returns before commit, so no line of the sheet
    // is stored.
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        DocumentLine line;
        line.barcode = rows.text(i, 0);
        line.goodsname = rows.text(i, 1);
        line.unit = rows.text(i, 2);
        line.INprice = rows.text(i, 3);
        line.InNumber = rows.text(i, 4);
        if (Status saved = saveLine(db, documentId, line); !saved.ok())
            return saved;
    }
    return transaction.commit();
}

// Why the source stopped before its end; empty when it read every row.
using ReadError = std::function<QString()>;

// Gives the number of lines stored. A bad head is reported as the reader's error when the reader
// stopped, and as badFormat() otherwise.
Result<int> importRows(const QSqlDatabase &db, qlonglong documentId, const RowSource &next,
                       const ReadError &readError = {})
{
    // Empty when no reader error is given or the reader found none.
    const auto unreadable = [&readError]() -> std::optional<Failure> {
        const QString why = readError ? readError() : QString();
        if (why.isEmpty())
            return std::nullopt;
        return fail(StockDocumentTexts::importError() + u'\n' + why);
    };
    XlsxRow row;
    if (!readHead(next, row))
        return unreadable().value_or(fail(StockDocumentTexts::badFormat()));
    // The checked lines wait as their five texts in one block until every row is checked.
    TextRows rows(5);
    const Status checked = checkRows(db, next, row, rows);
    // A sheet that cannot be read to its end is refused as a whole, whatever its rows held: the
    // rows before the fault are no document either.
    if (auto failure = unreadable())
        return *failure;
    if (!checked.ok())
        return fail(checked);
    if (Status stored = storeRows(db, documentId, rows); !stored.ok())
        return fail(stored);
    return int(rows.size());
}

} // namespace

// The sheet is already in memory, so no read error can occur; rows are taken in their order.
Result<int> import(const QSqlDatabase &db, qlonglong documentId, const XlsxSheet &sheet)
{
    qsizetype at = 0;
    return importRows(db, documentId, [&sheet, &at](XlsxRow &row) {
        if (at >= sheet.rows.size())
            return false;
        row = sheet.rows.at(at++);
        return true;
    });
}

// Opens the first sheet (index 0) and reads the older file format too; an open failure carries the
// import error text.
Result<int> importFile(const QSqlDatabase &db, qlonglong documentId, const QString &fileName)
{
    auto opened = SheetRows::open(fileName, 0, SheetRows::OldFormat::Read);
    if (!opened.ok())
        return fail(StockDocumentTexts::importError() + u'\n' + opened.error());
    SheetRows &rows = *opened.value();
    // Rows are streamed from the file; a reader failure is reported through failed() and error().
    return importRows(
        db, documentId, [&rows](XlsxRow &row) { return rows.next(row); },
        [&rows] { return rows.failed() ? rows.error() : QString(); });
}

// In auid order; a NULL name reads as an empty text.
Result<QList<SupplierChoice>> suppliers(const QSqlDatabase &db)
{
    auto found = Sql::rows(db, kSuppliers);
    if (!found.ok())
        return fail(found);
    QList<SupplierChoice> choices;
    for (const QVariantList &row : found.value())
        choices << SupplierChoice{row.value(0).toLongLong(), text(row.value(1))};
    return choices;
}

} // namespace StockDocuments

namespace DocumentLineReport {

// Both dates are inclusive. A non-empty barcode keeps only lines with exactly that barcode; an
// empty one keeps all lines.
Statement statement(int type, const QDate &from, const QDate &to, const QString &barcode)
{
    Statement base(kLineReport, {{QStringLiteral(":date1"), sqlDate(from)},
                                 {QStringLiteral(":date2"), sqlDate(to)},
                                 {QStringLiteral(":JinType"), type}});
    // Ordered by document, then by line within it.
    base = base.ordered({{QStringLiteral("Inpid")}}, {QStringLiteral("SalveID")});
    if (barcode.isEmpty())
        return base;
    return base.withCondition(QStringLiteral("s.barcode = :barcode"),
                              {{QStringLiteral(":barcode"), barcode}});
}

// Opens on the current month up to today; on the 17th that is the 1st to the 17th. An unknown kind
// needs no right (0).
ListDeclaration list(int type)
{
    const StockDocumentType *kind = stockDocumentType(type);
    const QDate today = QDate::currentDate();
    return {"stock document line report",
            caption(type),
            kind ? kind->reportRight : 0,
            statement(type, QDate(today.year(), today.month(), 1), today),
            {
                Column("Pan_date", "Date"),
                Column("Pan_sn", "OrderNo."),
                Column("barcode", "Barcode"),
                Column("goodsname", "Description"),
                Column("unit", "Uint"),
                Column("INprice", "Cost Price").format("#.00"),
                Column("InNumber", "Quantity").alignRight().sum(),
                Column("jine", "Total").format("#.00").sum(),
                Column("Memo", "Comments"),
            }};
}

// Kind 1, an unknown kind, or a kind without a report caption all read "Purchase detail".
QString caption(int type)
{
    const StockDocumentType *kind = stockDocumentType(type);
    if (!kind || kind->reportCaption.isEmpty() || type == 1)
        return QStringLiteral("Purchase detail");
    return kind->reportCaption;
}

} // namespace DocumentLineReport

DocumentLineEditor::DocumentLineEditor(const QSqlDatabase &db, qlonglong documentId)
    : RecordEditor(db, {}), m_documentId(documentId)
{}

// Null or invalid values read as empty text, strings stay as typed, and numbers (as loaded from
// the database) become shortest Money texts. Barcode, price and quantity are trimmed; name, unit
// and memo are kept as typed.
DocumentLine DocumentLineEditor::line() const
{
    const auto text = [this](const char *name) {
        const QVariant v = value(QString::fromLatin1(name));
        if (v.isNull() || !v.isValid())
            return QString();
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return Money::fromVariant(v).toShortest();
    };
    DocumentLine l;
    l.id = value(QStringLiteral("SalveID")).toLongLong();
    l.barcode = text("barcode").trimmed();
    l.goodsname = value(QStringLiteral("goodsname")).toString();
    l.unit = value(QStringLiteral("unit")).toString();
    l.INprice = text("INprice").trimmed();
    l.InNumber = text("InNumber").trimmed();
    l.Memo = value(QStringLiteral("Memo")).toString();
    return l;
}

// The field names are those of kLines, so the editor and the grid share one set of names.
QVariantMap DocumentLineEditor::valuesOf(const DocumentLine &line)
{
    return {{QStringLiteral("SalveID"), line.id},
            {QStringLiteral("barcode"), line.barcode},
            {QStringLiteral("goodsname"), line.goodsname},
            {QStringLiteral("unit"), line.unit},
            {QStringLiteral("INprice"), line.INprice},
            {QStringLiteral("InNumber"), line.InNumber},
            {QStringLiteral("Memo"), line.Memo}};
}

// The amount as text with two decimals, or null when either value is no number or the product is
// outside the money range.
QVariant DocumentLineEditor::amountOf(const DocumentLine &line)
{
    const auto amount = lineAmount(line.INprice, line.InNumber);
    return amount && amount->isValid() ? QVariant(amount->toString(2)) : QVariant();
}

// SalveID is left out so that filling the fields never changes which line is being edited; the
// amount is added.
QVariantMap DocumentLineEditor::filling(const DocumentLine &line)
{
    QVariantMap values = valuesOf(line);
    values.remove(QStringLiteral("SalveID"));
    values.insert(QStringLiteral("Amt"), amountOf(line));
    return values;
}

// A found item replaces the typed fields and keeps only the typed quantity, id and memo. With no
// item, everything but the barcode, id and memo is cleared, and beforePost() then cancels the
// empty name of a new line.
DocumentLine DocumentLineEditor::lookedUp(const DocumentLine &typed, const StockDocumentType &type,
                                          const std::optional<DocumentItem> &found)
{
    DocumentLine line;
    if (found) {
        line = StockDocuments::lineFor(type, *found);
        line.InNumber = typed.InNumber;
    } else {
        line.barcode = typed.barcode;
    }
    line.id = typed.id;
    line.Memo = typed.Memo;
    return line;
}

// Only a change of price or quantity recomputes Amt; other fields derive nothing.
QVariantMap DocumentLineEditor::derivedAfter(const QString &field) const
{
    if (field != QLatin1String("INprice") && field != QLatin1String("InNumber"))
        return {};
    return {{QStringLiteral("Amt"), amountOf(line())}};
}

// A new line with no name or no number quantity is cancelled as an empty last row. A new line with
// quantity "0", like a stored line with a bad quantity, stays in the editor with quantityError()
// instead.
Status DocumentLineEditor::beforePost()
{
    const DocumentLine l = line();
    const bool fresh = l.id == 0;
    const auto check = StockDocuments::checkQuantity(l.InNumber);
    // A new line whose lookup never found an item, or without a quantity, is no line.
    if (fresh && (l.goodsname.isEmpty() || check == StockDocuments::QuantityCheck::NotNumber)) {
        cancel();
        return Status::failure(StockDocumentTexts::lastRowEmpty());
    }
    if (check != StockDocuments::QuantityCheck::Ok)
        return Status::failure(StockDocumentTexts::quantityError());
    if (!StockDocuments::amountInRange(l.INprice, l.InNumber))
        return Status::failure(StockDocumentTexts::amountTooLarge(l.INprice, l.InNumber));
    return {};
}

// saveLine() may insert a line and give it an id. Writing the id back makes the next post update
// that line instead of inserting a second one.
Result<qlonglong> DocumentLineEditor::write()
{
    DocumentLine l = line();
    if (Status saved = StockDocuments::saveLine(db(), m_documentId, l); !saved.ok())
        return fail(saved);
    setValue(QStringLiteral("SalveID"), l.id);
    return l.id;
}
