#pragma once

// The print of a list: a title line above the grid's shown columns (masked cells "***", formats
// applied), every row of the list on one line each and, after the last, the footer row the grid
// shows (its sums over the whole list and its fixed texts), on pages with the given margins, the
// table head repeated and the page number in each page's footer. A list wider than an upright
// page is printed across it, and narrower still when it needs more. preview() opens the
// QPrintPreviewDialog through the Ui seam; printToPdf() writes the same pages to a file.

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/result.h"

#include <QMarginsF>
#include <QSqlDatabase>
#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;
class Ui;

// Paints a document on the printer's pages with "Page 1 of 2" under each; a table's head
// (<thead>) repeats on every page. Content wider than the page (rows that keep to one line) is
// drawn smaller to fit its width.
Status paintPages(QPrinter &printer, QTextDocument &document);
// The width the document's content takes at its current text width (more than it when a line
// or a table cannot be narrowed).
qreal contentWidth(QTextDocument &document);

struct GridPrintLayout
{
    QString title;
    QMarginsF marginsMm{2, 2, 2, 2};
    // A line printed between the title and the grid; empty for none.
    QString subtitle;
};

class GridPrint
{
public:
    GridPrint(const QSqlDatabase &db, Statement statement, GridColumns columns,
              GridPrintLayout layout);

    // The page content as HTML (title, table head, rows), read from the database.
    Result<QString> html() const;
    Status print(QPrinter &printer) const;
    Status printToPdf(const QString &fileName) const;
    // Runs the print preview modally; failures to read the rows are given back.
    Status preview(Ui &ui, QWidget *parent) const;

    // The footer line of a page ("Page 1 of 2").
    static QString pageFooterText(int page, int pages);
    // The document name a print of `title` carries, which the print dialog proposes as the
    // name of a file print: no folder separators, colons or dots (a title like "POS daily
    // summary  ,Date:12/16/2026" gives "POS daily summary Date 12-16-2026"), "print" when
    // nothing is left.
    static QString fileNameOf(const QString &title);

private:
    QSqlDatabase m_db;
    Statement m_statement;
    GridColumns m_columns;
    GridPrintLayout m_layout;
};
