/*
 * Turns a sale or a shift sheet into a printed document through a template renderer, and sends raw
 * command bytes for the cash drawer and paper cutter to the same printer queue. Each public call
 * reads the printer settings afresh and builds a renderer with prepare or prepareHandover. It then
 * hands the renderer to printOn, preview or a PDF QPrinter. sendCommand records a command failure
 * in the caller's outcome without stopping the sequence, while a failed print returns at once.
 */
#include "sales/ui/receiptprinter.h"

#include "core/office/templaterenderer.h"
#include "core/office/ttemplateeditor.h"
#include "core/programfolder.h"
#include "core/ui/ui.h"
#include "sales/printercommands.h"
#include "sales/rawprinter.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

const QString kErrorTitle = QStringLiteral("Error");

// Matched exactly against the names of the queues the system reports, so a printer removed since
// the settings were saved fails here.
bool isInstalled(const QString &printerName)
{
    return QPrinterInfo::availablePrinterNames().contains(printerName);
}

} // namespace

ReceiptPrinter::ReceiptPrinter(Ui &ui) : m_ui(ui)
{}

// Only the template load can fail; the memo replacements and the dataset are set without checks.
// The caller tests the Result before dereferencing it.
Result<TemplateRenderer> ReceiptPrinter::prepare(const ReceiptData &data,
                                                 const QString &templateName) const
{
    TemplateRenderer renderer;
    if (const Status loaded = renderer.load(programFile(templateName)); !loaded)
        return fail(loaded);
    // A template without these memos shows no placeholders; it still prints as designed.
    for (const PlaceholderValue &v : TitleValues(data))
        renderer.replaceInMemo(QLatin1String(kTitleMemo), v.placeholder, v.value);
    for (const PlaceholderValue &v : FooterValues(data))
        renderer.replaceInMemo(QLatin1String(kFooterMemo), v.placeholder, v.value);
    renderer.setDataset(QLatin1String(kReceiptDataset), ReceiptRecords(data));
    return renderer;
}

// A command that could not be built is shown as critical and leaves outcome untouched. A write
// that fails is shown as a warning and stored in outcome only while outcome still holds success,
// so the first failure of a sequence is the one returned.
void ReceiptPrinter::sendCommand(const QString &printerName, const Result<QByteArray> &bytes,
                                 Status &outcome)
{
    if (!bytes) {
        m_ui.message(bytes.error(), kErrorTitle, Ui::Icon::Critical);
        return;
    }
    const Status sent = WritePrinterRaw(printerName, *bytes);
    if (!sent) {
        m_ui.message(sent.error(), {}, Ui::Icon::Warning);
        if (outcome)
            outcome = sent;
    }
}

Status ReceiptPrinter::printOn(const TemplateRenderer &renderer, const QString &printerName,
                               const QString &docName)
{
    if (!isInstalled(printerName))
        return fail(QStringLiteral("The printer %1 is not installed.").arg(printerName));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(printerName);
    printer.setDocName(docName);
    // A renderer failure is returned as it is, without asking for the spooler's status.
    if (Status printed = renderer.print(printer); !printed)
        return printed;
    // Qt hands the page to CUPS when the painter ends and keeps the answer to itself.
    return LastCupsStatus();
}

Status ReceiptPrinter::preview(const TemplateRenderer &renderer, const QString &printerName,
                               QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // A missing printer is not an error here: the preview then opens on the system default, so the
    // layout can still be seen.
    if (isInstalled(printerName))
        printer.setPrinterName(printerName);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReceiptPreview"));
    Status painted;
    // The dialog may ask for a paint more than once, and painted keeps the last result. If it
    // never asks, the default-constructed Status is returned. Capturing by reference holds because
    // the dialog ends with this scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { painted = renderer.print(*target); });
    m_ui.runModal(dialog);
    return painted;
}

