#pragma once

// Prints, previews and designs the sale screen's receipt, and drives the receipt printer's cash
// drawer and paper cutter. The settings are read from section Hand of "Option.ini" at each call;
// the template is a file in the program folder. Messages go through the Ui; user-interface thread.

#include "core/result.h"
#include "sales/receipt.h"

#include <QString>

class QPrinter;
class QWidget;
class TemplateRenderer;
class Ui;

class ReceiptPrinter
{
public:
    enum Mode
    {
        Preview = 1,
        Print = 2,
        Design = 3,
    };

    explicit ReceiptPrinter(Ui &ui);

    // Print: the drawer pulse, the receipt on PrintPort, the paper cut. Preview shows the receipt
    // and pulses nothing. With an empty PrintPort neither does anything and the call fails as
    // Cancelled, without a message. Design opens the template editor on the template. Another
    // failure means the receipt did not reach the spooler whole (template missing, job refused);
    // a malformed drawer or cut command is shown and skipped, and the receipt still prints.
    Status PrintReceipt(int mode, const ReceiptData &data, const QString &templateName,
                        QWidget *parent = nullptr);
    // The drawer opened on request. With an empty PrintPort nothing happens. The outcome, opened
    // or why not, is shown through the Ui as well as returned.
    Status OpenDrawer();
    // The receipt as a PDF file instead of on the printer; no drawer pulse, no cut.
    Status printToPdf(const ReceiptData &data, const QString &templateName, const QString &pdfPath);

    // PrintHandover: one copy of the shift sheet from "jjb.html", the whole text in its memo
    // "Memo1", on the receipt printer like a receipt (the paper cut after it, no drawer pulse).
    Status PrintHandover(const QString &sheetText);
    // The shift sheet as a PDF file.
    Status handoverToPdf(const QString &sheetText, const QString &pdfPath);

private:
    Result<TemplateRenderer> prepare(const ReceiptData &data, const QString &templateName) const;
    static Result<TemplateRenderer> prepareHandover(const QString &sheetText);
    Status printOn(const TemplateRenderer &renderer, const QString &printerName,
                   const QString &docName = QStringLiteral("Receipt"));
    Status preview(const TemplateRenderer &renderer, const QString &printerName, QWidget *parent);
    void sendCommand(const QString &printerName, const Result<QByteArray> &bytes, Status &outcome);

    Ui &m_ui;
};
