#pragma once

// Stock documents without their windows: the list of one kind, a document's head and lines, the
// item a scanned code stands for, the workbook import, and the columns every grid, export and
// print of the lines shows. Every write that belongs together runs in one transaction; the
// numbers are drawn inside the transaction that stores them.

#include "backoffice/stockdocumenttypes.h"
#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/grid/recordeditor.h"
#include "core/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct XlsxSheet;

namespace StockDocumentTexts {
inline QString deleteQuestion()
{
    return QStringLiteral("Are you sure want to delete?");
}
inline QString lineDeleteQuestion()
{
    return QStringLiteral("Are you sure want to delete");
}
inline QString warningTitle()
{
    return QStringLiteral("Warning");
}
inline QString notFound()
{
    return QStringLiteral("Not found");
}
inline QString enterBarcode()
{
    return QStringLiteral("Please enter barcode");
}
inline QString noNumber()
{
    return QStringLiteral("No Number");
}
inline QString lastRowEmpty()
{
    return QStringLiteral("Error,last row is empty. want to delete it");
}
inline QString quantityError()
{
    return QStringLiteral("Quantity is error");
}
inline QString badFormat()
{
    return QStringLiteral("Error: Do not meet format");
}
inline QString importError()
{
    return QStringLiteral("Import Error!");
}
inline QString amountTooLarge(const QString &price, const QString &quantity)
{
    return QStringLiteral("The quantity %1 at the price %2 makes a line amount too large to hold.")
        .arg(quantity.trimmed(), price.trimmed());
}
inline QString imported(int rows)
{
    return QStringLiteral("%1 rows were added.").arg(rows);
}
} // namespace StockDocumentTexts

struct DocumentHeader
{
    qlonglong id = 0;
    QString number;
    QDate date;
    QString memo;
    int type = 0;
    qlonglong supplierId = 0; // 0: none chosen
    QString supplierName;
};

// The item a code stands for, with what a line copies from it and what the unit conversion
// reads.
struct DocumentItem
{
    qlonglong id = 0;
    QString barcode;
    QString goodsname;
    QString unit;
    QString unit2;
    QString beilv;
    int Ypdm = 0;
    QVariant INprice;
    QVariant pifajia;
};

// A line as typed: amounts as texts, checked when it is saved.
struct DocumentLine
{
    qlonglong id = 0; // 0 until stored
    QString barcode;
    QString goodsname;
    QString unit;
    QString INprice;
    QString InNumber;
    QString Memo;
};

struct SupplierChoice
{
    qlonglong auid = 0;
    QString allName;
};