Status ReceiptPrinter::PrintReceipt(int mode, const ReceiptData &data, const QString &templateName,
                                    QWidget *parent)
{
    // mode is a plain int from the caller, so values outside the enum are turned away before the
    // settings are read.
    if (mode != Preview && mode != Print && mode != Design)
        return fail(QStringLiteral("The receipt cannot be handled in mode %1.").arg(mode));
    const PrinterSettings settings = PrinterSettings::load();
    const QString name = ReceiptTemplateName(templateName);
    // Preview and Design send no cut, but the cut command is still built, so a malformed setting
    // is reported in those modes too.
    const auto showCutError = [&](const Result<QByteArray> &cut) {
        if (!cut)
            m_ui.message(cut.error(), kErrorTitle, Ui::Icon::Critical);
    };

    if (mode == Design) {
        TTemplateEditor editor(m_ui, programFile(name), parent);
        m_ui.runModal(editor);
        showCutError(CutBytes(settings.CutPage));
        return {};
    }

    // Without a receipt printer set nothing is shown or printed and the drawer stays shut; the
    // system's default printer is as likely to be the office's, and a shop without a receipt
    // printer is not told so at every sale.
    const QString port = settings.PrintPort;
    if (port.isEmpty())
        return fail(QStringLiteral("No receipt printer is set."), ErrorKind::Cancelled);
    // Prepared before the modes split. In Print mode a template failure is returned only after the
    // drawer pulse has gone out.
    const auto renderer = prepare(data, name);

    if (mode == Preview) {
        if (!renderer)
            return fail(renderer);
        Status shown = preview(*renderer, port, parent);
        showCutError(CutBytes(settings.CutPage));
        return shown;
    }

    Status outcome;
    // The drawer opens even when the receipt cannot be printed: the sale is taken.
    sendCommand(port, DrawerBytes(settings.OutMonery), outcome);
    if (!renderer)
        return fail(renderer);
    // A failed print returns at once: no cut is sent, and any drawer failure already in outcome is
    // dropped in favour of this one.
    if (Status printed = printOn(*renderer, port); !printed)
        return printed;
    sendCommand(port, CutBytes(settings.CutPage), outcome);
    return outcome;
}

Status ReceiptPrinter::OpenDrawer()
{
    const PrinterSettings settings = PrinterSettings::load();
    // The command is checked before the port, so a malformed setting is reported even on a counter
    // without a receipt printer.
    const auto bytes = OpenDrawerBytes(settings.OpenDrawerCommand);
    if (!bytes) {
        m_ui.message(bytes.error(), kErrorTitle, Ui::Icon::Critical);
        return fail(bytes);
    }
    const QString port = settings.PrintPort;
    if (port.isEmpty())
        return {};
    if (Status sent = WritePrinterRaw(port, *bytes); !sent) {
        m_ui.message(sent.error(), kErrorTitle, Ui::Icon::Critical);
        return sent;
    }
    m_ui.message(QStringLiteral("Open Cash Drawer"));
    return {};
}

Status ReceiptPrinter::printToPdf(const ReceiptData &data, const QString &templateName,
                                  const QString &pdfPath)
{
    // No installed-printer check and no settings are involved; the PDF is written wherever pdfPath
    // points.
    const auto renderer = prepare(data, ReceiptTemplateName(templateName));
    if (!renderer)
        return fail(renderer);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setDocName(QStringLiteral("Receipt"));
    return renderer->print(printer);
}

Result<TemplateRenderer> ReceiptPrinter::prepareHandover(const QString &sheetText)
{
    TemplateRenderer renderer;
    if (const Status loaded = renderer.load(programFile(QStringLiteral("jjb.html"))); !loaded)
        return fail(loaded);
    // Escaping keeps markup characters in the sheet text from being read as template markup.
    renderer.setMemoText(QStringLiteral("Memo1"), TemplateRenderer::escaped(sheetText));
    return renderer;
}

Status ReceiptPrinter::PrintHandover(const QString &sheetText)
{
    const PrinterSettings settings = PrinterSettings::load();
    // The queue comes from PrinterOfPort rather than from PrintPort as it stands. An empty result
    // fails without the Cancelled kind that PrintReceipt uses.
    const QString port = PrinterOfPort(settings.PrintPort);
    if (port.isEmpty())
        return fail(QStringLiteral("No receipt printer is set."));
    const auto renderer = prepareHandover(sheetText);
    if (!renderer)
        return fail(renderer);
    if (Status printed = printOn(*renderer, port, QStringLiteral("Cashier Report")); !printed)
        return printed;
    Status outcome;
    sendCommand(port, CutBytes(settings.CutPage), outcome);
    return outcome;
}

Status ReceiptPrinter::handoverToPdf(const QString &sheetText, const QString &pdfPath)
{
    const auto renderer = prepareHandover(sheetText);
    if (!renderer)
        return fail(renderer);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setDocName(QStringLiteral("Cashier Report"));
    return renderer->print(printer);
}
