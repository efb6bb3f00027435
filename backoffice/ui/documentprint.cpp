/*
 * Fills the "jinhuo.html" template for one stock document. prepare() loads the template and sets
 * two datasets: the formatted line rows and the header fields. It also fills the memo texts and
 * the total. printToPdf() and preview() each call prepare() again and send the result to a PDF
 * file or a preview dialog. Any failing step returns its failure and stops.
 */
#include "backoffice/ui/documentprint.h"

#include "core/dateformats.h"
#include "core/grid/rowtexts.h"
#include "core/programfolder.h"
#include "core/ui/ui.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

DocumentPrint::DocumentPrint(const QSqlDatabase &db, DocumentHeader header, GridColumns columns)
    : m_db(db), m_header(std::move(header)), m_columns(std::move(columns))
{}

Result<TemplateRenderer> DocumentPrint::prepare() const
{
    // A header whose type has no StockDocumentType fails, with the document number in the message.
    const StockDocumentType *type = stockDocumentType(m_header.type);
    if (!type)
        return fail(QStringLiteral("The document %1 has no kind.").arg(m_header.number));
    TemplateRenderer renderer;
    if (Status loaded = renderer.load(programFile(QStringLiteral("jinhuo.html"))); !loaded.ok())
        return fail(loaded);
    const Statement lines = StockDocuments::lines(m_header.id);
    auto query = lines.exec(m_db);
    if (!query.ok())
        return fail(query);
    QList<QVariantMap> records;
    QSqlQuery &rows = query.value();
    // Each row is turned into a map from each column's field to its grid text, so the template
    // gets the values as the grid shows them. Two columns sharing a field leave only the later
    // text.
    const RowFormatter formatter(m_columns, rows.record(), RowFormatter::Columns::All);
    while (rows.next()) {
        QVariantMap record;
        for (qsizetype i = 0; i < formatter.size(); ++i)
            record.insert(formatter.column(i).field, formatter.text(rows, i));
        records << record;
    }
    // The Amt column's index, used below only for its masked flag.
    const int total = columnByField(m_columns, QStringLiteral("Amt"));
    // The total is summed over the same statement as the lines, so it covers exactly the printed
    // rows.
    auto sums = statementSums(m_db, lines, {QStringLiteral("Amt")});
    if (!sums.ok())
        return fail(sums);
    renderer.setDataset(QStringLiteral("lines"), records);
    renderer.setDataset(QStringLiteral("head"),
                        {{{QStringLiteral("Pan_sn"), m_header.number},
                          {QStringLiteral("Pan_date"), DateFormats::text(m_header.date)},
                          {QStringLiteral("SuppName"), m_header.supplierName},
                          {QStringLiteral("Memo"), m_header.memo},
                          {QStringLiteral("PriceTitle"), type->priceTitle()}}});
    // Memo1 and Memo19 are escaped before being set, and Memo4 is cleared.
    renderer.setMemoText(QStringLiteral("Memo1"), TemplateRenderer::escaped(type->printLabel));
    renderer.setMemoText(QStringLiteral("Memo4"), QString());
    renderer.setMemoText(QStringLiteral("Memo18"), QStringLiteral("Notice:"));
    // The sum as a plain number, or masked as the grid's footer is.
    const QString sum =
        m_columns.at(total).masked ? QStringLiteral("***") : sums.value().value(0).toShortest();
    renderer.setMemoText(QStringLiteral("Memo19"),
                         TemplateRenderer::escaped(QStringLiteral("Total:") + sum));
    return renderer;
}

Status DocumentPrint::printToPdf(const QString &fileName) const
{
    auto renderer = prepare();
    if (!renderer.ok())
        return fail(renderer);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(m_header.number);
    return renderer.value().print(printer);
}

Status DocumentPrint::preview(Ui &ui, QWidget *parent) const
{
    auto renderer = prepare();
    if (!renderer.ok())
        return fail(renderer);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_header.number);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_header.number);
    // The dialog can ask for painting several times, for example after a page setup change. Both
    // the sheet and the status live until runModal() returns.
    const TemplateRenderer sheet = renderer.value();
    // The preview paints while it is open; a failure is told when it closes.
    Status painted;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&sheet, &painted](QPrinter *target) {
                         // Only the first failing paint is kept, and later failures don't
                         // overwrite it.
                         if (Status page = sheet.print(*target); !page.ok() && painted.ok())
                             painted = page;
                     });
    ui.runModal(dialog);
    return painted;
}
