#pragma once

// The statements of the sale-line viewer: single sale_table lines of a period with their gross
// amount (Amt) and discount (zhekou), narrowed to a terminal ("ALL" lets every line through), to
// one barcode, to one category (with the item's current stock from tmp2) and to a find text.
// Only lines whose barcode is still in the catalogue are listed. The deletion of one line, and
// the log line it leaves, are here too.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/result.h"
#include "reports/reportperiod.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// What a find matches: a column of sale_table and the text it must contain.
struct SaleLineFind
{
    enum class Column
    {
        Barcode,
        GoodsName,
        SaleSeries,
    };
    Column column = Column::Barcode;
    QString text;

    static QString field(Column column);
};

// Everything that narrows the viewer's lines. An empty terminal means "ALL".
struct SaleLineQuery
{
    ReportPeriod period;
    QString terminal;
    std::optional<QString> barcode;    // the lines of one barcode
    std::optional<QString> categoryId; // the lines of one category, with the stock column Qty
    std::optional<SaleLineFind> find;

    static QString allTerminals() { return QStringLiteral("ALL"); }
    // The terminal parameter as bound: the chosen terminal, or "ALL".
    QString terminalParameter() const;

    // The line query of the period and terminal with the barcode or category, without the find:
    // the base a find builds on.
    Statement baseStatement() const;
    // baseStatement() with the find condition when there is one.
    Statement statement() const;
};

// The viewer's list: every line of every terminal and period, under the caption it opens with
// (the drill-down of the summaries; the other modes give the window their own); by category with
// the item's stock as rebuilt into tmp2.
const ListDeclaration &saleLineList(bool byCategory = false);

// The fields of a line the deletion reads and logs.
struct SaleLineToDelete
{
    qlonglong id = 0;
    QString barcode;
    QString goodsname;
    double saleprice = 0;
    double number = 0;
    QDate saledate;
};

// The log file of deleted lines, in the program folder.
inline QString deletedSaleLogFile()
{
    return QStringLiteral("deleteSaleInfo.txt");
}

// "Delete-Barcode:6901-Name:Tea-RetailPrice:3.5-Quantity:2-Date:12/14/2026": numbers as plain
// decimals of up to 15 significant digits with the locale's decimal separator, the date in the
// short date format given.
QString deletedSaleLogLine(const SaleLineToDelete &line, const QString &shortDateFmt);

// Deletes the sale_table row of line.id and, only once it is gone, appends its log line. A line
// that was already gone fails and logs nothing.
Status DeleteSaleLine(const QSqlDatabase &db, const SaleLineToDelete &line,
                      const QString &shortDateFmt);
