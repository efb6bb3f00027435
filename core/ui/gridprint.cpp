/*
 * Turns the rows of one statement into an HTML table and paints it onto a printer's pages, sent to
 * a given printer, a PDF file or a preview dialog. html() runs the statement afresh on each call
 * and writes a centred title, an optional subtitle, a head of the shown columns' titles and one
 * row per record. print() and preview() build the page text first and stop on a failed read before
 * they touch the printer. paintPages() then splits the laid-out text into page bands and draws a
 * numbered footer under each.
 */
#include "core/ui/gridprint.h"

#include "core/grid/rowtexts.h"
#include "core/ui/ui.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace {

// Right wins over centre: AlignRight|AlignHCenter gives align="right". Left or no alignment adds
// nothing, so the cell takes the table's default.
QString alignAttribute(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

// Lays the page content out on the printer's pages, a footer line with the page number under
// each; the table's head repeats on every page.
void paintPages(QPrinter *printer, const QString &html)
{
    QTextDocument document;
    // Set before the HTML is read, so fonts are measured at the printer's resolution and the
    // layout matches what is drawn.
    document.documentLayout()->setPaintDevice(printer);
    document.setHtml(html);
    const QRectF body = printer->pageLayout().paintRectPixels(printer->resolution());
    const QFont footerFont = document.defaultFont();
    // Two lines of the default font are kept free under the text for the footer, so the body is
    // that much shorter than the printable rect.
    const qreal footerHeight = QFontMetricsF(footerFont, printer).height() * 2;
    const QSizeF pageSize(body.width(), body.height() - footerHeight);
    document.setPageSize(pageSize);
    const int pages = document.pageCount();
    QPainter painter(printer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        // Page k shows the band of the laid-out text from k·height to (k+1)·height. With a height
        // of 1000, the second page shows 1000 to 2000, moved up by 1000 to start at the top.
        const QRectF shown(0, page * pageSize.height(), pageSize.width(), pageSize.height());
        painter.save();
        // The clip is set before the translation, in page coordinates, so the next band's first
        // lines never run into the footer strip.
        painter.setClipRect(QRectF(QPointF(0, 0), pageSize));
        painter.translate(0, -shown.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        // The state is restored first, so the footer is drawn untranslated and unclipped, in its
        // strip under the body.
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, pageSize.height(), pageSize.width(), footerHeight),
                         Qt::AlignCenter, GridPrint::pageFooterText(page + 1, pages));
    }
}

void preparePrinter(QPrinter &printer, const GridPrintLayout &layout)
{
    printer.setPageMargins(layout.marginsMm, QPageLayout::Millimeter);
    // The print dialog proposes this name for a file print, in the current folder when it lies
    // in the user's home and the home folder otherwise.
    printer.setDocName(GridPrint::fileNameOf(layout.title));
}

} // namespace

QString GridPrint::pageFooterText(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pages);
}

// Example: "Stock/Store A.list?" gives "Stock-Store A-list". The '/' and '.' become '-', the '?'
// becomes a space, and the trailing space goes. A title left with no letter or digit, such as
// "---" or an empty one, gives "print".
QString GridPrint::fileNameOf(const QString &title)
{
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[/\\.]")), QStringLiteral("-"));
    name.replace(QRegularExpression(QStringLiteral("[^\\w\\s()-]"),
                                    QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral(" "));
    name = name.simplified();
    // Removing a leading '-' can bare a space ("- x"), so both are stripped until neither leads.
    while (name.startsWith(u'-') || name.startsWith(u' '))
        name.remove(0, 1);
    // The cut at 100 characters may end on a space, hence the second trim.
    name = name.left(100).trimmed();
    const bool named =
        std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    return named ? name : QStringLiteral("print");
}

GridPrint::GridPrint(const QSqlDatabase &db, Statement statement, GridColumns columns,
                     GridPrintLayout layout)
    : m_db(db), m_statement(std::move(statement)), m_columns(std::move(columns)),
      m_layout(std::move(layout))
{}

Result<QString> GridPrint::html() const
{
    auto query = m_statement.exec(m_db);
    if (!query.ok())
        return fail(query);
    QSqlQuery &rows = query.value();
    // Only the shown columns, in one order for titles and texts, so head cells and body cells line
    // up.
    const RowFormatter formatter(m_columns, rows.record(), RowFormatter::Columns::Shown);
    QString out;
    out += QStringLiteral("<html><body><p align=\"center\" style=\"font-size:14pt\"><b>%1</b></p>")
               .arg(m_layout.title.toHtmlEscaped());
    if (!m_layout.subtitle.isEmpty())
        out += QStringLiteral("<p>%1</p>").arg(m_layout.subtitle.toHtmlEscaped());
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                          "<thead><tr>");
    for (const QString &title : formatter.titles())
        out += QStringLiteral("<th>%1</th>").arg(title.toHtmlEscaped());
    out += QStringLiteral("</tr></thead><tbody>");
    // Every text is HTML-escaped, so '<' or '&' in data print as they are. A read error stops
    // next() and is caught below rather than yielding a short table.
    while (rows.next()) {
        out += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < formatter.size(); ++i) {
            out += QStringLiteral("<td%1>%2</td>")
                       .arg(alignAttribute(formatter.column(i).alignment),
                            formatter.text(rows, i).toHtmlEscaped());
        }
        out += QStringLiteral("</tr>");
    }
    if (rows.lastError().isValid())
        return Sql::failure(m_db, m_statement.name().constData(), rows.lastError());
    out += QStringLiteral("</tbody></table></body></html>");
    return out;
}

// The page text is built before the printer is set up, so a failed read leaves the printer as it
// was.
Status GridPrint::print(QPrinter &printer) const
{
    auto content = html();
    if (!content.ok())
        return fail(content);
    preparePrinter(printer, m_layout);
    paintPages(&printer, content.value());
    return {};
}

Status GridPrint::printToPdf(const QString &fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    return print(printer);
}

// The statement runs once. The text is copied into the slot, so each repaint the dialog asks for
// (after a page setup change) lays out the same text again without another read.
Status GridPrint::preview(Ui &ui, QWidget *parent) const
{
    auto content = html();
    if (!content.ok())
        return fail(content);
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, m_layout);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_layout.title);
    const QString page = content.value();
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [page](QPrinter *target) { paintPages(target, page); });
    ui.runModal(dialog);
    return {};
}
