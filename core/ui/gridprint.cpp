#include "core/ui/gridprint.h"

#include "core/ui/ui.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlRecord>
#include <QTextDocument>

namespace {

QString alignAttribute(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

} // namespace

GridPrint::GridPrint(const QSqlDatabase &db, Statement statement, GridColumns columns,
                     GridPrintLayout layout)
    : m_db(db), m_statement(std::move(statement)), m_columns(std::move(columns)),
      m_layout(std::move(layout))
{}

Result<QString> GridPrint::html() const
{
    auto query = m_statement.exec(m_db);
    if (!query.ok())
        return fail(query.error());
    QSqlQuery &rows = query.value();
    const QSqlRecord record = rows.record();
    QList<int> shown;
    QList<int> positions;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns.at(c).shown())
            continue;
        shown << c;
        int position = -1;
        for (int f = 0; f < record.count(); ++f) {
            if (record.fieldName(f).compare(m_columns.at(c).field, Qt::CaseInsensitive) == 0)
                position = f;
        }
        positions << position;
    }
    QString out;
    out += QStringLiteral("<html><body><p align=\"center\" style=\"font-size:14pt\"><b>%1</b></p>")
               .arg(m_layout.title.toHtmlEscaped());
    if (!m_layout.subtitle.isEmpty())
        out += QStringLiteral("<p>%1</p>").arg(m_layout.subtitle.toHtmlEscaped());
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                          "<thead><tr>");
    for (int c : shown)
        out += QStringLiteral("<th>%1</th>").arg(m_columns.at(c).title.toHtmlEscaped());
    out += QStringLiteral("</tr></thead><tbody>");
    while (rows.next()) {
        out += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const GridColumn &column = m_columns.at(shown.at(i));
            const QVariant value = positions.at(i) < 0 ? QVariant() : rows.value(positions.at(i));
            out += QStringLiteral("<td%1>%2</td>")
                       .arg(alignAttribute(column.alignment), column.text(value).toHtmlEscaped());
        }
        out += QStringLiteral("</tr>");
    }
    if (rows.lastError().isValid())
        return fail(Sql::failureText(m_db, m_statement.name().constData(), rows.lastError()));
    out += QStringLiteral("</tbody></table></body></html>");
    return out;
}

Status GridPrint::print(QPrinter &printer) const
{
    auto content = html();
    if (!content.ok())
        return Status::failure(content.error());
    printer.setPageMargins(m_layout.marginsMm, QPageLayout::Millimeter);
    printer.setDocName(m_layout.title);
    QTextDocument document;
    document.setHtml(content.value());
    document.print(&printer);
    return {};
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
        return Status::failure(content.error());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(m_layout.marginsMm, QPageLayout::Millimeter);
    printer.setDocName(m_layout.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_layout.title);
    const QString page = content.value();
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [page](QPrinter *target) {
                         QTextDocument document;
                         document.setHtml(page);
                         document.print(target);
                     });
    ui.runModal(dialog);
    return {};
}