namespace StockDocuments {

// Draws the next number of a prefix inside the caller's transaction (NextInProductSn).
using NumberSource = std::function<Result<QString>(const QSqlDatabase &, const QString &prefix)>;

// The documents of one kind in the order they were made; with a period, those dated from the
// first to the last day, both included.
Statement list(int type);
Statement list(int type, const QDate &from, const QDate &to);
// The document list of a kind over all its documents; kind 1 (or an unknown kind) keeps the
// window's own titles, and it alone shows the supplier.
ListDeclaration documentList(int type);

// Starts a document of the kind dated `day`: draws its number and stores its head, counting in
// stock, in one transaction. A number another terminal stored meanwhile is drawn again.
Result<DocumentHeader> create(const QSqlDatabase &db, int type, const QDate &day,
                              const NumberSource &next = {});
// The document's lines and its head, both or neither.
Status remove(const QSqlDatabase &db, qlonglong id);
// Fails with ErrorKind::NotFound when no document has the id.
Result<DocumentHeader> header(const QSqlDatabase &db, qlonglong id);
// Date and comments, and the supplier when one is chosen; number and kind never change.
Status saveHeader(const QSqlDatabase &db, const DocumentHeader &header);

Statement lines(qlonglong documentId);
// The lines of a document of a kind; the price and the total column are masked for a user who
// lacks the kind's cost and total rights (a kind without one shows them to everyone).
ListDeclaration lineList(const StockDocumentType &type, qlonglong documentId = 0);

// The item of the main barcode, else the item of the extra barcode; nullopt when neither.
Result<std::optional<DocumentItem>> findItem(const QSqlDatabase &db, const QString &code);
// A new line of the kind for the item: its main barcode, name, unit and the kind's price.
DocumentLine lineFor(const StockDocumentType &type, const DocumentItem &item);

enum class QuantityCheck
{
    Ok,
    NotNumber,
    NotPositive
};
// Numbers as every entry of a line takes them: plain decimals written with ".".
QuantityCheck checkQuantity(const QString &text);
// Whether the line amount of a price and a quantity, to the cent, lies within the money range;
// true while either is no number (that is refused on its own).
bool amountInRange(const QString &price, const QString &quantity);
// Stores a new line (its id is set) or changes a stored one. Refuses a quantity that is not a
// number above zero (the kind alone gives the sign) and a line amount out of range.
Status saveLine(const QSqlDatabase &db, qlonglong documentId, DocumentLine &line);
Status deleteLine(const QSqlDatabase &db, qlonglong lineId);
// A stored line as it was saved (amounts in their shortest text); ErrorKind::NotFound when it is
// gone.
Result<DocumentLine> line(const QSqlDatabase &db, qlonglong lineId);

// The first row must read "Barcode", "Description", "Unit", "Cost Price", "Quantity" (blanks
// trimmed). Every row with a barcode is checked first (the barcode names an item, the texts fit
// their columns, the cost is a number, the quantity a number above zero, their amount within the
// money range); then all are stored in one transaction, or none. Gives the number of lines added.
// A wrong head fails with badFormat(), a bad row with importError() and the rows at fault.
Result<int> import(const QSqlDatabase &db, qlonglong documentId, const XlsxSheet &sheet);
// The same from the first sheet of a workbook (.xlsx, or an old .xls), read a row at a time; a
// workbook that cannot be read to its last row fails with importError() and why, nothing stored.
Result<int> importFile(const QSqlDatabase &db, qlonglong documentId, const QString &fileName);

Result<QList<SupplierChoice>> suppliers(const QSqlDatabase &db);

} // namespace StockDocuments

// One line of a document edited in the grid: fields "SalveID" (0 or missing for a new line),
// "barcode", "goodsname", "unit", "INprice", "InNumber", "Memo" (amounts as numbers or texts),
// and the amount "Amt" the line works out from its price and quantity. A post saves it as
// saveLine() does, after the line's checks: a new line without an item or whose quantity is no
// number is dropped with lastRowEmpty(); a stored line whose quantity is no number above zero
// stays in editing with quantityError().
class DocumentLineEditor : public RecordEditor
{
public:
    DocumentLineEditor(const QSqlDatabase &db, qlonglong documentId);
    void setDocumentId(qlonglong id) { m_documentId = id; }

    DocumentLine line() const;
    static QVariantMap valuesOf(const DocumentLine &line);

    // The line amount of a price and a quantity to the cent, as "0.00"; null while either is no
    // number or the amount is out of range (the line is refused when it is saved).
    static QVariant amountOf(const DocumentLine &line);
    // What filling the record with `line` sets: every field but the id, and the line's amount.
    static QVariantMap filling(const DocumentLine &line);
    // The line the lookup of the typed barcode fills the record with: the kind's line for the
    // item found, with the typed quantity and comment; without an item, nothing but the typed
    // barcode and comment.
    static DocumentLine lookedUp(const DocumentLine &typed, const StockDocumentType &type,
                                 const std::optional<DocumentItem> &found);
    // What the record works out again once `field` took a value: the amount after the price or
    // the quantity, nothing after the other fields.
    QVariantMap derivedAfter(const QString &field) const;

protected:
    Status beforePost() override;
    Result<qlonglong> write() override;

private:
    qlonglong m_documentId;
};

// The lines of every document of a kind dated in a period, counted in stock or not, with the
// line value; narrowed to one barcode when one is given.
namespace DocumentLineReport {
Statement statement(int type, const QDate &from, const QDate &to, const QString &barcode = {});
// The report of a kind over this month so far, under its window caption ("Purchase detail" where
// the kind names none).
ListDeclaration list(int type);
QString caption(int type);
} // namespace DocumentLineReport
