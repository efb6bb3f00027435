#pragma once

// Stocktake sheets without their windows: the list, a sheet's header and lines, and the book
// quantities a sheet counts against. A sheet takes the stock of every item once, when it opens
// (a rebuild of the work tables, read into the sheet), and keeps that snapshot to itself: what
// another window later does to the work tables does not reach it. A line's book quantity is the
// item's stock (none counts as 0) as the snapshot has it, moved by what the lines of this sheet
// corrected since the snapshot, so two lines of one item do not count the same goods twice.
// Everything runs on the connection the caller passes.

#include "core/db/statement.h"
#include "core/goods/goodslookup.h"
#include "core/grid/listdeclaration.h"
#include "core/grid/recordeditor.h"
#include "core/result.h"
#include "core/rights.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace Stocktake {

constexpr int newRight = Right::StocktakeNew;
constexpr int modifyRight = Right::StocktakeModify;
constexpr int deleteRight = Right::StocktakeDelete;

QString numberPrefix();
// Every sheet, in the order they were made.
Statement sheets();
ListDeclaration sheetList();
// Deletes the sheet's lines and its header in one transaction: both or neither.
Status deleteSheet(const QSqlDatabase &db, qlonglong sheetId);
// Called between the deletes of the lines and of the header, for tests that make it fail.
void setAfterLinesDeletedHook(std::function<Status()> hook);
// Called between drawing a sheet number and storing it, for tests that play another terminal.
void setBeforeHeaderInsertHook(std::function<void(const QString &number)> hook);

} // namespace Stocktake

// One line as the sheet window edits it; quantities as typed (text) until saved.
struct StocktakeLine
{
    qlonglong rowId = 0; // 0: not stored yet
    QString barcode;
    QString goodsname;
    QString unit;
    QVariant Old_Number;
    QString Fact_Number;
    QVariant Diff_Number;
    QString Memo;
};

class StocktakeSheet
{
public:
    StocktakeSheet() = default;
    // A new sheet: the next "SA" number, the date, a header stored at once.
    static Result<StocktakeSheet> start(const QSqlDatabase &db, const QDate &date);
    // A stored sheet.
    static Result<StocktakeSheet> open(const QSqlDatabase &db, qlonglong sheetId);

    qlonglong id() const { return m_id; }
    const QString &number() const { return m_number; }
    const QDate &date() const { return m_date; }
    const QString &memo() const { return m_memo; }
    // The sheet's lines as stored, in the order they were made.
    Statement lines() const;
    Result<QList<StocktakeLine>> readLines() const;
    // The lines as the sheet's grid shows them; a row of it read back by lineOf().
    ListDeclaration lineList() const;
    static GridColumns lineColumns();
    static StocktakeLine lineOf(const QVariantMap &values);

    // The item a scanned or typed code names: its main barcode, an extra barcode's item.
    Result<std::optional<GoodsItem>> lookup(const QString &code) const;
    // The item's book quantity for a line of this sheet (the line's own row left out).
    double bookQuantity(const QString &barcode, qlonglong exceptRowId = 0) const;
    // A line for `item` counted `counted`, with book quantity and difference; not stored.
    StocktakeLine lineFor(const GoodsItem &item, const QString &counted, qlonglong rowId = 0) const;
    // Stores the line (its difference computed again from the counted and book quantities);
    // a line whose quantities are no numbers is refused, a line without a known item fails with
    // ErrorKind::NotFound. Gives its row id.
    Result<qlonglong> saveLine(StocktakeLine &line);
    Status deleteLine(qlonglong rowId);
    // Writes date and comments into the header.
    Status saveHeader(const QDate &date, const QString &memo);

    static QString quantityText() { return QStringLiteral("Please Input Quantity in Grid"); }

private:
    explicit StocktakeSheet(const QSqlDatabase &db) : m_db(db) {}
    Status takeSnapshot();
    Status readHeader();

    QSqlDatabase m_db;
    qlonglong m_id = 0;
    QString m_number;
    QDate m_date;
    QString m_memo;
    // The stock per barcode when the sheet opened, and what this sheet's lines held then.
    QHash<QString, double> m_stock;
    QHash<QString, double> m_sheetAtOpen;
};

// One line of a sheet edited in the grid: fields "rowId" (0 for a new line), "barcode",
// "goodsname", "unit", "Old_Number", "Fact_Number", "Diff_Number", "Memo". A post stores it
// through the sheet (its difference computed again) when both quantities are numbers; otherwise
// a new line is dropped with lastRowEmptyText() and a stored one stays in editing with
// physicalQtyText(). A new line without an item is dropped the same way.
class StocktakeLineEditor : public RecordEditor
{
public:
    StocktakeLineEditor(const QSqlDatabase &db, StocktakeSheet *sheet);
    void setSheet(StocktakeSheet *sheet) { m_sheet = sheet; }

    StocktakeLine line() const;
    static QVariantMap valuesOf(const StocktakeLine &line);
    // Fact_Number - Old_Number of the record; nullopt when either is no number.
    std::optional<double> difference() const;

    static QString lastRowEmptyText()
    {
        return QStringLiteral("Error,last row is empty. want to delete it");
    }
    static QString physicalQtyText()
    {
        return QStringLiteral("Please input \"Physical Qty\" in grid");
    }

protected:
    Status beforePost() override;
    Result<qlonglong> write() override;

private:
    StocktakeSheet *m_sheet;
};
