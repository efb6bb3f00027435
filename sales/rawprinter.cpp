/*
 * Sends bytes to a CUPS printer as one raw job. The steps are to check the destination, create the
 * job, start its single document, write the bytes and finish the document, and any failure after
 * creation cancels the job. PrinterOfPort resolves the printer name beforehand, and lastError
 * formats the error that libcups last recorded for the thread.
 */
#include "sales/rawprinter.h"

#include <cups/cups.h>

namespace {

QString lastError()
{
    // Reads the last error libcups recorded for this thread, so it has to be called before any
    // other CUPS call replaces that error.
    return QStringLiteral("Error: %1 %2")
        .arg(int(cupsLastError()))
        .arg(QString::fromUtf8(cupsLastErrorString()));
}

} // namespace

QString PrinterOfPort(const QString &port)
{
    if (!port.isEmpty())
        return port;
    // A null name asks libcups for the default destination.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

Status WritePrinterRaw(const QString &printerName, const QByteArray &bytes)
{
    if (printerName.isEmpty())
        return fail(QStringLiteral("Error: no printer is named."));
    const QByteArray name = printerName.toUtf8();

    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return fail(lastError());
    // The lookup only proves the printer exists, so the destination is freed at once.
    cupsFreeDests(1, dest);
    if (bytes.isEmpty())
        return {};

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), kRawJobName, 0, nullptr);
    if (job == 0)
        return fail(lastError());
    // A job left without its document would wait in the queue for ever.
    const auto abandon = [&] {
        // The error is read before the cancel request, because the cancel would overwrite the last
        // error.
        const QString error = lastError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return fail(error);
    };
    // The final 1 marks this document as the last of the job, so the job is complete once the
    // document is finished.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, kRawJobName, CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE)
        return abandon();
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) !=
        HTTP_STATUS_CONTINUE)
        return abandon();
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        return abandon();
    return {};
}

Status LastCupsStatus()
{
    // Anything above the last successful IPP status is a redirection or error status, and counts
    // as a failure.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return fail(lastError());
    return {};
}
