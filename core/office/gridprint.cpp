#include "core/office/gridprint.h"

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

QString alignAttribute(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

void preparePrinter(QPrinter &printer, const GridPrintLayout &layout)
{
    printer.setPageMargins(layout.marginsMm, QPageLayout::Millimeter);
    // The print dialog proposes this name for a file print, in the current folder when it lies
    // in the user's home and the home folder otherwise.
    printer.setDocName(GridPrint::fileNameOf(layout.title));
}

// Lays `html` out for the printer and turns the page to landscape when its rows are clearly wider
// than the page is upright.
void orientFor(QPrinter &printer, const QString &html)
{
    if (printer.pageLayout().orientation() != QPageLayout::Portrait)
        return;
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&printer);
    document.setHtml(html);
    const QRectF body = printer.pageLayout().paintRectPixels(printer.resolution());
    document.setTextWidth(body.width());
    // A list a little too wide is only drawn a little smaller.
    if (contentWidth(document) > body.width() * 1.05)
        printer.setPageOrientation(QPageLayout::Landscape);
}

// Paints `html` on the printer's pages, laid out for the printer.
Status paintHtml(QPrinter &printer, const QString &html)
{
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&printer);
    document.setHtml(html);
    return paintPages(printer, document);
}

} // namespace

qreal contentWidth(QTextDocument &document)
{
    return std::max(document.documentLayout()->documentSize().width(), document.idealWidth());
}

Status paintPages(QPrinter &printer, QTextDocument &document)
{
    document.documentLayout()->setPaintDevice(&printer);
    const QRectF body = printer.pageLayout().paintRectPixels(printer.resolution());
    const QFont footerFont = document.defaultFont();
    const qreal footerHeight = QFontMetricsF(footerFont, &printer).height() * 2;
    const QSizeF printed(body.width(), body.height() - footerHeight);
    // Content wider than the page (rows that do not wrap) is drawn smaller until it fits.
    document.setTextWidth(printed.width());
    const qreal needed = contentWidth(document);
    const qreal scale = needed > printed.width() + 0.5 ? printed.width() / needed : 1.0;
    const QSizeF pageSize(printed.width() / scale, printed.height() / scale);
    document.setPageSize(pageSize);
    const int pages = document.pageCount();
    QPainter painter;
    if (!painter.begin(&printer)) {
        return fail(QStringLiteral("The printer %1 did not accept the pages.")
                        .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                : printer.outputFileName()));
    }
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage())
            return fail(QStringLiteral("The printer refused a new page."));
        const QRectF shown(0, page * pageSize.height(), pageSize.width(), pageSize.height());
        painter.save();
        painter.setClipRect(QRectF(QPointF(0, 0), printed));
        painter.scale(scale, scale);
        painter.translate(0, -shown.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, printed.height(), printed.width(), footerHeight),
                         Qt::AlignCenter, GridPrint::pageFooterText(page + 1, pages));
    }
    if (!painter.end())
        return fail(QStringLiteral("The pages could not be finished on the printer."));
    return {};
}

QString GridPrint::pageFooterText(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pages);
}

QString GridPrint::fileNameOf(const QString &title)
{
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[/\\.]")), QStringLiteral("-"));
    name.replace(QRegularExpression(QStringLiteral("[^\\w\\s()-]"),
                                    QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral(" "));
    name = name.simplified();
    while (name.startsWith(u'-') || name.startsWith(u' '))
        name.remove(0, 1);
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
    const RowFormatter formatter(m_columns, rows.record(), RowFormatter::Columns::Shown);
    QString out;
    // A row keeps to one line, as on the screen: a code broken over lines no longer reads as one,
    // and a row of one line never straddles a page break. A list too wide for the page is printed
    // narrower instead (paintPages). The blanks of a value or a title are its own (the four
    // between an item's name and its unit), so none are folded.
    out += QStringLiteral("<html><head><style>th, td, p { white-space: pre; }</style></head><body>"
                          "<p align=\"center\" style=\"font-size:14pt\"><b>%1</b></p>")
               .arg(m_layout.title.toHtmlEscaped());
    if (!m_layout.subtitle.isEmpty())
        out += QStringLiteral("<p>%1</p>").arg(m_layout.subtitle.toHtmlEscaped());
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                          "<thead><tr>");
    for (const QString &title : formatter.titles())
        out += QStringLiteral("<th>%1</th>").arg(title.toHtmlEscaped());
    out += QStringLiteral("</tr></thead><tbody>");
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
    // The footer row the grid shows under the rows (sums over the whole list, fixed texts), once,
    // after the last row.
    const bool hasFooter =
        std::any_of(m_columns.cbegin(), m_columns.cend(), [](const GridColumn &column) {
            return column.shown() && column.footer != GridColumn::Footer::None;
        });
    if (hasFooter) {
        auto footers = footerTexts(m_db, m_statement, m_columns);
        if (!footers.ok())
            return fail(footers);
        out += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < formatter.size(); ++i) {
            out += QStringLiteral("<td%1><b>%2</b></td>")
                       .arg(alignAttribute(formatter.column(i).alignment),
                            footers.value().value(formatter.listColumn(i)).toHtmlEscaped());
        }
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</tbody></table></body></html>");
    return out;
}

Status GridPrint::print(QPrinter &printer) const
{
    auto content = html();
    if (!content.ok())
        return fail(content);
    preparePrinter(printer, m_layout);
    orientFor(printer, content.value());
    return paintHtml(printer, content.value());
}

Status GridPrint::printToPdf(const QString &fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    return print(printer);
}

Status GridPrint::preview(Ui &ui, QWidget *parent) const
{
    auto content = html();
    if (!content.ok())
        return fail(content);
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, m_layout);
    const QString page = content.value();
    orientFor(printer, page);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_layout.title);
    Status painted;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&painted, page](QPrinter *target) { painted = paintHtml(*target, page); });
    ui.runModal(dialog);
    return painted;
}
